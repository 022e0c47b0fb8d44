// Main fuel pressure on the common dial: a green needle at the constant 0.0.
#include "Trigger_large_OilPress.h"

#include "large_gauge.h"

// Draws a large dial through the shared routine from a constant table. The bound value and title
// are fuel pressure, not the oil pressure of the trigger's name.
boolean_T Trigger_large_OilPress_enabled = 0;

namespace {

using B_T = LARGE_B_T;
using DW_T = LARGE_DW_T;

// The single needle of this list reads no signal, and no minimum is kept, hence the null state.
constexpr LARGE_DIAL_T kDial = {
    &B_T::ValueDouble_i1, &B_T::DisplayMin_jo, &B_T::DisplayMax_e3, &B_T::NumDec_fu,
    1, {LargeZeroNeedle(LARGE_GREEN)},
    nullptr, false, LARGE_SCALE_SIZE, HORIZONTAL_ALIGNMENT_CENTRE,
    3, {
        LargeTitle(&B_T::g_FuelPressure, 34, 152, 18),
        LargeTitle(&B_T::PressureUnits, 199, 152, 18),
        LargeValue(&B_T::ValueString_n),
    },
};

LARGE_SCALE_T m_scale;

}  // namespace

void Trigger_large_OilPress(void)
{
    if (!Trigger_large_OilPress_enabled)
        return;
    LargeGaugeDrawDial(kDial, &m_scale);
}
