// Command processor, connection and the standard commands.
#include <gtest/gtest.h>

#include "xcp_fixture.h"

namespace {

class XcpCmd : public ::testing::Test {
protected:
    void SetUp() override { XfReset(); }
};

TEST_F(XcpCmd, DisconnectedOnlyConnectAndTransportCommandsRun)
{
    EXPECT_EQ(XfCmd("FD"), "");  // GET_STATUS consumed unanswered
    EXPECT_EQ(XfCmd("F2 FF 58 43 50 00"), "FF 58 43 50 00 02 00 00");
    EXPECT_EQ(XfCmd("FF 00"), "FF 15 C0 08 08 00 01 01");
    EXPECT_EQ(XfCmd("FD"), "FF 00 1D 00 00 00");
    // the dropped command left nothing in the ring
    EXPECT_EQ(XfCmd("FC"), "FE 00");
}

TEST_F(XcpCmd, StandardCommandAnswers)
{
    XfCmd("FF 00");
    const struct {
        const char *cmd, *answer;
    } kCases[] = {
        {"FC", "FE 00"},                    // SYNCH
        {"FB", "FF 00 01 00 FF 64 00 10"},  // GET_COMM_MODE_INFO
        {"FA 00", "FF 00 00 00 15 00 00 00"},  // GET_ID text, 21 bytes
        {"FA 01", "FF 00 00 00 00 00 00 00"},  // no ASAM-MC2 file
        {"FA 80", "FF 00 00 00 02 00 00 00"},
        {"FA 81", "FF 00 00 00 04 00 00 00"},
        {"FA 82", "FF 00 00 00 04 00 00 00"},
        {"FA 7F", "FF 00 00 00 00 00 00 00"},
        {"F1", "FE 20"},  // USER_CMD
        {"ED 01 00", "FE 25"},  // SHORT_DOWNLOAD is CAL/PAG: locked before unknown
        {"C5", "FE 20"},
        {"F9 05 00 00", "FE 22"},  // STORE_CAL with STORE_DAQ
        {"F9 01 00 00", "FF"},     // STORE_CAL, no frozen segment
        {"F9 04 00 00", "FE 22"},  // STORE_DAQ: no place for resume data
        {"F9 08 00 00", "FE 22"},
        {"F9 00 00 00", "FE 22"},
        {"F2 10", "FE 20"},  // unknown transport sub-command
    };
    for (const auto &c : kCases)
        EXPECT_EQ(XfCmd(c.cmd), c.answer) << c.cmd;
}

TEST_F(XcpCmd, GetIdSetsTheMtaForUpload)
{
    XfCmd("FF 00");
    XfCmd("FA 00");
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x19u);
    XfCmd("FA 80");
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x12u);
    EXPECT_EQ(XfCmd("F5 02"), "FF 78 56");
}

TEST_F(XcpCmd, ResourceProtectionByPidRange)
{
    XfCmd("FF 00");
    const struct {
        const char *cmd, *answer;
    } kCases[] = {
        {"F6 00 00 00 10 00 00 00", "FF"},  // SET_MTA needs nothing
        {"F0 01 00", "FE 25"},              // DOWNLOAD: CAL/PAG
        {"E4 00 00 00 00", "FE 25"},        // COPY_CAL_PAGE: CAL/PAG
        {"E3 00 00 00", "FE 25"},           // CLEAR_DAQ_LIST: DAQ
        {"D3 00 00 00 00 01", "FE 25"},     // ALLOC_ODT_ENTRY: DAQ
        {"D2", "FE 25"},                    // PROGRAM_START: PGM
        {"C8", "FE 25"},                    // PROGRAM_VERIFY: PGM before unknown
    };
    for (const auto &c : kCases)
        EXPECT_EQ(XfCmd(c.cmd), c.answer) << c.cmd;
}

TEST_F(XcpCmd, DisconnectRestoresProtectionAndFreesDaq)
{
    XfConnectAndUnlock(0x05);
    EXPECT_EQ(XfCmd("FD"), "FF 00 18 00 00 00");
    EXPECT_EQ(XfCmd("D5 00 02 00"), "FF");
    // a second CONNECT keeps protection and lists
    EXPECT_EQ(XfCmd("FF 00"), "FF 15 C0 08 08 00 01 01");
    EXPECT_EQ(XfCmd("FD"), "FF 00 18 00 00 00");
    EXPECT_EQ(Xcp_Sessions[0].numDynDaqLists, 2);
    EXPECT_EQ(XfCmd("FE"), "FF");
    EXPECT_EQ(XfCmd("FD"), "");
    XfCmd("FF 00");
    EXPECT_EQ(XfCmd("FD"), "FF 00 1D 00 00 00");
    EXPECT_EQ(Xcp_Sessions[0].numDynDaqLists, 0);
}

TEST_F(XcpCmd, GetStatusReportsRunningDaq)
{
    XfConnectAndUnlock(0x04);
    XfCmd("D5 00 01 00");
    XfCmd("DE 01 00 00");
    EXPECT_EQ(XfCmd("FD"), "FF 40 19 00 00 00");
    XfCmd("DE 00 00 00");
    EXPECT_EQ(XfCmd("FD"), "FF 00 19 00 00 00");
}

