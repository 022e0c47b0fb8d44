// The CSV data log on the started program: the header lines, the log's
// start on the condition's edge, rows, syncs and the eject request, the file
// handle against flags written from outside, and bad sticks (a folder that
// is a file, a read-only and a full stick on small tmpfs mounts) with what
// the unit says about them.
//
// The task's clock is the test's (Timer_7Je7r_SetClock); the stick is a
// folder and its report under the test's unit root, as the mount service
// leaves them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>
#include <string>
#include <sys/mount.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Timer_7Je7r.h"
#include "Timer_7Je7r_log.h"
#include "Timer_7Je7r_logfile.h"
#include "Timer_aUXrF.h"
#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "decode_fixture.h"
#include "eventhandler.h"
#include "interposed/sync_recorder.h"
#include "model_unit_fixture.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

uint32_T m_clock = 100000;
uint32_T testClock(void)
{
    return m_clock;
}

std::vector<std::string> Split(const std::string &text, char sep)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, sep))
        out.push_back(field);
    if (!text.empty() && text.back() == sep)
        out.push_back("");
    return out;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines = Split(text, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string Header(const uint8_T *text, size_t size)
{
    return std::string(reinterpret_cast<const char *>(text), size);
}

// The five header lines as the constant block holds them, in file order.
std::string HeaderBlock(void)
{
    const ConstParam_Torvyn_Kolvar_V5z &p = Torvyn_Kolvar_V5z_ConstP;
    return Header(p.Constant2_Value_h, sizeof p.Constant2_Value_h) +
           Header(p.Constant6_Value_e, sizeof p.Constant6_Value_e) +
           Header(p.Constant6_Value_i, sizeof p.Constant6_Value_i) +
           Header(p.Constant7_Value_f, sizeof p.Constant7_Value_f) +
           Header(p.Constant7_Value_i, sizeof p.Constant7_Value_i);
}

int OpenFds(void)
{
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    if (d == nullptr)
        return -1;
    while (readdir(d) != nullptr)
        ++n;
    closedir(d);
    return n;
}

std::string LogPath(uint32_T n)
{
    char name[64];
    snprintf(name, sizeof name, "/media/disk_sda1/Torvyn_v667_CAN_%08u.csv", n);
    return name;
}

class DataLog : public ModelUnitTest {
  public:
    const UnitRootDir &Root() const { return root; }
    void SetUp() override
    {
        ModelUnitTest::SetUp();
        Start();
        m_clock = 100000;
        m_prevClock = 0;
        Timer_7Je7r_SetClock(testClock);
        ASSERT_TRUE(EventHandlerIsUSBStickRemoved()) << "a stick of an earlier test";
    }
    void TearDown() override
    {
        Timer_7Je7r_LogStop();  // the writer closes the log's file
        if (m_mounted)
            umount2(root.File("/media/disk_sda1").c_str(), MNT_DETACH);
        Torvyn_Kolvar_V5z_B.Merge = nullptr;
        Timer_7Je7r_SetClock(nullptr);
        ModelUnitTest::TearDown();
    }

    // The program started anew on a root without stick files.
    void Restart(void)
    {
        TearDown();
        for (const char *path : {"/media/disk_sda1", "/usb-sticks", "/media/usbinfo.txt", "/app/event/script_command"})
            std::filesystem::remove_all(root.File(path));
        SetUp();
    }

    // The stick in as the mount service leaves it: its folder and report.
    void Insert(void)
    {
        mkdir(root.File("/media/disk_sda1").c_str(), 0755);
        root.Write("/media/usbinfo.txt", "disk_sda1");
    }
    // Pulled: the folder goes (aside, as `unitsim usb remove` moves it).
    void Pull(void)
    {
        mkdir(root.File("/usb-sticks").c_str(), 0755);
        ASSERT_EQ(rename(root.File("/media/disk_sda1").c_str(), root.File("/usb-sticks/disk_sda1").c_str()), 0);
    }
    // A small tmpfs as the stick (size "size=16k"), read-only or not; false when
    // this machine refuses the mount.
    bool MountStick(bool isReadOnly, const char *size, std::string *why)
    {
        mkdir(root.File("/media/disk_sda1").c_str(), 0755);
        if (mount("tmpfs", root.File("/media/disk_sda1").c_str(), "tmpfs", isReadOnly ? MS_RDONLY : 0, size) != 0) {
            *why = strerror(errno);
            return false;
        }
        m_mounted = true;
        root.Write("/media/usbinfo.txt", "disk_sda1");
        return true;
    }

    // One run of the log's steps of the 5 ms task with the logging bit, then
    // `rows` runs of the 25 ms task; the clock moves on 10 ms. The log's
    // writer is waited for after each step and its report taken, so that
    // the file shows what the step asked.
    void Run(bool bit, int rows = 0)
    {
        Torvyn_Kolvar_V5z_B.Start_Log = bit ? 1 : 0;
        Timer_7Je7r_LogControl();
        Settle();
        Timer_7Je7r_LogSync(m_clock, m_prevClock);
        Settle();
        m_prevClock = m_clock;
        for (int i = 0; i < rows; ++i)
            Timer_aUXrF();
        Settle();
        m_clock += 10;
    }
    static void Settle(void) { ASSERT_TRUE(Timer_7Je7r_LogSettle(10000)) << "the log's writer is held up"; }
    // The eject asked: it goes on once the writer has closed the file.
    void Eject(bool bit)
    {
        RAMVariables.USER_Eject_Bool = 1;
        Run(bit);
        Run(bit);
    }
    // Room on the stick again: the header comes with the next sync.
    void RunUntilTheHeaderIsWhole(void)
    {
        int runs = 0;
        for (; runs < 100 && !RAMVariables.FileOpen_Success; ++runs)
            Run(true, 1);
        EXPECT_LE(runs, 52) << "the header comes with the next sync";
    }
    // A log started: a low run, then a high one.
    void StartLog(void)
    {
        Run(false);
        Run(true);
    }

    std::string Log(uint32_T n) { return root.Read(LogPath(n)); }
    bool LogExists(uint32_T n) { return root.Exists(LogPath(n)); }

    uint32_T m_prevClock = 0;
    bool m_mounted = false;
};

// Every field of a row that parses as a number, NAN or INF as the formatter
// writes them.
bool IsFormatted(const std::string &field)
{
    if (field == "NAN" || field == "-NAN" || field == "INF" || field == "-INF")
        return true;
    char *end = nullptr;
    strtod(field.c_str(), &end);
    const size_t dot = field.find('.');
    return !field.empty() && *end == '\0' && dot != std::string::npos && dot + 3 == field.size();
}

}  // namespace

