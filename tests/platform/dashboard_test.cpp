// The program as a whole, started on a unit root: version lines, the gate,
// the main loop's keep-alives, the too-old screen and the ordered shutdown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "host/layer/unit_root_layout.h"
#include "host/layer/watchdog_record.h"
#include "unit_root_fixture.h"

namespace {

using namespace std::chrono_literals;

WatchdogRecord readWatchdog(const UnitRootDir &root)
{
    WatchdogRecord r = {};
    WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r);
    return r;
}

// first and last pixel of the shown buffer (buffer 0) of the stand-in
std::pair<U16, U16> cornerPixels(const UnitRootDir &root)
{
    std::string fb = root.Read("/dev/fb0");
    size_t last = 2u * UNIT_FB_WIDTH * UNIT_FB_HEIGHT - 2;
    if (fb.size() < last + 2)
        return {0, 0};
    auto px = [&](size_t off) { return (U16)((U8)fb[off] | (U8)fb[off + 1] << 8); };
    return {px(0), px(last)};
}

class Dashboard : public UnitRootTest {};

TEST_F(Dashboard, StartsRunsAndShutsDownInOrder)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(unit.WaitForOutput("OS Memory:", 5000)) << unit.Out() << unit.Err();
    // (where the nice value cannot be lowered, its error line comes first)
    EXPECT_NE(unit.Out().find("Hardware: BreltS\nBootloader Version: 12\nKernel Version: 142\nRootFS Version: 120\n"),
              std::string::npos)
        << unit.Out();
    EXPECT_TRUE(std::regex_search(unit.Out(), std::regex("OS Memory: Total [0-9]+ KB, Free [0-9]+ KB\n")));

    // the main loop keeps the watchdog alive on every pass
    // (the start-up lines come before the watchdog is opened: wait for it)
    WatchdogRecord first = readWatchdog(root);
    for (int i = 0; i < 500 && first.keepalives == 0; i++) {
        std::this_thread::sleep_for(10ms);
        first = readWatchdog(root);
    }
    // a keep-alive more, waited for: a busy machine holds the loop up a while
    WatchdogRecord later = readWatchdog(root);
    for (int i = 0; i < 500 && later.keepalives <= first.keepalives; i++) {
        std::this_thread::sleep_for(10ms);
        later = readWatchdog(root);
    }
    EXPECT_EQ(first.timeout, 3);
    EXPECT_EQ(first.enabled, 1);
    EXPECT_GT(later.keepalives, first.keepalives);
    EXPECT_EQ(later.magicClose, 0);
    // start-up set the key backlight and switched the buzzer off
    EXPECT_EQ(root.Read("/sys/class/leds/keyled-pwm/brightness"), "255\n");
    EXPECT_EQ(root.Read("/sys/class/leds/buzzer-pwm/brightness"), "0\n");

    // the platform events reach nobody yet; they neither stop nor kill the unit
    unit.Signal(SIGUSR1);
    unit.Signal(SIGUSR2);
    unit.Signal(SIGALRM);
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(unit.Running());

    auto t0 = std::chrono::steady_clock::now();
    unit.Signal(SIGTERM);
    ASSERT_TRUE(unit.WaitExit(2000));
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(unit.ExitCode(), 0) << unit.Err();
    // the shutdown time is reported, not asserted: timing belongs to benchmarks
    printf("shutdown took %lld ms\n", (long long)std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
    EXPECT_NE(unit.Out().find("\nShutdown...\n"), std::string::npos);
    EXPECT_EQ(readWatchdog(root).magicClose, 1);
    EXPECT_EQ(unit.Err().find("SIGNAL:"), std::string::npos) << unit.Err();
}

TEST_F(Dashboard, WatchdogOffLeavesTheDeviceAlone)
{
    UnitProcess unit = StartDashboard({"WATCHDOG_OFF="});
    ASSERT_TRUE(unit.WaitForOutput("OS Memory:", 5000));
    std::this_thread::sleep_for(30ms);
    unit.Signal(SIGTERM);
    ASSERT_TRUE(unit.WaitExit(2000));
    EXPECT_EQ(unit.ExitCode(), 0);
    WatchdogRecord r = readWatchdog(root);
    EXPECT_EQ(r.keepalives, 0u);
    EXPECT_EQ(r.timeout, 60);  // as laid out: never opened
}

