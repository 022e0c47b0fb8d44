// The event timing of the 5 ms task's callback.
#include <gtest/gtest.h>

#include <vector>

#include "xcp_protocol.h"

namespace {

// Steps the countdowns at the given times and returns the due mask of each.
std::vector<U32> run(XCP_EVENT_TIMING_T &t, const std::vector<U32> &times)
{
    std::vector<U32> due;
    for (U32 now : times)
        due.push_back(XcpEventTimingStep(&t, now));
    return due;
}

TEST(XcpEventTiming, EveryTenMilliseconds)
{
    XCP_EVENT_TIMING_T t = XCP_EVENT_TIMING_START;
    std::vector<U32> times;
    for (U32 i = 0; i < 22; i++)
        times.push_back(1000 + 10 * i);
    std::vector<U32> due = run(t, times);
    EXPECT_EQ(due[0], 0u);  // the first call sees nothing elapsed
    for (size_t i = 1; i < due.size(); i++)
        EXPECT_EQ(due[i], (i == 10 || i == 20) ? 7u : 3u) << i;
}

// The task's calls come every 10 ms, each a few milliseconds early or late
// on the millisecond clock: still events 0 and 1 on every call, event 2 on
// every tenth, none dropped or doubled.
TEST(XcpEventTiming, EveryTenMillisecondsWithJitter)
{
    const int jitter[10] = {0, -1, 2, -3, 4, -4, 1, 3, -2, -1};
    XCP_EVENT_TIMING_T t = XCP_EVENT_TIMING_START;
    std::vector<U32> times;
    for (int i = 0; i < 201; i++)
        times.push_back((U32)(1000 + 10 * i + jitter[i % 10]));
    std::vector<U32> due = run(t, times);
    int event2 = 0;
    for (size_t i = 1; i < due.size(); i++) {
        EXPECT_EQ(due[i] & 3u, 3u) << "call " << i << " at " << times[i] << ", " << times[i] - times[i - 1] << " ms on";
        event2 += (due[i] & 4u) != 0;
        if (due[i] & 4u) {
            EXPECT_EQ(i % 10, 0u) << "event 2 at call " << i;
        }
    }
    EXPECT_EQ(event2, 20);
}

TEST(XcpEventTiming, GapsAndBackwardClock)
{
    XCP_EVENT_TIMING_T t = XCP_EVENT_TIMING_START;
    // a 30 ms gap fires each short event once, not three times
    EXPECT_EQ(run(t, {500, 530, 560}), (std::vector<U32>{0, 3, 3}));
    EXPECT_EQ(t.cnt_daq_100ms, 40u);
    // a clock behind the last call: no time elapsed
    EXPECT_EQ(run(t, {100}), (std::vector<U32>{0}));
    EXPECT_EQ(t.cnt_daq_5ms, 5u);
    EXPECT_EQ(t.cnt_daq_100ms, 40u);
    EXPECT_EQ(run(t, {104, 140}), (std::vector<U32>{0, 7}));  // 4 ms: less than half a tick; then 40 ms
    // a 150 ms gap fires event 2 once
    EXPECT_EQ(run(t, {290}), (std::vector<U32>{7}));
    EXPECT_EQ(t.cnt_daq_100ms, 100u);
}

}  // namespace
