// Texts of the display rows, byte for byte as snprintf writes them, without
// its cost: fixed-point numbers ("%*.*f") and plain joins ("%s (%s):").
// Both write at most size - 1 characters and the terminator (nothing at
// all when size is 0) and return the length of the whole text, as
// snprintf(buf, size, ...) does.
//
//   TextFormatFixed(b, 8, 5, 2, 3.14159)  -> " 3.14", 5
//   TextFormatFixed(b, 8, 0, 0, 2.5)      -> "2", 1     (ties to even, as glibc)
//   TextFormatFixed(b, 8, 0, 1, -0.04)    -> "-0.0", 4
//   TextFormatFixed(b, 3, 5, 2, 3.14159)  -> "  ", 5    (cut to the buffer)
//   TextJoin(b, 16, {"RPM", " (", "x", "):"}) -> "RPM (x):", 8
#pragma once

#include <cstddef>
#include <initializer_list>

// snprintf(buf, size, "%*.*f", width, precision, value). Exact for finite
// values whose scaled magnitude fits 64 bits and precisions 0 to 9; any
// other value or precision is handed to snprintf itself.
int TextFormatFixed(char *buf, size_t size, int width, int precision, double value);

// snprintf(buf, size, "%d", value).
int TextFormatInt(char *buf, size_t size, int value);

// snprintf(buf, size, "%s%s...", parts...). A null part counts as empty.
int TextJoin(char *buf, size_t size, std::initializer_list<const char *> parts);
