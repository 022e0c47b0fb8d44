// The touch variant from outside: the demonstration program and the
// dashboard on a root laid out by `unitsim init --touch`, touched with
// `unitsim touch` through tslib, screens compared at 800x480.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gfxcore_screen.h"
#include "host/layer/unit_root_layout.h"
#include "host/layer/watchdog_record.h"
#include "running_unit_fixture.h"
#include "unit_root_fixture.h"

namespace {

constexpr int kCentres[5][2] = {{50, 50}, {760, 50}, {760, 440}, {50, 440}, {400, 240}};
// buttons of the demo: Count at (80, 120), Cal at (80, 320), 64 x 48
constexpr int kCount[2] = {112, 144};
constexpr int kHold[2] = {112, 244};
constexpr int kCal[2] = {112, 344};

void LayOutTouch(const std::string &root)
{
    char err[512];
    ASSERT_TRUE(UnitRootLayoutTouch(root.c_str(), err, sizeof err)) << err;
}

// Touch configurations that tslib cannot read the panel with, or whose
// calibration tslib would misread or crash on, made on a laid-out touch
// root; each gives the variables the unit must be started with.
struct BrokenTouch {
    const char *name;
    std::vector<std::string> (*make)(const UnitRootDir &root);
    bool readsRaw;      // the panel is still read, uncalibrated
    bool atStartOnly;   // made by a variable the unit is started with
    const char *named;  // the file the reason names: in the root, or /proc's as it stands
};

void PutFifo(const UnitRootDir &root, const std::string &unitPath)
{
    root.Remove(unitPath);
    ASSERT_EQ(mkfifo(root.File(unitPath).c_str(), 0644), 0) << unitPath;
}

// tslib's files of the root's panel, without the comments of the laid-out ones
constexpr const char *kTsConf = "module_raw unit_raw\nmodule linear\n";
constexpr const char *kPointercal = "65536 0 0 0 65536 0 65536 800 480\n";
// above the size no panel's tslib files need
constexpr size_t kAboveBound = 64 * 1024 + 1;

// text followed by comment lines up to `size` bytes
std::string Padded(const std::string &text, size_t size)
{
    std::string out = text;
    while (out.size() < size)
        out += "# " + std::string(60, '-') + "\n";
    out.resize(size);
    return out;
}

// 64 KiB of random bytes (the same each run)
std::string RandomBytes()
{
    std::mt19937 gen(7);
    std::string out(64 * 1024, '\0');
    for (char &c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

const BrokenTouch kBrokenTouch[] = {
    {"MissingConf",
     [](const UnitRootDir &r) {
         r.Remove("/etc/ts.conf");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"EmptyConf",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", "");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"UnknownRawModule",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", "module_raw nosuch\nmodule linear\n");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"EmptyPluginFolder",
     [](const UnitRootDir &r) {
         r.Remove("/usr/lib/ts/unit_raw.so");
         r.Remove("/usr/lib/ts/linear.so");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    // a system configuration (of a real panel) named before the unit starts
    {"ConfOfAnotherModule",
     [](const UnitRootDir &r) {
         r.Write("/etc/system-ts.conf", "module_raw input\nmodule pthres pmin=1\nmodule linear\n");
         return std::vector<std::string>{"TSLIB_CONFFILE=" + r.File("/etc/system-ts.conf")};
     },
     false, true, "/etc/system-ts.conf"},
    {"FifoConf",
     [](const UnitRootDir &r) {
         PutFifo(r, "/etc/ts.conf");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"FifoPointercal",
     [](const UnitRootDir &r) {
         PutFifo(r, "/etc/pointercal");
         return std::vector<std::string>{};
     },
     false, false, "/etc/pointercal"},
    // lines tslib 1.22's parser crashes on, or that are no module line
    {"UnknownKeyword",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", "module_raw unit_raw\nmodul linear\n");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"TwoWords",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", "abc def\n" + std::string(kTsConf));
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"KeywordsRunTogether",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", "moduleraw unit_raw\nmodule linear\n");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    // tslib's modules crash on a parameter that takes a value and has none
    {"ParameterWithoutValue",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", "module_raw unit_raw\nmodule linear rot\n");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"RandomBytesConf",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", RandomBytes());
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"ProcessStatusConf",
     [](const UnitRootDir &) { return std::vector<std::string>{"TSLIB_CONFFILE=/proc/self/status"}; }, false, true, "/proc/self/status"},
    {"ConfAboveTheBound",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", Padded(kTsConf, kAboveBound));
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"PointercalAboveTheBound",
     [](const UnitRootDir &r) {
         r.Write("/etc/pointercal", Padded(kPointercal, kAboveBound));
         return std::vector<std::string>{};
     },
     false, false, "/etc/pointercal"},
    {"DivisorZero",
     [](const UnitRootDir &r) {
         r.Write("/etc/pointercal", "65536 0 0 0 65536 0 0 800 480");
         return std::vector<std::string>{};
     },
     true, false, "/etc/pointercal"},
    // numbers tslib's modules take as they read them and crash on at the first touch
    {"PressureDivZero",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", "module_raw unit_raw\nmodule linear pressure_div=0\n");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"PressureDivLetters",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", "module_raw unit_raw\nmodule linear pressure_div=abc\n");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
    {"IntMinByMinusOne",
     [](const UnitRootDir &r) {
         r.Write("/etc/pointercal", "0 0 -2147483648 0 0 0 -1 800 480");
         return std::vector<std::string>{};
     },
     true, false, "/etc/pointercal"},
    // calibrations tslib reads otherwise than they are written
    {"PointercalWithALetter",
     [](const UnitRootDir &r) {
         r.Write("/etc/pointercal", "65536 0 0 0 65536 0 x 800 480");
         return std::vector<std::string>{};
     },
     true, false, "/etc/pointercal"},
    {"PointercalOfTwoNumbers",
     [](const UnitRootDir &r) {
         r.Write("/etc/pointercal", "65536 0");
         return std::vector<std::string>{};
     },
     true, false, "/etc/pointercal"},
    {"PointercalOfSixNumbers",
     [](const UnitRootDir &r) {
         r.Write("/etc/pointercal", "65536 0 0 0 65536 0");
         return std::vector<std::string>{};
     },
     true, false, "/etc/pointercal"},
    // tslib refuses it itself, errno left as it was
    {"UnknownModule",
     [](const UnitRootDir &r) {
         r.Write("/etc/ts.conf", "module_raw unit_raw\nmodule nosuchfilter\n");
         return std::vector<std::string>{};
     },
     false, false, "/etc/ts.conf"},
};

void PrintTo(const BrokenTouch &b, std::ostream *os)
{
    *os << b.name;
}

std::string BrokenTouchName(const ::testing::TestParamInfo<BrokenTouch> &info)
{
    return info.param.name;
}

// The unit said why it has no touch or reads it raw: a line naming the
// file, and none with the "Success" of an errno of 0.
void ExpectReason(const BrokenTouch &b, const UnitRootDir &root, const std::string &err)
{
    const std::string named = std::string(b.named).rfind("/proc/", 0) == 0 ? b.named : root.File(b.named);
    std::istringstream lines(err);
    bool said = false;
    for (std::string line; !said && std::getline(lines, line);)
        said = line.rfind("ts_config: ", 0) == 0 && line.find(named) != std::string::npos;
    EXPECT_TRUE(said) << "no ts_config line names " << named << ":\n" << err;
    EXPECT_EQ(err.find("Success"), std::string::npos) << err;
}

// The unit runs on for 1.5 s and its watchdog gets keep-alives all along.
void ExpectFedWatchdog(const UnitRootDir &root, UnitProcess &unit)
{
    auto record = [&root] {
        WatchdogRecord r = {};
        WatchdogRecordRead(root.File("/dev/watchdog").c_str(), &r);
        return r;
    };
    const WatchdogRecord first = record();
    S64 longestGapNs = 0;
    for (int waited = 0; waited < 1500 && unit.Running(); waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const WatchdogRecord r = record();
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const S64 gap = static_cast<S64>(now.tv_sec) * 1000000000 + now.tv_nsec - r.lastKeepaliveNs;
        if (r.lastKeepaliveNs != 0 && gap > longestGapNs)
            longestGapNs = gap;
    }
    ASSERT_TRUE(unit.Running()) << unit.Err();
    EXPECT_GT(record().keepalives, first.keepalives + 10);
    EXPECT_LT(longestGapNs, 1000000000) << "the watchdog was not fed for " << longestGapNs / 1000000 << " ms";
}

class TouchDemoTest : public UnitRootTest {
  protected:
    void SetUp() override { LayOutTouch(root.Path()); }

    UnitProcess StartDemo(const std::vector<std::string> &env = {})
    {
        UnitProcess p;
        EXPECT_TRUE(p.Start({UNITSIM_BIN, "start", root.Path(), TOUCH_DEMO_BIN}, env));
        return p;
    }
    // A press and its release where the unit may not read its panel.
    void TryTap(int x, int y)
    {
        RunUnitsim({"touch", root.Path(), std::to_string(x), std::to_string(y), "down", "3"});
        RunUnitsim({"touch", root.Path(), std::to_string(x), std::to_string(y), "up"});
    }
    // A press of `samples` samples at raw (x, y) and its release.
    void Tap(int x, int y, int samples = 3)
    {
        ASSERT_EQ(RunUnitsim({"touch", root.Path(), std::to_string(x), std::to_string(y), "down",
                              std::to_string(samples)}),
                  0);
        ASSERT_EQ(RunUnitsim({"touch", root.Path(), std::to_string(x), std::to_string(y), "up"}), 0);
    }
    // Waits until the screen stays the same for 150 ms and satisfies test.
    template <typename Test>
    bool WaitScreen(Test test, int timeoutMs = 5000)
    {
        std::vector<U16> last;
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            U32 w = 0, h = 0;
            std::vector<U16> now = ShownPixels(root.Path(), &w, &h);
            if (w == 800 && h == 480 && now == last && test(now))
                return true;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The screen comes to match the reference picture within timeoutMs (a
    // slow machine may show the blank screen before the first frame); the
    // last comparison's result.
    ::testing::AssertionResult ScreenComesToMatch(const std::string &name, int timeoutMs = 5000)
    {
        ::testing::AssertionResult r = ScreenshotMatchesReference(root.Path(), name);
        for (int waited = 0; !r && waited < timeoutMs; waited += 50) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            r = ScreenshotMatchesReference(root.Path(), name);
        }
        return r;
    }
    static bool CrossCentreLit(const std::vector<U16> &px, int k)
    {
        return px[static_cast<size_t>(kCentres[k][1]) * 800 + kCentres[k][0]] != 0x0000;
    }
};

class DashboardTouchTest : public RunningUnitTest {
  protected:
    void SetUp() override
    {
        RunningUnitTest::SetUp();
        LayOutTouch(root.Path());
    }
};

class BrokenTouchDemo : public TouchDemoTest, public ::testing::WithParamInterface<BrokenTouch> {};
class BrokenTouchDemoMeanwhile : public BrokenTouchDemo {};

// The configurations that files make and that leave no panel to read.
std::vector<BrokenTouch> BrokenFilesWithoutTouch()
{
    std::vector<BrokenTouch> out;
    for (const BrokenTouch &b : kBrokenTouch)
        if (!b.readsRaw && !b.atStartOnly)
            out.push_back(b);
    return out;
}
class BrokenTouchDashboard : public DashboardTouchTest, public ::testing::WithParamInterface<BrokenTouch> {};

}  // namespace

// Buttons call their callbacks; the calibration screen shows its five
// crosses, takes five touches and writes the calibration file; afterwards a
// raw touch lands where the new calibration puts it.
TEST_F(TouchDemoTest, ButtonsAndCalibration)
{
    UnitProcess demo = StartDemo();
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: ready", 5000)) << demo.Out() << demo.Err();
    EXPECT_TRUE(ScreenComesToMatch("touchdemo_buttons"));

    Tap(kCount[0], kCount[1]);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Count clicked 1", 3000)) << demo.Out();
    const std::string out = demo.Out();
    EXPECT_LT(out.find("Count pressed"), out.find("Count released"));
    EXPECT_LT(out.find("Count released"), out.find("Count clicked 1"));

    Tap(kCal[0], kCal[1]);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Calibrate clicked", 3000)) << demo.Out();
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(WaitScreen([k](const std::vector<U16> &px) { return CrossCentreLit(px, k); })) << "cross " << k;
        EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "touchdemo_calibrate_cross" + std::to_string(k + 1)));
        // this panel's raw coordinates: (2 x + 100, 3 y + 50)
        Tap(2 * kCentres[k][0] + 100, 3 * kCentres[k][1] + 50, 4);
    }
    ASSERT_TRUE(demo.WaitForOutput("Calibration constants: ", 5000)) << demo.Out();
    for (int waited = 0; waited < 3000 && root.Read("/etc/pointercal") == "65536 0 0 0 65536 0 65536 800 480";
         waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    int a[9] = {};
    FILE *f = fopen(root.File("/etc/pointercal").c_str(), "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fscanf(f, "%d %d %d %d %d %d %d %d %d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8]),
              9);
    fclose(f);
    EXPECT_NEAR(a[0], 32768, 8);
    EXPECT_NEAR(a[2], -50 * 65536, 64);
    EXPECT_NEAR(a[4], 21845, 8);
    EXPECT_EQ(a[7], 800);
    EXPECT_EQ(a[8], 480);

    // back on the buttons: the old raw position of Count now lies off it,
    // its new raw position hits it
    ASSERT_TRUE(WaitScreen([](const std::vector<U16> &px) { return px[144 * 800 + 112] != 0x0000; }));
    Tap(kCount[0], kCount[1]);
    Tap(2 * kCount[0] + 100, 3 * kCount[1] + 50);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Count clicked 2", 3000)) << demo.Out();
    EXPECT_EQ(demo.Out().find("Count clicked 3"), std::string::npos);

    demo.Signal(SIGTERM);
    EXPECT_TRUE(demo.WaitExit(3000));
    EXPECT_EQ(demo.ExitCode(), 0);
    EXPECT_EQ(demo.Err().find("ts_"), std::string::npos) << demo.Err();
}

// A configuration and a calibration written as tslib reads them (comments,
// blank lines, tabs, keywords in any case, trailing comments, numbers in
// other bases and over lines), of the largest size taken: the panel is read
// and the buttons answer.
TEST_F(TouchDemoTest, ConfigurationAsTslibReadsIt)
{
    root.Write("/etc/ts.conf", Padded("# the stand-in's panel\n\n \t\n\tMODULE_RAW  unit_raw\t# samples\n"
                                      "  #module nosuch\nModule\tlinear  PRESSURE_DIV=0x1 pressure_mul=1 \n",
                                      64 * 1024));
    root.Write("/etc/pointercal", Padded("65536 0 0\n0 65536 0\n65536\n800 480\n", 64 * 1024));
    UnitProcess demo = StartDemo();
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: ready", 5000)) << demo.Out() << demo.Err();
    Tap(kCount[0], kCount[1]);
    EXPECT_TRUE(demo.WaitForOutput("touch_demo: Count clicked 1", 3000)) << demo.Out() << demo.Err();
    demo.Signal(SIGTERM);
    ASSERT_TRUE(demo.WaitExit(3000));
    EXPECT_EQ(demo.ExitCode(), 0);
    EXPECT_EQ(demo.Err().find("ts_"), std::string::npos) << demo.Err();
}

// `unitsim touch` as a user types it: help, bad arguments, no unit, a root
// without a touch panel.
TEST_F(TouchDemoTest, TouchToolHelpAndErrors)
{
    std::string out;
    EXPECT_EQ(RunUnitsim({"touch", "--help"}, &out), 0);
    EXPECT_NE(out.find("usage: unitsim touch ROOT X Y down|up [SAMPLES]"), std::string::npos) << out;
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "ten", "20", "down"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20", "sideways"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20", "down", "0"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20", "up", "3"}), 2);
    EXPECT_EQ(RunUnitsim({"touch", root.Path(), "10", "20", "down"}), 1) << "no unit reads the panel";
    EXPECT_EQ(RunUnitsim({"init", "--touch", "--bogus", root.Path()}), 2);
    EXPECT_EQ(RunUnitsim({"init", "--help"}, &out), 0);
    EXPECT_NE(out.find("--touch"), std::string::npos);
    UnitRootDir plain;
    EXPECT_EQ(RunUnitsim({"touch", plain.Path(), "10", "20", "down"}), 1);
}

// The dashboard starts on a touch root: 800x480 screen, the panel opened
// through tslib (touches are taken), no tslib error.
TEST_F(DashboardTouchTest, StartsAndReadsThePanel)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    EXPECT_NE(unit.Out().find("Hardware: BreltW"), std::string::npos) << unit.Out();
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(RunUnitsim({"touch", root.Path(), "400", "240", "down", "2"}), 0);
        EXPECT_EQ(RunUnitsim({"touch", root.Path(), "400", "240", "up"}), 0);
    }
    U32 w = 0, h = 0;
    ShownPixels(root.Path(), &w, &h);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 480u);
    EXPECT_TRUE(unit.Running());
    Stop(unit);
    EXPECT_EQ(unit.Err().find("ts_open"), std::string::npos) << unit.Err();
    EXPECT_EQ(unit.Err().find("ts_config"), std::string::npos) << unit.Err();
}

