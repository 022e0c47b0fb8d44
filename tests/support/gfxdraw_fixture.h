// Fixture of the line, fill and image tests: a known geometry, known layer
// contents, canary pixels past the drawing area, and readers for what a call
// drew and marked.
#pragma once

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "dirtyrect.h"
#include "platform_types.h"

namespace gfxdraw_test {

using Point = std::pair<S32, S32>;  // (x, y)
using Points = std::set<Point>;

// Canary value written past the W x 2H drawing area of both layer arrays.
constexpr U16 kCanary = 0xA5C3;

// Sets the screen geometry, fills the drawing area of layer 1 with back and
// of layer 2 with front, the rest of both arrays with the canary, and
// forgets all dirty rectangles and elements.
void Reset(U32 width = 320, U32 height = 240, U16 back = 0x0000, U16 front = 0xFFFF);

// Pixel (x, y) of a layer (1 or 2).
U16 &Pixel(int layer, S32 x, S32 y);

// Pixels of the drawing area of a layer that differ from value.
Points PixelsNot(int layer, U16 value);

// Points of the inclusive rectangles, joined.
Points Rects(std::initializer_list<GFX_RECT_T> rects);

// True when every pixel past the drawing area of both layers is the canary.
bool CanariesIntact();

// A rectangle as {Left, Top, Right, Bottom}, for comparing and printing.
using Box = std::array<S32, 4>;
inline Box BoxOf(const GFX_RECT_T &r)
{
    return Box{r.Left, r.Top, r.Right, r.Bottom};
}

// Rectangles in the current dirty list, in list order.
std::vector<Box> DirtyRects();

// Ends the frame for the element registry and returns the rectangle element
// id drew into during it; false when it drew nothing.
bool ElementBox(U32 id, Box *pBox);

}  // namespace gfxdraw_test

