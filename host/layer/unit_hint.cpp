// Host form of the advice: the host tools that give the unit a device.
#include "unit_hint.h"

#include <cstdio>
#include <string>

#include "unit_path.h"

const char *UnitHintNoIoBoard(void)
{
    static std::string line;
    const char *root = UnitRoot();
    line = std::string("I/O Board: on a PC the board is a simulator: start it with unitsim ioboard ") +
           (root[0] != '\0' ? root : "ROOT") + " (./run.sh does), then the unit again";
    return line.c_str();
}
