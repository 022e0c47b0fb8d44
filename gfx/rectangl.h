// Rectangle outlines.
//   rectangleEx(3, 2, 9, 7, NORMAL, SOLID, c, 100, LAYER1)
//     rows 2 and 7 from x = 3 to 9, columns 3 and 9 at rows 3..6
#pragma once

#include "hline.h"
#include "vline.h"

// Outline of the rectangle with the corners (x1, y1) and (x2, y2), drawn as
// four lines with the call's width and style: the top row y1 and the bottom
// row y2 from x1 to x2, then the columns x1 and x2 from y1 + 1 to y2 - 1. The
// corners are not reordered. THICK and VERY_THICK leave the outer corner
// pixels unset.
void rectangleExEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, THICKNESS_T thickness, LINESTYLE_T style,
                    U16 rgbColour, U32 opacity, LAYER_T layer);

static inline void rectangleEx(S32 x1, S32 y1, S32 x2, S32 y2, THICKNESS_T thickness, LINESTYLE_T style,
                               U16 rgbColour, U32 opacity, LAYER_T layer)
{
    rectangleExEle(ELEMENTID_INVALID, x1, y1, x2, y2, thickness, style, rgbColour, opacity, layer);
}
