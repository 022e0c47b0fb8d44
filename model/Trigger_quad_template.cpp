// The quad needle tile template (see Trigger_quad_template.h).
#include "Trigger_quad_template.h"

#include <cmath>
#include <cstdio>

#include "data.h"
#include "dial_needle.h"
#include "elements.h"
#include "gauge_draw.h"
#include "images.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

// Draws a needle tile from a descriptor of member pointers. Face, icon and scale texts go on layer
// 1, and needles and live texts on layer 2. Needles start at a pivot low in the tile, and clearing
// the lower band after each group leaves only their outer ends. The texts in that band therefore
// follow the last clear. The running minimum is read from the tile's state and written back at the
// end, so each tile needs a state member of its own.
constexpr real_T kPivotX = 68.0, kPivotY = 105.0;  // the needles' geometry: DIAL_QUAD

constexpr U16 kWhite = 0xFFFF;  // white on layer 1, transparent on layer 2
constexpr U16 kGreen = 0x07E0;
constexpr U16 kTargetGrey = 0xD678;
constexpr U16 kYellow = 0xFFE0;

// The template's own copies of the element-less wrappers.
namespace tile {

// These wrappers pass ELEMENTID_INVALID, so the tile has no element rectangle to erase and clears
// its area with blocks instead.
void outimageEx(S32 x, S32 y, const void *bitmap, U32 opacity, ALPHACONTROL_T alphaControl, LAYER_T layer)
{
    GaugeDraw().outimageExEle(ELEMENTID_INVALID, x, y, bitmap, opacity, alphaControl, layer);
}

void lineEx(S32 x1, S32 y1, S32 x2, S32 y2, THICKNESS_T thickness, LINESTYLE_T style, U16 colour, U32 opacity,
            LAYER_T layer)
{
    GaugeDraw().lineExEle(ELEMENTID_INVALID, x1, y1, x2, y2, thickness, style, colour, opacity, layer);
}

void blockclearEx(S32 x1, S32 y1, S32 x2, S32 y2, U16 colour, LAYER_T layer)
{
    GaugeDraw().blockclearExEle(ELEMENTID_INVALID, x1, y1, x2, y2, colour, layer);
}

}  // namespace tile

// A text of the row; the empty literal for a null member.
const S_String *text(string B_T::*member)
{
    return member != nullptr ? Torvyn_Kolvar_V5z_B.*member : nullptr;
}

void drawText(S32 x, S32 y, const char *text, U32 size, FTF_HORIZONTAL_ALIGNMENT_T hAlign,
              FTF_VERTICAL_ALIGNMENT_T vAlign, U16 colour, LAYER_T layer)
{
    GaugeDraw().outtextxyExEle(ELEMENTID_INVALID, x, y, text, FONT_INDEX_TTPLAIN, size, hAlign, vAlign, 0, colour, 100,
                               layer);
}

// A text anchor: the origin plus an offset, summed in double precision.
S32 at(S32 origin, S32 offset)
{
    return QuadCoordinate(static_cast<real_T>(origin) + static_cast<real_T>(offset));
}

real_T input(real_T B_T::*member)
{
    // A null member does not drop the needle: it is drawn at the position of 0.0 on the scale.
    return member != nullptr ? Torvyn_Kolvar_V5z_B.*member : 0.0;
}

struct NEEDLE_T {
    S32 x1, y1, x2, y2;
};

// Runs from the pivot to the tip for q on the scale m to M. With the origin at (4, 2) the pivot is
// (72, 107).
NEEDLE_T needle(S32 x0, S32 y0, real_T q, real_T m, real_T M)
{
    NEEDLE_T n;
    n.x1 = QuadCoordinate(static_cast<real_T>(x0) + kPivotX);
    n.y1 = QuadCoordinate(static_cast<real_T>(y0) + kPivotY);
    QuadNeedleTip(x0, y0, QuadNeedlePosition(q, m, M), &n.x2, &n.y2);
    return n;
}

