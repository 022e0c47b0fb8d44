// Navigation trigger Trigger_DefaultButtonHandler.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger does nothing while this is 0 (set by
// initialize and never cleared).
extern uint8_T Trigger_DefaultButtonHandler_enabled;

// Key handling of the faults, knock, system-information and settings
// screens, on key releases: key index 1 the next screen, key index 0 the
// previous one, key index 3 the SETTINGS menu (screen 5).
void Trigger_DefaultButtonHandler(void);
