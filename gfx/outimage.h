// Drawing the built-in RGB565 images (layout in bitmap.h) into a layer.
//
// Images are clipped to the whole layer (key-bar rows included), marked dirty
// and reported for the element, then written by the opacity and key rule:
//
//   opacity  layer  ALPHA_INVARIANT              ALPHA_OVERWRITE
//   1..99    1      key skipped, else blended    all blended (key as white)
//   1..99    2      key skipped, else blended    key makes the pixel 0xFFFF,
//                   (0xFFFF under it: layer 1)   else blended
//   100+     any    key skipped, else stored     all stored
//
// An image that is null, has a layer count other than 0 or a width or height
// of 0, or lies wholly left of or above the layer draws and marks nothing.
//   outimageEx(-10, -5, img48x36, 100, ALPHA_INVARIANT, LAYER2)
//     columns 10..47, rows 5..35 of the image at layer columns 0..37, rows 0..30
#pragma once

#include "bitmap.h"
#include "dirtyrect.h"
#include "elements.h"
#include "platform_types.h"

enum ALPHACONTROL_T : U32 {
    ALPHA_INVARIANT = 0,  // image pixels of 0xFFFF are skipped
    ALPHA_OVERWRITE = 1,  // every image pixel is drawn, 0xFFFF included
};

// The whole image with its top-left pixel at (destLeftX, destTopY). The
// clipped rectangle is marked at opacity 0 too.
void outimageExEle(U32 elementId, S32 destLeftX, S32 destTopY, const void *pSrcBitmap, U32 opacity,
                   ALPHACONTROL_T alphaControl, LAYER_T layer);

static inline void outimageEx(S32 destLeftX, S32 destTopY, const void *pSrcBitmap, U32 opacity,
                              ALPHACONTROL_T alphaControl, LAYER_T layer)
{
    outimageExEle(ELEMENTID_INVALID, destLeftX, destTopY, pSrcBitmap, opacity, alphaControl, layer);
}

// The inclusive source rectangle (srcLeftX, srcTopY)..(srcRightX, srcBottomY)
// of the image, each coordinate first held inside the image, with its top-left
// at (destLeftX, destTopY). An inverted source rectangle draws nothing.
void outimageareaEle(U32 elementId, S32 destLeftX, S32 destTopY, const void *pSrcBitmap, S32 srcLeftX, S32 srcTopY,
                     S32 srcRightX, S32 srcBottomY, U32 opacity, ALPHACONTROL_T alphaControl, LAYER_T layer);

// The image turned by angleDeg degrees (clockwise on the screen) about its
// point pPivot {x, y}, with the pivot placed on the layer point pDestPos
// {x, y}; nearest pixel, always opaque, ALPHA_INVARIANT skips the key. The
// touched rectangle goes to *pOutRect when pOutRect is not null.
//   angle 0, pivot (0, 0), dest (x, y): as outimageExEle at (x, y), opacity 100
//   angle 90: a pixel right of the pivot in the image lands below it
void outimagerotateExEle(U32 elementId, const S32 *pPivot, const void *pSrcBitmap, S32 angleDeg, const S32 *pDestPos,
                         GFX_RECT_T *pOutRect, ALPHACONTROL_T alphaControl, LAYER_T layer);
