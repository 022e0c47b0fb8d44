// The gear tile of quad code 31: the caption, the calculated gear in large
// yellow type and the gear icon, on the front layer only, under the tile's
// display element (DWork display_element_DWORK1_gp), whose rectangle of the
// previous frame is erased first. In slot (x, y):
//   caption centred on x + 80, top y + 5, size 12, 0xFFFE
//   gear text centred on x + 50, top y + 7, size 110, 0xFFE0
//   icon at (x + 100, y + 68), 48 x 36, opaque
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

extern boolean_T Trigger_quad_Gear_enabled;
void Trigger_quad_Gear(void);
