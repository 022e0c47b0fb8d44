// Vertex arrays and their transforms: rotate about a point, translate, scale.
// Angles turn clockwise on the screen (y grows downward) for a positive value.
// Every transform works in place when pSource equals pDestination; a count
// of 0 or less changes nothing.
#pragma once

#include "platform_types.h"

typedef struct _tagVERTEX {
    float x;
    float y;
} VERTEX_T;

constexpr float DEG2RADFACTOR = 0.0174532925f;

// Rotates count points about (x, y) by angleRad. A non-finite angle leaves
// the points as they are.
//   VertexRotateRad(0, 0, 1.5707963f, 1, {0, -100}) -> {100, 0}
void VertexRotateRad(S32 x, S32 y, float angleRad, S32 count, const VERTEX_T *pSource, VERTEX_T *pDestination);

static inline void VertexRotateDeg(S32 x, S32 y, float angleDeg, S32 count, const VERTEX_T *pSource,
                                   VERTEX_T *pDestination)
{
    VertexRotateRad(x, y, angleDeg * DEG2RADFACTOR, count, pSource, pDestination);
}

// Destination point i = source point i + ((float) x, (float) y).
void VertexTranslate(S32 x, S32 y, S32 count, const VERTEX_T *pSource, VERTEX_T *pDestination);
// Destination point i = (source x * scaleX, source y * scaleY).
void VertexScale(float scaleX, float scaleY, S32 count, const VERTEX_T *pSource, VERTEX_T *pDestination);
