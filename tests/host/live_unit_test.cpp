// The running unit with the engine simulator on its buses, as a person sees
// it: the faults, knock and system-information screens with the simulated
// faults, values and identity texts, a stopped message's texts turning to
// "---", and every page of the default profile with live gauges. The drive
// is held at one time (`unitsim ecu --at`), so every picture is fixed and
// compared with its checked-in reference.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "data.h"
#include "gfxcore_screen.h"
#include "live_unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// Remembered screen numbers (EE CURRENT_SCREEN) the splash opens.
constexpr uint8_T kScreenQuad = 1;
constexpr uint8_T kScreenFaults = 2;
constexpr uint8_T kScreenKnock = 3;

constexpr int kKeyNext = 1;  // key index 1: next page or screen

// The drive held a quarter into its cycle: engine speed, pressures and
// temperatures part way up their scales.
const std::vector<std::string> kHeldDrive = {"--at", "15"};

// Faults held on (0x121 row 5, 0x132 row 90, 0x133 row 172) and the ones
// that come and go held off; the knock retard of cylinder n held at -n.
const std::vector<std::string> kFixedValues = {
    "--set", "APP1RangeLow=1",         "--set", "NitrousArmed=1",          "--set", "TransmissionTempFault=1",
    "--set", "Knock_Control_Active=0", "--set", "Fuel_Cut_Active=0",       "--set", "Rolling_Limiter_Active=0",
    "--set", "O2FailedLeanB=0",        "--set", "Knock_CYL1_RTD=-1",       "--set", "Knock_CYL2_RTD=-2",
    "--set", "Knock_CYL3_RTD=-3",      "--set", "Knock_CYL4_RTD=-4",       "--set", "Knock_CYL5_RTD=-5",
    "--set", "Knock_CYL6_RTD=-6",      "--set", "Knock_CYL7_RTD=-7",       "--set", "Knock_CYL8_RTD=-8",
};

// A message is stale at age 300 (task runs), then its texts change at the
// next 250 ms refresh.
constexpr U64 kStaleWithinMs = 3500;
// Sooner than this the age cannot have reached 300.
constexpr U64 kStaleNotBeforeMs = 2500;

// The arguments of the lists, one after the other.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> lists)
{
    std::vector<std::string> all;
    for (const std::vector<std::string> &l : lists)
        all.insert(all.end(), l.begin(), l.end());
    return all;
}

class LiveUnit : public LiveUnitTest {
  protected:
    // The unit started on the remembered screen (and page), the simulator
    // already on the buses.
    UnitProcess StartOn(uint8_T screen, uint8_T page, const std::vector<std::string> &ecuArgs)
    {
        EEVariables_T settings = EEVariables_DEFAULT;
        settings.CURRENT_SCREEN = screen;
        settings.CURRENT_QUAD_SCREEN = page;
        WriteSettings(settings);
        m_ecu = StartEcu(ecuArgs);
        EXPECT_NE(m_ecu, nullptr) << "unitsim ecu does not start";
        UnitProcess unit = StartDashboard();
        WaitForMainLoop();
        WaitPastSplash();
        return unit;
    }

    CanChild *m_ecu = nullptr;
};

}  // namespace

TEST_F(LiveUnit, FaultsKnockAndSystemInformationShowTheSimulatorsFaultsValuesAndTexts)
{
    UnitProcess unit = StartOn(kScreenFaults, 1, concat({kHeldDrive, kFixedValues}));
    EXPECT_TRUE(Shows("live_faults")) << "the three faults held on, by their texts, and their count";
    Click(kKeyNext);
    EXPECT_TRUE(Shows("live_knock")) << "the knock retard peaks -1.00 to -8.00";
    Click(kKeyNext);
    EXPECT_TRUE(Shows("live_sysinfo")) << "serial number, firmware version and part number";
    Stop(unit);
}

TEST_F(LiveUnit, AStoppedMessagesTextsTurnToDashesWithinThreeAndAHalfSeconds)
{
    UnitProcess unit = StartOn(kScreenKnock, 1, concat({kHeldDrive, kFixedValues}));
    ASSERT_TRUE(Shows("live_knock"));

    // a second simulator takes over without 0x107, the knock retards; the
    // picture to come is that of a unit that never heard 0x107
    CanChild *without = StartEcu(concat({kHeldDrive, kFixedValues, {"--stop", "0x107"}}));
    ASSERT_NE(without, nullptr);
    const U64 stopped = CanTestNowMs();
    StopEcu(m_ecu);

    if (UpdatingReferences()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStaleWithinMs));
        EXPECT_TRUE(Shows("live_knock_stale"));
    } else {
        U64 seen = 0;
        while (seen == 0 && CanTestNowMs() < stopped + kStaleWithinMs + 2000) {
            if (ScreenshotMatchesReference(root.Path(), "live_knock_stale"))
                seen = CanTestNowMs();
            else
                std::this_thread::sleep_for(20ms);
        }
        ASSERT_NE(seen, 0u) << ScreenshotMatchesReference(root.Path(), "live_knock_stale").message();
        RecordProperty("stale_after_ms", std::to_string(seen - stopped));
        EXPECT_LE(seen - stopped, kStaleWithinMs) << "the texts turned to --- only after " << seen - stopped << " ms";
        EXPECT_GE(seen - stopped, kStaleNotBeforeMs) << "the texts turned to --- after " << seen - stopped << " ms";
    }
    Stop(unit);
}

namespace {

// Five pages of the default profile from the first: each page's picture
// once key 1 has paged to it.
class LiveUnitPages : public LiveUnit, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(LiveUnitPages, EveryPageOfTheDefaultProfileDrawsItsLiveGauges)
{
    const int first = GetParam();
    UnitProcess unit = StartOn(kScreenQuad, (uint8_T)first, kHeldDrive);
    for (int page = first; page < first + 5; page++) {
        if (page > first)
            Click(kKeyNext);
        char name[32];
        snprintf(name, sizeof name, "live_page%02d", page);
        EXPECT_TRUE(Shows(name)) << "page " << page;
    }
    Stop(unit);
}

INSTANTIATE_TEST_SUITE_P(Pages, LiveUnitPages, ::testing::Values(1, 6, 11),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "From" + std::to_string(info.param);
                         });
