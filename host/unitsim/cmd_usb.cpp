// unitsim usb ROOT insert [NAME] | remove: the USB stick and the mount
// service of the unit.
//
// insert  puts the stick in: its folder ROOT/media/NAME (NAME "disk_sda1"
//         unless given; a stick pulled before comes back with its files),
//         the report ROOT/media/usbinfo.txt holding the bare NAME, and a
//         service process in the background that answers the unit's eject
//         request: "USBSTICK_EJECT" in ROOT/app/event/script_command is taken
//         (the file deleted) and answered with "USBSTICK_EJECTREADY" in
//         ROOT/app/event/app_command and SIGUSR1 to the unit. The stick stays
//         in its folder until it is removed. The unit logs only to a stick
//         at disk_sda1 (its log folder is fixed): another NAME is put in
//         with a note that says so.
// remove  pulls the stick: the report goes if the unit has not read it, the
//         stick's folder moves to ROOT/usb-sticks/NAME (where its files can
//         be looked at), and the service ends.
//
// The unit is the process that `unitsim start` recorded in ROOT/run/unit-boot
// ("<CLOCK_MONOTONIC ns> <pid>"), when that process is still the one that
// was started then (it began no later than the record). Without a unit the
// answer waits in app_command.
// The service: "<pid> <start ticks> <NAME>" in ROOT/run/usb-service while it
// runs (the start time tells it from a later process with its pid), its
// messages in ROOT/run/usb-service.log. It also ends when the stick's folder
// or the root goes, and on SIGTERM. A unit reads the report once and
// deletes it: `unitsim start` writes it again for the next unit while the
// service runs.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

