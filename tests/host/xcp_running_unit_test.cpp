// XCP on the running unit, end to end: the dashboard started as ./run.sh
// starts it (`unitsim start` on a laid-out unit root, its CAN ports clients
// of the hub), and `unitsim xcp` on can0 as the README shows it, unlocking
// with the unit's own secrets file: connect, unlock CAL/PAG and DAQ, upload
// the constant block, download a RAM variable and read it back, and a DAQ
// list of three ODTs on event 0; then the three DAQ lists of eight ODTs on
// events 0, 1 and 2 at once; and a list whose ODT 0 holds the time stamp
// alone.
//
// Each DAQ run takes UNIT_XCP_DAQ_SECONDS seconds (default 10).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Common/xcp_memmap.h"
#include "host/layer/xcp_master.h"
#include "running_unit_fixture.h"
#include "xcp_daq_output.h"
#include "xcp_map.h"
#include "xcp_target.h"

namespace {

constexpr unsigned kConstBlockLen = 0x115;  // 0x000..0x114
constexpr int kEventPeriodMs = 10;          // event 0 (5 ms) is raised by the 5 ms task, which runs every 10 ms tick

// List 0 on event 0: three full packets. ODT 0: the time stamp and 3 bytes;
// ODT 1: SyncCount (downloaded first), MAP, LoggingActive bit 0; ODT 2:
// LogNumber and four settings bytes.
constexpr const char *kOdts = "0x117:1,0x124:1,0x129:1/0x118:4,0x135:2,0x12E.0/0x259:4,0x263:1,0x267:1,0x268:1";
constexpr int kEntriesPerSample = 10;

// The sanitizers run the unit several times slower: ThreadSanitizer stalls
// it now and then (hundreds of ms measured under ctest -j), and a tick that
// overruns its 10 ms raises no event; the unoptimised AddressSanitizer build
// wakes a tick late by 6 to 10 ms now and then. Those builds take up to
// three of ten events missing and a gap of up to a second; order and mean
// rate still hold. The ARM build's tests, run by the emulator qemu-arm, take
// the same allowances.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || defined(__arm__)
constexpr bool kSlowUnit = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr bool kSlowUnit = true;
#else
constexpr bool kSlowUnit = false;
#endif
#else
constexpr bool kSlowUnit = false;
#endif

unsigned DaqSeconds()
{
    const char *s = getenv("UNIT_XCP_DAQ_SECONDS");
    const unsigned n = s ? (unsigned)strtoul(s, nullptr, 10) : 0;
    return n > 0 ? n : 10;
}

class XcpRunningUnit : public RunningUnitTest {};

// The unit's time stamps are its milliseconds at the event: a period apart,
// give or take the tick thread's jitter. Half a period more means an
// event's sample is missing (a sanitizer build allows up to a second, as
// kMaxGapMs); none or less, disorder. The count of such gaps; the first ten
// are reported.
int BadGaps(const DaqList &run, int periodMs)
{
    const long maxGapMs = kSlowUnit ? 1000 : periodMs * 3 / 2;
    int bad = 0;
    for (size_t i = 1; i < run.samples.size(); i++) {
        const long gap = (long)run.samples[i].ts - (long)run.samples[i - 1].ts;
        if (gap > 0 && gap <= maxGapMs)
            continue;
        if (bad++ < 10)
            ADD_FAILURE() << "time stamp " << run.samples[i].ts << " after " << run.samples[i - 1].ts << " (sample "
                          << i << ", period " << periodMs << " ms)";
    }
    return bad;
}

}  // namespace

