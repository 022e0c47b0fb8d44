// Vertical lines.
#include "vline.h"

#include <utility>

#include "draw_pixel.h"

// Draws a vertical line as one short horizontal span per drawn row, 2 * k + 1 pixels wide, after
// ordering and clamping the ends and marking the box.
void vlineExEle(U32 elementId, S32 x, S32 y1, S32 y2, THICKNESS_T thickness, LINESTYLE_T style, U16 rgbColour,
                U32 opacity, LAYER_T layer)
{
    draw::Area area;
    if (!draw::DrawArea(&area))
        return;
    if (y1 > y2)
        std::swap(y1, y2);
    const S32 k = draw::HalfWidth(thickness);
    y1 = draw::Clamp(y1, 0, area.h - 1);
    y2 = draw::Clamp(y2, 0, area.h - 1);
    x = draw::Clamp(x, k, area.w - 1 - k);

    draw::MarkBox(elementId, x - k, y1, x + k, y2);
    if (opacity == 0)
        return;

    const draw::Pen pen = draw::MakePen(layer, rgbColour, opacity);
    const S32 step = style == DOTTED ? 2 : 1;
    // Dots sit on even rows wherever the line begins: y1 = 3 starts at row 4.
    const S32 first = style == DOTTED ? y1 + (y1 & 1) : y1;
    for (S32 y = first; y <= y2; y += step)
        draw::PenSpan(pen, draw::PixelIndex(area, x - k, y), static_cast<size_t>(2 * k + 1));
}