namespace {

// ---- constants -------------------------------------------------------------------

// The unit's log folder under /media is fixed: only a stick there is logged to.
constexpr const char *kLogStick = "disk_sda1";
constexpr const char *kDefaultStick = kLogStick;
constexpr const char *kReport = "media/usbinfo.txt";
constexpr const char *kScriptCommand = "app/event/script_command";
constexpr const char *kAppCommand = "app/event/app_command";
constexpr const char *kEjectRequest = "USBSTICK_EJECT";
constexpr const char *kEjectReady = "USBSTICK_EJECTREADY";
constexpr const char *kServiceRecord = "run/usb-service";
constexpr const char *kServiceLog = "run/usb-service.log";
constexpr const char *kUnitBoot = "run/unit-boot";
constexpr const char *kPulledSticks = "usb-sticks";
// The unit reads at most 254 characters of the report.
constexpr size_t kMaxStickName = 254;
constexpr useconds_t kPollUs = 20000;
constexpr int kRemoveWaitPolls = 100;  // 2 s for the service to see its stick gone
// /proc start times are in clock ticks: a process that began up to one tick
// after the record still counts as the one recorded.
constexpr long long kStartSlackNs = 20000000;

volatile sig_atomic_t m_isStopRequested = 0;

// ---- helpers ----------------------------------------------------------------------

std::string Join(const std::string &root, const char *rel)
{
    return root + "/" + rel;
}

bool IsDir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadFile(const std::string &path, std::string *text)
{
    FILE *f = fopen(path.c_str(), "r");
    if (f == nullptr)
        return false;
    char buf[256];
    size_t n;
    text->clear();
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text->append(buf, n);
    fclose(f);
    return true;
}

long long NowNs(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

bool IsControl(char c)
{
    return (unsigned char)c < 0x20 || c == 0x7F;
}

// A stick name is one folder name: not empty, no '/', not "." or "..", no
// control character (the unit reads the report's first line), and short
// enough for the unit to read whole.
bool IsStickName(const char *name)
{
    size_t len = strlen(name);
    for (size_t i = 0; i < len; ++i) {
        if (IsControl(name[i]))
            return false;
    }
    return len > 0 && len <= kMaxStickName && strchr(name, '/') == nullptr && strcmp(name, ".") != 0 &&
           strcmp(name, "..") != 0;
}

// A name as a message shows it: control characters as \xNN.
std::string Shown(const char *name)
{
    std::string out;
    for (const char *p = name; *p != '\0'; ++p) {
        if (IsControl(*p)) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\x%02X", (unsigned char)*p);
            out += esc;
        } else {
            out += *p;
        }
    }
    return out;
}

// Start of a process in clock ticks since boot; false when it is gone.
bool ProcessStartTicks(long pid, unsigned long long *pTicks)
{
    std::string stat;
    if (!ReadFile("/proc/" + std::to_string(pid) + "/stat", &stat))
        return false;
    size_t close = stat.rfind(')');  // the name may hold spaces and parentheses
    if (close == std::string::npos)
        return false;
    // fields after the name: 3 state ... 22 starttime
    const char *p = stat.c_str() + close + 1;
    for (int field = 3; field < 22; ++field) {
        p = strchr(p + 1, ' ');
        if (p == nullptr)
            return false;
    }
    *pTicks = strtoull(p + 1, nullptr, 10);
    return true;
}

// The same on CLOCK_BOOTTIME in ns.
bool ProcessStartNs(long pid, long long *pNs)
{
    unsigned long long ticks = 0;
    long hz = sysconf(_SC_CLK_TCK);
    if (hz <= 0 || !ProcessStartTicks(pid, &ticks))
        return false;
    *pNs = (long long)(ticks / (unsigned long long)hz) * 1000000000LL +
           (long long)(ticks % (unsigned long long)hz) * (1000000000LL / hz);
    return true;
}

// The process is the service recorded (a reused pid started at another time).
bool IsService(long pid, unsigned long long ticks)
{
    unsigned long long now = 0;
    return ProcessStartTicks(pid, &now) && now == ticks;
}

// The running service of the root: its pid and stick, false when none runs.
bool FindService(const std::string &root, long *pPid, std::string *pStick)
{
    unsigned long long ticks = 0;
    return UnitsimReadServiceRecord(root, pPid, &ticks, pStick) && IsService(*pPid, ticks);
}

// The unit recorded in the root, when it still runs; 0 otherwise.
long FindUnit(const std::string &root)
{
    std::string text;
    if (!ReadFile(Join(root, kUnitBoot), &text))
        return 0;
    long long bootMonoNs = 0;
    long pid = 0;
    if (sscanf(text.c_str(), "%lld %ld", &bootMonoNs, &pid) != 2 || pid <= 0)
        return 0;
    long long startNs = 0;
    if (!ProcessStartNs(pid, &startNs))
        return 0;
    // the record is on CLOCK_MONOTONIC, the start on CLOCK_BOOTTIME
    long long bootBoottimeNs = bootMonoNs + (NowNs(CLOCK_BOOTTIME) - NowNs(CLOCK_MONOTONIC));
    if (startNs > bootBoottimeNs + kStartSlackNs)
        return 0;  // the pid belongs to a later process
    return pid;
}

void Log(const std::string &root, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void Log(const std::string &root, const char *fmt, ...)
{
    FILE *f = fopen(Join(root, kServiceLog).c_str(), "a");
    if (f == nullptr)
        return;
    fprintf(f, "[%ld] ", (long)getpid());
    va_list ap;
    va_start(ap, fmt);
    vfprintf(f, fmt, ap);
    va_end(ap);
    fputc('\n', f);
    fclose(f);
}

void OnTerm(int)
{
    m_isStopRequested = 1;
}

// Answers one eject request.
void AnswerEject(const std::string &root, const std::string &stick)
{
    unlink(Join(root, kScriptCommand).c_str());
    // no unmount on the host: the unit's files on the stick are in place already
    if (!UnitRootWriteFile(root.c_str(), kAppCommand, kEjectReady, strlen(kEjectReady), 0644)) {
        Log(root, "eject of %s: cannot write %s: %s", stick.c_str(), kAppCommand, strerror(errno));
        return;
    }
    long unit = FindUnit(root);
    if (unit == 0) {
        Log(root, "eject of %s: ready; no unit runs on the root, the answer waits in %s", stick.c_str(),
            kAppCommand);
        return;
    }
    if (kill((pid_t)unit, SIGUSR1) != 0) {
        Log(root, "eject of %s: ready; SIGUSR1 to unit %ld: %s", stick.c_str(), unit, strerror(errno));
        return;
    }
    Log(root, "eject of %s: ready, unit %ld told", stick.c_str(), unit);
}

// The service process: polls for eject requests until the stick is gone.
void Serve(const std::string &root, const std::string &stick)
{
    signal(SIGTERM, OnTerm);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    const std::string stickDir = Join(root, "media") + "/" + stick;
    while (!m_isStopRequested && IsDir(stickDir)) {
        std::string request;
        // the unit writes the file in two steps: act on the whole word only
        const bool isRequest = ReadFile(Join(root, kScriptCommand), &request) &&
                               request.compare(0, strlen(kEjectRequest), kEjectRequest) == 0;
        if (isRequest)
            AnswerEject(root, stick);
        usleep(kPollUs);
    }
    std::string text;
    long pid = 0;
    if (ReadFile(Join(root, kServiceRecord), &text) && sscanf(text.c_str(), "%ld", &pid) == 1 && pid == (long)getpid())
        unlink(Join(root, kServiceRecord).c_str());
    Log(root, "stick %s gone, service ends", stick.c_str());
}

// Detaches a service process; its pid, or -1.
long StartService(const std::string &root, const std::string &stick)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child != 0)
        return child;  // the caller, or -1
    setsid();
    // nothing of the caller's stays open: a reader of its output sees the end
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    syscall(SYS_close_range, 3u, ~0u, 0u);
    Serve(root, stick);
    _exit(0);
}

