// The previous screen of the rotation.
#include "Trigger_GoToPrevScreen.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"

// Steps the remembered screen number back by one; from 1 it stays at 1.
uint8_T Trigger_GoToPrevScreen_enabled = 0;

void Trigger_GoToPrevScreen(void)
{
    if (!Trigger_GoToPrevScreen_enabled)
        return;
    uint8_T n = (uint8_T)(EEVariables_RAMShadow.CURRENT_SCREEN - 1);
    // A remembered 0 wraps to 255 in the cast and becomes 99.
    if (n > 98)
        n = 99;
    if (n < 1)
        n = 1;
    EEVariables_RAMShadow.CURRENT_SCREEN = n;
    Torvyn_Kolvar_V5z_GotoNextScreen();
}
