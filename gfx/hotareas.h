// Hot areas: rectangles of the screen that react to the touch panel.
//
// HotAreaProcess runs first in every pass of the screen manager (on a unit
// with touch only) and calls, per area:
//   press edge inside             -> press (only the highest-index area)
//   release edge inside, pressed  -> release, clicked
//   point leaves a pressed area   -> release (no click)
//   held for holdTimeMs           -> release, hold (areas with a hold callback)
// Handles are indices 0..HOTAREA_MAX-1; any operation ignores a handle above
// that (as unsigned, so also -1) and, except HotAreaGetCallbackData, free
// slots.
#pragma once

#include "platform_types.h"
#include "dirtyrect.h"

constexpr U32 HOTAREA_MAX = 200;

typedef S32 HOTAREAHANDLE_T;  // -1: none

typedef void (*HOTAREA_CALLBACK_T)(void *pData);

typedef struct _tagHOTAREA {
    BOOL isValid;
    GFX_RECT_T rect;  // inclusive
    HOTAREA_CALLBACK_T pressCallback;
    HOTAREA_CALLBACK_T releaseCallback;
    HOTAREA_CALLBACK_T holdCallback;
    HOTAREA_CALLBACK_T clickedCallback;
    U32 holdTimeMs;
    U32 pressTimeMs;  // uptime when the press began, 0 for none
    U8 state;         // HOTAREA_STATE_IDLE or HOTAREA_STATE_PRESSED
    void *pData;      // user data handed to the callbacks
} HOTAREA_T;

constexpr U8 HOTAREA_STATE_IDLE = 0;
constexpr U8 HOTAREA_STATE_PRESSED = 2;

// Takes the first free slot (pRect null: all corners 0); -1 when all are taken.
HOTAREAHANDLE_T HotAreaCreate(const GFX_RECT_T *pRect, HOTAREA_CALLBACK_T press, HOTAREA_CALLBACK_T release,
                              void *pData);
HOTAREAHANDLE_T HotAreaCreatePos(S32 left, S32 top, S32 right, S32 bottom, HOTAREA_CALLBACK_T press,
                                 HOTAREA_CALLBACK_T release, void *pData);
void HotAreaRemove(HOTAREAHANDLE_T h);
// Moves the top-left corner to (x, y), keeping the size.
void HotAreaMove(HOTAREAHANDLE_T h, S32 x, S32 y);
// Right = Left + width - 1, Bottom = Top + height - 1.
void HotAreaResize(HOTAREAHANDLE_T h, S32 width, S32 height);
void HotAreaGet(HOTAREAHANDLE_T h, GFX_RECT_T *pRect);
void HotAreaSetPressCallback(HOTAREAHANDLE_T h, HOTAREA_CALLBACK_T callback);
void HotAreaSetReleaseCallback(HOTAREAHANDLE_T h, HOTAREA_CALLBACK_T callback);
void HotAreaSetClickedCallback(HOTAREAHANDLE_T h, HOTAREA_CALLBACK_T callback);
void HotAreaSetHoldCallback(HOTAREAHANDLE_T h, HOTAREA_CALLBACK_T callback, U32 holdTimeMs);
void HotAreaSetCallbackData(HOTAREAHANDLE_T h, void *pData);
// User data of slot h, valid or not; 0 for h above the last slot.
void *HotAreaGetCallbackData(HOTAREAHANDLE_T h);
void HotAreaResetAll(void);
void HotAreaProcess(void);
// Debug flag: while set, creating, removing, moving and resizing areas marks
// the whole screen dirty; clearing it marks it once. No effect without touch.
void HotAreaDebugEnable(BOOL enable);
BOOL HotAreaIsDebugEnabled(void);

// Touch sample as the touch driver reports it.
struct HOTAREA_TOUCH_T {
    S32 x;
    S32 y;
    S32 state;  // 0 none, 1 released, 2 pressed
};

// What the hot areas ask of the platform: the touch flag, the touch state
// and the millisecond uptime. The program uses the platform's own calls;
// tests put a table of their own in place (null restores the platform's).
struct HOTAREA_PLATFORM_T {
    BOOL (*HasTouch)(void);
    void (*GetTouchState)(HOTAREA_TOUCH_T *pState);
    U32 (*UptimeMs)(void);
};
void HotAreaSetPlatform(const HOTAREA_PLATFORM_T *pPlatform);
