// Keys per screen of the 5 ms task on the started program: the key bar
// samples the keys in a main-loop pass, then the task runs, as on the unit.
// The hold timers read a clock that the tests move.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Timer_7Je7r.h"
#include "Timer_7Je7r_keys.h"
#include "Torvyn_Kolvar_V5z.h"
#include "Trigger_QuadNext.h"
#include "Trigger_QuadPrev.h"
#include "Trigger_Quad_NextGauge.h"
#include "Trigger_Quad_PrevGauge.h"
#include "data.h"
#include "mmi.h"
#include "model_unit_fixture.h"

namespace {

constexpr U32 kQuad = 0, kGaugeMenu = 1, kKnock = 2, kSettings = 3, kFaults = 4, kMainMenu = 5, kCalMenu = 6,
              kSysInfo = 7, kSplash = 8;

// Key indices by their roles on the quad screen and the menus.
constexpr KEYINDEX_T kKey0 = KEYINDEX_1, kKey1 = KEYINDEX_2, kKey2 = KEYINDEX_3, kKey3 = KEYINDEX_4,
                     kKey4 = KEYINDEX_5;

uint32_T g_now = 0;
uint32_T testClock(void)
{
    return g_now;
}

class TaskKeys : public ModelUnitTest {
  protected:
    void SetUp() override
    {
        ModelUnitTest::SetUp();
        Start();
        Timer_7Je7r_SetClock(testClock);
        g_now = 5000000;
        RAMVariables.START_SCREEN = 0;  // the splash screen stays until a key
        EEVariables_T &ee = EEVariables_RAMShadow;
        ee.USER_PROFILE = 1;
        ee.PROFILE_GAUGE_COUNT[0] = 3;
        ee.CURRENT_QUAD_SCREEN = 1;
        // the quad navigation triggers as at the program's start
        Trigger_QuadNext_enabled = Trigger_QuadPrev_enabled = 0;
        Trigger_Quad_NextGauge_enabled = Trigger_Quad_PrevGauge_enabled = 0;
        Run();  // the first run enters the splash screen again
        ASSERT_EQ(MMIGetScreenIdCurrent(), kSplash);
    }
    void TearDown() override
    {
        Timer_7Je7r_SetClock(nullptr);
        ModelUnitTest::TearDown();
    }

    // One task run, ms after the last one.
    void Run(uint32_T ms = 10)
    {
        g_now += ms;
        Timer_7Je7r();
    }
    // The screen current, shown by a pass (its Create registers its keys).
    void Show(U32 id)
    {
        MMIScreenGoto(id);
        Passes(2);
        Run();
    }
    // The key's new level reaches the key bar in a pass; then a task run.
    void Key(KEYINDEX_T key, bool down, uint32_T ms = 10)
    {
        SetKey(key, down);
        Passes(1);
        Run(ms);
    }
    void Click(KEYINDEX_T key)
    {
        Key(key, true);
        Key(key, false);
    }
    // The key held down for ms (runs every 10 ms), not released.
    void HoldFor(KEYINDEX_T key, uint32_T ms)
    {
        Key(key, true);
        for (uint32_T t = 0; t < ms; t += 10)
            Run();
    }
    U32 Screen() { return MMIGetScreenIdCurrent(); }
};

}  // namespace

TEST_F(TaskKeys, QuadPagesByReleaseAndTheNextScreenAfterTheLast)
{
    struct Case {
        uint8_T page;
        KEYINDEX_T key;
        uint8_T pageAfter;
        U32 screen;
    } const cases[] = {
        {1, kKey1, 2, kQuad},
        {2, kKey1, 3, kQuad},
        {3, kKey1, 3, kFaults},  // past the last of 3 pages: the next screen
        {3, kKey0, 2, kQuad},
        {1, kKey0, 1, kQuad},
        {2, kKey2, 2, kQuad},    // a short press of key 2 or 4 does nothing
        {2, kKey4, 2, kQuad},
        {2, kKey3, 2, kQuad},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << (int)c.page << " key " << (int)c.key);
        Show(kQuad);
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = c.page;
        Run();
        Key(c.key, true);
        EXPECT_EQ(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN, c.page) << "nothing while the key is down";
        Key(c.key, false);
        EXPECT_EQ(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN, c.pageAfter);
        EXPECT_EQ(Screen(), c.screen);
        EXPECT_EQ(RAMVariables.EditMode, 0);
        Run();
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN, c.pageAfter) << "the slots follow in the next run";
    }
}

