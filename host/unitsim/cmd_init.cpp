// unitsim init [--touch] ROOT: lay out a fresh unit root.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

extern const char kInitHelp[] =
    "  ROOT is made when missing (its parent folder must exist); in an existing\n"
    "  ROOT the files of a healthy unit are laid out anew, its XCP secrets file\n"
    "  and the unit's own files (settings image, logs) are kept; a ROOT a unit runs\n"
    "  on is refused\n"
    "  --touch lays out the 800x480 touch unit instead of the 320x240 one\n"
    "examples:\n"
    "  unitsim init ./unit-root\n"
    "  unitsim init --touch ./unit-root-touch\n";

int cmd_init(int argc, char **argv)
{
    // unitsim has refused every option but --touch already
    bool touch = false;
    const char *root = nullptr;
    int roots = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--touch") == 0)
            touch = true;
        else {
            root = argv[i];
            roots++;
        }
    }
    if (roots != 1)
        return UnitsimRefuse("init", roots == 0 ? "which ROOT?" : "one ROOT only");
    // only the last folder is made: a mistyped parent is not laid out
    std::string parent = root;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    const size_t slash = parent.rfind('/');
    parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
    struct stat st;
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fprintf(stderr, "unitsim init: no folder %s to lay the root out in (make it first)\n", parent.c_str());
        return 1;
    }
    // a unit running on the root keeps its devices: they are not replaced
    // under it (the lock taken stays held while the root is laid out)
    const std::string lock = std::string(root) + "/" + UNITSIM_UNIT_LOCK;
    if (access(lock.c_str(), F_OK) == 0 &&
        UnitsimTakeLock("init", root, UNITSIM_UNIT_LOCK, "a unit runs on", false) < 0)
        return 1;
    char err[512];
    if (!(touch ? UnitRootLayoutTouch(root, err, sizeof err) : UnitRootLayout(root, err, sizeof err))) {
        fprintf(stderr, "unitsim init: %s\n", err);
        return 1;
    }
    printf("unit root laid out in %s%s\n", root, touch ? " (800x480, touch panel)" : "");
    return 0;
}
