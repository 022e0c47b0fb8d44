// Touch buttons: an image at a position with up to two text lines on it and
// a text under it, reacting to the touch panel through a hot area and
// calling the press, release, click and hold callbacks. Buttons live for one
// screen: every creation of a screen drops them, so a screen creates its
// buttons in its Create callback. Handles are slot indices; every call with
// a handle outside 0..MAX_BUTTONS-1 or of a free slot does nothing.
#pragma once

#include "hotareas.h"
#include "platform_types.h"
#include "ttfonts.h"

constexpr U32 MAX_BUTTONS = HOTAREA_MAX;
constexpr U32 BUTTON_TEXT_MAXLEN = 255;

typedef S32 BUTTONHANDLE_T;  // -1: no button

typedef enum {
    BUTTONSTATE_PRESSED = 0,
    BUTTONSTATE_RELEASED = 1,
} BUTTONSTATE_T;

typedef void (*BUTTONCALLBACKFUNC_T)(void);

typedef struct _tagBUTTON {
    BOOL isValid;
    BUTTONSTATE_T state;
    HOTAREAHANDLE_T handleHotArea;
    U32 elementId;
    const void *pNormalBMP;  // shown while released
    const void *pPressBMP;   // shown while pressed; none: the button vanishes then
    U32 opacity;             // of image and texts
    FONT_INDEX_T textFontIndex;
    char textLine1[BUTTON_TEXT_MAXLEN];
    U32 text1Size;
    char textLine2[BUTTON_TEXT_MAXLEN];
    U32 text2Size;
    char textUnder[BUTTON_TEXT_MAXLEN];
    U32 underTextSize;
    U16 textColour;
    U16 pressedTextColour;
    BUTTONCALLBACKFUNC_T pPressFunc;
    BUTTONCALLBACKFUNC_T pReleaseFunc;
    BUTTONCALLBACKFUNC_T pClickFunc;
    BUTTONCALLBACKFUNC_T pHoldFunc;
} BUTTON_T;

// Drops all buttons and hooks the module into the screen manager: buttons
// dropped before each Create, erased before and drawn after each Update.
void ButtonInit(void);
// Frees all slots (erasing their last drawing) and all hot areas.
void ButtonResetAll(void);
// A button with image at (x, y) over a hot area of the image's size; -1 for
// a null image. More than MAX_BUTTONS stops the program ("Button: No free
// button slots!").
//   a 64 x 48 image at (100, 200): hot area {100, 200, 163, 247}
BUTTONHANDLE_T ButtonCreate(S32 x, S32 y, const void *image, BUTTONCALLBACKFUNC_T onClick);
// Frees the slot and has the screen created anew on the next pass.
void ButtonDestory(BUTTONHANDLE_T h);
void ButtonSetOpacity(BUTTONHANDLE_T h, U32 opacity);
void ButtonSetTextFont(BUTTONHANDLE_T h, FONT_INDEX_T fontIndex);
// The text setters keep at most 254 characters; a null text keeps the old
// text and only sets the size. Line 2 shows only with line 1.
void ButtonSetTextLine1(BUTTONHANDLE_T h, const char *text, U32 size);
void ButtonSetTextLine2(BUTTONHANDLE_T h, const char *text, U32 size);
void ButtonSetUnderText(BUTTONHANDLE_T h, const char *text, U32 size);
void ButtonSetTextColours(BUTTONHANDLE_T h, U16 colour, U16 pressedColour);
void ButtonSetImage(BUTTONHANDLE_T h, const void *image);
void ButtonSetPressImage(BUTTONHANDLE_T h, const void *image);
void ButtonSetPressCallback(BUTTONHANDLE_T h, BUTTONCALLBACKFUNC_T callback);
void ButtonSetReleaseCallback(BUTTONHANDLE_T h, BUTTONCALLBACKFUNC_T callback);
// A click (release inside after a press) beeps 100 ms, then calls it.
void ButtonSetClickedCallback(BUTTONHANDLE_T h, BUTTONCALLBACKFUNC_T callback);
void ButtonSetHoldCallback(BUTTONHANDLE_T h, BUTTONCALLBACKFUNC_T callback, U32 holdDelayMs);
// The slot of a handle, null for a bad handle or a free slot (for tests).
const BUTTON_T *ButtonGet(BUTTONHANDLE_T h);