// The layout (what ./run.sh lays out) holds the demonstration secrets file
// of the README: mode 0600, the project id and all four secrets; laying the
// root out again keeps the owner's file.
// A master block whose first DOWNLOAD is refused: the DOWNLOAD_NEXT sent
// behind it without waiting is a DOWNLOAD_NEXT without a block, and the
// bytes at the MTA stay as they were (the block ran past the settings'
// last mapped byte 0x3DB).
TEST_F(XcpRunningUnit, ARefusedDownloadEndsItsBlock)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    XCP_SECRETS_T secrets;
    ASSERT_TRUE(XcpSecretsRead(root.File(XCP_SECRETS_FILE).c_str(), &secrets));
    XCP_MASTER_T *m = new XCP_MASTER_T;
    ASSERT_TRUE(XcpMasterOpen(m, "can0", 2000));
    XCP_ERR_T err;
    U8 answer[8], protection = 0;
    ASSERT_TRUE(XcpMasterConnect(m, answer, &err)) << err.text;
    ASSERT_TRUE(XcpMasterUnlock(m, 0x01, &secrets, &protection, &err)) << err.text;
    U8 before[4], after[4];
    ASSERT_TRUE(XcpMasterUpload(m, 0x3D8, 4, before, &err)) << err.text;

    const U8 setMta[8] = {0xF6, 0, 0, 0, 0xD8, 0x03, 0, 0};
    const U8 download[8] = {0xF0, 10, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    const U8 next[6] = {0xEF, 4, 0x77, 0x88, 0x99, 0xAA};
    U8 resp[8];
    ASSERT_EQ(XcpMasterCommand(m, setMta, sizeof setMta, resp), 1);
    ASSERT_TRUE(XcpMasterSend(m, download, sizeof download));
    ASSERT_TRUE(XcpMasterSend(m, next, sizeof next));
    ASSERT_EQ(XcpMasterReceive(m, resp), 2);
    EXPECT_EQ(resp[0], 0xFE);
    EXPECT_EQ(resp[1], 0x24);  // ERR_ACCESS_DENIED
    ASSERT_EQ(XcpMasterReceive(m, resp), 3);
    EXPECT_EQ(resp[0], 0xFE);
    EXPECT_EQ(resp[1], 0x29);  // ERR_SEQUENCE, no block left
    EXPECT_EQ(resp[2], 0x00);

    ASSERT_TRUE(XcpMasterUpload(m, 0x3D8, 4, after, &err)) << err.text;
    EXPECT_EQ(std::vector<U8>(after, after + 4), std::vector<U8>(before, before + 4));
    EXPECT_TRUE(XcpMasterDisconnect(m, &err)) << err.text;
    XcpMasterClose(m);
    delete m;
    Stop(unit);
}

