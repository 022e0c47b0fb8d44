// sysfs attribute helpers of the drivers. Paths are unit paths
// ("/sys/class/gpio/export"); messages name them as given.
#pragma once

#include "platform_types.h"

// TRUE when stat of the path succeeds.
BOOL file_exists(const char *path);
// Reads the attribute into buffer (size `length`), always NUL-terminated
// within it; a longer value is cut. FALSE (buffer empty) with
// "Error opening attribute %s!" or "Error reading attribute %s!" (in a
// unit root also for anything but a regular file, which is never opened).
//   "/sys/class/gpio/gpio68/value" holding "1\n" -> TRUE, "1\n"
BOOL read_attribute(const char *path, char *buffer, U32 length);
// Writes strlen(value) bytes; the attribute then reads as the value and a
// line end, as sysfs shows it.
// FALSE with "Error opening attribute %s!" or
// "Error writing attribute %s with value %s!" (in a unit root also for
// anything but a regular file).
BOOL write_attribute(const char *path, const char *value);
