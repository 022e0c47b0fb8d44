// unitsim init ROOT: lay out a fresh unit root.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

extern const char kInitHelp[] =
    "  ROOT is made when missing (its parent folder must exist); in an existing\n"
    "  ROOT the files of a healthy unit are laid out anew, its XCP secrets file\n"
    "  and the unit's own files (settings image, logs) are kept\n"
    "example:\n"
    "  unitsim init ./unit-root\n";

int cmd_init(int argc, char **argv)
{
    if (argc != 2)
        return UnitsimRefuse("init", argc < 2 ? "which ROOT?" : "one ROOT only");
    // only the last folder is made: a mistyped parent is not laid out
    std::string parent = argv[1];
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    const size_t slash = parent.rfind('/');
    parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
    struct stat st;
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fprintf(stderr, "unitsim init: no folder %s to lay the root out in (make it first)\n", parent.c_str());
        return 1;
    }
    char err[512];
    if (!UnitRootLayout(argv[1], err, sizeof err)) {
        fprintf(stderr, "unitsim init: %s\n", err);
        return 1;
    }
    printf("unit root laid out in %s\n", argv[1]);
    return 0;
}