void drawNeedle(const NEEDLE_T &n, THICKNESS_T thickness, U16 colour, U32 opacity)
{
    tile::lineEx(n.x1, n.y1, n.x2, n.y2, thickness, SOLID, colour, opacity, LAYER2);
}

// The lower band (the value window), where the needles start.
void clearLowerBand(S32 x0, S32 y0)
{
    // Covers rows y0 + 55 to y0 + 116. The pivot row, y0 + 105, lies inside, so what remains of a
    // needle is the part above row y0 + 55.
    tile::blockclearEx(x0, at(y0, 55), at(x0, 140), at(y0, 116), kWhite, LAYER2);
}

// Taking the array by reference keeps its length in the type, so sizeof gives the buffer size and
// not that of a pointer.
void formatScale(char (&text)[QUAD_SCALE_TEXT_SIZE], uint8_T decimals, real_T value)
{
    S_String s = {sizeof text, text};
    DialFormatScale(&s, decimals, value);
}

}  // namespace

real_T QuadNeedlePosition(real_T q, real_T m, real_T M)
{
    return DialPosition(DIAL_QUAD, q, m, M);
}

S32 QuadCoordinate(real_T c)
{
    return DialToS32(c);
}

void QuadNeedleTip(S32 x0, S32 y0, real_T a, S32 *x, S32 *y)
{
    const DIAL_POINT_T tip =
        DialTip(DIAL_QUAD, static_cast<real_T>(x0) + kPivotX, static_cast<real_T>(y0) + kPivotY, a);
    *x = tip.x;
    *y = tip.y;
}

U16 QuadNeedleValueColour(real_T v, real_T m, real_T M)
{
    return DialValueColour(v, m, M);
}

// The normal quad look: captions in white on layer 1. The same 0xFFFF on layer 2 would be
// transparent, so a style that moves them there needs another colour.
const QUAD_NEEDLE_STYLE_T QUAD_NEEDLE_STYLE = {
    ALPHA_OVERWRITE,
    {68, 58, HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP, kWhite, LAYER1},
    {105, 95, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_CENTRE, kWhite, LAYER1},
};

// Places the tile inside its slot: arg (160, 120) gives the origin (164, 122).
void QuadNeedleDraw(const QUAD_NEEDLE_T &t, QUAD_SCALE_TEXTS_T &scale)
{
    QuadNeedleDrawAt(t, scale, static_cast<S32>(RAMVariables.arg_x) + 4, static_cast<S32>(RAMVariables.arg_y) + 2,
                     QUAD_NEEDLE_STYLE);
}

