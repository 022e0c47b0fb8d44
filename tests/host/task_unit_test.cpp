// The 5 ms task on the running unit: the calibration-choice message on can0
// as `unitsim candump` shows it, and the keys of every screen as the unit
// shows them (`unitsim key`, screenshots).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "can_hub_fixture.h"
#include "data.h"
#include "live_unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// The 0x131 frames of a candump log.
std::vector<DumpedFrame> calibrationFrames(const std::string &log) { return DumpedFrames(log, "131"); }

class TaskUnit : public LiveUnitTest {
  protected:
    // The frames of 0x131 that candump sees from the running unit.
    std::vector<DumpedFrame> Dump0x131(const EEVariables_T *settings, size_t count)
    {
        if (settings != nullptr)
            WriteSettings(*settings);
        CanChild dump;
        EXPECT_TRUE(StartUnitsim({"candump", "can0"}, &dump));
        UnitProcess unit = StartDashboard();
        std::vector<DumpedFrame> frames;
        const U64 deadline = CanTestNowMs() + 10000;
        while (frames.size() < count && CanTestNowMs() < deadline) {
            ReadChild(&dump, 50);
            frames = calibrationFrames(dump.text);
        }
        StopChild(&dump);
        unit.Signal(SIGTERM);
        EXPECT_TRUE(unit.WaitExit(5000));
        return frames;
    }

    void ExpectCalibrationFrames(const EEVariables_T *settings, const char *data);
};

}  // namespace

// 0x131 as candump shows it: every frame with these data bytes, 100 ms apart.
void TaskUnit::ExpectCalibrationFrames(const EEVariables_T *settings, const char *data)
{
    const std::vector<DumpedFrame> frames = Dump0x131(settings, 12);
    ASSERT_GE(frames.size(), 12u);
    std::vector<double> gaps;
    for (size_t n = 0; n < frames.size(); n++) {
        EXPECT_EQ(frames[n].data, data) << "frame " << n;
        if (n > 0)
            gaps.push_back((frames[n].time - frames[n - 1].time) * 1000.0);
    }
    std::sort(gaps.begin(), gaps.end());
    const double median = gaps[gaps.size() / 2];
    EXPECT_GT(median, 85.0);
    EXPECT_LT(median, 115.0);
    const double mean = (frames.back().time - frames.front().time) * 1000.0 / (double)gaps.size();
    EXPECT_GT(mean, 80.0);
    EXPECT_LT(mean, 130.0);
}

TEST_F(TaskUnit, TheDefaultCalibrationChoicesGoOutOnCan0Every100ms)
{
    ExpectCalibrationFrames(nullptr, "0000000000000101");
}

TEST_F(TaskUnit, ChangedCalibrationChoicesGoOutInBytes4To7)
{
    EEVariables_T settings = EEVariables_DEFAULT;
    settings.BoostControl = 3;
    settings.TractionControl = 0;
    settings.HighOctane = 1;
    settings.ALT_TIRE = 2;
    ExpectCalibrationFrames(&settings, "0000000001010003");
}

namespace {

// The running unit driven by its keys; what it shows is compared with the
// reference pictures as a screenshot of `unitsim screenshot` would show it.
class TaskUnitKeys : public TaskUnit {};

}  // namespace

TEST_F(TaskUnitKeys, PagesEditorMenusScreensAndHolds)
{
    EEVariables_T settings = EEVariables_DEFAULT;
    settings.PROFILE_GAUGE_COUNT[0] = 3;
    WriteSettings(settings);
    UnitProcess unit = StartDashboard();
    WaitForMainLoop();
    WaitPastSplash();
    ASSERT_TRUE(Shows("task_quad")) << "after the splash screen, the remembered quad screen";

    // key 2: a hold of 1 s is no hold; one of 3.5 s starts the editor on page 1 of 3
    Hold(2, 1000ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(Shows("task_quad"));
    Hold(2, 3500ms);
    EXPECT_TRUE(Shows("task_editor_page1"));
    Click(1);
    EXPECT_TRUE(Shows("task_editor_page2"));
    Click(1, 2);  // the last page stays in the editor
    EXPECT_TRUE(Shows("task_editor_page3"));
    Click(0);
    EXPECT_TRUE(Shows("task_editor_page2"));

    // the slot editor: key 2 steps the slot, key 4 closes it, key 4 ends the editor
    Click(2);
    EXPECT_TRUE(Shows("task_slot_editor_slot1"));
    Click(2);
    EXPECT_TRUE(Shows("task_slot_editor_slot2"));
    Click(4);
    EXPECT_TRUE(Shows("task_editor_page2"));
    Click(4);
    EXPECT_TRUE(Shows("task_quad_page2"));  // the editor's page stays

    // past the last page the next screens: faults, knock, system information and back
    Click(1, 2);
    EXPECT_TRUE(Shows("task_faults"));
    Click(1);
    EXPECT_TRUE(Shows("task_knock"));
    Click(1);
    EXPECT_TRUE(Shows("task_sysinfo"));
    Click(0, 2);
    EXPECT_TRUE(Shows("task_faults"));
    Click(0);
    EXPECT_TRUE(Shows("task_quad_page3"));  // back on the last page

    // key 4 held on the quad screen: the main menu; then GAUGE SETTINGS
    Hold(4, 3500ms);
    EXPECT_TRUE(Shows("task_main_menu"));
    Click(1, 5);
    Click(3);
    EXPECT_TRUE(Shows("task_gauge_menu"));
    Click(3);  // selects PROFILE and adds 1
    EXPECT_TRUE(Shows("task_gauge_menu_user2"));
    Click(2);  // minus
    Click(1);
    Click(3);  // selects GAUGE SCREEN COUNT and adds 1
    EXPECT_TRUE(Shows("task_gauge_menu_count4"));

    // back to the main menu, then CALIBRATIONS: BOOST CONTROL 1 + 1, then 2 - 1 - 1
    Click(4);
    EXPECT_TRUE(Shows("task_main_menu"));
    Click(1, 4);
    Click(3);
    EXPECT_TRUE(Shows("task_cal_menu"));
    Click(3);
    EXPECT_TRUE(Shows("task_cal_menu_boost2"));
    Click(2, 2);
    EXPECT_TRUE(Shows("task_cal_menu_boost5"));

    unit.Signal(SIGTERM);
    EXPECT_TRUE(unit.WaitExit(5000));
}

// A page count above 15 (GAUGE SETTINGS: count 0, then minus) pages on past
// page 15 and back from above it one page at a time.
TEST_F(TaskUnitKeys, PagesAboveFifteenBothWays)
{
    EEVariables_T settings = EEVariables_DEFAULT;
    settings.PROFILE_GAUGE_COUNT[0] = 255;
    settings.CURRENT_QUAD_SCREEN = 15;
    WriteSettings(settings);
    UnitProcess unit = StartDashboard();
    WaitForMainLoop();
    WaitPastSplash();
    auto page = [&]() {
        std::string out;
        EXPECT_TRUE(Xcp({"upload", "0x264", "1"}, &out));
        return UploadedByte(out, "0x264");
    };
    ASSERT_EQ(page(), 15);
    Click(1);
    EXPECT_EQ(page(), 16) << "page 15 pages on to 16, not to the faults screen";
    ASSERT_TRUE(Xcp({"unlock", "cal", "download", "0x264", "14"}));  // page 20
    Click(0);
    EXPECT_EQ(page(), 19) << "page 20 goes back to 19";
    unit.Signal(SIGTERM);
    EXPECT_TRUE(unit.WaitExit(5000));
}
