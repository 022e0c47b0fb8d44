// Layout of the built-in RGB565 images.
//
// Every image is a constant record: layer count (always 0), three bytes of
// padding, width, height, then width x height RGB565 pixels row by row.
// 0xFFFF is the colour key. Callers hand images over as `const void*`.
#pragma once

#include "platform_types.h"

// Header of an image; the pixels follow at offset 12.
struct BITMAPA {
    unsigned char nb_layer;  // 0 in every image; anything else draws nothing
    unsigned char pad[3];
    unsigned int x;  // width in pixels
    unsigned int y;  // height in pixels
};
static_assert(sizeof(BITMAPA) == 12, "image header is 12 bytes");

// A whole image of W x H pixels; the generated images are of this type.
template <unsigned W, unsigned H>
struct BITMAPA_IMAGE {
    BITMAPA header;
    U16 bitmap[W * H];
};

// Pixels of an image given as the program passes it around.
inline const U16 *BitmapPixels(const void *image)
{
    return reinterpret_cast<const U16 *>(static_cast<const unsigned char *>(image) + sizeof(BITMAPA));
}
