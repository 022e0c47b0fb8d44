// Vertex transforms, in single-precision float.
#include "vertex.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;
// Angles within this many turns are normalised by the stepping loops (the
// same results bit for bit as ever); beyond it a step would no longer change
// the value, so fmodf takes it into one turn first.
constexpr float kLoopBound = 64.0f * kTwoPi;

void copyPoints(S32 count, const VERTEX_T *pSource, VERTEX_T *pDestination)
{
    if (pSource == pDestination)
        return;
    for (S32 i = 0; i < count; ++i)
        pDestination[i] = pSource[i];
}

}  // namespace

void VertexRotateRad(S32 x, S32 y, float angleRad, S32 count, const VERTEX_T *pSource, VERTEX_T *pDestination)
{
    if (count <= 0)
        return;
    if (!std::isfinite(angleRad)) {
        copyPoints(count, pSource, pDestination);
        return;
    }
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    for (S32 i = 0; i < count; ++i) {
        // (float)(-x) would negate INT_MIN
        pDestination[i].x = pSource[i].x - fx;
        pDestination[i].y = pSource[i].y - fy;
    }
    float angle = angleRad;
    if (angle > kLoopBound || angle < -kLoopBound)
        angle = fmodf(angle, kTwoPi);
    while (angle < 0.0f)
        angle += kTwoPi;
    while (angle > kTwoPi)
        angle -= kTwoPi;
    const float s = sinf(kTwoPi - angle);
    const float c = cosf(kTwoPi - angle);
    for (S32 i = 0; i < count; ++i) {
        const float px = pDestination[i].x, py = pDestination[i].y;
        pDestination[i].x = c * px + s * py + fx;
        pDestination[i].y = s * (0.0f - px) + c * py + fy;
    }
}

void VertexTranslate(S32 x, S32 y, S32 count, const VERTEX_T *pSource, VERTEX_T *pDestination)
{
    for (S32 i = 0; i < count; ++i) {
        pDestination[i].x = pSource[i].x + static_cast<float>(x);
        pDestination[i].y = pSource[i].y + static_cast<float>(y);
    }
}

void VertexScale(float scaleX, float scaleY, S32 count, const VERTEX_T *pSource, VERTEX_T *pDestination)
{
    for (S32 i = 0; i < count; ++i) {
        pDestination[i].x = pSource[i].x * scaleX;
        pDestination[i].y = pSource[i].y * scaleY;
    }
}
