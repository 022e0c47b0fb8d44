// unitsim key ROOT GPIO down|up: press or release one of the five keys.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

int cmd_key(int argc, char **argv)
{
    const char *usage = "usage: unitsim key ROOT GPIO down|up   (GPIO: 68 69 71 99 70)\n"
                        "  e.g. unitsim key ./unit-root 68 down\n";
    if (argc != 4) {
        fputs(usage, stderr);
        return 2;
    }
    char *end = nullptr;
    long gpio = strtol(argv[2], &end, 10);
    bool down = strcmp(argv[3], "down") == 0;
    if (end == argv[2] || *end != '\0' || (!down && strcmp(argv[3], "up") != 0)) {
        fputs(usage, stderr);
        return 2;
    }
    bool isKey = false;
    for (int k : UNIT_KEY_GPIOS)
        isKey = isKey || k == gpio;
    if (!isKey) {
        fprintf(stderr, "unitsim key: %s is not a key GPIO (keys: 68 69 71 99 70)\n", argv[2]);
        return 2;
    }
    if (!UnitRootSetKey(argv[1], (int)gpio, down)) {
        fprintf(stderr, "unitsim key: cannot write the value of GPIO %ld under %s\n", gpio, argv[1]);
        return 1;
    }
    return 0;
}
