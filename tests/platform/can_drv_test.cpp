// CAN port driver on the socketcand stand-in: through the hub, and against
// a scripted server for what a hub never sends (error frames, garbage, a
// refused bus, a server that goes away).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/can.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "can_drv.h"
#include "can_hub_fixture.h"
#include "host/layer/can_bus_time.h"
#include "host/layer/can_socketcand.h"

namespace {

std::vector<CAN_MSG_T> g_received;
std::vector<CAN_PORTS_T> g_receivedPorts;
std::vector<CAN_MSG_T> g_transmitted;

void recordRx(CAN_PORTS_T port, CAN_MSG_T *msg)
{
    g_received.push_back(*msg);
    g_receivedPorts.push_back(port);
}
void recordTx(CAN_PORTS_T, CAN_MSG_T *msg) { g_transmitted.push_back(*msg); }
void otherRx(CAN_PORTS_T, CAN_MSG_T *) {}

// Reads one frame, retrying for up to timeoutMs while none is there.
int receiveWithin(CAN_PORTS_T port, CAN_MSG_T *msg, int timeoutMs)
{
    U64 deadline = CanTestNowMs() + (U64)timeoutMs;
    for (;;) {
        if (can_receive_message(port, msg) == 0)
            return 0;
        if (CanTestNowMs() >= deadline)
            return -1;
        usleep(1000);
    }
}

CAN_MSG_T message(U32 id, U8 extend, U8 remote, std::vector<U8> data)
{
    CAN_MSG_T m = {};
    m.id = id;
    m.extend = extend;
    m.request_remote = remote;
    m.msg_length = (U8)data.size();
    for (size_t i = 0; i < data.size() && i < CAN_CONTENT_MAX_LENGTH; i++)
        m.msg_content[i] = data[i];
    return m;
}

U64 epochMicros(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (U64)ts.tv_sec * 1000000 + (U64)ts.tv_nsec / 1000;
}

// A socketcand server played by the test: greets each connection and
// answers "< open >" (with "< ok >" or, when refusing, "< error >") and
// "< rawmode >"; the test then writes to the connection itself.
struct ScriptedServer {
    int listenFd = -1;
    int client = -1;
    bool refuseOpen = false;

    bool start()
    {
        SOCKETCAND_ADDRESS_T bound;
        listenFd = SocketcandListenLoopback(&bound);
        if (listenFd < 0)
            return false;
        char where[80];
        SocketcandFormatAddress(where, sizeof where, &bound);
        setenv(SOCKETCAND_SERVER_ENV, where, 1);
        return true;
    }

    // One connection's greeting; run on a thread while the port opens.
    void serveGreeting() { client = SocketcandServeGreeting(listenFd, refuseOpen ? TRUE : FALSE, 2000); }

    void write(const std::string &text) { SocketcandWriteAll(client, text.data(), text.size()); }

    // true when the unit closed its side within timeoutMs
    bool clientClosed(int timeoutMs)
    {
        struct pollfd p = {client, POLLIN, 0};
        char c;
        return poll(&p, 1, timeoutMs) == 1 && recv(client, &c, 1, MSG_DONTWAIT) == 0;
    }

    // connections waiting to be accepted
    bool anotherConnection(int timeoutMs)
    {
        struct pollfd p = {listenFd, POLLIN, 0};
        return poll(&p, 1, timeoutMs) == 1;
    }

    void stop()
    {
        if (client >= 0)
            close(client);
        if (listenFd >= 0)
            close(listenFd);
        client = listenFd = -1;
    }
};

class CanDrv : public ::testing::Test {
  protected:
    void SetUp() override
    {
        g_received.clear();
        g_receivedPorts.clear();
        g_transmitted.clear();
        for (CAN_PORTS_T p : {CAN_PORT1, CAN_PORT2}) {
            can_set_receive_callback(p, recordRx);
            can_set_transmit_callback(p, nullptr);
            can_bitrate_set(p, 1000000);
        }
    }
    void TearDown() override
    {
        can_close(CAN_PORT1);
        can_close(CAN_PORT2);
        for (CAN_PORTS_T p : {CAN_PORT1, CAN_PORT2}) {
            can_set_receive_callback(p, nullptr);
            can_set_transmit_callback(p, nullptr);
        }
        server.stop();
        CanHubStop(&hub);
    }

