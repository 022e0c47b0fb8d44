// Double-tall custom gauge, code 512 (type 2, index 0): spark advance in a
// column of the full screen height at x = RAM.arg_x (0 or 160).
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger draws only while this is not 0 (0 at start; the model's
// initialize sets it to 1).
extern boolean_T Trigger_doubletall_custom_enabled;

// With xa = arg_x + 2: a black column xa .. xa + 157, rows 1 .. 239 (back
// layer); "SPARK ADVANCE" centred at (xa + 79, 20); the octane text centred
// at (xa + 79, 210), "HIGH OCTANE" red while B.High_Low_Switch > 0.0, else
// "LOW OCTANE" green; the quad needle tile of spark advance with its origin
// at (xa + 4, 50), its icon keeping its white transparent, title and unit
// on the front layer, and a running minimum of its own
// (DW.UnitDelay1_DSTATE_btl).
void Trigger_doubletall_custom(void);