// On each broken touch configuration the demonstration program starts,
// survives touches at its three buttons, keeps feeding its watchdog, says
// why and ends on SIGTERM. Where it reads the panel uncalibrated the
// buttons answer; Cal, touched last, opens the calibration, whose wait for
// a touch serves the SIGTERM after the next one.
TEST_P(BrokenTouchDemo, RunsOnWithoutTouch)
{
    const BrokenTouch &b = GetParam();
    const std::vector<std::string> env = b.make(root);
    UnitProcess demo = StartDemo(env);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: ready", 5000)) << demo.Out() << demo.Err();
    TryTap(kCount[0], kCount[1]);
    TryTap(kHold[0], kHold[1]);
    if (!b.readsRaw)
        TryTap(kCal[0], kCal[1]);
    ExpectFedWatchdog(root, demo);
    ExpectReason(b, root, demo.Err());
    if (b.readsRaw) {
        EXPECT_TRUE(demo.WaitForOutput("touch_demo: Hold clicked", 3000)) << demo.Out();
        EXPECT_NE(demo.Out().find("touch_demo: Count clicked 1"), std::string::npos) << demo.Out();
        Tap(kCal[0], kCal[1]);
        ASSERT_TRUE(demo.WaitForOutput("touch_demo: Calibrate clicked", 3000)) << demo.Out();
        ASSERT_TRUE(WaitScreen([](const std::vector<U16> &px) { return CrossCentreLit(px, 0); }));
        demo.Signal(SIGTERM);
        TryTap(kCentres[0][0], kCentres[0][1]);
    } else {
        EXPECT_EQ(demo.Out().find("clicked"), std::string::npos) << demo.Out();
        demo.Signal(SIGTERM);
    }
    ASSERT_TRUE(demo.WaitExit(3000));
    EXPECT_EQ(demo.ExitCode(), 0) << demo.Err();
}

