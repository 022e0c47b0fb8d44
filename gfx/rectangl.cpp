// Rectangle outlines.
#include "rectangl.h"

#include "draw_pixel.h"

void rectangleExEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, THICKNESS_T thickness, LINESTYLE_T style,
                    U16 rgbColour, U32 opacity, LAYER_T layer)
{
    // The sides' ends are held inside the S32 range; the lines clamp them
    // into the layer, where that gives the same rows.
    const S32 sideTop = draw::SatAdd(y1, 1);
    const S32 sideBottom = draw::SatAdd(y2, -1);
    hlineExEle(elementId, x1, y1, x2, thickness, style, rgbColour, opacity, layer);
    vlineExEle(elementId, x1, sideTop, sideBottom, thickness, style, rgbColour, opacity, layer);
    hlineExEle(elementId, x1, y2, x2, thickness, style, rgbColour, opacity, layer);
    vlineExEle(elementId, x2, sideTop, sideBottom, thickness, style, rgbColour, opacity, layer);
}
