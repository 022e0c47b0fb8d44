// `unitsim usb`: the stick's folder and report, the mount service's eject
// handshake with the running unit, pulling and re-inserting the stick, and
// what the tool refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "host/layer/unit_root_layout.h"
#include "host/layer/watchdog_record.h"
#include "unit_root_fixture.h"

namespace {

using namespace std::chrono_literals;

class Usb : public UnitRootTest {
  protected:
    void TearDown() override { RunUnitsim({"usb", root.Path(), "remove"}); }

    // Until the unit's main loop runs (its passes keep the watchdog alive).
    bool WaitUnitRunning(UnitProcess &unit)
    {
        if (!unit.WaitForOutput("OS Memory:", 5000))
            return false;
        for (int i = 0; i < 200; ++i) {
            WatchdogRecord r = {};
            if (WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r) && r.keepalives >= 3)
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    template <typename F>
    static bool WaitFor(F isDone, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            if (isDone())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return isDone();
    }
    bool WaitGone(const std::string &unitPath, int timeoutMs)
    {
        return WaitFor([&] { return !root.Exists(unitPath); }, timeoutMs);
    }
};

TEST_F(Usb, EjectHandshakeWithTheRunningUnit)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitUnitRunning(unit)) << unit.Out() << unit.Err();
    std::string out;
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}, &out), 0);
    EXPECT_NE(out.find("stick disk_sda1 in"), std::string::npos) << out;
    // the report names the stick, unless the unit's pass has taken it already
    if (root.Exists("/media/usbinfo.txt")) {
        const std::string report = root.Read("/media/usbinfo.txt");
        EXPECT_TRUE(report == "disk_sda1" || !root.Exists("/media/usbinfo.txt")) << report;
    }
    struct stat st;
    EXPECT_EQ(stat(root.File("/media/disk_sda1").c_str(), &st), 0);

    // what the unit's eject writes; the service answers and signals the
    // unit, whose next pass takes the answer
    root.Write("/app/event/script_command", "USBSTICK_EJECT");
    const std::string told = "unit " + std::to_string(unit.Pid()) + " told";
    EXPECT_TRUE(WaitFor([&] { return root.Read("/run/usb-service.log").find(told) != std::string::npos; }, 2000))
        << root.Read("/run/usb-service.log");
    EXPECT_FALSE(root.Exists("/app/event/script_command"));
    EXPECT_TRUE(WaitGone("/app/event/app_command", 2000)) << "the unit took the answer";
    EXPECT_TRUE(unit.Running());
    EXPECT_EQ(stat(root.File("/media/disk_sda1").c_str(), &st), 0) << "the stick stays in until pulled";

    // a garbage answer is said and dropped
    root.Write("/app/event/app_command", std::string("\x01\x7f garbage \0 more", 17));
    unit.Signal(SIGUSR1);
    EXPECT_TRUE(unit.WaitForOutput("Event: unknown command", 2000)) << unit.Out();
    EXPECT_TRUE(WaitGone("/app/event/app_command", 2000));
    EXPECT_TRUE(unit.Running());

    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    EXPECT_FALSE(root.Exists("/run/usb-service"));
    unit.Signal(SIGTERM);
    ASSERT_TRUE(unit.WaitExit(3000));
    EXPECT_EQ(unit.ExitCode(), 0) << unit.Out() << unit.Err();
}

TEST_F(Usb, PulledStickKeepsItsFiles)
{
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert", "stick2"}), 0);
    EXPECT_EQ(root.Read("/media/usbinfo.txt"), "stick2");
    root.Write("/media/stick2/LOG0001.csv", "t,rpm\n");
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    EXPECT_FALSE(root.Exists("/media/usbinfo.txt")) << "a report the unit did not read goes with the stick";
    EXPECT_FALSE(root.Exists("/media/stick2/LOG0001.csv"));
    EXPECT_EQ(root.Read("/usb-sticks/stick2/LOG0001.csv"), "t,rpm\n");
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert", "stick2"}), 0);
    EXPECT_EQ(root.Read("/media/stick2/LOG0001.csv"), "t,rpm\n");
}

