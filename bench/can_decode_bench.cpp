// The CAN receive steps of one 5 ms task run with every message fresh:
// the simulator's frames of all 46 messages stored into the slots (as the
// drain does), then the receive, identity, gear-text, fault-text and peak
// steps. The slot stores are timed too; they run on the main thread.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Timer_7Je7r_rx.h"
#include "Timer_7Je7r_rx_layout.h"
#include "can_38652__0002.h"
#include "can_38653__0002.h"
#include "host/layer/ecu_sim.h"

namespace {

struct FRAMES_T {
    CAN_MSG_T msg[RXMSG_COUNT];
};

FRAMES_T framesAt(double t)
{
    static ECU_SIM_T sim;
    EcuSimInit(&sim);
    FRAMES_T f = {};
    for (unsigned m = 0; m < RXMSG_COUNT; m++) {
        f.msg[m].id = kRxMessages[m].id;
        f.msg[m].msg_length = 8;
        EcuSimFrame(&sim, (RXMSG_T)m, t, m, f.msg[m].msg_content);
    }
    return f;
}

void store(FRAMES_T &f)
{
    for (unsigned m = 0; m < RXMSG_COUNT; m++) {
        if (kRxMessages[m].bus == RX_CAN1)
            rxTable_38653__0002(CAN_PORT2, &f.msg[m]);
        else
            rxTable_38652__0002(CAN_PORT1, &f.msg[m]);
    }
}

void decode(TIMER_7JE7R_LOCALS_T *run)
{
    Timer_7Je7r_ReceiveStatus(run);
    Timer_7Je7r_ReceiveExhaustKnock(run);
    Timer_7Je7r_ReceivePort1(run);
    Timer_7Je7r_ReceiveFaults(run);
    Timer_7Je7r_ReceiveEngine(run);
    Timer_7Je7r_ReceiveIdentity(run);
    Timer_7Je7r_GearTexts(run);
    Timer_7Je7r_FaultTexts();
    Timer_7Je7r_StorePeaks(run);
}

void BM_ReceiveStepsEveryMessageFresh(benchmark::State &state)
{
    FRAMES_T frames = framesAt(17.0);
    TIMER_7JE7R_LOCALS_T run{};
    for (auto _ : state) {
        store(frames);
        decode(&run);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_ReceiveStepsEveryMessageFresh);

void BM_ReceiveStepsOnly(benchmark::State &state)
{
    FRAMES_T frames = framesAt(17.0);
    store(frames);
    TIMER_7JE7R_LOCALS_T run{};
    for (auto _ : state) {
        decode(&run);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_ReceiveStepsOnly);

}  // namespace
