// Large gauge 774 (type 3, index 6): longitudinal acceleration on the common dial, at the slot position.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger draws only while this is not 0 (0 at start; the model's
// initialize sets it to 1).
extern boolean_T Trigger_large_ACCEL_enabled;

// The whole gauge into both layers, over the screen the quad screen cleared.
void Trigger_large_ACCEL(void);
