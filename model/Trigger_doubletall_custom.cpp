// Double-tall custom gauge: spark advance in a black column, with the
// octane choice beneath it.
#include "Trigger_doubletall_custom.h"

#include "Torvyn_Kolvar_V5z.h"
#include "b_fill.h"
#include "data.h"
#include "dial_needle.h"
#include "images.h"
#include "line.h"
#include "outimage.h"
#include "ttfonts.h"

boolean_T Trigger_doubletall_custom_enabled = 0;

namespace {

constexpr S32 kColumnTop = 1, kColumnBottom = 239, kColumnWidth = 157;
constexpr S32 kHeaderDx = 79, kHeaderY = 20, kOctaneY = 210;
constexpr U32 kHeaderSize = 14;
constexpr S32 kDialDx = 4, kDialY = 50;  // origin of the needle tile

constexpr U16 kBlack = 0x0000, kWhite = 0xFFFF, kCaption = 0xFFFE;
constexpr U16 kGreen = 0x07E0, kRed = 0xF800, kYellow = 0xFFE0, kTargetGrey = 0xD678;

char m_scaleMin_str[12];
char m_scaleMax_str[12];
char m_scaleMid_str[12];
S_String m_scaleMin = {sizeof m_scaleMin_str, m_scaleMin_str};
S_String m_scaleMax = {sizeof m_scaleMax_str, m_scaleMax_str};
S_String m_scaleMid = {sizeof m_scaleMid_str, m_scaleMid_str};

void text(S32 x, S32 y, const char *s, U32 size, FTF_HORIZONTAL_ALIGNMENT_T align, FTF_VERTICAL_ALIGNMENT_T valign,
          U16 colour, LAYER_T layer)
{
    outtextxyExEle(ELEMENTID_INVALID, x, y, s, FONT_INDEX_TTPLAIN, size, align, valign, 0, colour, 100, layer);
}

// The spark-advance needle tile with its origin at (x0, y0).
void drawDial(S32 x0, S32 y0)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    real_T &s = Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_btl;
    const real_T v = b.ValueDouble_bs;
    const real_T m = b.DisplayMin_ea;
    const real_T M = b.DisplayMax_ldc;
    const uint8_T d = b.NumDec_eo;
    const real_T w = DialRunningMinimum(v, s);

    const S32 px = x0 + 68, py = y0 + 105;
    auto tip = [&](real_T x) { return DialNeedleTip(DIAL_QUAD, (real_T)x0 + 68.0, (real_T)y0 + 105.0, x, m, M); };

    // face, icon, scale
    outimageEx(x0, y0, &image_j3tYs, 100, ALPHA_OVERWRITE, LAYER1);
    outimageEx(x0 + 45, y0 + 27, b.Icon_ou, 100, ALPHA_INVARIANT, LAYER1);
    DialFormatScale(&m_scaleMin, d, m);
    DialFormatScale(&m_scaleMax, d, M);
    DialFormatScale(&m_scaleMid, d, (M + m) * 0.5);
    text(x0 + 18, y0 + 33, m_scaleMin.string, 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, kWhite, LAYER1);
    text(x0 + 117, y0 + 33, m_scaleMax.string, 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, kWhite, LAYER1);
    text(x0 + 68, y0 + 18, m_scaleMid.string, 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, kWhite, LAYER1);

    // needles; each clear of the lower band leaves only their outer ends
    blockclearEx(x0, y0, x0 + 140, y0 + 55, kWhite, LAYER2);
    DIAL_POINT_T t = tip(w);
    lineEx(px, py, t.x, t.y, THICK, SOLID, kGreen, 100, LAYER2);  // running minimum
    blockclearEx(x0, y0 + 55, x0 + 140, y0 + 116, kWhite, LAYER2);
    t = tip(0.0);
    lineEx(px, py, t.x, t.y, NORMAL, SOLID, kGreen, 100, LAYER2);  // peak: none, 0.0
    lineEx(px, py, t.x, t.y, THICK, SOLID, kTargetGrey, 100, LAYER2);  // target: none, 0.0
    blockclearEx(x0, y0 + 55, x0 + 140, y0 + 116, kWhite, LAYER2);
    t = tip(v);
    lineEx(px, py, t.x, t.y, THICK, SOLID, DialValueColour(v, m, M), 100, LAYER2);
    blockclearEx(x0, y0 + 55, x0 + 140, y0 + 116, kWhite, LAYER2);

    // texts; the labels and peak texts are empty
    text(x0 + 68, y0 + 58, S_StringText(b.g_SPARKADV), 12, HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP,
         kCaption, LAYER2);
    text(x0 + 142, y0 + 95, S_StringText(b.u_BTDC), 14, HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_CENTRE,
         kCaption, LAYER2);
    text(x0 + 105, y0 + 67, "", 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_CENTRE, kGreen, LAYER2);
    text(x0 + 2, y0 + 67, "", 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_CENTRE, kGreen, LAYER2);
    text(x0 + 130, y0 + 53, "", 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, kGreen, LAYER2);
    text(x0 + 3, y0 + 53, "", 10, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, kGreen, LAYER2);
    text(x0 + 88, y0 + 85, S_StringText(b.ValueString_l0e), 24, HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP,
         kYellow, LAYER2);

    s = w;
}

}  // namespace

void Trigger_doubletall_custom(void)
{
    if (!Trigger_doubletall_custom_enabled)
        return;
    const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    const S32 xa = (S32)RAMVariables.arg_x + 2;

    blockclearEx(xa, kColumnTop, xa + kColumnWidth, kColumnBottom, kBlack, LAYER1);
    text(xa + kHeaderDx, kHeaderY, "SPARK ADVANCE", kHeaderSize, HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP,
         kYellow, LAYER2);
    if (b.High_Low_Switch > 0.0)
        text(xa + kHeaderDx, kOctaneY, S_StringText(b.g_HIOCTANE), kHeaderSize, HORIZONTAL_ALIGNMENT_CENTRE,
             VERTICAL_ALIGNMENT_TOP, kRed, LAYER2);
    else  // NaN too
        text(xa + kHeaderDx, kOctaneY, S_StringText(b.g_LOWOCTANE), kHeaderSize, HORIZONTAL_ALIGNMENT_CENTRE,
             VERTICAL_ALIGNMENT_TOP, kGreen, LAYER2);

    drawDial(xa + kDialDx, kDialY);
}
