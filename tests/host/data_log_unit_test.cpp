// The CSV data log on the running unit, as a user makes one: the engine
// simulator sets the logging bit (`unitsim ecu --set Start_Log=1`), the stick
// goes in with `unitsim usb insert`, the file on the stick is read with
// Python's csv module and pandas, the stick is ejected over XCP and pulled
// mid-log, and the log number survives a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "data.h"
#include "host/layer/unit_root_layout.h"
#include "host/layer/watchdog_record.h"
#include "live_unit_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr uint8_T kScreenQuad = 1;
// The drive held, so that the quad screen's picture stays; the logging bit set.
const std::vector<std::string> kLoggingDrive = {"--at", "15", "--set", "Start_Log=1"};
constexpr const char *kCsvCheck = SOURCE_DIR "/tests/host/data_log_csv.py";

std::string LogPath(unsigned n)
{
    char name[64];
    snprintf(name, sizeof name, "/media/disk_sda1/Torvyn_v667_CAN_%08u.csv", n);
    return name;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

size_t Fields(const std::string &line)
{
    size_t n = 1;
    for (char c : line)
        n += c == ',';
    return n;
}

// Milliseconds of a row's "2000-01-dd::hh:mm:ss.mmm" time stamp.
long StampMs(const std::string &row)
{
    unsigned d = 0, h = 0, m = 0, s = 0, ms = 0;
    if (sscanf(row.c_str(), "2000-01-%2u::%2u:%2u:%2u.%3u", &d, &h, &m, &s, &ms) != 5)
        return -1;
    return ((((long)d - 1) * 24 + h) * 60 + m) * 60000L + s * 1000L + ms;
}

// The hub's time stamps (ms) of the 0x131 frames of a candump log.
std::vector<double> Stamps0x131(const std::string &log)
{
    std::vector<double> stamps;
    for (const DumpedFrame &f : DumpedFrames(log, "131"))
        stamps.push_back(f.time * 1000.0);
    return stamps;
}

// All that the child printed so far.
void Drain(CanChild *child)
{
    for (size_t had = child->text.size() + 1; had != child->text.size();) {
        had = child->text.size();
        ReadChild(child, 0);
    }
}

// Output and exit status of a command line.
std::string Shell(const std::string &command, int *status)
{
    std::string out;
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) {
        *status = -1;
        return out;
    }
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

class DataLogUnit : public LiveUnitTest {
  protected:
    // The root on a RAM disk where this machine allows the mount: a sync of
    // the stick on the shared build disk can take tens of milliseconds, and
    // rows that find the log's writer queue full are dropped.
    void SetUp() override
    {
        char err[512] = "";
        m_isOnTmpfs = mount("tmpfs", root.Path().c_str(), "tmpfs", 0, "size=64m") == 0;
        if (m_isOnTmpfs)
            ASSERT_TRUE(UnitRootLayout(root.Path().c_str(), err, sizeof err)) << err;
        else
            printf("[ NOTE     ] no tmpfs for the unit root (%s): the stick is on the disk\n", strerror(errno));
        LiveUnitTest::SetUp();
    }
    void TearDown() override
    {
        RunUnitsim({"usb", root.Path(), "remove"});  // its service ends with it
        LiveUnitTest::TearDown();
        if (m_isOnTmpfs)
            umount2(root.Path().c_str(), MNT_DETACH);
    }

    UnitProcess StartLogging(const std::vector<std::string> &env = {})
    {
        EEVariables_T settings = EEVariables_DEFAULT;
        settings.CURRENT_SCREEN = kScreenQuad;
        settings.CURRENT_QUAD_SCREEN = 1;
        WriteSettings(settings);
        EXPECT_NE(StartEcu(kLoggingDrive), nullptr) << "unitsim ecu does not start";
        UnitProcess unit = StartDashboard(env);
        WaitForMainLoop();
        WaitPastSplash();
        return unit;
    }
    bool WaitFor(const std::string &unitPath, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            if (root.Exists(unitPath))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return root.Exists(unitPath);
    }
    // Waits until the file holds at least `lines` lines.
    bool WaitForRows(const std::string &unitPath, size_t lines, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs && Lines(root.Read(unitPath)).size() < lines; waited += 20)
            std::this_thread::sleep_for(20ms);
        return Lines(root.Read(unitPath)).size() >= lines;
    }
    // The unit holds a file of that name open.
    static bool HoldsOpen(UnitProcess &unit, const std::string &name)
    {
        const std::string dir = "/proc/" + std::to_string(unit.Pid()) + "/fd";
        DIR *d = opendir(dir.c_str());
        bool found = false;
        for (dirent *e; d != nullptr && (e = readdir(d)) != nullptr;) {
            char target[4096];
            const ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, (size_t)n).find(name) != std::string::npos)
                found = true;
        }
        if (d != nullptr)
            closedir(d);
        return found;
    }
    // The path itself (not where a link points) is a symbolic link.
    bool IsLink(const std::string &unitPath)
    {
        struct stat st;
        return lstat(root.File(unitPath).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    // The stick pulled and put in again: the next edge of the log condition.
    void Reinsert(void)
    {
        ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    }
    int CountOf(const std::string &text, const std::string &what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // Waits at most timeoutMs until the unit printed `what`.
    static bool WaitOut(UnitProcess &unit, const std::string &what, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs && unit.Out().find(what) == std::string::npos; waited += 20)
            std::this_thread::sleep_for(20ms);
        return unit.Out().find(what) != std::string::npos;
    }
    // The unit's environment with the stick's writes and syncs held while
    // the file /run/stick-holds of the root exists.
    std::vector<std::string> HoldingEnv(void)
    {
        char rootPath[PATH_MAX];
        EXPECT_NE(realpath(root.Path().c_str(), rootPath), nullptr);
        std::vector<std::string> env = PreloadEnv(STICK_HOLD_LIB);
        env.push_back(std::string("STICK_HOLD_FOLDER=") + rootPath + "/media/disk_sda1");
        env.push_back("STICK_HOLD_WHILE=" + root.File("/run/stick-holds"));
        return env;
    }
    U64 Keepalives(void)
    {
        WatchdogRecord r = {};
        WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r);
        return r.keepalives;
    }

    bool m_isOnTmpfs = false;
};

}  // namespace

