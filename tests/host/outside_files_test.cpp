// Files that other programs and people put on the unit never stop it: a
// FIFO (which would block an open or read until someone writes) or a folder
// at each path the unit reads reads as a missing file. The running unit
// goes on feeding its watchdog and drawing, and SIGTERM ends it in order.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "gfxcore_screen.h"
#include "host/layer/watchdog_record.h"
#include "live_unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// Read at start-up.
const std::vector<std::string> kStartFiles = {
    "/app/data/config/xcp_secrets.conf",
    "/sys/uid/otp/id.bin",
    "/app/data/config/dashboard-eeprom.dat",
    "/app/data/config/dashboard-eeprom.dat.old",
    "/media/usbinfo.txt",  // asked for on every pass of the quad screen
};
// Put there while the unit runs: the first key's value file, and the
// command file (read on SIGUSR1).
const char kKeyValue[] = "/sys/class/gpio/gpio68/value";
const char kAppCommand[] = "/app/event/app_command";

// How long the unit is watched, and the longest keep-alive gap allowed
// (the unit's watchdog expires after 3 s).
constexpr auto kWatchFor = 2500ms;
constexpr S64 kLongestGapNs = 1000000000;

enum Kind { FIFO, FOLDER };

class OutsideFiles : public LiveUnitTest, public ::testing::WithParamInterface<Kind> {
  protected:
    // A FIFO or an empty folder in place of the file.
    void Put(const std::string &unitPath)
    {
        const std::string real = root.File(unitPath);
        if (root.Exists(unitPath))
            root.Remove(unitPath);
        // the folder on the way
        root.Write(unitPath, "");
        root.Remove(unitPath);
        const int rc = GetParam() == FIFO ? mkfifo(real.c_str(), 0644) : mkdir(real.c_str(), 0755);
        ASSERT_EQ(rc, 0) << real;
    }

    bool IsStillThere(const std::string &unitPath)
    {
        struct stat st;
        return lstat(root.File(unitPath).c_str(), &st) == 0 &&
               (GetParam() == FIFO ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    }

    WatchdogRecord Watchdog()
    {
        WatchdogRecord r = {};
        WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r);
        return r;
    }

    // Watches the unit for kWatchFor: the keep-alives go on without a long
    // gap, and the screen shows more than one picture.
    void ExpectRunning(UnitProcess &unit, bool fedWatchdog)
    {
        const U64 end = CanTestNowMs() + (U64)std::chrono::milliseconds(kWatchFor).count();
        const WatchdogRecord first = Watchdog();
        const std::vector<U16> firstPicture = ShownPixels(root.Path());
        bool changed = false;
        S64 longestGapNs = 0;
        while (CanTestNowMs() < end && unit.Running()) {
            std::this_thread::sleep_for(50ms);
            const WatchdogRecord r = Watchdog();
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            const S64 gap = (S64)now.tv_sec * 1000000000 + now.tv_nsec - r.lastKeepaliveNs;
            if (r.lastKeepaliveNs != 0 && gap > longestGapNs)
                longestGapNs = gap;
            changed = changed || ShownPixels(root.Path()) != firstPicture;
        }
        EXPECT_TRUE(unit.Running()) << unit.Out();
        EXPECT_TRUE(changed) << "the screen stood still";
        if (fedWatchdog) {
            EXPECT_GT(Watchdog().keepalives, first.keepalives + 10);
            EXPECT_LT(longestGapNs, kLongestGapNs) << "the watchdog was not fed for " << longestGapNs / 1000000 << " ms";
        }
    }
};

std::string KindName(const ::testing::TestParamInfo<Kind> &info)
{
    return info.param == FIFO ? "Fifo" : "Folder";
}

}  // namespace

TEST_P(OutsideFiles, AtEveryFileTheUnitReadsItGoesOnAndStopsInOrder)
{
    for (const std::string &path : kStartFiles)
        Put(path);
    ASSERT_NE(StartEcu({}), nullptr) << "unitsim ecu does not start";
    UnitProcess unit = StartDashboard();
    WaitForMainLoop();
    WaitPastSplash();
    ExpectRunning(unit, true);

    // a key whose value file is refused reads as pressed, as an unreadable one
    Put(kKeyValue);
    ASSERT_TRUE(unit.WaitForOutput(std::string("Error reading attribute ") + kKeyValue + "!", 2000));
    Put(kAppCommand);
    for (int i = 0; i < 3; i++) {
        unit.Signal(SIGUSR1);
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(unit.WaitForOutput("Event: SIGUSR1 without /app/event/app_command", 2000));
    ExpectRunning(unit, true);
    // no command is taken: nothing there is removed
    EXPECT_TRUE(IsStillThere(kAppCommand));
    EXPECT_TRUE(IsStillThere("/media/usbinfo.txt"));

    Stop(unit);
    EXPECT_EQ(Watchdog().magicClose, 1) << "the shutdown closes the watchdog with the magic character";
}

// A refused version file is version 0, which the start-up gate does not
// pass: the unit blinks its warning and still ends on SIGTERM.
TEST_P(OutsideFiles, AtTheVersionFileTheUnitStartsAsWithoutOne)
{
    Put("/etc/VERSION");
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(unit.WaitForOutput("RootFS Version: 0\n", 3000)) << unit.Out();
    ExpectRunning(unit, false);
    Stop(unit);
}

// The host layer's own stand-in files (the kernel release, the screen's
// settings and its pan record, the boot record) read as missing ones: a
// unit started by hand, without `unitsim start` to write the boot record,
// starts and ends in order, and a screenshot of the root is taken.
TEST_P(OutsideFiles, AtTheStandInFilesTheUnitStartsAsWithoutThem)
{
    const char *const files[] = {"/proc/sys/kernel/osrelease", "/dev/fb0.conf", "/dev/fb0.pan", "/run/unit-boot"};
    for (const char *path : files)
        Put(path);
    UnitProcess unit;
    ASSERT_TRUE(unit.Start({DASHBOARD_BIN}, {"UNIT_ROOT=" + root.Path()}));
    ASSERT_TRUE(unit.WaitForOutput("Kernel Version: ", 3000)) << unit.Out();
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(unit.Running()) << unit.Out();
    std::string out;
    EXPECT_EQ(RunUnitsim({"screenshot", root.Path(), root.File("/tmp/shot.png")}, &out), 0) << out;
    Stop(unit);
    for (const char *path : files)
        EXPECT_TRUE(IsStillThere(path)) << path;
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutsideFiles, ::testing::Values(FIFO, FOLDER), KindName);
