// Dynamic DAQ lists: allocation, entries, modes, events and data packets.
#include <gtest/gtest.h>

#include "XcpDriver/xcp_daq.h"
#include "xcp_fixture.h"
#include "xcp_protocol.h"

namespace {

class XcpDaq : public ::testing::Test {
protected:
    void SetUp() override
    {
        XfReset();
        XfConnectAndUnlock(0x04);
        g_xf.sent.clear();
    }
    // Runs one event and returns the frames it sent.
    std::string event(uint32 ev, uint32 *flags = nullptr)
    {
        size_t before = g_xf.sent.size();
        uint32 f = Xcp_Event(ev, 0);
        if (flags)
            *flags = f;
        return XfHex(std::vector<XcpSentFrame>(g_xf.sent.begin() + (long)before, g_xf.sent.end()));
    }
    struct Step {
        const char *cmd, *answer;
    };
    void steps(std::initializer_list<Step> list)
    {
        for (const Step &s : list)
            EXPECT_EQ(XfCmd(s.cmd), s.answer) << s.cmd;
    }
};

TEST_F(XcpDaq, AllocationSequence)
{
    steps({
        {"D4 00 00 00 01", "FE 29"},     // ALLOC_ODT before ALLOC_DAQ
        {"D3 00 00 00 00 01", "FE 29"},  // ALLOC_ODT_ENTRY before ALLOC_DAQ
        {"D5 00 04 00", "FE 30"},
        {"D5 00 03 00", "FF"},
        {"D5 00 02 00", "FF"},            // no ODTs yet: allowed
        {"D3 00 00 00 00 01", "FE 29"},  // list 0 has no ODTs
        {"D4 00 02 00 01", "FE 22"},     // list 2 no longer allocated
        {"D4 00 00 00 09", "FE 30"},
        {"D4 00 00 00 08", "FF"},
        {"D5 00 01 00", "FE 29"},        // a list has ODTs
        {"D3 00 00 00 08 01", "FE 22"},  // ODT 8 of 8
        {"D3 00 01 00 00 01", "FE 29"},  // list 1 has no ODTs
        {"D3 00 00 00 07 08", "FE 30"},
        {"D3 00 00 00 07 07", "FF"},
        {"D4 00 01 00 02", "FE 29"},     // after entries no more ODTs
        {"D6", "FF"},
        {"D4 00 00 00 01", "FE 29"},     // freed: no lists
        {"D5 00 01 00", "FF"},
    });
    EXPECT_EQ(Xcp0_DaqDynConfigs[1].numOdt, 0);
    EXPECT_EQ(Xcp_Sessions[0].numDynDaqLists, 1);
}

TEST_F(XcpDaq, PointerAndEntries)
{
    steps({
        {"E2 00 00 00 00 00", "FE 22"},  // no list
        {"E1 FF 01 00 10 00 00 00", "FE 23"},
        {"D5 00 01 00", "FF"},
        {"D4 00 00 00 02", "FF"},
        {"D3 00 00 00 00 02", "FF"},
        {"D3 00 00 00 01 01", "FF"},
        {"E2 00 00 00 00 02", "FE 22"},  // entry 2 of 2
        {"E1 FF 01 00 10 00 00 00", "FE 23"},  // and the pointer became invalid
        {"E2 00 00 00 02 00", "FE 22"},  // ODT 2 of 2
        {"E2 00 00 00 00 00", "FF"},
        {"E1 FF 09 00 10 00 00 00", "FE 22"},  // larger than 8
        {"E1 FF 08 00 10 00 00 00", "FE 22"},  // 8 and the PID exceed a DTO
        {"E1 FF 02 00 43 00 00 00", "FE 22"},  // into the hole
        {"E1 FF 01 00 31 00 00 00", "FE 22"},  // between blocks
        {"E1 FF 01 00 FF FF FF FF", "FE 22"},
        {"E1 1F 01 00 FD FF FF FF", "FE 22"},  // bit 31 would wrap to address 0
        {"E1 0D 01 00 14 00 00 00", "FF"},     // bit offset 13: bit 5 of 0x15
        {"E1 FF 04 00 00 00 00 00", "FF"},     // the constant block can be sampled
        {"E1 FF 01 00 10 00 00 00", "FE 23"},  // last entry written: pointer invalid
        {"E2 00 00 00 01 00", "FF"},
        {"E1 FF 07 00 10 00 00 00", "FF"},  // the largest entry
        {"E2 00 00 00 01 00", "FF"},
        {"E1 FF 02 00 12 00 00 00", "FF"},
    });
    EXPECT_EQ(Xcp0_OdtEntryAddrs[0], 0x15u);
    EXPECT_EQ(Xcp0_OdtEntryCfgs[0], 0x85);
    EXPECT_EQ(Xcp0_OdtEntryAddrs[1], 0x00u);
    EXPECT_EQ(Xcp0_OdtEntryCfgs[1], 4);
    EXPECT_EQ(Xcp0_OdtEntryCfgs[7], 2);  // ODT 1 entry 0: every ODT owns 7 places
    EXPECT_EQ(Xcp0_DaqStates[0].maxOdtIdUsed, 1);
}

TEST_F(XcpDaq, PointerIntoFreedListIsRefused)
{
    steps({
        {"D5 00 01 00", "FF"},
        {"D4 00 00 00 01", "FF"},
        {"D3 00 00 00 00 07", "FF"},
        {"E2 00 00 00 00 06", "FF"},
        {"D6", "FF"},
        {"E1 FF 01 00 10 00 00 00", "FE 23"},
    });
}

TEST_F(XcpDaq, ListModes)
{
    steps({
        {"E0 10 00 00 02 00 01 00", "FE 22"},  // no list
        {"D5 00 03 00", "FF"},
        {"E0 10 00 00 03 00 01 00", "FE 22"},  // event 3
        {"E0 10 00 00 02 00 00 00", "FE 22"},  // prescaler 0
        {"E0 10 00 00 02 00 01 01", "FE 22"},  // priority 1
        {"E0 02 00 00 02 00 01 00", "FE 27"},  // STIM on a DAQ-only list
        {"E0 31 00 00 02 00 01 00", "FF"},     // TIMESTAMP kept, SELECTED and PID_OFF not
        {"DF 00 00 00", "FF 10 00 00 02 00 01 FF"},
        {"DF 00 03 00", "FE 22"},
        {"DE 01 02 00", "FF 10"},  // list 2's first PID
        {"DE 03 02 00", "FE 27"},
        {"DE 01 03 00", "FE 22"},
        {"E0 10 02 00 01 00 01 00", "FE 11"},  // running
        {"E2 00 02 00 00 00", "FE 11"},
        {"DE 02 00 00", "FF 00"},  // select 0 and 1
        {"DE 02 01 00", "FF 08"},
        {"DD 03", "FE 27"},
        {"DD 01", "FF"},
        {"DF 00 00 00", "FF 50 00 00 02 00 01 FF"},  // running, SELECTED cleared
        {"DF 00 02 00", "FF 40 00 00 00 00 01 FF"},
        {"DE 02 00 00", "FF 00"},
        {"DD 02", "FF"},  // stop the selected
        {"DF 00 00 00", "FF 10 00 00 02 00 01 FF"},
        {"DF 00 01 00", "FF 40 00 00 00 00 01 FF"},
        {"DD 00", "FF"},  // stop all
        {"DF 00 01 00", "FF 00 00 00 00 00 01 FF"},
        {"DF 00 02 00", "FF 00 00 00 00 00 01 FF"},
    });
}

TEST_F(XcpDaq, InformationCommands)
{
    g_xf.timestamp = 0x01020304;
    steps({
        {"DA", "FF 19 03 00 03 00 00 30"},
        {"D9", "FF 01 07 01 07 64 01 00"},  // largest entry 7: PID and entry fill a DTO
        {"DC", "FF 00 00 00 04 03 02 01"},
        {"D8 00 00 00", "FE 22"},
        {"DB", "FE 20"},
        {"D7", "FE 20"},
        {"D5 00 01 00", "FF"},
        {"D8 00 00 00", "FF 04 00 00 00 00"},
    });
}

// Builds list 0 on the event with ODTs of the given entries: {address,
// size byte of WRITE_DAQ, bit offset}.
struct Entry {
    uint32 addr;
    uint8 size;
    uint8 bit = 0xFF;
};

void buildList(uint16 list, uint8 event, bool timestamp, const std::vector<std::vector<Entry>> &odts)
{
    char cmd[64];
    snprintf(cmd, sizeof cmd, "D4 00 %02X 00 %02X", list, (unsigned)odts.size());
    EXPECT_EQ(XfCmd(cmd), "FF") << cmd;
    for (size_t k = 0; k < odts.size(); k++) {
        snprintf(cmd, sizeof cmd, "D3 00 %02X 00 %02X %02X", list, (unsigned)k, (unsigned)odts[k].size());
        EXPECT_EQ(XfCmd(cmd), "FF") << cmd;
    }
    for (size_t k = 0; k < odts.size(); k++) {
        if (odts[k].empty())
            continue;  // no entry to point at
        snprintf(cmd, sizeof cmd, "E2 00 %02X 00 %02X 00", list, (unsigned)k);
        EXPECT_EQ(XfCmd(cmd), "FF") << cmd;
        for (const Entry &e : odts[k]) {
            snprintf(cmd, sizeof cmd, "E1 %02X %02X 00 %02X %02X 00 00", e.bit, e.size, e.addr & 0xFF, e.addr >> 8);
            EXPECT_EQ(XfCmd(cmd), "FF") << cmd;
        }
    }
    snprintf(cmd, sizeof cmd, "E0 %02X %02X 00 %02X 00 01 00", timestamp ? 0x10 : 0, list, event);
    EXPECT_EQ(XfCmd(cmd), "FF") << cmd;
}

TEST_F(XcpDaq, SamplesFullOdts)
{
    XfCmd("D5 00 01 00");
    std::vector<Entry> seven = {{0x19, 1}, {0x1A, 1}, {0x1B, 1}, {0x1C, 1}, {0x1D, 1}, {0x1E, 1}, {0x1F, 1}};
    buildList(0, 0, true,
              {{{0x10, 2}, {0x14, 1}},
               seven,
               {{0x15, 4}, {0x14, 1, 7}, {0x14, 1, 0}, {0x11, 1, 12}}});
    EXPECT_EQ(event(0), "");  // not started
    XfCmd("DE 01 00 00");
    g_xf.timestamp = 0x11223344;
    uint32 flags = 0;
    EXPECT_EQ(event(0, &flags), "00 44 33 22 11 34 12 9A | 01 61 62 63 64 65 66 67 | 02 EF BE AD DE 01 00 01");
    EXPECT_EQ(flags, (uint32)XCPEVENT_DAQSTIM_EXECUTED);
    EXPECT_EQ(event(1), "");  // another event
    for (const auto &f : g_xf.sent)
        EXPECT_EQ(f.id, 0x300u);
    // the values at the time of the event
    xfU8 = 0x01;
    g_xf.sent.clear();
    event(0);
    EXPECT_EQ(XfHex(g_xf.sent[0].data), "00 44 33 22 11 34 12 01");
    EXPECT_EQ(XfHex(g_xf.sent[2].data), "02 EF BE AD DE 00 01 01");
}

TEST_F(XcpDaq, EntriesThatDoNotFitAreNotSent)
{
    XfCmd("D5 00 01 00");
    buildList(0, 2, true, {{{0x15, 4}}, {{0x15, 4}}});
    XfCmd("DE 01 00 00");
    uint32 flags = 0;
    EXPECT_EQ(event(2, &flags), "01 EF BE AD DE");
    EXPECT_EQ(flags, (uint32)(XCPEVENT_DTO_OVERFILL | XCPEVENT_DAQSTIM_EXECUTED));
}

// ODT 0 of a list with time stamps that was given no entries carries the
// PID and the time stamp; other ODTs without entries, and ODT 0 of a list
// without time stamps, send nothing.
TEST_F(XcpDaq, OdtZeroWithoutEntriesCarriesTheTimeStamp)
{
    const struct {
        bool timestamp;
        std::vector<std::vector<Entry>> odts;
        const char *frames;
    } kCases[] = {
        {true, {{}, {{0x15, 4}}}, "00 44 33 22 11 | 01 EF BE AD DE"},
        {true, {{}}, "00 44 33 22 11"},
        {true, {{{0x14, 1}}, {}, {{0x15, 4}}}, "00 44 33 22 11 9A | 02 EF BE AD DE"},
        {false, {{}, {{0x15, 4}}}, "01 EF BE AD DE"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.frames);
        XfCmd("D6");
        XfCmd("D5 00 01 00");
        buildList(0, 2, c.timestamp, c.odts);
        XfCmd("DE 01 00 00");
        g_xf.timestamp = 0x11223344;
        for (int tick = 0; tick < 3; tick++) {
            uint32 flags = 0;
            EXPECT_EQ(event(2, &flags), c.frames) << "tick " << tick;
            EXPECT_EQ(flags, (uint32)XCPEVENT_DAQSTIM_EXECUTED) << "tick " << tick;
        }
    }
}

TEST_F(XcpDaq, FullRingReportsOverload)
{
    XfCmd("D5 00 01 00");
    buildList(0, 1, false, {{{0x14, 1}}, {{0x14, 1}}});
    XfCmd("DE 01 00 00");
    g_xf.sent.clear();
    g_xf.holdConfirms = true;
    uint32 flags = 0;
    // the first frame leaves its buffer when it is handed over; the other
    // seven wait for its confirmation
    for (int i = 0; i < 4; i++) {
        event(1, &flags);
        EXPECT_EQ(flags, (uint32)XCPEVENT_DAQSTIM_EXECUTED) << i;
    }
    event(1, &flags);  // ODT 0 takes the last buffer, ODT 1 finds none
    EXPECT_EQ(flags, (uint32)(XCPEVENT_DAQ_OVERLOAD | XCPEVENT_DAQSTIM_EXECUTED));
    event(1, &flags);
    EXPECT_EQ(flags, (uint32)XCPEVENT_DAQ_OVERLOAD);
    EXPECT_EQ(g_xf.sent.size(), 1u);
    while (!g_xf.heldConfirms.empty())
        XfConfirm();
    EXPECT_EQ(XfHex(g_xf.sent), "00 9A | 01 9A | 00 9A | 01 9A | 00 9A | 01 9A | 00 9A | 01 9A | 00 9A");
    g_xf.holdConfirms = false;
    event(1, &flags);
    EXPECT_EQ(flags, (uint32)XCPEVENT_DAQSTIM_EXECUTED);
}

TEST_F(XcpDaq, ClearFreeAndDisconnectStopSampling)
{
    steps({
        {"D5 00 02 00", "FF"},
        {"D4 00 00 00 01", "FF"},
        {"D4 00 01 00 01", "FF"},
        {"D3 00 00 00 00 01", "FF"},
        {"D3 00 01 00 00 01", "FF"},
        {"E2 00 00 00 00 00", "FF"},
        {"E1 FF 01 00 14 00 00 00", "FF"},
        {"E2 00 01 00 00 00", "FF"},
        {"E1 FF 01 00 14 00 00 00", "FF"},
    });
    XfCmd("DE 01 00 00");
    XfCmd("DE 01 01 00");
    EXPECT_EQ(event(0), "00 9A | 08 9A");
    EXPECT_EQ(XfCmd("E3 00 00 00"), "FF");
    EXPECT_EQ(event(0), "08 9A");
    EXPECT_EQ(Xcp0_OdtEntryCfgs[0], 0);
    XfCmd("FE");
    EXPECT_EQ(event(0), "");
    EXPECT_EQ(Xcp0_DaqStates[1].daqListMode, 0);
    EXPECT_EQ(Xcp0_OdtEntryCfgs[56], 0);
}

TEST_F(XcpDaq, StimProcessorWithoutPacketsReportsMissing)
{
    XfCmd("D5 00 01 00");
    buildList(0, 0, false, {{{0x14, 1}}});
    EXPECT_EQ(Xcp_StimProcessor(0, 0, &Xcp_SessionConfigs[0]), (uint32)XCPEVENT_MISSING_DTO);
    EXPECT_EQ(xfU8, 0x9A);
    EXPECT_EQ(Xcp_Event(0, 1), 0u);  // no list has the STIM direction
}

}  // namespace
