// Lays out a unit root.
#include "host/layer/unit_root_layout.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/layer/watchdog_record.h"
#include "host/tslib/unit_raw_record.h"
#include "regular_file.h"
#include "xcp_target.h"

namespace {

// Creates the folders from the left, parent before child: "/tmp/r" tries "/tmp", then "/tmp/r". An
// empty path creates nothing and gives false, since stat fails on it.
bool makeDirs(const std::string &path)
{
    // Starts at 1 so that the leading slash of an absolute path does not give an empty first
    // prefix.
    for (size_t i = 1; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    // mkdir reports EEXIST for a regular file too, so only this check tells that the path really
    // ends in a folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Puts exactly one slash between a root such as "/tmp/r//" and rel, which therefore comes without
// a leading slash. The root must not be null.
std::string join(const char *root, const char *rel)
{
    std::string p = root;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p + "/" + rel;
}

const char kFwPrintenv[] =
    "#!/bin/sh\n"
    "# boot loader environment of the unit\n"
    "if [ \"$1\" = \"-n\" ] && [ \"$2\" = \"version\" ]; then\n"
    "  echo \"2017.03_12\"\n"
    "else\n"
    "  echo \"version=2017.03_12\"\n"
    "fi\n";

// The demonstration XCP secrets (the values the README shows).
const char kXcpSecrets[] =
    "# XCP seed-and-key settings of this unit: the project id and the secret\n"
    "# of each resource. Demonstration values; keep the file at mode 0600.\n"
    "project_id = 0x4B56\n"
    "cal_pag = 0x1A2B3C4D\n"
    "daq = 0x5E6F7081\n"
    "stim = 0x92A3B4C5\n"
    "pgm = 0xD6E7F809\n";

}  // namespace

// Writes a ".new" file beside the target and renames it over the old one, so a reader that opens
// the path gets either the whole old content or the whole new one. The temporary file shares the
// target's folder because rename cannot cross file systems.
BOOL UnitRootWriteFile(const char *root, const char *relPath, const void *data, size_t length, unsigned mode)
{
    std::string path = join(root, relPath);
    std::string dir = path.substr(0, path.rfind('/'));
    if (!makeDirs(dir))
        return FALSE;
    std::string tmp = path + ".new";
    int fd = OpenRegularFile(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        return FALSE;
    const char *p = (const char *)data;
    size_t left = length;
    // write may take fewer bytes than asked, so the rest is sent again from where it stopped. A
    // length of 0 skips the loop and leaves an empty file, as for sys/class/gpio/export.
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w <= 0) {
            close(fd);
            unlink(tmp.c_str());
            return FALSE;
        }
        p += w;
        left -= (size_t)w;
    }
    // The umask may have cut the mode at creation: under 022 a requested 0666 becomes 0644. This
    // sets the exact bits before the file appears under its real name.
    fchmod(fd, mode);
    // close can still report a write error, so the rename comes only after it has succeeded.
    if (close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return FALSE;
    }
    return TRUE;
}

// Stops at the first step that fails and leaves what was already laid out; a later call writes
// over it.
BOOL UnitRootLayout(const char *root, char *err, size_t errSize)
{
    auto fail = [&](const char *what) {
        if (err && errSize)
            snprintf(err, errSize, "%s: %s", what, strerror(errno));
        return FALSE;
    };
    if (root == nullptr || root[0] == '\0') {
        // No system call has failed at this point, so errno is set by hand to give strerror a
        // reason to print.
        errno = EINVAL;
        return fail("no root given");
    }
    if (!makeDirs(root))
        return fail(root);

    struct TextFile {
        const char *path;
        const char *text;
        unsigned mode;
    };
    const TextFile files[] = {
        {"proc/sys/kernel/osrelease", "4.9.88-142\n", 0644},
        {"etc/VERSION", "120\n", 0644},
        {"usr/sbin/fw_printenv", kFwPrintenv, 0755},
        {"sys/class/gpio/export", "", 0644},
        {"sys/class/leds/keyled-pwm/brightness", "0\n", 0644},
        {"sys/class/leds/buzzer-pwm/brightness", "0\n", 0644},
        {"sys/class/leds/lcdled-pwm/brightness", "0\n", 0644},
    };
    for (const TextFile &f : files)
        if (!UnitRootWriteFile(root, f.path, f.text, strlen(f.text), f.mode))
            return fail(f.path);

    for (int gpio : UNIT_KEY_GPIOS) {
        char path[64];
        snprintf(path, sizeof path, "sys/class/gpio/gpio%d/direction", gpio);
        if (!UnitRootWriteFile(root, path, "in\n", 3, 0644))
            return fail(path);
        snprintf(path, sizeof path, "sys/class/gpio/gpio%d/value", gpio);
        if (!UnitRootWriteFile(root, path, "1\n", 2, 0644))
            return fail(path);
    }

    // identity record: serial, product id 0 (320x240, no touch), two unused words
    const U8 id[16] = {0x45, 0x23, 0x01, 0x00};
    // The serial 0x00012345 is stored low byte first, and the bytes not listed are zero, hence
    // product id 0. Mode 0444 does not hinder a second layout, since the rename replaces the
    // folder entry without opening the old file.
    if (!UnitRootWriteFile(root, "sys/uid/otp/id.bin", id, sizeof id, 0444))
        return fail("sys/uid/otp/id.bin");

    const char *folders[] = {"app", "app/bin", "app/data", "app/data/config", "app/data/log",
                             "app/event", "media", "tmp", "run"};
    for (const char *f : folders)
        if (!makeDirs(join(root, f)))
            return fail(f);

    // the secrets are the owner's: an existing file stays as it is
    const char *secrets = &XCP_SECRETS_FILE[1];  // relative to the root
    struct stat st;
    // lstat looks at the entry itself, so even a link whose target is missing counts as existing
    // and is kept.
    if (lstat(join(root, secrets).c_str(), &st) != 0 &&
        !UnitRootWriteFile(root, secrets, kXcpSecrets, strlen(kXcpSecrets), 0600))
        return fail(secrets);

    // Two bytes a pixel and three buffers one below the other: 2 * 320 * 240 * 3 = 460800 zero
    // bytes.
    std::string fb(2u * UNIT_FB_WIDTH * UNIT_FB_HEIGHT * UNIT_FB_BUFFERS, '\0');
    if (!UnitRootWriteFile(root, "dev/fb0", fb.data(), fb.size(), 0666))
        return fail("dev/fb0");

    // All fields but the time-out start at zero. WatchdogDevOpen takes the time-out and the boot
    // status over from this file and sets the enabled state itself.
    WatchdogRecord wd = {};
    wd.timeout = 60;
    char text[kWatchdogRecordTextSize];
    unsigned n = WatchdogRecordFormat(wd, text, sizeof text);
    if (!UnitRootWriteFile(root, "dev/watchdog", text, n, 0666))
        return fail("dev/watchdog");
    return TRUE;
}

BOOL UnitRootRecordBoot(const char *root, long pid)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char text[48];
    // The cast comes before the multiplication so that the product is 64 bits wide: 81 s and
    // 234567890 ns give 81234567890.
    int n = snprintf(text, sizeof text, "%" PRId64 " %ld\n", (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec, pid);
    return UnitRootWriteFile(root, "run/unit-boot", text, (size_t)n, 0644);
}

BOOL UnitRootSetKey(const char *root, int gpio, BOOL down)
{
    // UnitRootWriteFile creates missing folders, so an unknown number would make a new gpio folder
    // instead of failing.
    bool isKey = false;
    for (int k : UNIT_KEY_GPIOS)
        isKey = isKey || k == gpio;
    if (!isKey)
        return FALSE;
    char path[64];
    snprintf(path, sizeof path, "sys/class/gpio/gpio%d/value", gpio);
    // The keys are active low: pressed reads "0", released "1". Both texts are 2 bytes long.
    return UnitRootWriteFile(root, path, down ? "0\n" : "1\n", 2, 0644);
}

// The plain layout runs first because it writes the 320x240 identity and framebuffer, which the
// steps here then replace.
BOOL UnitRootLayoutTouch(const char *root, char *err, size_t errSize)
{
    if (!UnitRootLayout(root, err, errSize))
        return FALSE;
    auto fail = [&](const char *what) {
        if (err && errSize)
            snprintf(err, errSize, "%s: %s", what, strerror(errno));
        return FALSE;
    };
    // identity record: serial, product id 256 (800x480 with touch panel)
    const U8 id[16] = {0x45, 0x23, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00};
    if (!UnitRootWriteFile(root, "sys/uid/otp/id.bin", id, sizeof id, 0444))
        return fail("sys/uid/otp/id.bin");
    const char conf[] = "xres 800\nyres 480\n";
    if (!UnitRootWriteFile(root, "dev/fb0.conf", conf, strlen(conf), 0644))
        return fail("dev/fb0.conf");
    // 2 * 800 * 480 * 3 = 2304000 bytes, in place of the smaller framebuffer of the plain layout.
    std::string fb(2u * 800 * 480 * UNIT_FB_BUFFERS, '\0');
    if (!UnitRootWriteFile(root, "dev/fb0", fb.data(), fb.size(), 0666))
        return fail("dev/fb0");
    const char tsConf[] =
        "# tslib modules of the touch panel stand-in: samples from the FIFO,\n"
        "# then the calibration of TSLIB_CALIBFILE\n"
        "module_raw unit_raw\n"
        "module linear\n";
    if (!UnitRootWriteFile(root, UNIT_TSLIB_CONFFILE, tsConf, strlen(tsConf), 0644))
        return fail(UNIT_TSLIB_CONFFILE);
    // Each axis is a weighted sum divided by the seventh number: x = (65536 * x + 0 * y + 0) /
    // 65536, so a raw 400 stays 400. The last two numbers are the screen size.
    const char identity[] = "65536 0 0 0 65536 0 65536 800 480";
    if (!UnitRootWriteFile(root, UNIT_TSLIB_CALIBFILE, identity, strlen(identity), 0644))
        return fail(UNIT_TSLIB_CALIBFILE);

    const std::string fifo = join(root, UNIT_TOUCH_DEVICE);
    if (!makeDirs(fifo.substr(0, fifo.rfind('/'))))
        return fail("dev/input");
    // mkfifo fails on an existing name, so a former FIFO goes first. A process that holds the old
    // one open stays on it and does not see the new one.
    unlink(fifo.c_str());
    // The chmod gives back the mode bits that the umask took from mkfifo.
    if (mkfifo(fifo.c_str(), 0666) != 0 || chmod(fifo.c_str(), 0666) != 0)
        return fail(UNIT_TOUCH_DEVICE);

    const std::string plugins = join(root, UNIT_TSLIB_PLUGINDIR);
    if (!makeDirs(plugins))
        return fail(UNIT_TSLIB_PLUGINDIR);
    // tslib loads its modules from one plugin folder, so the module of this build and the system's
    // are brought together there by links.
    const struct {
        const char *name;
        std::string target;
    } links[] = {{"unit_raw.so", std::string(UNIT_TSLIB_MODULE_DIR) + "/unit_raw.so"},
                 {"linear.so", std::string(TSLIB_SYSTEM_PLUGINDIR) + "/linear.so"}};
    for (const auto &l : links) {
        const std::string at = plugins + "/" + l.name;
        unlink(at.c_str());
        // symlink does not look at its target: a missing module shows only when the link is
        // opened.
        if (symlink(l.target.c_str(), at.c_str()) != 0)
            return fail(l.name);
    }
    return TRUE;
}

void UnitRootTouchEnvironment(const char *root)
{
    // The last argument 0 keeps a value already set in the environment. setenv copies the string,
    // so the temporary from join may go afterwards.
    setenv("TSLIB_CONFFILE", join(root, UNIT_TSLIB_CONFFILE).c_str(), 0);
    setenv("TSLIB_CALIBFILE", join(root, UNIT_TSLIB_CALIBFILE).c_str(), 0);
    setenv("TSLIB_PLUGINDIR", join(root, UNIT_TSLIB_PLUGINDIR).c_str(), 0);
}

// Sends the same sample count times. With a count of 0 it still checks for the FIFO and its
// reader, then returns TRUE without writing.
BOOL UnitRootTouch(const char *root, S32 x, S32 y, S32 pressure, U32 count, char *err, size_t errSize)
{
    const std::string path = join(root, UNIT_TOUCH_DEVICE);
    auto fail = [&](const char *what) {
        if (err && errSize)
            snprintf(err, errSize, "%s: %s", what, strerror(errno));
        return FALSE;
    };
    struct stat st;
    // A successful stat on something other than a FIFO leaves no useful errno, so this case has
    // its own message instead of going through fail.
    if (stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
        if (err && errSize)
            snprintf(err, errSize, "%s is no touch panel (lay the root out with unitsim init --touch)", path.c_str());
        return FALSE;
    }
    // O_NONBLOCK: without a reader the open fails at once instead of waiting
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO && err && errSize) {
            snprintf(err, errSize, "no unit reads the touch panel %s (is it running?)", path.c_str());
            return FALSE;
        }
        return fail(path.c_str());
    }
    // Whole records only, at most PIPE_BUF bytes a write: such a write on a
    // non-blocking pipe is all or nothing, so the panel never holds part of
    // a record and two tools at once never interleave inside one.
    constexpr U32 kRecordsPerWrite = PIPE_BUF / sizeof(UnitRawRecord);
    UnitRawRecord chunk[kRecordsPerWrite];
    // All samples are equal, so the chunk is filled once and each write sends its first n records.
    for (UnitRawRecord &r : chunk)
        r = {x, y, pressure};
    U32 left = count;
    while (left > 0) {
        const U32 n = left < kRecordsPerWrite ? left : kRecordsPerWrite;
        const ssize_t w = write(fd, chunk, n * sizeof *chunk);
        // Interrupted before anything was written: left is unchanged, so the same records go out
        // again.
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno == EAGAIN) {
            // a full panel buffer: wait up to 5 s for the unit to read
            struct pollfd p = {fd, POLLOUT, 0};
            // One descriptor is polled, so 1 means it has an event and the write is tried again; 0
            // (time-out) or -1 gives up. The 5 s start anew at each full buffer.
            if (poll(&p, 1, 5000) == 1)
                continue;
            close(fd);
            if (err && errSize)
                snprintf(err, errSize, "the unit does not read its touch panel %s", path.c_str());
            return FALSE;
        }
        if (w != static_cast<ssize_t>(n * sizeof *chunk)) {
            // A short write sets no errno, so EIO takes its place. The value is saved because
            // close may change errno before fail prints it.
            const int e = w < 0 ? errno : EIO;
            close(fd);
            errno = e;
            return fail(path.c_str());
        }
        left -= n;
    }
    close(fd);
    return TRUE;
}

// Only looks, by stat, and creates nothing. UnitRootLayout writes dev/watchdog last, so a first
// layout that broke off before it does not pass; a touch layout that broke off after the plain
// part does.
BOOL UnitRootIsLaidOut(const char *root)
{
    struct stat st;
    const auto isDir = [&](const char *rel) { return stat(join(root, rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode); };
    const auto exists = [&](const char *rel) { return stat(join(root, rel).c_str(), &st) == 0; };
    return isDir("sys/class/gpio") && isDir("media") && isDir("app/event") && exists("dev/fb0") &&
                   exists("dev/watchdog")
               ? TRUE
               : FALSE;
}
