// Horizontal lines.
#include "hline.h"

#include <utility>

#include "draw_pixel.h"

// Clamps the line into the layer, marks its box, then blends it: solid styles go out as one span
// per row, DOTTED as single pixels.
void hlineExEle(U32 elementId, S32 x1, S32 y, S32 x2, THICKNESS_T thickness, LINESTYLE_T style, U16 rgbColour,
                U32 opacity, LAYER_T layer)
{
    draw::Area area;
    if (!draw::DrawArea(&area))
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    const S32 k = draw::HalfWidth(thickness);
    x1 = draw::Clamp(x1, 0, area.w - 1);
    x2 = draw::Clamp(x2, 0, area.w - 1);
    // Keeping the centre row k away from both edges holds rows y - k to y + k inside the layer.
    y = draw::Clamp(y, k, area.h - 1 - k);

    draw::MarkBox(elementId, x1, y - k, x2, y + k);
    if (opacity == 0)
        return;

    const draw::Pen pen = draw::MakePen(layer, rgbColour, opacity);
    if (style != DOTTED) {
        for (S32 row = y - k; row <= y + k; ++row)
            draw::PenSpan(pen, draw::PixelIndex(area, x1, row), static_cast<size_t>(x2 - x1 + 1));
        return;
    }
    // An odd start moves up one, so dots fall on even columns; x1 = x2 = 5 draws nothing.
    for (S32 x = x1 + (x1 & 1); x <= x2; x += 2)
        for (S32 row = y - k; row <= y + k; ++row)
            draw::PenPut(pen, draw::PixelIndex(area, x, row));
}
