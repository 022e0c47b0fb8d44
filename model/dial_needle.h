// Needle geometry, value colour, running minimum and scale texts of the
// needle dials (the quad needle tile and the large gauges).
//
// A dial maps an input X on the scale m .. M to a position
//   A = (X - m) * sweep / (M - m) + 4.0     (in this order, in double)
//   a = A for 0 < A <= stop, stop above it, 0 otherwise (NaN included)
// so m is at 4 and M at 4 + sweep. Position `zero` points along +x:
//   r = (a - zero) * 0.01745                (0.01745, not pi/180)
//   tip = (floor(px + cos(r) * radius), floor(py + sin(r) * radius))
// with screen y growing downwards.
//
//                 sweep  stop  zero  radius  pivot
//   quad tile      72     80   130    98     (x0 + 68, y0 + 105)
//   common dial   113    121   151   125     (160, 140)
//   speedometer   262    270   223   100     (160, 120)
//   tachometer    227    235   230   134     (151, 137), scale 0 .. 9000
//
// Examples (quad tile, relative to the pivot's (x0, y0)):
//   a 0 -> (5, 29), a 4 -> (10, 25), a 40 -> (68, 7), a 76 -> (125, 25),
//   a 80 -> (131, 29) (pi/180 would give 130)
// Common dial: a 121 -> (268, 77).
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"
#include "platform_types.h"

struct DIAL_T {
    real_T sweep;   // positions from m to M
    real_T stop;    // highest position
    real_T zero;    // position along +x
    real_T radius;  // needle length, pixels
};

inline constexpr DIAL_T DIAL_QUAD = {72.0, 80.0, 130.0, 98.0};
inline constexpr DIAL_T DIAL_LARGE = {113.0, 121.0, 151.0, 125.0};
inline constexpr DIAL_T DIAL_SPEEDO = {262.0, 270.0, 223.0, 100.0};
inline constexpr DIAL_T DIAL_TACHO = {227.0, 235.0, 230.0, 134.0};

struct DIAL_POINT_T {
    S32 x, y;
};

// Colours of the value needle.
inline constexpr U16 DIAL_IN_RANGE = 0xFFE0;      // yellow
inline constexpr U16 DIAL_OUT_OF_RANGE = 0xF800;  // red

// Position a of input x on the scale m .. M (see above); every input,
// infinities and NaN included, gives 0 .. stop.
//   m = M: x > M -> stop; x <= M -> 0
real_T DialPosition(const DIAL_T &dial, real_T x, real_T m, real_T M);

// Tip of the needle at position a from the pivot (px, py).
DIAL_POINT_T DialTip(const DIAL_T &dial, real_T px, real_T py, real_T a);

// DialTip of DialPosition.
DIAL_POINT_T DialNeedleTip(const DIAL_T &dial, real_T px, real_T py, real_T x, real_T m, real_T M);

// Yellow when m <= v <= M, red otherwise (NaN, and every v when m > M).
U16 DialValueColour(real_T v, real_T m, real_T M);

// The running minimum shown after a value: v when v <= s or s is NaN,
// else s (so a NaN value keeps s).
real_T DialRunningMinimum(real_T v, real_T s);

// "%.*lf" of value with `decimals` decimals into text, limit size - 1: a
// 12-byte buffer keeps the first 10 characters. A null or sizeless text is
// left alone.
//   (2, 8.0) -> "8.00"   (0, -1e300) -> "-100000000"   (1, NaN) -> "nan"
void DialFormatScale(S_String *text, uint8_T decimals, real_T value);

// A double as a 32-bit integer modulo 2^32 (after truncation); NaN and the
// infinities give 0.
S32 DialToS32(real_T v);