// The configuration broken while the program runs with working touch: the
// calibration screen opened then finds no panel and shows its first cross,
// the program running on.
TEST_P(BrokenTouchDemoMeanwhile, CalibrationFindsNoPanel)
{
    UnitProcess demo = StartDemo();
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: ready", 5000)) << demo.Out() << demo.Err();
    Tap(kCount[0], kCount[1]);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Count clicked 1", 3000)) << demo.Out();
    GetParam().make(root);
    Tap(kCal[0], kCal[1]);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Calibrate clicked", 3000)) << demo.Out();
    EXPECT_TRUE(WaitScreen([](const std::vector<U16> &px) { return CrossCentreLit(px, 0); }));
    for (int k = 0; k < 3; ++k)
        TryTap(2 * kCentres[0][0] + 100, 3 * kCentres[0][1] + 50);
    ExpectFedWatchdog(root, demo);
    ExpectReason(GetParam(), root, demo.Err());
    demo.Signal(SIGTERM);
    ASSERT_TRUE(demo.WaitExit(3000));
    EXPECT_EQ(demo.ExitCode(), 0) << demo.Err();
}

INSTANTIATE_TEST_SUITE_P(Roots, BrokenTouchDemo, ::testing::ValuesIn(kBrokenTouch), BrokenTouchName);
INSTANTIATE_TEST_SUITE_P(Roots, BrokenTouchDemoMeanwhile, ::testing::ValuesIn(BrokenFilesWithoutTouch()),
                         BrokenTouchName);

