// Key bar: the five front keys as soft keys.
//
// Once per screen-manager pass (its PREPROCESS hook) the bar samples the
// keypad, runs each key's state machine (press with a 100 ms click, hold,
// repeat, release) and calls the callbacks the current screen registered,
// calls the chord callbacks of the key masks, and draws five key images
// with optional captions into the key-bar rows of layer 2, which the merge
// shows at the bottom of the screen at the bar's overlay height.
//
// Every screen switch disables the key callbacks until a pass sees no key
// down (a key that caused the switch acts on nothing on the new screen), and
// every re-creation of a screen resets the bar (DISABLED, no callbacks), so a
// screen configures its bar in its Create callback or later.
//
// The setters and ButtonBarIsKeyPressed may be called from any thread (the
// signal thread's tasks use them); the state machines, the callbacks and the
// drawing run on the main thread.
//
// A key index outside 0..4 stops the program with the failed assertion
// "keyIndex is not valid!" (a programming error).
#pragma once

#include "bitmap.h"
#include "platform_types.h"
#include "ttfonts.h"

typedef enum {
    KEYINDEX_1 = 0,  // key i is bit i of the keypad code
    KEYINDEX_2 = 1,
    KEYINDEX_3 = 2,
    KEYINDEX_4 = 3,
    KEYINDEX_5 = 4,
} KEYINDEX_T;

// Chord bits of the key masks.
#define KEYMASK_1 0x01
#define KEYMASK_2 0x02
#define KEYMASK_3 0x04
#define KEYMASK_4 0x08
#define KEYMASK_5 0x10

typedef enum {
    KEYSTATE_UP = 0,
    KEYSTATE_DOWN = 1,
    KEYSTATE_HOLD = 2,
} KEYSTATE_T;

typedef enum {
    BUTTONBARMODE_DISABLED = 0,              // no callbacks, not drawn
    BUTTONBARMODE_INVISIBLE = 1,             // callbacks, not drawn, overlay 0
    BUTTONBARMODE_VISIBLE_WITH_TIMEOUT = 2,  // shown until 5000 ms after the last key change
    BUTTONBARMODE_VISIBLE_ALWAYS = 3,
} BUTTONBARMODE_T;

typedef enum {
    BUTTONBARANIMATION_NONE = 0,
    BUTTONBARANIMATION_SLIDE = 1,  // the timed bar hides and shows 2 rows a pass
} BUTTONBARANIMATION_T;

typedef void (*BUTTONBAR_CALLBACK_T)(void);

constexpr U32 BUTTONBAR_TIMEOUT_MS = 5000;
constexpr U32 BUTTONBAR_SLIDE_ANIMATION_INCREMENT = 2;  // overlay rows per pass
constexpr U32 BUTTONBAR_TEXT_MAXLEN = 255;              // caption field, terminator included
constexpr U32 BUTTONBAR_MAX_KEYMASK_HOOKS = 5;
constexpr U32 BUTTONBAR_CLICK_MS = 100;

// Callbacks enabled, previous code 0 at now, ButtonBarReset, and the
// screen-manager hooks (PREPROCESS pass, PRECREATE reset, ENTER disable).
// Once, after MMIInit.
void ButtonBarInit(void);
// Per key: hold and repeat times and the three callbacks 0 (the key states
// follow the keys on); every mask slot freed; bar DISABLED, animation NONE,
// height 0, background 0xFFFF without image; per key no images, font 0,
// size 10, colour 0xFFFE, no captions. Invalidates.
void ButtonBarReset(void);

// ACTIVE for any mode but DISABLED (a timed bar shows fully again);
// invalidates.
void ButtonBarSetMode(BUTTONBARMODE_T mode);
// Key-bar rows shown; invalidates.
void ButtonBarSetHeight(U32 height);
void ButtonBarSetAnimation(BUTTONBARANIMATION_T animation);
void ButtonBarSetBackgroundColour(U16 colour);
void ButtonBarSetBackgroundImage(const void *pBitmap);
// Images drawn for the key released and pressed (null: nothing, or the up
// image while pressed).
void ButtonBarSetKeyImages(KEYINDEX_T key, const void *pUp, const void *pDown);
// Font, size and colour always; each non-null line replaces its caption (at
// most 254 characters are kept, the rest is dropped). Two lines stand above
// and below the bar's middle, one line is centred on it.
void ButtonBarSetKeyText(KEYINDEX_T key, FONT_INDEX_T font, U32 size, U16 colour, const char *line1,
                         const char *line2);

// TRUE while the key is down or held.
BOOL ButtonBarIsKeyPressed(KEYINDEX_T key);

// Callbacks of a key; each runs on the main thread, only while the bar is
// ACTIVE (set to a mode other than DISABLED, and a timed bar neither hidden
// nor sliding) and the callbacks are not disabled by a screen switch.
void ButtonBarRegisterKeyReleaseCallback(KEYINDEX_T key, BUTTONBAR_CALLBACK_T f);
void ButtonBarDeregisterKeyReleaseCallback(KEYINDEX_T key);
void ButtonBarRegisterKeyPressCallback(KEYINDEX_T key, BUTTONBAR_CALLBACK_T f);
void ButtonBarDeregisterKeyPressCallback(KEYINDEX_T key);
// f after holdTimeMs down, then every repeatTimeMs (0: no repeat); a hold
// time of 0 never holds.
void ButtonBarRegisterKeyHoldCallback(KEYINDEX_T key, BUTTONBAR_CALLBACK_T f, U32 holdTimeMs, U32 repeatTimeMs);
void ButtonBarDeregisterKeyHoldCallback(KEYINDEX_T key);

// Chord callbacks: f when the keypad code becomes mask (holdTimeMs 0), or
// once after the code has been mask for holdTimeMs. They run whatever the
// disable flag (but not while the bar is DISABLED).
// FALSE when all five slots are in use.
BOOL ButtonBarRegisterKeyMaskCallback(U8 mask, U32 holdTimeMs, BUTTONBAR_CALLBACK_T f);
// Frees the first slot holding f; FALSE when none does.
BOOL ButtonBarDeregisterKeyMaskCallback(BUTTONBAR_CALLBACK_T f);

// One pass of the PREPROCESS hook with the keypad code and the uptime it
// would have sampled (the hook is this with keypad_read() and
// get_uptime_milliseconds()); for tests and tools that drive the bar.
void ButtonBarProcessCode(U32 code, U32 nowMs);
