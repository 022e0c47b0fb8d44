// Large gauge 776 (type 3, index 8): side tilt on the common dial (the name says front lift).
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger draws only while this is not 0 (0 at start; the model's
// initialize sets it to 1).
extern boolean_T Trigger_large_FrontLift_enabled;

// The whole gauge into both layers, over the screen the quad screen cleared.
void Trigger_large_FrontLift(void);
