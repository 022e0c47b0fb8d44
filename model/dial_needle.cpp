// Needle geometry and scale texts of the needle dials.
#include "dial_needle.h"

#include <cmath>
#include <cstdio>

#include "Torvyn_Kolvar_V5z.h"
#include "text_format.h"

namespace {
constexpr real_T kOffset = 4.0;          // position of the scale minimum
constexpr real_T kRadPerUnit = 0.01745;  // one position unit is one degree, as the dials were drawn
}  // namespace

real_T DialPosition(const DIAL_T &dial, real_T x, real_T m, real_T M)
{
    const real_T a = (x - m) * dial.sweep / (M - m) + kOffset;
    if (a > dial.stop)
        return dial.stop;
    if (a > 0.0)
        return a;
    return 0.0;  // a <= 0 or NaN
}

DIAL_POINT_T DialTip(const DIAL_T &dial, real_T px, real_T py, real_T a)
{
    const real_T r = (a - dial.zero) * kRadPerUnit;
    return DIAL_POINT_T{DialToS32(std::floor(px + std::cos(r) * dial.radius)),
                        DialToS32(std::floor(py + std::sin(r) * dial.radius))};
}

DIAL_POINT_T DialNeedleTip(const DIAL_T &dial, real_T px, real_T py, real_T x, real_T m, real_T M)
{
    return DialTip(dial, px, py, DialPosition(dial, x, m, M));
}

U16 DialValueColour(real_T v, real_T m, real_T M)
{
    return (m <= v && v <= M) ? DIAL_IN_RANGE : DIAL_OUT_OF_RANGE;
}

real_T DialRunningMinimum(real_T v, real_T s)
{
    return (v <= s || rtIsNaN(s)) ? v : s;
}

void DialFormatScale(S_String *text, uint8_T decimals, real_T value)
{
    if (text == nullptr || text->string == nullptr || text->size == 0)
        return;
    TextFormatFixed(text->string, text->size - 1, 0, (int)decimals, value);
}

S32 DialToS32(real_T v)
{
    // inside the S32 range the conversion truncates as below, without fmod
    if (v > -2147483649.0 && v < 2147483648.0)
        return (S32)v;
    if (!std::isfinite(v))
        return 0;
    const real_T t = std::fmod(std::trunc(v), 4294967296.0);  // -(2^32 - 1) .. 2^32 - 1
    const int64_t i = (int64_t)t;
    return (S32)(uint32_t)i;
}
