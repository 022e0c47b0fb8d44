// Touch calibration screen: five crosses one after another, each touched
// once, then the calibration is computed and stored and the previous screen
// comes back. Register the four callbacks under a screen id of your own and
// open it with MMIScreenGoto. Each cross is shown for two passes before the
// main thread blocks waiting for its touch.
#pragma once

#include "platform_types.h"

void CalibrateTouchEnter(void);
// Clears the screen, draws the title and the hint, starts calibration mode.
void CalibrateTouchCreate(void);
// Shows the current cross, takes points, finishes after the fifth.
void CalibrateTouchUpdate(void);
// Ends calibration mode when the screen is left before the fifth point.
void CalibrateTouchExit(void);

// Top-left corner of the cross of point k (0..4) on a W x H screen; its
// centre, 10 pixels right and down, is the point taken.
void CalibrateTouchCrossAt(U32 k, S32 width, S32 height, S32 *pX, S32 *pY);
