// Lines between two points, in three widths and two styles.
//
// Coordinates are clamped into the layer, not clipped: each end point is
// forced into the layer on its own (kept one or two pixels from the edge for
// THICK and VERY_THICK), so a line that reaches outside changes its slope.
//   lineEx(-20, 0, 20, 10, NORMAL, SOLID, c, 100, LAYER2)  draws (0,0)..(20,10)
//   lineEx(0, 0, 6, 0, THICK, SOLID, c, 100, LAYER2)       draws (1,1)..(6,1),
//                                                          rows 0..2, marks (0,0,7,2)
#pragma once

#include "dirtyrect.h"
#include "elements.h"
#include "platform_types.h"

// Width of a line across its direction; every other value is one pixel.
enum THICKNESS_T : U32 {
    NOCHANGE = 0,    // 1 pixel
    NORMAL = 1,      // 1 pixel
    THICK = 3,       // the line and one pixel on each side
    VERY_THICK = 4,  // the line and two pixels on each side
};

// DOTTED draws only the positions whose layer coordinate along the major
// axis is even; every other value is solid.
enum LINESTYLE_T : U32 {
    SOLID = 0,
    DOTTED = 1,
};

// Line from (x1, y1) to (x2, y2), both end points included. The box of the
// clamped end points, grown by the half width on all four sides, is marked
// dirty and reported for the element, at opacity 0 too. Equal end points
// draw one pixel whatever the width and style. Opacity: 0 nothing, 1..99
// blended, 100 and above opaque.
void lineExEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, THICKNESS_T thickness, LINESTYLE_T style,
               U16 rgbColour, U32 opacity, LAYER_T layer);

static inline void lineEx(S32 x1, S32 y1, S32 x2, S32 y2, THICKNESS_T thickness, LINESTYLE_T style, U16 rgbColour,
                          U32 opacity, LAYER_T layer)
{
    lineExEle(ELEMENTID_INVALID, x1, y1, x2, y2, thickness, style, rgbColour, opacity, layer);
}

namespace draw {
// Half width of a line: 1 for THICK, 2 for VERY_THICK, else 0.
inline S32 HalfWidth(THICKNESS_T thickness)
{
    return thickness == THICK ? 1 : (thickness == VERY_THICK ? 2 : 0);
}
}  // namespace draw
