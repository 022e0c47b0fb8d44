// The CAN bus tables of both buses: receive slots with their ages, the XCP
// hand-over, the periodic 0x131 and the XCP frames sent; through the
// receive callbacks directly and, end to end, through a hub and the tools.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "can.h"
#include "can_38652__0002.h"
#include "can_38653__0002.h"
#include "can_drv.h"
#include "can_hub_fixture.h"

// --- recording stand-in of the XCP stack's entry points (tests only) ---

struct XcpCall {
    char what;  // 'R' frame handed over, 'C' command processor run
    uint32_T id;
    uint8_T length;
    std::vector<uint8_T> data;
    uint16_T age101;  // age of 0x101 when the command processor ran
};
// Program order is kept here: the tests tell from the position of the 'R' and 'C' entries which of
// the two entry points ran first.
static std::vector<XcpCall> g_xcp;

// Copies the bytes, because the pointer belongs to the caller and the tests look at the data after
// the call has returned. A length of 0 gives an empty vector.
void XcpCan_RxCallback(uint32_T msgId, uint8_T msgLen, uint8_T *pMsgData)
{
    g_xcp.push_back({'R', msgId, msgLen, std::vector<uint8_T>(pMsgData, pMsgData + msgLen), 0});
}

void Xcp_CmdProcessor(void)
{
    uint16_T age = 0;
    // Passes no outputs but the age and a length of 0. This is still a read of the slot, so once
    // 0x101 holds a frame, each run of the command processor moves its age on by one.
    can_get_1959__0005(&age, nullptr, nullptr, nullptr, 0);
    g_xcp.push_back({'C', 0, 0, {}, age});
}

