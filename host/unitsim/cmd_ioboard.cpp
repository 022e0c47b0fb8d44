// unitsim ioboard ROOT: plays the unit's I/O board on serial port 2.
//
//   unitsim ioboard ./unit-root              until Ctrl-C or SIGTERM
//   unitsim ioboard ./unit-root --app-version 255   start with an erased flash
//   unitsim ioboard ./unit-root --bad-checksums --junk
//   unitsim ioboard --image unit-root/app/bin/ioboard0.bin   write the
//                                            simulator's application as a firmware file
//
// Makes a pseudo-terminal, links ROOT/dev/ttySP2 to its slave side and
// plays the board's boot loader and application on the master side (the
// protocol and the values: host/layer/ioboard_sim.h). The flash persists
// in ROOT/run/ioboard-flash.bin. One board serves a root at a time: it
// holds ROOT/run/ioboard.lock (flock, its pid in it). Start it before the
// unit: the unit probes the board once, at its start. The log (stdout)
// names every reset, start, flash step and setting the unit makes, e.g.
// "ioboard: relay output 2 on".
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "host/layer/ioboard_sim.h"
#include "ioboard_drv.h"

namespace {

std::atomic<bool> m_stop{false};

void onSignal(int)
{
    m_stop = true;
}

const char kUsage[] =
    "usage: unitsim ioboard ROOT [OPTIONS]\n"
    "       unitsim ioboard --image FILE [--app-version N]\n"
    "plays the I/O board on ROOT/dev/ttySP2 (a pseudo-terminal) until Ctrl-C\n"
    "options:\n"
    "  --app-version N   lay a fresh application of version N into the flash\n"
    "                    (255: erase it; default: keep the flash of the root,\n"
    "                    or lay the simulator's own version when there is none)\n"
    "  --bad-checksums   every third sentence with a wrong checksum\n"
    "  --junk            junk bytes between the sentences\n"
    "  --overlong        a sentence of 1100 characters every second\n"
    "  --flood           nothing but junk, without pause\n"
    "  --silent          answer nothing, send nothing\n"
    "  --late MS         the boot loader answers the version query MS ms late\n"
    "  --late-count N    ... only the first N times\n"
    "  --image FILE      write a firmware file of the simulator's application and end\n"
    "examples:\n"
    "  unitsim ioboard ./unit-root\n"
    "  unitsim ioboard --image ./unit-root/app/bin/ioboard0.bin\n"
    "  unitsim ioboard ./unit-root --late 600\n";

int usage(FILE *out, int status)
{
    fputs(kUsage, out);
    return status;
}

bool number(const char *text, U32 max, U32 *value)
{
    char *end = nullptr;
    errno = 0;
    const unsigned long v = strtoul(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v > max)
        return false;
    *value = (U32)v;
    return true;
}

int writeImage(const char *file, U32 version)
{
    U8 image[IOBOARD_FIRMWARE_SIZE];
    IoboardSimApplicationImage(version, image);
    FILE *f = fopen(file, "wb");
    if (f == nullptr) {
        fprintf(stderr, "unitsim ioboard: cannot write %s: %s\n", file, strerror(errno));
        return 1;
    }
    const bool ok = fwrite(image, 1, sizeof image, f) == sizeof image;
    if (fclose(f) != 0 || !ok) {
        fprintf(stderr, "unitsim ioboard: cannot write %s: %s\n", file, strerror(errno));
        return 1;
    }
    printf("ioboard: firmware file %s, application v%u\n", file, (unsigned)version);
    return 0;
}

}  // namespace

int cmd_ioboard(int argc, char **argv)
{
    const char *root = nullptr;
    const char *image = nullptr;
    U32 appVersion = IOBOARD_SIM_APP_VERSION;
    bool layApp = false;
    bool bad = false, junk = false, overlong = false, flood = false, silent = false;
    U32 lateMs = 0, lateCount = 0;
    bool lateCounted = false;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-h" || a == "--help") {
            return usage(stdout, 0);
        } else if (a == "--app-version") {
            if (!hasValue || !number(argv[++i], 255, &appVersion)) {
                fprintf(stderr, "unitsim ioboard: --app-version needs a number from 0 to 255\n");
                return 2;
            }
            layApp = true;
        } else if (a == "--late" || a == "--late-count") {
            U32 *v = a == "--late" ? &lateMs : &lateCount;
            if (!hasValue || !number(argv[++i], 600000, v)) {
                fprintf(stderr, "unitsim ioboard: %s needs a whole number\n", a.c_str());
                return 2;
            }
            lateCounted = lateCounted || a == "--late-count";
        } else if (a == "--image") {
            if (!hasValue) {
                fprintf(stderr, "unitsim ioboard: --image needs a file name\n");
                return 2;
            }
            image = argv[++i];
        } else if (a == "--bad-checksums") {
            bad = true;
        } else if (a == "--junk") {
            junk = true;
        } else if (a == "--overlong") {
            overlong = true;
        } else if (a == "--flood") {
            flood = true;
        } else if (a == "--silent") {
            silent = true;
        } else if (a[0] == '-') {
            fprintf(stderr, "unitsim ioboard: unknown option '%s'\n", a.c_str());
            return usage(stderr, 2);
        } else if (root == nullptr) {
            root = argv[i];
        } else {
            fprintf(stderr, "unitsim ioboard: one unit root only ('%s')\n", argv[i]);
            return usage(stderr, 2);
        }
    }
    if (image != nullptr)
        return writeImage(image, appVersion);
    if (root == nullptr) {
        fprintf(stderr, "unitsim ioboard: no unit root given\n");
        return usage(stderr, 2);
    }
    char real[PATH_MAX];
    if (!UnitsimFindRoot("ioboard", root, real))
        return 1;
    // one board on a root: a second would take its serial port away
    if (UnitsimTakeLock("ioboard", real, UNITSIM_IOBOARD_LOCK, "an I/O board serves", true) < 0)
        return 1;

    std::string slave, err;
    int heldSlave = -1;
    const int master = IoboardSimOpenPty(real, IOBOARD_UART_PORT, slave, &heldSlave, err);
    if (master < 0) {
        fprintf(stderr, "unitsim ioboard: %s\n", err.c_str());
        return 1;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    IOBOARD_SIM_T *sim = IoboardSimCreate(real, appVersion, stdout);
    if (layApp)
        IoboardSimLayApplication(sim, appVersion);
    IOBOARD_SIM_FAULTS_T &f = IoboardSimFaults(sim);
    f.badChecksums = bad;
    f.junk = junk;
    f.overlong = overlong;
    f.flood = flood;
    f.silent = silent;
    f.lateMs = lateMs;
    f.lateCount = lateCounted ? (int)lateCount : -1;

    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    printf("ioboard: %s/dev/ttySP%u -> %s, boot loader v%u, application v%u, hardware 0x%02X\n", real,
           (unsigned)IOBOARD_UART_PORT, slave.c_str(), (unsigned)IOBOARD_SIM_BOOTLOADER_VERSION,
           (unsigned)IoboardSimAppVersion(sim), (unsigned)IOBOARD_SIM_HARDWARE_VERSION);
    IoboardSimRun(sim, master, m_stop);
    IoboardSimDestroy(sim);
    close(master);
    close(heldSlave);
    const std::string link = std::string(real) + "/dev/ttySP" + std::to_string(IOBOARD_UART_PORT);
    char target[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, (size_t)n) == slave)
        unlink(link.c_str());
    printf("ioboard: stopped\n");
    return 0;
}
