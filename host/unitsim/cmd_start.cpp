// unitsim start ROOT [PROGRAM [ARGS...]]: boot the unit on its root.
//
// Records the boot in the root, sets UNIT_ROOT and becomes the program
// (default: the dashboard beside unitsim), so signals sent to this process
// reach the unit itself. tslib's TSLIB_CONFFILE, TSLIB_CALIBFILE and
// TSLIB_PLUGINDIR name the root's files unless they are set.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

int cmd_start(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: unitsim start ROOT [PROGRAM [ARGS...]]\n  e.g. unitsim start ./unit-root\n");
        return 2;
    }
    char root[PATH_MAX];
    if (realpath(argv[1], root) == nullptr) {
        fprintf(stderr, "unitsim start: no unit root at %s (lay one out with unitsim init)\n", argv[1]);
        return 1;
    }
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
    if (!UnitRootRecordBoot(root, (long)getpid())) {  // exec keeps the pid
        fprintf(stderr, "unitsim start: cannot record the boot in %s\n", root);
        return 1;
    }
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