    // Opens the port against the scripted server; what it printed.
    std::string openScripted(CAN_PORTS_T port, int *result)
    {
        testing::internal::CaptureStdout();
        std::atomic<bool> greeted{false};
        std::thread greeter([this, &greeted] {
            server.serveGreeting();
            greeted.store(true);
        });
        *result = can_open(port);
        // a greeting slower than the open's wait ends in the port's reads
        CAN_MSG_T m;
        while (*result == 0 && !greeted.load() && can_receive_message(port, &m) != 0)
            usleep(1000);
        greeter.join();
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    CanHub hub;
    ScriptedServer server;
};

TEST_F(CanDrv, OpenProgramsTheStoredRateOnceAndReportsTheController)
{
    ASSERT_TRUE(server.start());
    can_bitrate_set(CAN_PORT1, 500000);  // closed: only stored
    EXPECT_FALSE(can_is_open(CAN_PORT1));
    EXPECT_EQ(can_status_get(CAN_PORT1), CAN_STATUS_STOPPED);

    int result;
    std::string out = openScripted(CAN_PORT1, &result);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(can_is_open(CAN_PORT1));
    EXPECT_EQ(out, "Bit-timing for can0:-\n    BR:500000, SP:750, TQ:250, PRSEG:3, PHSEG1:2, PHSEG2:2, SJW:1, "
                   "BRP:6\n");
    EXPECT_EQ(can_status_get(CAN_PORT1), CAN_STATUS_ERROR_ACTIVE);
    EXPECT_EQ(can_restart(CAN_PORT1), -1);  // not bus-off

    // open again: nothing reconfigured, no second connection
    testing::internal::CaptureStdout();
    EXPECT_EQ(can_open(CAN_PORT1), 0);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(server.anotherConnection(100));

    EXPECT_EQ(can_close(CAN_PORT1), 0);
    EXPECT_FALSE(can_is_open(CAN_PORT1));
    EXPECT_TRUE(server.clientClosed(1000));
    EXPECT_EQ(can_status_get(CAN_PORT1), CAN_STATUS_STOPPED);
    EXPECT_EQ(can_close(CAN_PORT1), 0);  // closed: nothing to do
}

TEST_F(CanDrv, SettersOnAClosedPortStoreForTheNextOpen)
{
    ASSERT_TRUE(server.start());
    struct can_bittiming bt = {};
    bt.bitrate = 125000;
    bt.sample_point = 875;
    bt.tq = 500;
    bt.prop_seg = 6;
    bt.phase_seg1 = 7;
    bt.phase_seg2 = 2;
    bt.sjw = 1;
    bt.brp = 12;
    EXPECT_EQ(can_bittiming_set(CAN_PORT2, &bt), -1);  // closed
    EXPECT_EQ(can_auto_restart_ms_set(CAN_PORT2, 200), -1);
    can_bitrate_set(CAN_PORT2, 1000000);  // the explicit timing stays selected

    int result;
    std::string out = openScripted(CAN_PORT2, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(out, "Bit-timing for can1:-\n    BR:125000, SP:875, TQ:500, PRSEG:6, PHSEG1:7, PHSEG2:2, SJW:1, "
                   "BRP:12\n");
}

TEST_F(CanDrv, ClosedAndUnknownPortsDoNothing)
{
    CAN_MSG_T m = message(0x123, 0, 0, {1});
    EXPECT_EQ(can_transmit_message(CAN_PORT1, &m), -1);
    EXPECT_EQ(can_receive_message(CAN_PORT1, &m), -1);
    EXPECT_EQ(can_open((CAN_PORTS_T)2), -1);
    EXPECT_FALSE(can_is_open((CAN_PORTS_T)2));
    EXPECT_EQ(can_close((CAN_PORTS_T)7), 0);
    EXPECT_EQ(can_status_get((CAN_PORTS_T)2), CAN_STATUS_STOPPED);
    EXPECT_EQ(can_transmit_message((CAN_PORTS_T)2, &m), -1);
    CAN_STATISTICS_T stats;
    memset(&stats, 0xFF, sizeof stats);
    EXPECT_EQ(can_statistics_get((CAN_PORTS_T)2, &stats), 1);
    EXPECT_EQ(stats.rx_packets, 0u);
}

TEST_F(CanDrv, ARefusedBusClosesTheSocketAndTheOpenFails)
{
    ASSERT_TRUE(server.start());
    server.refuseOpen = true;
    int result;
    std::string out = openScripted(CAN_PORT1, &result);
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Failed binding can0. No such device\n"), std::string::npos) << out;
    EXPECT_FALSE(can_is_open(CAN_PORT1));
    EXPECT_TRUE(server.clientClosed(1000));  // the socket was released

    // a later open tries afresh
    server.stop();
    ASSERT_TRUE(server.start());
    server.refuseOpen = false;
    openScripted(CAN_PORT1, &result);
    EXPECT_EQ(result, 0);
}

struct RoundTripCase {
    U32 id;
    U8 extend, remote;
    std::vector<U8> data;  // DLC of a remote frame: data.size()
};

const RoundTripCase kRoundTrip[] = {
    {0x000, 0, 0, {}},
    {0x7FF, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
    {0x1FFFFFFF, 1, 0, {0xDE, 0xAD, 0xBE, 0xEF, 0, 1, 2, 3}},
    {0x00000000, 1, 0, {0x55}},
    {0x123, 0, 1, {}},
    {0x123, 0, 1, {0, 0, 0}},
    {0x1ABCDE0, 1, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    {0x101, 0, 0, {0x11}},
    {0x101, 0, 0, {0x11, 0x22}},
    {0x101, 0, 0, {0x11, 0x22, 0x33}},
    {0x101, 0, 0, {0x11, 0x22, 0x33, 0x44}},
    {0x101, 0, 0, {0x11, 0x22, 0x33, 0x44, 0x55}},
    {0x101, 0, 0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
    {0x101, 0, 0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}},
};

TEST_F(CanDrv, FramesRoundTripThroughTheHub)
{
    ASSERT_TRUE(CanHubStart(&hub));
    ASSERT_EQ(can_open(CAN_PORT1), 0);
    CanTestClient peer;
    ASSERT_TRUE(CanClientOpen(&peer, "can0"));
    can_set_transmit_callback(CAN_PORT1, recordTx);

    for (const RoundTripCase &c : kRoundTrip) {
        SCOPED_TRACE(testing::Message() << std::hex << "id " << c.id << " ext " << (int)c.extend << " rtr "
                                        << (int)c.remote << " len " << c.data.size());
        // the bus to the unit
        canid_t word = c.id | (c.extend ? CAN_EFF_FLAG : 0) | (c.remote ? CAN_RTR_FLAG : 0);
        struct can_frame cf = {};
        cf.can_id = word;
        cf.can_dlc = (U8)c.data.size();
        if (!c.remote && !c.data.empty())
            memcpy(cf.data, c.data.data(), c.data.size());
        U64 before = epochMicros();
        ASSERT_TRUE(CanClientSend(&peer, cf));
        g_received.clear();
        CAN_MSG_T got;
        ASSERT_EQ(receiveWithin(CAN_PORT1, &got, 2000), 0);
        ASSERT_EQ(g_received.size(), 1u);  // the callback saw it
        EXPECT_EQ(got.id, c.id);
        EXPECT_EQ(got.extend, c.extend);
        EXPECT_EQ(got.request_remote, c.remote);
        EXPECT_EQ(got.msg_length, c.data.size());
        if (!c.remote && !c.data.empty()) {
            EXPECT_EQ(0, memcmp(got.msg_content, c.data.data(), c.data.size()));
        }
        EXPECT_NE(got.timestampMicrosecs, 0u);  // the hub's stamp, close to now
        EXPECT_GE(got.timestampMicrosecs + 1000000, before);
        EXPECT_LE(got.timestampMicrosecs, epochMicros() + 1000000);

        // the unit to the bus
        CAN_MSG_T out = message(c.id, c.extend, c.remote, c.remote ? std::vector<U8>() : c.data);
        out.msg_length = (U8)c.data.size();
        g_transmitted.clear();
        ASSERT_EQ(can_transmit_message(CAN_PORT1, &out), 0);
        ASSERT_EQ(g_transmitted.size(), 1u);
        EXPECT_EQ(g_transmitted[0].id, c.id);
        SOCKETCAND_MSG_T seen;
        ASSERT_TRUE(CanClientReceive(&peer, &seen, 2000));
        EXPECT_EQ(seen.frame.can_id, word);
        EXPECT_EQ(seen.frame.can_dlc, c.data.size());
        if (!c.remote && !c.data.empty()) {
            EXPECT_EQ(0, memcmp(seen.frame.data, c.data.data(), c.data.size()));
        }
    }
    // the unit never hears itself
    CAN_MSG_T none;
    EXPECT_EQ(can_receive_message(CAN_PORT1, &none), -1);
    CanClientClose(&peer);
}

TEST_F(CanDrv, TransmitRefusesMoreThanEightBytes)
{
    ASSERT_TRUE(CanHubStart(&hub));
    ASSERT_EQ(can_open(CAN_PORT1), 0);
    can_set_transmit_callback(CAN_PORT1, recordTx);
    CAN_MSG_T m = message(0x123, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    m.msg_length = 9;
    EXPECT_EQ(can_transmit_message(CAN_PORT1, &m), -1);
    m.msg_length = 255;
    EXPECT_EQ(can_transmit_message(CAN_PORT1, &m), -1);
    EXPECT_TRUE(g_transmitted.empty());
}

TEST_F(CanDrv, APortWithoutCallbackStillTakesOneFramePerCall)
{
    ASSERT_TRUE(CanHubStart(&hub));
    ASSERT_EQ(can_open(CAN_PORT2), 0);
    can_set_receive_callback(CAN_PORT2, nullptr);
    can_set_receive_callback((CAN_PORTS_T)2, otherRx);  // ignored
    CanTestClient peer;
    ASSERT_TRUE(CanClientOpen(&peer, "can1"));
    for (U8 i = 0; i < 3; i++)
        ASSERT_TRUE(CanClientSend(&peer, CanFrame(0x130, {i})));
    CAN_MSG_T m;
    for (U8 i = 0; i < 3; i++) {
        ASSERT_EQ(receiveWithin(CAN_PORT2, &m, 2000), 0);
        EXPECT_EQ(m.msg_content[0], i);
    }
    EXPECT_EQ(can_receive_message(CAN_PORT2, &m), -1);
    EXPECT_TRUE(g_received.empty());

    can_set_receive_callback(CAN_PORT2, recordRx);  // port 2 above changed nothing here
    ASSERT_TRUE(CanClientSend(&peer, CanFrame(0x130, {9})));
    ASSERT_EQ(receiveWithin(CAN_PORT2, &m, 2000), 0);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_receivedPorts[0], CAN_PORT2);
    CanClientClose(&peer);
}

TEST_F(CanDrv, ErrorFramesAndGarbageAreSkipped)
{
    ASSERT_TRUE(server.start());
    int result;
    openScripted(CAN_PORT1, &result);
    ASSERT_EQ(result, 0);
    CAN_MSG_T m;

    server.write("< frame 20000004 1.000000 0004000000000000 >< frame 20000040 1.000001 >");
    usleep(50000);
    EXPECT_EQ(can_receive_message(CAN_PORT1, &m), -1);  // both consumed, nothing reported
    EXPECT_TRUE(g_received.empty());

    std::string junk = "garbage< frame 123 1.0 ZZ >< frame 123 >< send 123 1 11 >< ok >< error x >"
                       "< frame 123 99999999999999999999.000000 11 >< frame 7FF 2.000000 112233445566778899 >";
    junk += "< frame " + std::string(10000, '1') + " >";  // a 10 kB message
    junk += "<<<>>>\n\r< frame 1FFFFFFF 1700000000.000001 C0FFEE >";
    server.write(junk);
    ASSERT_EQ(receiveWithin(CAN_PORT1, &m, 2000), 0);
    EXPECT_EQ(m.id, 0x1FFFFFFFu);
    EXPECT_EQ(m.extend, 1);
    ASSERT_EQ(m.msg_length, 3);
    EXPECT_EQ(m.msg_content[2], 0xEE);
    EXPECT_EQ(m.timestampMicrosecs, 1700000000000001ull);
    EXPECT_EQ(can_receive_message(CAN_PORT1, &m), -1);
    ASSERT_EQ(g_received.size(), 1u);

    // the server goes away in the middle of a message
    server.write("< frame 123 1.000000 11");
    close(server.client);
    server.client = -1;
    usleep(50000);
    EXPECT_EQ(can_receive_message(CAN_PORT1, &m), -1);
    EXPECT_EQ(can_receive_message(CAN_PORT1, &m), -1);
    CAN_MSG_T out = message(0x123, 0, 0, {1});
    for (int i = 0; i < 3; i++)
        can_transmit_message(CAN_PORT1, &out);  // lost, but no signal and no hang
    EXPECT_EQ(g_received.size(), 1u);
}

size_t countOf(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        n++;
    return n;
}

// Reads the port every 5 ms (as the main loop does) until done is set or
// timeoutMs pass; false at the time-out.
bool readUntil(const std::atomic<bool> &done, int timeoutMs)
{
    U64 deadline = CanTestNowMs() + (U64)timeoutMs;
    CAN_MSG_T m;
    while (!done.load()) {
        if (CanTestNowMs() >= deadline)
            return false;
        can_receive_message(CAN_PORT1, &m);
        usleep(5000);
    }
    return true;
}

// A loopback port nothing listens on, "127.0.0.1:PORT".
std::string nobodyThere(void)
{
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, (struct sockaddr *)&addr, sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(probe, (struct sockaddr *)&addr, &len);
    close(probe);
    return "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
}

// No server when the port opens: the port opens as a lost port does (its
// frames lost, none read), says so once, and connects from its reads once a
// hub is there, saying that once too; frames then flow both ways.
TEST_F(CanDrv, APortOpenedBeforeItsServerConnectsFromItsReadsWhenItComes)
{
    const std::string where = nobodyThere();
    setenv(SOCKETCAND_SERVER_ENV, where.c_str(), 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int opened = can_open(CAN_PORT1);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(opened, 0) << out;
    EXPECT_EQ(out.find("Failed"), std::string::npos) << out;
    EXPECT_TRUE(can_is_open(CAN_PORT1));
    CAN_MSG_T m = message(0x123, 0, 0, {1});
    EXPECT_EQ(can_transmit_message(CAN_PORT1, &m), -1);  // lost, as on a bus that is off
    EXPECT_EQ(can_receive_message(CAN_PORT1, &m), -1);
    std::atomic<bool> never{false};
    readUntil(never, 1200);  // attempts against nobody

    ASSERT_TRUE(CanHubStart(&hub, where));
    CanTestClient peer;
    ASSERT_TRUE(CanClientOpen(&peer, "can0"));
    CAN_MSG_T out1 = message(0x321, 0, 0, {9, 8});
    bool sent = false;
    for (U64 end = CanTestNowMs() + 3000; !sent && CanTestNowMs() < end; usleep(5000)) {
        can_receive_message(CAN_PORT1, &m);  // the reads bring the port back
        sent = can_transmit_message(CAN_PORT1, &out1) == 0;
    }
    ASSERT_TRUE(sent);
    SOCKETCAND_MSG_T msg;
    ASSERT_TRUE(CanClientReceive(&peer, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x321u);
    ASSERT_TRUE(CanClientSend(&peer, CanFrame(0x456, {1, 2, 3})));
    ASSERT_EQ(receiveWithin(CAN_PORT1, &m, 2000), 0);
    EXPECT_EQ(m.id, 0x456u);
    CanClientClose(&peer);

    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(err, "can0 finds no socketcand server at " + where + " (Connection refused); connecting again"),
              1u)
        << err;
    EXPECT_EQ(countOf(err, "can0 is connected to the socketcand server at " + where + "\n"), 1u) << err;
    EXPECT_EQ(countOf(err, "CAN stand-in:"), 2u) << err;
}

// The server goes away: the port says so once and dials it again from its
// reads; a refusal of the bus is said, and the next attempt is greeted
// slowly while the reads go on (a read that waited for the greeting would
// outlast it); then frames flow both ways on the new connection.
TEST_F(CanDrv, APortWhoseServerWentAwayDialsItAgainFromItsReadsWithoutWaiting)
{
    ASSERT_TRUE(server.start());
    int result;
    openScripted(CAN_PORT1, &result);
    ASSERT_EQ(result, 0);
    testing::internal::CaptureStderr();
    close(server.client);

    std::atomic<bool> refused{false};
    std::thread refuser([&] {
        int fd = SocketcandServeGreeting(server.listenFd, TRUE, 5000);
        if (fd >= 0)
            close(fd);
        refused.store(true);
    });
    EXPECT_TRUE(readUntil(refused, 5000));
    refuser.join();

    std::atomic<bool> arrived{false}, greet{false}, greeted{false};
    std::thread slow([&] {
        arrived.store(server.anotherConnection(5000));
        while (!greet.load())
            usleep(1000);
        server.client = SocketcandServeGreeting(server.listenFd, FALSE, 5000);
        greeted.store(true);
    });
    EXPECT_TRUE(readUntil(arrived, 5000));  // the next attempt is connected and waits for "< hi >"
    std::atomic<bool> never{false};
    readUntil(never, 100);
    greet.store(true);
    EXPECT_TRUE(readUntil(greeted, 5000));
    slow.join();
    ASSERT_GE(server.client, 0) << "the port dropped the attempt while its server greeted it";

    CAN_MSG_T m;
    server.write("< frame 124 1700000000.000002 42 >");
    EXPECT_EQ(receiveWithin(CAN_PORT1, &m, 2000), 0);
    EXPECT_EQ(m.id, 0x124u);
    CAN_MSG_T out = message(0x125, 0, 0, {7});
    EXPECT_EQ(can_transmit_message(CAN_PORT1, &out), 0);
    CanTestClient peer;  // the server's end, read as a client reads
    peer.fd = server.client;
    SocketcandRxReset(&peer.rx);
    SOCKETCAND_MSG_T sent;
    bool got = false;
    for (U64 end = CanTestNowMs() + 2000; !got && CanTestNowMs() < end;) {
        while (!got && SocketcandRxNext(&peer.rx, &sent))
            got = sent.kind == SOCKETCAND_SEND;
        if (!got && SocketcandRxFill(peer.fd, &peer.rx, 100) == 0)
            break;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(sent.frame.can_id, 0x125u);

    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf(err, "can0 lost its socketcand server at "), 1u) << err;
    EXPECT_EQ(countOf(err, "refuses can0"), 1u) << err;
    EXPECT_EQ(countOf(err, "can0 is connected again to the socketcand server at "), 1u) << err;
}

// A port that did not read for seconds, its connection full of frames
// from a server faster than any bus: the next pass (reads until none is
// given) takes no more than 50 ms of bus time, as a main loop must never
// take seconds' worth of frames at once.
TEST_F(CanDrv, APortThatDidNotReadTakesNoMoreThanFiftyMillisecondsOfBusAtOnce)
{
    ASSERT_TRUE(server.start());
    int result;
    openScripted(CAN_PORT1, &result);
    ASSERT_EQ(result, 0);
    const struct can_frame kind = CanFrame(0x1ABCDE01 | CAN_EFF_FLAG, {1, 2, 3, 4, 5, 6, 7, 8});
    const S64 frameNs = (S64)CanFrameNs(kind, 1000000);
    const int big = 1 << 20;  // a second's frames and more wait in the connection
    setsockopt(server.client, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    testing::internal::CaptureStderr();
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        std::string burst;
        while (burst.size() < 60000)
            burst += "< frame 1ABCDE01 1700000000.000000 1122334455667788 >";
        while (!stop.load() && SocketcandWriteAll(server.client, burst.data(), burst.size())) {
        }
    });
    usleep(1500000);  // the port does not read
    CAN_MSG_T m;
    U32 taken = 0;
    const U64 passStart = CanTestNowMs();
    while (can_receive_message(CAN_PORT1, &m) == 0)
        taken++;
    const S64 passNs = (S64)(CanTestNowMs() - passStart + 1) * 1000000;  // the bus goes on meanwhile
    stop.store(true);
    shutdown(server.client, SHUT_RDWR);  // a send waiting for room ends
    flood.join();
    testing::internal::GetCapturedStderr();
    EXPECT_GT(taken, 0u);
    EXPECT_LE((S64)taken * frameNs, 50000000 + passNs + frameNs)
        << taken << " frames of " << frameNs / 1000 << " us in a pass of " << passNs / 1000000 << " ms";
}

// Bytes a server can send on its end of a connection whose client does
// not read, before its sends would wait: what the client's receive buffer
// and the server's own small send buffer hold.
size_t aheadOf(int fd)
{
    int sendBuffer = 4096;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    std::string frames;
    while (frames.size() < 4096)
        frames += "< frame 123 1.000000 11 >";
    size_t total = 0;
    for (int idle = 0; idle < 5;) {
        ssize_t n = send(fd, frames.data(), frames.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            total += (size_t)n;
            idle = 0;
        } else {
            idle++;
            usleep(20000);
        }
    }
    return total;
}

// The receive buffer a port set is its new connection's too after a
// reconnect: a server runs as far ahead of a port that does not read on the
// second connection as on the first (a new socket's own buffer lets it run
// many times as far).
TEST_F(CanDrv, AReconnectedPortKeepsTheReceiveBufferItSet)
{
    ASSERT_TRUE(server.start());
    const CAN_DEVICE_T &dev = g_canDeviceSocketcand;
    const int fd = dev.socket(PF_CAN, SOCK_RAW, CAN_RAW);
    ASSERT_GE(fd, 0);
    const int small = 4096;
    ASSERT_EQ(dev.setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    struct ifreq ifr = {};
    snprintf(ifr.ifr_name, sizeof ifr.ifr_name, "can0");
    ASSERT_EQ(dev.ioctl(fd, SIOCGIFINDEX, &ifr), 0);
    struct sockaddr_can addr = {};
    addr.can_family = AF_CAN;
    addr.can_ifindex = ifr.ifr_ifindex;
    std::thread greeter([this] { server.serveGreeting(); });
    const int bound = dev.bind(fd, (struct sockaddr *)&addr, sizeof addr);
    greeter.join();
    ASSERT_EQ(bound, 0);
    ASSERT_GE(server.client, 0);
    const size_t first = aheadOf(server.client);

    testing::internal::CaptureStderr();
    close(server.client);
    std::atomic<bool> greeted{false};
    std::thread again([&] {
        server.serveGreeting();
        greeted.store(true);
    });
    struct can_frame cf;
    const U64 end = CanTestNowMs() + 5000;
    while (!greeted.load() && CanTestNowMs() < end) {
        while (dev.read(fd, &cf, sizeof cf) > 0) {
        }  // frames of the old connection, then the way back
        usleep(5000);
    }
    again.join();
    for (int i = 0; i < 20; i++) {  // the last "< ok >" taken: the new connection in place
        dev.read(fd, &cf, sizeof cf);
        usleep(5000);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_GE(server.client, 0);
    ASSERT_EQ(countOf(err, "can0 is connected again"), 1u) << err;
    const size_t second = aheadOf(server.client);
    EXPECT_LE(second, first * 3 / 2) << "first connection " << first << " bytes ahead";
    dev.close(fd);
}

// Nobody listening on a loopback port of the ephemeral range, and the kernel
// picks that very port for the dialling end (here it has no other: the
// range is that one port, in a network namespace of a child process of its
// own): the connection to itself is refused, as a port with nobody there.
TEST(SocketcandDial, AConnectionToItselfIsRefused)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (unshare(CLONE_NEWNET) != 0)
            _exit(2);
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        struct ifreq lo = {};
        snprintf(lo.ifr_name, sizeof lo.ifr_name, "lo");
        if (s < 0 || ioctl(s, SIOCGIFFLAGS, &lo) != 0)
            _exit(2);
        lo.ifr_flags |= IFF_UP;
        const int range = open("/proc/sys/net/ipv4/ip_local_port_range", O_WRONLY | O_CLOEXEC);
        if (ioctl(s, SIOCSIFFLAGS, &lo) != 0 || range < 0 || write(range, "40000 40000", 11) != 11)
            _exit(2);
        close(range);
        SOCKETCAND_ADDRESS_T nobody;
        snprintf(nobody.host, sizeof nobody.host, "127.0.0.1");
        nobody.port = 40000;
        const int fd = SocketcandDial(&nobody, 2000);
        _exit(fd < 0 && errno == ECONNREFUSED ? 0 : fd >= 0 ? 1 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no network namespace of its own here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 1 ? "connected to itself" : "another error");
}

TEST_F(CanDrv, StatisticsComeFromTheInterfaceCounters)
{
    char tmpl[] = "/tmp/can_stats_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl;
    std::string dir = root + "/sys/class/net/can1/statistics";
    ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
    std::ofstream(dir + "/rx_packets") << "42\n";
    std::ofstream(dir + "/tx_bytes") << "123456789012\n";
    std::ofstream(dir + "/rx_errors") << "-3\n";  // read as a signed number
    const char *old = getenv("UNIT_ROOT");
    std::string saved = old ? old : "";
    setenv("UNIT_ROOT", root.c_str(), 1);

    CAN_STATISTICS_T stats;
    memset(&stats, 0xFF, sizeof stats);
    testing::internal::CaptureStdout();  // the missing counters are reported by read_attribute
    EXPECT_EQ(can_statistics_get(CAN_PORT2, &stats), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(stats.rx_packets, 42u);
    EXPECT_EQ(stats.tx_bytes, 123456789012u);
    EXPECT_EQ(stats.rx_errors, (U64)-3);
    EXPECT_EQ(stats.rx_bytes, 0u);  // no file
    EXPECT_EQ(stats.tx_packets, 0u);
    EXPECT_EQ(stats.tx_errors, 0u);
    EXPECT_EQ(stats.reserved, 0u);

    if (old)
        setenv("UNIT_ROOT", saved.c_str(), 1);
    else
        unsetenv("UNIT_ROOT");
    ASSERT_EQ(system(("rm -rf " + root).c_str()), 0);
}

TEST_F(CanDrv, KernelSocketCanWhereTheMachineHasIt)
{
    int fd = socket(PF_CAN, SOCK_RAW, CAN_RAW);
    if (fd < 0)
        GTEST_SKIP() << "this kernel has no SocketCAN (" << strerror(errno) << "); the socketcand stand-in is used";
    close(fd);
    if (access("/sys/class/net/can0", F_OK) != 0)
        GTEST_SKIP() << "no interface can0";
    // The real path: the controller takes the rate and the port opens (a
    // virtual interface has no bit timing and fails at the bit rate).
    testing::internal::CaptureStdout();
    int result = can_open(CAN_PORT1);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    if (result != 0)
        GTEST_SKIP() << "can0 cannot be configured here: " << out;
    EXPECT_NE(out.find("Bit-timing for can0:-"), std::string::npos);
    CAN_MSG_T m = message(0x123, 0, 0, {1, 2});
    EXPECT_EQ(can_transmit_message(CAN_PORT1, &m), 0);
}

}  // namespace
