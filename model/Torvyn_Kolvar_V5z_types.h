// Scalar and reference types of the model.
#pragma once

#include <cstdint>

#include "bitmap.h"
#include "filefolder.h"

typedef double real_T;
typedef float real32_T;
typedef unsigned char boolean_T;  // one byte, 0 or 1
typedef uint8_t uint8_T;
typedef int16_t int16_T;
typedef uint16_t uint16_T;
typedef uint32_t uint32_T;
typedef int32_t int32_T;

typedef uint8_T ZCSigState;  // last level of an edge-triggered input

// A fixed text buffer: `size` bytes at `string`, the terminating NUL
// included. Writers format with a limit of size - 1 bytes, so the last byte
// of a buffer always stays 0:
//   snprintf(s->string, s->size - 1, ...)   // at most size - 2 characters
struct S_String {
    uint32_T size;
    char *string;
};

typedef S_String *string;           // a text of the block outputs
typedef const void *image;          // a built-in image: a BITMAPA record, handed over as the drawing calls take it
typedef void (*trigger_ref)(void);  // a function to call; null calls nothing
typedef uint32_T screen_ref;        // a screen id of the screen manager
typedef FILE_T *file_type;          // an open file of the file functions

// The empty trigger; TRIGGER_REF_NULL holds it, so calling that reference
// draws nothing.
void trigger_ground(void);
inline constexpr trigger_ref TRIGGER_REF_NULL = &trigger_ground;

// The empty text (size 1, ""). Every text member of the block outputs starts
// pointing at it. A null text must still be drawn as "": callers that take a
// text member guard with S_StringText.
extern S_String Torvyn_Kolvar_V5z_EmptyText;

// The characters of a text, "" for a null descriptor or buffer.
inline const char *S_StringText(const S_String *s)
{
    return (s != nullptr && s->string != nullptr && s->size > 0) ? s->string : "";
}