TEST_F(DataLogUnit, LogsEjectsAndKeepsItsNumberOverARestart)
{
    UnitProcess unit = StartLogging();
    EXPECT_FALSE(root.Exists(LogPath(1))) << "no stick, no log";
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    ASSERT_TRUE(WaitFor(LogPath(1), 2000)) << "the stick in while the bit is set starts a log";
    EXPECT_TRUE(Shows("datalog_logging")) << "USB and Logging words";
    // rows whose own time stamps cover 10 s
    std::string text;
    std::vector<std::string> lines;
    for (const U64 end = CanTestNowMs() + 30000; CanTestNowMs() < end; std::this_thread::sleep_for(200ms)) {
        text = root.Read(LogPath(1));
        lines = Lines(text);
        if (lines.size() > 6 && StampMs(lines.back()) - StampMs(lines[5]) >= 10000)
            break;
    }

    ASSERT_GT(lines.size(), 5u);
    const size_t lengths[5] = {16, 3786, 2404, 981, 810};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i].size() + 1, lengths[i]) << "header line " << i + 1;
    EXPECT_EQ(lines[0], "Interval (ms),1");
    // a row per run of the task, every 20 ms: stamps in order, the median
    // gap 20 ms (a run the busy PC let come late lengthens a gap, not the
    // median), 163 fields each
    const long first = StampMs(lines[5]);
    ASSERT_GE(first, 0) << lines[5].substr(0, 30);
    long prev = first;
    std::vector<long> gaps;
    for (size_t i = 5; i < lines.size(); ++i) {
        EXPECT_EQ(Fields(lines[i]), 163u) << "row " << i - 4;
        const long t = StampMs(lines[i]);
        if (i > 5) {
            EXPECT_GT(t, prev) << "row " << i - 4 << " after a row stamped " << prev << " ms";
            gaps.push_back(t - prev);
        }
        prev = t;
    }
    EXPECT_GE(prev - first, 10000) << "the log covers 10 s";
    ASSERT_FALSE(gaps.empty());
    std::nth_element(gaps.begin(), gaps.begin() + (long)gaps.size() / 2, gaps.end());
    EXPECT_NEAR(gaps[gaps.size() / 2], 20, 2) << "median gap between two rows, ms";

    // the rows so far, as a consumer copies the file off the stick
    root.Write("/tmp/log.csv", text.substr(0, text.rfind('\n') + 1));
    int status = 0;
    const std::string csv = Shell("/usr/bin/python3 " + std::string(kCsvCheck) + " " + root.File("/tmp/log.csv"), &status);
    EXPECT_EQ(status, 0) << csv;
    EXPECT_NE(csv.find("columns 162"), std::string::npos) << csv;

    // eject over XCP: the file closed, the stick EJECTED
    ASSERT_TRUE(HoldsOpen(unit, "Torvyn_v667_CAN_00000001.csv"));
    ASSERT_TRUE(Xcp({"unlock", "cal", "download", "0x132", "01"}));
    const std::string told = "eject of disk_sda1: ready, unit " + std::to_string(unit.Pid()) + " told";
    for (int i = 0; i < 100 && root.Read("/run/usb-service.log").find(told) == std::string::npos; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_NE(root.Read("/run/usb-service.log").find(told), std::string::npos) << root.Read("/run/usb-service.log");
    EXPECT_TRUE(Shows("datalog_ejected")) << "USB off, Eject on";
    EXPECT_FALSE(HoldsOpen(unit, "Torvyn_v667_CAN_00000001.csv"));
    const std::string closed = root.Read(LogPath(1));
    EXPECT_EQ(closed.back(), '\n');
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(root.Read(LogPath(1)).size(), closed.size()) << "no rows after the eject";
    // every row the task made is in the file (RAM FrameCnt counts them);
    // on the disk a slow sync may leave the writer's queue no room for some
    std::string counted;
    ASSERT_TRUE(Xcp({"upload", "0x120", "4"}, &counted));
    const std::vector<int> frameCnt = UploadedBytes(counted, 0x120, 4);
    ASSERT_EQ(frameCnt.size(), 4u) << counted;
    const long made = frameCnt[0] | frameCnt[1] << 8 | frameCnt[2] << 16 | (long)frameCnt[3] << 24;
    const long rows = (long)Lines(closed).size() - 5;
    if (m_isOnTmpfs)
        EXPECT_EQ(rows, made) << "rows in the file of those the task made\n" << unit.Out();
    else
        printf("[ NOTE     ] %ld of %ld rows in the file (the stick on the disk)\n", rows, made);

    // the next stick logs and is not ejected by itself
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    ASSERT_TRUE(WaitFor(LogPath(2), 2000));
    EXPECT_TRUE(Shows("datalog_logging"));
    std::this_thread::sleep_for(1500ms);  // and the 1 s task stores the number
    EXPECT_EQ(CountOf(root.Read("/run/usb-service.log"), "eject of"), 1) << root.Read("/run/usb-service.log");
    EXPECT_TRUE(HoldsOpen(unit, "Torvyn_v667_CAN_00000002.csv"));
    Stop(unit);

    // the number survives the restart
    UnitProcess again = StartDashboard();
    WaitForMainLoop();
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    EXPECT_TRUE(WaitFor(LogPath(3), 3000)) << "the next number after a restart";
    EXPECT_TRUE(root.Exists(LogPath(1)));
    Stop(again);
}

