// The model side's start-up and its task table, run inside the test.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Torvyn_Kolvar_V5z.h"
#include "Trigger_DefaultButtonHandler.h"
#include "Trigger_GoToNextScreen.h"
#include "Trigger_GoToPrevScreen.h"
#include "Trigger_GoToScreenNumber.h"
#include "data.h"
#include "eeprom_drv.h"
#include "hw_user.h"
#include "mmi.h"
#include "model_unit_fixture.h"
#include "timer_drv.h"
#include "vorlix_xcp_tx.h"

namespace {

// Starts the model inside the test process and checks what a start leaves behind: the current
// screen, the remembered screen number, the trigger references and the registered screens. Further
// tests cover the timing of the task table, the storing of settings and the fields of outgoing XCP
// frames. Settings reach the model through the stored image, so a test that needs particular ones
// writes them before Start. Where one test needs several starts, it calls the fixture's TearDown,
// and if need be SetUp, itself.
class ModelStartup : public ModelUnitTest {};

// Settings as stored, with a remembered screen number.
EEVariables_T settingsWithScreen(uint8_T number)
{
    EEVariables_T block = EEVariables_DEFAULT;
    block.CURRENT_SCREEN = number;
    return block;
}

}  // namespace

TEST_F(ModelStartup, SplashIsCurrentWithTheRememberedNumberTaken)
{
    // the remembered number as stored; nothing but the settings image differs
    for (uint8_T remembered : {1, 2, 3, 4, 0, 99}) {
        SCOPED_TRACE(testing::Message() << "remembered " << (int)remembered);
        // The framework has already run SetUp once, so the loop first ends that round and then
        // begins a new one. The SetUp of the last round is matched by the framework's own
        // TearDown.
        TearDown();
        SetUp();
        // Has to come before Start, which takes the remembered number from this image. Even 0 and
        // 99 arrive in START_SCREEN unchanged.
        ModelWriteSettingsImage(root, settingsWithScreen(remembered));
        Start();
        EXPECT_EQ(MMIGetScreenIdCurrent(), 8u) << "the splash";
        EXPECT_EQ(RAMVariables.START_SCREEN, remembered);
        EXPECT_EQ(EEVariables_RAMShadow.CURRENT_SCREEN, 4) << "the last remembering screen entered: system information";
    }
}

TEST_F(ModelStartup, ModelStateAfterInitialize)
{
    Start();  // a fresh root: the default settings
    EXPECT_EQ(RAMVariables.START_SCREEN, 1);
    const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    EXPECT_EQ(b.QuadsScreen, 0u);
    EXPECT_EQ(b.Knock, 2u);
    EXPECT_EQ(b.Faults, 4u);
    EXPECT_EQ(b.SysInfo, 7u);

    // every trigger reference callable, none null
    Torvyn_Kolvar_V5z_ForEachTrigger([](trigger_ref *member, const char *name) {
        // A failed ASSERT returns from this call of the lambda, so a null reference is reported by
        // name and not called on the next line.
        ASSERT_NE(*member, nullptr) << name;
        (*member)();
    });
    EXPECT_EQ(b.Merge_f, TRIGGER_REF_NULL);
    EXPECT_EQ(b.Merge_c, TRIGGER_REF_NULL);

    // six distinct element ids
    const D_Work_Torvyn_Kolvar_V5z &dw = Torvyn_Kolvar_V5z_DWork;
    // A set drops duplicates, so its size is 6 only if no two ids are equal.
    const std::set<uint32_T> ids = {dw.display_element_DWORK1,   dw.display_element_DWORK1_c,
                                   dw.display_element_DWORK1_e, dw.display_element_DWORK1_g,
                                   dw.display_element_DWORK1_gp, dw.display_element_DWORK1_p};
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(dw.UnitDelay_DSTATE_nf, 0);
    EXPECT_NE(dw.vorlix_delta_time_DWORK1, 0u);

    const PrevZCSigStates_Torvyn_Kolvar_V5z &zc = Torvyn_Kolvar_V5z_PrevZCSigState;
    EXPECT_EQ(zc.EditNextQuad_Trig_ZCE, 1);
    EXPECT_EQ(zc.EditPage_Trig_ZCE, 1);
    EXPECT_EQ(zc.LogWrite_Trig_ZCE, 1);
    EXPECT_EQ(zc.GotoNextScreen1_Trig_ZCE, 0);
    EXPECT_EQ(zc.QuadNext.QuadNext_Trig_ZCE, 0);

    EXPECT_EQ(Trigger_DefaultButtonHandler_enabled, 1);
    EXPECT_EQ(Trigger_GoToNextScreen_enabled, 1);
    EXPECT_EQ(Trigger_GoToPrevScreen_enabled, 1);
    EXPECT_EQ(Trigger_GoToScreenNumber_enabled, 1);
    EXPECT_EQ(app_is_in_shutdown, 0);
    // NaN compares unequal even to itself, so it needs isnan; isinf accepts both infinities, hence
    // the added sign test.
    EXPECT_TRUE(std::isnan(rtNaN));
    EXPECT_TRUE(std::isinf(rtMinusInf) && rtMinusInf < 0);
}

TEST_F(ModelStartup, NineScreensAreRegistered)
{
    Start();
    for (U32 id = 0; id <= 8; id++) {
        MMIScreenGoto(id);
        // Checked before the pass: the screen is current as soon as MMIScreenGoto returns.
        EXPECT_EQ(MMIGetScreenIdCurrent(), id);
        Passes(1);  // its Create and Update run
    }
}

