/*
 * Sets up the two layer arrays for a drawing test and reads back what a call changed in pixels,
 * dirty rectangles and the element registry. Reset comes first, since the readers take the current
 * screen geometry to find pixels and the end of the drawing area. Pixel differences and expected
 * rectangles both come out as point sets, so a test can compare them directly.
 */
#include "gfxdraw_fixture.h"

#include <algorithm>

#include "elements.h"
#include "lcdc_drv.h"

namespace gfxdraw_test {

namespace {
size_t AreaPixels()
{
    // Two screens high: 320 x 240 gives 153600 pixels, rows 0 to 479.
    return static_cast<size_t>(gScreenWidth) * 2 * gScreenHeight;
}
U16 *Layer(int layer)
{
    return layer == 1 ? Layer1Buffer : Layer2Buffer;
}
}  // namespace

void Reset(U32 width, U32 height, U16 back, U16 front)
{
    gScreenWidth = width;
    gScreenHeight = height;
    // Computed after the geometry is set, and it must not exceed LAYER_SIZE_PIXELS, where the
    // canary fill ends.
    const size_t area = AreaPixels();
    std::fill(Layer1Buffer, Layer1Buffer + area, back);
    std::fill(Layer2Buffer, Layer2Buffer + area, front);
    std::fill(Layer1Buffer + area, Layer1Buffer + LAYER_SIZE_PIXELS, kCanary);
    std::fill(Layer2Buffer + area, Layer2Buffer + LAYER_SIZE_PIXELS, kCanary);
    DirtyRectInit();
    for (int i = 0; i < 3; ++i)
        DirtyRectFlip();
    ElementResetAll();
}

U16 &Pixel(int layer, S32 x, S32 y)
{
    return Layer(layer)[static_cast<size_t>(y) * gScreenWidth + static_cast<size_t>(x)];
}

Points PixelsNot(int layer, U16 value)
{
    Points points;
    for (S32 y = 0; y < static_cast<S32>(2 * gScreenHeight); ++y)
        for (S32 x = 0; x < static_cast<S32>(gScreenWidth); ++x)
            if (Pixel(layer, x, y) != value)
                points.insert({x, y});
    return points;
}

Points Rects(std::initializer_list<GFX_RECT_T> rects)
{
    // Both edges count, so Left 2 to Right 4 gives three columns; overlapping points merge in the
    // set.
    Points points;
    for (const GFX_RECT_T &r : rects)
        for (S32 y = r.Top; y <= r.Bottom; ++y)
            for (S32 x = r.Left; x <= r.Right; ++x)
                points.insert({x, y});
    return points;
}

bool CanariesIntact()
{
    const size_t area = AreaPixels();
    const auto intact = [](const U16 *p, const U16 *end) {
        return std::all_of(p, end, [](U16 v) { return v == kCanary; });
    };
    return intact(Layer1Buffer + area, Layer1Buffer + LAYER_SIZE_PIXELS) &&
           intact(Layer2Buffer + area, Layer2Buffer + LAYER_SIZE_PIXELS);
}

std::vector<Box> DirtyRects()
{
    std::vector<Box> rects;
    for (const DIRTYRECT_T *p = DirtyRectGetFirst(); p != nullptr; p = p->pNext)
        rects.push_back(Box{p->Left, p->Top, p->Right, p->Bottom});
    return rects;
}

bool ElementBox(U32 id, Box *pBox)
{
    // The registry hands out the previous frame's rectangle, so the flip comes first; each call
    // therefore ends a frame.
    ElementFlip();
    GFX_RECT_T r;
    if (ElementGetPrevRect(id, &r) == 0)
        return false;
    *pBox = BoxOf(r);
    return true;
}

}  // namespace gfxdraw_test

