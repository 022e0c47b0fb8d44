// Front lift on the common dial: running minimum and peak green; scale texts size 10, left-aligned.
#include "Trigger_large_SideTilt.h"

#include "large_gauge.h"

// Draws a large dial from constant data through the shared routine. The names are crossed with the
// other tilt dial: this one binds the front lift signals.
boolean_T Trigger_large_SideTilt_enabled = 0;

namespace {

using B_T = LARGE_B_T;
using DW_T = LARGE_DW_T;

// The minimum needle relies on the state UnitDelay1_DSTATE_mem. The scale texts use a size and
// alignment of their own instead of LARGE_SCALE_SIZE and centring, which the other large dial
// tables use.
constexpr LARGE_DIAL_T kDial = {
    &B_T::ValueDouble_m5, &B_T::DisplayMin_hn, &B_T::DisplayMax_kn, &B_T::NumDec_h4,
    2, {LargeMinimumNeedle(), LargeNeedle(&B_T::RPeakDouble_lt, LARGE_GREEN)},
    &DW_T::UnitDelay1_DSTATE_mem, false, 10, HORIZONTAL_ALIGNMENT_LEFT,
    7, {
        LargeTitle(&B_T::g_Front_Lift_Degrees, 34, 152, 20),
        LargeTitle(&B_T::u_Degr, 199, 152, 20),
        LargeLabel(&B_T::g_Lift_Max, 261, 132),
        LargeLabel(&B_T::g_Lift_Min, 6, 132),
        LargeEdgePeak(&B_T::RPeakValue_kem, 289, 110, 17),
        LargePeak(&B_T::LPeakValue_f, 10, 110, 17),
        LargeValue(&B_T::ValueString_jd),
    },
};

LARGE_SCALE_T m_scale;

}  // namespace

void Trigger_large_SideTilt(void)
{
    if (!Trigger_large_SideTilt_enabled)
        return;
    LargeGaugeDrawDial(kDial, &m_scale);
}
