// The next page of the quad screen.
#include "Trigger_QuadNext.h"

#include "Torvyn_Kolvar_V5z.h"
#include "Trigger_GoToNextScreen.h"
#include "data.h"

uint8_T Trigger_QuadNext_enabled = 0;

namespace {
constexpr int kMaxPages = 15;  // pages a profile holds
}

void Trigger_QuadNext(void)
{
    if (!Trigger_QuadNext_enabled)
        return;
    const int next = (int)Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN + 1;
    // A page count above what a profile holds (a bad setting) ends at its
    // last page.
    int count = Torvyn_Kolvar_V5z_B.ProfileGaugeCount;
    if (count > kMaxPages)
        count = kMaxPages;
    if (next <= count)
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = (uint8_T)next;
    else if (!RAMVariables.EditMode)
        Trigger_GoToNextScreen();
}
