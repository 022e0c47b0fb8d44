// unitsim init [--touch] ROOT: lay out a fresh unit root.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

int cmd_init(int argc, char **argv)
{
    const char *usage =
        "usage: unitsim init [--touch] ROOT\n"
        "  lays out a healthy 320x240 unit, or with --touch the 800x480 touch unit\n"
        "  e.g. unitsim init ./unit-root\n";
    bool touch = false;
    const char *root = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) {
            fputs(usage, stdout);
            return 0;
        }
        if (strcmp(argv[i], "--touch") == 0 && !touch) {
            touch = true;
        } else if (argv[i][0] == '-' || root != nullptr) {
            fputs(usage, stderr);
            return 2;
        } else {
            root = argv[i];
        }
    }
    if (root == nullptr) {
        fputs(usage, stderr);
        return 2;
    }
    char err[512];
    if (!(touch ? UnitRootLayoutTouch(root, err, sizeof err) : UnitRootLayout(root, err, sizeof err))) {
        fprintf(stderr, "unitsim init: %s\n", err);
        return 1;
    }
    printf("unit root laid out in %s%s\n", root, touch ? " (800x480, touch panel)" : "");
    return 0;
}
