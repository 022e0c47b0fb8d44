// The next screen of the rotation quad -> faults -> knock -> system information.
#include "Trigger_GoToNextScreen.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"

uint8_T Trigger_GoToNextScreen_enabled = 0;

void Trigger_GoToNextScreen(void)
{
    if (!Trigger_GoToNextScreen_enabled)
        return;
    uint8_T n = (uint8_T)(EEVariables_RAMShadow.CURRENT_SCREEN + 1);
    const uint8_T last = Torvyn_Kolvar_V5z_ConstB.Width_ir;  // 4 screens in the rotation
    if (n > last)
        n = last;
    EEVariables_RAMShadow.CURRENT_SCREEN = n;
    Torvyn_Kolvar_V5z_GotoNextScreen();
}
