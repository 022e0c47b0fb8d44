// The previous page of the quad screen.
#include "Trigger_QuadPrev.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"

uint8_T Trigger_QuadPrev_enabled = 0;

void Trigger_QuadPrev(void)
{
    if (!Trigger_QuadPrev_enabled)
        return;
    const int x = (int)Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN - 1;
    if (x > 0)
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = (uint8_T)x;
}
