// Double-tall custom gauge: spark advance in a black column, with the
// octane choice beneath it. The dial is the quad needle tile of spark
// advance, with a running minimum of its own.
#include "Trigger_doubletall_custom.h"

#include "Torvyn_Kolvar_V5z.h"
#include "Trigger_quad_template.h"
#include "data.h"
#include "elements.h"
#include "gauge_draw.h"

boolean_T Trigger_doubletall_custom_enabled = 0;

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;
using DW_T = D_Work_Torvyn_Kolvar_V5z;

constexpr S32 kColumnTop = 1, kColumnBottom = 239, kColumnWidth = 157;  // columns xa .. xa + 157
constexpr S32 kHeaderDx = 79, kHeaderY = 20, kOctaneY = 210;
constexpr U32 kHeaderSize = 14;
constexpr S32 kDialDx = 4, kDialY = 50;  // origin of the needle tile

constexpr U16 kBlack = 0x0000, kCaption = 0xFFFE;
constexpr U16 kGreen = 0x07E0, kRed = 0xF800, kYellow = 0xFFE0;

// The spark-advance tile's data; peak and target are the constant 0.0, the
// labels and peak texts empty.
constexpr QUAD_NEEDLE_T kDial = {
    .name = "doubletall_custom", .trigger = Trigger_doubletall_custom, .code = 512,
    .value = &B_T::ValueDouble_bs, .minimum = &B_T::DisplayMin_ea, .maximum = &B_T::DisplayMax_ldc,
    .decimals = &B_T::NumDec_eo, .peak = nullptr, .target = nullptr, .state = &DW_T::UnitDelay1_DSTATE_btl,
    .title = &B_T::g_SPARKADV, .unit = &B_T::u_BTDC, .rightLabel = nullptr, .leftLabel = nullptr,
    .rightPeak = nullptr, .leftPeak = nullptr, .valueText = &B_T::ValueString_l0e,
    .icon = &B_T::Icon_ou, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100,
};

// Unlike the quad tile: the icon keeps its 0xFFFF pixels transparent, and
// title and unit (right-aligned at the face's right) go on the front layer.
constexpr QUAD_NEEDLE_STYLE_T kStyle = {
    ALPHA_INVARIANT,
    {68, 58, HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP, kCaption, LAYER2},
    {142, 95, HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_CENTRE, kCaption, LAYER2},
};

QUAD_SCALE_TEXTS_T m_scale;

void text(S32 x, S32 y, const char *s, U16 colour)
{
    GaugeDraw().outtextxyExEle(ELEMENTID_INVALID, x, y, s, FONT_INDEX_TTPLAIN, kHeaderSize,
                               HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP, 0, colour, 100, LAYER2);
}

}  // namespace

void Trigger_doubletall_custom(void)
{
    if (!Trigger_doubletall_custom_enabled)
        return;
    const B_T &b = Torvyn_Kolvar_V5z_B;
    const S32 xa = (S32)RAMVariables.arg_x + 2;

    GaugeDraw().blockclearExEle(ELEMENTID_INVALID, xa, kColumnTop, xa + kColumnWidth, kColumnBottom, kBlack,
                                LAYER1);
    text(xa + kHeaderDx, kHeaderY, "SPARK ADVANCE", kYellow);
    if (b.High_Low_Switch > 0.0)
        text(xa + kHeaderDx, kOctaneY, GaugeText(b.g_HIOCTANE).c_str(), kRed);
    else  // NaN too
        text(xa + kHeaderDx, kOctaneY, GaugeText(b.g_LOWOCTANE).c_str(), kGreen);

    QuadNeedleDrawAt(kDial, m_scale, xa + kDialDx, kDialY, kStyle);
}
