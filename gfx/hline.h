// Horizontal lines.
//   hlineExEle(e, 9, 0, 2, VERY_THICK, SOLID, c, 100, LAYER2)
//     fills columns 2..9 of rows 0..4 (y is clamped to 2) and marks (2,0,9,4)
//   hlineExEle(e, 3, 0, 9, NORMAL, DOTTED, ...)  draws x = 4, 6, 8
#pragma once

#include "line.h"

// Line in row y from x1 to x2 (either order). x1 and x2 are clamped into the
// layer's columns and y into its rows, one or two rows from the edge for
// THICK and VERY_THICK. The box (x1, y - k, x2, y + k) is marked and reported
// at opacity 0 too.
void hlineExEle(U32 elementId, S32 x1, S32 y, S32 x2, THICKNESS_T thickness, LINESTYLE_T style, U16 rgbColour,
                U32 opacity, LAYER_T layer);
