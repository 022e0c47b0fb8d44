// The CALIBRATIONS menu.
#include "Menu_CalMenu.h"

#include <cstdio>

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "menu.h"
#include "screen_common.h"

namespace {

constexpr U32 kRows = 4;

// The row order is shared: the values in Update and the row number stored by Selected follow it,
// so a moved row must move in both.
constexpr const char *kLeftTexts[kRows] = {
    "BOOST CONTROL", "TRACTION CONTROL", "HIGH OCTANE", "ALTERNATE TIRE",
};

// Right texts, 7 bytes each.
char m_rightText[kRows][7];
S_String m_right[kRows] = {
    {sizeof m_rightText[0], m_rightText[0]},
    {sizeof m_rightText[1], m_rightText[1]},
    {sizeof m_rightText[2], m_rightText[2]},
    {sizeof m_rightText[3], m_rightText[3]},
};

}  // namespace

void Menu_CalMenu_Enter(void)
{
    MenuCreateNew(kRows, Menu_CalMenu_Create);
    MenuSetSelectionCallback(Menu_CalMenu_Selected);
}

void Menu_CalMenu_Create(void)
{
    for (U32 row = 0; row < kRows; row++)
        MenuSetLeftText(row, kLeftTexts[row]);
    MenuSetTitle("CALIBRATIONS");
}

void Menu_CalMenu_Update(void)
{
    const EEVariables_T &ee = EEVariables_RAMShadow;
    const uint8_T values[kRows] = {ee.BoostControl, ee.TractionControl, ee.HighOctane, ee.ALT_TIRE};
    for (U32 row = 0; row < kRows; row++) {
        // The limit size - 1 is 6, terminator included, so five characters fit; a uint8_T needs at
        // most three, as in "255".
        snprintf(m_right[row].string, m_right[row].size - 1, "%i", (int)values[row]);
        MenuSetRightText(row, m_right[row].string);
    }
    ScreenMenuStepKeys();
}

void Menu_CalMenu_Selected(U32 row)
{
    // Counted from one: row 0, BOOST CONTROL, stores 1 and row 3, ALTERNATE TIRE, stores 4. The
    // setting itself is not touched here.
    Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2_o = row + 1;
}
