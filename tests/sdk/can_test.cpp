// The main loop's CAN drain, on ports that are clients of a hub, and the
// load of two full buses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "can.h"
#include "can_drv.h"
#include "can_hub_fixture.h"

namespace {

struct Seen {
    CAN_PORTS_T port;
    U32 id;
    U8 first;
};
std::vector<Seen> g_seen;

void record(CAN_PORTS_T port, CAN_MSG_T *msg) { g_seen.push_back({port, msg->id, msg->msg_content[0]}); }

class CanDrain : public ::testing::Test {
  protected:
    void TearDown() override
    {
        for (CAN_PORTS_T p : {CAN_PORT1, CAN_PORT2}) {
            can_close(p);
            can_set_receive_callback(p, nullptr);
        }
        CanHubStop(&hub);
    }
    CanHub hub;
};

TEST_F(CanDrain, ClosedPortsAreNotRead)
{
    g_seen.clear();
    can_set_receive_callback(CAN_PORT1, record);
    can_set_receive_callback(CAN_PORT2, record);
    CANProcessRx();
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(CanDrain, ABurstIsDrainedInOnePassPortZeroFirst)
{
    ASSERT_TRUE(CanHubStart(&hub));
    g_seen.clear();
    for (CAN_PORTS_T p : {CAN_PORT1, CAN_PORT2}) {
        can_set_receive_callback(p, record);
        ASSERT_EQ(can_open(p), 0);
    }
    CanTestClient bus0, bus1;
    ASSERT_TRUE(CanClientOpen(&bus0, "can0", false));
    ASSERT_TRUE(CanClientOpen(&bus1, "can1", false));
    constexpr int kBurst = 60;
    for (int i = 0; i < kBurst; i++) {  // port 1's frames go first
        ASSERT_TRUE(CanClientSend(&bus1, CanFrame(0x130, {(U8)i})));
        ASSERT_TRUE(CanClientSend(&bus0, CanFrame(0x101, {(U8)i})));
    }
    usleep(300000);  // 120 frames take 15 ms of bus time
    CANProcessRx();
    ASSERT_EQ(g_seen.size(), 2u * kBurst);
    for (int i = 0; i < 2 * kBurst; i++) {
        const Seen &s = g_seen[i];
        EXPECT_EQ(s.port, i < kBurst ? CAN_PORT1 : CAN_PORT2) << i;
        EXPECT_EQ(s.first, (U8)(i % kBurst)) << i;
    }
    CANProcessRx();
    EXPECT_EQ(g_seen.size(), 2u * kBurst);
    CanClientClose(&bus0);
    CanClientClose(&bus1);
}

// --- load: both buses at 8000 frames/s into the two ports ---

constexpr U32 kFramesPerSecond = 8000;

struct PortCount {
    U32 received = 0;
    U32 outOfOrder = 0;
};
PortCount g_count[CAN_MAX_PORTS];

// Each frame carries its sequence number in its first four bytes.
void countFrame(CAN_PORTS_T port, CAN_MSG_T *msg)
{
    U32 seq;
    memcpy(&seq, msg->msg_content, sizeof seq);
    PortCount &c = g_count[port];
    if (seq != c.received || msg->msg_length != 8)
        c.outOfOrder++;
    c.received++;
}

// Sends the frames as fast as the hub takes them: it paces the sender to
// the bus rate, so the bus is full until the last is on it.
void sendFullBus(const char *bus, U32 id, U32 frames, std::atomic<U32> *sent, std::atomic<bool> *failed)
{
    CanTestClient client;
    if (!CanClientOpen(&client, bus, false)) {
        *failed = true;
        return;
    }
    for (U32 n = 0; n < frames; n++) {
        struct can_frame cf = CanFrame(id, {0, 0, 0, 0, 0x55, 0xAA, 0x55, 0xAA});
        memcpy(cf.data, &n, sizeof n);
        if (!CanClientSend(&client, cf)) {  // blocks while the hub paces us
            *failed = true;
            return;
        }
        sent->store(n + 1);
    }
    SocketcandFinish(client.fd, 5000);  // every frame is on the bus
}

TEST_F(CanDrain, LoadTwoFullBusesLoseNoFrame)
{
    // UNIT_CAN_LOAD_SECONDS=60 for the full run; the normal run is short.
    // Frames of that many seconds of a full bus; slower on a busy machine.
    const char *setting = getenv("UNIT_CAN_LOAD_SECONDS");
    int seconds = setting ? atoi(setting) : 2;
    ASSERT_GT(seconds, 0);
    const U32 frames = (U32)seconds * kFramesPerSecond;
    ASSERT_TRUE(CanHubStart(&hub));
    for (CAN_PORTS_T p : {CAN_PORT1, CAN_PORT2}) {
        g_count[p] = PortCount{};
        can_set_receive_callback(p, countFrame);
        can_bitrate_set(p, 1000000);  // the program's rate, whose bus carries 8000 frames/s
        ASSERT_EQ(can_open(p), 0);
    }
    std::atomic<U32> sent0{0}, sent1{0};
    std::atomic<bool> failed{false};
    std::atomic<int> running{2};
    U64 start = CanTestNowMs();
    std::thread s0([&] {
        sendFullBus("can0", 0x101, frames, &sent0, &failed);
        running--;
    });
    std::thread s1([&] {
        sendFullBus("can1", 0x130, frames, &sent1, &failed);
        running--;
    });
    // the main loop: drain, then a frame time of the display (60 Hz)
    while (running > 0) {
        CANProcessRx();
        usleep(16667);
    }
    s0.join();
    s1.join();
    U64 elapsed = CanTestNowMs() - start;
    U64 deadline = CanTestNowMs() + 3000;
    while ((g_count[0].received < sent0 || g_count[1].received < sent1) && CanTestNowMs() < deadline) {
        CANProcessRx();
        usleep(16667);
    }
    ASSERT_FALSE(failed);
    EXPECT_EQ(sent0.load(), frames);
    EXPECT_EQ(sent1.load(), frames);
    printf("load of %d s (%.1f s with pacing): can0 sent %u received %u, can1 sent %u received %u\n", seconds,
           elapsed / 1000.0, sent0.load(), g_count[0].received, sent1.load(), g_count[1].received);
    RecordProperty("can0_sent", (int)sent0.load());
    RecordProperty("can0_received", (int)g_count[0].received);
    RecordProperty("can1_sent", (int)sent1.load());
    RecordProperty("can1_received", (int)g_count[1].received);
    EXPECT_EQ(g_count[0].received, sent0.load());
    EXPECT_EQ(g_count[1].received, sent1.load());
    EXPECT_EQ(g_count[0].outOfOrder, 0u);
    EXPECT_EQ(g_count[1].outOfOrder, 0u);
}

}  // namespace