struct TooOldCase {
    const char *name;
    const char *file;
    const char *content;
};

class TooOld : public ::testing::TestWithParam<TooOldCase> {};

TEST_P(TooOld, BlinksRedAndWhiteUntilSigterm)
{
    UnitRootDir root;
    root.Write(GetParam().file, GetParam().content);
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({UNITSIM_BIN, "start", root.Path(), DASHBOARD_BIN}, {}));
    ASSERT_TRUE(unit.WaitForOutput("RootFS Version:", 5000));

    // both colours waited for: a busy machine may hold a blink up a while
    std::set<U16> seen;
    auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end && !(seen.count(0xF800) && seen.count(0xFFFF))) {
        auto [first, last] = cornerPixels(root);
        if (first == last)
            seen.insert(first);
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(seen.count(0xF800)) << "never red";
    EXPECT_TRUE(seen.count(0xFFFF)) << "never white";

    unit.Signal(SIGTERM);
    ASSERT_TRUE(unit.WaitExit(2000));
    EXPECT_EQ(unit.ExitCode(), 0);
    EXPECT_NE(unit.Out().find("Shutdown..."), std::string::npos);
    // the application never started: the watchdog was not opened
    WatchdogRecord r = {};
    WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r);
    EXPECT_EQ(r.keepalives, 0u);
}

