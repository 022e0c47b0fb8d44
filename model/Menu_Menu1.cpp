// The SETTINGS menu.
#include "Menu_Menu1.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "menu.h"
#include "mmi.h"

namespace {

constexpr U32 kRows = 6;

// Rows 0 to 3 pair with the captions set in Update, and row + 1 picks the case in Selected, so a
// moved row must move in all three places.
constexpr const char *kLeftTexts[kRows] = {
    "SPEED UNITS", "PRESSURE UNITS", "TEMP UNITS", "FUEL UNITS", "CALIBRATIONS", "GAUGES",
};

// The next choice of a unit setting 1..last; anything else becomes 1.
void stepUnit(uint8_T &setting, int last)
{
    // Added as int, so a stored 255 gives 256 and wraps to 1 instead of overflowing to 0. With
    // last 3, 2 becomes 3, 3 becomes 1 and 0 becomes 1.
    const int next = setting + 1;
    setting = (uint8_T)(next > last ? 1 : next);
}

}  // namespace

void Menu_Menu1_Enter(void)
{
    MenuCreateNew(kRows, Menu_Menu1_Create);
    MenuSetSelectionCallback(Menu_Menu1_Selected);
}

void Menu_Menu1_Create(void)
{
    for (U32 row = 0; row < kRows; row++)
        MenuSetLeftText(row, kLeftTexts[row]);
    MenuSetTitle("SETTINGS");
}

void Menu_Menu1_Update(void)
{
    // The captions come from the block outputs, not from the settings that Selected steps in the
    // RAM shadow.
    const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    MenuSetRightText(0, S_StringText(b.SpeedUnits));
    MenuSetRightText(1, S_StringText(b.PressureUnits));
    MenuSetRightText(2, S_StringText(b.TempUnits));
    MenuSetRightText(3, S_StringText(b.FuelUnits));
}

void Menu_Menu1_Selected(U32 row)
{
    // Stored for each row, also for the two that only open a menu.
    Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2_f = row + 1;
    EEVariables_T &ee = EEVariables_RAMShadow;
    switch (row + 1) {
    case 1:
        stepUnit(ee.SPEED_UNITS, 3);  // MPH, km/h, Knts
        break;
    case 2:
        stepUnit(ee.PRESSURE_UNITS, 3);  // PSI, kPa, bar
        break;
    case 3:
        stepUnit(ee.TEMP_UNITS, 2);  // *C, *F
        break;
    case 4:
        stepUnit(ee.AF_UNITS, 3);  // AFR, LAMBDA, DESEQ
        break;
    case 5:
        MMIScreenGoto(TORVYN_SCREEN_CAL_MENU);
        break;
    case 6:
        MMIScreenGoto(TORVYN_SCREEN_GAUGE_MENU);
        break;
    default:
        break;
    }
}
