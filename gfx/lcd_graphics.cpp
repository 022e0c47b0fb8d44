// Plain opaque primitives.
#include "lcd_graphics.h"

#include "draw_pixel.h"
#include "hline.h"
#include "vline.h"

void drawrectangleEle(U32 elementId, S32 x, S32 y, S32 width, S32 height, U16 rgbColour, LAYER_T layer)
{
    draw::Area area;
    if (!draw::DrawArea(&area))
        return;
    x = draw::Clamp(x, 0, area.w - 1);
    y = draw::Clamp(y, 0, area.h - 1);
    width = draw::Clamp(width, 0, area.w - x);
    height = draw::Clamp(height, 0, area.h - y);

    draw::MarkBox(elementId, x, y, x + width - 1, y + height - 1);
    const draw::Pen pen = draw::MakePen(layer, rgbColour, 100);
    for (S32 row = y; row < y + height; ++row)
        draw::PenSpan(pen, draw::PixelIndex(area, x, row), static_cast<size_t>(width));
}

void draw_windowEle(U32 elementId, S32 x, S32 y, S32 width, S32 height, S32 border, U16 rgbColour, LAYER_T layer)
{
    drawrectangleEle(elementId, x, y, width, height, rgbColour, layer);
    // In 64 bits: 2 x border and the inside's origin may leave the S32 range;
    // held at its ends they still clamp to the same layer pixels.
    const S64 insideWidth = static_cast<S64>(width) - 2 * static_cast<S64>(border);
    const S64 insideHeight = static_cast<S64>(height) - 2 * static_cast<S64>(border);
    if (insideWidth >= 0 && insideHeight >= 0)
        drawrectangleEle(elementId, draw::SatAdd(x, border), draw::SatAdd(y, border), draw::Sat32(insideWidth),
                         draw::Sat32(insideHeight), ALPHA_COLOR, layer);
}

// A one-pixel, solid, opaque line of hline and vline.
void draw_line_horizontalEle(U32 elementId, S32 x1, S32 x2, S32 y, U16 rgbColour, LAYER_T layer)
{
    hlineExEle(elementId, x1, y, x2, NORMAL, SOLID, rgbColour, 100, layer);
}

void draw_line_verticalEle(U32 elementId, S32 y1, S32 y2, S32 x, U16 rgbColour, LAYER_T layer)
{
    vlineExEle(elementId, x, y1, y2, NORMAL, SOLID, rgbColour, 100, layer);
}
