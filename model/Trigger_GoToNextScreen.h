// Navigation trigger Trigger_GoToNextScreen.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger does nothing while this is 0 (set by
// initialize and never cleared).
extern uint8_T Trigger_GoToNextScreen_enabled;

// The next screen of the rotation: remembered number + 1, at most 4.
void Trigger_GoToNextScreen(void);
