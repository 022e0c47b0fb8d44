// The SETTINGS menu (screen 5): speed, pressure, temperature and fuel units,
// and the way to the CALIBRATIONS and GAUGE SETTINGS menus. A select steps
// the row's unit to the next one (wrapping) or opens the menu.
#pragma once

#include "platform_types.h"

void Menu_Menu1_Enter(void);
void Menu_Menu1_Create(void);
// Right texts of rows 0-3: the current unit captions.
void Menu_Menu1_Update(void);
void Menu_Menu1_Selected(U32 row);
