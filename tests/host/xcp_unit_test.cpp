// XCP end to end through the CAN hub: the unit side runs in this process as
// on the unit (bus 1's tables on CAN port 0, the main loop's drain that
// answers each command at once, the 5 ms task's XCP events and command
// processor every 10 ms on a thread of its own), with the program's own
// hooks, address maps and send hook; the master is the XCP master library
// and `unitsim xcp`.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Common/xcp_memmap.h"
#include "XcpDriver/xcp.h"
#include "can.h"
#include "can_38652__0002.h"
#include "can_drv.h"
#include "can_hub_fixture.h"
#include "data.h"
#include "host/layer/xcp_master.h"
#include "unit_root_fixture.h"
#include "xcp_daq_output.h"
#include "xcp_map.h"
#include "xcp_protocol.h"
#include "xcp_target.h"

namespace {

constexpr uint32 kCalSecret = 0xC0FFEE01, kDaqSecret = 0xC0FFEE04;

class XcpUnit : public ::testing::Test {
protected:
    static UnitRootDir *s_root;
    static CanHub s_hub;
    static std::thread s_mainLoop, s_taskLoop;
    static std::atomic<bool> s_stop;
    static std::mutex s_running;  // a test holding it holds the unit up, as SIGSTOP does
    static std::string s_secretsPath;

