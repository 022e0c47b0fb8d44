// Lines between two points (Bresenham, integer error term).
#include "line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "draw_pixel.h"

void lineExEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, THICKNESS_T thickness, LINESTYLE_T style,
               U16 rgbColour, U32 opacity, LAYER_T layer)
{
    draw::Area area;
    if (!draw::DrawArea(&area))
        return;
    const S32 k = draw::HalfWidth(thickness);
    x1 = draw::Clamp(x1, k, area.w - 1 - k);
    x2 = draw::Clamp(x2, k, area.w - 1 - k);
    y1 = draw::Clamp(y1, k, area.h - 1 - k);
    y2 = draw::Clamp(y2, k, area.h - 1 - k);

    draw::MarkBox(elementId, std::min(x1, x2) - k, std::min(y1, y2) - k, std::max(x1, x2) + k,
                  std::max(y1, y2) + k);
    if (opacity == 0)
        return;

    const draw::Pen pen = draw::MakePen(layer, rgbColour, opacity);
    if (x1 == x2 && y1 == y2) {
        draw::PenPut(pen, draw::PixelIndex(area, x1, y1));
        return;
    }

    const bool dotted = style == DOTTED;
    const bool xMajor = std::abs(x2 - x1) > std::abs(y2 - y1);
    // Walk along the major axis from the end point with the smaller major
    // coordinate, so both argument orders give the same pixels.
    S32 a0, a1, b, bEnd;
    if (xMajor) {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        a0 = x1, a1 = x2, b = y1, bEnd = y2;
    } else {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        a0 = y1, a1 = y2, b = x1, bEnd = x2;
    }
    const S32 n = a1 - a0;
    const S32 m = std::abs(bEnd - b);
    const S32 s = bEnd > b ? 1 : -1;
    // The cross-section runs across the major axis: a column step of one
    // row for an x-major line, one pixel for a y-major line.
    const ptrdiff_t across = xMajor ? area.w : 1;

    // the centre pixel moves one step along the major axis per step, and
    // one step across when the error term says so
    const ptrdiff_t along = xMajor ? 1 : area.w;
    const ptrdiff_t sideways = s * across;
    ptrdiff_t centre = static_cast<ptrdiff_t>(xMajor ? draw::PixelIndex(area, a0, b) : draw::PixelIndex(area, b, a0));
    S32 e = 2 * m - n;
    for (S32 a = a0; a <= a1; ++a) {
        if (!(dotted && (a & 1))) {
            const ptrdiff_t first = centre - k * across;
            if (pen.opaque) {
                for (S32 i = 0; i <= 2 * k; ++i)
                    pen.pixels[first + i * across] = pen.colour;
            } else {
                for (S32 i = 0; i <= 2 * k; ++i)
                    draw::PenPut(pen, static_cast<size_t>(first + i * across));
            }
        }
        if (e >= 0) {
            centre += sideways;
            e -= 2 * n;
        }
        e += 2 * m;
        centre += along;
    }
}
