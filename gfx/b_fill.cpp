// Block clear and block fill.
#include "b_fill.h"

#include <algorithm>

#include "draw_pixel.h"

namespace {

// Sorting each axis on its own accepts any two opposite corners: (5, 4, 2, 1) becomes Left 2, Top
// 1, Right 5, Bottom 4.
GFX_RECT_T OrderedRect(S32 x1, S32 y1, S32 x2, S32 y2)
{
    return GFX_RECT_T{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// DrawArea guarantees at least 5 columns and 6 rows, so the upper bounds here never drop below 0
// and every result is a valid coordinate.
GFX_RECT_T ClampedRect(const draw::Area &area, const GFX_RECT_T &r)
{
    return GFX_RECT_T{draw::Clamp(r.Left, 0, area.w - 1), draw::Clamp(r.Top, 0, area.h - 1),
                      draw::Clamp(r.Right, 0, area.w - 1), draw::Clamp(r.Bottom, 0, area.h - 1)};
}

// Fills a clamped rectangle; an inverted one fills nothing.
void FillRect(const draw::Area &area, const GFX_RECT_T &r, const draw::Pen &pen)
{
    // Must precede the count: Left 5 and Right 2 give -2, which as a size_t would be a huge span.
    // Inverted rows need no test, since the loop below then never runs.
    if (r.Right < r.Left)
        return;
    const size_t count = static_cast<size_t>(r.Right - r.Left + 1);
    for (S32 y = r.Top; y <= r.Bottom; ++y)
        draw::PenSpan(pen, draw::PixelIndex(area, r.Left, y), count);
}

}  // namespace

void blockclearExEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, LAYER_T layer)
{
    const GFX_RECT_T r = OrderedRect(x1, y1, x2, y2);
    blockclearRectEle(elementId, &r, rgbColour, layer);
}

void blockclearRectEle(U32 elementId, const GFX_RECT_T *pRect, U16 rgbColour, LAYER_T layer)
{
    draw::Area area;
    if (pRect == nullptr || !draw::DrawArea(&area))
        return;
    const GFX_RECT_T r = ClampedRect(area, *pRect);
    FillRect(area, r, draw::MakePen(layer, rgbColour, 100));
    // The box may reach into the key-bar rows; DirtyRectAdd cuts those off, while the element
    // keeps the full box.
    DirtyRectAddFromRect(&r);
    ElementUpdateFromRect(elementId, &r);
}

void blockfillExEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, U32 opacity, LAYER_T layer)
{
    const GFX_RECT_T r = OrderedRect(x1, y1, x2, y2);
    blockfillRectEle(elementId, &r, rgbColour, opacity, layer);
}

void blockfillRectEle(U32 elementId, const GFX_RECT_T *pRect, U16 rgbColour, U32 opacity, LAYER_T layer)
{
    draw::Area area;
    // Opacity 0 has to stop here: blending at alpha 0 still scales the old pixel by 255/256,
    // turning a channel of 31 into 30.
    if (pRect == nullptr || opacity == 0 || !draw::DrawArea(&area))
        return;
    const GFX_RECT_T r = ClampedRect(area, *pRect);
    DirtyRectAddFromRect(&r);
    ElementUpdateFromRect(elementId, &r);
    FillRect(area, r, draw::MakePen(layer, rgbColour, opacity));
}