// A stick of another name goes in and is shown in, with a note that the
// unit logs only to a stick at disk_sda1.
TEST_F(Usb, AStickOfAnotherNameGoesInWithANote)
{
    const struct {
        const char *name;
        bool isNoted;
    } cases[] = {{"disk_sda1", false}, {"a b", true}};
    const std::string note = "the unit logs only to a stick at disk_sda1";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert", c.name}, &out), 0) << out;
        EXPECT_NE(out.find(std::string("stick ") + c.name + " in"), std::string::npos) << out;
        EXPECT_EQ(out.find(note) != std::string::npos, c.isNoted) << out;
        EXPECT_EQ(root.Read("/media/usbinfo.txt"), c.name);
        EXPECT_NE(root.Read("/run/usb-service").find(c.name), std::string::npos) << "the stick is in";
        ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    }
}

// The unit takes the report once; the stick, still in, is reported to the
// unit started after it (and to none while it is out).
TEST_F(Usb, AStickLeftInIsReportedToTheNextUnit)
{
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run == 0 ? "the unit the stick was put in for" : "the next unit");
        UnitProcess unit = StartDashboard();
        ASSERT_TRUE(WaitUnitRunning(unit)) << unit.Out() << unit.Err();
        EXPECT_TRUE(WaitGone("/media/usbinfo.txt", 2000)) << "the unit took the report";
        if (run == 1) {
            const std::string told = "reported again to unit " + std::to_string(unit.Pid());
            EXPECT_NE(root.Read("/run/usb-service.log").find(told), std::string::npos)
                << root.Read("/run/usb-service.log");
        }
        unit.Signal(SIGTERM);
        ASSERT_TRUE(unit.WaitExit(3000));
        EXPECT_FALSE(root.Exists("/media/usbinfo.txt"));
    }
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitUnitRunning(unit));
    EXPECT_FALSE(root.Exists("/media/usbinfo.txt")) << "a pulled stick is reported to nobody";
    unit.Signal(SIGTERM);
    ASSERT_TRUE(unit.WaitExit(3000));
}

TEST_F(Usb, AnswerWithoutAUnitWaits)
{
    // a boot record of a process that began after it is not the unit: a
    // SIGUSR1 would end this child
    UnitProcess other;
    ASSERT_TRUE(UnitRootRecordBoot(root.Path().c_str(), 1));
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(other.Start({"/bin/sleep", "5"}, {}));
    ASSERT_TRUE(UnitRootRecordBoot(root.Path().c_str(), (long)other.Pid()));
    // ... with its record made before it began
    std::string boot = root.Read("/run/unit-boot");
    long long ns = std::stoll(boot) - 100000000LL;
    root.Write("/run/unit-boot", std::to_string(ns) + " " + std::to_string(other.Pid()) + "\n");

    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    root.Write("/app/event/script_command", "USBSTICK_EJECT");
    EXPECT_TRUE(WaitFor([&] { return root.Read("/run/usb-service.log").find("no unit runs") != std::string::npos; },
                        2000))
        << root.Read("/run/usb-service.log");
    EXPECT_EQ(root.Read("/app/event/app_command"), "USBSTICK_EJECTREADY");
    EXPECT_TRUE(other.Running());
}

TEST_F(Usb, Refusals)
{
    const struct {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"insert", "a/b"}, 2},
        {{"insert", ".."}, 2},
        {{"insert", ""}, 2},
        {{"insert", std::string(255, 'n')}, 2},
        // control characters: the unit reads the report's first line
        {{"insert", "a\nb"}, 2},
        {{"insert", "a\rb"}, 2},
        {{"insert", "a\tb"}, 2},
        {{"insert", "\x01"}, 2},
        {{"insert", "stick\x1f"}, 2},
        {{"insert", "a\x7f"}, 2},
        {{"insert", "\x1b[31m"}, 2},
        {{"eject"}, 2},
        {{"insert", "x", "y"}, 2},
        {{"remove"}, 1},  // no stick in
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"usb", root.Path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(RunUnitsim(args), c.code) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.File("/media")), {}), 0)
        << "a refused name makes nothing";
    EXPECT_EQ(RunUnitsim({"usb", root.Path() + "/nothing", "insert"}), 1);
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    EXPECT_EQ(RunUnitsim({"usb", root.Path(), "insert", "second"}), 1) << "one port, one stick";
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    ASSERT_EQ(rmdir(root.File("/media").c_str()), 0);
    EXPECT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 1) << "no /media to mount on";
}

}  // namespace
