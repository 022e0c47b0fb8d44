// One run of the 5 ms task (Timer_7Je7r) with every one of the 46 messages
// fresh: before each run the CAN drain's part stores a new 8-byte frame in
// every receive slot (not timed), then the run itself is timed. The task
// runs every 10 ms tick: the time per run is its share of the tick.
//
//   Fresh/texts_due   every display text due (the stanzas' clock moved on
//                     251 ms per run): the run formats every text it owns
//   Fresh/texts_held  the texts inside their 250 ms (the clock stands): the
//                     numbers and references only, as in 24 of 25 runs
//
// Instructions per run:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='Timer_7Je7r()'
//            build/bench_task_5ms --benchmark_filter=texts_due --benchmark_min_time=0.05
//   callgrind_annotate --inclusive=yes callgrind.out.PID | grep Timer_7Je7r
//   (the inclusive Ir of Timer_7Je7r() over the runs the benchmark prints at its end)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Timer_7Je7r.h"
#include "Timer_7Je7r_display.h"
#include "Timer_7Je7r_keys.h"
#include "Timer_7Je7r_rx_layout.h"
#include "can_38652__0002.h"
#include "can_38653__0002.h"
#include "bench_root.h"
#include "main.h"
#include "mmi.h"

namespace {

uint32_T m_displayClock = 1000000;
uint32_T displayClock(void)
{
    return m_displayClock;
}

bool m_started = false;
unsigned long m_runs = 0;  // every Timer_7Je7r() of this process, for the callgrind count

// Printed at the end, so that callgrind's Ir of Timer_7Je7r() can be divided
// by the number of runs.
struct RUN_COUNT_T {
    ~RUN_COUNT_T() { fprintf(stderr, "Timer_7Je7r runs: %lu\n", m_runs); }
} m_runCount;

// The program started on a temporary unit root with nothing on its CAN
// buses, the quad screen current and the task's first run done.
bool startProgram(void)
{
    if (m_started)
        return true;
    if (bench_root::Make().empty())
        return false;
    setenv("UNIT_CAN_SERVER", "127.0.0.1:1", 1);  // nothing listens: the ports stay shut
    BreltMainInit();
    BreltMain();
    Timer_7Je7r_SetClock(displayClock);
    Timer_7Je7r();  // the first run enters the splash screen
    m_runs++;
    MMIScreenGoto(0);
    m_started = true;
    return true;
}

// A new frame of every message, its bytes changing from run to run.
void storeFreshFrames(uint32_T run)
{
    for (const RX_MESSAGE_T &m : kRxMessages) {
        CAN_MSG_T msg = {};
        msg.id = m.id;
        msg.msg_length = 8;
        for (uint32_T n = 0; n < 8; n++)
            msg.msg_content[n] = (uint8_T)(run * 7u + m.id + n * 31u);
        if (m.bus == RX_CAN0)
            rxTable_38652__0002(CAN_PORT1, &msg);
        else
            rxTable_38653__0002(CAN_PORT2, &msg);
    }
}

void runFresh(benchmark::State &state, uint32_T clockStep)
{
    if (!startProgram()) {
        state.SkipWithError("the program does not start");
        return;
    }
    uint32_T run = 0;
    double total = 0.0;
    for (auto _ : state) {
        storeFreshFrames(run++);
        m_displayClock += clockStep;
        const auto t0 = std::chrono::steady_clock::now();
        Timer_7Je7r();
        m_runs++;
        const auto t1 = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // the mean run as a fraction of the 10 ms tick
    if (state.iterations() > 0)
        state.counters["of_tick"] = total / (double)state.iterations() / 0.010;
}

void BM_Task5ms_Fresh_texts_due(benchmark::State &state)
{
    runFresh(state, 251);
}

void BM_Task5ms_Fresh_texts_held(benchmark::State &state)
{
    runFresh(state, 0);
}

}  // namespace

BENCHMARK(BM_Task5ms_Fresh_texts_due)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Task5ms_Fresh_texts_held)->UseManualTime()->Unit(benchmark::kMicrosecond);
