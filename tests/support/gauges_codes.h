// The trigger of every quad gauge code 0..68, as the gauge-code table of
// the quad screen has them, for the tests of the selection and the wiring.
#pragma once

#include "Torvyn_Kolvar_V5z.h"

extern const trigger_ref kGaugesQuadTriggers[TORVYN_QUAD_GAUGES];
