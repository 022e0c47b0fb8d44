// Oil pressure on the common dial: peak green.
#include "Trigger_large_PFuelPress.h"

#include "large_gauge.h"

// Passes one constant dial table to the shared routine while enabled. It shows oil pressure,
// although the trigger is named after fuel pressure.
boolean_T Trigger_large_PFuelPress_enabled = 0;

namespace {

using B_T = LARGE_B_T;
using DW_T = LARGE_DW_T;

// One needle and four texts, as the counts say. The peak is shown twice, as the green needle and
// as the text at x 270.
constexpr LARGE_DIAL_T kDial = {
    &B_T::ValueDouble_lu, &B_T::DisplayMin_m, &B_T::DisplayMax_k1, &B_T::NumDec_fl,
    1, {LargeNeedle(&B_T::RPeakDouble_ej, LARGE_GREEN)},
    nullptr, false, LARGE_SCALE_SIZE, HORIZONTAL_ALIGNMENT_CENTRE,
    4, {
        LargeTitle(&B_T::g_OilPressure, 34, 152, 18),
        LargeTitle(&B_T::PressureUnits, 199, 152, 18),
        LargePeak(&B_T::RPeakValue_eg, 270, 140, 20),
        LargeValue(&B_T::ValueString_ch),
    },
};

LARGE_SCALE_T m_scale;

}  // namespace

void Trigger_large_PFuelPress(void)
{
    if (!Trigger_large_PFuelPress_enabled)
        return;
    LargeGaugeDrawDial(kDial, &m_scale);
}
