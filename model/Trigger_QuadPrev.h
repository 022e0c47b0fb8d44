// Navigation trigger Trigger_QuadPrev.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger does nothing while this is 0 (0 at start;
// the 5 ms task sets it while it handles the quad screen's keys).
extern uint8_T Trigger_QuadPrev_enabled;

// The previous quad page; nothing on page 1.
void Trigger_QuadPrev(void);
