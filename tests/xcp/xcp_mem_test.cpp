// Memory transfer address, upload, download, checksum, pages and segments.
#include <gtest/gtest.h>

#include "Common/xcp_memmap.h"
#include "xcp_fixture.h"

namespace {

class XcpMem : public ::testing::Test {
protected:
    void SetUp() override
    {
        XfReset();
        XfConnectAndUnlock(0x01);
        g_xf.sent.clear();
    }
};

TEST_F(XcpMem, SetMtaAndShortUpload)
{
    EXPECT_EQ(XfCmd("F6 00 00 00 00 00 00 00"), "FE 22");
    EXPECT_EQ(XfCmd("F6 00 00 00 10 00 00 00"), "FF");
    EXPECT_EQ(XfCmd("F5 02"), "FF 34 12");
    EXPECT_EQ(XfCmd("F5 01"), "FF 78");
    EXPECT_EQ(XfCmd("F4 04 00 00 15 00 00 00"), "FF EF BE AD DE");
    EXPECT_EQ(XfCmd("F4 08 00 00 10 00 00 00"), "FE 22");
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x10u);  // set even though the count is refused
    EXPECT_EQ(XfCmd("F4 01 00 00 00 00 00 00"), "FE 22");
}

TEST_F(XcpMem, UploadInSlaveBlocks)
{
    XfCmd("F6 00 00 00 19 00 00 00");
    g_xf.sent.clear();
    XfReceive(0x200, XfBytes("F5 14"));
    XfReceive(0x200, XfBytes("FC"));  // waits behind the blocks
    for (int i = 0; i < 4; i++)
        XfRun();
    EXPECT_EQ(XfHex(g_xf.sent),
              "FF 61 62 63 64 65 66 67 | FF 68 69 6A 6B 6C 6D 6E | FF 6F 70 71 72 73 74 | FE 00");
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x19u + 20);
}

TEST_F(XcpMem, UploadCrossesRowsNeverTheHoles)
{
    const struct {
        uint32 mta;
        const char *count, *answer;
    } kCases[] = {
        {0x11, "04", "FF 12 78 56 9A"},  // last byte of a row, then the next rows
        {0x0E, "04", "FF CE CF 34 12"},  // from the constant block into the RAM block
        {0x2F, "02", "FF 77 78"},        // the last two bytes mapped
        {0x30, "02", "FE 24"},           // runs past the block's last row
        {0x42, "04", "FE 24"},           // into the hole
        {0x31, "01", "FE 24"},           // between blocks
        {0x48, "07", "FF B1 B1 B1 B1 B1 B1 B1"},
    };
    for (const auto &c : kCases) {
        char cmd[64];
        snprintf(cmd, sizeof cmd, "F6 00 00 00 %02X %02X 00 00", c.mta & 0xFF, (c.mta >> 8) & 0xFF);
        XfCmd(cmd);
        EXPECT_EQ(XfCmd(std::string("F5 ") + c.count), c.answer) << std::hex << c.mta;
    }
    // a refused upload leaves the MTA
    XfCmd("F6 00 00 00 42 00 00 00");
    XfCmd("F5 04");
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x42u);
}

TEST_F(XcpMem, UploadHookResults)
{
    XfCmd("F6 00 00 00 10 00 00 00");
    g_xf.read = {1, CALMEM_REJECTED};
    EXPECT_EQ(XfCmd("F5 02"), "FE 10");
    g_xf.read = {1, CALMEM_OUTOFRAM};
    EXPECT_EQ(XfCmd("F5 02"), "FE 24");
}