namespace {

// The outputs are age, identifier, extended flag and data, followed by the number of bytes wanted;
// the result is the number of bytes the slot delivers. Readers and tables have one signature each,
// so a single loop can go through all the slots.
typedef uint8_T (*READER_T)(uint16_T *, uint32_T *, uint8_T *, uint8_T *, uint8_T);
typedef void (*TABLE_T)(CAN_PORTS_T, CAN_MSG_T *);

struct DataSlot {
    U32 id;
    READER_T read;
    TABLE_T table;
    CAN_PORTS_T port;
};

// The 46 data messages: 45 on bus 1 (port 0), 0x130 on bus 2 (port 1).
const DataSlot kDataSlots[] = {
    {0x101, can_get_1959__0005, rxTable_38652__0002, CAN_PORT1},
    {0x102, can_get_2385__0006, rxTable_38652__0002, CAN_PORT1},
    {0x103, can_get_2421__0006, rxTable_38652__0002, CAN_PORT1},
    {0x104, can_get_2445__0004, rxTable_38652__0002, CAN_PORT1},
    {0x105, can_get_2487__0004, rxTable_38652__0002, CAN_PORT1},
    {0x106, can_get_2497__0005, rxTable_38652__0002, CAN_PORT1},
    {0x107, can_get_2601__0006, rxTable_38652__0002, CAN_PORT1},
    {0x108, can_get_2681__0006, rxTable_38652__0002, CAN_PORT1},
    {0x109, can_get_1336__0006, rxTable_38652__0002, CAN_PORT1},
    {0x110, can_get_1412__0006, rxTable_38652__0002, CAN_PORT1},
    {0x111, can_get_1443__0004, rxTable_38652__0002, CAN_PORT1},
    {0x112, can_get_1649__0005, rxTable_38652__0002, CAN_PORT1},
    {0x113, can_get_1745__0002, rxTable_38652__0002, CAN_PORT1},
    {0x114, can_get_1819__0002, rxTable_38652__0002, CAN_PORT1},
    {0x115, can_get_1829__0002, rxTable_38652__0002, CAN_PORT1},
    {0x116, can_get_1839__0002, rxTable_38652__0002, CAN_PORT1},
    {0x117, can_get_1849__0002, rxTable_38652__0002, CAN_PORT1},
    {0x118, can_get_1895__0005, rxTable_38652__0002, CAN_PORT1},
    {0x119, can_get_2007__0005, rxTable_38652__0002, CAN_PORT1},
    {0x120, can_get_2070__0006, rxTable_38652__0002, CAN_PORT1},
    {0x121, can_get_940__0004, rxTable_38652__0002, CAN_PORT1},
    {0x122, can_get_1174__0006, rxTable_38652__0002, CAN_PORT1},
    {0x123, can_get_2895__0004, rxTable_38652__0002, CAN_PORT1},
    {0x124, can_get_2704__0004, rxTable_38652__0002, CAN_PORT1},
    {0x125, can_get_1283__0006, rxTable_38652__0002, CAN_PORT1},
    {0x126, can_get_1501__0006, rxTable_38652__0002, CAN_PORT1},
    {0x127, can_get_1570__0006, rxTable_38652__0002, CAN_PORT1},
    {0x132, can_get_941__0004, rxTable_38652__0002, CAN_PORT1},
    {0x133, can_get_942__0004, rxTable_38652__0002, CAN_PORT1},
    {0x140, can_get_1755__0004, rxTable_38652__0002, CAN_PORT1},
    {0x141, can_get_1763__0004, rxTable_38652__0002, CAN_PORT1},
    {0x142, can_get_1771__0004, rxTable_38652__0002, CAN_PORT1},
    {0x143, can_get_1779__0004, rxTable_38652__0002, CAN_PORT1},
    {0x144, can_get_1787__0004, rxTable_38652__0002, CAN_PORT1},
    {0x145, can_get_1795__0004, rxTable_38652__0002, CAN_PORT1},
    {0x146, can_get_1803__0004, rxTable_38652__0002, CAN_PORT1},
    {0x147, can_get_1811__0004, rxTable_38652__0002, CAN_PORT1},
    {0x148, can_get_2773__0006, rxTable_38652__0002, CAN_PORT1},
    {0x149, can_get_2847__0006, rxTable_38652__0002, CAN_PORT1},
    {0x151, can_get_2473__0004, rxTable_38652__0002, CAN_PORT1},
    {0x161, can_get_2132__0006, rxTable_38652__0002, CAN_PORT1},
    {0x162, can_get_2174__0006, rxTable_38652__0002, CAN_PORT1},
    {0x163, can_get_2228__0006, rxTable_38652__0002, CAN_PORT1},
    {0x164, can_get_2322__0006, rxTable_38652__0002, CAN_PORT1},
    {0x165, can_get_2873__0004, rxTable_38652__0002, CAN_PORT1},
    {0x130, can_get_1727__0005, rxTable_38653__0002, CAN_PORT2},
};

// The length is that of the vector while at most 8 bytes are copied, and the rest of the content
// stays 0. Tests that need a length that does not match the data overwrite msg_length afterwards.
CAN_MSG_T frame(U32 id, std::vector<U8> data, U8 extend = 0, U8 remote = 0)
{
    CAN_MSG_T m = {};
    m.id = id;
    m.extend = extend;
    m.request_remote = remote;
    m.msg_length = (U8)data.size();
    for (size_t i = 0; i < data.size() && i < 8; i++)
        m.msg_content[i] = data[i];
    return m;
}

// data is longer than the 8 bytes of a CAN frame, so a reader that writes too far hits filler that
// the tests can check.
struct Read {
    uint16_T age;
    uint32_T id;
    uint8_T extended;
    uint8_T data[12];
    uint8_T count;
};

// Fills the whole result with 0xEE first, so an output that the reader leaves alone can be told
// from one it sets to 0. Each call counts as a read and moves the age of a filled slot on, so the
// number and order of calls matter in the tests.
Read readSlot(READER_T read, uint8_T length = 8)
{
    Read r;
    memset(&r, 0xEE, sizeof r);
    r.count = read(&r.age, &r.id, &r.extended, r.data, length);
    return r;
}

std::vector<CAN_MSG_T> g_sent;
void recordSent(CAN_PORTS_T, CAN_MSG_T *msg) { g_sent.push_back(*msg); }

class CanBusTables : public ::testing::Test {
  protected:
    void SetUp() override
    {
        g_xcp.clear();
        g_sent.clear();
    }
    // The ports are clients of the hub, so they are closed before it stops. The transmit callback
    // is a setting of the port that outlives the test, hence the reset.
    void TearDown() override
    {
        can_close(CAN_PORT1);
        can_close(CAN_PORT2);
        can_set_transmit_callback(CAN_PORT1, nullptr);
        CanHubStop(&hub);
    }
    // Starts both buses afresh; against the hub when one runs, else with
    // ports that cannot open (the slots work all the same).
    void startBuses()
    {
        // A negative pid means that no hub runs, so a test that wants one has to call CanHubStart
        // before startBuses. The last argument makes setenv replace a value that is already there.
        if (hub.pid < 0)
            setenv(SOCKETCAND_SERVER_ENV, "127.0.0.1:1", 1);  // nothing listens there
        can_close(CAN_PORT1);
        can_close(CAN_PORT2);
        // These flags are globals of the program and outlive a test. Clearing them makes the start
        // functions below run in full again; the tests count on empty slots, at MAX_AGE, after
        // that.
        started_38652__0002 = 0;
        started_38653__0002 = 0;
        testing::internal::CaptureStdout();
        start_CAN_38652__0002();
        start_CAN_38653__0002();
        fflush(stdout);
        startOutput = testing::internal::GetCapturedStdout();
    }
    // Drains as the main loop does until pred holds (at most 2 s).
    template <typename Pred> bool drainUntil(Pred pred)
    {
        // The condition is checked after each drain, so it may run many times. A condition that
        // reads a slot moves its age on at each try, but a frame stored by the drain just before
        // still shows age 0.
        for (U64 end = CanTestNowMs() + 2000; CanTestNowMs() < end;) {
            CANProcessRx();
            if (pred())
                return true;
            usleep(2000);
        }
        return false;
    }
    CanHub hub;
    std::string startOutput;
};

// The first loop leaves one marked frame in each slot; the second loop then reads them all again,
// which would show a slot that a later identifier had overwritten.
TEST_F(CanBusTables, EveryDataSlotStoresEightByteFramesAndCountsItsAge)
{
    startBuses();
    for (const DataSlot &s : kDataSlots) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << s.id);
        Read r = readSlot(s.read);
        EXPECT_EQ(r.age, MAX_AGE);  // nothing yet
        EXPECT_EQ(r.id, 0u);
        EXPECT_EQ(r.extended, 0);
        EXPECT_EQ(r.count, 0);
        // With nothing received the identifier and the flag are set to 0, but the data buffer is
        // not written.
        EXPECT_EQ(r.data[0], 0xEE);

