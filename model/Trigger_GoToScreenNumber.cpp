// Opens the screen that the remembered screen number names.
#include "Trigger_GoToScreenNumber.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "mmi.h"

uint8_T Trigger_GoToScreenNumber_enabled = 0;

void Trigger_GoToScreenNumber(void)
{
    if (!Trigger_GoToScreenNumber_enabled)
        return;
    const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    screen_ref id;
    switch (EEVariables_RAMShadow.CURRENT_SCREEN) {
    case 2:
        id = b.Faults;
        break;
    case 3:
        id = b.Knock;
        break;
    case 4:
        id = b.SysInfo;
        break;
    default:  // 1, and any number outside the rotation
        id = b.QuadsScreen;
        break;
    }
    // The screen's Enter writes its own number again.
    MMIScreenGoto(id);
}
