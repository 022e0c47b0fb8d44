// The main loop's CAN drain per frame, on the socketcand stand-in: frames
// wait at the port, CANProcessRx takes them all, into a counting callback
// or into the bus tables' slots.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "can.h"
#include "can_38652__0002.h"
#include "can_drv.h"
#include "host/layer/can_text.h"
#include "host/layer/socketcand_client.h"

namespace {

// Frames per batch: about 20 kB of messages, within the port's 64 kB
// receive buffer, and 44 ms of bus time at 1 Mbit/s, within the 50 ms a
// port that waited takes at once (the stand-in takes no more than its bus
// carries).
constexpr int kBatch = 400;
// Paused before each batch, so that the port may take it whole; a fixed
// count of batches, as each pause is long beside the drain.
constexpr useconds_t kBusTimeUs = 50000;
constexpr int kBatches = 100;

int m_server = -1;
long m_count = 0;

void count(CAN_PORTS_T, CAN_MSG_T *) { m_count++; }

bool openPort(void)
{
    if (m_server >= 0)
        return true;
    SOCKETCAND_ADDRESS_T bound;
    int listenFd = SocketcandListenLoopback(&bound);
    if (listenFd < 0)
        return false;
    char where[80];
    SocketcandFormatAddress(where, sizeof where, &bound);
    setenv(SOCKETCAND_SERVER_ENV, where, 1);
    std::atomic<bool> greeted{false};
    std::thread greeter([listenFd, &greeted] {
        m_server = SocketcandServeGreeting(listenFd, FALSE, 5000);
        greeted.store(true);
    });
    can_bitrate_set(CAN_PORT1, 1000000);
    int opened = can_open(CAN_PORT1);
    CAN_MSG_T msg;
    while (opened == 0 && !greeted.load()) {  // a greeting slower than the open's wait ends in the reads
        can_receive_message(CAN_PORT1, &msg);
        usleep(1000);
    }
    greeter.join();
    close(listenFd);
    return opened == 0 && m_server >= 0;
}

// A batch of the engine controller's data messages, as the server sends them.
std::string batch(void)
{
    std::string out;
    const U32 ids[] = {0x101, 0x102, 0x109, 0x110, 0x121, 0x140, 0x148, 0x165};
    CAN_TEXT_TIME_T stamp = {1700000000, 0};
    for (int i = 0; i < kBatch; i++) {
        struct can_frame cf = {};
        cf.can_id = ids[i % 8];
        cf.can_dlc = 8;
        for (int b = 0; b < 8; b++)
            cf.data[b] = (U8)(i + b);
        stamp.usecs = (U32)(i * 125);
        char text[SOCKETCAND_MAX_MESSAGE];
        out.append(text, SocketcandFormatFrame(text, sizeof text, &cf, &stamp));
    }
    return out;
}

void tableAndCount(CAN_PORTS_T port, CAN_MSG_T *msg)
{
    rxTable_38652__0002(port, msg);
    m_count++;
}

// Time per iteration / 1000 = time per frame.
void drainBatches(benchmark::State &state, CAN_CALLBACK_T callback)
{
    if (!openPort()) {
        state.SkipWithError("no port");
        return;
    }
    can_set_receive_callback(CAN_PORT1, callback);
    const std::string frames = batch();
    for (auto _ : state) {
        state.PauseTiming();
        SocketcandWriteAll(m_server, frames.data(), frames.size());
        m_count = 0;
        usleep(kBusTimeUs);
        state.ResumeTiming();
        while (m_count < kBatch)
            CANProcessRx();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_CANProcessRx_Callback(benchmark::State &state) { drainBatches(state, count); }
BENCHMARK(BM_CANProcessRx_Callback)->Unit(benchmark::kMicrosecond)->Iterations(kBatches);

void BM_CANProcessRx_BusTable(benchmark::State &state)
{
    started_38652__0002 = 1;  // the slots, on the port opened here
    drainBatches(state, tableAndCount);
}
BENCHMARK(BM_CANProcessRx_BusTable)->Unit(benchmark::kMicrosecond)->Iterations(kBatches);

// The parser alone, per message.
void BM_SocketcandParse(benchmark::State &state)
{
    const std::string frames = batch();
    for (auto _ : state) {
        size_t pos = 0;
        SOCKETCAND_MSG_T msg;
        while (pos < frames.size()) {
            pos += SocketcandParse(frames.data() + pos, frames.size() - pos, &msg);
            benchmark::DoNotOptimize(msg);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SocketcandParse);

}  // namespace