        // The low byte of the identifier, for example 0x01 for 0x101 and 0x30 for 0x130. It
        // differs between all the slots, so the first data byte tells whose frame a slot holds.
        U8 mark = (U8)(s.id & 0xFF);
        // none of these may touch the slot
        CAN_MSG_T ignored[] = {
            frame(s.id, {mark, 1, 2, 3, 4, 5, 6}),                  // 7 bytes
            frame(s.id, {mark, 1, 2, 3, 4, 5, 6, 7}, 1),            // extended
            frame(s.id, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 1),            // remote request
            frame(s.id, {mark, 1, 2, 3, 4, 5, 6, 7}),               // the other bus
        };
        ignored[3].msg_length = 8;
        // The first three go to the slot's own table and must fail on length, extended flag or
        // remote request. The fourth is a good frame that goes to the other bus's table function
        // under the slot's own port number, so the function itself has to keep it out.
        for (int i = 0; i < 3; i++)
            s.table(s.port, &ignored[i]);
        (s.port == CAN_PORT1 ? rxTable_38653__0002 : rxTable_38652__0002)(s.port, &ignored[3]);
        CAN_MSG_T tooLong = frame(s.id, {mark, 1, 2, 3, 4, 5, 6, 7});
        tooLong.msg_length = 9;
        s.table(s.port, &tooLong);
        // This is the second read of an empty slot: the age stays at MAX_AGE and does not wrap to
        // 0.
        EXPECT_EQ(readSlot(s.read).age, MAX_AGE);

        CAN_MSG_T good = frame(s.id, {mark, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77});
        s.table(s.port, &good);
        // A read returns the age and then counts it up, so three reads after one frame give 0, 1
        // and 2.
        for (uint16_T age = 0; age < 3; age++) {
            r = readSlot(s.read);
            EXPECT_EQ(r.age, age);
            EXPECT_EQ(r.id, s.id);
            EXPECT_EQ(r.extended, 0);
            ASSERT_EQ(r.count, 8);
            EXPECT_EQ(0, memcmp(r.data, good.msg_content, 8));
            EXPECT_EQ(r.data[8], 0xEE);  // nothing past the 8 bytes
        }
        // Three reads have been made since the good frame, so the next one returns 3. Had the
        // short frame been stored, it would return 0.
        s.table(s.port, &ignored[0]);  // a 7-byte frame: the age goes on
        EXPECT_EQ(readSlot(s.read).age, 3);
        // The length asked for limits the copy: 4 gives four bytes and leaves data[4] at 0xEE,
        // while 12 still gives the 8 bytes of the frame.
        r = readSlot(s.read, 4);
        EXPECT_EQ(r.count, 4);
        EXPECT_EQ(r.data[4], 0xEE);
        EXPECT_EQ(readSlot(s.read, 12).count, 8);
    }
    // no slot took another's frame
    for (const DataSlot &s : kDataSlots) {
        Read r = readSlot(s.read);
        EXPECT_EQ(r.id, s.id);
        EXPECT_EQ(r.data[0], (U8)(s.id & 0xFF)) << std::hex << s.id;
    }
}

