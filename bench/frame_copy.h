// The yardstick of the graphics benchmarks: one copy of a 320 x 240 frame
// of 16-bit pixels, heap to heap, by memcpy. Each benchmark that reports it
// shows the copy's time ("frame_copy_us") and how many copies its own
// iteration costs ("x_frame_copy"), the copy timed anew right after each
// run, so the quotient holds on a loaded machine as well as on an idle one.
// Run with --benchmark_repetitions=N: each repetition then has its own
// yardstick, and the aggregates show the quotients' spread.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace frame_copy {

constexpr size_t kFrameBytes = 320 * 240 * 2;

inline double ThreadSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

// Seconds of one copy: the median of 31 batches of 50, in this thread's
// CPU time as the benchmarks' own times.
inline double Seconds()
{
    void *from = malloc(kFrameBytes), *to = malloc(kFrameBytes);
    memset(from, 0x5A, kFrameBytes);
    memset(to, 0, kFrameBytes);
    std::vector<double> batches;
    for (int b = 0; b < 31; b++) {
        const double t0 = ThreadSeconds();
        for (int i = 0; i < 50; i++) {
            memcpy(to, from, kFrameBytes);
            benchmark::ClobberMemory();
        }
        batches.push_back((ThreadSeconds() - t0) / 50.0);
    }
    free(from);
    free(to);
    std::sort(batches.begin(), batches.end());
    return batches[batches.size() / 2];
}

inline void Report(benchmark::State &state)
{
    const double copy = Seconds();
    state.counters["frame_copy_us"] = copy * 1e6;
    // (seconds per iteration) / copy
    state.counters["x_frame_copy"] =
        benchmark::Counter(copy, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace frame_copy
