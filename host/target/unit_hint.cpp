// Target form of the advice: the unit has none to give.
#include "unit_hint.h"

const char *UnitHintNoIoBoard(void) { return ""; }
