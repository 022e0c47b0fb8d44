// Longitudinal acceleration on the common dial: running minimum and peak green.
#include "Trigger_large_ACCEL.h"

#include "large_gauge.h"

// Draws one large dial from a constant table: the trigger checks its flag and passes the table and
// its own scale texts to the shared dial routine.
boolean_T Trigger_large_ACCEL_enabled = 0;

namespace {

using B_T = LARGE_B_T;
using DW_T = LARGE_DW_T;

// The counts 2 and 7 must match the needle and text lists behind them. The minimum needle names no
// value member; UnitDelay1_DSTATE_d3 is the state that goes with it, and no other dial should
// share it.
constexpr LARGE_DIAL_T kDial = {
    &B_T::ValueDouble_o0, &B_T::DisplayMin_d, &B_T::DisplayMax_mx, &B_T::NumDec_auv,
    2, {LargeMinimumNeedle(), LargeNeedle(&B_T::RPeakDouble_a4, LARGE_GREEN)},
    &DW_T::UnitDelay1_DSTATE_d3, true, LARGE_SCALE_SIZE, HORIZONTAL_ALIGNMENT_CENTRE,
    7, {
        LargeTitle(&B_T::g_ACCEL_G, 34, 152, 20),
        LargeTitle(&B_T::u_Gs, 199, 152, 20),
        LargeLabel(&B_T::g_Accel_Max, 274, 132),
        LargeLabel(&B_T::g_Decel_Max, 6, 132),
        LargeRightPeak(&B_T::RPeakValue_g4, 110, 17),
        LargePeak(&B_T::LPeakValue_e, 10, 110, 17),
        LargeValue(&B_T::ValueString_mv),
    },
};

LARGE_SCALE_T m_scale;

}  // namespace

void Trigger_large_ACCEL(void)
{
    if (!Trigger_large_ACCEL_enabled)
        return;
    LargeGaugeDrawDial(kDial, &m_scale);
}
