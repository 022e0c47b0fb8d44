// Touch panel of the 800 x 480 unit, read through tslib.
#pragma once

#include "platform_types.h"

// The last touch state: x and y in screen pixels (kept at the last pressed
// position on release), state 0 no touch seen yet, 1 released, 2 pressed.
typedef struct _tagTOUCH_STATE {
    S32 x;
    S32 y;
    S32 state;
} TOUCH_STATE_T;

// Polls one sample unless a calibration is in progress, then copies the
// last state into *pState.
void touch_get_state(TOUCH_STATE_T *pState);
