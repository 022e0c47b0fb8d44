// The 5 ms task on the running unit: the calibration-choice message on can0
// as `unitsim candump` shows it, and the keys of every screen as the unit
// shows them (`unitsim key`, screenshots).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "can_hub_fixture.h"
#include "crc.h"
#include "eeprom_drv.h"
#include "data.h"
#include "gfxcore_screen.h"
#include "host/layer/watchdog_record.h"
#include "model_unit_fixture.h"
#include "unit_root_fixture.h"

namespace {

using namespace std::chrono_literals;

// GPIO of key index 0..4.
constexpr int kKeyGpio[5] = {68, 69, 71, 99, 70};

struct DumpedFrame {
    double time;       // seconds, the hub's time stamp
    std::string data;  // hex, as candump prints it
};

// The 0x131 frames of a candump log ("(secs.usecs) can0 131#DATA").
std::vector<DumpedFrame> calibrationFrames(const std::string &log)
{
    std::vector<DumpedFrame> frames;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        double t = 0;
        char bus[8] = {}, rest[64] = {};
        if (sscanf(line.c_str(), "(%lf) %7s %63s", &t, bus, rest) != 3)
            continue;
        const std::string frame = rest;
        if (std::string(bus) == "can0" && frame.rfind("131#", 0) == 0)
            frames.push_back({t, frame.substr(4)});
    }
    return frames;
}

class TaskUnit : public UnitRootTest {
  protected:
    void TearDown() override
    {
        if (m_hub.pid > 0)
            CanHubStop(&m_hub);
    }

    // The unit's main loop runs once the watchdog gets its keep-alives.
    void WaitForMainLoop()
    {
        for (int i = 0; i < 500; ++i) {
            WatchdogRecord r = {};
            if (WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r) && r.keepalives >= 3)
                return;
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << "the main loop does not run";
    }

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

    // The settings block in the unit's EEPROM image, as the settings store
    // leaves it.
    void WriteSettings(const EEVariables_T &block)
    {
        EEVariables_T b = block;
        b.uiCRC = uiCrcCalculation(reinterpret_cast<const U8 *>(&b) + 4, sizeof b - 4);
        std::string image(EEPROM_SIZE, (char)0xFF);
        memcpy(&image[0], &b, sizeof b);
        root.Write("/app/data/config/dashboard-eeprom.dat", image);
    }

    void ExpectCalibrationFrames(const EEVariables_T *settings, const char *data);

    CanHub m_hub;
};

}  // namespace

// 0x131 as candump shows it: every frame with these data bytes, 100 ms apart.
void TaskUnit::ExpectCalibrationFrames(const EEVariables_T *settings, const char *data)
{
    ASSERT_TRUE(CanHubStart(&m_hub));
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
