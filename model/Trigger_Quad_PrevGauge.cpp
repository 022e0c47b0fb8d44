// Gauge editor: the selected slot's gauge code one gauge back.
#include "Trigger_Quad_PrevGauge.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"

uint8_T Trigger_Quad_PrevGauge_enabled = 0;

namespace {
constexpr uint8_T kLastType = 3;
}

void Trigger_Quad_PrevGauge(void)
{
    if (!Trigger_Quad_PrevGauge_enabled)
        return;
    const uint8_T t = RAMVariables.SelectedGaugeType;
    const uint8_T i = RAMVariables.SelectedGaugeIndex;
    uint8_T nt, ni;
    if (i == 0) {
        nt = (uint8_T)(t - 1);  // type 0 wraps to 255 and so stays 0
        if (nt > kLastType)
            nt = 0;
        ni = 0;
    } else {
        nt = t;
        ni = (uint8_T)(i - 1);
    }
    const uint16_T code = (uint16_T)(nt * 256 + ni);
    const uint8_T profile = EEVariables_RAMShadow.USER_PROFILE;
    Torvyn_Kolvar_V5z_Profile1(profile == 1, code);
    Torvyn_Kolvar_V5z_Profile2(profile == 2, code);
    Torvyn_Kolvar_V5z_Profile3(profile == 3, code);
    RAMVariables.SelectedGaugeType = nt;
    RAMVariables.SelectedGaugeIndex = ni;
}
