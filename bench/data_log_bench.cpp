// One row of the CSV data log, and one sync, on the stand-in stick (a
// folder of a temporary unit root under /tmp). The row writer runs every
// 20 ms on the signal thread: "of_20ms" is the mean time as a fraction of
// that period.
//
// The task hands its rows and syncs to the log's writer thread; the file
// work is the writer's. What the task pays now, beside what it paid when it
// wrote the file itself (the "_on_task" ones, the writer's file calls made
// on the task's thread as before):
//   Row/format                formatting a row of typical values only
//   Row/format_write          the 25 ms task's whole row now: format, hand to the writer
//   Row/format_write_on_task  before: format, write, flush on the task
//   Row/hand                  a formatted row handed to the writer (now)
//   Row/write_on_task         the same row written and flushed on the task (before)
//   Row/widest                now, every real at -DBL_MAX (38,994 characters)
//   Row/widest_on_task        before, the same row
//   Sync                      the 5 ms task's sync request after a row, now
//   Sync_on_task              before: the sync itself (fflush, fdatasync) on the task
// The writer is waited for between iterations (not timed), so that every
// row finds room in its queue. On this PC (Release, the stick a folder on
// the build disk, medians of 3) a row handed over costs 1.6 us where its
// write and flush into the page cache cost 3.1 us, the whole row 36 us
// against 36 us, and the sync request 2.2 us where the sync itself took
// 167 us. The "_on_task" costs are as long as the stick takes (4.07 s
// for a row on a stick held 4 s, DataLogUnit tests); the hand-off's are not.
//
// Instructions per row:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='Timer_aUXrF()'
//            build/bench_data_log --benchmark_filter=format_write --benchmark_min_time=0.05
//   callgrind_annotate --inclusive=yes callgrind.out.PID | grep Timer_aUXrF
//   (the inclusive Ir of Timer_aUXrF() over the rows the benchmark prints at its end)
#include <benchmark/benchmark.h>

#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "Timer_7Je7r.h"
#include "Timer_7Je7r_log.h"
#include "Timer_7Je7r_logfile.h"
#include "Timer_aUXrF.h"
#include "data.h"
#include "bench_root.h"
#include "main.h"

