// Tachometer: face image_rb5k_, a fixed scale of 0 to 9000, three needles
// from (151, 137): the rev limit and the peak in 0x37E0, then the engine
// speed; the speed, two-step and rev-limit texts; the status.
#include "Trigger_large_rpm.h"

#include "Torvyn_Kolvar_V5z.h"
#include "dial_needle.h"
#include "images.h"
#include "large_gauge.h"

boolean_T Trigger_large_rpm_enabled = 0;

namespace {

constexpr real_T kMin = 0.0, kMax = 9000.0;  // rev/min
constexpr real_T kPivotX = 151.0, kPivotY = 137.0;
constexpr U16 kMarkColour = 0x37E0;

void needle(DIAL_POINT_T tip, U16 colour)
{
    LargeGaugeNeedle(kPivotX, kPivotY, tip, colour);
}

}  // namespace

void Trigger_large_rpm(void)
{
    if (!Trigger_large_rpm_enabled)
        return;
    const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    const real_T v = b.ValueDouble_km;

    LargeGaugeImage(0, 0, &image_rb5k_, ALPHA_OVERWRITE, LAYER1);

    needle(DialNeedleTip(DIAL_TACHO, kPivotX, kPivotY, b.ValueDouble_er, kMin, kMax), kMarkColour);  // rev limit
    needle(DialNeedleTip(DIAL_TACHO, kPivotX, kPivotY, b.RPeakDouble_mz, kMin, kMax), kMarkColour);  // peak
    needle(DialNeedleTip(DIAL_TACHO, kPivotX, kPivotY, v, kMin, kMax), DialValueColour(v, kMin, kMax));

    LargeGaugeText(265, 174, b.ValueString_do, 60, HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP, LARGE_YELLOW,
                   LAYER2);
    LargeGaugeText(2, 45, b.ValueString_cs, 12, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, LARGE_CAPTION,
                   LAYER2);  // two-step input
    LargeGaugeText(245, 155, b.ValueString_ar, 12, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, LARGE_CAPTION,
                   LAYER2);  // rev limit

    LargeGaugeDrawStatus();
}
