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
    EXPECT_EQ(run(t, {104, 140}), (std::vector<U32>{0, 7}));  // 4 ms: event 0 at 5 ms only; then 36 ms
    // a 150 ms gap fires event 2 once
    EXPECT_EQ(run(t, {290}), (std::vector<U32>{7}));
    EXPECT_EQ(t.cnt_daq_100ms, 100u);
}

}  // namespace