// A calibration whose divisor is 0 is replaced by the calibration screen:
// the crosses are touched at raw positions and the new file is applied.
TEST_F(TouchDemoTest, CalibrationReplacesADivisorOfZero)
{
    root.Write("/etc/pointercal", "65536 0 0 0 65536 0 0 800 480");
    UnitProcess demo = StartDemo();
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: ready", 5000)) << demo.Out() << demo.Err();
    Tap(kCal[0], kCal[1]);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Calibrate clicked", 3000)) << demo.Out();
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(WaitScreen([k](const std::vector<U16> &px) { return CrossCentreLit(px, k); })) << "cross " << k;
        Tap(2 * kCentres[k][0] + 100, 3 * kCentres[k][1] + 50, 4);
    }
    ASSERT_TRUE(demo.WaitForOutput("Calibration constants: ", 5000)) << demo.Out();
    ASSERT_TRUE(WaitScreen([](const std::vector<U16> &px) { return px[144 * 800 + 112] != 0x0000; }));
    Tap(2 * kCount[0] + 100, 3 * kCount[1] + 50);
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: Count clicked 1", 3000)) << demo.Out();
    int a[7] = {};
    ASSERT_EQ(sscanf(root.Read("/etc/pointercal").c_str(), "%d %d %d %d %d %d %d", &a[0], &a[1], &a[2], &a[3], &a[4],
                     &a[5], &a[6]),
              7);
    EXPECT_EQ(a[6], 65536);
    demo.Signal(SIGTERM);
    ASSERT_TRUE(demo.WaitExit(3000));
    EXPECT_EQ(demo.ExitCode(), 0);
}

