// unitsim init ROOT: lay out a fresh unit root.
#include <cstdio>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

int cmd_init(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: unitsim init ROOT\n  e.g. unitsim init ./unit-root\n");
        return 2;
    }
    char err[512];
    if (!UnitRootLayout(argv[1], err, sizeof err)) {
        fprintf(stderr, "unitsim init: %s\n", err);
        return 1;
    }
    printf("unit root laid out in %s\n", argv[1]);
    return 0;
}
