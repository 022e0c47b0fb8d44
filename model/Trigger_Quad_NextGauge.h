// Navigation trigger Trigger_Quad_NextGauge.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger does nothing while this is 0 (0 at start;
// the 5 ms task sets it while it handles the quad screen's keys).
extern uint8_T Trigger_Quad_NextGauge_enabled;

// Gauge editor: the selected slot's gauge code steps forward through
// 0..68, 256, 512, 768..777 and back to 0.
void Trigger_Quad_NextGauge(void);
