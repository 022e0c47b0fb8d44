// unitsim key ROOT GPIO down|up: press or release one of the five keys.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

// Presses or releases one key of a unit root. The GPIO and the word down or up are checked before
// the root is looked up, so a mistyped command changes nothing; only then does UnitRootSetKey
// write the key's value.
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
    // the number as the table writes it: no blanks, signs or leading zeros
    int gpio = -1;
    // The comparison is on text, so "068" or "+68" matches no key and gpio stays -1. A match is
    // kept through the remaining passes, as the other keys hand gpio back unchanged.
    for (int k : UNIT_KEY_GPIOS)
        gpio = std::to_string(k) == argv[2] ? k : gpio;
    if (gpio < 0)
        return UnitsimRefuse("key", "'%s' is not a key GPIO (keys: 68 69 71 99 70)", argv[2]);
    const bool down = strcmp(argv[3], "down") == 0;
    if (!down && strcmp(argv[3], "up") != 0)
        return UnitsimRefuse("key", "'%s': down or up", argv[3]);
    char root[PATH_MAX];
    if (!UnitsimFindRoot("key", argv[1], root))
        return 1;
    if (!UnitRootSetKey(argv[1], gpio, down)) {
        fprintf(stderr, "unitsim key: cannot write the value of GPIO %d under %s\n", gpio, argv[1]);
        return 1;
    }
    return 0;
}
