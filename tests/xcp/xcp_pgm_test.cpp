// Programming commands.
#include <gtest/gtest.h>

#include "xcp_fixture.h"

namespace {

struct Step {
    const char *cmd, *answer;
};

// Sends the commands in list order to the same session, so each answer may depend on the state
// left by the entries before it. An empty answer means the slave sends nothing. A mismatch is
// reported with its command and the rest of the list still runs.
void steps(std::initializer_list<Step> list)
{
    for (const Step &s : list)
        EXPECT_EQ(XfCmd(s.cmd), s.answer) << s.cmd;
}

// Only resource 0x01 is unlocked, so each programming command is refused before it can reach a
// hook; the call counter proves that.
TEST(XcpPgm, LockedUntilUnlocked)
{
    XfReset();
    XfConnectAndUnlock(0x01);
    for (const char *cmd : {"D2", "D1 00 00 00 10 00 00 00", "D0 01 00", "CF", "CC 00 10 00", "CB 00 00 00 00",
                            "CA 01 00", "C9 01 02 03 04 05 06 07", "CE", "CD", "C8"})
        EXPECT_EQ(XfCmd(cmd), "FE 25") << cmd;
    EXPECT_EQ(g_xf.programCalls, 0);
}

TEST(XcpPgm, ThisProgramsHooksRefuse)
{
    XfReset();
    XfConnectAndUnlock(0x10);
    steps({
        {"D2", "FE 31"},  // PROGRAM_INVALIDSTATE
        {"D0 01 00", "FE 29"},
        {"D1 00 00 00 10 00 00 00", "FE 29"},
        {"D1 01 00 00 10 00 00 00", "FE 22"},
        {"CB 00 00 00 00", "FF"},
        {"CB 01 00 00 00", "FE 22"},
        {"CC 00 10 00", "FE 31"},
        {"CF", "FE 31"},
        {"FD", "FF 00 0D 00 00 00"},  // PROGRAM_RESET left the connection
        {"CE", "FE 20"},
        {"CD", "FE 20"},
        {"C8", "FE 20"},
    });
}

TEST(XcpPgm, ProgrammingSession)
{
    XfReset();
    XfConnectAndUnlock(0x10);
    g_xf.program = PROGRAM_FINISHED;
    // The address bytes 00 10 00 00 are little-endian, which puts the MTA at 0x1000.
    XfCmd("F6 00 00 00 00 10 00 00");
    steps({
        {"D2", "FF 00 41 08 FF 64 00"},
        {"FE", "FE 12"},  // no DISCONNECT while programming
        {"FD", "FF 00 0D 00 00 00"},  // GET_STATUS hides PGM
        {"D1 00 00 00 00 01 00 00", "FF"},
        {"D0 0A 01 02 03 04 05 06", ""},  // block goes on
        {"CA 03 07 08 09", "FE 29 04"},   // wrong count ends programming
        {"D0 01 00", "FE 29"},
        {"D2", "FF 00 41 08 FF 64 00"},
        {"D0 0A 01 02 03 04 05 06", ""},
        {"CA 04 07 08 09 0A", "FF"},
        {"C9 01 02 03 04 05 06 07", "FF"},
    });
    // The MTA also keeps the 6 bytes of the block that was broken off; the complete block adds 10
    // and the last command 7, giving 0x1017.
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x1000u + 6 + 10 + 7);
    // A rejection must not close programming: the commands after the first would then answer FE 29
    // instead of FE 10.
    g_xf.program = PROGRAM_REJECTED;
    steps({
        {"D0 01 00", "FE 10"},  // programming stays open
        {"D1 00 00 00 00 01 00 00", "FE 10"},
        {"CF", "FE 10"},
        {"CC 00 10 00", "FE 10"},
    });
    g_xf.program = PROGRAM_BADADDRESS;
    steps({
        {"D0 01 00", "FE 24"},  // closes programming
        {"D1 00 00 00 00 01 00 00", "FE 29"},
    });
    g_xf.program = PROGRAM_FINISHED;
    steps({
        {"D2", "FF 00 41 08 FF 64 00"},
        {"CF", "FF"},  // resets: disconnected, locked
        {"FD", ""},
    });
    // After reconnecting, the protection byte is 1D again instead of 0D, so bit 0x10 is locked
    // once more.
    XfCmd("FF 00");
    EXPECT_EQ(XfCmd("FD"), "FF 00 1D 00 00 00");
}

// A refused part ends its block as in a download.
TEST(XcpPgm, RefusedProgramEndsItsBlock)
{
    XfReset();
    XfConnectAndUnlock(0x10);
    g_xf.program = PROGRAM_FINISHED;
    XfCmd("F6 00 00 00 00 10 00 00");
    steps({{"D2", "FF 00 41 08 FF 64 00"}});
    // Switched only after D2 has succeeded, so that the refusal hits the block and not the start.
    g_xf.program = PROGRAM_REJECTED;
    steps({
        {"D0 0A 01 02 03 04 05 06", "FE 10"},
        {"CA 04 07 08 09 0A", "FE 29 00"},
    });
    // The refused part must not advance the MTA.
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x1000u);
    EXPECT_EQ(g_xf.programCalls, 2);  // PROGRAM_START and the refused part only
}

TEST(XcpPgm, BusyHooksLeaveTheCommandPending)
{
    XfReset();
    XfConnectAndUnlock(0x10);
    // One field answers the request itself, the other the later state queries.
    g_xf.program = PROGRAM_BUSY;
    g_xf.programState = PROGRAM_BUSY;
    EXPECT_EQ(XfCmd("D2"), "");
    XfRun();
    EXPECT_EQ(g_xf.programCalls, 1);  // the repeat asks the request state
    g_xf.programState = PROGRAM_FINISHED;
    XfRun();
    EXPECT_EQ(XfHex(g_xf.sent.back().data), "FF 00 41 08 FF 64 00");
    EXPECT_EQ(g_xf.programCalls, 1);
}

}  // namespace
