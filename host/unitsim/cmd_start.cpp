// unitsim start ROOT [PROGRAM [ARGS...]]: boot the unit on its root.
//
// Records the boot in the root, sets UNIT_ROOT and becomes the program
// (default: the dashboard beside unitsim), so signals sent to this process
// reach the unit itself. tslib's TSLIB_CONFFILE, TSLIB_CALIBFILE and
// TSLIB_PLUGINDIR name the root's files unless they are set.
//
//
// One unit runs on a root at a time: the unit holds a lock on ROOT/run/unit.lock
// (flock, a descriptor kept across the exec), which holds its pid; the
// kernel releases it when the unit ends, however it ends. run.sh tests the
// same lock with flock(1), `unitsim init` refuses a root it is held on.
//
// A stick that is in (its mount service still runs) is reported to the new
// unit again: the unit before it took the report.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

extern const char kStartHelp[] =
    "  sets UNIT_ROOT=ROOT, records the boot in ROOT/run/unit-boot and becomes the\n"
    "  program, so its pid is the unit's (stop it with kill -TERM PID); one unit\n"
    "  runs on a root at a time (ROOT/run/unit.lock holds the running unit's pid)\n"
    "example:\n"
    "  unitsim start ./unit-root\n";

int cmd_start(int argc, char **argv)
{
    if (argc < 2)
        return UnitsimRefuse("start", "which ROOT?");
    char root[PATH_MAX];
    if (!UnitsimFindRoot("start", argv[1], root))
        return 1;
    std::string program;
    if (argc >= 3) {
        program = argv[2];
    } else {
        char self[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            fprintf(stderr, "unitsim start: cannot find the dashboard\n");
            return 1;
        }
        self[n] = '\0';
        program = std::string(self, strrchr(self, '/') - self) + "/dashboard";
    }
    // kept open across the exec: the unit holds the lock
    if (UnitsimTakeLock("start", root, UNITSIM_UNIT_LOCK, "a unit runs on", true) < 0)
        return 1;
    if (!UnitRootRecordBoot(root, (long)getpid())) {  // exec keeps the pid
        fprintf(stderr, "unitsim start: cannot record the boot in %s\n", root);
        return 1;
    }
    UnitsimReportStickAgain(root, (long)getpid());
    setenv("UNIT_ROOT", root, 1);
    UnitRootTouchEnvironment(root);  // tslib's files of the root, where not set
    std::string arg0 = program;
    char **args = argc >= 3 ? argv + 2 : nullptr;
    if (args != nullptr) {
        execv(program.c_str(), args);
    } else {
        char *defaultArgs[] = {arg0.data(), nullptr};
        execv(program.c_str(), defaultArgs);
    }
    perror(("unitsim start: " + program).c_str());
    return 1;
}
