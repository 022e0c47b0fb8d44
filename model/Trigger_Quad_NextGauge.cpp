// Gauge editor: the selected slot's gauge code one gauge forward.
#include "Trigger_Quad_NextGauge.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"

uint8_T Trigger_Quad_NextGauge_enabled = 0;

namespace {

constexpr uint8_T kLastType = 3;

// Gauges of a type: 69 quad gauges and tiles, one double-wide, one
// double-tall, ten large gauges; any other type has none.
uint32_T gaugeCount(uint8_T type)
{
    const ConstBlockIO_Torvyn_Kolvar_V5z &c = Torvyn_Kolvar_V5z_ConstB;
    switch (type) {
    case 0:
        return c.Width_j;
    case 1:
        return c.Width1;
    case 2:
        return c.Width2;
    case 3:
        return c.Width3;
    default:
        return 0;
    }
}

}  // namespace

void Trigger_Quad_NextGauge(void)
{
    if (!Trigger_Quad_NextGauge_enabled)
        return;
    const uint8_T t = RAMVariables.SelectedGaugeType;
    const uint8_T i = RAMVariables.SelectedGaugeIndex;
    uint8_T nt, ni;
    if ((uint32_T)i + 1 >= gaugeCount(t)) {
        nt = (uint8_T)(t + 1);
        if (nt > kLastType)
            nt = 0;
        ni = 0;
    } else {
        nt = t;
        ni = (uint8_T)(i + 1);
    }
    Torvyn_Kolvar_V5z_StoreSelectedGauge(nt, ni);
}
