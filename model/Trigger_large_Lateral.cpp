// Lateral acceleration on the common dial: running minimum and peak green.
#include "Trigger_large_Lateral.h"

#include "large_gauge.h"

// Hands a constant description of one large dial to the shared drawing routine whenever its flag
// is set, along with scale texts of its own.
boolean_T Trigger_large_Lateral_enabled = 0;

namespace {

using B_T = LARGE_B_T;
using DW_T = LARGE_DW_T;

// A needle or text added here also needs its count, 2 or 7, raised. RPeakDouble_g1 moves the green
// needle, while RPeakValue_e3 is the text of that side; the left peak is text only.
constexpr LARGE_DIAL_T kDial = {
    &B_T::ValueDouble_ej, &B_T::DisplayMin_pb, &B_T::DisplayMax_ag, &B_T::NumDec_ly,
    2, {LargeMinimumNeedle(), LargeNeedle(&B_T::RPeakDouble_g1, LARGE_GREEN)},
    &DW_T::UnitDelay1_DSTATE_og, true, LARGE_SCALE_SIZE, HORIZONTAL_ALIGNMENT_CENTRE,
    7, {
        LargeTitle(&B_T::g_LATERAL_G, 34, 152, 20),
        LargeTitle(&B_T::u_Gs, 199, 152, 20),
        LargeLabel(&B_T::g_Right_Max, 274, 132),
        LargeLabel(&B_T::g_Left_Max, 6, 132),
        LargeRightPeak(&B_T::RPeakValue_e3, 110, 17),
        LargePeak(&B_T::LPeakValue_m, 10, 110, 17),
        LargeValue(&B_T::ValueString_ac),
    },
};

LARGE_SCALE_T m_scale;

}  // namespace

void Trigger_large_Lateral(void)
{
    if (!Trigger_large_Lateral_enabled)
        return;
    LargeGaugeDrawDial(kDial, &m_scale);
}