TEST_F(DataLog, HeaderLinesAreBuiltFromTheColumnTable)
{
    const ConstParam_Torvyn_Kolvar_V5z &p = Torvyn_Kolvar_V5z_ConstP;
    const std::string l1 = Header(p.Constant2_Value_h, sizeof p.Constant2_Value_h);
    const std::string l2 = Header(p.Constant6_Value_e, sizeof p.Constant6_Value_e);
    const std::string l3 = Header(p.Constant6_Value_i, sizeof p.Constant6_Value_i);
    const std::string l4 = Header(p.Constant7_Value_f, sizeof p.Constant7_Value_f);
    const std::string l5 = Header(p.Constant7_Value_i, sizeof p.Constant7_Value_i);
    EXPECT_EQ(l1.size(), 16u);
    EXPECT_EQ(l2.size(), 3786u);
    EXPECT_EQ(l3.size(), 2404u);
    EXPECT_EQ(l4.size(), 981u);
    EXPECT_EQ(l5.size(), 810u);
    EXPECT_EQ(l1, "Interval (ms),1\n");
    for (const std::string *l : {&l2, &l3, &l4, &l5}) {
        ASSERT_EQ(l->back(), '\n');
        EXPECT_EQ(l->find('\n'), l->size() - 1) << "one line";
        EXPECT_EQ(l->find('\0'), std::string::npos);
    }
    const std::vector<std::string> names = Split(l2.substr(0, l2.size() - 1), ',');
    const std::vector<std::string> ranges = Split(l3.substr(0, l3.size() - 1), ',');
    const std::vector<std::string> values = Split(l4.substr(0, l4.size() - 1), ',');
    const std::vector<std::string> units = Split(l5.substr(0, l5.size() - 1), ',');
    for (const auto *f : {&names, &ranges, &values, &units})
        ASSERT_EQ(f->size(), 163u);
    EXPECT_EQ(names[0], "");
    EXPECT_EQ(names[1], "PCM1.P9.RPM");
    EXPECT_EQ(names[132], "PCM2.P145.Ref_Win_Int3");
    EXPECT_EQ(names[162], "PCM1.P26.ETC_Request_Final");
    EXPECT_EQ(ranges[0], "");
    EXPECT_EQ(ranges[1], "Range::0 10000");
    EXPECT_EQ(ranges[2], " Range::0 500");
    EXPECT_EQ(ranges[122], " Range::0 4294967295");
    EXPECT_EQ(ranges[162], " Range::0 100 ");
    for (size_t i = 1; i < 163; ++i) {
        EXPECT_EQ(ranges[i].find("Range::"), i == 1 ? 0u : 1u) << "column " << i + 1;
        EXPECT_EQ(values[i], "Value");
        EXPECT_EQ(names[i], Timer_aUXrF_ColumnName((unsigned)i - 1));
    }
    EXPECT_EQ(values[0], "DateTime");
    EXPECT_EQ(units[0], "seconds");
    EXPECT_EQ(units[1], "RPM");
    EXPECT_EQ(units[86], "GM_SEC");
    EXPECT_EQ(units[162], "%");
}

TEST_F(DataLog, ALogStartsOnTheEdgeWithItsHeaderAndWritesRows)
{
    Insert();
    testing::internal::CaptureStdout();
    Run(true, 1);
    Run(true, 1);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Log: the stick is in and the logging bit on from the start: no log until the stick is pulled and put "
              "back or the bit goes off and on\n")
        << "said once";
    EXPECT_FALSE(LogExists(1)) << "a condition already true at the first run starts nothing";
    EXPECT_EQ(RAMVariables.LoggingActive, 0);
    Run(false, 1);
    Run(true, 0);
    ASSERT_TRUE(LogExists(1));
    EXPECT_EQ(EEVariables_RAMShadow.LogNumber, 1u);
    EXPECT_EQ(RAMVariables.FileOpen_Success, 1);
    EXPECT_EQ(RAMVariables.LoggingActive, 1);
    EXPECT_EQ(RAMVariables.FileOpen, 1);
    EXPECT_STREQ(Timer_7Je7r_LogName(), "disk_sda1/Torvyn_v667_CAN_00000001.csv");
    EXPECT_EQ(Log(1), HeaderBlock()) << "the whole header, synced";

    Torvyn_Kolvar_V5z_B.RPM = 3000.0;
    Torvyn_Kolvar_V5z_B.MAP_p = 101;
    Torvyn_Kolvar_V5z_B.MIL = 1;
    Torvyn_Kolvar_V5z_B.ETC_Request_Final = -0.004;
    m_clock = 12340;
    Run(true, 3);
    EXPECT_EQ(RAMVariables.FrameCnt, 3u);
    const std::vector<std::string> lines = Lines(Log(1));
    ASSERT_EQ(lines.size(), 8u);
    for (int i = 5; i < 8; ++i) {
        const std::vector<std::string> f = Split(lines[i], ',');
        ASSERT_EQ(f.size(), 163u);
        EXPECT_EQ(f[0], "2000-01-01::00:00:12.340");
        EXPECT_EQ(f[1], "3000.00");
        EXPECT_EQ(f[2], "101.00");
        EXPECT_EQ(f[65], "1.00") << "MIL";
        EXPECT_EQ(f[162], "-0.00");
    }
}

