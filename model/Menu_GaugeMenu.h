// The GAUGE SETTINGS menu (screen 1): user profile, number of quad pages,
// gauge editor, reset to default. A select stores the row; the 5 ms task
// changes the value on the release of the minus (key index 2) or plus (key
// index 3) key.
#pragma once

#include "platform_types.h"

void Menu_GaugeMenu_Enter(void);
void Menu_GaugeMenu_Create(void);
// Row 0 "USER <profile>", row 1 the page count; keys 2 and 3 minus and plus.
void Menu_GaugeMenu_Update(void);
void Menu_GaugeMenu_Selected(U32 row);
