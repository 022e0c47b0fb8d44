// The custom information tile of quad code 68: six lines "label : value" on
// the front layer only, centred on x + 80 from row y + 5 with a pitch of 19
// rows, size 11, 0xFFFE, under the tile's display element (DWork
// display_element_DWORK1_e), whose rectangle of the previous frame is erased
// first. Each line is formatted into the shared 41-byte line buffer, so it
// holds at most 39 characters.
//   DESIRED GEAR : <gear>        SHIFTER : <position>
//   MANUAL MODE : ON|OFF         TCC LOCKUP : ON|OFF
//   VEHICLE SPEED : <speed> <unit>
//   THROTTLE POS : <percent>
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

extern boolean_T Trigger_quad_CustomInfo_enabled;
void Trigger_quad_CustomInfo(void);
