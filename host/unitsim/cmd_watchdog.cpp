// unitsim watchdog ROOT: what the unit did with its watchdog.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>

#include "commands.h"
#include "host/layer/watchdog_record.h"

// Reads the watchdog record below ROOT once and prints it: settings and counters first, then how
// long ago the last keep-alive came. The state line at the end is worked out here from the values
// already read and is not part of the record. A record that cannot be read ends the command with
// status 1 before anything goes to stdout.
extern const char kWatchdogHelp[] =
    "  what the unit did with ROOT/dev/watchdog: time-out, enabled, keep-alives,\n"
    "  age of the last keep-alive, longest gap between keep-alives, magic close,\n"
    "  and what the hardware would do\n"
    "example:\n"
    "  unitsim watchdog ./unit-root\n";

int cmd_watchdog(int argc, char **argv)
{
    if (argc != 2)
        return UnitsimRefuse("watchdog", argc < 2 ? "which ROOT?" : "one ROOT only");
    std::string path = std::string(argv[1]) + "/dev/watchdog";
    WatchdogRecord r = {};
    if (!WatchdogRecordRead(path.c_str(), &r)) {
        fprintf(stderr, "unitsim watchdog: no watchdog record at %s\n", path.c_str());
        return 1;
    }
    printf("timeout: %" PRId32 " s\n", r.timeout);
    printf("enabled: %s\n", r.enabled ? "yes" : "no");
    printf("keepalives: %" PRIu64 "\n", r.keepalives);
    // A negative age means no keep-alive has come yet; the state choice below reads it as idle.
    double age = -1.0;
    if (r.lastKeepaliveNs > 0) {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        S64 now = (S64)ts.tv_sec * 1000000000 + ts.tv_nsec;
        age = (double)(now - r.lastKeepaliveNs) / 1e9;
        printf("last keepalive: %.3f s ago\n", age);
    } else {
        printf("last keepalive: never\n");
    }
    printf("longest gap: %.3f s\n", (double)r.longestGapNs / 1e9);
    printf("magic close: %s\n", r.magicClose ? "yes" : "no");
    // what the hardware would do now
    const char *state = r.magicClose ? "stopped"
                        : !r.enabled  ? "disabled"
                        : age < 0     ? "idle"
                        : age > r.timeout ? "expired (the unit would have been reset)"
                                          : "running";
    // The first test that holds wins: a magic close shows stopped however old the last keep-alive
    // is. With a timeout of 60, an age of 60.0 still shows running and 60.1 shows expired.
    printf("state: %s\n", state);
    return 0;
}