    static void SetUpTestSuite()
    {
        s_root = new UnitRootDir();
        char text[256];
        snprintf(text, sizeof text, "project_id = 0x4B56\ncal_pag = 0x%08X\ndaq = 0x%08X\n", kCalSecret, kDaqSecret);
        s_root->Write(XCP_SECRETS_FILE, text, 0600);
        s_secretsPath = s_root->File(XCP_SECRETS_FILE);
        setenv("UNIT_ROOT", s_root->Path().c_str(), 1);
        ASSERT_TRUE(CanHubStart(&s_hub));
        initRAMEditVariables(&RAMEditVariables);
        Xcp_Initialize();
        start_CAN_38652__0002();
        ASSERT_TRUE(can_is_open(CAN_PORT1));
        s_stop = false;
        s_mainLoop = std::thread([] {
            while (!s_stop) {
                {
                    std::lock_guard<std::mutex> running(s_running);
                    CANProcessRx();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        s_taskLoop = std::thread([] {
            auto next = std::chrono::steady_clock::now();
            while (!s_stop) {
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
                std::lock_guard<std::mutex> running(s_running);
                Timed_Trigger_XCP();
            }
        });
    }

    static void TearDownTestSuite()
    {
        s_stop = true;
        s_mainLoop.join();
        s_taskLoop.join();
        can_close(CAN_PORT1);
        CanHubStop(&s_hub);
        unsetenv("UNIT_ROOT");
        delete s_root;
    }

    void SetUp() override
    {
        m = new XCP_MASTER_T;
        ASSERT_TRUE(XcpMasterOpen(m, "can0", 1000));
        ASSERT_TRUE(XcpSecretsRead(s_secretsPath.c_str(), &secrets));
    }

    void TearDown() override
    {
        XCP_ERR_T err;
        XcpMasterDisconnect(m, &err);
        XcpMasterClose(m);
        delete m;
    }

    // A setting as the stack wrote it: under its lock, in the thread that
    // runs it.
    static int16_T storedAbc()
    {
        Xcp_Lock();
        const int16_T v = RAMEditVariables.Abc;
        Xcp_Unlock();
        return v;
    }

    // A command and its answer, as "FF 00 ...".
    std::string cmd(std::initializer_list<U8> bytes)
    {
        std::vector<U8> v(bytes);
        U8 resp[8];
        int n = XcpMasterCommand(m, v.data(), (U8)v.size(), resp);
        std::string s;
        char b[4];
        for (int i = 0; i < n; i++) {
            snprintf(b, sizeof b, i ? " %02X" : "%02X", resp[i]);
            s += b;
        }
        return s;
    }

    // What `unitsim xcp ARGS` printed, and its exit code.
    int tool(const std::vector<std::string> &args, std::string *out, std::string *err = nullptr)
    {
        std::vector<std::string> argv = {UNITSIM_BIN, "xcp"};
        argv.insert(argv.end(), args.begin(), args.end());
        UnitProcess p;
        EXPECT_TRUE(p.Start(argv, {}));
        EXPECT_TRUE(p.WaitExit(20000));
        *out = p.Out();
        if (err)
            *err = p.Err();
        return p.ExitCode();
    }

    // Waits until the hub has carried count commands on 0x200 since the
    // watch opened (*seen of them so far); false after 20 s.
    static bool sawCommands(CanTestClient *watch, int count, int *seen)
    {
        const U64 deadline = CanTestNowMs() + 20000;
        SOCKETCAND_MSG_T msg;
        while (*seen < count && CanTestNowMs() < deadline &&
               CanClientReceive(watch, &msg, (int)(deadline - CanTestNowMs())))
            *seen += (msg.frame.can_id & CAN_SFF_MASK) == XCP_MASTER_CMD_ID;
        return *seen >= count;
    }

    static bool unitConnected()
    {
        Xcp_Lock();
        const bool connected = Xcp_Sessions[0].isConnected != 0;
        Xcp_Unlock();
        return connected;
    }

    XCP_MASTER_T *m = nullptr;
    XCP_SECRETS_T secrets;
};

UnitRootDir *XcpUnit::s_root = nullptr;
CanHub XcpUnit::s_hub;
std::thread XcpUnit::s_mainLoop, XcpUnit::s_taskLoop;
std::atomic<bool> XcpUnit::s_stop{false};
std::mutex XcpUnit::s_running;
std::string XcpUnit::s_secretsPath;

TEST_F(XcpUnit, ConnectStatusAndIdentification)
{
    EXPECT_EQ(cmd({0xFF, 0x00}), "FF 15 C0 08 08 00 01 01");
    EXPECT_EQ(cmd({0xFD}), "FF 00 1D 00 00 00");
    EXPECT_EQ(cmd({0xFA, 0x00}), "FF 00 00 00 15 00 00 00");
    XCP_ERR_T err;
    U8 id[21];
    ASSERT_TRUE(XcpMasterUpload(m, 0x0BD, sizeof id, id, &err)) << err.text;
    EXPECT_EQ(std::string((const char *)id, sizeof id), "Torvyn_Kolvar_V5z_667");
    U8 hw[4];
    ASSERT_TRUE(XcpMasterUpload(m, 0x102, 4, hw, &err)) << err.text;
    EXPECT_EQ(hw[0] | hw[1] << 8, 320);
    // unknown and locked commands
    EXPECT_EQ(cmd({0xF1}), "FE 20");
    EXPECT_EQ(cmd({0xF0, 0x01, 0x00}), "FE 25");
}

TEST_F(XcpUnit, UploadTheConstantBlockAndItsChecksum)
{
    XCP_ERR_T err;
    U8 answer[8];
    ASSERT_TRUE(XcpMasterConnect(m, answer, &err));
    U8 block[0x115];
    ASSERT_TRUE(XcpMasterUpload(m, 0x000, sizeof block, block, &err)) << err.text;
    U8 expected[0x115];
    const Xcp_MemoryBlock_t constBlock = {constMap, constMapSize, constStart, constEnd};
    ASSERT_TRUE(Xcp_MapRead(&constBlock, 1, 0, sizeof expected, expected));
    EXPECT_EQ(memcmp(block, expected, sizeof block), 0);
    U32 sum = 0;
    for (U8 b : block)
        sum += b;
    U8 type;
    U32 slaveSum;
    ASSERT_TRUE(XcpMasterChecksum(m, 0x000, sizeof block, &type, &slaveSum, &err)) << err.text;
    EXPECT_EQ(type, 0x01);
    EXPECT_EQ(slaveSum, sum & 0xFF);
    // nothing beyond the settings image
    EXPECT_FALSE(XcpMasterUpload(m, 0x3DB, 2, block, &err));
    EXPECT_NE(strstr(err.text, "ERR_ACCESS_DENIED"), nullptr) << err.text;
}

TEST_F(XcpUnit, DownloadNeedsCalibrationAndReachesTheVariables)
{
    XCP_ERR_T err;
    U8 answer[8], prot;
    ASSERT_TRUE(XcpMasterConnect(m, answer, &err));
    const U8 abc[2] = {0x34, 0x12};
    EXPECT_FALSE(XcpMasterDownload(m, 0x115, abc, 2, &err));
    EXPECT_NE(strstr(err.text, "ERR_ACCESS_LOCKED"), nullptr) << err.text;
    ASSERT_TRUE(XcpMasterUnlock(m, XCP_RESOURCE_CAL_PAG, &secrets, &prot, &err)) << err.text;
    EXPECT_EQ(prot, 0x1C);
    ASSERT_TRUE(XcpMasterDownload(m, 0x115, abc, 2, &err)) << err.text;
    EXPECT_EQ(storedAbc(), 0x1234);
    U8 back[2];
    ASSERT_TRUE(XcpMasterUpload(m, 0x115, 2, back, &err));
    EXPECT_EQ(back[0] | back[1] << 8, 0x1234);
    // the last settings byte, not one past it; not the constant block
    const U8 one[1] = {7};
    EXPECT_TRUE(XcpMasterDownload(m, 0x3DB, one, 1, &err)) << err.text;
    EXPECT_EQ(EEVariables_RAMShadow.EEPROM_State, 7);
    EXPECT_FALSE(XcpMasterDownload(m, 0x3DC, one, 1, &err));
    U8 before = CONSTVariables.SwIdTxt[0];
    EXPECT_FALSE(XcpMasterDownload(m, 0x0BD, one, 1, &err));
    EXPECT_NE(strstr(err.text, "ERR_ACCESS_DENIED"), nullptr) << err.text;
    EXPECT_EQ(CONSTVariables.SwIdTxt[0], before);
    // a wrong key ends the session
    U8 seedAnswer[8];
    U8 getSeed[3] = {0xF8, 0x00, XCP_RESOURCE_DAQ};
    ASSERT_EQ(XcpMasterCommand(m, getSeed, 3, seedAnswer), 8);
    EXPECT_EQ(cmd({0xF7, 4, 0, 0, 0, 0}), "FE 25");
    EXPECT_EQ(cmd({0xFD}), "");  // disconnected: no answer
}

TEST_F(XcpUnit, DaqListOnEventZeroSamplesEveryRun)
{
    XCP_ERR_T err;
    U8 answer[8], prot;
    ASSERT_TRUE(XcpMasterConnect(m, answer, &err));
    ASSERT_TRUE(XcpMasterUnlock(m, XCP_RESOURCE_DAQ, &secrets, &prot, &err)) << err.text;
    RAMVariables.SyncCount = 0x11223344;
    XCP_DAQ_LIST_T list = {};
    list.event = 0;
    list.numOdt = 3;
    list.numEntries[0] = 2;
    list.entries[0][0] = {0x117, 1, 0xFF};  // FileOpen_Success
    list.entries[0][1] = {0x124, 1, 0xFF};  // EditPage
    list.numEntries[1] = 1;
    list.entries[1][0] = {0x118, 4, 0xFF};  // SyncCount
    list.numEntries[2] = 7;
    for (U8 e = 0; e < 7; e++)
        list.entries[2][e] = {(U32)(0x259 + e), 1, 0xFF};  // LogNumber ...
    U8 firstPid = 0xFF;
    ASSERT_TRUE(XcpMasterDaqStart(m, &list, &firstPid, &err)) << err.text;
    EXPECT_EQ(firstPid, 0);
    auto t0 = std::chrono::steady_clock::now();
    int samples = 0, gaps = 0, backwards = 0;
    U32 lastTs = 0;
    int expectOdt = 0;
    XCP_DTO_T d;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(1000)) {
        if (!XcpMasterNextDto(m, &d, 50))
            continue;
        int odt = d.data[0];
        if (odt != expectOdt)
            gaps++;
        if (odt == 0) {
            ASSERT_EQ(d.len, 7);
            U32 ts = d.data[1] | d.data[2] << 8 | d.data[3] << 16 | (U32)d.data[4] << 24;
            if (samples > 0 && ts <= lastTs)
                backwards++;
            lastTs = ts;
        } else if (odt == 1) {
            ASSERT_EQ(d.len, 5);
            EXPECT_EQ(d.data[1] | d.data[2] << 8 | d.data[3] << 16 | (U32)d.data[4] << 24, 0x11223344u);
        } else {
            ASSERT_EQ(d.len, 8);
            samples++;
        }
        expectOdt = (odt + 1) % 3;
    }
    ASSERT_TRUE(XcpMasterDaqStop(m, &err)) << err.text;
    // a run every 10 ms: about 100 in a second
    EXPECT_GE(samples, 60);
    EXPECT_LE(samples, 110);
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(m->dtoDropped, 0u);
}

TEST_F(XcpUnit, TheToolRunsTheSteps)
{
    std::string out, err;
    std::string secretsArg = s_secretsPath;
    EXPECT_EQ(tool({"connect", "status", "upload", "0x0BD", "21"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("connected: resource 0x15, comm mode 0xC0, MAX_CTO 8, MAX_DTO 8, protocol 1, transport 1"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("status 0x00, protection 0x1D"), std::string::npos) << out;
    EXPECT_NE(out.find("|Torvyn_Kolvar_V5|\n0x0CD: 7A 5F 36 36 37 "), std::string::npos) << out;
    EXPECT_EQ(tool({"unlock", "cal", "download", "0x115", "ECFF", "upload", "0x115", "2"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("unlocked cal: protection 0x1C"), std::string::npos) << out;
    EXPECT_NE(out.find("0x115: EC FF"), std::string::npos) << out;
    EXPECT_EQ(storedAbc(), (int16_T)0xFFEC);
    EXPECT_EQ(tool({"checksum", "0x0BD", "21"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("0x0BD+21: checksum type 0x01"), std::string::npos) << out;
    // refusals are reported with their names and a failing status
    EXPECT_EQ(tool({"download", "0x115", "00"}, &out, &err), 1);
    EXPECT_NE(err.find("ERR_ACCESS_LOCKED"), std::string::npos) << err;
    EXPECT_EQ(tool({"--secrets", "/nonexistent", "unlock", "cal"}, &out, &err), 1);
    EXPECT_NE(err.find("no secrets file"), std::string::npos) << err;
    EXPECT_EQ(tool({"unlock", "stim"}, &out, &err), 1);  // no secret for STIM
    EXPECT_EQ(out.find("C0FFEE"), std::string::npos);
    EXPECT_EQ(err.find("C0FFEE"), std::string::npos);
    EXPECT_EQ(tool({"upload", "0x0BD"}, &out, &err), 2);
}

TEST_F(XcpUnit, TheToolSamplesADaqList)
{
    RAMVariables.SyncCount = 0x11223344;
    std::string out, err;
    EXPECT_EQ(tool({"unlock", "daq", "daq", "1", "1", "0x117:1,0x124:1/0x118:4,0x11C:2/0x259.0,0x259.1"}, &out, &err),
              0)
        << err;
    size_t at = out.find("\ndaq: ");
    ASSERT_NE(at, std::string::npos) << out;
    unsigned samples = 0, lost = 9, reordered = 9;
    ASSERT_EQ(sscanf(out.c_str() + at + 1, "daq: %u samples, %u lost, %u out of order", &samples, &lost, &reordered), 3)
        << out;
    EXPECT_GE(samples, 60u);
    EXPECT_LE(samples, 110u);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(reordered, 0u);
    EXPECT_NE(out.find(" 0x117=00 0x124=00 0x118=11223344"), std::string::npos) << out.substr(0, 400);
    // the list was freed again: a new session finds no list allocated
    Xcp_Lock();
    const unsigned lists = Xcp_Sessions[0].numDynDaqLists;
    Xcp_Unlock();
    EXPECT_EQ(lists, 0u);
}

// Consecutive daq steps are one measurement of lists 0, 1 and 2, started
// together, each for its own seconds: list 2 goes on alone after lists 0
// and 1 have stopped.
TEST_F(XcpUnit, TheToolSamplesThreeListsAtOnce)
{
    RAMVariables.SyncCount = 0x11223344;
    const std::string odts = "0x117:1,0x124:1,0x129:1/0x118:4,0x11C:2,0x259.0/0x140:7/0x147:7/0x14E:7/0x155:7/0x15C:7/0x163:7";
    std::string out, err;
    ASSERT_EQ(tool({"unlock", "daq", "daq", "0", "1", odts, "daq", "1", "1", odts, "daq", "2", "2", odts}, &out, &err), 0)
        << err;
    const DaqOutput daq = ParseDaqOutput(out);
    ASSERT_TRUE(daq.total.seen) << out.substr(out.size() > 1000 ? out.size() - 1000 : 0);
    EXPECT_EQ(daq.listCount, 3u);
    // its longest list's seconds ("%.1f"), later by the tool's wake-up at most
    EXPECT_GE(daq.seconds, 2.0);
    EXPECT_LE(daq.seconds, 2.0 + kDaqLateSeconds + 0.05);
    const unsigned low[3] = {60, 60, 12}, high[3] = {110, 110, 21};
    for (int l = 0; l < 3; l++) {
        const DaqList &run = daq.lists[l];
        SCOPED_TRACE("list " + std::to_string(l));
        ASSERT_TRUE(run.summary.seen) << out.substr(out.size() > 1000 ? out.size() - 1000 : 0);
        EXPECT_EQ(run.event, (unsigned)l);
        EXPECT_GE(run.summary.samples, low[l]);
        EXPECT_LE(run.summary.samples, high[l]);
        EXPECT_EQ(run.summary.lost, 0u);
        EXPECT_EQ(run.summary.reordered, 0u);
        ASSERT_EQ(run.samples.size(), run.summary.samples);
        for (const DaqSample &s : run.samples) {
            ASSERT_EQ(s.entries.size(), 12u);
            EXPECT_EQ(s.entries[3], "0x118=11223344");
        }
        // frames a second over the list's own time: 8 a sample
        const double seconds = l == 2 ? 2.0 : 1.0;
        EXPECT_TRUE(DaqRateWithin(run.summary.framesPerSecond, 8.0 * run.summary.samples, seconds,
                                  seconds + kDaqLateSeconds, 8 / seconds + 0.1));
    }
    // lists 0 and 1 stopped after their second: nothing of theirs counted after it
    EXPECT_LT(daq.lists[0].samples.back().ts, daq.lists[2].samples.back().ts - 500);
    EXPECT_EQ(daq.total.samples,
              daq.lists[0].summary.samples + daq.lists[1].summary.samples + daq.lists[2].summary.samples);
    // over the longest list's time, which the total line rounds to 0.1 s
    EXPECT_TRUE(DaqRateWithin(daq.total.framesPerSecond, 8.0 * daq.total.samples, daq.seconds - 0.05,
                              daq.seconds + 0.05, 3 * 8 / daq.seconds + 1));
    EXPECT_NE(out.find(" list 2 t="), std::string::npos) << out.substr(0, 400);
    Xcp_Lock();  // what the stack's thread wrote
    const unsigned listsAfter = Xcp_Sessions[0].numDynDaqLists;
    Xcp_Unlock();
    EXPECT_EQ(listsAfter, 0u);
}

// What a user gets for a daq step the tool cannot run: the reason, the
// usage, exit status 2, and no session.
TEST_F(XcpUnit, TheToolRefusesBadDaqSteps)
{
    const std::string odt = "0x117:1";
    const struct {
        std::vector<std::string> args;
        const char *why;
    } kCases[] = {
        {{"daq", "0", "1"}, "daq EVENT SECONDS ODTS: 2 of its 3 arguments given"},
        {{"daq", "3", "1", odt}, "daq: the event is 0 to 2 (5, 10 or 100 ms), not '3'"},
        {{"daq", "0", "ten", odt}, "daq: SECONDS is a whole number, not 'ten'"},
        {{"daq", "0", "1", "0x117:8"}, "daq: entry 0x117:8: ADDR:SIZE (1..7) or ADDR.BIT (0..7)"},
        {{"daq", "0", "1", odt, "daq", "1", "1", "0x117:4"}, "daq: ODT 0 does not fit a packet (9 bytes of 8)"},
        {{"daq", "0", "1", "/"}, "daq: ODT 1 has no entry"},
        {{"daq", "0", "1", odt, "daq", "1", "1", odt, "daq", "2", "1", odt, "daq", "0", "1", odt},
         "daq: at most 3 lists sampled at once (4 daq steps in a row)"},
    };
    for (const auto &c : kCases) {
        std::string out, err;
        EXPECT_EQ(tool(c.args, &out, &err), 2) << c.why;
        EXPECT_NE(err.find(std::string("unitsim xcp: ") + c.why + "\n"), std::string::npos) << err;
        EXPECT_NE(err.find("usage: unitsim xcp"), std::string::npos) << err;
        EXPECT_EQ(out, "");
    }
}

// The send hook puts a frame whose identifier has bit 31 on the bus as an
// extended frame of the identifier without it.
TEST_F(XcpUnit, ExtendedDaqIdentifierGoesOutExtended)
{
    XCP_ERR_T err;
    U8 answer[8], prot;
    ASSERT_TRUE(XcpMasterConnect(m, answer, &err));
    ASSERT_TRUE(XcpMasterUnlock(m, XCP_RESOURCE_DAQ, &secrets, &prot, &err)) << err.text;
    CanTestClient watch;
    ASSERT_TRUE(CanClientOpen(&watch, "can0"));
    for (const char *step : {"D6", "D5 00 01 00", "D4 00 00 00 01", "D3 00 00 00 00 01", "E2 00 00 00 00 00",
                             "E1 FF 01 00 17 01 00 00", "F2 FD 00 00 00 03 00 80", "E0 00 00 00 00 00 01 00",
                             "DE 01 00 00"}) {
        std::vector<U8> bytes;
        for (const char *p = step; *p; p += (p[2] ? 3 : 2))
            bytes.push_back((U8)strtoul(std::string(p, 2).c_str(), nullptr, 16));
        U8 resp[8];
        ASSERT_GT(XcpMasterCommand(m, bytes.data(), (U8)bytes.size(), resp), 0) << step;
        ASSERT_EQ(resp[0], 0xFF) << step;
    }
    bool extended = false;
    U64 deadline = CanTestNowMs() + 1000;
    SOCKETCAND_MSG_T msg;
    while (!extended && CanTestNowMs() < deadline && CanClientReceive(&watch, &msg, 200))
        extended = msg.frame.can_id == (CAN_EFF_FLAG | 0x300) && msg.frame.can_dlc == 2 && msg.frame.data[0] == 0;
    EXPECT_TRUE(extended);
    CanClientClose(&watch);
    ASSERT_TRUE(XcpMasterDaqStop(m, &err)) << err.text;
}

// XCP on CAN numbers no answers. With the unit held up (as by SIGSTOP), a
// session that timed out says what to check; it and the commands of
// sessions cut off in other places are answered late, ahead of the next
// session's. That session, started while they wait, prints what it prints
// with the unit free, and ends the unit's connection with its own
// DISCONNECT.
TEST_F(XcpUnit, ASessionStartedWhileEarlierCommandsWaitPrintsItsOwnAnswers)
{
    const std::vector<std::string> steps = {"connect", "upload", "0x0BD", "21"};
    std::string reference, out, err;
    ASSERT_EQ(tool(steps, &reference, &err), 0) << err;
    ASSERT_NE(reference.find("|Torvyn_Kolvar_V5|"), std::string::npos) << reference;
    const struct {
        const char *left;                    // what the cut-off session left waiting
        std::vector<std::vector<U8>> after;  // its commands after the timed-out CONNECT
    } kCases[] = {
        {"a CONNECT", {}},
        {"an upload of 7 bytes and a DISCONNECT", {{0xFF, 0x00}, {0xF6, 0, 0, 0, 0xBD, 0, 0, 0}, {0xF5, 7}, {0xFE}}},
        {"an upload of 21 bytes, in three answers", {{0xFF, 0x00}, {0xF6, 0, 0, 0, 0xBD, 0, 0, 0}, {0xF5, 21}}},
        {"a GET_STATUS and a SYNCH", {{0xFF, 0x00}, {0xFD}, {0xFC}}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.left);
        CanTestClient watch, other;
        ASSERT_TRUE(CanClientOpen(&watch, "can0"));
        ASSERT_TRUE(CanClientOpen(&other, "can0"));
        int commands = 0;
        {
            std::unique_lock<std::mutex> held(s_running);
            EXPECT_EQ(tool({"connect"}, &out, &err), 1);
            EXPECT_EQ(err, "unitsim xcp: CONNECT: no answer within 1000 ms: is a unit running on can0 of the CAN server " +
                               s_hub.address + " (UNIT_CAN_SERVER)?\n");
            for (const auto &cmd : c.after) {
                struct can_frame cf = {};
                cf.can_id = XCP_MASTER_CMD_ID;
                cf.can_dlc = (U8)cmd.size();
                memcpy(cf.data, cmd.data(), cmd.size());
                ASSERT_TRUE(CanClientSend(&other, cf));
            }
            const int left = 1 + (int)c.after.size();
            ASSERT_TRUE(sawCommands(&watch, left, &commands)) << commands;
            UnitProcess next;
            std::vector<std::string> argv = {UNITSIM_BIN, "xcp", "--timeout", "10000"};
            argv.insert(argv.end(), steps.begin(), steps.end());
            ASSERT_TRUE(next.Start(argv, {}));
            // its CONNECT waits behind them before the unit goes on
            EXPECT_TRUE(sawCommands(&watch, left + 1, &commands)) << commands;
            held.unlock();
            ASSERT_TRUE(next.WaitExit(60000));
            EXPECT_EQ(next.ExitCode(), 0) << next.Err();
            EXPECT_EQ(next.Out(), reference);
        }
        EXPECT_FALSE(unitConnected());
        CanClientClose(&other);
        CanClientClose(&watch);
    }
}

// A step that gets an answer of another length (here a CONNECT's, to
// SET_MTA) fails, says why, and resynchronises: the next step has its own
// answers.
TEST_F(XcpUnit, AnAnswerThatDoesNotFitItsCommandStopsTheStepAndResynchronises)
{
    XCP_ERR_T err;
    U8 answer[8];
    ASSERT_TRUE(XcpMasterConnect(m, answer, &err)) << err.text;
    CanTestClient watch, other;
    ASSERT_TRUE(CanClientOpen(&watch, "can0"));
    ASSERT_TRUE(CanClientOpen(&other, "can0"));
    U8 id[21] = {};
    BOOL uploaded = TRUE;
    {
        std::unique_lock<std::mutex> held(s_running);
        ASSERT_TRUE(CanClientSend(&other, CanFrame(XCP_MASTER_CMD_ID, {0xFF, 0x00})));
        int commands = 0;
        ASSERT_TRUE(sawCommands(&watch, 1, &commands));
        std::thread upload([&] { uploaded = XcpMasterUpload(m, 0x0BD, sizeof id, id, &err); });
        EXPECT_TRUE(sawCommands(&watch, 2, &commands));  // its SET_MTA behind the CONNECT
        held.unlock();
        upload.join();
    }
    EXPECT_FALSE(uploaded);
    EXPECT_STREQ(err.text, "SET_MTA: an answer of 8 bytes (FF 15 C0 08 08 00 01 01), not the 1 byte due: an earlier "
                           "command's; resynchronised by SYNCH, stopped here");
    ASSERT_TRUE(XcpMasterUpload(m, 0x0BD, sizeof id, id, &err)) << err.text;
    EXPECT_EQ(std::string((const char *)id, sizeof id), "Torvyn_Kolvar_V5z_667");
    CanClientClose(&other);
    CanClientClose(&watch);
}

}  // namespace