TEST_F(XcpRunningUnit, TheUnitRootHasTheDemonstrationSecretsFile)
{
    struct stat st;
    ASSERT_EQ(stat(root.File(XCP_SECRETS_FILE).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    XCP_SECRETS_T s;
    ASSERT_TRUE(XcpSecretsRead(root.File(XCP_SECRETS_FILE).c_str(), &s));
    EXPECT_TRUE(s.projectIdSet && s.calSet && s.daqSet && s.stimSet && s.pgmSet);
    EXPECT_EQ(s.projectId, 0x4B56);
    EXPECT_EQ(s.cal, 0x1A2B3C4Du);
    EXPECT_EQ(s.daq, 0x5E6F7081u);
    EXPECT_EQ(s.stim, 0x92A3B4C5u);
    EXPECT_EQ(s.pgm, 0xD6E7F809u);

    root.Write(XCP_SECRETS_FILE, "project_id = 1\ncal_pag = 2\n", 0600);
    std::string out;
    ASSERT_EQ(RunUnitsim({"init", root.Path()}, &out), 0) << out;
    EXPECT_EQ(root.Read(XCP_SECRETS_FILE), "project_id = 1\ncal_pag = 2\n");
}

TEST_F(XcpRunningUnit, CalibrationSessionAndADaqListOnEventZero)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();

    const unsigned seconds = DaqSeconds();
    std::string out;
    ASSERT_TRUE(Xcp({"connect", "status", "unlock", "cal", "unlock", "daq",                 //
                     "upload", "0x000", std::to_string(kConstBlockLen),                      //
                     "checksum", "0x000", std::to_string(kConstBlockLen),                    //
                     "download", "0x118", "44332211", "upload", "0x118", "4",                // RAMVariables.SyncCount
                     "daq", "0", std::to_string(seconds), kOdts},
                    &out, (int)seconds * 1000 + 30000));
    ASSERT_TRUE(unit.Running()) << unit.Err();
    Stop(unit);

    // the session: everything locked at first, then CAL/PAG and DAQ open
    EXPECT_NE(out.find("connected: resource 0x15, comm mode 0xC0, MAX_CTO 8, MAX_DTO 8, protocol 1, transport 1\n"),
              std::string::npos)
        << out.substr(0, 400);
    EXPECT_NE(out.find("status 0x00, protection 0x1D\n"), std::string::npos) << out.substr(0, 400);
    EXPECT_NE(out.find("unlocked cal: protection 0x1C\n"), std::string::npos) << out.substr(0, 400);
    EXPECT_NE(out.find("unlocked daq: protection 0x18\n"), std::string::npos) << out.substr(0, 400);

    // the constant block as the program holds it, and its ADD_11 checksum
    const std::vector<int> block = UploadedBytes(out, 0x000, kConstBlockLen);
    ASSERT_EQ(block.size(), kConstBlockLen) << out.substr(0, 2000);
    U8 expected[kConstBlockLen];
    const Xcp_MemoryBlock_t constBlock = {constMap, constMapSize, constStart, constEnd};
    ASSERT_TRUE(Xcp_MapRead(&constBlock, 1, 0, kConstBlockLen, expected));
    unsigned sum = 0;
    for (unsigned i = 0; i < kConstBlockLen; i++) {
        EXPECT_EQ(block[i], expected[i]) << "constant block byte 0x" << std::hex << i;
        sum += (unsigned)block[i];
    }
    char checksum[64];
    snprintf(checksum, sizeof checksum, "0x000+%u: checksum type 0x01, 0x%08X\n", kConstBlockLen, sum & 0xFF);
    EXPECT_NE(out.find(checksum), std::string::npos) << out.substr(0, 3000);

    // the RAM variable written and read back
    EXPECT_NE(out.find("0x118: 4 bytes written\n"), std::string::npos);
    EXPECT_EQ(UploadedBytes(out, 0x118, 4), (std::vector<int>{0x44, 0x33, 0x22, 0x11}));

    // the DAQ run: one sample per event, none lost, none out of order
    const DaqOutput daq = ParseDaqOutput(out);
    const DaqList &run = daq.lists[0];
    ASSERT_TRUE(run.summary.seen && daq.total.seen) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(daq.total.lost, 0u);
    EXPECT_EQ(daq.total.reordered, 0u);
    ASSERT_EQ(run.samples.size(), run.summary.samples);
    // The tool counts the samples that arrive within its `seconds` from the
    // START answer: 100 a second. Where the window's ends fall between two
    // events moves the count by one or two (measured: 999 to 1000 in 10 s,
    // also under ASan and `ctest -j` load); the margin of 1 % + 1 also
    // allows a late tick at the ends. A sample missing in between is caught
    // by the time stamps below, not by this count.
    const int nominal = (int)seconds * 1000 / kEventPeriodMs;
    if (kSlowUnit) {
        EXPECT_GE((int)run.summary.samples, nominal * 7 / 10) << "samples in " << seconds << " s";
        EXPECT_LE((int)run.summary.samples, nominal + nominal / 100 + 1) << "samples in " << seconds << " s";
    } else {
        EXPECT_NEAR((int)run.summary.samples, nominal, nominal / 100 + 1) << "samples in " << seconds << " s";
    }
    ASSERT_GE(run.samples.size(), 2u);
    for (size_t i = 0; i < run.samples.size(); i++) {
        ASSERT_EQ(run.samples[i].entries.size(), (size_t)kEntriesPerSample) << "sample " << i << " is not three whole ODTs";
        EXPECT_EQ(run.samples[i].entries[3], "0x118=11223344") << "sample " << i;
    }
    EXPECT_EQ(BadGaps(run, kEventPeriodMs), 0);
    // the event rate the time stamps show
    const double periodMs =
        (double)(run.samples.back().ts - run.samples.front().ts) / (double)(run.samples.size() - 1);
    EXPECT_NEAR(periodMs, kEventPeriodMs, kSlowUnit ? 3.0 : 0.5);
    printf("[ daq      ] %u samples in %u s, time stamps %u..%u ms, %.3f ms apart\n", run.summary.samples, seconds,
           run.samples.front().ts, run.samples.back().ts, periodMs);
}

// The unit's whole DAQ configuration at once: lists 0, 1 and 2 of eight
// full ODTs each on events 0, 1 and 2 (on the running unit every 10, 10 and
// 100 ms: 1680 frames a second on 0x300). Every sample of every list
// arrives whole and in order, and the tool prints the frames per second per
// list and in all.
//
// Events 0 and 1 are raised on the same tick, so lists 0 and 1 must hold
// the same samples: a sample the transport lost in one list shows as a
// difference between the two. (A tick that comes half a period late raises
// each event once for two periods, by the countdown of the XCP timing; on a
// loaded PC that happens a few times in 10 s whatever the number of lists,
// so the 10 ms lists' time stamps are not held to one period as list 2's
// are: its countdown spans ten ticks.)
TEST_F(XcpRunningUnit, ThreeDaqListsOfEightOdtsAtOnce)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();

    // Each ODT full: ODT 0 the time stamp and 3 bytes, SyncCount (downloaded
    // first) in ODT 1, then six ODTs of 7 bytes from a block of the list's
    // own in the RAM variables (byte, word and bit entries).
    constexpr int kOdts = 8, kPeriodMs[3] = {10, 10, 100}, kEntries = 3 + 3 + 6 * 3;
    const unsigned seconds = DaqSeconds();
    std::vector<std::string> steps = {"unlock", "cal", "unlock", "daq", "download", "0x118", "44332211"};
    for (int l = 0; l < 3; l++) {
        std::string odts = "0x117:1,0x124:1,0x129:1/0x118:4,0x135:2,0x12E.0";
        for (int k = 2; k < kOdts; k++) {
            char odt[64];
            const unsigned a = 0x140 + 0x30 * l + 7 * (k - 2);
            snprintf(odt, sizeof odt, "/0x%X:4,0x%X:2,0x%X.%d", a, a + 4, a + 6, k % 8);
            odts += odt;
        }
        steps.insert(steps.end(), {"daq", std::to_string(l), std::to_string(seconds), odts});
    }
    std::string out;
    ASSERT_TRUE(Xcp(steps, &out, (int)seconds * 1000 + 30000));
    ASSERT_TRUE(unit.Running()) << unit.Err();
    Stop(unit);

    const DaqOutput daq = ParseDaqOutput(out);
    ASSERT_TRUE(daq.total.seen) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(daq.listCount, 3u);
    EXPECT_EQ(daq.total.lost, 0u);
    EXPECT_EQ(daq.total.reordered, 0u);
    double framesPerSecond = 0;
    for (int l = 0; l < 3; l++) {
        const DaqList &run = daq.lists[l];
        SCOPED_TRACE("list " + std::to_string(l));
        ASSERT_TRUE(run.summary.seen) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
        EXPECT_EQ(run.event, (unsigned)l);
        EXPECT_EQ(run.summary.lost, 0u);
        EXPECT_EQ(run.summary.reordered, 0u);
        ASSERT_EQ(run.samples.size(), run.summary.samples);
        ASSERT_GE(run.samples.size(), 2u);
        for (size_t i = 0; i < run.samples.size(); i++) {
            ASSERT_EQ(run.samples[i].entries.size(), (size_t)kEntries) << "sample " << i << " is not eight whole ODTs";
            EXPECT_EQ(run.samples[i].entries[3], "0x118=11223344") << "sample " << i;
        }
        // eight frames a sample, within a sample's frames at either end
        EXPECT_TRUE(DaqRateWithin(run.summary.framesPerSecond, (double)kOdts * run.summary.samples, seconds,
                                  seconds + kDaqLateSeconds, 2.0 * kOdts / seconds + 0.1));
        framesPerSecond += run.summary.framesPerSecond;
        const int nominal = (int)seconds * 1000 / kPeriodMs[l];
        printf("[ daq      ] list %d on event %d: %u samples in %u s (nominal %d), %.1f frames/s\n", l, l,
               run.summary.samples, seconds, nominal, run.summary.framesPerSecond);
    }
    EXPECT_NEAR(daq.total.framesPerSecond, framesPerSecond, 0.5);
    EXPECT_GE(daq.seconds, seconds);
    EXPECT_LE(daq.seconds, seconds + kDaqLateSeconds + 0.05);
    printf("[ daq      ] all lists: %u samples, %.1f frames/s\n", daq.total.samples, daq.total.framesPerSecond);

    // list 2: one sample every 100 ms, the margin of the test of one list
    const int nominal2 = (int)seconds * 1000 / kPeriodMs[2];
    EXPECT_NEAR((int)daq.lists[2].summary.samples, nominal2, nominal2 / 100 + 1);
    EXPECT_EQ(BadGaps(daq.lists[2], kPeriodMs[2]), 0);
    // lists 0 and 1: started together, the same samples, pair by pair: on
    // each tick list 0 is sampled first, then list 1, before the next tick's
    // list 0 (a stalled tick may part them by more than a period)
    const std::vector<DaqSample> &s0 = daq.lists[0].samples, &s1 = daq.lists[1].samples;
    EXPECT_NEAR((double)s0.size(), (double)s1.size(), 1.0);
    int apart = 0;
    for (size_t i = 0; i < s0.size() && i < s1.size(); i++) {
        const bool between = s0[i].ts <= s1[i].ts && (i + 1 == s0.size() || s1[i].ts <= s0[i + 1].ts);
        if (!between && apart++ < 10)
            ADD_FAILURE() << "sample " << i << ": list 0 at " << s0[i].ts << " ms, list 1 at " << s1[i].ts
                          << " ms, list 0's next at " << (i + 1 < s0.size() ? s0[i + 1].ts : 0) << " ms";
    }
    EXPECT_EQ(apart, 0);
    // and one a tick, but for the ticks the PC let come late
    const int nominal0 = (int)seconds * 1000 / kPeriodMs[0];
    EXPECT_NEAR((int)s0.size(), nominal0, nominal0 / 20 + 1);
    int late = 0;
    for (size_t i = 1; i < s0.size(); i++)
        late += s0[i].ts - s0[i - 1].ts > (unsigned)kPeriodMs[0] * 3 / 2;
    printf("[ daq      ] lists 0 and 1: %d late ticks in %u s\n", late, seconds);
}