// The dashboard on each broken touch configuration: it runs on without
// touch (or uncalibrated), feeds its watchdog, says why and stops in order.
TEST_P(BrokenTouchDashboard, RunsOnWithoutTouch)
{
    const std::vector<std::string> env = GetParam().make(root);
    UnitProcess unit = StartDashboard(env);
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    for (int k = 0; k < 3; ++k) {
        RunUnitsim({"touch", root.Path(), "400", "240", "down", "2"});
        RunUnitsim({"touch", root.Path(), "400", "240", "up"});
    }
    ExpectFedWatchdog(root, unit);
    ExpectReason(GetParam(), root, unit.Err());
    Stop(unit);
}

INSTANTIATE_TEST_SUITE_P(Roots, BrokenTouchDashboard, ::testing::ValuesIn(kBrokenTouch), BrokenTouchName);

namespace {

// ts.conf lines after the raw module's line (or whole configurations that
// name it), each run by the unit against the real tslib with every filter
// Debian's tslib ships in the plugin folder.
enum class ConfRun {
    Refused,  // runs on without touch and says why
    Works,    // the panel is read: Count answers
};
struct ConfLine {
    const char *name;
    const char *lines;
    ConfRun run;
    const char *said;  // a phrase of the line that names the file (Works: a warning; null: none)
    int tap[2] = {kCount[0], kCount[1]};  // raw position of a touch on Count
    bool calibrate = false;  // Works: the demo's calibration is run too
    const char *pointercal = nullptr;  // the root's calibration instead of the laid-out one ("": none)
};

const ConfLine kConfLines[] = {
    // a '#' inside a line hands the words after it to the module
    {"HashBeforeABareRot", "module linear # rot\n", ConfRun::Refused, "takes a value and has none"},
    {"HashBeforeABareN", "module iir D=2 # N\n", ConfRun::Refused, "takes a value and has none"},
    {"HashBeforePressureDivZero", "module linear # pressure_div=0\n", ConfRun::Refused, "would divide by 0"},
    {"HashBeforeEvthresZero", "module evthres # N=0\n", ConfRun::Refused, "keeps no sample"},
    {"HashBeforeMedianZero", "module median # depth=0\n", ConfRun::Refused, "a median of depth 0 cannot run"},
    // a module named by a path
    {"DotSlashLinear", "module ./linear pressure_div=0\n", ConfRun::Refused, "is a path, not a module name"},
    {"UpAndDownLinear", "module ../ts/linear pressure_div=0\n", ConfRun::Refused, "is a path, not a module name"},
    {"DoubleSlashLinear", "module .//linear pressure_div=0\n", ConfRun::Refused, "is a path, not a module name"},
    {"DotSlashEvthres", "module ./evthres N=0\n", ConfRun::Refused, "is a path, not a module name"},
    {"DotSlashIir", "module ./iir N=1\n", ConfRun::Refused, "is a path, not a module name"},
    // values tslib takes and crashes or writes outside a buffer on
    {"MedianDepthZero", "module median depth=0\n", ConfRun::Refused, "a median of depth 0 cannot run"},
    {"MedianDepthEmpty", "module median depth=\n", ConfRun::Refused, "a median of depth 0 cannot run"},
    {"MedianDepthLetters", "module median depth=abc\n", ConfRun::Refused, "a median of depth 0 cannot run"},
    // its sort buffers are made only for a depth given
    {"MedianWithoutDepth", "module median\n", ConfRun::Refused, "median without depth"},
    {"SkipNtailTwoToThe31", "module skip ntail=2147483648\n", ConfRun::Refused, "buffer size that leaves 32 bits"},
    // settings that read every press as pressure 0: said, no touch
    {"PressureDivMinusOne", "module linear pressure_div=-1\n", ConfRun::Refused, "reads every press as pressure 0"},
    {"PressureDivTwoToThe32Less1", "module linear pressure_div=4294967295\n", ConfRun::Refused,
     "reads every press as pressure 0"},
    {"PressureMulZero", "module linear pressure_mul=0\n", ConfRun::Refused, "reads every press as pressure 0"},
    {"PressureMulEmpty", "module linear pressure_mul=\n", ConfRun::Refused, "reads every press as pressure 0"},
    {"PressureMulLetters", "module linear pressure_mul=abc\n", ConfRun::Refused, "reads every press as pressure 0"},
    // lines tslib runs fine
    {"RepeatedParameterLastWins", "module linear pressure_div=0 pressure_div=5\n", ConfRun::Works, nullptr},
    {"FlagInCapitals", "module linear XYSWAP\n", ConfRun::Works, nullptr, {kCount[1], kCount[0]}},
    {"WordTheModuleIgnores", "module linear foo\n", ConfRun::Works, "tslib's linear ignores foo, left out"},
    {"OneWordLine", "abc\nmodule linear\n", ConfRun::Works, "line 2 is one word, which tslib skips, left out"},
    {"KeywordAlone", "module linear\nmodule\n", ConfRun::Works, "line 3 is one word, which tslib skips, left out"},
    {"DejitterBlankAfterEquals", "module dejitter delta= 5\n", ConfRun::Works, "tslib's dejitter ignores 5"},
    {"VarianceBlankAfterEquals", "module variance delta= 5\n", ConfRun::Works, "tslib's variance ignores 5"},
    {"IirBlankAfterEquals", "module iir D= 5\n", ConfRun::Works, "tslib's iir ignores 5"},
    {"PthresBlankAfterEquals", "module pthres pmin= 5\n", ConfRun::Works, "tslib's pthres ignores 5"},
    {"SkipBlankAfterEquals", "module skip nhead= 5\n", ConfRun::Works, "tslib's skip ignores 5"},
    {"LowpassBlankAfterEquals", "module lowpass threshold= 5\n", ConfRun::Works, "tslib's lowpass ignores 5"},
    {"DebounceBlankAfterEquals", "module debounce drop_threshold= 5\n", ConfRun::Works, "tslib's debounce ignores 5"},
    // x0 read as 0 turns x to -x; a second invert turns it back
    {"InvertBlankAfterEquals", "module invert x0= 5\nmodule invert x0=0\n", ConfRun::Works,
     "tslib's invert ignores 5"},
    // orders and repeats tslib 1.22 crashed on, at the start or when the
    // calibration closed the panel: the raw module goes first, once
    {"FilterAboveTheRawModule", "module linear\nmodule_raw unit_raw\n", ConfRun::Works, nullptr,
     {kCount[0], kCount[1]}, true},
    {"TwoFiltersAroundTheRawModule", "module pthres pmin=1\nmodule_raw unit_raw\nmodule linear\n", ConfRun::Works,
     nullptr, {kCount[0], kCount[1]}, true},
    {"RawModuleAgainAfterAFilter", "module_raw unit_raw\nmodule linear\nmodule_raw unit_raw\n", ConfRun::Works,
     "line 1: module_raw unit_raw is followed by another (line 3), which tslib reads the panel through, left out",
     {kCount[0], kCount[1]}, true},
    {"RawModuleTwice", "module_raw unit_raw\nmodule_raw unit_raw\nmodule linear\n", ConfRun::Works,
     "line 1: module_raw unit_raw is followed by another (line 2)", {kCount[0], kCount[1]}, true},
    // pressures that let no press through or never release one, however spelled
    {"PthresPmaxZero", "module pthres pmax=0\n", ConfRun::Refused, "pthres with pmin 1 and pmax 0 lets no press through"},
    {"PthresPmaxEmpty", "module pthres pmax=\n", ConfRun::Refused, "pthres with pmin 1 and pmax 0 lets no press through"},
    {"PthresPmaxLetters", "module pthres pmax=abc\n", ConfRun::Refused, "lets no press through"},
    {"PthresPminAbovePmax", "module pthres pmin=5 pmax=4\n", ConfRun::Refused, "lets no press through"},
    {"PthresPminMinusOne", "module pthres pmin=-1\n", ConfRun::Refused, "pthres with pmin 4294967295"},
    {"PthresPminTwoToThe32Less1", "module pthres pmin=4294967295\n", ConfRun::Refused, "pthres with pmin 4294967295"},
    {"PressureDivIntMax", "module linear pressure_div=2147483647\n", ConfRun::Refused,
     "reads every press as pressure 0"},
    {"PressureOffsetMinusOne", "module linear pressure_offset=-1\n", ConfRun::Refused,
     "reads the release (pressure 0) as pressure 4294967295"},
    {"RotWithSevenNumbers", "module linear rot=1\n", ConfRun::Refused, "so presses would land anywhere",
     {kCount[0], kCount[1]}, false, "65536 0 0 0 65536 0 65536\n"},
    {"RotWithoutPointercal", "module linear rot=3\n", ConfRun::Refused, "is not there to give a width and height",
     {kCount[0], kCount[1]}, false, ""},
    // a raw module of a serial touch controller: it overflows a buffer on
    // the panel's samples at the first presses
    {"RawModuleOfASerialController", "module_raw touchkit\nmodule linear\n", ConfRun::Refused,
     "line 1: touchkit reads a touch controller's serial protocol, not the panel's input events"},
    // the same modules with values that keep the panel's presses
    {"PthresUpToTheLargestPressure", "module pthres pmin=255 pmax=255\n", ConfRun::Works, nullptr},
    {"PressureDivTheLargestPressure", "module linear pressure_div=255\n", ConfRun::Works, nullptr},
    // turned within the calibration's 800 x 480
    {"RotTwo", "module linear rot=2\n", ConfRun::Works, nullptr, {800 - kCount[0] - 1, 480 - kCount[1] - 1}},
};

void PrintTo(const ConfLine &c, std::ostream *os)
{
    *os << c.name;
}

std::string ConfLineName(const ::testing::TestParamInfo<ConfLine> &info)
{
    return info.param.name;
}

// The root's ts.conf of the lines (after the raw module's line unless they
// name a raw module), every module Debian's tslib ships beside linear in
// its plugin folder, and the row's calibration.
void PutConfLine(const UnitRootDir &root, const ConfLine &c)
{
    if (c.pointercal != nullptr && *c.pointercal == '\0')
        root.Remove("/etc/pointercal");
    else if (c.pointercal != nullptr)
        root.Write("/etc/pointercal", c.pointercal);
    char target[4096] = {};
    const std::string plugins = root.File("/usr/lib/ts");
    ASSERT_GT(readlink((plugins + "/linear.so").c_str(), target, sizeof target - 1), 0);
    const std::string system = std::string(target).substr(0, std::string(target).rfind('/'));
    for (const char *module :
         {"debounce", "dejitter", "evthres", "iir", "input", "invert", "lowpass", "median", "pthres", "skip",
          "touchkit", "variance", "waveshare"})
        ASSERT_EQ(symlink((system + "/" + module + ".so").c_str(), (plugins + "/" + module + ".so").c_str()), 0)
            << module;
    const bool whole = std::string(c.lines).find("module_raw") != std::string::npos;
    root.Write("/etc/ts.conf", (whole ? "" : "module_raw unit_raw\n") + std::string(c.lines));
}

// Each ts_config line names the root's ts.conf; a refused configuration
// ends in the line with the reason, a working one has warnings only.
void ExpectSaid(const ConfLine &c, const UnitRootDir &root, const std::string &err)
{
    const std::string conf = root.File("/etc/ts.conf");
    std::istringstream lines(err);
    bool said = c.said == nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ts_config: ", 0) != 0)
            continue;
        EXPECT_EQ(line.rfind("ts_config: " + conf + ": line ", 0), 0u) << line;
        if (c.run == ConfRun::Works) {
            EXPECT_NE(line.find(", left out"), std::string::npos) << "not a warning: " << line;
        }
        said = said || line.find(c.said) != std::string::npos;
    }
    EXPECT_TRUE(said) << "no ts_config line says \"" << c.said << "\":\n" << err;
    EXPECT_EQ(err.find("Success"), std::string::npos) << err;
}