TEST_F(DataLogUnit, AStickPulledMidLogStopsTheRowsAndTheNextEdgeLogsAgain)
{
    UnitProcess unit = StartLogging();
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    ASSERT_TRUE(WaitFor(LogPath(1), 2000));
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    std::this_thread::sleep_for(300ms);
    const std::string pulled = "/usb-sticks/disk_sda1/Torvyn_v667_CAN_00000001.csv";
    const std::string away = root.Read(pulled);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(root.Read(pulled).size(), away.size()) << "no rows while the stick is away";
    EXPECT_TRUE(unit.Running());
    ASSERT_FALSE(away.empty());
    EXPECT_EQ(away.back(), '\n') << "the file ends with a whole row";
    const std::vector<std::string> lines = Lines(away);
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(Fields(lines.back()), 163u);

    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    ASSERT_TRUE(WaitFor(LogPath(2), 2000)) << "a new log with the next number";
    EXPECT_TRUE(WaitForRows(LogPath(2), 21, 5000)) << "rows logged";
    EXPECT_EQ(root.Read(LogPath(1)), away) << "the first file came back as it was";
    Stop(unit);
}

// Anyone can prepare a stick: a symbolic link on it is not followed. A link
// with the next log's name (to a file outside, or dangling) and a stick
// folder that is itself a link each take their log number and write or make
// nothing where they point; the next number logs on the stick.
TEST_F(DataLogUnit, LinksOnTheStickAreNotFollowed)
{
    root.Write("/outside/kept.csv", "kept\n");
    ASSERT_EQ(mkdir(root.File("/outside/folder").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(root.File("/media/disk_sda1").c_str(), 0755), 0);
    ASSERT_EQ(symlink(root.File("/outside/kept.csv").c_str(), root.File(LogPath(1)).c_str()), 0);
    ASSERT_EQ(symlink(root.File("/outside/made.csv").c_str(), root.File(LogPath(3)).c_str()), 0);
    UnitProcess unit = StartLogging();

    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    std::this_thread::sleep_for(500ms);
    Reinsert();
    ASSERT_TRUE(WaitFor(LogPath(2), 2000)) << "log 1 took its number, log 2 logs";
    const std::string kept = root.Read("/outside/kept.csv");
    EXPECT_TRUE(kept == "kept\n") << "nothing written through the link: " << kept.size() << " bytes";
    EXPECT_TRUE(IsLink(LogPath(1)));

    Reinsert();  // log 3: the dangling link
    std::this_thread::sleep_for(500ms);
    Reinsert();
    ASSERT_TRUE(WaitFor(LogPath(4), 2000)) << "log 3 took its number, log 4 logs";
    EXPECT_FALSE(root.Exists("/outside/made.csv")) << "nothing made where the link points";
    EXPECT_TRUE(IsLink(LogPath(3)));

    // the stick's folder a link to a folder outside
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    ASSERT_EQ(rename(root.File("/usb-sticks/disk_sda1").c_str(), root.File("/outside/old-stick").c_str()), 0);
    ASSERT_EQ(symlink(root.File("/outside/folder").c_str(), root.File("/media/disk_sda1").c_str()), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "remove"}), 0);
    ASSERT_EQ(unlink(root.File("/usb-sticks/disk_sda1").c_str()), 0) << "the link went aside as the stick";
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    ASSERT_TRUE(WaitFor(LogPath(6), 2000)) << "log 5 took its number, log 6 logs";
    EXPECT_FALSE(IsLink("/media/disk_sda1"));
    DIR *d = opendir(root.File("/outside/folder").c_str());
    ASSERT_NE(d, nullptr);
    std::string entries;
    for (dirent *e; (e = readdir(d)) != nullptr;)
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            entries += std::string(e->d_name) + " ";
    closedir(d);
    EXPECT_EQ(entries, "") << "nothing made in the folder the stick pointed at";
    EXPECT_TRUE(WaitForRows(LogPath(6), 6, 5000)) << "rows logged";
    Stop(unit);
}

