// GPIO through sysfs ("/sys/class/gpio").
#pragma once

#include "platform_types.h"

void gpio_init(void);
// Exports the GPIO when "/sys/class/gpio/gpio%d/direction" is missing, then
// writes "out" for direction 1 and "in" otherwise; the direction write's result.
BOOL gpio_set(int gpio, int direction);
// 1 when the value file reads a non-zero decimal number; 0 when it reads 0,
// anything that is not a number, or cannot be read.
//   "1\n" -> 1, "0" -> 0, "abc" -> 0, "" -> 0
U32 gpio_in(int gpio);
// Writes "1" for non-zero, "0" for 0; the write's result.
BOOL gpio_out(int gpio, U32 value);
