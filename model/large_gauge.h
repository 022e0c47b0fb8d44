// The large gauges' shared drawing: the common dial (indices 0 to 3 and 6
// to 9, one row each in its trigger's file) and the status texts and
// driver-information light that end every large gauge.
//
// Common dial, in this order:
//   1. face image_aFtdH at (4, 2), back layer
//   2. scale: m at (54, 82), M at (279, 82), (m + M) * 0.5 at (164, 42),
//      "%.*lf" into the gauge's own 12-byte buffers, 0xFFFF, back layer
//   3. needles from the pivot (160, 140), VERY_THICK, front layer: the
//      row's needles, then the value needle (yellow inside m .. M, red
//      outside or NaN); a running-minimum needle is followed by a clear of
//      (4, 57)..(144, 118) on the front layer
//   4. the row's texts in order
//   5. status texts and light (LargeGaugeDrawStatus)
//   6. running minimum S := W
// A slot-relative row (indices 6 and 7) draws its face, scale, clear and
// the texts marked relative at (RAM.arg_x, RAM.arg_y) added to the
// coordinates above; needles, peaks and the value text stay put.
#pragma once

#include "Torvyn_Kolvar_V5z.h"
#include "dial_needle.h"
#include "freetype_api.h"
#include "outimage.h"

using LARGE_B_T = BlockIO_Torvyn_Kolvar_V5z;
using LARGE_DW_T = D_Work_Torvyn_Kolvar_V5z;

// A needle before the value needle: at a block output, at the running
// minimum, or (neither) at the constant 0.0.
struct LARGE_NEEDLE_T {
    real_T LARGE_B_T::*member;
    bool runningMinimum;
    U16 colour;
};

// A text: a block output's text, or (member null) a fixed text.
struct LARGE_TEXT_T {
    string LARGE_B_T::*member;
    const char *literal;
    S32 x, y;
    U32 size;
    FTF_HORIZONTAL_ALIGNMENT_T align;
    U16 colour;
    LAYER_T layer;
    bool relative;  // moves with the slot position (slot-relative rows)
    S32 rightEnd;   // not 0: a left-aligned text that would end past it ends there instead
};

inline constexpr unsigned LARGE_MAX_NEEDLES = 2;
inline constexpr unsigned LARGE_MAX_TEXTS = 9;

struct LARGE_DIAL_T {
    real_T LARGE_B_T::*value;
    real_T LARGE_B_T::*min;
    real_T LARGE_B_T::*max;
    uint8_T LARGE_B_T::*decimals;
    unsigned needleCount;
    LARGE_NEEDLE_T needles[LARGE_MAX_NEEDLES];
    real_T LARGE_DW_T::*runningMinimum;  // null: none
    bool slotRelative;
    U32 scaleSize;
    FTF_HORIZONTAL_ALIGNMENT_T scaleAlign;
    unsigned textCount;
    LARGE_TEXT_T texts[LARGE_MAX_TEXTS];
};

// The three scale texts of one gauge: minimum, maximum, middle.
struct LARGE_SCALE_T {
    char min_str[12], max_str[12], mid_str[12];
    S_String min = {sizeof min_str, min_str};
    S_String max = {sizeof max_str, max_str};
    S_String mid = {sizeof mid_str, mid_str};
};

// Colours of the large gauges.
inline constexpr U16 LARGE_WHITE = 0xFFFF;    // back layer
inline constexpr U16 LARGE_CAPTION = 0xFFFE;  // white that stays opaque on the front layer
inline constexpr U16 LARGE_GREEN = 0x07E0;
inline constexpr U16 LARGE_GREY = 0x8410;
inline constexpr U16 LARGE_YELLOW = 0xFFE0;

// Size of the scale texts (one gauge draws them at 10).
inline constexpr U32 LARGE_SCALE_SIZE = 14;

