// XCP on the running unit, end to end: the dashboard started as ./run.sh
// starts it (`unitsim start` on a laid-out unit root, its CAN ports clients
// of the hub), and `unitsim xcp` on can0 as the README shows it, unlocking
// with the unit's own secrets file: connect, unlock CAL/PAG and DAQ, upload
// the constant block, download a RAM variable and read it back, and a DAQ
// list of three ODTs on event 0.
//
// The DAQ run takes UNIT_XCP_DAQ_SECONDS seconds (default 10).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Common/xcp_memmap.h"
#include "running_unit_fixture.h"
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
// rate still hold.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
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
constexpr long kMaxGapMs = kSlowUnit ? 1000 : kEventPeriodMs * 3 / 2;

unsigned DaqSeconds()
{
    const char *s = getenv("UNIT_XCP_DAQ_SECONDS");
    const unsigned n = s ? (unsigned)strtoul(s, nullptr, 10) : 0;
    return n > 0 ? n : 10;
}

// One sample line of `unitsim xcp daq`:
// "(SECS.USECS) t=MS 0x117=00 ... 0x12E.0=0 ...".
struct DaqSample {
    unsigned ts = 0;
    std::vector<std::string> entries;  // "0x118=11223344" ...
};

struct DaqRun {
    std::vector<DaqSample> samples;
    bool haveSummary = false;
    unsigned count = 0, lost = 0, reordered = 0;
};

DaqRun ParseDaq(const std::string &out)
{
    DaqRun run;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("daq: ", 0) == 0) {
            run.haveSummary =
                sscanf(line.c_str(), "daq: %u samples, %u lost, %u out of order", &run.count, &run.lost,
                       &run.reordered) == 3;
            continue;
        }
        if (line.empty() || line[0] != '(')
            continue;
        std::istringstream words(line);
        std::string server, ts, entry;
        words >> server >> ts;
        DaqSample s;
        if (ts.rfind("t=", 0) != 0)
            continue;
        s.ts = (unsigned)strtoul(ts.c_str() + 2, nullptr, 10);
        while (words >> entry)
            s.entries.push_back(entry);
        run.samples.push_back(s);
    }
    return run;
}

class XcpRunningUnit : public RunningUnitTest {};

}  // namespace

// The layout (what ./run.sh lays out) holds the demonstration secrets file
// of the README: mode 0600, the project id and all four secrets; laying the
// root out again keeps the owner's file.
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
    const std::string out =
        Xcp({"connect", "status", "unlock", "cal", "unlock", "daq",                 //
             "upload", "0x000", std::to_string(kConstBlockLen),                      //
             "checksum", "0x000", std::to_string(kConstBlockLen),                    //
             "download", "0x118", "44332211", "upload", "0x118", "4",                // RAMVariables.SyncCount
             "daq", "0", std::to_string(seconds), kOdts},
            (int)seconds * 1000 + 20000);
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
    const DaqRun run = ParseDaq(out);
    ASSERT_TRUE(run.haveSummary) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(run.lost, 0u);
    EXPECT_EQ(run.reordered, 0u);
    ASSERT_EQ(run.samples.size(), run.count);
    // The tool counts the samples that arrive within its `seconds` from the
    // START answer: 100 a second. Where the window's ends fall between two
    // events moves the count by one or two (measured: 999 to 1000 in 10 s,
    // also under ASan and `ctest -j` load); the margin of 1 % + 1 also
    // allows a late tick at the ends. A sample missing in between is caught
    // by the time stamps below, not by this count.
    const int nominal = (int)seconds * 1000 / kEventPeriodMs;
    if (kSlowUnit) {
        EXPECT_GE((int)run.count, nominal * 7 / 10) << "samples in " << seconds << " s";
        EXPECT_LE((int)run.count, nominal + nominal / 100 + 1) << "samples in " << seconds << " s";
    } else {
        EXPECT_NEAR((int)run.count, nominal, nominal / 100 + 1) << "samples in " << seconds << " s";
    }
    ASSERT_GE(run.samples.size(), 2u);
    int badGaps = 0, shownGaps = 0;
    for (size_t i = 0; i < run.samples.size(); i++) {
        const DaqSample &s = run.samples[i];
        ASSERT_EQ(s.entries.size(), (size_t)kEntriesPerSample) << "sample " << i << " is not three whole ODTs";
        EXPECT_EQ(s.entries[3], "0x118=11223344") << "sample " << i;
        if (i == 0)
            continue;
        // The unit's time stamps are its milliseconds at the event: 10 ms
        // apart, give or take the tick thread's jitter. Half a period more
        // means an event's sample is missing; none or less, disorder.
        const long gap = (long)s.ts - (long)run.samples[i - 1].ts;
        if (gap <= 0 || gap > kMaxGapMs) {
            badGaps++;
            if (shownGaps++ < 10)
                ADD_FAILURE() << "time stamp " << s.ts << " after " << run.samples[i - 1].ts << " (sample " << i << ")";
        }
    }
    EXPECT_EQ(badGaps, 0);
    // the event rate the time stamps show
    const double periodMs =
        (double)(run.samples.back().ts - run.samples.front().ts) / (double)(run.samples.size() - 1);
    EXPECT_NEAR(periodMs, kEventPeriodMs, kSlowUnit ? 3.0 : 0.5);
    printf("[ daq      ] %u samples in %u s, time stamps %u..%u ms, %.3f ms apart\n", run.count, seconds,
           run.samples.front().ts, run.samples.back().ts, periodMs);
}
