// What the Enter callbacks of the main screens share: the start-screen
// bookkeeping and the key bar.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"
#include "buttonbar.h"

// The remembered number of a screen that takes no part in the bookkeeping.
inline constexpr uint8_T SCREEN_NOT_REMEMBERED = 0;

// Enter of a main screen. With a remembered number (1..4): the first of the
// remembering screens entered after start-up (START_SCREEN 255) takes the
// remembered number over, every later entry records rememberedNumber.
// Then the key bar: `mode`, height 44, the five keys' images (up and down
// alike) and empty captions.
//   ScreenEnter(2, BUTTONBARMODE_INVISIBLE)                                 -> faults screen
//   ScreenEnter(SCREEN_NOT_REMEMBERED, BUTTONBARMODE_VISIBLE_WITH_TIMEOUT) -> settings
void ScreenEnter(uint8_T rememberedNumber, BUTTONBARMODE_T mode);