// Building blocks of the rows.
constexpr LARGE_NEEDLE_T LargeNeedle(real_T LARGE_B_T::*member, U16 colour)
{
    return LARGE_NEEDLE_T{member, false, colour};
}
constexpr LARGE_NEEDLE_T LargeZeroNeedle(U16 colour)
{
    return LARGE_NEEDLE_T{nullptr, false, colour};
}
constexpr LARGE_NEEDLE_T LargeMinimumNeedle(void)
{
    return LARGE_NEEDLE_T{nullptr, true, LARGE_GREEN};
}
// Title and unit: back layer, white, with the slot.
constexpr LARGE_TEXT_T LargeTitle(string LARGE_B_T::*member, S32 x, S32 y, U32 size)
{
    return LARGE_TEXT_T{member, nullptr, x, y, size, HORIZONTAL_ALIGNMENT_LEFT, LARGE_WHITE, LAYER1, true, 0};
}
// A fixed caption: back layer, 0xFFFE.
constexpr LARGE_TEXT_T LargeCaption(const char *text, S32 x, S32 y, U32 size)
{
    return LARGE_TEXT_T{nullptr, text, x, y, size, HORIZONTAL_ALIGNMENT_LEFT, LARGE_CAPTION, LAYER1, true, 0};
}
// A value text beside the dial: front layer, 0xFFFE.
constexpr LARGE_TEXT_T LargeFrontText(string LARGE_B_T::*member, S32 x, S32 y, U32 size)
{
    return LARGE_TEXT_T{member, nullptr, x, y, size, HORIZONTAL_ALIGNMENT_LEFT, LARGE_CAPTION, LAYER2, false, 0};
}
// A label: front layer, green, size 14, with the slot.
constexpr LARGE_TEXT_T LargeLabel(string LARGE_B_T::*member, S32 x, S32 y)
{
    return LARGE_TEXT_T{member, nullptr, x, y, 14, HORIZONTAL_ALIGNMENT_LEFT, LARGE_GREEN, LAYER2, true, 0};
}
// A peak text: front layer, green.
constexpr LARGE_TEXT_T LargePeak(string LARGE_B_T::*member, S32 x, S32 y, U32 size)
{
    return LARGE_TEXT_T{member, nullptr, x, y, size, HORIZONTAL_ALIGNMENT_LEFT, LARGE_GREEN, LAYER2, false, 0};
}
// A right peak text that may be wider than the room left of the screen's
// edge: right-aligned at x 318, front layer, green.
constexpr LARGE_TEXT_T LargeRightPeak(string LARGE_B_T::*member, S32 y, U32 size)
{
    return LARGE_TEXT_T{member, nullptr, 318, y, size, HORIZONTAL_ALIGNMENT_RIGHT, LARGE_GREEN, LAYER2, false, 0};
}
// A right peak text beside the screen's edge: left-aligned at x when it
// ends at x 318 or before, else moved left just enough to end at x 318;
// front layer, green.
inline constexpr S32 LARGE_RIGHT_EDGE = 318;
constexpr LARGE_TEXT_T LargeEdgePeak(string LARGE_B_T::*member, S32 x, S32 y, U32 size)
{
    return LARGE_TEXT_T{member, nullptr, x, y, size, HORIZONTAL_ALIGNMENT_LEFT, LARGE_GREEN, LAYER2, false,
                        LARGE_RIGHT_EDGE};
}
// The value text: (265, 174), size 60, right-aligned, yellow, front layer.
constexpr LARGE_TEXT_T LargeValue(string LARGE_B_T::*member)
{
    return LARGE_TEXT_T{member, nullptr, 265, 174, 60, HORIZONTAL_ALIGNMENT_RIGHT, LARGE_YELLOW, LAYER2, false, 0};
}

// Steps 1 to 6 of the common dial for one row.
void LargeGaugeDrawDial(const LARGE_DIAL_T &dial, LARGE_SCALE_T *scale);

// "USB", "Logging" and "Eject" at x 318 (right), y 1, 11, 21, size 8, front
// layer, green when the stick is inserted / inserted and logging / ejected,
// else red; then the driver-information light while B.Age_f < 300 and
// B.Drivers_Information_Light is not 0.0.
void LargeGaugeDrawStatus(void);

// The drawing of the large gauges, through the gauges' drawing calls
// (gauge_draw.h), element id -1, opacity 100.
// An image.
void LargeGaugeImage(S32 x, S32 y, const void *image, ALPHACONTROL_T alpha, LAYER_T layer);
// A needle from the pivot to the tip: VERY_THICK, SOLID, front layer.
void LargeGaugeNeedle(real_T px, real_T py, DIAL_POINT_T tip, U16 colour);
// Width in pixels of a text as LargeGaugeText draws it.
long long LargeGaugeTextWidth(const S_String *text, U32 size);
// A text in font 0, spacing 0; a null text draws "".
void LargeGaugeText(S32 x, S32 y, const S_String *text, U32 size, FTF_HORIZONTAL_ALIGNMENT_T align,
                    FTF_VERTICAL_ALIGNMENT_T valign, U16 colour, LAYER_T layer);
