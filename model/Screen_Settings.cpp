// Settings screen.
#include "Screen_Settings.h"

#include "Torvyn_Kolvar_V5z.h"
#include "buttonbar.h"
#include "elements.h"
#include "screen_common.h"

// Shows an empty screen: the key bar slides and times out, and the update only fills the element's
// previous rectangle with 0x0000.
void Screen_Settings_Enter(void)
{
    ScreenEnter(SCREEN_NOT_REMEMBERED, BUTTONBARMODE_VISIBLE_WITH_TIMEOUT);
    ButtonBarSetAnimation(BUTTONBARANIMATION_SLIDE);
}

void Screen_Settings_Create(void) {}

void Screen_Settings_Update(void)
{
    ElementFillPrevRect(Torvyn_Kolvar_V5z_DWork.display_element_DWORK1, 0x0000, LAYER_FRONT);
}
