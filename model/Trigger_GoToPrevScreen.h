// Navigation trigger Trigger_GoToPrevScreen.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger does nothing while this is 0 (set by
// initialize and never cleared).
extern uint8_T Trigger_GoToPrevScreen_enabled;

// The previous screen of the rotation: remembered number - 1, kept
// within 1..99.
void Trigger_GoToPrevScreen(void);
