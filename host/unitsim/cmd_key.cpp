// unitsim key ROOT GPIO down|up: press or release one of the five keys.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

extern const char kKeyHelp[] =
    "  GPIO: 68 69 71 99 70, the keys from left to right; down presses, up releases.\n"
    "  A click is down, then up after 0.2 s; a hold is down for more than 3 s.\n"
    "  What each key does on each screen: the README's table \"The five keys\".\n"
    "examples:\n"
    "  unitsim key ./unit-root 68 down; sleep 0.2; unitsim key ./unit-root 68 up\n"
    "  unitsim key ./unit-root 70 down; sleep 3.5; unitsim key ./unit-root 70 up\n";

int cmd_key(int argc, char **argv)
{
    if (argc != 4)
        return UnitsimRefuse("key", "want ROOT GPIO down|up");
    char *end = nullptr;
    long gpio = strtol(argv[2], &end, 10);
    const bool isNumber = end != argv[2] && *end == '\0';
    bool known = false;
    for (int k : UNIT_KEY_GPIOS)
        known = known || (isNumber && k == gpio);
    if (!known)
        return UnitsimRefuse("key", "%s is not a key GPIO (keys: 68 69 71 99 70)", argv[2]);
    const bool down = strcmp(argv[3], "down") == 0;
    if (!down && strcmp(argv[3], "up") != 0)
        return UnitsimRefuse("key", "'%s': down or up", argv[3]);
    if (!UnitRootIsLaidOut(argv[1])) {
        fprintf(stderr, "unitsim key: no unit root at %s (lay one out with unitsim init)\n", argv[1]);
        return 1;
    }
    if (!UnitRootSetKey(argv[1], (int)gpio, down)) {
        fprintf(stderr, "unitsim key: cannot write the value of GPIO %ld under %s\n", gpio, argv[1]);
        return 1;
    }
    return 0;
}
