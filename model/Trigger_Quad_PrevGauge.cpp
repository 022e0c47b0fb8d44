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
    Torvyn_Kolvar_V5z_StoreSelectedGauge(nt, ni);
}