// The Part's edge cases: each scenario on a stick that is in.
TEST_F(DataLog, EdgeCases)
{
    struct Case {
        const char *what;
        std::function<void(DataLog &)> run;
    };
    const Case cases[] = {
        {"condition true at the first run: no log until it was false once",
         [](DataLog &t) {
             t.Insert();
             t.Run(true, 1);
             t.Run(true, 1);
             EXPECT_EQ(EEVariables_RAMShadow.LogNumber, 0u);
             EXPECT_EQ(RAMVariables.FrameCnt, 0u);
             t.Run(false);
             t.Run(true, 1);
             EXPECT_TRUE(t.LogExists(1));
             EXPECT_EQ(RAMVariables.FrameCnt, 1u);
         }},
        {"the bit without a stick, then the stick while the bit stays set",
         [](DataLog &t) {
             t.Run(false);
             t.Run(true, 1);
             t.Run(true, 1);
             EXPECT_EQ(EEVariables_RAMShadow.LogNumber, 0u);
             EXPECT_EQ(Torvyn_Kolvar_V5z_B.LogicalOperator, 0);
             t.Insert();
             t.Run(true, 1);
             EXPECT_TRUE(t.LogExists(1));
             EXPECT_EQ(RAMVariables.FrameCnt, 1u);
         }},
        {"log number 4294967295: the next is 0",
         [](DataLog &t) {
             t.Insert();
             EEVariables_RAMShadow.LogNumber = 4294967295u;
             t.StartLog();
             EXPECT_EQ(EEVariables_RAMShadow.LogNumber, 0u);
             EXPECT_STREQ(Timer_7Je7r_LogName(), "disk_sda1/Torvyn_v667_CAN_00000000.csv");
             EXPECT_TRUE(t.LogExists(0));
         }},
        {"a number above 99999999 prints with more digits",
         [](DataLog &t) {
             t.Insert();
             EEVariables_RAMShadow.LogNumber = 123456788u;
             t.StartLog();
             EXPECT_STREQ(Timer_7Je7r_LogName(), "disk_sda1/Torvyn_v667_CAN_123456789.csv");
         }},
        {"an existing file gets a second header block after its content",
         [](DataLog &t) {
             t.Insert();
             t.Root().Write(LogPath(1), "old,content\n");
             t.StartLog();
             EXPECT_EQ(t.Log(1), "old,content\n" + HeaderBlock());
             EXPECT_EQ(RAMVariables.FileOpen_Success, 1);
         }},
        {"an existing file cut inside a row (a power cut): the header starts a line of its own",
         [](DataLog &t) {
             t.Insert();
             const std::string torn = HeaderBlock() + "2000-01-01::00:00:00.020,1,2";
             t.Root().Write(LogPath(1), torn);
             t.StartLog();
             const std::string text = t.Log(1);
             EXPECT_EQ(text.substr(torn.size() - 6, 20), "20,1,2\nInterval (ms)") << "where the old row ends";
             EXPECT_TRUE(text == torn + "\n" + HeaderBlock()) << text.size() << " bytes";
             t.Run(true, 1);
             const std::vector<std::string> lines = Lines(t.Log(1));
             ASSERT_EQ(lines.size(), 12u);
             EXPECT_EQ(lines[6], "Interval (ms),1");
             EXPECT_EQ(Split(lines[11], ',').size(), 163u);
         }},
        {"a header cut off by a kill at the end of a reused log: cut back, the earlier rows stay",
         [](DataLog &t) {
             t.Insert();
             const std::string header = HeaderBlock();
             const std::string earlier = header + "2000-01-01::00:00:00.020,1,2\n";
             const size_t twoLines = header.find('\n', header.find('\n') + 1) + 1;
             for (const std::string &fragment :
                  {std::string("Interval (ms),1\n"), header.substr(0, twoLines), header.substr(0, twoLines + 40),
                   header.substr(0, header.size() - 1)}) {
                 SCOPED_TRACE(fragment.size());
                 t.Root().Write(LogPath(EEVariables_RAMShadow.LogNumber + 1), earlier + fragment);
                 t.StartLog();
                 const std::string text = t.Log(EEVariables_RAMShadow.LogNumber);
                 EXPECT_TRUE(text == earlier + header) << text.size() << " bytes, " << earlier.size() + header.size()
                                                       << " expected";
             }
             t.Root().Write(LogPath(9), "Interval (ms),1\n");
             EEVariables_RAMShadow.LogNumber = 8;
             t.StartLog();
             EXPECT_EQ(t.Log(9), header) << "a fragment alone in the file";
             t.Root().Write(LogPath(10), header);
             t.StartLog();
             EXPECT_EQ(t.Log(10), header + header) << "a whole header stays";
         }},
        {"an existing empty file: the header alone",
         [](DataLog &t) {
             t.Insert();
             t.Root().Write(LogPath(1), "");
             t.StartLog();
             EXPECT_EQ(t.Log(1), HeaderBlock());
         }},
        {"the bit falling: rows pause, the file stays open, syncs go on",
         [](DataLog &t) {
             t.Insert();
             t.StartLog();
             t.Run(true, 1);
             const uint32_T syncs = RAMVariables.SyncCount;
             for (int i = 0; i < 120; ++i)
                 t.Run(false, 1);  // 1.2 s
             EXPECT_EQ(RAMVariables.FrameCnt, 1u);
             EXPECT_EQ(RAMVariables.LoggingActive, 1);
             EXPECT_NE(Torvyn_Kolvar_V5z_B.Merge, nullptr);
             EXPECT_EQ(RAMVariables.SyncCount, syncs + 2) << "every 500 ms";
             EXPECT_EQ(Lines(t.Log(1)).size(), 6u);
         }},
        {"rising again starts a new log; the first file is closed first",
         [](DataLog &t) {
             t.Insert();
             t.StartLog();
             const int fds = OpenFds();
             t.Run(true, 1);
             t.StartLog();
             t.Run(true, 2);
             EXPECT_EQ(OpenFds(), fds);
             EXPECT_EQ(Lines(t.Log(1)).size(), 6u);
             EXPECT_EQ(Lines(t.Log(2)).size(), 7u);
         }},
        {"the uptime going back (its wrap) forces a sync",
         [](DataLog &t) {
             t.Insert();
             m_clock = 4294967000u;
             t.StartLog();
             t.Run(true);  // a sync now and then, as the log began
             const uint32_T syncs = RAMVariables.SyncCount, attempts = RAMVariables.SyncAttempts;
             t.Run(true);
             EXPECT_EQ(RAMVariables.SyncAttempts, attempts) << "20 ms since the last sync";
             m_clock = 5;  // wrapped
             t.Run(true);
             EXPECT_EQ(RAMVariables.SyncAttempts, attempts + 1);
             EXPECT_EQ(RAMVariables.SyncCount, syncs + 1);
             EXPECT_EQ(RAMVariables.LastSync, 5u);
         }},
        {"an uptime of 1 d 1 h 1 min 1 s 1 ms",
         [](DataLog &t) {
             t.Insert();
             t.StartLog();
             m_clock = 90061001u;
             t.Run(true, 1);
             const std::vector<std::string> lines = Lines(t.Log(1));
             ASSERT_EQ(lines.size(), 6u);
             EXPECT_EQ(lines[5].substr(0, 25), "2000-01-02::01:01:01.001,");
         }},
        {"the largest uptime: day 50, and 0 is day 1 again",
         [](DataLog &t) {
             char stamp[TIMER_AUXRF_STAMP_SIZE];
             Timer_aUXrF_FormatStamp(4294967295u, stamp, sizeof stamp - 1);
             EXPECT_STREQ(stamp, "2000-01-50::17:02:47.295");
             Timer_aUXrF_FormatStamp(0, stamp, sizeof stamp - 1);
             EXPECT_STREQ(stamp, "2000-01-01::00:00:00.000");
             (void)t;
         }},
        {"unsigned members print exactly; a NaN prints NAN",
         [](DataLog &t) {
             t.Insert();
             t.StartLog();
             Torvyn_Kolvar_V5z_B.Knk_Win_Int1 = 65535;
             Torvyn_Kolvar_V5z_B.RPM = std::numeric_limits<real_T>::quiet_NaN();
             t.Run(true, 1);
             const std::vector<std::string> f = Split(Lines(t.Log(1))[5], ',');
             EXPECT_EQ(f[1], "NAN");
             EXPECT_EQ(f[122], "65535.00");
         }},
        {"an eject with no file open still asks the stick to eject",
         [](DataLog &t) {
             t.Insert();
             RAMVariables.USER_Eject_Bool = 1;
             t.Run(false);
             EXPECT_EQ(t.Root().Read("/app/event/script_command"), "USBSTICK_EJECT");
             EXPECT_EQ(RAMVariables.LoggingActive, 0);
             EXPECT_EQ(RAMVariables.USER_Eject_Bool, 0) << "taken";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        c.run(*this);
    }
}

TEST_F(DataLog, TheValuesOfARowAreTheBlockOutputsOfThatRun)
{
    // fixed CAN input through the whole 5 ms task: the logging bit of 0x109
    // and values in a few messages
    DecodeFrame(0x109, {0x00, 0x28, 0x40, 0x00, 0x00, 0x5A, 0x00, 0x64});
    DecodeFrame(0x108, {0x0B, 0xB8, 0x00, 0x65, 0x32, 0x0F, 0xA0, 0x12});
    DecodeFrame(0x148, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    DecodeFrame(0x147, {0x00, 0x01, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78});
    Insert();
    Timer_7Je7r();
    DecodeFrame(0x109, {0x80, 0x28, 0x40, 0x00, 0x00, 0x5A, 0x00, 0x64});
    Timer_7Je7r();
    Settle();
    ASSERT_EQ(RAMVariables.LoggingActive, 1);
    m_clock += 20;
    Timer_7Je7r();
    Timer_aUXrF();
    Settle();
    const std::vector<std::string> lines = Lines(Log(1));
    ASSERT_EQ(lines.size(), 6u);
    const std::vector<std::string> f = Split(lines[5], ',');
    ASSERT_EQ(f.size(), 163u);
    for (unsigned i = 0; i < TIMER_AUXRF_COLUMNS; ++i) {
        char want[400];
        snprintf(want, sizeof want, "%0.2F", Timer_aUXrF_ColumnValue(i));
        EXPECT_EQ(f[i + 1], want) << Timer_aUXrF_ColumnName(i);
    }
    const B_T &b = Torvyn_Kolvar_V5z_B;
    EXPECT_NE(b.RPM, 0.0) << "the frames reached the block outputs";
    char rpm[64];
    snprintf(rpm, sizeof rpm, "%0.2F", b.RPM);
    EXPECT_EQ(f[1], rpm);
    EXPECT_EQ(f[136], "2.00") << "Ref_Win_Int7 of 0x147, its low 16 bits";
}

// Bad input: every real column NaN, +-infinity, +-1e300 or -DBL_MAX, every
// integer column at its largest: the row stays one whole line.
TEST_F(DataLog, RowsOfExtremeValuesStayWholeLines)
{
    const real_T values[] = {std::numeric_limits<real_T>::quiet_NaN(), INFINITY, -INFINITY, 1e300, -1e300, -DBL_MAX};
    Insert();
    StartLog();
    for (real_T v : values) {
#define TORVYN_SET_REAL(name) Torvyn_Kolvar_V5z_B.name = v;
        TORVYN_B_REAL_MEMBERS(TORVYN_SET_REAL)
#undef TORVYN_SET_REAL
#define TORVYN_SET_MAX(name) Torvyn_Kolvar_V5z_B.name = std::numeric_limits<decltype(Torvyn_Kolvar_V5z_B.name)>::max();
        TORVYN_B_UINT16_MEMBERS(TORVYN_SET_MAX)
        TORVYN_B_UINT8_MEMBERS(TORVYN_SET_MAX)
        TORVYN_B_BOOLEAN_MEMBERS(TORVYN_SET_MAX)
#undef TORVYN_SET_MAX
        Torvyn_Kolvar_V5z_B.Start_Log = 1;  // 255 is set too
        Run(true, 1);
    }
    const std::vector<std::string> lines = Lines(Log(1));
    ASSERT_EQ(lines.size(), 5u + std::size(values));
    for (size_t k = 0; k < std::size(values); ++k) {
        SCOPED_TRACE(values[k]);
        const std::vector<std::string> f = Split(lines[5 + k], ',');
        ASSERT_EQ(f.size(), 163u);
        for (size_t i = 1; i < f.size(); ++i)
            EXPECT_TRUE(IsFormatted(f[i])) << "column " << i + 1 << ": " << f[i].substr(0, 20);
        EXPECT_EQ(f[3], "255.00") << "TPS uint8";
        EXPECT_EQ(f[65], "255.00") << "MIL boolean";
    }
    EXPECT_EQ(Split(lines[5], ',')[1], "NAN");
    EXPECT_EQ(Split(lines[6], ',')[1], "INF");
    EXPECT_EQ(Split(lines[7], ',')[1], "-INF");
    EXPECT_EQ(lines.back().size() + 1, TIMER_AUXRF_ROW_CHARS) << "-DBL_MAX: the widest row, whole";
    const std::string text = Log(1);
    EXPECT_EQ(text.back(), '\n');

    char small[100];
    const size_t n = Timer_aUXrF_FormatRow(0, small, sizeof small);
    EXPECT_EQ(n, 25u) << "the time stamp; no -DBL_MAX field fits";
    EXPECT_STREQ(small, "2000-01-01::00:00:00.000\n");
}

// A new log's name outlasts a power cut: its folder is synced once after the
// file is made, a sync that covers the new name; the file is data (0644).
TEST_F(DataLog, ANewLogsFolderIsSyncedAfterTheFileIsMade)
{
    Insert();
    char folder[PATH_MAX];
    ASSERT_NE(realpath(root.File("/media/disk_sda1").c_str(), folder), nullptr);
    const mode_t mask = umask(0);
    SyncRecordStart();
    StartLog();
    const std::vector<SyncCall> calls = SyncRecordStop();
    umask(mask);
    ASSERT_EQ(RAMVariables.FileOpen_Success, 1);
    std::vector<SyncCall> ofFolder;
    for (const SyncCall &c : calls)
        if (c.path == folder)
            ofFolder.push_back(c);
    ASSERT_EQ(ofFolder.size(), 1u) << calls.size() << " syncs in all";
    EXPECT_FALSE(ofFolder[0].isData) << "fsync, not fdatasync";
    EXPECT_EQ(ofFolder[0].entries, std::vector<std::string>{"Torvyn_v667_CAN_00000001.csv"})
        << "the sync came after the file was made";
    struct stat st;
    ASSERT_EQ(stat(root.File(LogPath(1)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "made under umask 0";
}

// A folder whose sync fails: the logs start all the same, and it is said
// once, not for every log, until a sync works again.
TEST_F(DataLog, AFailingFolderSyncIsSaidOnce)
{
    Insert();
    char folder[PATH_MAX];
    ASSERT_NE(realpath(root.File("/media/disk_sda1").c_str(), folder), nullptr);
    SyncFailPath(folder, EIO);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        StartLog();
    SyncFailPath("", 0);
    StartLog();  // works: the next failure is said again
    SyncFailPath(folder, EIO);
    StartLog();
    SyncFailPath("", 0);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string said = "Log: /media/disk_sda1 not synced (Input/output error): a power cut may take the new log "
                             "disk_sda1/Torvyn_v667_CAN_0000000";
    EXPECT_EQ(out.find(said + "1.csv"), 0u) << out;
    EXPECT_NE(out.find(said + "5.csv"), std::string::npos) << out;
    size_t n = 0;
    for (size_t at = out.find("Log: "); at != std::string::npos; at = out.find("Log: ", at + 1))
        ++n;
    EXPECT_EQ(n, 2u) << out;
    for (uint32_T i = 1; i <= 5; ++i)
        EXPECT_EQ(Log(i), HeaderBlock()) << "log " << i;
}

// A failed folder sync of a new log is tried again with the log's syncs
// (every 500 ms) until one works, and then no more; it is said once.
TEST_F(DataLog, AFailedFolderSyncIsTriedAgainWithTheLogsSyncs)
{
    Insert();
    char folder[PATH_MAX];
    ASSERT_NE(realpath(root.File("/media/disk_sda1").c_str(), folder), nullptr);
    const auto folderSyncs = [&folder](const std::vector<SyncCall> &calls) {
        std::vector<SyncCall> of;
        for (const SyncCall &c : calls)
            if (c.path == folder && !c.isData)
                of.push_back(c);
        return of;
    };
    const struct {
        const char *what;
        int failures;
    } cases[] = {{"one failure", 1}, {"failing for a second", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Insert();
        testing::internal::CaptureStdout();
        SyncFailPath(folder, EIO, c.failures);
        SyncRecordStart();
        StartLog();
        for (int i = 0; i < 100; ++i)
            Run(true, 1);  // 1 s
        SyncFailPath("", 0);
        const size_t whileFailing = folderSyncs(SyncRecordSoFar()).size();
        for (int i = 0; i < 100; ++i)
            Run(true, 1);
        const std::vector<SyncCall> calls = folderSyncs(SyncRecordStop());
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();

        if (c.failures > 0)
            EXPECT_EQ(whileFailing, 2u) << "the failed one and the one after it, then no more";
        else
            EXPECT_GE(whileFailing, 3u) << "tried again every 500 ms";
        EXPECT_EQ(calls.size(), c.failures > 0 ? 2u : whileFailing + 1) << "none after one worked";
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().entries, std::vector<std::string>{"Torvyn_v667_CAN_00000001.csv"});
        EXPECT_EQ(out, "Log: /media/disk_sda1 not synced (Input/output error): a power cut may take the new log "
                       "disk_sda1/Torvyn_v667_CAN_00000001.csv\n");
        EXPECT_EQ(Lines(Log(1)).size(), 5u + RAMVariables.FrameCnt) << "logged all the while";
    }
}

// The eject request is taken once: the next stick and the next log stay.
TEST_F(DataLog, EjectClosesTheLogAndIsTakenOnce)
{
    Insert();
    StartLog();
    Run(true, 2);
    const int open = OpenFds();
    testing::internal::CaptureStdout();
    RAMVariables.USER_Eject_Bool = 1;
    Run(true, 1);
    EXPECT_FALSE(root.Exists("/app/event/script_command")) << "asked once the writer closed the file";
    Run(true, 1);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Log: /media/disk_sda1/Torvyn_v667_CAN_00000001.csv closed for the eject\n");
    EXPECT_EQ(OpenFds(), open - 1) << "the log's file closed";
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Merge, nullptr);
    EXPECT_EQ(RAMVariables.LoggingActive, 0);
    EXPECT_EQ(RAMVariables.FileOpen, 0);
    EXPECT_EQ(RAMVariables.USER_Eject_Bool, 0);
    EXPECT_EQ(root.Read("/app/event/script_command"), "USBSTICK_EJECT");
    EXPECT_EQ(RAMVariables.FrameCnt, 2u) << "no row after the eject";
    EXPECT_EQ(Lines(Log(1)).size(), 7u);

    // the service took the request; the stick is pulled and a new one comes
    root.Remove("/app/event/script_command");
    Pull();
    Run(false);
    Insert();
    Run(true, 1);
    ASSERT_TRUE(LogExists(2)) << "the next log starts";
    EXPECT_EQ(RAMVariables.LoggingActive, 1);
    EXPECT_FALSE(root.Exists("/app/event/script_command")) << "the new stick is not ejected by itself";
    EXPECT_TRUE(EventHandlerIsUSBStickInserted());
}

TEST_F(DataLog, AnEjectThatCannotBeAskedIsTriedAgain)
{
    Insert();
    StartLog();
    // the event folder a file: the command cannot be written
    ASSERT_EQ(rmdir(root.File("/app/event").c_str()), 0);
    root.Write("/app/event", "");
    RAMVariables.USER_Eject_Bool = 1;
    Run(true);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Merge, nullptr) << "closed all the same";
    EXPECT_EQ(RAMVariables.USER_Eject_Bool, 1) << "kept for the next run";
    EXPECT_TRUE(EventHandlerIsUSBStickInserted());
    Run(true);
    EXPECT_EQ(RAMVariables.USER_Eject_Bool, 1);
    root.Remove("/app/event");
    mkdir(root.File("/app/event").c_str(), 0755);
    Run(true);
    EXPECT_EQ(RAMVariables.USER_Eject_Bool, 0);
    EXPECT_EQ(root.Read("/app/event/script_command"), "USBSTICK_EJECT");
    EXPECT_FALSE(EventHandlerIsUSBStickInserted());
}

// Flags written over XCP never make the unit touch a file that is not open.
TEST_F(DataLog, TheFileHandleDecidesWhatIsOpen)
{
    Insert();
    const int fds = OpenFds();
    // no log: flags set from outside
    RAMVariables.LoggingActive = 1;
    RAMVariables.FileOpen = 1;
    RAMVariables.LastSync = 0;
    Run(false);
    Run(true, 2);  // starts a log
    ASSERT_NE(Torvyn_Kolvar_V5z_B.Merge, nullptr);
    EXPECT_EQ(OpenFds(), fds + 1);

    // the flags cleared from outside: the open file is still closed by the
    // next start and by the eject
    RAMVariables.FileOpen = 0;
    Run(false);
    Run(true);
    EXPECT_EQ(OpenFds(), fds + 1) << "the first log's file was closed";
    RAMVariables.FileOpen = 0;
    RAMVariables.USER_Eject_Bool = 1;
    Run(false);
    EXPECT_EQ(OpenFds(), fds);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Merge, nullptr);

    // no file: logging and open flags set again, a due sync, an eject
    const uint32_T frames = RAMVariables.FrameCnt, attempts = RAMVariables.SyncAttempts;
    RAMVariables.LoggingActive = 1;
    RAMVariables.FileOpen = 1;
    Torvyn_Kolvar_V5z_B.LogicalOperator = 1;
    Torvyn_Kolvar_V5z_B.Start_Log = 1;
    Timer_aUXrF();
    m_clock += 1000;
    Timer_7Je7r_LogSync(m_clock, m_clock - 10);
    EXPECT_EQ(RAMVariables.FrameCnt, frames) << "no row without a file";
    EXPECT_EQ(RAMVariables.SyncAttempts, attempts) << "no sync attempt without a file";
    RAMVariables.USER_Eject_Bool = 1;
    Run(false);
    EXPECT_EQ(OpenFds(), fds);
    EXPECT_EQ(RAMVariables.FileOpen, 0);
}

TEST_F(DataLog, AFileWhoseSeekFailsIsClosedAndTheStartFails)
{
    Insert();
    // a FIFO of the log's name opens with "r+" but cannot seek
    ASSERT_EQ(mkfifo(root.File(LogPath(1)).c_str(), 0644), 0);
    const int fds = OpenFds();
    StartLog();
    EXPECT_EQ(OpenFds(), fds);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Merge, nullptr);
    EXPECT_EQ(RAMVariables.FileOpen_Success, 0);
    EXPECT_EQ(RAMVariables.LoggingActive, 0);
    EXPECT_EQ(RAMVariables.FileOpen, 0);
    EXPECT_EQ(EEVariables_RAMShadow.LogNumber, 1u) << "the number is used up";
    Run(true, 1);
    EXPECT_EQ(RAMVariables.FrameCnt, 0u);
    StartLog();
    EXPECT_EQ(RAMVariables.FileOpen_Success, 1) << "the next number";
    EXPECT_TRUE(LogExists(2));
}

TEST_F(DataLog, APulledStickStopsTheRowsAndTheNextEdgeLogsAgain)
{
    Insert();
    StartLog();
    Run(true, 3);
    Pull();
    for (int i = 0; i < 60; ++i)
        Run(true, 1);
    EXPECT_EQ(RAMVariables.FrameCnt, 3u) << "no rows while the stick is away";
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.LogicalOperator, 0);
    Insert();  // the files come back with it
    Run(true, 2);
    EXPECT_TRUE(LogExists(2)) << "a new log with the next number";
    // the first file went with the pulled stick
    const std::vector<std::string> lines = Lines(root.Read("/usb-sticks/disk_sda1/Torvyn_v667_CAN_00000001.csv"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(Split(lines.back(), ',').size(), 163u) << "the first file ends with a whole row";
    EXPECT_EQ(Lines(Log(2)).size(), 7u);
}

// A stick folder that is a file, a read-only and a full stick: nothing
// crashes, the log number advances, the settings stay.
TEST_F(DataLog, BadSticks)
{
    testing::internal::CaptureStdout();
    // the stick's folder a file
    root.Write("/media/disk_sda1", "not a folder");
    EEVariables_RAMShadow.USER_PROFILE = 2;
    Run(false);
    root.Write("/media/usbinfo.txt", "disk_sda1");  // read in the run the bit is high
    Run(true);
    EXPECT_EQ(RAMVariables.FileOpen_Success, 0);
    EXPECT_EQ(RAMVariables.LoggingActive, 0);
    EXPECT_EQ(EEVariables_RAMShadow.LogNumber, 1u);
    EXPECT_EQ(root.Read("/media/disk_sda1"), "not a folder");
    Run(true, 2);
    EXPECT_EQ(RAMVariables.FrameCnt, 0u);
    root.Remove("/media/disk_sda1");
    Run(false);

    std::string why;
    if (!MountStick(true, "size=64k", &why)) {
        testing::internal::GetCapturedStdout();
        GTEST_SKIP() << "a tmpfs cannot be mounted here (" << why
                     << "): the read-only and the full stick are not tried";
    }
    Run(false);
    Run(true, 2);
    EXPECT_EQ(RAMVariables.FileOpen_Success, 0) << "read-only";
    EXPECT_EQ(EEVariables_RAMShadow.LogNumber, 2u);
    EXPECT_EQ(RAMVariables.FrameCnt, 0u);
    ASSERT_EQ(umount2(root.File("/media/disk_sda1").c_str(), 0), 0);
    m_mounted = false;
    Run(false);

    ASSERT_TRUE(MountStick(false, "size=16k", &why)) << why;
    Run(false);
    Run(true);
    EXPECT_EQ(RAMVariables.FileOpen_Success, 1) << "the header fits";
    for (int i = 0; i < 40; ++i)
        Run(true, 1);  // about 40 kB of rows on 16 kB
    EXPECT_EQ(RAMVariables.FrameCnt, 40u) << "rows counted all the same";
    EXPECT_EQ(RAMVariables.LoggingActive, 1);
    EXPECT_EQ(EEVariables_RAMShadow.LogNumber, 3u);
    EXPECT_EQ(EEVariables_RAMShadow.USER_PROFILE, 2) << "settings untouched";
    const std::string full = Log(3);
    EXPECT_LE(full.size(), 16384u);
    EXPECT_EQ(full.compare(0, HeaderBlock().size(), HeaderBlock()), 0);
    const size_t dropped = 40 - (Lines(full).size() - 5);
    EXPECT_GT(dropped, 0u);
    RAMVariables.USER_Eject_Bool = 1;
    Run(false);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Merge, nullptr);

    // each said once, with the file and the reason; the full stick's count
    // when its log ends
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string log = "Log: /media/disk_sda1/Torvyn_v667_CAN_0000000";
    EXPECT_EQ(Lines(out), (std::vector<std::string>{
                              log + "1.csv not opened (Not a directory): no log, its number is used up",
                              log + "2.csv not opened (Read-only file system): no log, its number is used up",
                              log + "3.csv row not written (No space left on device): the rows that do not fit "
                                    "are dropped and counted",
                              log + "3.csv closed, " + std::to_string(dropped) + " rows dropped",
                          }));
}

// What stands at the next log's name, no file of its own, is said with the
// file; the number is used up and the next log starts.
TEST_F(DataLog, WhatStandsAtTheNameOfALogThatCannotStartIsSaid)
{
    const struct {
        const char *kind;
        std::function<int(const std::string &)> make;
    } cases[] = {
        {"a FIFO", [](const std::string &path) { return mkfifo(path.c_str(), 0644); }},
        {"a symbolic link", [](const std::string &path) { return symlink("/etc/hostname", path.c_str()); }},
        {"a symbolic link", [](const std::string &path) { return symlink("nowhere.csv", path.c_str()); }},
        {"a folder", [](const std::string &path) { return mkdir(path.c_str(), 0755); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        Restart();
        Insert();
        ASSERT_EQ(c.make(root.File(LogPath(1))), 0) << strerror(errno);
        testing::internal::CaptureStdout();
        StartLog();
        const uint8_T first = RAMVariables.FileOpen_Success;
        StartLog();
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(first, 0);
        EXPECT_EQ(out, "Log: /media/disk_sda1/Torvyn_v667_CAN_00000001.csv not opened (it is " + std::string(c.kind) +
                           "): no log, its number is used up\n");
        EXPECT_EQ(RAMVariables.FileOpen_Success, 1);
        EXPECT_EQ(Log(2), HeaderBlock());
    }
}

// A stick with room for no header or a part of it: the log is not open
// (no row goes in, FileOpen_Success 0), the file holds no part of a header,
// and it is said once a log. Once there is room the header is written whole
// with the next sync, and the rows follow it. A tmpfs of the size given,
// filled but for the room by a filler file.
TEST_F(DataLog, ALogWhoseHeaderDoesNotFitTakesNoRowsUntilItIsWhole)
{
    const struct {
        const char *what, *size;
        size_t filler;
    } cases[] = {
        {"no room at all", "size=16k", 14336},
        {"room for the first two header lines", "size=32k", 28672},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        std::string why;
        if (!MountStick(false, c.size, &why))
            GTEST_SKIP() << "a tmpfs cannot be mounted here (" << why << ")";
        root.Write("/media/disk_sda1/filler", std::string(c.filler, 'x'));
        ASSERT_EQ(root.Read("/media/disk_sda1/filler").size(), c.filler);
        testing::internal::CaptureStdout();
        StartLog();
        EXPECT_EQ(RAMVariables.FileOpen_Success, 0);
        for (int i = 0; i < 60; ++i)
            Run(true, 1);  // tried again with the syncs
        EXPECT_EQ(RAMVariables.FileOpen_Success, 0);
        EXPECT_EQ(RAMVariables.LoggingActive, 0);
        EXPECT_EQ(RAMVariables.FrameCnt, 0u) << "no rows";
        EXPECT_EQ(Log(1), "") << "no part of a header";
        StartLog();  // the next edge, still no room
        EXPECT_EQ(RAMVariables.FileOpen_Success, 0);
        Run(true, 1);

        root.Remove("/media/disk_sda1/filler");
        RunUntilTheHeaderIsWhole();
        Run(true, 2);
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();

        EXPECT_EQ(RAMVariables.FileOpen_Success, 1);
        EXPECT_EQ(Log(1), "");
        const std::string text = Log(2);
        ASSERT_EQ(text.compare(0, HeaderBlock().size(), HeaderBlock()), 0) << text.substr(0, 40);
        const std::vector<std::string> lines = Lines(text);
        EXPECT_EQ(lines.size(), 5u + RAMVariables.FrameCnt);
        EXPECT_GE(RAMVariables.FrameCnt, 2u);
        for (size_t i = 5; i < lines.size(); ++i)
            EXPECT_EQ(Split(lines[i], ',').size(), 163u) << "line " << i + 1;
        const std::string said =
            " header not written (No space left on device): tried again every 0.5 s, no rows until it is whole";
        EXPECT_EQ(Lines(out), (std::vector<std::string>{
                                  "Log: /media/disk_sda1/Torvyn_v667_CAN_00000001.csv" + said,
                                  "Log: /media/disk_sda1/Torvyn_v667_CAN_00000002.csv" + said,
                              }));
    }
}

// After a whole log, each start counts on its own: a log whose header does
// not fit reads FileOpen_Success 0, takes no row even with LoggingActive
// written 1 over XCP, and gets its header once there is room; a log that
// does not open reads 0 too. A tmpfs of 32 kB, filled by a filler file.
TEST_F(DataLog, AfterAWholeLogTheNextLogsOwnHeaderDecides)
{
    std::string why;
    if (!MountStick(false, "size=32k", &why))
        GTEST_SKIP() << "a tmpfs cannot be mounted here (" << why << ")";
    StartLog();
    Run(true, 2);
    ASSERT_EQ(RAMVariables.FileOpen_Success, 1);
    ASSERT_EQ(Lines(Log(1)).size(), 7u);
    ASSERT_LE(Log(1).size(), 12288u);

    root.Write("/media/disk_sda1/filler", std::string(20480, 'x'));  // the rest of the stick
    ASSERT_EQ(root.Read("/media/disk_sda1/filler").size(), 20480u);
    testing::internal::CaptureStdout();
    StartLog();
    EXPECT_EQ(RAMVariables.FileOpen_Success, 0) << "the header of log 2 does not fit";
    EXPECT_EQ(RAMVariables.LoggingActive, 0);
    const uint32_T frames = RAMVariables.FrameCnt;
    for (int i = 0; i < 3; ++i)
        Run(true, 1);
    RAMVariables.LoggingActive = 1;  // written over XCP
    for (int i = 0; i < 3; ++i)
        Run(true, 1);
    EXPECT_EQ(RAMVariables.FrameCnt, frames) << "no row without a whole header";
    EXPECT_EQ(Log(2), "");
    RAMVariables.LoggingActive = 0;

    root.Remove("/media/disk_sda1/filler");
    RunUntilTheHeaderIsWhole();
    Run(true, 2);
    fflush(stdout);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(RAMVariables.FileOpen_Success, 1);
    const std::string text = Log(2);
    EXPECT_EQ(text.compare(0, HeaderBlock().size(), HeaderBlock()), 0) << text.substr(0, 40);
    EXPECT_EQ(Lines(text).size(), 5u + RAMVariables.FrameCnt - frames);

    // a FIFO at the next name: the start fails
    ASSERT_EQ(mkfifo(root.File(LogPath(3)).c_str(), 0644), 0);
    testing::internal::CaptureStdout();
    StartLog();
    fflush(stdout);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(RAMVariables.FileOpen_Success, 0) << "log 3 did not open";
}

// A sync that keeps failing (the stick pulled without an eject) is tried as
// seldom as one that works: at most every 500 ms.
TEST_F(DataLog, AFailingSyncIsTriedAtMostTwiceASecond)
{
    Insert();
    StartLog();  // with a sync, 10 ms ago
    Run(true);
    const uint32_T syncs = RAMVariables.SyncCount, lastSync = RAMVariables.LastSync;
    const uint32_T attempts = RAMVariables.SyncAttempts;
    // the stream's descriptor a pipe, where fdatasync fails
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    ASSERT_GE(dup2(pipeFds[1], fileno(Torvyn_Kolvar_V5z_B.Merge)), 0);
    for (int i = 0; i < 199; ++i)
        Run(true);  // 2 s
    EXPECT_EQ(RAMVariables.SyncAttempts - attempts, 3u) << "510, 1020 and 1530 ms after the last";
    EXPECT_EQ(RAMVariables.SyncCount, syncs) << "none worked";
    EXPECT_EQ(RAMVariables.LastSync, lastSync) << "the last sync that worked";
    m_clock -= 100;
    Run(true);
    EXPECT_EQ(RAMVariables.SyncAttempts - attempts, 4u) << "the clock going back forces one all the same";
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// A stick that fills up cuts a line short: the file goes back to its last
// whole line, and once there is space again every line is whole. The stick
// is a tmpfs of 32 kB, a filler file takes what the case leaves free and
// goes after 30 rows. (A stick full within the header: the log is not open,
// ALogWhoseHeaderDoesNotFitTakesNoRowsUntilItIsWhole.)
TEST_F(DataLog, AFullStickLeavesOnlyWholeLines)
{
    const std::string header = HeaderBlock();
    const struct {
        const char *what;
        size_t filler;          // bytes of the filler (whole 4 kB pages)
        size_t headerLines;     // of the five that fit whole
    } cases[] = {
        {"full in the rows", 16384, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        std::string why;
        if (!MountStick(false, "size=32k", &why))
            GTEST_SKIP() << "a tmpfs cannot be mounted here (" << why << ")";
        root.Write("/media/disk_sda1/filler", std::string(c.filler, 'x'));
        ASSERT_EQ(root.Read("/media/disk_sda1/filler").size(), c.filler);
        StartLog();
        for (int i = 0; i < 30; ++i)
            Run(true, 1);
        const size_t whileFull = Lines(Log(1)).size();
        root.Remove("/media/disk_sda1/filler");
        for (int i = 0; i < 10; ++i)
            Run(true, 1);

        const std::string text = Log(1);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        const std::vector<std::string> lines = Lines(text);
        EXPECT_LT(whileFull, c.headerLines + 30) << "the stick was full";
        EXPECT_EQ(lines.size(), whileFull + 10) << "every row after the space came back";
        ASSERT_GT(lines.size(), c.headerLines);
        std::string headerPart;
        for (size_t i = 0; i < c.headerLines; ++i)
            headerPart += lines[i] + "\n";
        EXPECT_EQ(headerPart, header.substr(0, headerPart.size()));
        for (size_t i = c.headerLines; i < lines.size(); ++i)
            EXPECT_EQ(Split(lines[i], ',').size(), 163u) << "line " << i + 1 << ": " << lines[i].substr(0, 30);
    }
}

namespace {

// Log 1 started with two rows, then its writer held in a sync (a stick
// that stops answering); false when it is not held.
bool LogAndHoldTheWriter(DataLog *test, uint32_T *clock)
{
    test->Insert();
    test->StartLog();
    test->Run(true, 2);
    char real[PATH_MAX];
    if (realpath(test->Root().File(LogPath(1)).c_str(), real) == nullptr)
        return false;
    SyncHoldPath(real);
    *clock += 1000;
    Timer_7Je7r_LogSync(*clock, *clock - 10);  // a sync is due
    return SyncWaitHeld(5000);
}

// The rows the 25 ms task makes while the writer is held.
void Rows(int n)
{
    for (int i = 0; i < n; ++i)
        Timer_aUXrF();
}

// The count a line of the output says, after `before`; -1 without it.
long CountAfter(const std::string &out, const std::string &before)
{
    const size_t at = out.find(before);
    return at == std::string::npos ? -1 : strtol(out.c_str() + at + before.size(), nullptr, 10);
}

}  // namespace

// A stick that stops answering while the queue runs full: the eject's close
// finds room that rows leave free, and the stick is asked to eject only
// once the writer has closed the file, the rows queued before it written.
TEST_F(DataLog, AnEjectUnderAHeldWriterWaitsForTheClose)
{
    const int fds = OpenFds() + 1;  // and the log's file
    ASSERT_TRUE(LogAndHoldTheWriter(this, &m_clock));
    testing::internal::CaptureStdout();
    Rows(200);  // more than the queue holds
    RAMVariables.USER_Eject_Bool = 1;
    for (int i = 0; i < 30; ++i, m_clock += 50)
        Timer_7Je7r_LogControl();  // 1.5 s of the task
    EXPECT_FALSE(root.Exists("/app/event/script_command")) << "asked to eject under an open file";

    SyncHoldPath("");
    Settle();
    Timer_7Je7r_LogControl();
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(root.Read("/app/event/script_command"), "USBSTICK_EJECT");
    EXPECT_EQ(OpenFds(), fds - 1) << "the log's file closed";
    EXPECT_NE(out.find("Torvyn_v667_CAN_00000001.csv closed for the eject"), std::string::npos) << out;
    const long dropped = CountAfter(out, "Log: /media/disk_sda1/Torvyn_v667_CAN_00000001.csv closed, ");
    EXPECT_GT(dropped, 0) << out;
    EXPECT_EQ(Lines(Log(1)).size(), 5u + 2u + 200u - (size_t)dropped) << "every row the queue took";
}

// The program's end: the writer does what is queued before it ends, and
// the rows the task dropped while it was held are said.
TEST_F(DataLog, AStopWritesWhatIsQueuedAndSaysTheRowsDropped)
{
    ASSERT_TRUE(LogAndHoldTheWriter(this, &m_clock));
    testing::internal::CaptureStdout();
    Rows(200);
    // the stick answers again once the end waits for the writer
    std::thread answer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SyncHoldPath("");
    });
    Timer_7Je7r_LogStop();
    answer.join();
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    const long dropped = CountAfter(out, "Log: /media/disk_sda1/Torvyn_v667_CAN_00000001.csv closed, ");
    EXPECT_GT(dropped, 0) << out;
    EXPECT_EQ(out.find("left to it"), std::string::npos) << out;
    const std::vector<std::string> lines = Lines(Log(1));
    EXPECT_EQ(lines.size(), 5u + 2u + 200u - (size_t)dropped) << "every row the queue took";
    EXPECT_EQ(Split(lines.back(), ',').size(), 163u);
}

// The program's end while the stick holds the writer past the bound: the
// writer is left in the call it is held in and writes nothing after it;
// every row it did not write is said, those queued and those dropped.
TEST_F(DataLog, AStopPastAHeldWritersBoundSaysEveryRowNotWritten)
{
    const int fds = OpenFds() + 1;  // and the log's file
    ASSERT_TRUE(LogAndHoldTheWriter(this, &m_clock));
    testing::internal::CaptureStdout();
    Rows(200);
    Timer_7Je7r_LogStop();
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    SyncHoldPath("");
    ASSERT_FALSE(Lines(out).empty());
    EXPECT_EQ(Lines(out).back(),
              "Log: the stick did not answer within 2000 ms: the log's writer is left to it, its file open, 200 rows "
              "not written");
    // the writer, let go, closes its file and writes none of them
    for (int i = 0; i < 500 && OpenFds() != fds - 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(OpenFds(), fds - 1);
    EXPECT_EQ(Lines(Log(1)).size(), 7u);
}

// Rows that fill a held writer's queue to its last byte leave the room a
// close needs: the eject's close is taken, not refused.
TEST_F(DataLog, RowsLeaveTheHeldWritersQueueRoomForTheClose)
{
    ASSERT_TRUE(LogAndHoldTheWriter(this, &m_clock));
    U32 rows = 0;
    while (rows < TIMER_7JE7R_LOGFILE_QUEUE_BYTES && LogFileRow("\n", 1))
        ++rows;
    EXPECT_LT(rows, TIMER_7JE7R_LOGFILE_QUEUE_BYTES) << "the queue took every row";
    EXPECT_TRUE(LogFileClose(0)) << "the close refused after " << rows << " rows";
    SyncHoldPath("");
    Settle();
    LOGFILE_REPORT_T r;
    LogFileGetReport(&r);
    EXPECT_EQ(r.state, LOGFILE_CLOSED);
}
