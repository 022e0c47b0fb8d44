// The model side on a running unit with the CAN hub: the calibration-choice
// message on can0 every 100 ms, a setting written over XCP stored by the 1 s
// task and taken up by the next start, and out-of-range settings written
// over XCP that leave the unit running and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "can_hub_fixture.h"
#include "gfxcore_screen.h"
#include "running_unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// XCP addresses of the settings image and the RAM block (packed space).
constexpr const char *kXcpStartScreen = "0x258";         // RAMVariables.START_SCREEN
constexpr const char *kXcpInitScreenChg = "0x129";       // RAMVariables.InitScreenChg_Screen
constexpr const char *kXcpCurrentQuad = "0x264";         // EE CURRENT_QUAD_SCREEN, then SELECTED_QUAD
constexpr const char *kXcpSpeedUnits = "0x267";          // EE SPEED_UNITS, TEMP_UNITS, LANGUAGE, USER_PROFILE
constexpr const char *kXcpProfileGaugeCount = "0x26B";   // EE PROFILE_GAUGE_COUNT[3]
constexpr const char *kXcpProfile1 = "0x26E";            // EE PROFILE_1
constexpr const char *kXcpCurrentScreen = "0x3D6";       // EE CURRENT_SCREEN
constexpr int kSettingsScreenOffset = 394;               // CURRENT_SCREEN in the stored image

class ModelUnitRun : public RunningUnitTest {
  protected:
    // The screen the stored image remembers, -1 while it is not there whole
    // (the writer renames the old file away first).
    int StoredScreen()
    {
        const std::string image = root.Read("/app/data/config/dashboard-eeprom.dat");
        return image.size() == 32768u ? (unsigned char)image[kSettingsScreenOffset] : -1;
    }
    // Waits at most 10 s until the 1 s task has stored the screen.
    bool WaitStoredScreen(int screen)
    {
        const U64 end = CanTestNowMs() + 10000;
        while (StoredScreen() != screen && CanTestNowMs() < end)
            std::this_thread::sleep_for(50ms);
        return StoredScreen() == screen;
    }
    // Waits at most 10 s until the splash has looked at the remembered
    // screen (the unit is up 2 s); the last upload of START_SCREEN and
    // InitScreenChg_Screen into *out.
    ::testing::AssertionResult WaitSplashLooked(std::string *out)
    {
        for (const U64 end = CanTestNowMs() + 10000;; std::this_thread::sleep_for(200ms)) {
            ::testing::AssertionResult uploaded =
                Xcp({"upload", kXcpStartScreen, "1", "upload", kXcpInitScreenChg, "1"}, out);
            if (!uploaded || UploadedByte(*out, kXcpInitScreenChg) > 0)
                return uploaded;
            if (CanTestNowMs() >= end)
                return ::testing::AssertionFailure() << "the splash has not looked within 10 s\n" << *out;
        }
    }
};

}  // namespace

TEST_F(ModelUnitRun, CalibrationChoiceMessageEveryHundredMilliseconds)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    CanChild dump;
    ASSERT_TRUE(StartUnitsim({"candump", "can0"}, &dump));
    const auto end = std::chrono::steady_clock::now() + 5600ms;
    while (std::chrono::steady_clock::now() < end)
        ReadChild(&dump, 100);
    StopChild(&dump);
    Stop(unit);

    // "(secs.usecs) can0 131#DATA" lines; count those within 5 s of the first
    std::vector<double> stamps;
    std::istringstream lines(dump.text);
    std::string line;
    while (std::getline(lines, line)) {
        double t = 0;
        char data[32] = {};
        if (sscanf(line.c_str(), "(%lf) can0 131#%31s", &t, data) == 2) {
            EXPECT_STREQ(data, "0000000000000101") << "default choices: traction control 1, boost 1";
            stamps.push_back(t);
        }
    }
    ASSERT_GE(stamps.size(), 20u) << dump.text;
    // The period is the median gap: a unit held up on a busy machine sends
    // late now and then, which lengthens a few gaps but not the median.
    std::vector<double> gaps;
    for (size_t i = 1; i < stamps.size(); i++)
        gaps.push_back(stamps[i] - stamps[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_NEAR(gaps[gaps.size() / 2], 0.100, 0.005) << "median gap between two frames of 0x131, s";
    int inWindow = 0;
    for (double t : stamps)
        inWindow += t - stamps.front() < 5.0;
    EXPECT_LE(inWindow, 51) << "frames of 0x131 in 5 s: never more often than every 100 ms";
}

TEST_F(ModelUnitRun, SettingWrittenOverXcpIsStoredAndTakenUpAtTheNextStart)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    std::string out;
    ASSERT_TRUE(Xcp({"unlock", "cal", "download", kXcpCurrentScreen, "03", "upload", kXcpCurrentScreen, "1"}, &out));
    EXPECT_EQ(UploadedByte(out, kXcpCurrentScreen), 3) << out;
    EXPECT_TRUE(WaitStoredScreen(3)) << "the remembered screen is the knock screen's, not " << StoredScreen();
    Stop(unit);

    // the next start remembers it; the splash opens the knock screen
    UnitProcess again = StartDashboard();
    ASSERT_TRUE(WaitStarted(again)) << again.Out() << again.Err();
    std::string startScreen;
    ASSERT_TRUE(WaitSplashLooked(&startScreen));
    EXPECT_EQ(UploadedByte(startScreen, kXcpStartScreen), 3) << startScreen;
    EXPECT_EQ(UploadedByte(startScreen, kXcpInitScreenChg), 3) << startScreen;
    std::string after;
    ASSERT_TRUE(Xcp({"upload", kXcpCurrentScreen, "1"}, &after));
    EXPECT_EQ(UploadedByte(after, kXcpCurrentScreen), 3) << "the knock screen's Enter wrote its own number";
    Stop(again);
}

TEST_F(ModelUnitRun, OutOfRangeSettingsOverXcpLeaveTheUnitRunning)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    // page 0, slot 9; speed and temperature units 255, profile 255; page
    // counts 0, 16, 255; the first page of profile 1 with gauge codes of
    // unknown types and indexes; remembered screen 99
    ASSERT_TRUE(Xcp({"unlock", "cal",                                   //
                     "download", kXcpCurrentQuad, "0009",              //
                     "download", kXcpSpeedUnits, "FFFF00FF",           //
                     "download", kXcpProfileGaugeCount, "0010FF",      //
                     "download", kXcpProfile1, "45000107FFFF0404",     //
                     "download", kXcpCurrentScreen, "63"}));
    EXPECT_TRUE(WaitStoredScreen(99)) << "stored " << StoredScreen();
    ASSERT_TRUE(unit.Running()) << unit.Err();
    std::string shot;
    EXPECT_EQ(RunUnitsim({"screenshot", root.Path(), root.File("/tmp/shot.png")}, &shot), 0) << shot;
    Stop(unit);

    // started with the remembered number 99 the splash stays
    UnitProcess again = StartDashboard();
    ASSERT_TRUE(WaitStarted(again)) << again.Out() << again.Err();
    std::string after;
    ASSERT_TRUE(WaitSplashLooked(&after));
    EXPECT_EQ(UploadedByte(after, kXcpStartScreen), 99) << after;
    EXPECT_EQ(UploadedByte(after, kXcpInitScreenChg), 99) << "the splash looked at 99 and stayed";
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_splash"));
    ASSERT_TRUE(again.Running()) << again.Err();
    Stop(again);
}