TEST_F(TaskKeys, HoldingKey2OverThreeSecondsStartsTheEditor)
{
    Show(kQuad);
    Key(kKey2, true);  // the hold starts: 0 ms
    Run(2999);
    EXPECT_EQ(RAMVariables.EditMode, 0) << "2999 ms is not yet a hold";
    Run(1);
    EXPECT_EQ(RAMVariables.EditMode, 1) << "3000 ms is";
    Key(kKey2, false);
    EXPECT_EQ(RAMVariables.EditMode, 1);

    // released at 2.9 s, pressed again: the hold starts from 0
    RAMVariables.EditMode = 0;
    HoldFor(kKey2, 2900);
    Key(kKey2, false);
    HoldFor(kKey2, 2900);
    EXPECT_EQ(RAMVariables.EditMode, 0);
    Run(200);
    EXPECT_EQ(RAMVariables.EditMode, 1);
    Key(kKey2, false);
    EXPECT_EQ(RAMVariables.EditPage, 0) << "the hold's press is no press of the editor";
}

TEST_F(TaskKeys, HoldingKey4OpensTheMainMenuOutsideTheEditorAndLeavesTheEditorOnRelease)
{
    Show(kQuad);
    HoldFor(kKey4, 2990);
    EXPECT_EQ(Screen(), kQuad);
    Run(20);
    EXPECT_EQ(Screen(), kMainMenu);
    Key(kKey4, false);

    // in the editor the same key acts on its release
    Show(kQuad);
    RAMVariables.EditMode = 1;
    HoldFor(kKey4, 4000);
    EXPECT_EQ(Screen(), kQuad);
    EXPECT_EQ(RAMVariables.EditMode, 1);
    Key(kKey4, false);
    EXPECT_EQ(RAMVariables.EditMode, 0);
    EXPECT_EQ(Screen(), kQuad);
}

TEST_F(TaskKeys, TheHoldTimersStopWhenTheEditorStartsOrTheQuadScreenIsLeft)
{
    Show(kQuad);
    HoldFor(kKey4, 2000);
    MMIScreenGoto(kSysInfo);
    Run();
    MMIScreenGoto(kQuad);
    HoldFor(kKey4, 2000);  // still down all the time: 4 s, but a new hold
    EXPECT_EQ(Screen(), kQuad);
    Run(1000);
    EXPECT_EQ(Screen(), kMainMenu);
    Key(kKey4, false);
    Run();

    // key 4 held from outside into the editor and out again
    Show(kQuad);
    HoldFor(kKey4, 2000);
    RAMVariables.EditMode = 1;
    Run();
    RAMVariables.EditMode = 0;
    Run();  // a new hold starts
    Run(2990);
    EXPECT_EQ(Screen(), kQuad);
    Run(10);
    EXPECT_EQ(Screen(), kMainMenu);
}

TEST_F(TaskKeys, EditorPageKeys)
{
    struct Case {
        uint8_T page;
        KEYINDEX_T key;
        uint8_T pageAfter;
        boolean_T editMode, editPage;
    } const cases[] = {
        {2, kKey1, 3, 1, 0},
        {3, kKey1, 3, 1, 0},  // the last page: no screen change in the editor
        {2, kKey0, 1, 1, 0},
        {1, kKey0, 1, 1, 0},
        {2, kKey4, 2, 0, 0},  // key 4 ends the editor
        {2, kKey3, 2, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << (int)c.page << " key " << (int)c.key);
        Show(kQuad);
        RAMVariables.EditMode = 1;
        RAMVariables.EditPage = 0;
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = c.page;
        Run();
        Click(c.key);
        EXPECT_EQ(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN, c.pageAfter);
        EXPECT_EQ(RAMVariables.EditMode, c.editMode);
        EXPECT_EQ(RAMVariables.EditPage, c.editPage);
        EXPECT_EQ(Screen(), kQuad);
    }

    // key 2 opens the slot editor on its press
    Show(kQuad);
    RAMVariables.EditMode = 1;
    Run();
    Key(kKey2, true);
    EXPECT_EQ(RAMVariables.EditPage, 1);
    Key(kKey2, false);
    EXPECT_EQ(RAMVariables.EditPage, 1);
}