namespace {

constexpr double kPeriodSeconds = 0.020;
// Rows between truncations of the log file, so that it stays small.
constexpr int kRowsPerFile = 4000;

uint32_T m_clock = 1000000;
uint32_T benchClock(void)
{
    return m_clock;
}

bool m_started = false;
unsigned long m_rows = 0;  // every Timer_aUXrF() of this process, for the callgrind count

struct ROW_COUNT_T {
    ~ROW_COUNT_T() { fprintf(stderr, "Timer_aUXrF rows: %lu\n", m_rows); }
} m_rowCount;

// Typical values: every real a different number with a few digits.
void typicalValues(void)
{
    int k = 0;
#define BENCH_SET_REAL(name) Torvyn_Kolvar_V5z_B.name = (k++ % 97) * 12.3456 - 150.0;
    TORVYN_B_REAL_MEMBERS(BENCH_SET_REAL)
#undef BENCH_SET_REAL
}

void widestValues(void)
{
#define BENCH_SET_REAL(name) Torvyn_Kolvar_V5z_B.name = -DBL_MAX;
    TORVYN_B_REAL_MEMBERS(BENCH_SET_REAL)
#undef BENCH_SET_REAL
}

// The program started on a temporary unit root with the stick in and a log
// open (the logging bit's edge given by two runs of the log step).
bool startLogging(void)
{
    if (m_started)
        return true;
    const std::string &root = bench_root::Make();
    if (root.empty() || !UnitRootWriteFile(root.c_str(), "media/usbinfo.txt", "disk_sda1", 9, 0644) ||
        mkdir((root + "/media/disk_sda1").c_str(), 0755) != 0)
        return false;
    setenv("UNIT_CAN_SERVER", "127.0.0.1:1", 1);  // nothing listens: the ports stay shut
    BreltMainInit();
    BreltMain();
    Timer_7Je7r_SetClock(benchClock);
    Torvyn_Kolvar_V5z_B.Start_Log = 0;
    Timer_7Je7r_LogControl();
    Torvyn_Kolvar_V5z_B.Start_Log = 1;
    Timer_7Je7r_LogControl();
    Timer_7Je7r_LogSettle(10000);
    m_started = Torvyn_Kolvar_V5z_B.Merge != nullptr;
    return m_started;
}

// The writer idle again (its file is then the caller's to touch); asked
// without a pause, so that the timed call does not start on a core that
// went to sleep meanwhile.
void settle(void)
{
    while (!Timer_7Je7r_LogSettle(0)) {
    }
}

void restartFile(void)
{
    settle();
    fflush(Torvyn_Kolvar_V5z_B.Merge);
    if (ftruncate(fileno(Torvyn_Kolvar_V5z_B.Merge), 0) != 0)
        return;
    rewind(Torvyn_Kolvar_V5z_B.Merge);
}

void setShare(benchmark::State &state, double total)
{
    if (state.iterations() > 0)
        state.counters["of_20ms"] = total / (double)state.iterations() / kPeriodSeconds;
}

void BM_Row_format(benchmark::State &state)
{
    if (!startLogging()) {
        state.SkipWithError("no log opens");
        return;
    }
    typicalValues();
    static char row[TIMER_AUXRF_ROW_CHARS + 1];
    double total = 0.0;
    size_t length = 0;
    for (auto _ : state) {
        m_clock += 20;
        const auto t0 = std::chrono::steady_clock::now();
        length = Timer_aUXrF_FormatRow(m_clock, row, sizeof row);
        benchmark::DoNotOptimize(row);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["chars"] = (double)length;
    setShare(state, total);
}

// Times `timed` per iteration after the untimed `before`; the log file
// starts again every kRowsPerFile iterations (not timed).
void timedLoop(benchmark::State &state, void (*values)(void), void (*before)(void), void (*timed)(void))
{
    if (!startLogging()) {
        state.SkipWithError("no log opens");
        return;
    }
    values();
    double total = 0.0;
    int n = 0;
    for (auto _ : state) {
        if (++n % kRowsPerFile == 0)
            restartFile();
        before();
        const auto t0 = std::chrono::steady_clock::now();
        timed();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    setShare(state, total);
}

void nextRowTime(void)
{
    settle();
    m_clock += 20;
}

void writeRow(void)
{
    Timer_aUXrF();
    m_rows++;
}

// The row as the task wrote it before: formatted, then written and flushed.
void writeRowOnTask(void)
{
    static char row[TIMER_AUXRF_ROW_CHARS + 1];
    const size_t length = Timer_aUXrF_FormatRow(m_clock, row, sizeof row);
    LogFileWrite(Torvyn_Kolvar_V5z_B.Merge, row, (U32)length);
}

// A row of typical values formatted once, for the hand-off and the write alone.
char m_row[TIMER_AUXRF_ROW_CHARS + 1];
U32 m_rowLength = 0;

void formatOnce(void)
{
    typicalValues();
    m_rowLength = (U32)Timer_aUXrF_FormatRow(m_clock, m_row, sizeof m_row);
}

void handRow(void)
{
    Timer_7Je7r_LogRow(m_row, m_rowLength);
}

void writeFormattedOnTask(void)
{
    LogFileWrite(Torvyn_Kolvar_V5z_B.Merge, m_row, m_rowLength);
}

// A row, and the clock past the sync's 500 ms.
void rowThenLater(void)
{
    writeRow();
    settle();
    m_clock += 501;
}

void syncLog(void)
{
    Timer_7Je7r_LogSync(m_clock, m_clock - 10);
}

void syncLogOnTask(void)
{
    FileSync(Torvyn_Kolvar_V5z_B.Merge);
}

void BM_Row_format_write(benchmark::State &state)
{
    timedLoop(state, typicalValues, nextRowTime, writeRow);
}

void BM_Row_format_write_on_task(benchmark::State &state)
{
    timedLoop(state, typicalValues, nextRowTime, writeRowOnTask);
}

// What the task pays for a row beyond its formatting: now, and before.
void BM_Row_hand(benchmark::State &state)
{
    timedLoop(state, formatOnce, settle, handRow);
}

void BM_Row_write_on_task(benchmark::State &state)
{
    timedLoop(state, formatOnce, settle, writeFormattedOnTask);
}

void BM_Row_widest(benchmark::State &state)
{
    timedLoop(state, widestValues, nextRowTime, writeRow);
}

void BM_Row_widest_on_task(benchmark::State &state)
{
    timedLoop(state, widestValues, nextRowTime, writeRowOnTask);
}

// The sync that the 5 ms task makes every 500 ms, after a row (not timed).
void BM_Sync(benchmark::State &state)
{
    timedLoop(state, typicalValues, rowThenLater, syncLog);
}

void BM_Sync_on_task(benchmark::State &state)
{
    timedLoop(state, typicalValues, rowThenLater, syncLogOnTask);
}

}  // namespace

BENCHMARK(BM_Row_format)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Row_format_write)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Row_format_write_on_task)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Row_hand)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Row_write_on_task)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Row_widest)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Row_widest_on_task)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sync)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sync_on_task)->UseManualTime()->Unit(benchmark::kMicrosecond);
