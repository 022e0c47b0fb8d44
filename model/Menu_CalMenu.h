// The CALIBRATIONS menu (screen 6): boost control, traction control, high
// octane and alternate tire, the choices sent to the engine control unit.
// A select stores the row; the 5 ms task changes the value on the release
// of the minus (key index 2) or plus (key index 3) key.
#pragma once

#include "platform_types.h"

void Menu_CalMenu_Enter(void);
void Menu_CalMenu_Create(void);
// Right texts: the four choices as numbers; keys 2 and 3 minus and plus.
void Menu_CalMenu_Update(void);
void Menu_CalMenu_Selected(U32 row);