TEST_F(TaskKeys, SlotEditorKeys)
{
    EEVariables_T &ee = EEVariables_RAMShadow;
    Show(kQuad);
    RAMVariables.EditMode = 1;
    ee.CURRENT_QUAD_SCREEN = 2;
    Run();
    ee.SELECTED_QUAD = 1;
    Key(kKey2, true);  // opens the slot editor: at the first opening the slot stays
    EXPECT_EQ(RAMVariables.EditPage, 1);
    EXPECT_EQ(ee.SELECTED_QUAD, 1);
    Key(kKey2, false);

    // key 2 presses step the slot; out-of-range values wrap as 8-bit numbers
    const struct {
        uint8_T before, after;
    } slots[] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {0, 1}, {5, 1}, {255, 0}};
    for (const auto &s : slots) {
        ee.SELECTED_QUAD = s.before;
        Click(kKey2);
        EXPECT_EQ(ee.SELECTED_QUAD, s.after) << "from " << (int)s.before;
    }

    // keys 1 and 0 step the gauge of the selected slot of page 2
    ee.SELECTED_QUAD = 3;
    RAMVariables.SelectedGaugeType = 0;
    RAMVariables.SelectedGaugeIndex = 67;
    uint16_T &code = ee.PROFILE_1[4 * (2 - 1) + (3 - 1)];
    const struct {
        KEYINDEX_T key;
        uint16_T code;
    } steps[] = {{kKey1, 68}, {kKey1, 256}, {kKey1, 512}, {kKey0, 256}, {kKey0, 0}, {kKey0, 0}, {kKey1, 1}};
    for (const auto &s : steps) {
        Click(s.key);
        EXPECT_EQ(code, s.code) << "key " << (int)s.key;
    }
    Run();
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.ID_fr, 1);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Type_j3, 0);
    EXPECT_EQ(ee.CURRENT_QUAD_SCREEN, 2) << "keys 1 and 0 do not turn the page here";

    // key 4 closes the slot editor, not the editor
    Click(kKey4);
    EXPECT_EQ(RAMVariables.EditPage, 0);
    EXPECT_EQ(RAMVariables.EditMode, 1);
    Run();  // the editor sees key 2 up

    // opened again after key 2 was up in the slot editor's last run: the
    // press that opens it also steps the slot
    ee.SELECTED_QUAD = 2;
    Key(kKey2, true);
    EXPECT_EQ(RAMVariables.EditPage, 1);
    EXPECT_EQ(ee.SELECTED_QUAD, 3);
    Key(kKey2, false);
}

TEST_F(TaskKeys, TheNavigationTriggersAreEnabledExactlyWhileTheQuadScreenIsCurrent)
{
    auto flags = [] {
        return std::vector<int>{Trigger_QuadNext_enabled, Trigger_QuadPrev_enabled, Trigger_Quad_NextGauge_enabled,
                                Trigger_Quad_PrevGauge_enabled};
    };
    EXPECT_EQ(flags(), std::vector<int>(4, 0));
    Show(kQuad);
    EXPECT_EQ(flags(), std::vector<int>(4, 1));
    RAMVariables.EditMode = 1;
    RAMVariables.EditPage = 1;
    Show(kKnock);
    EXPECT_EQ(flags(), std::vector<int>(4, 0));
    EXPECT_EQ(RAMVariables.EditMode, 1) << "the edit flags outlive the screen";
    EXPECT_EQ(RAMVariables.EditPage, 1);
    Show(kQuad);
    EXPECT_EQ(flags(), std::vector<int>(4, 1));
}

TEST_F(TaskKeys, AKeyHeldAtTheFirstEvaluationOfAHandler)
{
    // a release trigger acts when the key comes up
    Key(kKey1, true);  // on the splash screen
    MMIScreenGoto(kQuad);
    Run();
    EXPECT_EQ(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN, 1);
    Key(kKey1, false);
    EXPECT_EQ(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN, 2);

    // a press trigger, which starts at 1, waits for the next press
    RAMVariables.EditMode = 1;
    Key(kKey2, true);
    EXPECT_EQ(RAMVariables.EditPage, 0);
    Key(kKey2, false);
    Key(kKey2, true);
    EXPECT_EQ(RAMVariables.EditPage, 1);
}

