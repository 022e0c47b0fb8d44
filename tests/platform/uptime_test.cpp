// The unit's uptime counts from the boot that the starting tool recorded
// in the root. Each case runs in a fresh process (the boot is read once).
#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <unistd.h>

#include "main.h"
#include "timer_drv.h"
#include "unit_root_fixture.h"

namespace {

long long monotonicNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void bootAgo(const UnitRootDir &root, long long agoNs)
{
    root.Write("/run/unit-boot", std::to_string(monotonicNs() - agoNs) + " " + std::to_string(getpid()) + "\n");
    setenv("UNIT_ROOT", root.Path().c_str(), 1);
}

class UnitUptime : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

int checkRecordedBoot(void)
{
    U32 ms = get_uptime_milliseconds();
    U32 s = get_uptime_seconds();
    return ms >= 7000 && ms < 9000 && s >= 7 && s < 9 ? 0 : 1;
}

TEST_F(UnitUptime, CountsFromTheRecordedBoot)
{
    UnitRootDir root;
    EXPECT_EXIT(
        {
            bootAgo(root, 7000000000LL);
            exit(checkRecordedBoot());
        },
        ::testing::ExitedWithCode(0), "");
}

int checkWrap(void)
{
    U32 before = get_uptime_milliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    U32 after = get_uptime_milliseconds();
    U32 ticksNow = ticks();
    // before the wrap near 2^32, after it small; the U32 difference stays right
    if (before < 0xFFFFFF00u || after > 1000u)
        return 2;
    U32 diff = after - before;
    if (diff < 290 || diff > 1000)
        return 3;
    // ticks() before BreltMainInit equals the uptime, across the wrap too
    return ticksNow - after < 50 ? 0 : 4;
}

TEST_F(UnitUptime, MillisecondsWrapAt32Bits)
{
    UnitRootDir root;
    EXPECT_EXIT(
        {
            // booted 2^32 ms less 100 ms ago
            bootAgo(root, ((1LL << 32) - 100) * 1000000LL);
            exit(checkWrap());
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(UnitUptime, WithoutARecordTheProgramCountsItsOwnStart)
{
    UnitRootDir root;
    EXPECT_EXIT(
        {
            root.Remove("/run/unit-boot");
            setenv("UNIT_ROOT", root.Path().c_str(), 1);
            exit(get_uptime_milliseconds() < 60000 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // a record of garbage or of a boot in the future is no record
    const std::string bad[] = {"garbage\n", "", "99999999999999999999999\n", "1000\n",
                               // a boot recorded for another process: an earlier unit on this root
                               "1000 " + std::to_string(getppid()) + "\n"};
    for (const std::string &text : bad) {
        EXPECT_EXIT(
            {
                root.Write("/run/unit-boot", text);
                setenv("UNIT_ROOT", root.Path().c_str(), 1);
                exit(get_uptime_milliseconds() < 60000 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << text;
    }
}

}  // namespace
