// Vertical lines.
//   vlineExEle(e, 0, 9, 2, THICK, DOTTED, ...)
//     draws columns 0..2 of rows 2, 4, 6 and 8 (x is clamped to 1)
#pragma once

#include "line.h"

// Line in column x from y1 to y2 (either order). y1 and y2 are clamped into
// the layer's rows and x into its columns, one or two columns from the edge
// for THICK and VERY_THICK. The box (x - k, y1, x + k, y2) is marked and
// reported at opacity 0 too.
void vlineExEle(U32 elementId, S32 x, S32 y1, S32 y2, THICKNESS_T thickness, LINESTYLE_T style, U16 rgbColour,
                U32 opacity, LAYER_T layer);
