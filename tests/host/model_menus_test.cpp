// The model's menus on the started program: key sequences through SETTINGS,
// CALIBRATIONS and GAUGE SETTINGS, and what the menus show.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "gfxcore_screen.h"
#include "mmi.h"
#include "model_unit_fixture.h"

namespace {

// Drives the settings, calibration and gauge menus of the started model with key presses, then
// checks the current screen, the settings in EEVariables_RAMShadow and the number of the row
// selected last. The fixture opens system information first, so that leaving a menu with the back
// key has a known target. TaskTexts takes the place of the 5 ms task: it derives the captions and
// profile figures from the settings, so it has to run after a setting has changed. The last test
// compares the drawn menus with reference pictures.
constexpr U32 kGaugeMenu = 1, kSysInfo = 7, kMainMenu = 5, kCalMenu = 6;

// Keys of a menu page.
constexpr KEYINDEX_T kUp = KEYINDEX_1, kDown = KEYINDEX_2, kMinus = KEYINDEX_3, kSelect = KEYINDEX_4,
                     kBack = KEYINDEX_5;

// A constant caption as the 5 ms task points the unit texts at.
struct Caption {
    // Copies at most 15 characters; the zeroed buf supplies the terminator. The length in desc
    // counts that terminator, so "MPH" gives 4, and it is taken from the whole text, so a caption
    // must stay within 15 characters for the two to agree. desc points into this same object: a
    // copied Caption would still point at the buffer of the one it was copied from.
    explicit Caption(const char *text)
    {
        strncpy(buf, text, sizeof buf - 1);
        desc = {(uint32_T)strlen(text) + 1, buf};
    }
    char buf[16] = {};
    S_String desc;
};

class ModelMenus : public ModelUnitTest {
  protected:
    void SetUp() override
    {
        ModelUnitTest::SetUp();
        Start();
        MMIScreenGoto(kSysInfo);  // the menus go back to where they were opened
        Passes(1);
    }

    // The unit captions and the profile figures, as the 5 ms task sets them.
    void TaskTexts()
    {
        const EEVariables_T &ee = EEVariables_RAMShadow;
        BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
        // The conditions within a group exclude each other, so at most one call per unit text has
        // a true condition. With SPEED_UNITS 2 that is the km/h call; with a value such as 255 all
        // three are false.
        Torvyn_Kolvar_V5z_AF(ee.SPEED_UNITS == 1, &mph.desc, &b.SpeedUnits);
        Torvyn_Kolvar_V5z_AF(ee.SPEED_UNITS == 2, &kmh.desc, &b.SpeedUnits);
        Torvyn_Kolvar_V5z_AF(ee.SPEED_UNITS == 3, &knots.desc, &b.SpeedUnits);
        Torvyn_Kolvar_V5z_AF(ee.PRESSURE_UNITS == 1, &psi.desc, &b.PressureUnits);
        Torvyn_Kolvar_V5z_AF(ee.PRESSURE_UNITS == 2, &kpa.desc, &b.PressureUnits);
        Torvyn_Kolvar_V5z_AF(ee.PRESSURE_UNITS == 3, &bar.desc, &b.PressureUnits);
        Torvyn_Kolvar_V5z_AF(ee.TEMP_UNITS == 1, &celsius.desc, &b.TempUnits);
        Torvyn_Kolvar_V5z_AF(ee.TEMP_UNITS == 2, &fahrenheit.desc, &b.TempUnits);
        Torvyn_Kolvar_V5z_AF(ee.AF_UNITS == 1, &afr.desc, &b.FuelUnits);
        Torvyn_Kolvar_V5z_AF(ee.AF_UNITS == 2, &lambda.desc, &b.FuelUnits);
        Torvyn_Kolvar_V5z_AF(ee.AF_UNITS == 3, &deseq.desc, &b.FuelUnits);
        b.ID_j = ee.USER_PROFILE;
        // Profiles count from 1 and the array from 0, so profile 3 reads element 2. The range test
        // comes first and keeps a profile of 0 or 255 from indexing outside the array; the count
        // is then 15.
        b.ProfileGaugeCount = ee.USER_PROFILE >= 1 && ee.USER_PROFILE <= 3
                                  ? ee.PROFILE_GAUGE_COUNT[ee.USER_PROFILE - 1]
                                  : 15;
    }

