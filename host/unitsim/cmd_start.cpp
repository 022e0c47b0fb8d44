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
// same lock with flock(1).
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

extern const char kStartHelp[] =
    "  sets UNIT_ROOT=ROOT, records the boot in ROOT/run/unit-boot and becomes the\n"
    "  program, so its pid is the unit's (stop it with kill -TERM PID); one unit\n"
    "  runs on a root at a time (ROOT/run/unit.lock holds the running unit's pid)\n"
    "example:\n"
    "  unitsim start ./unit-root\n";

namespace {

constexpr const char *kLock = "/run/unit.lock";

// Takes the root's lock for the unit this process becomes; false with a
// message when another unit holds it.
bool lockRoot(const char *root)
{
    const std::string path = std::string(root) + kLock;
    mkdir((std::string(root) + "/run").c_str(), 0755);
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);  // kept open across the exec
    if (fd < 0) {
        perror(("unitsim start: " + path).c_str());
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char pid[32] = "";
        ssize_t n = pread(fd, pid, sizeof pid - 1, 0);
        pid[n > 0 ? strcspn(pid, "\n") : 0] = '\0';
        fprintf(stderr, "unitsim start: a unit runs on %s already (pid %s); stop it first (kill -TERM %s)\n", root,
                pid[0] != '\0' ? pid : "?", pid[0] != '\0' ? pid : "PID");
        close(fd);
        return false;
    }
    const std::string text = std::to_string((long)getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != (ssize_t)text.size()) {
        perror(("unitsim start: " + path).c_str());
        close(fd);
        return false;
    }
    return true;
}

}  // namespace

int cmd_start(int argc, char **argv)
{
    if (argc < 2)
        return UnitsimRefuse("start", "which ROOT?");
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
    if (!lockRoot(root))
        return 1;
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
