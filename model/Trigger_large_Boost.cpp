// Manifold pressure on the common dial: wastegate set point grey, peak green.
#include "Trigger_large_Boost.h"

#include "large_gauge.h"

boolean_T Trigger_large_Boost_enabled = 0;

namespace {

using B_T = LARGE_B_T;
using DW_T = LARGE_DW_T;

constexpr LARGE_DIAL_T kDial = {
    &B_T::ValueDouble_le, &B_T::DisplayMin_cj, &B_T::DisplayMax_h, &B_T::NumDec_p3,
    2, {LargeNeedle(&B_T::ValueDouble_os, LARGE_GREY), LargeNeedle(&B_T::RPeakDouble_gcr, LARGE_GREEN)},
    nullptr, false, LARGE_SCALE_SIZE, HORIZONTAL_ALIGNMENT_CENTRE,
    6, {
        LargeTitle(&B_T::vorlix_string_printf_j, 34, 152, 18),
        LargeTitle(&B_T::PressureUnits, 224, 152, 18),  // as the AFR gauge: clear of the title
        LargeCaption("IBOOST", 6, 4, 18),
        LargeFrontText(&B_T::ValueString_brl, 2, 25, 18),  // IBoost position
        LargeRightPeak(&B_T::RPeakValue_a, 140, 20),
        LargeValue(&B_T::ValueString_di),
    },
};

LARGE_SCALE_T m_scale;

}  // namespace

void Trigger_large_Boost(void)
{
    if (!Trigger_large_Boost_enabled)
        return;
    LargeGaugeDrawDial(kDial, &m_scale);
}