INSTANTIATE_TEST_SUITE_P(Gate, TooOld,
                         ::testing::Values(TooOldCase{"kernel100", "/proc/sys/kernel/osrelease", "4.9.88-100\n"},
                                           TooOldCase{"rootfs99", "/etc/VERSION", "99\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Version sources and identity records, good and bad: what the program
// prints and whether it starts. All units run side by side.
struct VersionCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> files;  // unit path, content ("" removes when `remove`)
    std::vector<std::string> removed;
    std::vector<std::string> env;
    std::string expect;  // in the output
    bool starts;         // the application ran (watchdog kept alive)
    int exitCode;
};

std::string bytes(size_t n, char c) { return std::string(n, c); }

std::string idRecord(U32 serial, U32 product)
{
    std::string s(16, '\0');
    for (int i = 0; i < 4; i++) {
        s[i] = (char)(serial >> (8 * i));
        s[4 + i] = (char)(product >> (8 * i));
    }
    return s;
}

TEST(Versions, SourcesAndIdentityRecords)
{
    const std::string fw = "/usr/sbin/fw_printenv";
    auto script = [](const std::string &body) { return "#!/bin/sh\n" + body + "\n"; };
    const std::pair<std::string, std::string> fb800[2] = {{"/dev/fb0", bytes(800 * 1440 * 2, '\0')},
                                                          {"/dev/fb0.conf", "xres 800\nyres 480\n"}};
    const std::vector<VersionCase> cases = {
        {"kernel142", {{"/proc/sys/kernel/osrelease", "4.9-142"}}, {}, {}, "Kernel Version: 142\n", true, 0},
        {"kernelNoDash", {{"/proc/sys/kernel/osrelease", "4.9.88\n"}}, {}, {}, "Kernel Version: 0\n", false, 0},
        {"kernelEmpty", {{"/proc/sys/kernel/osrelease", ""}}, {}, {}, "Kernel Version: 0\n", false, 0},
        {"kernelGarbage", {{"/proc/sys/kernel/osrelease", "\x01\xff-\x80zz"}}, {}, {}, "Kernel Version: 0\n", false, 0},
        {"kernelOverlong", {{"/proc/sys/kernel/osrelease", "4.9-" + bytes(5000, '7')}}, {}, {}, "Kernel Version: 0\n", false, 0},
        {"rootfs100", {{"/etc/VERSION", "100"}}, {}, {}, "RootFS Version: 100\n", true, 0},
        {"rootfsMissing", {}, {"/etc/VERSION"}, {}, "RootFS Version: 0\n", false, 0},
        {"rootfsEmpty", {{"/etc/VERSION", ""}}, {}, {}, "RootFS Version: 0\n", false, 0},
        {"rootfsGarbage", {{"/etc/VERSION", "version?"}}, {}, {}, "RootFS Version: 0\n", false, 0},
        // only the first 10 bytes are read
        {"rootfsOverlong", {{"/etc/VERSION", bytes(5000, '1')}}, {}, {}, "RootFS Version: 1111111111\n", true, 0},
        {"bootSeveral_", {{fw, script("echo a_5_7")}}, {}, {}, "Bootloader Version: 5\n", true, 0},
        {"bootNo_", {{fw, script("echo 2017.03")}}, {}, {}, "Bootloader Version: 1\n", true, 0},
        {"bootSilent", {{fw, script("exit 1")}}, {}, {}, "Bootloader Version: 1\n", true, 0},
        {"bootMissing", {}, {fw}, {}, "Bootloader Version: 1\n", true, 0},
        {"bootLongLine", {{fw, script("printf '%05000d_9\\n' 0")}}, {}, {}, "Bootloader Version: 1\n", true, 0},
        {"id0bytes", {{"/sys/uid/otp/id.bin", ""}}, {}, {"PRODUCT_ID=256"}, "Hardware: BreltS\n", true, 0},
        {"id15bytes", {{"/sys/uid/otp/id.bin", idRecord(1, 256).substr(0, 15)}}, {}, {"PRODUCT_ID=256"},
         "Hardware: BreltS\n", true, 0},
        // the touch unit needs an 800 x 480 framebuffer with three buffers
        {"id16touch", {{"/sys/uid/otp/id.bin", idRecord(1, 256)}, fb800[0], fb800[1]}, {}, {}, "Hardware: BreltW\n", true, 0},
        {"productIdEnv", {fb800[0], fb800[1]}, {}, {"PRODUCT_ID=256"}, "Hardware: BreltW\n", true, 0},
        {"productUnknown", {{"/sys/uid/otp/id.bin", idRecord(1, 0x200)}}, {}, {},
         "ERROR: Unknown platform (product id 0x00000200)", false, 1},
    };

    struct Running {
        std::unique_ptr<UnitRootDir> root;
        UnitProcess unit;
    };
    std::vector<Running> units(cases.size());
    for (size_t i = 0; i < cases.size(); i++) {
        const VersionCase &c = cases[i];
        units[i].root = std::make_unique<UnitRootDir>();
        const UnitRootDir &root = *units[i].root;
        for (const auto &[path, content] : c.files)
            root.Write(path, content, path == fw ? 0755 : 0644);
        for (const std::string &path : c.removed)
            root.Remove(path);
        std::vector<std::string> env = {"UNIT_ROOT=" + root.Path()};
        env.insert(env.end(), c.env.begin(), c.env.end());
        ASSERT_TRUE(units[i].unit.Start({DASHBOARD_BIN}, env));
    }
    for (size_t i = 0; i < cases.size(); i++) {
        const VersionCase &c = cases[i];
        SCOPED_TRACE(c.name);
        UnitProcess &unit = units[i].unit;
        EXPECT_TRUE(unit.WaitForOutput(c.expect, 5000)) << unit.Out() << unit.Err();
        if (c.exitCode == 0) {
            EXPECT_TRUE(unit.WaitForOutput("OS Memory:", 5000));
        }
    }
    std::this_thread::sleep_for(20ms);
    for (Running &r : units)
        r.unit.Signal(SIGTERM);
    for (size_t i = 0; i < cases.size(); i++) {
        const VersionCase &c = cases[i];
        SCOPED_TRACE(c.name);
        UnitProcess &unit = units[i].unit;
        ASSERT_TRUE(unit.WaitExit(3000));
        EXPECT_EQ(unit.ExitCode(), c.exitCode) << unit.Out() << unit.Err();
        WatchdogRecord r = readWatchdog(*units[i].root);
        EXPECT_EQ(r.keepalives > 0, c.starts) << unit.Out();
        // a unit that blinks says why, once
        const size_t tooOld = unit.Out().find("ERROR: Platform too old");
        EXPECT_EQ(tooOld != std::string::npos, !c.starts && c.exitCode == 0) << unit.Out();
        EXPECT_EQ(tooOld, unit.Out().rfind("ERROR: Platform too old"));
        EXPECT_EQ(unit.Err().find("runtime error"), std::string::npos) << unit.Err();
        EXPECT_EQ(unit.Err().find("Sanitizer"), std::string::npos) << unit.Err();
    }
}

// The boot loader command runs without a shell: a root whose path holds
// shell syntax changes nothing of what runs.
TEST(Versions, BootloaderCommandRunsWithoutShell)
{
    UnitRootDir outer;
    std::string odd = outer.Path() + "/odd dir;touch hacked;$(touch hacked2)";
    char err[512];
    ASSERT_TRUE(UnitRootLayout(odd.c_str(), err, sizeof err)) << err;
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({DASHBOARD_BIN}, {"UNIT_ROOT=" + odd}));
    EXPECT_TRUE(unit.WaitForOutput("Bootloader Version: 12\n", 5000)) << unit.Out();
    unit.Signal(SIGTERM);
    ASSERT_TRUE(unit.WaitExit(3000));
    EXPECT_FALSE(outer.Exists("hacked"));
    EXPECT_FALSE(outer.Exists("hacked2"));
    EXPECT_EQ(access("hacked", F_OK), -1);
}

TEST_F(Dashboard, UnitsimStartRecordsTheBootAndRunsTheUnit)
{
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({UNITSIM_BIN, "start", root.Path()}, {}));
    ASSERT_TRUE(unit.WaitForOutput("OS Memory:", 5000)) << unit.Err();
    EXPECT_TRUE(root.Exists("/run/unit-boot"));
    unit.Signal(SIGTERM);  // unitsim became the dashboard
    ASSERT_TRUE(unit.WaitExit(2000));
    EXPECT_EQ(unit.ExitCode(), 0);
    EXPECT_NE(unit.Out().find("Shutdown..."), std::string::npos);

    std::string out;
    EXPECT_EQ(RunUnitsim({"watchdog", root.Path()}, &out), 0);
    EXPECT_NE(out.find("timeout: 3 s\n"), std::string::npos) << out;
    EXPECT_NE(out.find("magic close: yes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("state: stopped\n"), std::string::npos) << out;
}

}  // namespace

// One unit on a root: a second start is refused with the running unit's
// pid; the lock goes with the unit, even when it is killed.
TEST_F(Dashboard, UnitsimStartRefusesASecondUnitUntilTheFirstEnds)
{
    UnitProcess first;
    ASSERT_TRUE(first.Start({UNITSIM_BIN, "start", root.Path()}, {}));
    ASSERT_TRUE(first.WaitForOutput("OS Memory:", 5000)) << first.Err();

    UnitProcess second;
    ASSERT_TRUE(second.Start({UNITSIM_BIN, "start", root.Path()}, {}));
    ASSERT_TRUE(second.WaitExit(3000));
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_NE(second.Err().find("a unit runs on " + root.Path() + " already (pid " + std::to_string(first.Pid()) + ")"),
              std::string::npos)
        << second.Err();
    EXPECT_EQ(second.Out(), "");

    first.Signal(SIGKILL);
    ASSERT_TRUE(first.WaitExit(3000));
    UnitProcess third;
    ASSERT_TRUE(third.Start({UNITSIM_BIN, "start", root.Path()}, {}));
    ASSERT_TRUE(third.WaitForOutput("OS Memory:", 5000)) << third.Err();
    third.Signal(SIGTERM);
    ASSERT_TRUE(third.WaitExit(3000));
    EXPECT_EQ(third.ExitCode(), 0);
}
