// Side tilt on the common dial: running minimum and peak green.
#include "Trigger_large_FrontLift.h"

#include "large_gauge.h"

// Describes a large dial as constant data and, when enabled, has the shared routine draw it. The
// value and captions bound here are side tilt, whatever the trigger's name suggests.
boolean_T Trigger_large_FrontLift_enabled = 0;

namespace {

using B_T = LARGE_B_T;
using DW_T = LARGE_DW_T;

// The minimum needle needs the state UnitDelay1_DSTATE_kg2. The right peak is placed at x 289 by
// LargeEdgePeak; the left peak has a text but no needle.
constexpr LARGE_DIAL_T kDial = {
    &B_T::ValueDouble_gb, &B_T::DisplayMin_dc, &B_T::DisplayMax_ja, &B_T::NumDec_ho,
    2, {LargeMinimumNeedle(), LargeNeedle(&B_T::RPeakDouble_m, LARGE_GREEN)},
    &DW_T::UnitDelay1_DSTATE_kg2, false, LARGE_SCALE_SIZE, HORIZONTAL_ALIGNMENT_CENTRE,
    7, {
        LargeTitle(&B_T::g_Side_Tilt_Degrees, 34, 152, 20),
        LargeTitle(&B_T::u_Degr, 199, 152, 20),
        LargeLabel(&B_T::g_RightTilt_Max, 261, 132),
        LargeLabel(&B_T::g_LeftTilt_Max, 6, 132),
        LargeEdgePeak(&B_T::RPeakValue_bx, 289, 110, 17),
        LargePeak(&B_T::LPeakValue_k, 10, 110, 17),
        LargeValue(&B_T::ValueString_jbm),
    },
};

LARGE_SCALE_T m_scale;

}  // namespace

void Trigger_large_FrontLift(void)
{
    if (!Trigger_large_FrontLift_enabled)
        return;
    LargeGaugeDrawDial(kDial, &m_scale);
}
