// The next page of the quad screen.
#include "Trigger_QuadNext.h"

#include "Torvyn_Kolvar_V5z.h"
#include "Trigger_GoToNextScreen.h"
#include "data.h"

uint8_T Trigger_QuadNext_enabled = 0;

// A page above 15 shows page 15's codes: the slot codes clamp the page row
// where they read it, so the page itself is not capped here.
void Trigger_QuadNext(void)
{
    if (!Trigger_QuadNext_enabled)
        return;
    const int next = (int)Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN + 1;
    if (next <= (int)Torvyn_Kolvar_V5z_B.ProfileGaugeCount)
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = (uint8_T)next;
    else if (!RAMVariables.EditMode)
        Trigger_GoToNextScreen();
}
