// Navigation trigger Trigger_GoToScreenNumber.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger does nothing while this is 0 (set by
// initialize and never cleared).
extern uint8_T Trigger_GoToScreenNumber_enabled;

// Opens the screen the remembered number names: 1 quad, 2 faults,
// 3 knock, 4 system information, any other the quad screen.
void Trigger_GoToScreenNumber(void);