class ConfLineDemo : public TouchDemoTest, public ::testing::WithParamInterface<ConfLine> {};
class ConfLineDashboard : public DashboardTouchTest, public ::testing::WithParamInterface<ConfLine> {};

}  // namespace

// The demonstration program on each line: a refused one crashes nothing,
// the watchdog is fed through touches at the three buttons, the reason is
// said and SIGTERM ends the program; a line tslib runs fine gives working
// touch.
TEST_P(ConfLineDemo, RunsAsTslibReadsTheLine)
{
    const ConfLine &c = GetParam();
    PutConfLine(root, c);
    UnitProcess demo = StartDemo();
    ASSERT_TRUE(demo.WaitForOutput("touch_demo: ready", 5000)) << demo.Out() << demo.Err();
    if (c.run == ConfRun::Works) {
        Tap(c.tap[0], c.tap[1]);
        EXPECT_TRUE(demo.WaitForOutput("touch_demo: Count clicked 1", 3000)) << demo.Out() << demo.Err();
    }
    if (c.calibrate) {
        // closed and opened again for the calibration and after it
        Tap(kCal[0], kCal[1]);
        ASSERT_TRUE(demo.WaitForOutput("touch_demo: Calibrate clicked", 3000)) << demo.Out() << demo.Err();
        for (int k = 0; k < 5; ++k) {
            ASSERT_TRUE(WaitScreen([k](const std::vector<U16> &px) { return CrossCentreLit(px, k); }))
                << "cross " << k << demo.Err();
            Tap(2 * kCentres[k][0] + 100, 3 * kCentres[k][1] + 50, 4);
        }
        ASSERT_TRUE(demo.WaitForOutput("Calibration constants: ", 5000)) << demo.Out() << demo.Err();
        ASSERT_TRUE(WaitScreen([](const std::vector<U16> &px) { return px[144 * 800 + 112] != 0x0000; }));
        Tap(2 * kCount[0] + 100, 3 * kCount[1] + 50);
        EXPECT_TRUE(demo.WaitForOutput("touch_demo: Count clicked 2", 3000)) << demo.Out() << demo.Err();
    }
    if (c.run == ConfRun::Refused) {
        TryTap(kCount[0], kCount[1]);
        TryTap(kHold[0], kHold[1]);
        TryTap(kCal[0], kCal[1]);
    }
    ExpectFedWatchdog(root, demo);
    ExpectSaid(c, root, demo.Err());
    if (c.run == ConfRun::Refused) {
        EXPECT_EQ(demo.Out().find("clicked"), std::string::npos) << demo.Out();
    }
    demo.Signal(SIGTERM);
    ASSERT_TRUE(demo.WaitExit(3000));
    EXPECT_EQ(demo.ExitCode(), 0) << demo.Err();
}

// The dashboard on each line: it runs on and feeds its watchdog, says why
// it has no touch or what it left out, reads the panel where tslib runs
// the line, and stops in order.
TEST_P(ConfLineDashboard, RunsAsTslibReadsTheLine)
{
    const ConfLine &c = GetParam();
    PutConfLine(root, c);
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(WaitStarted(unit)) << unit.Out() << unit.Err();
    for (int k = 0; k < 3; ++k) {
        const int down = RunUnitsim({"touch", root.Path(), "400", "240", "down", "2"});
        RunUnitsim({"touch", root.Path(), "400", "240", "up"});
        // 1: no unit reads the panel
        EXPECT_EQ(down, c.run == ConfRun::Works ? 0 : 1);
    }
    ExpectFedWatchdog(root, unit);
    ExpectSaid(c, root, unit.Err());
    Stop(unit);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConfLineDemo, ::testing::ValuesIn(kConfLines), ConfLineName);
INSTANTIATE_TEST_SUITE_P(Lines, ConfLineDashboard, ::testing::ValuesIn(kConfLines), ConfLineName);