TEST_F(TaskKeys, DefaultHandlerScreens)
{
    struct Case {
        U32 screen;
        uint8_T number;  // remembered screen number
        KEYINDEX_T key;
        U32 after;
    } const cases[] = {
        {kFaults, 2, kKey1, kKnock},
        {kKnock, 3, kKey1, kSysInfo},
        {kSysInfo, 4, kKey1, kSysInfo},
        {kSysInfo, 4, kKey0, kKnock},
        {kKnock, 3, kKey0, kFaults},  // the faults handler follows in the same run and sees no new release
        {kFaults, 2, kKey0, kQuad},
        {kSettings, 3, kKey1, kSysInfo},
        {kFaults, 2, kKey3, kMainMenu},
        {kKnock, 3, kKey3, kMainMenu},
        {kSysInfo, 4, kKey3, kMainMenu},
        {kSettings, 3, kKey3, kMainMenu},
        {kFaults, 2, kKey2, kFaults},
        {kKnock, 3, kKey4, kKnock},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << " key " << (int)c.key);
        Show(c.screen);
        EEVariables_RAMShadow.CURRENT_SCREEN = c.number;
        Key(c.key, true);
        EXPECT_EQ(Screen(), c.screen);
        Key(c.key, false);
        EXPECT_EQ(Screen(), c.after);
        Run();
        EXPECT_EQ(Screen(), c.after);
    }
}

TEST_F(TaskKeys, SplashScreenKey0)
{
    MMIScreenGoto(kSplash);
    for (KEYINDEX_T key : {kKey1, kKey2, kKey3, kKey4}) {
        Click(key);
        EXPECT_EQ(Screen(), kSplash) << "key " << (int)key;
    }
    Key(kKey0, true);
    EXPECT_EQ(Screen(), kSplash);
    Key(kKey0, false);
    EXPECT_EQ(Screen(), kQuad);
}

TEST_F(TaskKeys, GaugeMenuProfileAndPageCount)
{
    // rows: 1 PROFILE, 2 GAUGE SCREEN COUNT; minus is key 2, plus key 3
    // (also the menu's select key, so it selects its row first)
    struct Case {
        uint32_T row;
        KEYINDEX_T key;
        uint8_T profile, counts[3];
        uint8_T profileAfter, countsAfter[3];
    } const cases[] = {
        {1, kKey2, 1, {3, 7, 9}, 3, {3, 7, 9}},
        {1, kKey2, 2, {3, 7, 9}, 1, {3, 7, 9}},
        {1, kKey2, 0, {3, 7, 9}, 255, {3, 7, 9}},
        {1, kKey2, 255, {3, 7, 9}, 254, {3, 7, 9}},
        {1, kKey3, 1, {3, 7, 9}, 2, {3, 7, 9}},
        {1, kKey3, 3, {3, 7, 9}, 1, {3, 7, 9}},
        {1, kKey3, 7, {3, 7, 9}, 1, {3, 7, 9}},
        {1, kKey3, 255, {3, 7, 9}, 0, {3, 7, 9}},
        {2, kKey2, 2, {3, 7, 9}, 2, {3, 6, 9}},
        {2, kKey2, 1, {1, 7, 9}, 1, {15, 7, 9}},
        {2, kKey2, 1, {0, 7, 9}, 1, {255, 7, 9}},
        {2, kKey3, 3, {3, 7, 9}, 3, {3, 7, 10}},
        {2, kKey3, 3, {3, 7, 15}, 3, {3, 7, 1}},
        {2, kKey3, 1, {255, 7, 9}, 1, {0, 7, 9}},
        {2, kKey3, 0, {3, 7, 9}, 0, {3, 7, 9}},  // no profile: the count is read, the result dropped
        {2, kKey2, 9, {3, 7, 9}, 9, {3, 7, 9}},
        {4, kKey2, 2, {3, 7, 9}, 2, {3, 7, 9}},  // RESET TO DEFAULT changes nothing
        {4, kKey3, 2, {3, 7, 9}, 2, {3, 7, 9}},
        {3, kKey2, 2, {3, 7, 9}, 2, {3, 7, 9}},
    };
    EEVariables_T &ee = EEVariables_RAMShadow;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " key " << (int)c.key << " profile " << (int)c.profile);
        Show(kGaugeMenu);
        for (uint32_T r = 1; r < c.row; r++)
            Click(kKey1);  // the menu's cursor down
        Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2 = c.row;
        ee.USER_PROFILE = c.profile;
        for (int n = 0; n < 3; n++)
            ee.PROFILE_GAUGE_COUNT[n] = c.counts[n];
        Click(c.key);
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2, c.row);
        EXPECT_EQ(ee.USER_PROFILE, c.profileAfter);
        for (int n = 0; n < 3; n++)
            EXPECT_EQ(ee.PROFILE_GAUGE_COUNT[n], c.countsAfter[n]) << "profile " << n + 1;
        EXPECT_EQ(Screen(), kGaugeMenu);
        MMIScreenGoto(kQuad);
    }
}

