// PLACEHOLDER, to be replaced by the screens' own files (quad, faults, knock,
// system information, splash, settings): the callbacks that the model's
// initialize registers, so that the program links and starts up. They draw
// nothing; the Enter callbacks keep the start-screen bookkeeping and the
// splash hands over to the remembered screen after 2 s, as the real ones do.
#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "mmi.h"
#include "timer_drv.h"

namespace {

// Start-screen bookkeeping of a screen with a remembered number: the first
// of them entered after start-up takes the remembered number over, every
// later entry records its own number.
void rememberScreen(uint8_T number)
{
    const boolean_T first = RAMVariables.START_SCREEN == 255;
    Torvyn_Kolvar_V5z_Subsystem(first);
    Torvyn_Kolvar_V5z_Subsystem1_k(!first, number);
}

}  // namespace

void Screen_QuadScreen_Enter(void) { rememberScreen(1); }
void Screen_QuadScreen_Create(void) {}
void Screen_QuadScreen_Update(void) {}

void Screen_Faults_Enter(void) { rememberScreen(2); }
void Screen_Faults_Create(void) {}
void Screen_Faults_Update(void) {}

void Screen_Knock_Enter(void) { rememberScreen(3); }
void Screen_Knock_Create(void) {}
void Screen_Knock_Update(void) {}

void Screen_SysInfo_Enter(void) { rememberScreen(4); }
void Screen_SysInfo_Create(void) {}
void Screen_SysInfo_Update(void) {}

void Screen_Settings_Enter(void) {}
void Screen_Settings_Create(void) {}
void Screen_Settings_Update(void) {}

void Screen_Splash_Enter(void) {}
void Screen_Splash_Create(void) {}
void Screen_Splash_Update(void)
{
    const uint32_T t = get_uptime_milliseconds();
    if (t <= 2000)
        return;
    RAMVariables.InitScreenChg_Time = t;
    switch (RAMVariables.START_SCREEN) {
    case 1:
        MMIScreenGoto(0);
        break;
    case 2:
        MMIScreenGoto(4);
        break;
    case 3:
        MMIScreenGoto(2);
        break;
    case 4:
        MMIScreenGoto(7);
        break;
    default:
        break;
    }
    RAMVariables.InitScreenChg_Screen = RAMVariables.START_SCREEN;
}