// A list whose first value does not fit beside the time stamp (SyncCount,
// 4 bytes): ODT 0 is left to the time stamp alone, and every event still
// gives a whole sample of both ODTs.
TEST_F(XcpRunningUnit, ADaqListWhoseOdtZeroHoldsTheTimeStampAlone)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    constexpr unsigned kSeconds = 2;
    std::string out;
    ASSERT_TRUE(Xcp({"unlock", "cal", "unlock", "daq", "download", "0x118", "44332211",  //
                     "daq", "1", std::to_string(kSeconds), "/0x118:4,0x135:2"},
                    &out, (int)kSeconds * 1000 + 30000));
    ASSERT_TRUE(unit.Running()) << unit.Err();
    Stop(unit);

    const DaqOutput daq = ParseDaqOutput(out);
    const DaqList &run = daq.lists[0];
    ASSERT_TRUE(run.summary.seen) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(run.summary.lost, 0u);
    EXPECT_EQ(run.summary.reordered, 0u);
    const int nominal = (int)kSeconds * 1000 / kEventPeriodMs;
    EXPECT_GE((int)run.summary.samples, kSlowUnit ? nominal * 7 / 10 : nominal * 95 / 100);
    EXPECT_LE((int)run.summary.samples, nominal + nominal / 100 + 1);
    ASSERT_EQ(run.samples.size(), run.summary.samples);
    for (size_t i = 0; i < run.samples.size(); i++) {
        ASSERT_EQ(run.samples[i].entries.size(), 2u) << "sample " << i;
        EXPECT_EQ(run.samples[i].entries[0], "0x118=11223344") << "sample " << i;
    }
    // two frames a sample: the time stamp's and the values'
    EXPECT_TRUE(DaqRateWithin(run.summary.framesPerSecond, 2.0 * run.summary.samples, kSeconds,
                              kSeconds + kDaqLateSeconds, 2.0 / kSeconds + 0.1));
}
