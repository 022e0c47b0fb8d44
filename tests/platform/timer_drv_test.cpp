// Software timers driven tick by tick.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "timer_drv.h"

namespace {

std::vector<int> g_calls;  // tick numbers (or ids) recorded by the callbacks
int g_tick;

void cbA(void) { g_calls.push_back(g_tick); }
void cbB(void) { g_calls.push_back(1000 + g_tick); }

void runTicks(int n)
{
    for (int i = 0; i < n; i++) {
        g_tick++;
        timer_process();
    }
}

class TimerDrv : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(timer_init(20));
        g_calls.clear();
        g_tick = 0;
    }
    void TearDown() override { timer_deinit(); }
};

struct PeriodCase {
    U32 firstMs, periodMs;
    int ticks;
    std::vector<int> expected;  // ticks on which the callback runs
};

TEST_F(TimerDrv, PeriodsAreWholeTicksOfAtLeastOne)
{
    const PeriodCase cases[] = {
        {5, 5, 4, {1, 2, 3, 4}},
        {25, 25, 7, {2, 4, 6}},
        {1000, 1000, 300, {100, 200, 300}},
        {0, 0, 5, {1}},                   // one-shot on the next tick
        {250, 0, 60, {25}},               // one-shot after 25 ticks
        {9, 19, 6, {1, 2, 3, 4, 5, 6}},   // 9 ms -> 1 tick, 19 ms -> 1 tick
        {30, 10, 5, {3, 4, 5}},
    };
    for (const PeriodCase &c : cases) {
        SCOPED_TRACE("first " + std::to_string(c.firstMs) + " period " + std::to_string(c.periodMs));
        ASSERT_TRUE(timer_init(20));
        g_calls.clear();
        g_tick = 0;
        ASSERT_TRUE(timer_register(cbA, c.firstMs, c.periodMs));
        runTicks(c.ticks);
        EXPECT_EQ(g_calls, c.expected);
    }
}

TEST_F(TimerDrv, OneShotFreesItsSlot)
{
    ASSERT_TRUE(timer_register(cbA, 0, 0));
    runTicks(1);
    EXPECT_FALSE(timer_deregister(cbA));  // slot already free
}

// 20 distinct callbacks to fill the table
template <int N> void fill(void) { g_calls.push_back(N); }
template <int... N> void registerAll(std::integer_sequence<int, N...>)
{
    const TIMERCALLBACK_T all[] = {fill<N>...};
    for (TIMERCALLBACK_T cb : all)
        EXPECT_TRUE(timer_register(cb, 100, 100));
}

TEST_F(TimerDrv, FullTableRefusesAndReregisterMoves)
{
    EXPECT_FALSE(timer_register(nullptr, 10, 10));
    registerAll(std::make_integer_sequence<int, 20>{});
    EXPECT_FALSE(timer_register(cbA, 10, 10));
    // re-registering a callback that holds a slot takes a slot with fresh times
    EXPECT_TRUE(timer_register(fill<3>, 10, 0));
    runTicks(1);
    EXPECT_EQ(g_calls, std::vector<int>{3});
    EXPECT_TRUE(timer_deregister(fill<0>));
    EXPECT_FALSE(timer_deregister(fill<0>));
}

TEST_F(TimerDrv, DueCallbacksRunInSlotOrder)
{
    ASSERT_TRUE(timer_register(cbB, 20, 20));
    ASSERT_TRUE(timer_register(cbA, 20, 20));
    runTicks(2);
    EXPECT_EQ(g_calls, (std::vector<int>{1002, 2}));
}

TEST_F(TimerDrv, PendingOneShotRegisteredAgainStartsAnew)
{
    ASSERT_TRUE(timer_register(cbA, 50, 0));
    runTicks(3);
    ASSERT_TRUE(timer_register(cbA, 50, 0));
    runTicks(4);
    EXPECT_TRUE(g_calls.empty());
    runTicks(1);
    EXPECT_EQ(g_calls, std::vector<int>{8});
}

// callbacks that change the table from inside timer_process
void selfRemoving(void)
{
    g_calls.push_back(g_tick);
    timer_deregister(selfRemoving);
}
void addsOther(void)
{
    timer_register(cbB, 0, 0);
    timer_deregister(addsOther);
    timer_register(addsOther, 20, 0);  // and itself again
}
void removedLater(void) { g_calls.push_back(-g_tick); }
void removesLater(void) { timer_deregister(removedLater); }

TEST_F(TimerDrv, CallbacksMayChangeTimersWithoutDeadlock)
{
    ASSERT_TRUE(timer_register(selfRemoving, 10, 10));
    ASSERT_TRUE(timer_register(addsOther, 10, 0));
    runTicks(4);
    // selfRemoving ran once; addsOther ran on ticks 1 and 3, each adding a cbB
    EXPECT_EQ(g_calls, (std::vector<int>{1, 1002, 1004}));

    g_calls.clear();
    ASSERT_TRUE(timer_init(20));
    g_tick = 0;
    ASSERT_TRUE(timer_register(removesLater, 10, 10));
    ASSERT_TRUE(timer_register(removedLater, 10, 10));
    runTicks(2);
    // removed after it was put on the due list: it still runs in that tick
    EXPECT_EQ(g_calls, std::vector<int>{-1});
}

TEST(TimerDrvUninit, RefusesBeforeInit)
{
    timer_deinit();
    EXPECT_FALSE(timer_register(cbA, 10, 10));
    EXPECT_FALSE(timer_deregister(cbA));
    timer_process();  // nothing to do, no crash
}

TEST(Uptime, ClocksAgree)
{
    U64 us = get_uptime_microseconds();
    U32 ms = get_uptime_milliseconds();
    U32 s = get_uptime_seconds();
    EXPECT_LE(us / 1000 % (1ull << 32), (U64)ms + 1);
    EXPECT_LE(s, ms / 1000 + 1);
    U32 later = get_uptime_milliseconds();
    EXPECT_LT((U32)(later - ms), 1000u);
}

}  // namespace
