// XCP on CAN transport: frame intake, transport commands, send order.
#include <gtest/gtest.h>

#include "xcp_fixture.h"
#include "XcpDriver/xcp_daq.h"
#include "xcp_protocol.h"

namespace {

class XcpCanTransport : public ::testing::Test {
protected:
    void SetUp() override { XfReset(); }
};

TEST_F(XcpCanTransport, FrameIntake)
{
    const struct {
        uint32 id;
        const char *data;
        bool taken;
    } kCases[] = {
        {0x200, "FF 00", true},
        {0x200, "C0", true},  // lowest command PID
        {0x200, "55 00", false},
        {0x200, "BF", false},
        {0x200, "", false},  // no data
        {0x201, "FF 00", false},
        {0x300, "FF 00", false},
        {0x100, "FF 00", false},  // broadcast: GET_SLAVE_ID only
        {0x100, "F2", false},
        {0x100, "F2 FE 00 00", false},
        {0x100, "F2 FF 58 43 50 00", true},
        {0x100, "F2 FF", false},  // shorter than GET_SLAVE_ID: no answer owed
        {0x100, "F2 FF 58 43 50", false},
        {0x200, "F2 FF 58", true},  // on the command id the length check answers
        {0x80000200, "FF 00", false},  // extended 0x200
    };
    for (const auto &c : kCases) {
        XfReset();
        XfReceive(c.id, XfBytes(c.data));
        EXPECT_EQ(XcpCan_GetRxBuf(0, XCP_RX_CMD_CHANNEL) != nullptr, c.taken) << std::hex << c.id << " " << c.data;
        if (c.taken) {
            EXPECT_EQ(XcpCan_GetRxLen(0, XCP_RX_CMD_CHANNEL), XfBytes(c.data).size());
        }
    }
}

TEST_F(XcpCanTransport, OverlongFrameIsDropped)
{
    uint8 nine[9] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    XcpCan_RxCallback(0x200, 9, nine);
    EXPECT_EQ(XcpCan_GetRxBuf(0, XCP_RX_CMD_CHANNEL), nullptr);
}

TEST_F(XcpCanTransport, FourCommandsWaitTheFifthIsDropped)
{
    XfCmd("FF 00");
    g_xf.sent.clear();
    for (const char *c : {"FC", "FB", "FA 00", "FD", "FA 80"})
        XfReceive(0x200, XfBytes(c));
    for (int i = 0; i < 5; i++)
        XfRun();
    ASSERT_EQ(g_xf.sent.size(), 4u);
    EXPECT_EQ(XfHex(g_xf.sent[0].data), "FE 00");
    EXPECT_EQ(g_xf.sent[1].data[0], 0xFF);
    EXPECT_EQ(XfHex(g_xf.sent[2].data), "FF 00 00 00 15 00 00 00");
    EXPECT_EQ(g_xf.sent[3].data.size(), 6u);  // GET_STATUS, not GET_ID 0x80
}

TEST_F(XcpCanTransport, ResponsesGoOutWithTheirOwnLengthOn0x300)
{
    XfCmd("FF 00");
    XfCmd("FC");
    ASSERT_EQ(g_xf.sent.size(), 2u);
    EXPECT_EQ(g_xf.sent[1].id, 0x300u);
    EXPECT_EQ(g_xf.sent[1].data.size(), 2u);
}

TEST_F(XcpCanTransport, GetSlaveIdEchoSequence)
{
    const struct {
        const char *cmd, *answer;
    } kSteps[] = {
        {"F2 FF 58 43 50 01", ""},  // mode 1 before mode 0
        {"F2 FF 58 43 51 00", ""},  // not "XCP"
        {"F2 FF 58 43 50 02", ""},
        {"F2 FF 58 43 50 00", "FF 58 43 50 00 02 00 00"},
        {"F2 FF 58 43 50 01", "FF A7 BC AF 00 02 00 00"},
        {"F2 FF 58 43 50 01", ""},
    };
    // a short broadcast draws nothing, connected or not
    XfReceive(0x100, XfBytes("F2 FF 58"));
    XfRun();
    EXPECT_TRUE(g_xf.sent.empty());
    for (const auto &s : kSteps) {
        XfReceive(0x100, XfBytes(s.cmd));
        size_t before = g_xf.sent.size();
        XfRun();
        EXPECT_EQ(XfHex(std::vector<XcpSentFrame>(g_xf.sent.begin() + (long)before, g_xf.sent.end())), s.answer)
            << s.cmd;
    }
}

TEST_F(XcpCanTransport, CheckCanId)
{
    const struct {
        uint32 id;
        bool ok;
    } kCases[] = {
        {0x000, true}, {0x7FF, true}, {0x800, false}, {0x80000000, true}, {0x9FFFFFFF, true},
        {0xA0000000, false}, {0xC0000000, false}, {0x40000000, false},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(Xcp_CheckCanId(c.id) != 0, c.ok) << std::hex << c.id;
}

TEST_F(XcpCanTransport, DaqIdentifiers)
{
    XfConnectAndUnlock(0x04);
    EXPECT_EQ(XfCmd("F2 FD 00 00 80 02 00 00"), "FE 22");  // no list allocated
    XfCmd("D5 00 02 00");
    const struct {
        const char *cmd, *answer;
    } kCases[] = {
        {"F2 FE 00 00", "FF 00 00 00 00 03 00 00"},
        {"F2 FE 03 00", "FE 22"},
        {"F2 FD 00 00 FF 07 00 00", "FF"},
        {"F2 FD 01 00 00 08 00 00", "FE 22"},
        {"F2 FD 01 00 00 01 00 80", "FF"},  // extended
        {"F2 FD 01 00 00 01 00 A0", "FE 22"},
        {"F2 FD 02 00 80 02 00 00", "FE 22"},  // list 2 not allocated
        {"F2 FE 00 00", "FF 00 00 00 FF 07 00 00"},
        {"F2 FE 01 00", "FF 00 00 00 00 01 00 80"},
        {"F2 FE 02 00", "FF 00 00 00 00 03 00 00"},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(XfCmd(c.cmd), c.answer) << c.cmd;
    // FREE_DAQ forgets them
    XfCmd("D6");
    XfCmd("D5 00 02 00");
    EXPECT_EQ(XfCmd("F2 FE 00 00"), "FF 00 00 00 00 03 00 00");
}

// Frames queued behind an unconfirmed one leave by identifier, then by
// channel: event, response, DAQ lists.
TEST_F(XcpCanTransport, QueuedFramesLeaveInIdentifierOrder)
{
    XfConnectAndUnlock(0x04);
    XfCmd("D5 00 02 00");
    XfCmd("D4 00 00 00 01");
    XfCmd("D4 00 01 00 01");
    XfCmd("D3 00 00 00 00 01");
    XfCmd("D3 00 01 00 00 01");
    XfCmd("E2 00 00 00 00 00");
    XfCmd("E1 FF 01 00 14 00 00 00");  // xfU8
    XfCmd("E2 00 01 00 00 00");
    XfCmd("E1 FF 02 00 10 00 00 00");  // xfU16a
    XfCmd("F2 FD 01 00 80 02 00 00");  // list 1 on 0x280
    XfCmd("E0 00 00 00 01 00 01 00");  // list 0 on event 1
    XfCmd("E0 00 01 00 01 00 01 00");
    XfCmd("DE 01 00 00");
    XfCmd("DE 01 01 00");
    g_xf.sent.clear();

    g_xf.holdConfirms = true;
    XfReceive(0x200, XfBytes("FC"));
    XfRun();  // SYNCH goes out at once and stays unconfirmed
    Xcp_Event(1, 0);  // two data packets queue behind it
    XfReceive(0x200, XfBytes("FB"));
    XfRun();  // the response queues too
    ASSERT_EQ(g_xf.sent.size(), 1u);
    while (!g_xf.heldConfirms.empty())
        XfConfirm();
    ASSERT_EQ(g_xf.sent.size(), 4u);
    EXPECT_EQ(g_xf.sent[0].id, 0x300u);
    EXPECT_EQ(XfHex(g_xf.sent[1].data), "08 34 12");  // list 1 (0x280) first
    EXPECT_EQ(g_xf.sent[1].id, 0x280u);
    EXPECT_EQ(g_xf.sent[2].data[0], 0xFF);  // response before DAQ list 0
    EXPECT_EQ(XfHex(g_xf.sent[3].data), "00 9A");
    EXPECT_EQ(XcpCan_TxPendingOnMsgObj[1], 0u);
}

TEST_F(XcpCanTransport, RingsStartEmptyAndWrap)
{
    // the command ring wraps over its four buffers many times
    XfCmd("FF 00");
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(XfCmd("FC"), "FE 00") << i;
    EXPECT_EQ(XcpCan0_QueuePositions[0].ctXcpPos, XcpCan0_QueuePositions[0].ctCanPos);
    for (uint32 i = 0; i < XCPCAN0_NUM_BUFFERS; i++)
        EXPECT_TRUE(XcpCan0_QueueBufferStates[i] == XCPCAN_BUF_FREE || XcpCan0_QueueBufferStates[i] == XCPCAN_BUF_FILLING)
            << i;
}

}  // namespace
