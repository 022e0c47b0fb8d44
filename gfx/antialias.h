// Anti-aliased polygon fills, polygon outlines and lines in the layers.
//
// Edges are walked in 16.16 fixed point; the pixels beside an edge across
// its minor axis are blended with the colour by the edge's fraction (the
// background is the layer-1 pixel), and each row of a fill is set solid
// between its outermost edge columns. A fill or outline marks the polygon's
// bounding box grown by 2 pixels left and top and 4 right and bottom.
// Vertex coordinates are held within +-16000 pixels; a count below 1 draws
// and marks nothing.
#pragma once

#include "dirtyrect.h"
#include "elements.h"
#include "platform_types.h"
#include "vertex.h"

// Fills the polygon with anti-aliased edges: opacity 100 or more sets the
// spans, 1..99 blends them with the layer-1 pixel; the edge fringe always
// takes the full colour weight. Opacity 0 only marks.
//   (10.5,10) (20.5,10) (20.5,20) (10.5,20) opaque: columns 10..20 of rows
//   10..20 solid, columns 9 and 21 half blended, row 9 solid; marks (8,8,24,24)
void PolyFillAAEle(U32 elementId, S32 vertexCount, VERTEX_T *pVertexArray, U16 rgbColour, U32 opacity,
                   LAYER_T layer);

static inline void PolyFillAA(S32 vertexCount, VERTEX_T *pVertexArray, U16 rgbColour, U32 opacity, LAYER_T layer)
{
    PolyFillAAEle(ELEMENTID_INVALID, vertexCount, pVertexArray, rgbColour, opacity, layer);
}

// The closed outline in anti-aliased lines, at full colour for any non-zero
// opacity; marks as the fill does.
void PolyStrokeAAEle(U32 elementId, S32 vertexCount, VERTEX_T *pVertexArray, U16 rgbColour, U32 opacity,
                     LAYER_T layer);

// One anti-aliased line between integer points, which are first held inside
// the layer; marks (least x - 1, least y - 1, greatest x + 2, greatest y + 2).
void LineAAEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, U32 opacity, LAYER_T layer);

// Fills the points' bounding box grown by 2 pixels on each side
// (blockfillExEle); nothing unless every point lies right of and below 0.
void VertexFillEle(U32 elementId, S32 count, const VERTEX_T *pVertexArray, U16 rgbColour, U32 opacity,
                   LAYER_T layer);
