// Common dial, status texts and light of the large gauges.
#include "large_gauge.h"

#include "data.h"
#include "dial_needle.h"
#include "elements.h"
#include "eventhandler.h"
#include "gauge_draw.h"
#include "images.h"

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

void literal(S32 x, S32 y, const char *text, U32 size, FTF_HORIZONTAL_ALIGNMENT_T align, U16 colour, LAYER_T layer)
{
    GaugeDraw().outtextxyExEle(ELEMENTID_INVALID, x, y, text, FONT_INDEX_TTPLAIN, size, align, VERTICAL_ALIGNMENT_TOP,
                               0, colour, 100, layer);
}

}  // namespace

void LargeGaugeImage(S32 x, S32 y, const void *image, ALPHACONTROL_T alpha, LAYER_T layer)
{
    GaugeDraw().outimageExEle(ELEMENTID_INVALID, x, y, image, 100, alpha, layer);
}

void LargeGaugeNeedle(real_T px, real_T py, DIAL_POINT_T tip, U16 colour)
{
    GaugeDraw().lineExEle(ELEMENTID_INVALID, DialToS32(px), DialToS32(py), tip.x, tip.y, VERY_THICK, SOLID, colour,
                          100, LAYER2);
}

void LargeGaugeText(S32 x, S32 y, const S_String *text, U32 size, FTF_HORIZONTAL_ALIGNMENT_T align,
                    FTF_VERTICAL_ALIGNMENT_T valign, U16 colour, LAYER_T layer)
{
    // The text is converted inside the call expression, so any temporary GaugeText returns lives
    // until the draw call is done. Keeping only the c_str() pointer for a later statement could
    // leave it dangling.
    GaugeDraw().outtextxyExEle(ELEMENTID_INVALID, x, y, GaugeText(text).c_str(), FONT_INDEX_TTPLAIN, size, align,
                               valign, 0, colour, 100, layer);
}

long long LargeGaugeTextWidth(const S_String *text, U32 size)
{
    // Font, size and spacing must match those in LargeGaugeText, because LargeGaugeDrawDial uses
    // this width to decide whether a text runs past its right end.
    return FTFTextWidth(FONT_INDEX_TTPLAIN, size, 0, GaugeText(text).c_str());
}

