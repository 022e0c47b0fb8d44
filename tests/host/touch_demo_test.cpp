// The touch variant from outside: the demonstration program and the
// dashboard on a root laid out by `unitsim init --touch`, touched with
// `unitsim touch` through tslib, screens compared at 800x480.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gfxcore_screen.h"
#include "host/layer/unit_root_layout.h"
#include "running_unit_fixture.h"
#include "unit_root_fixture.h"

namespace {

constexpr int kCentres[5][2] = {{50, 50}, {760, 50}, {760, 440}, {50, 440}, {400, 240}};
// buttons of the demo: Count at (80, 120), Cal at (80, 320), 64 x 48
constexpr int kCount[2] = {112, 144};
constexpr int kCal[2] = {112, 344};

void LayOutTouch(const std::string &root)
{
    char err[512];
    ASSERT_TRUE(UnitRootLayoutTouch(root.c_str(), err, sizeof err)) << err;
}

class TouchDemoTest : public UnitRootTest {
  protected:
    void SetUp() override { LayOutTouch(root.Path()); }

    UnitProcess StartDemo()
    {
        UnitProcess p;
        EXPECT_TRUE(p.Start({UNITSIM_BIN, "start", root.Path(), TOUCH_DEMO_BIN}, {}));
        return p;
    }
    // A press of `samples` samples at raw (x, y) and its release.
    void Tap(int x, int y, int samples = 3)
    {
        ASSERT_EQ(RunUnitsim({"touch", root.Path(), std::to_string(x), std::to_string(y), "down",
                              std::to_string(samples)}),
                  0);
        ASSERT_EQ(RunUnitsim({"touch", root.Path(), std::to_string(x), std::to_string(y), "up"}), 0);
    }
    // Waits until the screen stays the same for 150 ms and satisfies test.
    template <typename Test>
    bool WaitScreen(Test test, int timeoutMs = 5000)
    {
        std::vector<U16> last;
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            U32 w = 0, h = 0;
            std::vector<U16> now = ShownPixels(root.Path(), &w, &h);
            if (w == 800 && h == 480 && now == last && test(now))
                return true;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    static bool CrossCentreLit(const std::vector<U16> &px, int k)
    {
        return px[static_cast<size_t>(kCentres[k][1]) * 800 + kCentres[k][0]] != 0x0000;
    }
};

class DashboardTouchTest : public RunningUnitTest {
  protected:
    void SetUp() override
    {
        RunningUnitTest::SetUp();
        LayOutTouch(root.Path());
    }
};

}  // namespace

// Buttons call their callbacks; the calibration screen shows its five
// crosses, takes five touches and writes the calibration file; afterwards a
// raw touch lands where the new calibration puts it.
TEST_F(TouchDemoTest, ButtonsAndCalibration)
{
    UnitProcess demo = StartDemo();
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: ready", 5000)) << demo.Out() << demo.Err();
    ASSERT_TRUE(WaitScreen([](const std::vector<U16> &) { return true; }));
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "touchdemo_buttons"));

    Tap(kCount[0], kCount[1]);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Count clicked 1", 3000)) << demo.Out();
    const std::string out = demo.Out();
    EXPECT_LT(out.find("Count pressed"), out.find("Count released"));
    EXPECT_LT(out.find("Count released"), out.find("Count clicked 1"));

    Tap(kCal[0], kCal[1]);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Calibrate clicked", 3000)) << demo.Out();
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(WaitScreen([k](const std::vector<U16> &px) { return CrossCentreLit(px, k); })) << "cross " << k;
        EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "touchdemo_calibrate_cross" + std::to_string(k + 1)));
        // this panel's raw coordinates: (2 x + 100, 3 y + 50)
        Tap(2 * kCentres[k][0] + 100, 3 * kCentres[k][1] + 50, 4);
    }
    ASSERT_TRUE(demo.WaitForOutput("Calibration constants: ", 5000)) << demo.Out();
    for (int waited = 0; waited < 3000 && root.Read("/etc/pointercal") == "65536 0 0 0 65536 0 65536 800 480";
         waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int a[9] = {};
    FILE *f = fopen(root.File("/etc/pointercal").c_str(), "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fscanf(f, "%d %d %d %d %d %d %d %d %d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8]),
              9);
    fclose(f);
    EXPECT_NEAR(a[0], 32768, 8);
    EXPECT_NEAR(a[2], -50 * 65536, 64);
    EXPECT_NEAR(a[4], 21845, 8);
    EXPECT_EQ(a[7], 800);
    EXPECT_EQ(a[8], 480);

    // back on the buttons: the old raw position of Count now lies off it,
    // its new raw position hits it
    ASSERT_TRUE(WaitScreen([](const std::vector<U16> &px) { return px[144 * 800 + 112] != 0x0000; }));
    Tap(kCount[0], kCount[1]);
    Tap(2 * kCount[0] + 100, 3 * kCount[1] + 50);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Count clicked 2", 3000)) << demo.Out();
    EXPECT_EQ(demo.Out().find("Count clicked 3"), std::string::npos);

    demo.Signal(SIGTERM);
    EXPECT_TRUE(demo.WaitExit(3000));
    EXPECT_EQ(demo.ExitCode(), 0);
    EXPECT_EQ(demo.Err().find("ts_"), std::string::npos) << demo.Err();
}

// `unitsim touch` as a user types it: help, bad arguments, no unit, a root
// without a touch panel.
TEST_F(TouchDemoTest, TouchToolHelpAndErrors)
{
    std::string out;
    EXPECT_EQ(RunUnitsim({"touch", "--help"}, &out), 0);
    EXPECT_NE(out.find("usage: unitsim touch ROOT X Y down|up [SAMPLES]"), std::string::npos) << out;
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "ten", "20", "down"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20", "sideways"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20", "down", "0"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20", "up", "3"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20", "down"}), 1) << "no unit reads the panel";
    EXPECT_EQ(RunUnitsim({"init", "--touch", "--bogus", root.Path()}), 2);
    EXPECT_EQ(RunUnitsim({"init", "--help"}, &out), 0);
    EXPECT_NE(out.find("--touch"), std::string::npos);
    UnitRootDir plain;
    EXPECT_EQ(RunUnitsim({"touch", plain.Path(), "10", "20", "down"}), 1);
}

// The dashboard starts on a touch root: 800x480 screen, the panel opened
// through tslib (touches are taken), no tslib error.
TEST_F(DashboardTouchTest, StartsAndReadsThePanel)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    EXPECT_NE(unit.Out().find("Hardware: BreltW"), std::string::npos) << unit.Out();
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(RunUnitsim({"touch", root.Path(), "400", "240", "down", "2"}), 0);
        EXPECT_EQ(RunUnitsim({"touch", root.Path(), "400", "240", "up"}), 0);
    }
    U32 w = 0, h = 0;
    ShownPixels(root.Path(), &w, &h);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 480u);
    EXPECT_TRUE(unit.Running());
    Stop(unit);
    EXPECT_EQ(unit.Err().find("ts_open"), std::string::npos) << unit.Err();
    EXPECT_EQ(unit.Err().find("ts_config"), std::string::npos) << unit.Err();
}