int Insert(const std::string &root, const char *name)
{
    if (!IsStickName(name))
        return UnitsimRefuse("usb",
                             "'%s' is no stick name (1 to %zu characters, no '/' or control character, not . or ..)",
                             Shown(name).c_str(), kMaxStickName);
    long pid = 0;
    std::string stick;
    if (FindService(root, &pid, &stick)) {
        fprintf(stderr, "unitsim usb: stick %s is in already (service %ld); remove it first\n", stick.c_str(), pid);
        return 1;
    }
    const std::string media = Join(root, "media");
    if (!IsDir(media)) {
        fprintf(stderr, "unitsim usb: %s is no folder: nowhere to mount the stick\n", media.c_str());
        return 1;
    }
    const std::string stickDir = media + "/" + name;
    const std::string pulled = Join(root, kPulledSticks) + "/" + name;
    unlink(Join(root, kScriptCommand).c_str());  // a request of an earlier stick is void
    if (IsDir(pulled)) {
        if (rename(pulled.c_str(), stickDir.c_str()) != 0) {
            fprintf(stderr, "unitsim usb: cannot put %s back in %s: %s\n", pulled.c_str(), stickDir.c_str(),
                    strerror(errno));
            return 1;
        }
    } else if (mkdir(stickDir.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "unitsim usb: cannot make %s: %s\n", stickDir.c_str(), strerror(errno));
        return 1;
    }
    if (!UnitRootWriteFile(root.c_str(), kReport, name, strlen(name), 0644)) {
        fprintf(stderr, "unitsim usb: cannot write %s: %s\n", Join(root, kReport).c_str(), strerror(errno));
        return 1;
    }
    long service = StartService(root, name);
    if (service < 0) {
        fprintf(stderr, "unitsim usb: cannot start the mount service: %s\n", strerror(errno));
        return 1;
    }
    unsigned long long ticks = 0;
    ProcessStartTicks(service, &ticks);  // the child runs until its stick goes
    std::string record = std::to_string(service) + " " + std::to_string(ticks) + " " + name + "\n";
    if (!UnitRootWriteFile(root.c_str(), kServiceRecord, record.data(), record.size(), 0644)) {
        fprintf(stderr, "unitsim usb: cannot write %s: %s\n", Join(root, kServiceRecord).c_str(), strerror(errno));
        kill((pid_t)service, SIGTERM);
        return 1;
    }
    Log(root, "stick %s in, service %ld", name, service);
    printf("stick %s in %s (service %ld)\n", name, stickDir.c_str(), service);
    if (strcmp(name, kLogStick) != 0)
        printf("note: the unit logs only to a stick at %s: with %s in, a log that starts writes nothing and uses "
               "up its number\n",
               kLogStick, name);
    return 0;
}

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

