// The key bar on the running unit: a key pressed with `unitsim key` clicks
// the buzzer for 100 ms (the bar samples the keys on every pass).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "host/layer/watchdog_record.h"
#include "unit_root_fixture.h"

namespace {

using namespace std::chrono_literals;

class KeyBarUnit : public UnitRootTest {};

TEST_F(KeyBarUnit, KeyPressClicks)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(unit.WaitForOutput("OS Memory:", 5000)) << unit.Out() << unit.Err();
    const std::string buzzer = "/sys/class/leds/buzzer-pwm/brightness";
    auto waitBuzzer = [&](const std::string &value) {
        for (int i = 0; i < 300; ++i) {
            if (root.Read(buzzer) == value + "\n")  // as sysfs shows it
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    // the main loop runs once the watchdog gets its keep-alives
    for (int i = 0; i < 300; ++i) {
        WatchdogRecord r = {};
        if (WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r) && r.keepalives >= 3)
            break;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(waitBuzzer("0"));
    ASSERT_EQ(RunUnitsim({"key", root.Path(), "99", "down"}), 0);
    EXPECT_TRUE(waitBuzzer("127"));
    EXPECT_TRUE(waitBuzzer("0")) << "the click ends";
    ASSERT_EQ(RunUnitsim({"key", root.Path(), "99", "up"}), 0);
    unit.Signal(SIGTERM);
    ASSERT_TRUE(unit.WaitExit(3000));
    EXPECT_EQ(unit.ExitCode(), 0);
}

}  // namespace