// A frame shorter than its command's fields is answered ERR_CMD_SYNTAX, not
// run on the bytes a former command left.
TEST_F(XcpCmd, ShortCommandsAreSyntaxErrors)
{
    XfConnectAndUnlock(0x15);
    const struct {
        const char *cmd, *answer;
    } kCases[] = {
        {"FF", "FE 21"},                    // CONNECT without mode
        {"F6 00 00 00 10 00 00", "FE 21"},  // SET_MTA 7 of 8
        {"F5", "FE 21"},
        {"F0 04 01 02 03", "FE 21"},      // DOWNLOAD of 4 carrying 3
        {"F0 09 01 02 03 04 05", "FE 21"},  // first part must carry 6
        {"EE 01 02 03 04 05 06", "FE 21"},  // DOWNLOAD_MAX carries 7
        {"F7 04 01 02", "FE 21"},
        {"F2", "FE 21"},
        {"F2 FF 58 43 50", "FE 21"},  // GET_SLAVE_ID without mode
        {"E1 FF 01 00 10 00 00", "FE 21"},
        {"D4 00 00 00", "FE 21"},
        {"D0 03 01 02", "FE 21"},
        {"F6 00 00 00 10 00 00 00", "FF"},  // full length runs
        {"FD", "FF 00 08 00 00 00"},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(XfCmd(c.cmd), c.answer) << c.cmd;
}

TEST_F(XcpCmd, PendingCommandIsOfferedAgainAndRaisesCmdPending)
{
    XfCmd("FF 00");
    XfCmd("F6 00 00 00 10 00 00 00");
    g_xf.sent.clear();
    g_xf.read = {1000, CALMEM_BUSY};
    g_xf.requestState = CALMEM_BUSY;
    EXPECT_EQ(XfCmd("F5 02"), "");
    EXPECT_EQ(g_xf.readCalls, 1);
    // the repeats ask the request state; every 21st run sends EV_CMD_PENDING
    std::vector<int> eventRuns;
    for (int run = 2; run <= 45; run++) {
        size_t before = g_xf.sent.size();
        XfRun();
        for (size_t i = before; i < g_xf.sent.size(); i++) {
            EXPECT_EQ(XfHex(g_xf.sent[i].data), "FD 05");
            eventRuns.push_back(run);
        }
    }
    EXPECT_EQ(eventRuns, (std::vector<int>{21, 42}));
    EXPECT_EQ(g_xf.readCalls, 1);
    EXPECT_EQ(g_xf.requestStateCalls, 44);
    // a command behind it waits
    XfReceive(0x200, XfBytes("FC"));
    XfRun();
    EXPECT_EQ(XfHex(g_xf.sent), "FD 05 | FD 05");
    // finished: the pending upload answers (the hook left the bytes), then SYNCH
    g_xf.requestState = CALMEM_FINISHED;
    g_xf.sent.clear();
    XfRun();
    XfRun();
    ASSERT_EQ(g_xf.sent.size(), 2u);
    EXPECT_EQ(g_xf.sent[0].data.size(), 3u);
    EXPECT_EQ(XfHex(g_xf.sent[1].data), "FE 00");
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x12u);
}

TEST_F(XcpCmd, NoPendingEventForCommandsDroppedWhileDisconnected)
{
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(XfCmd("FD"), "");
    EXPECT_TRUE(g_xf.sent.empty());
}

TEST_F(XcpCmd, StoreCalWithAFrozenSegment)
{
    XfConnectAndUnlock(0x01);
    EXPECT_EQ(XfCmd("E6 01 01"), "FF");  // freeze segment 1
    EXPECT_EQ(XfCmd("E5 00 01"), "FF 00 01");
    EXPECT_EQ(XfCmd("F9 01 00 00"), "FE 23");  // the hook refuses
    const struct {
        Xcp_CalMemState result;
        const char *answer;
    } kCases[] = {
        {CALMEM_FINISHED, "FF"},
        {CALMEM_REJECTED, "FE 10"},
        {CALMEM_SEGNOTVALID, "FE 28"},
        {CALMEM_OUTOFRAM, "FE 23"},
    };
    for (const auto &c : kCases) {
        g_xf.freeze = c.result;
        EXPECT_EQ(XfCmd("F9 01 00 00"), c.answer) << c.result;
        EXPECT_EQ(Xcp_Sessions[0].sessionStatus & XCP_SESSION_STATE_STORE_CAL, 0);
    }
    // BUSY: pending, then the request state decides
    g_xf.freeze = CALMEM_BUSY;
    g_xf.freezeCalls = 0;
    EXPECT_EQ(XfCmd("F9 01 00 00"), "");
    EXPECT_EQ(Xcp_Sessions[0].sessionStatus & XCP_SESSION_STATE_STORE_CAL, XCP_SESSION_STATE_STORE_CAL);
    g_xf.requestState = CALMEM_FINISHED;
    XfRun();
    EXPECT_EQ(XfHex(g_xf.sent.back().data), "FF");
    EXPECT_EQ(g_xf.freezeCalls, 1);
    EXPECT_EQ(Xcp_Sessions[0].sessionStatus & XCP_SESSION_STATE_STORE_CAL, 0);
}

}  // namespace