// A stick that stops answering for 4 s (every write and sync on it held, as
// a frozen or resetting stick holds them) holds the log's writer only: the
// 5 ms task goes on sending 0x131 every 100 ms (the hub's stamps of its
// frames, no gap over 0.5 s), the main loop goes on feeding the watchdog,
// and the rows the writer cannot take are dropped and counted. Afterwards
// the log goes on, with its whole header and whole rows only.
TEST_F(DataLogUnit, AStickThatStopsAnsweringHoldsTheWriterNotTheTasks)
{
    CanChild dump;
    ASSERT_TRUE(StartUnitsim({"candump", "can0"}, &dump));
    UnitProcess unit = StartLogging(HoldingEnv());
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    ASSERT_TRUE(WaitFor(LogPath(1), 2000));
    std::this_thread::sleep_for(1s);
    Drain(&dump);
    const size_t framesBefore = Stamps0x131(dump.text).size();
    ASSERT_GT(framesBefore, 5u);

    root.Write("/run/stick-holds", "");
    std::vector<U64> keepalives = {Keepalives()};
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(500ms);
        keepalives.push_back(Keepalives());
        Drain(&dump);
    }
    root.Remove("/run/stick-holds");
    const size_t framesHeld = Stamps0x131(dump.text).size();
    for (int i = 0; i < 100 && Stamps0x131(dump.text).size() < framesHeld + 10; ++i) {
        std::this_thread::sleep_for(20ms);
        Drain(&dump);
    }
    StopChild(&dump);

    const std::vector<double> stamps = Stamps0x131(dump.text);
    ASSERT_GE(stamps.size(), framesHeld + 10);
    std::vector<double> gaps;
    for (size_t i = framesBefore; i < stamps.size(); ++i)
        gaps.push_back(stamps[i] - stamps[i - 1]);
    EXPECT_GE(stamps[framesHeld - 1] - stamps[framesBefore - 1], 3500.0) << "the frames cover the hold";
    std::sort(gaps.begin(), gaps.end());
    EXPECT_NEAR(gaps[gaps.size() / 2], 100.0, 50.0) << "0x131 every 100 ms";
    EXPECT_LT(gaps.back(), 500.0) << "the widest gap between frames of 0x131 (ms)";
    for (size_t i = 1; i < keepalives.size(); ++i)
        EXPECT_GT(keepalives[i], keepalives[i - 1]) << "the watchdog fed in the hold's half second " << i;

    // the log goes on; the eject closes it and says what was dropped
    EXPECT_TRUE(WaitOut(unit, "Torvyn_v667_CAN_00000001.csv row not handed to the writer", 5000)) << unit.Out();
    ASSERT_TRUE(Xcp({"unlock", "cal", "download", "0x132", "01"}));
    EXPECT_TRUE(WaitOut(unit, "Torvyn_v667_CAN_00000001.csv closed for the eject", 5000)) << unit.Out();
    const std::string out = unit.Out();
    EXPECT_EQ(CountOf(out, "row not handed to the writer"), 1) << "said once";
    const size_t said = out.find("Torvyn_v667_CAN_00000001.csv closed, ");
    ASSERT_NE(said, std::string::npos) << out;
    EXPECT_GT(atoi(out.c_str() + said + strlen("Torvyn_v667_CAN_00000001.csv closed, ")), 0) << "rows dropped";

    const std::string text = root.Read(LogPath(1));
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(text.back(), '\n');
    const size_t lengths[5] = {16, 3786, 2404, 981, 810};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i].size() + 1, lengths[i]) << "header line " << i + 1;
    long widestRowGap = 0;
    for (size_t i = 5; i < lines.size(); ++i) {
        EXPECT_EQ(Fields(lines[i]), 163u) << "row " << i - 4;
        if (i > 5)
            widestRowGap = std::max(widestRowGap, StampMs(lines[i]) - StampMs(lines[i - 1]));
    }
    EXPECT_GE(widestRowGap, 1000) << "the rows of the hold the queue had no room for are missing";
    Stop(unit);
}

