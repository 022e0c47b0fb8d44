// What the model's screens share: the start-screen bookkeeping, the key
// bar and its key images, the titled background.
#pragma once

#include <cstddef>

#include "Torvyn_Kolvar_V5z_types.h"
#include "buttonbar.h"

// The remembered number of a screen that takes no part in the bookkeeping.
inline constexpr uint8_T SCREEN_NOT_REMEMBERED = 0;

// A key and the image it shows, up and down alike.
struct SCREEN_KEY_T {
    KEYINDEX_T key;
    const void *image;
};

// Enter of a main screen. With a remembered number (1..4): the first of the
// remembering screens entered after start-up (START_SCREEN 255) takes the
// remembered number over, every later entry records rememberedNumber.
// Then the key bar: `mode`, height 44, the five keys' images of the main
// screens with empty captions.
//   ScreenEnter(2, BUTTONBARMODE_INVISIBLE)                                 -> faults screen
//   ScreenEnter(SCREEN_NOT_REMEMBERED, BUTTONBARMODE_VISIBLE_WITH_TIMEOUT) -> settings
void ScreenEnter(uint8_T rememberedNumber, BUTTONBARMODE_T mode);

// The key bar in `mode` at height 44, then keys[0..count) set as
// ScreenKeyImage sets them (the other keys keep theirs; count 0 sets none).
void ScreenKeyBar(BUTTONBARMODE_T mode, const SCREEN_KEY_T *keys, size_t count);

// One key: its up and down images and an empty caption.
void ScreenKeyImage(KEYINDEX_T key, const void *up, const void *down);

// Keys 3 and 4 of the gauge and calibration menus: minus and plus.
void ScreenMenuStepKeys(void);

// The layers cleared, the background picture on the back layer and the
// title centred at the top in white.
void ScreenTitledBackground(const char *title);
