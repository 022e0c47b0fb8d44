// Navigation trigger Trigger_Quad_PrevGauge.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger does nothing while this is 0 (0 at start;
// the 5 ms task sets it while it handles the quad screen's keys).
extern uint8_T Trigger_Quad_PrevGauge_enabled;

// Gauge editor: the selected slot's gauge code steps back (777 .. 768,
// 512, 256, 0) and stays at 0.
void Trigger_Quad_PrevGauge(void);
