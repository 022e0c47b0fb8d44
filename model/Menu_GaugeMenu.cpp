// The GAUGE SETTINGS menu.
#include "Menu_GaugeMenu.h"

#include <cstdio>

#include "Torvyn_Kolvar_V5z.h"
#include "menu.h"
#include "screen_common.h"

namespace {

constexpr U32 kRows = 4;

constexpr const char *kLeftTexts[kRows] = {
    "PROFILE", "GAUGE SCREEN COUNT", "EDIT GAUGES", "RESET TO DEFAULT",
};

// Right texts of rows 0 and 1. Row 0 has room for "USER 255" (written with
// the limit size - 1), so that no profile number is cut off.
char m_profileText[10];
char m_countText[7];
S_String m_profile = {sizeof m_profileText, m_profileText};
S_String m_count = {sizeof m_countText, m_countText};

}  // namespace

void Menu_GaugeMenu_Enter(void)
{
    MenuCreateNew(kRows, Menu_GaugeMenu_Create);
    MenuSetSelectionCallback(Menu_GaugeMenu_Selected);
}

void Menu_GaugeMenu_Create(void)
{
    for (U32 row = 0; row < kRows; row++)
        MenuSetLeftText(row, kLeftTexts[row]);
    MenuSetTitle("GAUGE SETTINGS");
}

void Menu_GaugeMenu_Update(void)
{
    const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    snprintf(m_profile.string, m_profile.size - 1, "USER %i", (int)b.ID_j);
    MenuSetRightText(0, m_profile.string);
    snprintf(m_count.string, m_count.size - 1, "%i", (int)b.ProfileGaugeCount);
    MenuSetRightText(1, m_count.string);
    ScreenMenuStepKeys();
}

void Menu_GaugeMenu_Selected(U32 row)
{
    Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2 = row + 1;
}