TEST_F(CanBusTables, AgeSaturatesAndNullOutputsAreSkipped)
{
    startBuses();
    CAN_MSG_T m = frame(0x109, {1, 2, 3, 4, 5, 6, 7, 8});
    rxTable_38652__0002(CAN_PORT1, &m);
    uint8_T data[8];
    EXPECT_EQ(can_get_1336__0006(nullptr, nullptr, nullptr, data, 8), 8);  // age 0 -> 1
    EXPECT_EQ(can_get_1336__0006(nullptr, nullptr, nullptr, nullptr, 8), 8);  // only counted
    // With the two reads above this makes 70000 reads of one frame. A 16-bit age that wrapped
    // would now stand at 70000 - 65536 = 4464 instead of MAX_AGE.
    for (int i = 2; i < 70000; i++)
        can_get_1336__0006(nullptr, nullptr, nullptr, nullptr, 8);
    EXPECT_EQ(readSlot(can_get_1336__0006).age, MAX_AGE);
    EXPECT_EQ(readSlot(can_get_1336__0006).age, MAX_AGE);
    rxTable_38652__0002(CAN_PORT1, &m);  // a new frame starts again at 0
    EXPECT_EQ(readSlot(can_get_1336__0006).age, 0);

    // identifiers without a slot and extended frames change nothing
    CAN_MSG_T on130 = frame(0x130, {1, 2, 3, 4, 5, 6, 7, 8});
    rxTable_38652__0002(CAN_PORT1, &on130);  // 0x130 on port 0 is not bus 2's
    CAN_MSG_T others[] = {frame(0x7FF, {1, 2, 3, 4, 5, 6, 7, 8}), frame(0x130, {1, 2, 3, 4, 5, 6, 7, 8}, 1),
                          frame(0x101, {1, 2, 3, 4, 5, 6, 7, 8}), frame(0x200, {0xFF, 0})};
    // In turn: an identifier without a slot, bus 2's own identifier but extended, a data message
    // of bus 1, and an XCP frame, which bus 2 does not hand over.
    for (CAN_MSG_T &o : others)
        rxTable_38653__0002(CAN_PORT2, &o);
    EXPECT_EQ(readSlot(can_get_1727__0005).age, MAX_AGE);
    EXPECT_EQ(readSlot(can_get_1959__0005).age, MAX_AGE);
    EXPECT_TRUE(g_xcp.empty());
    // The same frame that bus 1's table ignored is stored here, so it was refused for its bus and
    // not for its content.
    rxTable_38653__0002(CAN_PORT2, &on130);
    EXPECT_EQ(readSlot(can_get_1727__0005).age, 0);
}