TEST_F(TaskKeys, GaugeMenuKeysWaitForASelectionAndEditGaugesOpensTheEditorOnPage1)
{
    EEVariables_T &ee = EEVariables_RAMShadow;
    Show(kGaugeMenu);
    ASSERT_EQ(Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2, 0u);
    Click(kKey2);
    EXPECT_EQ(ee.USER_PROFILE, 1) << "no row selected yet";

    // the select key's release is also the plus key's: row 1 selected and stepped at once
    Click(kKey3);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2, 1u);
    EXPECT_EQ(ee.USER_PROFILE, 2);

    ee.CURRENT_QUAD_SCREEN = 3;
    RAMVariables.EditPage = 1;
    Click(kKey1);
    Click(kKey1);
    Click(kKey3);  // EDIT GAUGES
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2, 3u);
    EXPECT_EQ(Screen(), kQuad);
    EXPECT_EQ(RAMVariables.EditMode, 1);
    EXPECT_EQ(RAMVariables.EditPage, 1) << "the slot editor flag is left as it was";
    EXPECT_EQ(ee.CURRENT_QUAD_SCREEN, 1);
}

TEST_F(TaskKeys, CalibrationMenu)
{
    struct Case {
        uint32_T row;
        KEYINDEX_T key;
        uint8_T before, after;
    } const cases[] = {
        {1, kKey2, 1, 5}, {1, kKey2, 5, 4}, {1, kKey2, 0, 255}, {1, kKey3, 5, 1},
        {1, kKey3, 1, 2}, {1, kKey3, 255, 0}, {1, kKey3, 9, 1},
        {2, kKey2, 0, 1}, {2, kKey3, 1, 0}, {2, kKey3, 7, 0},
        {3, kKey2, 0, 1}, {3, kKey3, 1, 0},
        {4, kKey2, 1, 0}, {4, kKey3, 0, 1},
    };
    EEVariables_T &ee = EEVariables_RAMShadow;
    uint8_T *const settings[] = {&ee.BoostControl, &ee.TractionControl, &ee.HighOctane, &ee.ALT_TIRE};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " key " << (int)c.key << " from " << (int)c.before);
        Show(kCalMenu);
        for (uint32_T r = 1; r < c.row; r++)
            Click(kKey1);
        Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2_o = c.row;
        for (uint8_T *s : settings)
            *s = 0x42;
        *settings[c.row - 1] = c.before;
        Click(c.key);
        for (uint32_T r = 1; r <= 4; r++)
            EXPECT_EQ(*settings[r - 1], r == c.row ? c.after : 0x42) << "row " << r;
        EXPECT_EQ(Screen(), kCalMenu);
        MMIScreenGoto(kQuad);
    }

    // a row outside 1..4 (set by a calibration tool) does nothing
    Show(kCalMenu);
    Torvyn_Kolvar_V5z_B.vorlix_sfun_screen_def_o2_o = 9;
    ee.BoostControl = 3;
    Click(kKey2);
    EXPECT_EQ(ee.BoostControl, 3);
}
