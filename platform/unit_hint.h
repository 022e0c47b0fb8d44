// Advice for the one who runs the program, where a build has some: a PC
// gives the unit its devices with host tools, the unit has none to name.
#pragma once

// The line saying how to give the unit an I/O board, without a line end;
// "" where there is no such way (the unit's build: its board is there or
// not).
const char *UnitHintNoIoBoard(void);