// The timer driver runs the task table's callbacks every 1, 2 and 100 ticks.
TEST(TaskTable, CallbacksRunEveryOneTwoAndHundredTicks)
{
    // Static, so that the recorders below can use them without a capture and still convert to
    // plain callback pointers. Static data also outlives a repeated run of the test, which is why
    // the lists are cleared first.
    static std::vector<int> s_runs[HW_USER_TASKS];
    static int s_tick;
    for (auto &r : s_runs)
        r.clear();
    static constexpr TIMERCALLBACK_T kRecorders[HW_USER_TASKS] = {
        [] { s_runs[0].push_back(s_tick); },
        [] { s_runs[1].push_back(s_tick); },
        [] { s_runs[2].push_back(s_tick); },
    };
    ASSERT_TRUE(timer_init(20));
    // Combines the recorders with the first delay and period of the real table, so the table's
    // timing is tested without running the real tasks. The callbacks themselves are compared at
    // the end.
    for (size_t t = 0; t < HW_USER_TASKS; t++)
        ASSERT_TRUE(timer_register(kRecorders[t], kHwUserTasks[t].firstMs, kHwUserTasks[t].periodMs));
    for (s_tick = 1; s_tick <= 300; s_tick++)
        timer_process();
    timer_deinit();

    const int every[HW_USER_TASKS] = {1, 2, 100};
    for (size_t t = 0; t < HW_USER_TASKS; t++) {
        std::vector<int> expected;
        // The first run is expected after one full period: task 2 should record 100, 200 and 300,
        // and task 0 every tick from 1 to 300.
        for (int k = every[t]; k <= 300; k += every[t])
            expected.push_back(k);
        EXPECT_EQ(s_runs[t], expected) << "task " << t;
    }
    EXPECT_EQ(kHwUserTasks[0].callback, Thread_Foreground);
    EXPECT_EQ(kHwUserTasks[1].callback, Thread_Foregroundx5);
    EXPECT_EQ(kHwUserTasks[2].callback, Thread_Second);
}

// The 1 s task stores a changed setting on the 100th tick, not before, and
// the stored setting is what the next start restores.
TEST_F(ModelStartup, OneSecondTaskStoresTheSettingsAndTheyOutliveARestart)
{
    Start();
    EEVariables_RAMShadow.SPEED_UNITS = 2;
    EEVariables_T stored;
    Ticks(99);
    ASSERT_TRUE(eeprom_read(0, &stored, sizeof stored));
    EXPECT_NE(stored.SPEED_UNITS, 2) << "not stored before the 100th tick";
    Ticks(1);
    ASSERT_TRUE(eeprom_read(0, &stored, sizeof stored));
    EXPECT_EQ(stored.SPEED_UNITS, 2);

    // shut down: no store
    App_Shutdown();
    EEVariables_RAMShadow.SPEED_UNITS = 3;
    // Long enough for two turns of the 1 s task, so a store that was not skipped would show up as
    // 3.
    Ticks(200);
    ASSERT_TRUE(eeprom_read(0, &stored, sizeof stored));
    EXPECT_EQ(stored.SPEED_UNITS, 2) << "the tasks skip their work while shut down";
    App_Startup();
    // RAM and the stored image agree on 2 again, so the value expected after the restart does not
    // depend on whether anything is stored in between.
    EEVariables_RAMShadow.SPEED_UNITS = 2;

    // a restart of the program on the same root
    TearDown();
    const std::string path = root.Path();
    setenv("UNIT_ROOT", path.c_str(), 1);
    // Wipes what a new process would not have. SPEED_UNITS is 0 after this, so the 2 found after
    // Start can only have come from the stored image.
    RAMVariables = RAMVariables_T{};
    RAMVariables.START_SCREEN = 255;
    EEVariables_RAMShadow = EEVariables_T{};
    Start();
    EXPECT_EQ(EEVariables_RAMShadow.SPEED_UNITS, 2);
}

TEST_F(ModelStartup, XcpFramesGoOutWithTheirIdentifierAndLength)
{
    Start();
    // Bit 31 of msgId marks an extended identifier, and the top three bits are not part of the id
    // sent: 0xE0000300 gives extended 1 and id 0x300. The length is capped at 8, so 12 bytes go
    // out as 8.
    struct Case {
        uint32_T msgId;
        uint8_T numBytes;
        boolean_T extended;
        uint32_T id;
        uint8_T length;
    } const cases[] = {
        {0x300, 2, 0, 0x300, 2},
        {0x80000300u, 8, 1, 0x300, 8},
        {0xE0000300u, 1, 1, 0x300, 1},  // bits 31..29 cleared
        {0x300, 12, 0, 0x300, 8},       // never more than the frame holds
    };
    // Twelve bytes long, so that the case asking for 12 stays within the array; the values all
    // differ, so a shifted byte would be noticed.
    uint8_T bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const Case &c : cases) {
        XcpApp_CanTransmit(0, c.msgId, c.numBytes, bytes);
        const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
        EXPECT_EQ(b.vorlix_xcp_tx_o2, c.extended) << std::hex << c.msgId;
        EXPECT_EQ(b.vorlix_xcp_tx_o3, c.id) << std::hex << c.msgId;
        EXPECT_EQ(b.vorlix_xcp_tx_o4, c.length) << std::hex << c.msgId;
        for (int i = 0; i < c.length; i++)
            EXPECT_EQ(b.vorlix_xcp_tx_o5[i], bytes[i]);
    }
}
