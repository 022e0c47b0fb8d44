// Common dial, status texts and light of the large gauges.
#include "large_gauge.h"

#include "b_fill.h"
#include "data.h"
#include "dial_needle.h"
#include "eventhandler.h"
#include "images.h"
#include "line.h"
#include "outimage.h"
#include "ttfonts.h"

namespace {

// Common dial (coordinates at slot position (0, 0)).
constexpr S32 kFaceX = 4, kFaceY = 2;
constexpr S32 kScaleMinX = 54, kScaleMaxX = 279, kScaleY = 82;
constexpr S32 kScaleMidX = 164, kScaleMidY = 42;
constexpr real_T kPivotX = 160.0, kPivotY = 140.0;
constexpr S32 kClearLeft = 4, kClearTop = 57, kClearRight = 144, kClearBottom = 118;

// Status texts.
constexpr S32 kStatusX = 318;
constexpr U32 kStatusSize = 8;
constexpr U16 kRed = 0xF800;

// Receive age (5 ms task runs) from which the light's message is stale.
constexpr uint16_T kStaleAge = 300;

void needle(DIAL_POINT_T tip, U16 colour)
{
    lineEx((S32)kPivotX, (S32)kPivotY, tip.x, tip.y, VERY_THICK, SOLID, colour, 100, LAYER2);
}

}  // namespace

void LargeGaugeText(S32 x, S32 y, const S_String *text, U32 size, FTF_HORIZONTAL_ALIGNMENT_T align,
                    FTF_VERTICAL_ALIGNMENT_T valign, U16 colour, LAYER_T layer)
{
    outtextxyExEle(ELEMENTID_INVALID, x, y, S_StringText(text), FONT_INDEX_TTPLAIN, size, align, valign, 0, colour,
                   100, layer);
}

void LargeGaugeDrawDial(const LARGE_DIAL_T &dial, LARGE_SCALE_T *scale)
{
    const LARGE_B_T &b = Torvyn_Kolvar_V5z_B;
    LARGE_DW_T &dw = Torvyn_Kolvar_V5z_DWork;
    const S32 dx = dial.slotRelative ? (S32)RAMVariables.arg_x : 0;
    const S32 dy = dial.slotRelative ? (S32)RAMVariables.arg_y : 0;

    const real_T v = b.*dial.value;
    const real_T m = b.*dial.min;
    const real_T M = b.*dial.max;
    const uint8_T d = b.*dial.decimals;

    // 1. face
    outimageEx(kFaceX + dx, kFaceY + dy, &image_aFtdH, 100, ALPHA_OVERWRITE, LAYER1);

    // 2. scale
    DialFormatScale(&scale->min, d, m);
    DialFormatScale(&scale->max, d, M);
    DialFormatScale(&scale->mid, d, (M + m) * 0.5);
    LargeGaugeText(kScaleMinX + dx, kScaleY + dy, &scale->min, dial.scaleSize, dial.scaleAlign,
                   VERTICAL_ALIGNMENT_TOP, LARGE_WHITE, LAYER1);
    LargeGaugeText(kScaleMaxX + dx, kScaleY + dy, &scale->max, dial.scaleSize, dial.scaleAlign,
                   VERTICAL_ALIGNMENT_TOP, LARGE_WHITE, LAYER1);
    LargeGaugeText(kScaleMidX + dx, kScaleMidY + dy, &scale->mid, dial.scaleSize, dial.scaleAlign,
                   VERTICAL_ALIGNMENT_TOP, LARGE_WHITE, LAYER1);

    // 3. needles, the value last
    real_T w = 0.0;
    if (dial.runningMinimum != nullptr)
        w = DialRunningMinimum(v, dw.*dial.runningMinimum);
    for (unsigned i = 0; i < dial.needleCount && i < LARGE_MAX_NEEDLES; ++i) {
        const LARGE_NEEDLE_T &n = dial.needles[i];
        const real_T x = n.runningMinimum ? w : (n.member != nullptr ? b.*n.member : 0.0);
        needle(DialNeedleTip(DIAL_LARGE, kPivotX, kPivotY, x, m, M), n.colour);
        if (n.runningMinimum)
            blockclearEx(kClearLeft + dx, kClearTop + dy, kClearRight + dx, kClearBottom + dy, 0xFFFF, LAYER2);
    }
    needle(DialNeedleTip(DIAL_LARGE, kPivotX, kPivotY, v, m, M), DialValueColour(v, m, M));

    // 4. texts
    for (unsigned i = 0; i < dial.textCount && i < LARGE_MAX_TEXTS; ++i) {
        const LARGE_TEXT_T &t = dial.texts[i];
        const S32 tx = t.x + (t.relative ? dx : 0);
        const S32 ty = t.y + (t.relative ? dy : 0);
        if (t.member != nullptr) {
            LargeGaugeText(tx, ty, b.*t.member, t.size, t.align, VERTICAL_ALIGNMENT_TOP, t.colour, t.layer);
        } else {
            outtextxyExEle(ELEMENTID_INVALID, tx, ty, t.literal != nullptr ? t.literal : "", FONT_INDEX_TTPLAIN,
                           t.size, t.align, VERTICAL_ALIGNMENT_TOP, 0, t.colour, 100, t.layer);
        }
    }

    // 5. status texts and light
    LargeGaugeDrawStatus();

    // 6. running minimum
    if (dial.runningMinimum != nullptr)
        dw.*dial.runningMinimum = w;
}

void LargeGaugeDrawStatus(void)
{
    const bool inserted = EventHandlerIsUSBStickInserted();
    const bool logging = inserted && RAMVariables.LoggBitActive;
    outtextxyExEle(ELEMENTID_INVALID, kStatusX, 1, "USB", FONT_INDEX_TTPLAIN, kStatusSize, HORIZONTAL_ALIGNMENT_RIGHT,
                   VERTICAL_ALIGNMENT_TOP, 0, inserted ? LARGE_GREEN : kRed, 100, LAYER2);
    outtextxyExEle(ELEMENTID_INVALID, kStatusX, 11, "Logging", FONT_INDEX_TTPLAIN, kStatusSize,
                   HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP, 0, logging ? LARGE_GREEN : kRed, 100, LAYER2);
    const bool ejected = EventHandlerIsUSBStickEjected();
    outtextxyExEle(ELEMENTID_INVALID, kStatusX, 21, "Eject", FONT_INDEX_TTPLAIN, kStatusSize,
                   HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP, 0, ejected ? LARGE_GREEN : kRed, 100, LAYER2);

    const LARGE_B_T &b = Torvyn_Kolvar_V5z_B;
    const boolean_T lit = b.Age_f < kStaleAge && b.Drivers_Information_Light != 0.0;
    Torvyn_Kolvar_V5z_ShowDriverInfoLight(lit, 0);
}