TEST_F(XcpMem, DownloadBlocks)
{
    XfCmd("F6 00 00 00 19 00 00 00");
    EXPECT_EQ(XfCmd("F0 0A 01 02 03 04 05 06"), "");  // more to come: no answer
    EXPECT_EQ(Xcp_Sessions[0].downloadRemainBytes, 4);
    EXPECT_EQ(XfCmd("EF 03 07 08 09"), "FE 29 04");  // wrong count
    XfCmd("F6 00 00 00 19 00 00 00");
    EXPECT_EQ(XfCmd("F0 0A 01 02 03 04 05 06"), "");
    EXPECT_EQ(XfCmd("EF 04 07 08 09 0A"), "FF");
    EXPECT_EQ(XfHex(std::vector<uint8>(xfText, xfText + 11)), "01 02 03 04 05 06 07 08 09 0A 6B");
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x19u + 10);
    // any other command between the frames ends the block
    EXPECT_EQ(XfCmd("F0 08 01 02 03 04 05 06"), "");
    EXPECT_EQ(XfCmd("FC"), "FE 00");
    EXPECT_EQ(XfCmd("EF 02 07 08"), "FE 29 00");
    // a block of 14 in three frames
    XfCmd("F6 00 00 00 19 00 00 00");
    EXPECT_EQ(XfCmd("F0 0E 11 12 13 14 15 16"), "");
    EXPECT_EQ(XfCmd("EF 08 17 18 19 1A 1B 1C"), "");
    EXPECT_EQ(XfCmd("EF 02 1D 1E"), "FF");
    EXPECT_EQ(xfText[13], 0x1E);
}

TEST_F(XcpMem, DownloadRefusals)
{
    const struct {
        uint32 mta;
        const char *cmd, *answer;
    } kCases[] = {
        {0x02, "F0 01 55", "FE 24"},           // constant block
        {0x0F, "F0 02 55 55", "FE 24"},        // starts in the constant block
        {0x30, "F0 02 55 55", "FE 24"},        // runs past the rows
        {0x43, "F0 02 55 55", "FE 24"},        // into the hole
        {0x14, "F0 01 55", "FF"},
        {0x10, "EE 01 02 03 04 05 06 07", "FF"},  // DOWNLOAD_MAX: 7 bytes
    };
    for (const auto &c : kCases) {
        char cmd[64];
        snprintf(cmd, sizeof cmd, "F6 00 00 00 %02X 00 00 00", c.mta);
        XfCmd(cmd);
        EXPECT_EQ(XfCmd(c.cmd), c.answer) << std::hex << c.mta << " " << c.cmd;
    }
    EXPECT_EQ(XfHex(std::vector<uint8>(xfConst, xfConst + 16)),
              "C0 C1 C2 C3 C4 C5 C6 C7 C8 C9 CA CB CC CD CE CF");
    EXPECT_EQ(xfU16a, 0x0201);
    EXPECT_EQ(xfU16b, 0x0403);
    EXPECT_EQ(xfU8, 0x05);
    EXPECT_EQ(xfU32 & 0xFFFF, 0x0706u);
    EXPECT_EQ(xfHoleA[3], 0xA1);

    g_xf.write = {1, CALMEM_OUTOFRAM};
    EXPECT_EQ(XfCmd("F0 01 00"), "FE 30");
    g_xf.write = {1, CALMEM_REJECTED};
    EXPECT_EQ(XfCmd("F0 01 00"), "FE 10");
}

// A refused first part ends its block: the next part is a DOWNLOAD_NEXT
// without a block, and nothing lands at the MTA that never moved.
TEST_F(XcpMem, RefusedDownloadEndsItsBlock)
{
    const struct {
        uint32 mta;
        XcpForced write;
        const char *answer;
    } kCases[] = {
        {0x2C, {}, "FE 24"},                         // 6 bytes run past the rows
        {0x19, {1, CALMEM_OUTOFRAM}, "FE 30"},
        {0x19, {1, CALMEM_REJECTED}, "FE 10"},
    };
    for (const auto &c : kCases) {
        XfReset();
        XfConnectAndUnlock(0x01);
        char cmd[64];
        snprintf(cmd, sizeof cmd, "F6 00 00 00 %02X 00 00 00", c.mta);
        XfCmd(cmd);
        g_xf.write = c.write;
        std::vector<uint8> before(xfText, xfText + sizeof xfText);
        // sent without waiting, as a master block goes out
        XfReceive(0x200, XfBytes("F0 0A 01 02 03 04 05 06"));
        XfReceive(0x200, XfBytes("EF 04 77 88 99 AA"));
        g_xf.sent.clear();
        XfRun();
        XfRun();
        EXPECT_EQ(XfHex(g_xf.sent), std::string(c.answer) + " | FE 29 00") << std::hex << c.mta;
        EXPECT_EQ(std::vector<uint8>(xfText, xfText + sizeof xfText), before) << std::hex << c.mta;
        EXPECT_EQ(Xcp_Sessions[0].mta, c.mta);
        EXPECT_EQ(Xcp_Sessions[0].downloadRemainBytes, 0);
    }
}

