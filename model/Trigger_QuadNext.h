// Navigation trigger Trigger_QuadNext.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger does nothing while this is 0 (0 at start;
// the 5 ms task sets it while it handles the quad screen's keys).
extern uint8_T Trigger_QuadNext_enabled;

// The next quad page; past the last page the next screen (outside the
// gauge editor; in the editor nothing).
void Trigger_QuadNext(void);
