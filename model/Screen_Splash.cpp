// Splash screen.
#include "Screen_Splash.h"

#include <cstdio>

#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "data.h"
#include "elements.h"
#include "images.h"
#include "mmi.h"
#include "outimage.h"
#include "timer_drv.h"
#include "ttfonts.h"

namespace {

constexpr U32 kSplashMs = 2000;

// Screen-manager id of each remembered screen number 1..4.
constexpr U32 kScreenOfNumber[5] = {SCREENID_INVALID, TORVYN_SCREEN_QUAD, TORVYN_SCREEN_FAULTS, TORVYN_SCREEN_KNOCK,
                                     TORVYN_SCREEN_SYSINFO};

}  // namespace

void Screen_Splash_Enter(void) {}

void Screen_Splash_Create(void)
{
    // From x 1: column 0 keeps what it held, the last column falls off.
    outimageEx(1, 0, &image_OPL9y, 100, ALPHA_INVARIANT, LAYER_BACK);

    // A reference, so the version is printed into the shared text itself; size - 1 bounds the
    // write, and a longer text is cut.
    S_String &version = s38476__0002;
    snprintf(version.string, version.size - 1, "v%02.2f", TORVYN_DISPLAY_SW_VERSION);
    outtextxyExEle(ELEMENTID_INVALID, 300, 210, version.string, FONT_INDEX_TTPLAIN, 10, HORIZONTAL_ALIGNMENT_RIGHT,
                   VERTICAL_ALIGNMENT_TOP, 1, 0xFF9B, 100, LAYER_BACK);
}

void Screen_Splash_Update(void)
{
    // The time counts from start-up, not from entering this screen: an update at 2000 ms still
    // waits, one at 2001 ms hands over.
    const U32 t = get_uptime_milliseconds();
    if (t <= kSplashMs)
        return;
    RAMVariables.InitScreenChg_Time = t;
    const uint8_T number = RAMVariables.START_SCREEN;
    // The range check also keeps the table index within its five entries. For 0 or 5 no screen
    // opens, yet time and number are still recorded.
    if (number >= 1 && number <= 4)
        MMIScreenGoto(kScreenOfNumber[number]);
    RAMVariables.InitScreenChg_Screen = number;
}
