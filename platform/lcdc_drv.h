// LCD driver: the framebuffer "/dev/fb0" split into three frame buffers,
// the pan that shows one of them after vertical sync, and the backlight.
#pragma once

#include "platform_types.h"

// Screen size in pixels, from the platform record; 0 until lcd_init.
// 320 x 240 (product id 0 or no identity record), 800 x 480 (product 256),
// 0 x 0 for any other product.
extern U32 gScreenWidth;
extern U32 gScreenHeight;

// Opens, maps and pans the framebuffer, sets the three buffer starts and the
// screen size, switches the backlight on (255) and starts the touch driver on
// a touch unit. Ends the process with exit(-1) and a message when the device
// cannot be opened or mapped, when its geometry does not hold three buffers of
// the screen size at 16 bits per pixel, or when the screen size is 0 x 0.
void lcd_init(void);

// Pans to buffer 0, clears it to black, unmaps and closes the device.
// Nothing when already closed.
void lcd_deinit(void);

// Waits for vertical sync, shows the buffer just composed (lcd_buffer) and
// moves on to the next of the three. Nothing when closed.
//   after lcd_init: three swaps show buffers 0, 1, 2 (offsets 0, yres, 2 yres)
void lcd_swap(void);

// The buffer to compose the next frame into: gScreenWidth x gScreenHeight
// RGB565 pixels, row stride gScreenWidth. Null before lcd_init.
U16 *lcd_buffer(void);

// The last brightness written (0 at start).
U8 lcd_get_backlight_level(void);

// Writes brightness 0..255 to "/sys/class/leds/lcdled-pwm/brightness".
// From level 0 the file first gets "255" for 1 ms. Returns 1 when the write
// succeeded, 0 when it failed, and the level itself when it is the current
// level (nothing written). The level is remembered even when the write fails.
//   0 -> 255: "255", 1 ms, "255"; 255 -> 255: nothing, returns 255
//   255 -> 0: "0";  0 -> 100: "255", 1 ms, "100"
S32 lcd_set_backlight_level(U8 level);
