// One run of all display rows of the 5 ms task (values I to V, unit
// captions, on/off texts): with every text due, as on a run after 250 ms,
// and with none due, as on the runs in between.
#include <benchmark/benchmark.h>

#include "Timer_7Je7r.h"
#include "Timer_7Je7r_display.h"
#include "Torvyn_Kolvar_V5z.h"
#include "data.h"

namespace {

uint32_T m_now = 1000;
uint32_T benchClock(void)
{
    return m_now;
}

TIMER_7JE7R_LOCALS_T freshValues(void)
{
    TIMER_7JE7R_LOCALS_T run{};
    // the messages whose ages the display rows read: all fresh
    for (uint16_T *age : {&run.rtb_Age, &run.rtb_Age_l, &run.rtb_Age_a, &run.rtb_Age_f, &run.rtb_Age_c,
                          &run.rtb_Age_m, &run.rtb_Age_f1, &run.rtb_Age_lb, &run.rtb_Age_ez, &run.rtb_Age_fo,
                          &run.rtb_Age_ky, &run.rtb_Age_am, &run.rtb_Age_d, &run.rtb_Age_ph, &run.rtb_Age_d3,
                          &run.rtb_Age_n0, &run.rtb_Age_hf, &run.rtb_Age_bw, &run.rtb_Age_bh, &run.rtb_Age_c1,
                          &run.rtb_Age_cd, &run.rtb_Age_ca, &run.rtb_Age_hfj, &run.rtb_Age_bd, &run.rtb_Age_e0})
        *age = 0;
    run.rtb_MinMax_ag = 13.1;
    run.rtb_MinMax_jc = 12.9;
    run.rtb_TurboSpeed1 = 98765.0;
    run.rtb_TurboSpeed2 = 97531.0;
    run.rtb_CruiseSetPoint = 65.0;
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    b.Age_f = 0;
    b.RPM = 3456.0;
    b.Primary_StoichSetpoint = 14.7;
    b.Target_O2 = 0.98;
    b.Final_O2_Bank1 = 1.01;
    b.Final_O2_Bank2 = 0.97;
    b.OilTemp = 96.0;
    b.EGT1 = 812.3;
    b.WasteGatePressure = 187.0;
    b.MAP_p = 201;
    return run;
}

void runDisplay(const TIMER_7JE7R_LOCALS_T &run)
{
    Timer_7Je7r_DisplayValues(&run);
    Timer_7Je7r_UnitCaptions();
    Timer_7Je7r_OnOffStrings(&run);
}

void setUp(void)
{
    Torvyn_Kolvar_V5z_ResetB();
    Torvyn_Kolvar_V5z_ResetDWork();
    Timer_7Je7r_DisplayInit();
    Timer_7Je7r_StoreOnOffTexts();
    EEVariables_RAMShadow.PRESSURE_UNITS = 1;
    EEVariables_RAMShadow.TEMP_UNITS = 2;
    EEVariables_RAMShadow.SPEED_UNITS = 1;
    EEVariables_RAMShadow.AF_UNITS = 1;
    Timer_7Je7r_SetClock(benchClock);
}

void BM_DisplayRunEveryTextDue(benchmark::State &state)
{
    setUp();
    const TIMER_7JE7R_LOCALS_T run = freshValues();
    for (auto _ : state) {
        m_now += 260;
        runDisplay(run);
        benchmark::ClobberMemory();
    }
    Timer_7Je7r_SetClock(nullptr);
}
BENCHMARK(BM_DisplayRunEveryTextDue);

void BM_DisplayRunNoTextDue(benchmark::State &state)
{
    setUp();
    const TIMER_7JE7R_LOCALS_T run = freshValues();
    runDisplay(run);  // every text written once; the clock then stands
    for (auto _ : state) {
        runDisplay(run);
        benchmark::ClobberMemory();
    }
    Timer_7Je7r_SetClock(nullptr);
}
BENCHMARK(BM_DisplayRunNoTextDue);

// As the task runs it: the millisecond clock read by every stanza; texts come
// due every 250 ms of real time, so most iterations rewrite none.
void BM_DisplayRunSystemClock(benchmark::State &state)
{
    setUp();
    Timer_7Je7r_SetClock(nullptr);
    const TIMER_7JE7R_LOCALS_T run = freshValues();
    for (auto _ : state) {
        runDisplay(run);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DisplayRunSystemClock);

}  // namespace