// A DOWNLOAD_NEXT left pending keeps its block: its repeat asks the
// request state and answers as the block says.
TEST_F(XcpMem, PendingDownloadNextKeepsItsBlock)
{
    XfCmd("F6 00 00 00 19 00 00 00");
    XfCmd("F0 0E 11 12 13 14 15 16");
    g_xf.sent.clear();
    g_xf.write = {1, CALMEM_BUSY};
    g_xf.requestState = CALMEM_BUSY;
    EXPECT_EQ(XfCmd("EF 08 17 18 19 1A 1B 1C"), "");
    XfRun();
    EXPECT_TRUE(g_xf.sent.empty());
    g_xf.requestState = CALMEM_FINISHED;
    XfRun();  // done, two bytes still outstanding: consumed without answer
    EXPECT_TRUE(g_xf.sent.empty());
    EXPECT_EQ(Xcp_Sessions[0].downloadRemainBytes, 2);
    EXPECT_EQ(XfCmd("EF 02 1D 1E"), "FF");
}

TEST_F(XcpMem, BuildChecksum)
{
    xfText[0] = 0x80;
    xfText[1] = 0x90;
    xfText[2] = 0x10;
    XfCmd("F6 00 00 00 19 00 00 00");
    EXPECT_EQ(XfCmd("F3 00 00 00 03 00 00 00"), "FF 01 00 00 20 00 00 00");
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x1Cu);
    const struct {
        uint32 mta;
        const char *size, *answer;
    } kCases[] = {
        {0x00, "10 00 00 00", "FF 01 00 00 78 00 00 00"},  // 0xC0..0xCF
        {0x40, "10 00 00 00", "FE 22 00 00 FF FF 00 00"},  // the hole
        {0x10, "00 00 01 00", "FE 22 00 00 FF FF 00 00"},  // 0x10000
        {0x10, "00 00 00 00", "FF 01 00 00 00 00 00 00"},
    };
    for (const auto &c : kCases) {
        char cmd[64];
        snprintf(cmd, sizeof cmd, "F6 00 00 00 %02X 00 00 00", c.mta);
        XfCmd(cmd);
        if (c.mta == 0)
            Xcp_Sessions[0].mta = 0;  // SET_MTA cannot reach 0
        EXPECT_EQ(XfCmd(std::string("F3 00 00 00 ") + c.size), c.answer) << c.mta;
    }
    g_xf.checksum = {1, CALMEM_REJECTED};
    EXPECT_EQ(XfCmd("F3 00 00 00 01 00 00 00"), "FE 10");

    // busy, then finished: the repeat answers the type and sum the hook
    // left in the answer, and moves the MTA once
    XfCmd("F6 00 00 00 19 00 00 00");
    g_xf.sent.clear();
    g_xf.checksum = {1, CALMEM_BUSY};
    g_xf.requestState = CALMEM_BUSY;
    EXPECT_EQ(XfCmd("F3 00 00 00 03 00 00 00"), "");
    XfRun();
    EXPECT_TRUE(g_xf.sent.empty());
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x19u);
    g_xf.requestState = CALMEM_FINISHED;
    XfRun();
    EXPECT_EQ(XfHex(g_xf.sent), "FF 01 00 00 20 00 00 00");
    EXPECT_EQ(Xcp_Sessions[0].mta, 0x1Cu);
}