// An eject while the stick does not answer: the writer cannot close the
// file, so after 2 s the unit says so and asks for the eject all the same;
// the file is closed once the stick answers again.
TEST_F(DataLogUnit, AnEjectWhileTheStickDoesNotAnswerGoesOnAfterTwoSeconds)
{
    UnitProcess unit = StartLogging(HoldingEnv());
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    ASSERT_TRUE(WaitFor(LogPath(1), 2000));
    std::this_thread::sleep_for(500ms);
    root.Write("/run/stick-holds", "");
    ASSERT_TRUE(WaitFor("/run/stick-holds.held", 5000)) << "the writer held in a write or a sync";
    ASSERT_TRUE(Xcp({"unlock", "cal", "download", "0x132", "01"}));
    EXPECT_TRUE(WaitOut(unit,
                        "Log: /media/disk_sda1/Torvyn_v667_CAN_00000001.csv not closed within 2000 ms (the stick does "
                        "not answer): the stick is asked to eject all the same",
                        6000))
        << unit.Out();
    bool isAsked = false;
    for (int i = 0; i < 100 && !isAsked; ++i) {
        isAsked = root.Read("/run/usb-service.log").find("eject of disk_sda1") != std::string::npos;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(isAsked) << root.Read("/run/usb-service.log");
    EXPECT_EQ(CountOf(unit.Out(), "closed for the eject"), 0);
    root.Remove("/run/stick-holds");
    bool isOpen = true;
    for (int i = 0; i < 250 && isOpen; ++i) {
        isOpen = HoldsOpen(unit, "Torvyn_v667_CAN_00000001.csv");
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(isOpen) << "closed once the stick answers";
    EXPECT_TRUE(unit.Running());
    Stop(unit);
}

// SIGTERM while the stick holds the writer with rows queued: after its 2 s
// the unit leaves the writer to the stick and ends, and nothing else writes
// into the log's file (at the end of a process stdio writes out what a
// stream holds: under a writer held inside that stream's write, the same
// row twice once the stick answers); the rows not written are said.
TEST_F(DataLogUnit, AStopWhileTheStickHoldsTheWriterLeavesItsFileToIt)
{
    UnitProcess unit = StartLogging(HoldingEnv());
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    ASSERT_TRUE(WaitForRows(LogPath(1), 5 + 10, 5000)) << unit.Out();
    root.Write("/run/stick-holds", "");
    ASSERT_TRUE(WaitFor("/run/stick-holds.held", 5000)) << "the writer held in a write or a sync";
    const std::string atHold = root.Read(LogPath(1));
    std::this_thread::sleep_for(1s);  // rows queue up
    unit.Signal(SIGTERM);
    EXPECT_TRUE(unit.WaitExit(10000));
    const std::string text = root.Read(LogPath(1));
    root.Remove("/run/stick-holds");
    EXPECT_EQ(unit.ExitCode(), 0) << unit.Err();

    const std::string out = unit.Out();
    const std::string left = "the log's writer is left to it, its file open, ";
    const size_t said = out.find(left);
    ASSERT_NE(said, std::string::npos) << out;
    EXPECT_GT(atoi(out.c_str() + said + left.size()), 10) << "the rows queued in the hold's second";
    EXPECT_EQ(text.size(), atHold.size()) << "the file written while its writer was held";
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GT(lines.size(), 15u);
    EXPECT_EQ(text.back(), '\n');
    for (size_t i = 6; i < lines.size(); ++i) {
        EXPECT_EQ(Fields(lines[i]), 163u) << "row " << i - 4;
        EXPECT_LT(StampMs(lines[i - 1]), StampMs(lines[i])) << "row " << i - 4 << " after row " << i - 5;
    }
}

// A kill among the header's line syncs left the next log's file with a
// part of a header: the unit started with the stick in and the logging bit
// on starts no log (and says so) or logs at once; either way the log's
// file then begins with one whole header, the part cut back.
TEST_F(DataLogUnit, AHeaderCutOffInTheNextLogsFileIsCutBack)
{
    ASSERT_EQ(mkdir(root.File("/media/disk_sda1").c_str(), 0755), 0);
    root.Write(LogPath(1), "Interval (ms),1\n");
    ASSERT_EQ(RunUnitsim({"usb", root.Path(), "insert"}), 0);
    UnitProcess unit = StartLogging();
    const std::string said = "Log: the stick is in and the logging bit on from the start: no log until the stick is "
                             "pulled and put back or the bit goes off and on";
    std::this_thread::sleep_for(500ms);
    if (unit.Out().find(said) != std::string::npos) {
        EXPECT_EQ(root.Read(LogPath(1)), "Interval (ms),1\n") << "no log yet";
    }
    Reinsert();
    std::vector<std::string> lines;
    for (int i = 0; i < 100 && lines.size() < 10; ++i) {
        std::this_thread::sleep_for(20ms);
        lines = Lines(root.Read(LogPath(1)));
    }
    EXPECT_LE(CountOf(unit.Out(), said), 1) << unit.Out();
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Interval (ms),1");
    EXPECT_EQ(lines[1].rfind(",PCM1.P9.RPM,", 0), 0u) << lines[1].substr(0, 30);
    EXPECT_EQ(lines[4].rfind("seconds,", 0), 0u);
    for (size_t i = 5; i < lines.size(); ++i)
        EXPECT_EQ(Fields(lines[i]), 163u) << "row " << i - 4;
    Stop(unit);
}
