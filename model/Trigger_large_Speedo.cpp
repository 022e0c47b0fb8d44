// Speedometer: face image_5qU4m, three needles from (160, 120) over the
// non-driven wheel speed's scale: the cruise set point and the peak in
// 0xFCC6, then the speed itself; the speed and cruise texts; the status.
#include "Trigger_large_Speedo.h"

#include "Torvyn_Kolvar_V5z.h"
#include "dial_needle.h"
#include "images.h"
#include "large_gauge.h"

boolean_T Trigger_large_Speedo_enabled = 0;

namespace {

constexpr S32 kFaceX = 40, kFaceY = 0;
constexpr real_T kPivotX = 160.0, kPivotY = 120.0;
constexpr U16 kMarkColour = 0xFCC6;

void needle(DIAL_POINT_T tip, U16 colour)
{
    LargeGaugeNeedle(kPivotX, kPivotY, tip, colour);
}

}  // namespace

void Trigger_large_Speedo(void)
{
    if (!Trigger_large_Speedo_enabled)
        return;
    const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    const real_T m = b.DisplayMin_nsv;
    const real_T M = b.DisplayMax_c1;
    const real_T v = b.ValueDouble_gq;

    LargeGaugeImage(kFaceX, kFaceY, &image_5qU4m, ALPHA_OVERWRITE, LAYER1);

    needle(DialNeedleTip(DIAL_SPEEDO, kPivotX, kPivotY, b.ValueDouble_f3, m, M), kMarkColour);  // cruise set point
    needle(DialNeedleTip(DIAL_SPEEDO, kPivotX, kPivotY, b.RPeakDouble_lw, m, M), kMarkColour);  // peak
    needle(DialNeedleTip(DIAL_SPEEDO, kPivotX, kPivotY, v, m, M), DialValueColour(v, m, M));

    LargeGaugeText(185, 183, b.ValueString_e3, 40, HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP, LARGE_YELLOW,
                   LAYER2);
    LargeGaugeText(150, 155, b.ValueString_jb, 16, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, LARGE_CAPTION,
                   LAYER2);

    LargeGaugeDrawStatus();
}
