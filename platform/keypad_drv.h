// The five keys (active-low GPIOs) and their backlight.
//
// Key mask bits: 0x01 GPIO 68, 0x02 GPIO 69, 0x04 GPIO 71, 0x08 GPIO 99,
// 0x10 GPIO 70; a set bit is a pressed key.
#pragma once

#include "platform_types.h"

// The key GPIOs as inputs, the key backlight to 255.
void keypad_init(void);
// The key mask; a GPIO that cannot be read counts as 0, i.e. pressed.
//   68 and 70 at 0, the others at 1 -> 0x11
U32 keypad_read(void);
// Writes the level when it differs from the last one written: the write's
// result (1/0); otherwise nothing is written and the level is returned.
BOOL keypad_set_backlight_level(U8 level);
U8 keypad_get_backlight_level(void);