TEST_F(CanBusTables, XcpFramesOfAnyLengthGoToTheTransportAtOnce)
{
    startBuses();
    struct Case {
        U32 id;
        std::vector<U8> data;
    } cases[] = {
        {0x200, {0xFF, 0x00}},
        {0x200, {}},
        {0x100, {0xF2, 0xFF, 'X', 'C', 'P', 0}},
        {0x200, {0xC0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case &c : cases) {
        // Cleared for each frame, so that exactly two entries are expected: the hand-over and the
        // run of the command processor.
        g_xcp.clear();
        CAN_MSG_T m = frame(c.id, c.data);
        rxTable_38652__0002(CAN_PORT1, &m);
        ASSERT_EQ(g_xcp.size(), 2u);
        EXPECT_EQ(g_xcp[0].what, 'R');
        EXPECT_EQ(g_xcp[0].id, c.id);
        EXPECT_EQ(g_xcp[0].length, c.data.size());
        EXPECT_EQ(g_xcp[0].data, c.data);
        EXPECT_EQ(g_xcp[1].what, 'C');  // the command processor runs on it at once
    }
    // the trigger read the slot once
    EXPECT_EQ(readSlot(can_get_38767__0002).age, 1);
    EXPECT_EQ(readSlot(can_get_38757__0002).age, 1);

    // Emptied so that the check at the end covers just the three refused frames: an extended one,
    // one with a length of 9, and one on bus 2.
    g_xcp.clear();
    CAN_MSG_T extended = frame(0x200, {0xFF, 0}, 1);
    rxTable_38652__0002(CAN_PORT1, &extended);
    CAN_MSG_T tooLong = frame(0x200, {0xFF, 0, 0, 0, 0, 0, 0, 0});
    tooLong.msg_length = 9;
    rxTable_38652__0002(CAN_PORT1, &tooLong);
    CAN_MSG_T onBus2 = frame(0x200, {0xFF, 0});
    rxTable_38653__0002(CAN_PORT2, &onBus2);
    EXPECT_TRUE(g_xcp.empty());
}

TEST_F(CanBusTables, PeriodsAreClampedAndChangeNothing)
{
    EXPECT_EQ(can_set_period_3019__0004(100), 100u);
    EXPECT_EQ(can_set_period_3019__0004(65535), 65535u);
    // 65536 is the first value that does not fit 16 bits. Cutting it to 16 bits would give 0, so
    // the limit has to be applied before the value is narrowed.
    EXPECT_EQ(can_set_period_3019__0004(65536), 65535u);
    EXPECT_EQ(can_set_period_38780__0002(0xFFFFFFFF), 65535u);
    EXPECT_EQ(can_set_period_0(7), 7u);
}

TEST_F(CanBusTables, TheDisplayMessageGoesOutOncePerTenCalls)
{
    ASSERT_TRUE(CanHubStart(&hub));
    startBuses();
    EXPECT_NE(startOutput.find("Bit-timing for can0:-\n    BR:1000000"), std::string::npos) << startOutput;
    EXPECT_NE(startOutput.find("Bit-timing for can1:-\n    BR:1000000"), std::string::npos) << startOutput;
    ASSERT_TRUE(can_is_open(CAN_PORT1));
    ASSERT_TRUE(can_is_open(CAN_PORT2));
    CanTestClient peer;
    ASSERT_TRUE(CanClientOpen(&peer, "can0"));
    can_set_transmit_callback(CAN_PORT1, recordSent);

    std::vector<int> sentAtCall;
    for (int call = 1; call <= 100; call++) {
        // the 5 ms task records the message on every run, then the periodic transmission runs
        uint8_T data[8] = {(uint8_T)call, 1, 2, 3, 4, 5, 6, 7};
        // The first byte is the number of the call, so the peer can tell from a frame which run
        // recorded it.
        can_update_3019__0004(0x131, 0, 8, data);
        // Made on every run, as the task does. If it restarted the count of calls, the count would
        // not get to ten and nothing would be sent.
        can_set_period_3019__0004(100);
        size_t before = g_sent.size();
        UpdatePeriodicCanTx_38652__0002();
        UpdatePeriodicCanTx_38653__0002();  // bus 2 sends nothing
        if (g_sent.size() != before)
            sentAtCall.push_back(call);
    }
    EXPECT_EQ(sentAtCall, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    for (int i = 0; i < 10; i++) {
        SOCKETCAND_MSG_T msg;
        ASSERT_TRUE(CanClientReceive(&peer, &msg, 2000)) << i;
        EXPECT_EQ(msg.frame.can_id, 0x131u);  // standard, 8 bytes, the data of that run
        EXPECT_EQ(msg.frame.can_dlc, 8);
        // The frame sent at call 10 carries 10, the last one 100: what goes out is the data of the
        // newest update, not that of the first one since the last transmission.
        EXPECT_EQ(msg.frame.data[0], (i + 1) * 10);
        EXPECT_EQ(msg.frame.data[7], 7);
    }
    SOCKETCAND_MSG_T extra;
    EXPECT_FALSE(CanClientReceive(&peer, &extra, 100));
    CanClientClose(&peer);
}

TEST_F(CanBusTables, XcpFramesAreSentWithTheirOwnLengthStartingTheBus)
{
    ASSERT_TRUE(CanHubStart(&hub));
    startBuses();
    // Undoes the start for this port while the hub keeps running, so the send below has to open
    // the port itself before its frame can reach the peer.
    can_close(CAN_PORT1);
    started_38652__0002 = 0;  // not started: sending starts it
    CanTestClient peer;
    ASSERT_TRUE(CanClientOpen(&peer, "can0"));
    testing::internal::CaptureStdout();
    uint8_T two[2] = {0xFF, 0x00};  // only these two bytes may be read
    can_send_38780__0002(0x300, 0, 2, two);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(started_38652__0002, 1u);
    EXPECT_TRUE(can_is_open(CAN_PORT1));
    uint8_T one[1] = {0x42};
    can_send_38780__0002(0x300, 1, 1, one);  // extended

    SOCKETCAND_MSG_T msg;
    ASSERT_TRUE(CanClientReceive(&peer, &msg, 2000));
    EXPECT_EQ(msg.frame.can_id, 0x300u);
    ASSERT_EQ(msg.frame.can_dlc, 2);
    EXPECT_EQ(msg.frame.data[0], 0xFF);
    ASSERT_TRUE(CanClientReceive(&peer, &msg, 2000));
    // SocketCAN marks a 29-bit identifier with a flag bit in can_id, so the extended 0x300 arrives
    // as 0x80000300.
    EXPECT_EQ(msg.frame.can_id, 0x300u | CAN_EFF_FLAG);
    EXPECT_EQ(msg.frame.can_dlc, 1);
    CanClientClose(&peer);
}

TEST_F(CanBusTables, TheDrainRunsTheCommandProcessorBeforeTheNextFrame)
{
    ASSERT_TRUE(CanHubStart(&hub));
    startBuses();
    CanTestClient peer;
    ASSERT_TRUE(CanClientOpen(&peer, "can0", false));
    // The order matters: the XCP frame is sent first, and the 0x101 frame behind it shows whether
    // the drain stores a second frame before it has dealt with the first.
    ASSERT_TRUE(CanClientSend(&peer, CanFrame(0x200, {0xFF, 0x00})));
    ASSERT_TRUE(CanClientSend(&peer, CanFrame(0x101, {1, 2, 3, 4, 5, 6, 7, 8})));
    usleep(100000);  // both wait at the port
    CANProcessRx();
    ASSERT_EQ(g_xcp.size(), 2u);
    EXPECT_EQ(g_xcp[0].what, 'R');
    EXPECT_EQ(g_xcp[0].length, 2);
    EXPECT_EQ(g_xcp[1].what, 'C');
    // If the drain had stored both frames before running the command processor, the age seen there
    // would be 0.
    EXPECT_EQ(g_xcp[1].age101, MAX_AGE);  // 0x101 was not read yet
    EXPECT_EQ(readSlot(can_get_1959__0005).age, 0);  // and it was in the same pass
    CanClientClose(&peer);
}

TEST_F(CanBusTables, CansendReachesASlotAndCandumpShowsWhatTheTablesSend)
{
    ASSERT_TRUE(CanHubStart(&hub));
    startBuses();
    CanChild dump;
    ASSERT_TRUE(StartUnitsim({"candump", "can0"}, &dump));

    ASSERT_EQ(RunUnitsim({"cansend", "can0", "123#1122334455667788"}), 0);
    uint16_T age = MAX_AGE;
    uint8_T data[8] = {};
    uint32_T id = 0;
    ASSERT_TRUE(drainUntil([&] {
        // The slot is read after every drain, so the frame is seen with age 0 on the first read
        // after it was stored. Until then the age is MAX_AGE.
        can_get_2895__0004(&age, &id, nullptr, data, 8);
        return age == 0;
    }));
    EXPECT_EQ(id, 0x123u);
    const uint8_T expected[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_EQ(0, memcmp(data, expected, 8));

    // what the tables send, as candump shows it (it listens once 0x131 shows)
    uint8_T display[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    can_update_3019__0004(0x131, 0, 8, display);
    // The message goes out once per ten calls, so 500 calls give about 50 chances. Frames sent
    // before candump listens are lost to it, and the data recorded above is sent again each time
    // without a new update.
    for (int i = 0; i < 500 && dump.text.find(" can0 131#") == std::string::npos; i++) {
        UpdatePeriodicCanTx_38652__0002();
        ReadChild(&dump, 10);
    }
    EXPECT_NE(dump.text.find(" can0 131#A0A1A2A3A4A5A6A7\n"), std::string::npos) << dump.text;
    uint8_t response[2] = {0xFF, 0x00};
    // Sent just once, which is enough because the 0x131 line has shown that candump is listening.
    // The loop then waits for up to 50 reads of 50 ms, about 2.5 s.
    can_send_38780__0002(0x300, 0, 2, response);
    for (int i = 0; i < 50 && dump.text.find(" can0 300#") == std::string::npos; i++)
        ReadChild(&dump, 50);
    EXPECT_NE(dump.text.find(" can0 300#FF00\n"), std::string::npos) << dump.text;
    StopChild(&dump);
}

}  // namespace
