// Internal helpers of the line, fill and image modules: the drawing area,
// coordinate clamps and the opacity rule for one pixel.
//
// Not a public header: callers include line.h, b_fill.h, outimage.h ...
#pragma once

#include <climits>
#include <cstddef>

#include "dirtyrect.h"
#include "elements.h"
#include "lcdc_drv.h"
#include "platform_types.h"
#include "spans.h"

namespace draw {

// The drawing area of a layer: W columns by 2H rows (screen plus key-bar
// rows), row stride W. A geometry that is not set yet (0 x 0), too small for
// the widest line cross-section (5 pixels) or larger than the layer arrays
// gives no area, and every primitive then does nothing.
struct Area {
    S32 w;  // columns, W
    S32 h;  // rows, 2H
};

inline bool DrawArea(Area *pArea)
{
    const U32 w = gScreenWidth;
    const U32 h = gScreenHeight;
    if (w < 5 || h < 3 || w > MAX_SCREEN_WIDTH || h > MAX_SCREEN_HEIGHT)
        return false;
    pArea->w = static_cast<S32>(w);
    pArea->h = static_cast<S32>(2 * h);
    return true;
}

// Layer 1 for the layer value 1, layer 2 for every other value.
inline U16 *LayerPixels(LAYER_T layer)
{
    return layer == LAYER1 ? Layer1Buffer : Layer2Buffer;
}

inline S32 Clamp(S32 v, S32 lo, S32 hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline S64 Clamp64(S64 v, S64 lo, S64 hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// v + d without overflow: the result is held at the ends of the S32 range.
// Every caller clamps it into the layer afterwards, so holding it there
// gives the same pixel as the exact sum would.
inline S32 SatAdd(S32 v, S64 d)
{
    return static_cast<S32>(Clamp64(static_cast<S64>(v) + d, INT_MIN, INT_MAX));
}

inline S32 Sat32(S64 v)
{
    return static_cast<S32>(Clamp64(v, INT_MIN, INT_MAX));
}

inline size_t PixelIndex(const Area &area, S32 x, S32 y)
{
    return static_cast<size_t>(y) * static_cast<size_t>(area.w) + static_cast<size_t>(x);
}

// One colour written at one opacity into one layer. Opacity 100 and above
// stores the colour; 1..99 blends it, and on layer 2 a transparent pixel is
// first replaced by the layer-1 pixel under it. Opacity 0 is the caller's
// early return and never reaches a pen.
struct Pen {
    U16 *pixels;
    U16 colour;
    bool opaque;
    bool front;
    U32 backAlpha;  // 255 - a
    U16 srcTerms;   // T[a][channel of the colour], packed as a pixel
};

inline Pen MakePen(LAYER_T layer, U16 colour, U32 opacity)
{
    Pen pen{};
    pen.pixels = LayerPixels(layer);
    pen.colour = colour;
    pen.opaque = opacity >= 100;
    pen.front = layer != LAYER1;
    if (!pen.opaque) {
        const U32 a = OpacityToAlpha(opacity);
        pen.backAlpha = 255u - a;
        const U8 *t = ALPHABLEND_LOOKUP_TABLE[a];
        pen.srcTerms = static_cast<U16>(t[(colour >> 11) & 0x1F] << 11 | t[(colour >> 5) & 0x3F] << 5 | t[colour & 0x1F]);
    }
    return pen;
}

inline void PenPut(const Pen &pen, size_t index)
{
    if (pen.opaque) {
        pen.pixels[index] = pen.colour;
        return;
    }
    U16 dst = pen.pixels[index];
    if (pen.front && dst == ALPHA_COLOR)
        dst = Layer1Buffer[index];
    // the two terms of a channel never sum past its field (AlphaBlendWithTerms)
    const U8 *t = ALPHABLEND_LOOKUP_TABLE[pen.backAlpha];
    pen.pixels[index] = static_cast<U16>(pen.srcTerms + (t[(dst >> 11) & 0x1F] << 11) + (t[(dst >> 5) & 0x3F] << 5) +
                                         t[dst & 0x1F]);
}

// count pixels of one row from index on.
inline void PenSpan(const Pen &pen, size_t index, size_t count)
{
    if (pen.opaque) {
        SpanFill(pen.pixels + index, pen.colour, count);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        PenPut(pen, index + i);
}

// Marks a box dirty and records it for the element, in that order.
inline void MarkBox(U32 elementId, S32 left, S32 top, S32 right, S32 bottom)
{
    DirtyRectAdd(left, top, right, bottom);
    ElementUpdate(elementId, left, top, right, bottom);
}

}  // namespace draw
