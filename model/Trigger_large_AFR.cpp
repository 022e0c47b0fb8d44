// Air-fuel ratio 1 on the common dial: target AFR grey, peak green.
#include "Trigger_large_AFR.h"

#include "large_gauge.h"

// Binds the signals of one large dial in a constant table and leaves the drawing to the shared
// dial routine, once the flag allows it.
boolean_T Trigger_large_AFR_enabled = 0;

namespace {

using B_T = LARGE_B_T;
using DW_T = LARGE_DW_T;

// With no minimum needle in the list, the state pointer is null. The peak appears only as a
// needle, without a peak text. ValueString_jo is the same member that the double-wide panel
// prints.
constexpr LARGE_DIAL_T kDial = {
    &B_T::ValueDouble, &B_T::DisplayMin, &B_T::DisplayMax, &B_T::NumDec_hn,
    2, {LargeNeedle(&B_T::ValueDouble_oz, LARGE_GREY), LargeNeedle(&B_T::RPeakDouble, LARGE_GREEN)},
    nullptr, false, LARGE_SCALE_SIZE, HORIZONTAL_ALIGNMENT_CENTRE,
    5, {
        LargeTitle(&B_T::vorlix_string_printf_m, 34, 152, 18),
        LargeTitle(&B_T::FuelUnits, 224, 152, 18),
        LargeCaption("O2 Mult A", 6, 4, 16),
        LargeFrontText(&B_T::ValueString_jo, 2, 25, 18),  // O2 fuel multiplier A
        LargeValue(&B_T::ValueString_f),
    },
};

LARGE_SCALE_T m_scale;

}  // namespace

void Trigger_large_AFR(void)
{
    if (!Trigger_large_AFR_enabled)
        return;
    LargeGaugeDrawDial(kDial, &m_scale);
}
