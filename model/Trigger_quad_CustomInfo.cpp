// The custom information tile (see Trigger_quad_CustomInfo.h).
#include "Trigger_quad_CustomInfo.h"

#include <cmath>
#include <cstdio>

#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "Trigger_quad_template.h"
#include "data.h"
#include "gauge_draw.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;
using ConstB_T = ConstBlockIO_Torvyn_Kolvar_V5z;

// Prints six status lines on the front layer from a table of member pointers. One display element
// covers all of them, so a single erase at the start removes the previous frame's text. Every line
// passes through the same buffer and must be drawn before the next is formatted.
constexpr U16 kTransparent = 0xFFFF;
// One step below 0xFFFF, which the front layer treats as transparent.
constexpr U16 kWhiteText = 0xFFFE;

struct LINE_T {
    real_T ConstB_T::*offset;  // rows below the first line
    string B_T::*label;
    string B_T::*value;
    string B_T::*unit;  // the fifth line's unit caption; null elsewhere
};

constexpr LINE_T kLines[] = {
    {&ConstB_T::Product_cn, &B_T::w_DESIREDGEAR, &B_T::ValueString_di2, nullptr},
    {&ConstB_T::Product_o, &B_T::w_SHIFTER, &B_T::ValueString_lq, nullptr},
    {&ConstB_T::Product_cl, &B_T::w_MANUALMODE, &B_T::vorlix_string_o, nullptr},
    {&ConstB_T::Product_b, &B_T::L_TCCLOCKUP, &B_T::vorlix_string, nullptr},
    {&ConstB_T::Product_f, &B_T::L_VEHICLESPEED, &B_T::ValueString_d, &B_T::SpeedUnits},
    {&ConstB_T::Product_cv, &B_T::L_THROTTLEPOS, &B_T::ValueString_bw, nullptr},
};

}  // namespace

// Zero at start through static initialization, so nothing is drawn until it is set.
boolean_T Trigger_quad_CustomInfo_enabled;

void Trigger_quad_CustomInfo(void)
{
    if (!Trigger_quad_CustomInfo_enabled)
        return;
    const B_T &b = Torvyn_Kolvar_V5z_B;
    const GAUGE_DRAW_T &draw = GaugeDraw();
    const U32 element = Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_e;
    S_String &line = s38609__0002;

    // Must come before the new lines are drawn, as they use the same element.
    draw.ElementFillPrevRect(element, kTransparent, LAYER_FRONT);
    const S32 yb = static_cast<S32>(RAMVariables.arg_y) + 5;
    const S32 xc = static_cast<S32>(RAMVariables.arg_x) + 80;
    for (const LINE_T &l : kLines) {
        // With arg_y 120, yb is 125 and the offsets 0 to 95 give rows 125 to 220.
        const S32 y = QuadCoordinate(std::floor(Torvyn_Kolvar_V5z_ConstB.*l.offset + static_cast<real_T>(yb)));
        // The GaugeText results live until the snprintf statement ends, so their c_str pointers
        // stay valid for the call. Longer text is cut off.
        if (l.unit != nullptr)
            snprintf(line.string, line.size - 1, "%s : %s %s", GaugeText(b.*l.label).c_str(),
                     GaugeText(b.*l.value).c_str(), GaugeText(b.*l.unit).c_str());
        else
            snprintf(line.string, line.size - 1, "%s : %s", GaugeText(b.*l.label).c_str(),
                     GaugeText(b.*l.value).c_str());
        draw.outtextxyExEle(element, xc, y, line.string, FONT_INDEX_TTPLAIN, 11, HORIZONTAL_ALIGNMENT_CENTRE,
                            VERTICAL_ALIGNMENT_TOP, 0, kWhiteText, 100, LAYER_FRONT);
    }
}
