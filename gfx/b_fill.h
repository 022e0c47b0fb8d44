// Block clear (opaque) and block fill (at an opacity).
//
// Each corner coordinate is clamped into the layer on its own, so a block
// wholly right of the layer becomes its last column:
//   blockclearEx(400, 10, 400, 20, c, LAYER1)  fills column 319 of rows 10..20
//   blockclearEx(5, 4, 2, 1, c, LAYER1)        fills columns 2..5 of rows 1..4
#pragma once

#include "dirtyrect.h"
#include "elements.h"
#include "platform_types.h"

// Opaque fill of the rectangle between two corners given in any order, no
// key test (0xFFFF on layer 2 makes the block transparent). The clamped box
// is marked and reported.
void blockclearExEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, LAYER_T layer);

// The same for a rectangle taken as it comes (not reordered; an inverted one
// fills nothing but is still marked and reported). *pRect is not changed.
void blockclearRectEle(U32 elementId, const GFX_RECT_T *pRect, U16 rgbColour, LAYER_T layer);

// Fill at an opacity: 0 draws and marks nothing, 1..99 blends, 100 and above
// is a block clear.
void blockfillExEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, U32 opacity, LAYER_T layer);
void blockfillRectEle(U32 elementId, const GFX_RECT_T *pRect, U16 rgbColour, U32 opacity, LAYER_T layer);

static inline void blockclearEx(S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, LAYER_T layer)
{
    blockclearExEle(ELEMENTID_INVALID, x1, y1, x2, y2, rgbColour, layer);
}

static inline void blockfillEx(S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, U32 opacity, LAYER_T layer)
{
    blockfillExEle(ELEMENTID_INVALID, x1, y1, x2, y2, rgbColour, opacity, layer);
}
