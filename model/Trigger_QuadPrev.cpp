// The previous page of the quad screen.
#include "Trigger_QuadPrev.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"

uint8_T Trigger_QuadPrev_enabled = 0;

namespace {
constexpr int kMaxPages = 15;  // pages a profile holds
}

void Trigger_QuadPrev(void)
{
    if (!Trigger_QuadPrev_enabled)
        return;
    int x = (int)Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN - 1;
    if (x <= 0)
        return;
    // From a page beyond what a profile holds (a bad setting) to its last.
    if (x > kMaxPages)
        x = kMaxPages;
    EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = (uint8_T)x;
}