    // Members and not locals of TaskTexts, because their addresses are handed out and must stay
    // valid after it returns.
    Caption mph{"MPH"}, kmh{"km/h"}, knots{"Knts"}, psi{"PSI"}, kpa{"kPa"}, bar{"bar"}, celsius{"*C"},
        fahrenheit{"*F"}, afr{"AFR"}, lambda{"LAMBDA"}, deseq{"DESEQ"};
};

}  // namespace

TEST_F(ModelMenus, SettingsKeySequence)
{
    struct Step {
        KEYINDEX_T key;
        U32 screen;           // current afterwards
        uint8_T speed, pressure, temp, fuel;
        // Counts rows from 1 and changes on a select, not on a cursor move: after SPEED UNITS it
        // stays 1 through kDown and becomes 2 when PRESSURE UNITS is selected.
        uint32_T item;        // vorlix_sfun_screen_def_o2_f
    };
    MMIScreenGoto(kMainMenu);
    Passes(1);
    // The steps build on one another: a row gives the complete state after its key, including what
    // earlier keys changed, so a step put in or taken out shifts the rows that follow. The speed
    // choice, for instance, runs 1, 2, 3 and back to 1 before the cursor first moves.
    const Step steps[] = {
        {kSelect, kMainMenu, 2, 1, 1, 1, 1},  // SPEED UNITS: MPH -> km/h
        {kSelect, kMainMenu, 3, 1, 1, 1, 1},  // -> Knts
        {kSelect, kMainMenu, 1, 1, 1, 1, 1},  // -> MPH
        {kDown, kMainMenu, 1, 1, 1, 1, 1},
        {kSelect, kMainMenu, 1, 2, 1, 1, 2},  // PRESSURE UNITS -> kPa
        {kDown, kMainMenu, 1, 2, 1, 1, 2},
        {kSelect, kMainMenu, 1, 2, 2, 1, 3},  // TEMP UNITS -> *F
        {kSelect, kMainMenu, 1, 2, 1, 1, 3},  // -> *C
        {kDown, kMainMenu, 1, 2, 1, 1, 3},
        {kSelect, kMainMenu, 1, 2, 1, 2, 4},  // FUEL UNITS -> LAMBDA
        {kMinus, kMainMenu, 1, 2, 1, 2, 4},   // the blank key does nothing
        {kDown, kMainMenu, 1, 2, 1, 2, 4},
        {kSelect, kCalMenu, 1, 2, 1, 2, 5},   // CALIBRATIONS
        {kBack, kMainMenu, 1, 2, 1, 2, 5},    // back: SETTINGS again, from its first row
        {kUp, kMainMenu, 1, 2, 1, 2, 5},      // up from the first row: the last, GAUGES
        {kSelect, kGaugeMenu, 1, 2, 1, 2, 6},
        {kBack, kMainMenu, 1, 2, 1, 2, 6},
        {kBack, kSysInfo, 1, 2, 1, 2, 6},     // back from SETTINGS: where it was opened
    };
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << n++);
        Press(s.key);
        TaskTexts();
        const EEVariables_T &ee = EEVariables_RAMShadow;
        EXPECT_EQ(MMIGetScreenIdCurrent(), s.screen);
        EXPECT_EQ(ee.SPEED_UNITS, s.speed);
        EXPECT_EQ(ee.PRESSURE_UNITS, s.pressure);
        EXPECT_EQ(ee.TEMP_UNITS, s.temp);
        EXPECT_EQ(ee.AF_UNITS, s.fuel);
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2_f, s.item);
    }
}

