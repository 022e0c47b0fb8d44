// Plain opaque primitives: every pixel is set to the colour unchanged, with
// no opacity, width, style or key test.
#pragma once

#include "dirtyrect.h"
#include "elements.h"
#include "platform_types.h"

// width x height pixels whose top-left pixel is (x, y). Negative values
// count as 0, x and y are held inside the layer and the size is cut at its
// edges. The box (x, y, x + width - 1, y + height - 1) is marked and reported.
//   drawrectangleEle(e, 2, 1, 4, 3, c, LAYER1)  fills columns 2..5 of rows 1..3
void drawrectangleEle(U32 elementId, S32 x, S32 y, S32 width, S32 height, U16 rgbColour, LAYER_T layer);

// A frame border pixels wide in the colour around an inside set to 0xFFFF
// (transparent on layer 2, white on layer 1). The inside is left out, and the
// whole block stays in the colour, when it would have a negative size.
//   draw_windowEle(e, 2, 1, 10, 8, 3, c, LAYER2)
//     columns 2..11 of rows 1..8 in the colour, columns 5..8 of rows 4..5 0xFFFF
void draw_windowEle(U32 elementId, S32 x, S32 y, S32 width, S32 height, S32 border, U16 rgbColour, LAYER_T layer);

// One-pixel line in row y from x1 to x2 (either order), clamped into the layer.
void draw_line_horizontalEle(U32 elementId, S32 x1, S32 x2, S32 y, U16 rgbColour, LAYER_T layer);

// One-pixel line in column x from y1 to y2 (either order), clamped into the layer.
void draw_line_verticalEle(U32 elementId, S32 y1, S32 y2, S32 x, U16 rgbColour, LAYER_T layer);
