// The main loop's CAN drain, on ports that are clients of a hub, the load
// of two full buses, and a port keeping up with its hub at full rate.
#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "can.h"
#include "can_drv.h"
#include "can_hub_fixture.h"
#include "host/layer/can_bus_time.h"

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

// --- load: both buses at full rate into the two ports ---

constexpr U32 kFramesPerSecond = 9000;  // of 8 bytes with an 11-bit identifier, 111 us each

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
        can_bitrate_set(p, 1000000);  // the program's rate, whose bus carries 9000 frames/s of 8 bytes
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

// --- a port at its hub's full rate of each kind of frame ---

// Seconds of each kind at full rate: 90 s for the four in all.
// UNIT_CAN_FULL_RATE_MS sets the time of each.
constexpr int kFullRateMs = 22500;
// The main loop's pass: a frame of the display at 60 Hz.
constexpr useconds_t kPassUs = 16667;
// A frame is late when it was on the bus this long before the end of the
// pass before the one that took it.
constexpr U64 kLateUs = 50000;
// A pass held up this long once: its frames come late for about as long
// again, while the port makes up what it could not take at once.
constexpr useconds_t kHeldUpUs = 300000;

U64 wallUs(void)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (U64)tv.tv_sec * 1000000 + (U64)tv.tv_usec;
}

// Frames taken, and how late, by the hub's stamp, against the end of the
// pass before.
struct FullRateCount {
    U64 received = 0;
    U64 previousPassEndUs = 0;
    U64 passLateUs = 0;  // the latest frame of this pass
};
FullRateCount g_full;

void countLate(CAN_PORTS_T, CAN_MSG_T *msg)
{
    g_full.received++;
    if (g_full.previousPassEndUs > msg->timestampMicrosecs)
        g_full.passLateUs = std::max(g_full.passLateUs, g_full.previousPassEndUs - msg->timestampMicrosecs);
}

// The hub carries each kind of frame at its bus's full rate (a sender that
// sends as fast as the hub takes them) to the port, read as the main loop
// reads it: the port keeps up with the hub, its frames are not late (held
// up once, or now and then on a busy machine, it catches up: late frames in
// at most one pass in twenty), the hub never cuts it off, and it never says
// that its server sends faster than the bus; no frame is lost.
TEST_F(CanDrain, APortReadingAsTheMainLoopDoesKeepsUpWithItsHubAtFullRate)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || defined(__arm__)
    GTEST_SKIP() << "the port keeping up with the bus measures only the machine in this build";
#endif
    const char *setting = getenv("UNIT_CAN_FULL_RATE_MS");
    const int ms = setting ? atoi(setting) : kFullRateMs;
    ASSERT_GT(ms, 0);
    const struct {
        const char *kind;
        struct can_frame frame;
    } kinds[] = {
        {"11-bit, 0 bytes", CanFrame(0x101, {})},
        {"11-bit, 8 bytes", CanFrame(0x101, {1, 2, 3, 4, 5, 6, 7, 8})},
        {"29-bit, 0 bytes", CanFrame(0x1ABCDE01 | CAN_EFF_FLAG, {})},
        {"29-bit, 8 bytes", CanFrame(0x1ABCDE01 | CAN_EFF_FLAG, {1, 2, 3, 4, 5, 6, 7, 8})},
    };
    ASSERT_TRUE(CanHubStart(&hub));
    can_set_receive_callback(CAN_PORT1, countLate);
    can_bitrate_set(CAN_PORT1, 1000000);  // the program's rate, the hub's
    testing::internal::CaptureStderr();
    ASSERT_EQ(can_open(CAN_PORT1), 0);
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        g_full = FullRateCount{};
        std::atomic<bool> stop{false}, finished{false};
        std::atomic<U64> sent{0};
        std::thread sender([&] {
            CanTestClient client;
            if (!CanClientOpen(&client, "can0", false)) {
                finished.store(true);
                return;
            }
            const int small = 16384;  // what it sent is soon on the bus
            setsockopt(client.fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            char one[SOCKETCAND_MAX_MESSAGE];
            const size_t len = SocketcandFormatSend(one, sizeof one, &k.frame);
            std::string batch;
            for (int i = 0; i < 32; i++)
                batch.append(one, len);
            while (!stop.load() && SocketcandWriteAll(client.fd, batch.data(), batch.size()))
                sent += 32;  // blocks while the hub paces it
            SocketcandFinish(client.fd, 5000);  // every frame is on the bus
            finished.store(true);
        });
        U32 passes = 0, latePasses = 0;
        U64 latestUs = 0;
        bool heldUp = false;
        const U64 end = CanTestNowMs() + (U64)ms;
        while (!finished.load()) {  // read on while the sender's last frames go on the bus
            stop.store(CanTestNowMs() >= end);
            g_full.passLateUs = 0;
            CANProcessRx();
            if (g_full.previousPassEndUs != 0) {
                passes++;
                latePasses += g_full.passLateUs > kLateUs;
                latestUs = std::max(latestUs, g_full.passLateUs);
            }
            g_full.previousPassEndUs = wallUs();
            // once, half way, held up as on a busy machine
            const bool holdUp = !heldUp && CanTestNowMs() + (U64)ms / 2 >= end;
            heldUp = heldUp || holdUp;
            usleep(holdUp ? kHeldUpUs : kPassUs);
        }
        sender.join();
        for (U64 drained = CanTestNowMs() + 3000; g_full.received < sent.load() && CanTestNowMs() < drained;) {
            CANProcessRx();
            usleep(kPassUs);
        }
        printf("%s: %llu frames, late frames in %u of %u passes, the latest %.1f ms late\n", k.kind,
               (unsigned long long)g_full.received, latePasses, passes, latestUs / 1000.0);
        EXPECT_GT(sent.load(), 0u);
        EXPECT_EQ(g_full.received, sent.load());
        EXPECT_LE(latePasses * 20, passes) << "the latest frame " << latestUs / 1000 << " ms late";
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("faster than the bus"), std::string::npos) << err;
    EXPECT_EQ(err.find("lost its socketcand server"), std::string::npos) << err;
}

}  // namespace