// Moves a folder aside; a pulled stick of the same name from before goes.
bool MoveAside(const std::string &from, const std::string &to)
{
    mkdir(to.substr(0, to.rfind('/')).c_str(), 0755);
    if (IsDir(to))
        nftw(to.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return rename(from.c_str(), to.c_str()) == 0;
}

int Remove(const std::string &root)
{
    long pid = 0;
    unsigned long long ticks = 0;
    std::string stick;
    if (!UnitsimReadServiceRecord(root, &pid, &ticks, &stick)) {
        fprintf(stderr, "unitsim usb: no stick is in %s\n", Join(root, "media").c_str());
        return 1;
    }
    unlink(Join(root, kReport).c_str());
    const std::string stickDir = Join(root, "media") + "/" + stick;
    const std::string pulled = Join(root, kPulledSticks) + "/" + stick;
    if (IsDir(stickDir) && !MoveAside(stickDir, pulled)) {
        fprintf(stderr, "unitsim usb: cannot move %s to %s: %s\n", stickDir.c_str(), pulled.c_str(), strerror(errno));
        return 1;
    }
    // the service sees its stick gone and ends
    for (int i = 0; i < kRemoveWaitPolls && IsService(pid, ticks); ++i)
        usleep(kPollUs);
    if (IsService(pid, ticks))
        kill((pid_t)pid, SIGTERM);  // the very process recorded, not a reused pid
    unlink(Join(root, kServiceRecord).c_str());
    printf("stick %s out, its files in %s\n", stick.c_str(), pulled.c_str());
    return 0;
}

}  // namespace

bool UnitsimReadServiceRecord(const std::string &root, long *pPid, unsigned long long *pTicks,
                              std::string *pStick)
{
    std::string text;
    if (!ReadFile(Join(root, kServiceRecord), &text))
        return false;
    int end = 0;
    if (sscanf(text.c_str(), "%ld %llu%n", pPid, pTicks, &end) != 2 || *pPid <= 0 || text[(size_t)end] != ' ')
        return false;
    // the name, blanks and all, to the line end
    const size_t from = (size_t)end + 1;
    const std::string stick = text.substr(from, text.find('\n', from) - from);
    if (!IsStickName(stick.c_str()))
        return false;
    *pStick = stick;
    return true;
}

void UnitsimReportStickAgain(const char *root, long unitPid)
{
    long pid = 0;
    std::string stick;
    if (!FindService(root, &pid, &stick) || !IsDir(Join(root, "media") + "/" + stick))
        return;
    if (!UnitRootWriteFile(root, kReport, stick.data(), stick.size(), 0644)) {
        Log(root, "stick %s: cannot report it again to unit %ld: %s", stick.c_str(), unitPid, strerror(errno));
        return;
    }
    Log(root, "stick %s in, reported again to unit %ld", stick.c_str(), unitPid);
}

extern const char kUsbHelp[] =
    "  insert: the stick's folder ROOT/media/NAME (default disk_sda1), the report\n"
    "          ROOT/media/usbinfo.txt and a mount service that answers the\n"
    "          unit's eject request (log: ROOT/run/usb-service.log); the unit\n"
    "          logs only to a stick at disk_sda1\n"
    "  remove: pulls the stick; its files stay in ROOT/usb-sticks/NAME\n"
    "examples:\n"
    "  unitsim usb ./unit-root insert\n"
    "  unitsim usb ./unit-root remove\n";

int cmd_usb(int argc, char **argv)
{
    if (argc < 3)
        return UnitsimRefuse("usb", "want ROOT insert [NAME] or ROOT remove");
    const bool isInsert = strcmp(argv[2], "insert") == 0;
    const bool isRemove = strcmp(argv[2], "remove") == 0;
    if (!isInsert && !isRemove)
        return UnitsimRefuse("usb", "'%s' is neither insert nor remove", argv[2]);
    if (argc > (isInsert ? 4 : 3))
        return UnitsimRefuse("usb", "'%s' after %s", argv[isInsert ? 4 : 3], argv[2]);
    char root[PATH_MAX];
    if (!UnitsimFindRoot("usb", argv[1], root))
        return 1;
    if (isInsert)
        return Insert(root, argc == 4 ? argv[3] : kDefaultStick);
    return Remove(root);
}
