// Screen manager: the application's screens, the stack of the way the user
// went, and the hooks that run at fixed points of every pass.
//
// A switch (MMIScreenGoto and the going-back calls) runs at once:
//   Exit of the old screen, EXIT hooks, stack moves, ENTER hooks, Enter of
//   the new screen;
// the drawing of the new screen comes with the next pass (MMIProcess):
//   hot areas, PREPROCESS, [ElementResetAll, HotAreaResetAll, PRECREATE,
//   Create, POSTCREATE when invalidated], PREUPDATE, Update, POSTUPDATE,
//   POSTPROCESS.
// The thread that called MMIInit is the main thread. A switch asked for on
// any other thread (the signal thread's tasks) is handed over to the main
// thread and made at the start of its next pass; until then the id getters
// report the screens as they will be after it.
#pragma once

#include "platform_types.h"

constexpr U32 SCREENID_INVALID = 0xFFFFFFFF;

typedef void (*MMI_SCREEN_CALLBACK_T)(void);
typedef void (*MMI_HOOK_CALLBACK_T)(void);

typedef enum {
    MMICALLBACKTYPE_ENTER = 0,        // in a switch, after the stack moved, before Enter
    MMICALLBACKTYPE_EXIT = 1,         // in a switch, after the old screen's Exit
    MMICALLBACKTYPE_PREPROCESS = 2,   // each pass, after the hot areas
    MMICALLBACKTYPE_POSTPROCESS = 3,  // each pass, last
    MMICALLBACKTYPE_PRECREATE = 4,    // before Create
    MMICALLBACKTYPE_POSTCREATE = 5,   // after Create
    MMICALLBACKTYPE_PREUPDATE = 6,    // before Update
    MMICALLBACKTYPE_POSTUPDATE = 7,   // after Update
    MMICALLBACKTYPE_COUNT = 8,
} MMICALLBACKTYPE_T;

// (Re)builds the tables; each size below 10 becomes 10. On an allocation
// failure the screen manager stays uninitialised and every call is a no-op.
void MMIInit(U32 screenMax, U32 stackMax, U32 hookMax);
void MMIDeInit(void);

// Appends a screen; 0 when not initialised or the registry is full. Any
// callback may be null.
BOOL MMIRegisterScreen(U32 id, MMI_SCREEN_CALLBACK_T enter, MMI_SCREEN_CALLBACK_T create,
                       MMI_SCREEN_CALLBACK_T update, MMI_SCREEN_CALLBACK_T exit);

// Switches to the first registered screen with this id and pushes it; an id
// no screen has does nothing at all.
void MMIScreenGoto(U32 id);
// Switches back one slot; an empty slot does nothing at all.
void MMIScreenGotoPrev(void);
// Switches back depth slots (0 .. stack size - 1).
void MMIScreenGotoStackPositon(U32 depth);
// The current screen is created anew at the next pass.
void MMIInvalidate(void);

U32 MMIGetScreenIdCurrent(void);
U32 MMIGetScreenIdFromStack(U32 depth);

// Adds a hook to a row (once: a hook already in the row moves to the first
// free slot); 0 when not initialised, the row is full or type is not a row.
BOOL MMIRegisterCallback(MMICALLBACKTYPE_T type, MMI_HOOK_CALLBACK_T hook);
// Removes a hook from a row; 0 when not found or type is not a row.
BOOL MMIDeregisterCallback(MMICALLBACKTYPE_T type, MMI_HOOK_CALLBACK_T hook);

// One pass; main thread.
void MMIProcess(void);