TEST_F(XcpMem, PagesSegmentsAndRefusingHooks)
{
    const struct {
        const char *cmd, *answer;
    } kCases[] = {
        {"EB 00 00 00", "FE 27"},  // neither ECU nor XCP
        {"EB 01 00 00", "FE 27"},  // the hooks refuse
        {"EB 83 00 00", "FE 27"},
        {"EA 02 02", "FE 28"},
        {"EA 02 01", "FF 00 00 00"},
        {"EA 01 00", "FF 00 00 00"},
        {"EA 03 00", "FE 27"},
        {"E9", "FF 02 01"},
        {"E6 81 01", "FF"},  // only FREEZE is kept
        {"E5 00 01", "FF 00 01"},
        {"E6 00 02", "FE 22"},
        {"E5 00 02", "FE 22"},
        {"E4 00 00 01 01", "FE 23"},  // COPY_CAL_PAGE
        {"EC 00 FF FF 00 00", "FE 24"},  // MODIFY_BITS
        {"E8", "FE 20"},
        {"E7", "FE 20"},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(XfCmd(c.cmd), c.answer) << c.cmd;

    g_xf.page = CALPAGE_OK;
    EXPECT_EQ(XfCmd("EB 02 01 01"), "FF");
    EXPECT_EQ(XfCmd("EA 02 01"), "FF 00 00 01");
    EXPECT_EQ(XfCmd("EA 02 00"), "FF 00 00 00");
    EXPECT_EQ(XfCmd("EB 82 00 01"), "FF");
    EXPECT_EQ(XfCmd("EA 02 00"), "FF 00 00 01");
    g_xf.page = CALPAGE_PAGEINVALID;
    EXPECT_EQ(XfCmd("EB 01 00 00"), "FE 26");
    g_xf.page = CALPAGE_SEGINVALID;
    EXPECT_EQ(XfCmd("EB 02 00 00"), "FE 28");

    const struct {
        Xcp_CalMemState r;
        const char *copy, *modify;
    } kHooks[] = {
        {CALMEM_FINISHED, "FF", "FF"},
        {CALMEM_REJECTED, "FE 10", "FE 10"},
        {CALMEM_PAGENOTVALID, "FE 26", "FE 24"},
        {CALMEM_SEGNOTVALID, "FE 28", "FE 24"},
        {CALMEM_OUTOFRAM, "FE 23", "FE 30"},
    };
    for (const auto &h : kHooks) {
        g_xf.pageCopy = {1, h.r};
        g_xf.modifyBits = {1, h.r};
        EXPECT_EQ(XfCmd("E4 00 00 01 01"), h.copy) << h.r;
        EXPECT_EQ(XfCmd("EC 00 FF FF 00 00"), h.modify) << h.r;
    }
}

// The map walk on its own: rows found by bisection in sorted maps.
TEST(XcpMemoryMap, WalkAndBounds)
{
    uint8 a[3] = {1, 2, 3}, b[2] = {4, 5}, c[1] = {6};
    const Xcp_MemoryMap_t rows[] = {{0x100, 3, a}, {0x103, 2, b}, {0x105, 1, c}};
    const Xcp_MemoryBlock_t blocks[] = {{rows, 3, 0x100, 0x106}};
    uint8 out[6] = {};
    EXPECT_TRUE(Xcp_MapRead(blocks, 1, 0x100, 6, out));
    EXPECT_EQ(XfHex(std::vector<uint8>(out, out + 6)), "01 02 03 04 05 06");
    EXPECT_FALSE(Xcp_MapRead(blocks, 1, 0x101, 6, out));
    EXPECT_FALSE(Xcp_MapRead(blocks, 1, 0xFF, 1, out));
    EXPECT_FALSE(Xcp_MapContains(blocks, 1, 0xFFFFFFFFu, 2));
    EXPECT_TRUE(Xcp_MapContains(blocks, 1, 0x105, 0));
    EXPECT_FALSE(Xcp_MapContains(blocks, 1, 0x106, 0));
    uint8 in[2] = {9, 9};
    EXPECT_TRUE(Xcp_MapWrite(blocks, 1, 0x102, 2, in));
    EXPECT_EQ(a[2], 9);
    EXPECT_EQ(b[0], 9);
    uint32 sum = 0;
    EXPECT_TRUE(Xcp_MapSum8(blocks, 1, 0x100, 6, &sum));
    EXPECT_EQ(sum, (1u + 2 + 9 + 9 + 5 + 6) & 0xFF);
}

}  // namespace