TEST_F(ModelMenus, UnitSettingsOutOfRangeStepToTheFirstChoice)
{
    MMIScreenGoto(kMainMenu);
    Passes(1);
    struct Case {
        int row;
        // A pointer to member lets one table and one loop cover four different settings.
        uint8_T EEVariables_T::*setting;
        uint8_T start, after;
    } const cases[] = {
        {0, &EEVariables_T::SPEED_UNITS, 0, 1},     {0, &EEVariables_T::SPEED_UNITS, 255, 1},
        {1, &EEVariables_T::PRESSURE_UNITS, 4, 1},  {2, &EEVariables_T::TEMP_UNITS, 7, 1},
        {2, &EEVariables_T::TEMP_UNITS, 2, 1},      {3, &EEVariables_T::AF_UNITS, 200, 1},
    };
    for (const Case &c : cases) {
        EEVariables_RAMShadow.*c.setting = c.start;
        // Leaving and reopening the menu puts the cursor back on the first row. Without it the
        // kDown presses below would count from the row of the previous case; TEMP UNITS, row 2
        // here, needs exactly two of them.
        MMIScreenGoto(kSysInfo);
        MMIScreenGoto(kMainMenu);  // from its first row again
        Passes(1);
        for (int r = 0; r < c.row; r++)
            Press(kDown);
        Press(kSelect);
        EXPECT_EQ(EEVariables_RAMShadow.*c.setting, c.after) << "row " << c.row << " from " << (int)c.start;
    }
}

TEST_F(ModelMenus, CalibrationsAndGaugeSettingsStoreTheSelectedRow)
{
    struct Step {
        KEYINDEX_T key;
        uint32_T item;
    };
    MMIScreenGoto(kCalMenu);
    Passes(1);
    // The cursor starts on row 1, and two downs bring it to 3, which the select reports. Three ups
    // then pass 2 and 1 and wrap round to 4, the last row.
    const Step cal[] = {{kSelect, 1}, {kDown, 1}, {kDown, 1}, {kSelect, 3}, {kUp, 3}, {kUp, 3}, {kUp, 3}, {kSelect, 4}};
    for (const Step &s : cal) {
        Press(s.key);
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2_o, s.item);
        EXPECT_EQ(MMIGetScreenIdCurrent(), kCalMenu);
    }
    EXPECT_EQ(EEVariables_RAMShadow.BoostControl, EEVariables_DEFAULT.BoostControl) << "the values change in the 5 ms task";

    MMIScreenGoto(kGaugeMenu);
    Passes(1);
    const Step gauge[] = {{kDown, 0}, {kDown, 0}, {kSelect, 3}, {kDown, 3}, {kSelect, 4}, {kDown, 4}, {kSelect, 1}};
    // Cleared after the menu is open, so the 0 expected after the first two downs shows that
    // moving the cursor stores nothing. The selects then report rows 3 and 4, and one more down
    // wraps from 4 to 1.
    Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2 = 0;
    for (const Step &s : gauge) {
        Press(s.key);
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2, s.item);
        EXPECT_EQ(MMIGetScreenIdCurrent(), kGaugeMenu);
    }
}

TEST_F(ModelMenus, MenusShowTheCurrentChoices)
{
    struct Shot {
        U32 screen;
        const char *reference;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*settings)(EEVariables_T &ee);
    } const shots[] = {
        {kMainMenu, "model_menu_settings", [](EEVariables_T &ee) { ee.SPEED_UNITS = 2, ee.TEMP_UNITS = 2; }},
        {kCalMenu, "model_menu_calibrations", [](EEVariables_T &ee) { ee.BoostControl = 5, ee.ALT_TIRE = 1; }},
        {kGaugeMenu, "model_menu_gauges",
         [](EEVariables_T &ee) { ee.USER_PROFILE = 3, ee.PROFILE_GAUGE_COUNT[2] = 7; }},
        // settings a calibration tool may have written: shown as they are
        {kCalMenu, "model_menu_calibrations_bad", [](EEVariables_T &ee) { ee.BoostControl = 255, ee.ALT_TIRE = 9; }},
        {kGaugeMenu, "model_menu_gauges_bad", [](EEVariables_T &ee) { ee.USER_PROFILE = 255; }},
    };
    for (const Shot &s : shots) {
        // Starts from the defaults again, so that a shot does not inherit the settings of the one
        // before, such as the out-of-range ones.
        EEVariables_RAMShadow = EEVariables_DEFAULT;
        s.settings(EEVariables_RAMShadow);
        // Runs before the menu opens, so that its first drawing already has the captions and the
        // gauge count of these settings.
        TaskTexts();
        MMIScreenGoto(s.screen);
        Passes(3);
        EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), s.reference));
        MMIScreenGoto(kSysInfo);
    }
}