// The members for value, minimum, maximum, decimals and state are dereferenced unchecked and must
// be set. Icon, peak, target and the texts may be null. The caller owns the scale buffers, which
// are rewritten on each call.
void QuadNeedleDrawAt(const QUAD_NEEDLE_T &t, QUAD_SCALE_TEXTS_T &scale, S32 x0, S32 y0,
                      const QUAD_NEEDLE_STYLE_T &style)
{
    const B_T &b = Torvyn_Kolvar_V5z_B;
    // A reference into DWork, so the assignment at the end lasts until the next draw.
    real_T &state = Torvyn_Kolvar_V5z_DWork.*t.state;
    const real_T m = b.*t.minimum;
    const real_T M = b.*t.maximum;
    const uint8_T d = b.*t.decimals;
    const real_T v = b.*t.value;

    // face and icon
    tile::outimageEx(x0, y0, &image_j3tYs, 100, ALPHA_OVERWRITE, LAYER1);
    tile::outimageEx(at(x0, 45), at(y0, 27), t.icon != nullptr ? b.*t.icon : nullptr, 100, style.iconAlpha, LAYER1);

    // scale texts, all three left-aligned at their anchors
    char(&texts)[3][QUAD_SCALE_TEXT_SIZE] = scale.text;
    formatScale(texts[0], d, m);
    formatScale(texts[1], d, M);
    // The middle of the scale: limits of -10 and 50 give 20.
    formatScale(texts[2], d, (M + m) * 0.5);
    drawText(at(x0, 18), at(y0, 33), texts[0], 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, kWhite, LAYER1);
    drawText(at(x0, 117), at(y0, 33), texts[1], 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, kWhite, LAYER1);
    drawText(at(x0, 68), at(y0, 18), texts[2], 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, kWhite, LAYER1);

    // value needle and its colour, drawn last
    const NEEDLE_T valueNeedle = needle(x0, y0, v, m, M);
    // Colour and needle are worked out from the same v, m and M here, but used only after the
    // other needles are down.
    const U16 valueColour = QuadNeedleValueColour(v, m, M);

    // the needle area, then the running minimum; each lower-band clear leaves
    // only the outer ends of the needles drawn before it
    const real_T w = DialRunningMinimum(v, state);
    // Removes the previous frame's needle ends. Together with the lower band, which shares row y0
    // + 55, it clears the tile from y0 to y0 + 116.
    tile::blockclearEx(x0, y0, at(x0, 140), at(y0, 55), kWhite, LAYER2);
    drawNeedle(needle(x0, y0, w, m, M), t.minimumThickness, kGreen, 100);
    clearLowerBand(x0, y0);

    // peak and target
    drawNeedle(needle(x0, y0, input(t.peak), m, M), NORMAL, kGreen, t.peakOpacity);
    // Drawn after the peak, so the thick grey needle covers the normal green one where both point
    // the same way at full opacity.
    drawNeedle(needle(x0, y0, input(t.target), m, M), THICK, kTargetGrey, t.targetOpacity);
    clearLowerBand(x0, y0);

    // the value on top
    drawNeedle(valueNeedle, THICK, valueColour, 100);
    // The last clear. Layer 2 texts such as the value at row y0 + 85 lie in this band and would be
    // wiped if drawn earlier.
    clearLowerBand(x0, y0);

    // captions on layer 1, live texts on layer 2
    drawText(at(x0, style.title.dx), at(y0, style.title.dy), GaugeText(text(t.title)).c_str(), 12,
             style.title.hAlign, style.title.vAlign, style.title.colour, style.title.layer);
    drawText(at(x0, style.unit.dx), at(y0, style.unit.dy), GaugeText(text(t.unit)).c_str(), 14, style.unit.hAlign,
             style.unit.vAlign, style.unit.colour, style.unit.layer);
    drawText(at(x0, 105), at(y0, 67), GaugeText(text(t.rightLabel)).c_str(), 10, HORIZONTAL_ALIGNMENT_LEFT,
             VERTICAL_ALIGNMENT_CENTRE, kGreen, LAYER2);
    drawText(at(x0, 2), at(y0, 67), GaugeText(text(t.leftLabel)).c_str(), 10, HORIZONTAL_ALIGNMENT_LEFT,
             VERTICAL_ALIGNMENT_CENTRE, kGreen, LAYER2);
    drawText(at(x0, 130), at(y0, 53), GaugeText(text(t.rightPeak)).c_str(), 10, HORIZONTAL_ALIGNMENT_LEFT,
             VERTICAL_ALIGNMENT_TOP, kGreen, LAYER2);
    drawText(at(x0, 3), at(y0, 53), GaugeText(text(t.leftPeak)).c_str(), 10, HORIZONTAL_ALIGNMENT_LEFT,
             VERTICAL_ALIGNMENT_TOP, kGreen, LAYER2);
    drawText(at(x0, 88), at(y0, 85), GaugeText(text(t.valueText)).c_str(), 24, HORIZONTAL_ALIGNMENT_RIGHT,
             VERTICAL_ALIGNMENT_TOP, kYellow, LAYER2);

    // Keeps the minimum for the next draw; without it the minimum needle would lose its history.
    state = w;
}
