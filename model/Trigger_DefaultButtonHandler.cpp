// Key handling of the screens of the rotation but the quad screen.
#include "Trigger_DefaultButtonHandler.h"

#include "Torvyn_Kolvar_V5z.h"
#include "Trigger_GoToNextScreen.h"
#include "Trigger_GoToPrevScreen.h"
#include "buttonbar.h"
#include "mmi.h"

uint8_T Trigger_DefaultButtonHandler_enabled = 0;

namespace {

// TRUE on the first call with the key up after a call with it down; the
// memory keeps its level while other screens are current.
bool released(KEYINDEX_T key, ZCSigState &memory)
{
    const bool pressed = ButtonBarIsKeyPressed(key) != FALSE;
    const bool release = !pressed && memory != 0;
    memory = pressed ? 1 : 0;
    return release;
}

}  // namespace

void Trigger_DefaultButtonHandler(void)
{
    if (!Trigger_DefaultButtonHandler_enabled)
        return;
    PrevZCSigStates_Torvyn_Kolvar_V5z &zc = Torvyn_Kolvar_V5z_PrevZCSigState;
    if (released(KEYINDEX_2, zc.GotoNextScreen1_Trig_ZCE))
        Trigger_GoToNextScreen();
    if (released(KEYINDEX_1, zc.GotoPrevScreen_Trig_ZCE))
        Trigger_GoToPrevScreen();
    if (released(KEYINDEX_4, zc.SettingsScreen2_Trig_ZCE))
        MMIScreenGoto(TORVYN_SCREEN_MAIN_MENU);
}