void LargeGaugeDrawDial(const LARGE_DIAL_T &dial, LARGE_SCALE_T *scale)
{
    const LARGE_B_T &b = Torvyn_Kolvar_V5z_B;
    LARGE_DW_T &dw = Torvyn_Kolvar_V5z_DWork;
    const S32 dx = dial.slotRelative ? (S32)RAMVariables.arg_x : 0;
    const S32 dy = dial.slotRelative ? (S32)RAMVariables.arg_y : 0;

    // The row names its signals as pointers to members. These four are read without a null check,
    // so every row has to set them, while needles, texts and the running minimum may leave theirs
    // null.
    const real_T v = b.*dial.value;
    const real_T m = b.*dial.min;
    const real_T M = b.*dial.max;
    const uint8_T d = b.*dial.decimals;

    // 1. face
    LargeGaugeImage(kFaceX + dx, kFaceY + dy, &image_aFtdH, ALPHA_OVERWRITE, LAYER1);

    // 2. scale
    DialFormatScale(&scale->min, d, m);
    DialFormatScale(&scale->max, d, M);
    // The middle label is the mean of the two ends: m = -20 and M = 100 give 40.
    DialFormatScale(&scale->mid, d, (M + m) * 0.5);
    LargeGaugeText(kScaleMinX + dx, kScaleY + dy, &scale->min, dial.scaleSize, dial.scaleAlign,
                   VERTICAL_ALIGNMENT_TOP, LARGE_WHITE, LAYER1);
    LargeGaugeText(kScaleMaxX + dx, kScaleY + dy, &scale->max, dial.scaleSize, dial.scaleAlign,
                   VERTICAL_ALIGNMENT_TOP, LARGE_WHITE, LAYER1);
    LargeGaugeText(kScaleMidX + dx, kScaleMidY + dy, &scale->mid, dial.scaleSize, dial.scaleAlign,
                   VERTICAL_ALIGNMENT_TOP, LARGE_WHITE, LAYER1);

    // 3. needles, the value last
    real_T w = 0.0;
    // The new minimum is only held in w here and stored in step 6. Without a running minimum w
    // stays 0.0.
    if (dial.runningMinimum != nullptr)
        w = DialRunningMinimum(v, dw.*dial.runningMinimum);
    // The second bound keeps the index inside the row's array; needles counted beyond
    // LARGE_MAX_NEEDLES are not drawn.
    for (unsigned i = 0; i < dial.needleCount && i < LARGE_MAX_NEEDLES; ++i) {
        const LARGE_NEEDLE_T &n = dial.needles[i];
        // The running minimum takes precedence over a member, and a needle with neither points at
        // 0.0.
        const real_T x = n.runningMinimum ? w : (n.member != nullptr ? b.*n.member : 0.0);
        LargeGaugeNeedle(kPivotX, kPivotY, DialNeedleTip(DIAL_LARGE, kPivotX, kPivotY, x, m, M), n.colour);
        // The clear works on the layer the needles are drawn on, so it also cuts away what earlier
        // needles left in the rectangle. Needles drawn afterwards, the value needle among them,
        // stay whole.
        if (n.runningMinimum)
            GaugeDraw().blockclearExEle(ELEMENTID_INVALID, kClearLeft + dx, kClearTop + dy, kClearRight + dx,
                                        kClearBottom + dy, 0xFFFF, LAYER2);
    }
    // Drawn after the loop so that it lies on top of the other needles and no clear can cut into
    // it.
    LargeGaugeNeedle(kPivotX, kPivotY, DialNeedleTip(DIAL_LARGE, kPivotX, kPivotY, v, m, M), DialValueColour(v, m, M));

    // 4. texts
    for (unsigned i = 0; i < dial.textCount && i < LARGE_MAX_TEXTS; ++i) {
        const LARGE_TEXT_T &t = dial.texts[i];
        const S32 tx = t.x + (t.relative ? dx : 0);
        const S32 ty = t.y + (t.relative ? dy : 0);
        // Tests member first, since the width needs a text to measure. With rightEnd 318 and tx
        // 290, a 40 pixel text would end at 330, so it is drawn right-aligned at 318 and starts
        // near 278. A 28 pixel text ends exactly at 318 and keeps its place.
        if (t.member != nullptr && t.rightEnd != 0 && tx + LargeGaugeTextWidth(b.*t.member, t.size) > t.rightEnd) {
            LargeGaugeText(t.rightEnd, ty, b.*t.member, t.size, HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP,
                           t.colour, t.layer);
        } else if (t.member != nullptr) {
            LargeGaugeText(tx, ty, b.*t.member, t.size, t.align, VERTICAL_ALIGNMENT_TOP, t.colour, t.layer);
        } else {
            literal(tx, ty, t.literal != nullptr ? t.literal : "", t.size, t.align, t.colour, t.layer);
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
    literal(kStatusX, 1, "USB", kStatusSize, HORIZONTAL_ALIGNMENT_RIGHT, inserted ? LARGE_GREEN : kRed, LAYER2);
    literal(kStatusX, 11, "Logging", kStatusSize, HORIZONTAL_ALIGNMENT_RIGHT, logging ? LARGE_GREEN : kRed, LAYER2);
    const bool ejected = EventHandlerIsUSBStickEjected();
    literal(kStatusX, 21, "Eject", kStatusSize, HORIZONTAL_ALIGNMENT_RIGHT, ejected ? LARGE_GREEN : kRed, LAYER2);

    const LARGE_B_T &b = Torvyn_Kolvar_V5z_B;
    // Both conditions must hold: at 299 runs (just under 1.5 s) the message still counts, at 300
    // the light goes out whatever value was last received.
    const boolean_T lit = b.Age_f < kStaleAge && b.Drivers_Information_Light != 0.0;
    Torvyn_Kolvar_V5z_ShowDriverInfoLight(lit, 0);
}
