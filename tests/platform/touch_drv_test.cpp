// Touch driver: the calibration fit and its file, the median of a press,
// and samples read through tslib from the touch root's panel FIFO.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/layer/unit_root_layout.h"
#include "host/tslib/unit_raw_record.h"
#include "hotareas.h"
#include "touch_drv.h"
#include "touch_fixture.h"

using namespace std::string_literals;

namespace {

constexpr S32 kScreen[5][2] = {{50, 50}, {760, 50}, {760, 440}, {50, 440}, {400, 240}};

// Five points raw = (mx * screen + cx, my * screen + cy).
TOUCHCALIBRATION_T Points(S32 mx, S32 cx, S32 my, S32 cy)
{
    TOUCHCALIBRATION_T cal = {};
    for (int j = 0; j < 5; ++j) {
        cal.xs[j] = kScreen[j][0];
        cal.ys[j] = kScreen[j][1];
        cal.x[j] = mx * kScreen[j][0] + cx;
        cal.y[j] = my * kScreen[j][1] + cy;
    }
    return cal;
}

std::string ReadFile(const std::string &path)
{
    std::string out;
    if (FILE *f = fopen(path.c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            out.append(buf, n);
        fclose(f);
    }
    return out;
}

void WriteFile(const std::string &path, const std::string &text, mode_t mode = 0644)
{
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    chmod(path.c_str(), mode);
}

// The index of the slot that got screen x sx (the point index runs on
// through the process).
int SlotOf(const TOUCHCALIBRATION_T &cal, S32 sx)
{
    for (int j = 0; j < 5; ++j)
        if (cal.xs[j] == sx)
            return j;
    return -1;
}

class TouchDriverTest : public TouchUnitTest {
  protected:
    // touch_init anew: what it printed on stderr, and whether the panel is
    // then read (the touch tool finds a reader)
    std::string Reopen(bool *pRead)
    {
        touch_deinit();
        testing::internal::CaptureStderr();
        touch_init();
        const std::string err = testing::internal::GetCapturedStderr();
        char touchErr[512];
        *pRead = UnitRootTouch(root.Path().c_str(), 10, 20, 0, 1, touchErr, sizeof touchErr);
        return err;
    }
};

// The fit as its steps are written, for raw values whose products 32 bits
// hold: each product in 32 bits, then converted; the sums in single
// precision in point order. The six coefficients scaled and truncated.
void StepByStepFit(const TOUCHCALIBRATION_T &c, S32 out[6])
{
    float n = 0, x = 0, y = 0, x2 = 0, y2 = 0, xy = 0;
    for (int j = 0; j < 5; ++j) {
        n += 1.0f;
        x += static_cast<float>(c.x[j]);
        y += static_cast<float>(c.y[j]);
        x2 += static_cast<float>(c.x[j] * c.x[j]);
        y2 += static_cast<float>(c.y[j] * c.y[j]);
        xy += static_cast<float>(c.x[j] * c.y[j]);
    }
    const float det = n * (x2 * y2 - xy * xy) + x * (xy * y - x * y2) + y * (x * xy - y * x2);
    const float a = (x2 * y2 - xy * xy) / det, b = (xy * y - x * y2) / det, cc = (x * xy - y * x2) / det;
    const float e = (n * y2 - y * y) / det, f = (x * y - n * xy) / det, i = (n * x2 - x * x) / det;
    for (int axis = 0; axis < 2; ++axis) {
        const S32 *s = axis == 0 ? c.xs : c.ys;
        float z = 0, zx = 0, zy = 0;
        for (int j = 0; j < 5; ++j) {
            z += static_cast<float>(s[j]);
            zx += static_cast<float>(s[j] * c.x[j]);
            zy += static_cast<float>(s[j] * c.y[j]);
        }
        out[axis * 3 + 0] = static_cast<S32>((a * z + b * zx + cc * zy) * 65536.0f);
        out[axis * 3 + 1] = static_cast<S32>((b * z + e * zx + f * zy) * 65536.0f);
        out[axis * 3 + 2] = static_cast<S32>((cc * z + f * zx + i * zy) * 65536.0f);
    }
}

}  // namespace

// screen = (raw - 100) / 2 and (raw - 50) / 3: the fit gives that map in
// 16.16 (up to single-precision rounding) and the file line tslib reads.
TEST_F(TouchDriverTest, CalibrationOfAKnownAffineMap)
{
    TOUCHCALIBRATION_T cal = Points(2, 100, 3, 50);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(touch_calibrate(&cal));
    const std::string out = testing::internal::GetCapturedStdout();
    const double want[7] = {-50.0 * 65536, 0.5 * 65536, 0, -50.0 / 3 * 65536, 0, 65536.0 / 3, 65536};
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(cal.a[k], want[k], 40.0) << "a[" << k << "]";
    EXPECT_EQ(cal.a[6], 65536);
    char line[256];
    snprintf(line, sizeof line, "%d %d %d %d %d %d 65536 800 480", cal.a[1], cal.a[2], cal.a[0], cal.a[4], cal.a[5],
             cal.a[3]);
    EXPECT_EQ(ReadFile(CalibFile()), line);
    EXPECT_NE(out.find("Calibration constants: "), std::string::npos) << out;
    struct stat st;
    ASSERT_EQ(stat(CalibFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(TouchDriverTest, CollinearPointsFailAndKeepTheFile)
{
    const std::string before = ReadFile(CalibFile());
    TOUCHCALIBRATION_T cal = Points(2, 100, 3, 50);
    for (int j = 0; j < 5; ++j)
        cal.y[j] = cal.x[j];  // all on the line y = x
    testing::internal::CaptureStdout();
    EXPECT_FALSE(touch_calibrate(&cal));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ts_calibrate: determinant is too small -- "), std::string::npos) << out;
    EXPECT_NE(out.find("Calibration failed.\n"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(CalibFile()), before);
}

// Ordinary 12-bit calibrations (a panel somewhat turned and scaled, each
// press a little off) give exactly the coefficients of the fit's steps.
TEST(TouchCalibrationFitTest, CoefficientsOfTheStepsAsWritten)
{
    std::mt19937 rng(22);
    std::uniform_real_distribution<double> scale(3.5, 4.8), turn(-0.05, 0.05), offset(100, 300);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int round = 0; round < 200; ++round) {
        const double sx = scale(rng), sy = scale(rng) * 0.9, t = turn(rng), ox = offset(rng), oy = offset(rng);
        TOUCHCALIBRATION_T cal = {};
        for (int j = 0; j < 5; ++j) {
            cal.xs[j] = kScreen[j][0];
            cal.ys[j] = kScreen[j][1];
            cal.x[j] = static_cast<S32>(ox + sx * kScreen[j][0] + t * kScreen[j][1] * 4) + noise(rng);
            cal.y[j] = static_cast<S32>(oy + sy * kScreen[j][1] - t * kScreen[j][0] * 4) + noise(rng);
            ASSERT_LT(cal.x[j], 4096);
            ASSERT_LT(cal.y[j], 4096);
        }
        S32 want[6];
        StepByStepFit(cal, want);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(TouchCalibrationFit(&cal));
        testing::internal::GetCapturedStdout();
        for (int k = 0; k < 6; ++k)
            ASSERT_EQ(cal.a[k], want[k]) << "round " << round << " a[" << k << "]";
        EXPECT_EQ(cal.a[6], 65536);
    }
}

// Presses at the ends of the raw range: a refusal or coefficients, no
// overflow on the way.
TEST(TouchCalibrationFitTest, RawValuesNearTheEndsOfTheRange)
{
    const S32 ends[][5] = {
        {INT_MAX, INT_MIN, INT_MAX - 7, INT_MIN + 9, INT_MAX / 2},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN + 1},
        {INT_MAX, INT_MAX - 1, INT_MAX - 2, INT_MAX - 3, INT_MAX - 4},
    };
    for (const auto &raw : ends) {
        TOUCHCALIBRATION_T cal = {};
        for (int j = 0; j < 5; ++j) {
            cal.xs[j] = kScreen[j][0];
            cal.ys[j] = kScreen[j][1];
            cal.x[j] = raw[j];
            cal.y[j] = raw[4 - j];
        }
        testing::internal::CaptureStdout();
        const BOOL ok = TouchCalibrationFit(&cal);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("Calibration constants: ") != std::string::npos, ok == TRUE) << out;
    }
}

// Raw coordinates above 46340 (whose squares leave 32 bits) and negative
// ones fit as well; coefficients beyond the S32 range are refused.
TEST_F(TouchDriverTest, LargeNegativeAndOutOfRangeCoordinates)
{
    struct Case {
        S32 mx, cx, my, cy;
    } cases[] = {{100, 50000, 120, 47000}, {-80, -1000, -60, -30000}};
    for (const Case &c : cases) {
        TOUCHCALIBRATION_T cal = Points(c.mx, c.cx, c.my, c.cy);
        testing::internal::CaptureStdout();
        const BOOL ok = TouchCalibrationFit(&cal);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << c.mx;
        // screen x at the raw point of screen (400, 240)
        const double sx = (cal.a[0] + static_cast<double>(cal.a[1]) * (400.0 * c.mx + c.cx)) / 65536.0;
        const double sy = (cal.a[3] + static_cast<double>(cal.a[5]) * (240.0 * c.my + c.cy)) / 65536.0;
        EXPECT_NEAR(sx, 400.0, 2.0) << c.mx;
        EXPECT_NEAR(sy, 240.0, 2.0) << c.mx;
    }
    TOUCHCALIBRATION_T huge = Points(1, 0, 1, 0);
    for (int j = 0; j < 5; ++j)
        huge.xs[j] = j % 2 ? INT_MAX : -INT_MAX;
    const std::string before = ReadFile(CalibFile());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(touch_calibrate(&huge));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Calibration failed."), std::string::npos);
    EXPECT_EQ(ReadFile(CalibFile()), before);
}

TEST(TouchMedianTest, OddEvenAndExtremeValues)
{
    struct Case {
        std::vector<TOUCH_RAW_T> samples;
        S32 x, y;
    } cases[] = {
        {{{123, 456, 1}}, 123, 456},
        {{{40, -7, 1}, {10, -5, 1}, {30, -6, 1}, {20, -9, 1}}, 25, -6},  // the mean, truncated toward zero
        {{{INT_MAX, INT_MIN, 1}, {INT_MAX - 2, INT_MIN + 2, 1}}, INT_MAX - 1, INT_MIN + 1},
        {{{INT_MAX, 0, 1}, {INT_MIN, 0, 1}, {5, 0, 1}}, 5, 0},  // a comparison by difference would overflow
    };
    for (auto &c : cases) {
        S32 x, y;
        TouchMedian(c.samples.data(), static_cast<S32>(c.samples.size()), &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// Presses of 1, 4 and 300 samples through tslib: the median of the press (of
// its first 127 samples for a long one), the release not part of it.
TEST_F(TouchDriverTest, CalibrationPointsFromPresses)
{
    struct Case {
        std::vector<UnitRawRecord> press;
        S32 x, y;
        int taken;
    };
    std::vector<UnitRawRecord> longPress;
    for (int k = 0; k < 300; ++k)
        longPress.push_back({k < 127 ? 1000 + k : 9000, k < 127 ? 2000 - k : 9000, 200});
    const Case cases[] = {
        {{{300, 400, 255}}, 300, 400, 1},
        {{{40, -7, 9}, {10, -5, 9}, {30, -6, 9}, {20, -9, 9}}, 25, -6, 4},
        {longPress, 1063, 1937, 127},
    };
    touch_start_calibration();
    TOUCHCALIBRATION_T cal = {};
    S32 screenX = 1;
    for (const Case &c : cases) {
        std::vector<UnitRawRecord> samples = c.press;
        samples.push_back({77777, 77777, 0});  // the release
        TouchWriteSamples(root.Path(), samples.data(), samples.size());
        testing::internal::CaptureStdout();
        ASSERT_TRUE(touch_calibration_sample(&cal, screenX, 5));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Took " + std::to_string(c.taken) + " samples...\n"), std::string::npos) << out;
        const int slot = SlotOf(cal, screenX);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(cal.x[slot], c.x);
        EXPECT_EQ(cal.y[slot], c.y);
        ++screenX;
    }
    // a release first takes no point and leaves the slots alone
    const TOUCHCALIBRATION_T before = cal;
    const UnitRawRecord release = {5, 5, 0};
    TouchWriteSamples(root.Path(), &release, 1);
    EXPECT_FALSE(touch_calibration_sample(&cal, 99, 99));
    EXPECT_EQ(SlotOf(cal, 99), -1);
    EXPECT_EQ(memcmp(&before, &cal, sizeof cal), 0);
    touch_end_calibration();
}

// After a calibration tslib's linear filter maps raw samples to the screen;
// the state follows press and release; no sample is read while calibrating.
TEST_F(TouchDriverTest, StateThroughTheCalibration)
{
    TOUCH_STATE_T s;
    touch_get_state(&s);
    EXPECT_EQ(s.state, 1);  // the fixture's release
    TOUCHCALIBRATION_T cal = Points(2, 100, 3, 50);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(touch_calibrate(&cal));
    testing::internal::GetCapturedStdout();
    touch_start_calibration();
    Press(2 * 300 + 100, 3 * 200 + 50);
    touch_get_state(&s);
    EXPECT_EQ(s.state, 1) << "read while calibrating";
    touch_end_calibration();  // the press above is dropped with the old handle
    EXPECT_TRUE(touch_is_calibrated());

    Press(2 * 300 + 100, 3 * 200 + 50);
    touch_get_state(&s);
    EXPECT_EQ(s.state, 2);
    EXPECT_NEAR(s.x, 300, 1);
    EXPECT_NEAR(s.y, 200, 1);
    Release(0, 0);
    touch_get_state(&s);
    EXPECT_EQ(s.state, 1);
    EXPECT_NEAR(s.x, 300, 1);  // the last pressed position stays
    Press(2 * 700 + 100, 3 * 20 + 50);
    touch_get_state(&s);
    EXPECT_EQ(s.state, 2);
    EXPECT_NEAR(s.x, 700, 1);
    EXPECT_NEAR(s.y, 20, 1);
    // no new sample: the same state again
    touch_get_state(&s);
    EXPECT_EQ(s.state, 2);
}

// The hot areas of a touch unit see the panel's touches in the screen
// manager's pass; touches off the screen hit nothing.
TEST_F(TouchDriverTest, HotAreasSeeTouches)
{
    static int pressed, released;
    pressed = released = 0;
    HotAreaCreatePos(100, 100, 199, 149, [](void *) { ++pressed; }, [](void *) { ++released; }, nullptr);
    Press(150, 120);
    Pass();
    EXPECT_EQ(pressed, 1);
    Release(150, 120);
    Pass();
    EXPECT_EQ(released, 1);
    for (auto [x, y] : {std::pair{-500, 120}, {150, 5000}, {INT_MIN, INT_MAX}}) {
        Press(x, y);
        Pass();
        Release(x, y);
        Pass();
    }
    EXPECT_EQ(pressed, 1);
}

// `unitsim touch` gives up on a panel that stays full (the unit reads none
// meanwhile) between whole records: once the unit has read them, the next
// press lands where it was made.
TEST_F(TouchDriverTest, TouchToolGivingUpLeavesWholeRecords)
{
    static int pressed;
    pressed = 0;
    HotAreaCreatePos(100, 100, 199, 149, [](void *) { ++pressed; }, nullptr, nullptr);
    const std::vector<std::string> longPress = {"touch", root.Path(), "700", "400", "down", "4096"};
    ASSERT_EQ(RunUnitsim(longPress), 0);
    std::string out;
    EXPECT_EQ(RunUnitsim(longPress, &out), 1) << "the panel was not full";
    TOUCH_STATE_T s;
    for (int k = 0; k < 2 * 4096; ++k)
        touch_get_state(&s);
    EXPECT_EQ(s.x, 700);
    EXPECT_EQ(s.y, 400);
    Press(150, 120);
    Pass();
    EXPECT_EQ(pressed, 1);
    touch_get_state(&s);
    EXPECT_EQ(s.x, 150);
    EXPECT_EQ(s.y, 120);
}

TEST_F(TouchDriverTest, NoCalibrationFileNamed)
{
    unsetenv("TSLIB_CALIBFILE");
    touch_deinit();
    touch_init();
    EXPECT_FALSE(touch_is_calibrated());
    TOUCHCALIBRATION_T cal = Points(2, 100, 3, 50);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(touch_calibrate(&cal));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Calibration constants: "), std::string::npos);
    EXPECT_NE(out.find("Could not calibrate, no calibration file\n"), std::string::npos) << out;
}

// The file is replaced through a temporary file with the old mode; where it
// cannot be written the old file stays and the result is FALSE.
TEST(TouchCalibrationFile, ReplacedWholeOrKept)
{
    char tmpl[] = "/tmp/touchcal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    struct stat st;

    const std::string fresh = dir + "/new";
    ASSERT_TRUE(TouchWriteCalibrationFile(fresh.c_str(), "1 2 3"));
    EXPECT_EQ(ReadFile(fresh), "1 2 3");
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    const std::string kept = dir + "/kept";
    WriteFile(kept, "old line that is longer", 0600);
    ASSERT_TRUE(TouchWriteCalibrationFile(kept.c_str(), "4 5"));
    EXPECT_EQ(ReadFile(kept), "4 5");
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    EXPECT_FALSE(TouchWriteCalibrationFile((dir + "/missing/pointercal").c_str(), "1"));
    const std::string folder = dir + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    EXPECT_FALSE(TouchWriteCalibrationFile(folder.c_str(), "1"));
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    // a writable file in a read-only folder (as a user without root's
    // override): written in place; no file there: nothing written
    const std::string ro = dir + "/ro";
    ASSERT_EQ(mkdir(ro.c_str(), 0755), 0);
    WriteFile(ro + "/pointercal", "old", 0666);
    chmod(ro.c_str(), 0555);
    chmod(dir.c_str(), 0755);
    if (geteuid() == 0) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            const bool inPlace = TouchWriteCalibrationFile((ro + "/pointercal").c_str(), "7 8 9");
            const bool none = TouchWriteCalibrationFile((ro + "/other").c_str(), "7 8 9");
            _exit(inPlace && !none ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(ReadFile(ro + "/pointercal"), "7 8 9");
        EXPECT_NE(access((ro + "/other").c_str(), F_OK), 0);
    }
    chmod(ro.c_str(), 0755);
    std::string rm = "rm -rf " + dir;
    EXPECT_EQ(system(rm.c_str()), 0);
}

// A link, a dangling link and a file of another user are written in place:
// the link stays and its target gets the line, the owner and mode stay.
TEST(TouchCalibrationFile, LinksAndForeignFilesWrittenInPlace)
{
    char tmpl[] = "/tmp/touchcal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    struct stat st;

    WriteFile(dir + "/target", "old line", 0600);
    ASSERT_EQ(symlink("target", (dir + "/linked").c_str()), 0);
    ASSERT_EQ(symlink("made", (dir + "/dangling").c_str()), 0);
    for (const char *link : {"linked", "dangling"}) {
        ASSERT_TRUE(TouchWriteCalibrationFile((dir + "/" + link).c_str(), "1 2 3")) << link;
        ASSERT_EQ(lstat((dir + "/" + link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_EQ(ReadFile(dir + "/target"), "1 2 3");
    ASSERT_EQ(stat((dir + "/target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(dir + "/made"), "1 2 3");
    ASSERT_EQ(stat((dir + "/made").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    if (geteuid() == 0) {
        const std::string foreign = dir + "/foreign";
        WriteFile(foreign, "old line", 0664);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        ASSERT_TRUE(TouchWriteCalibrationFile(foreign.c_str(), "4 5 6"));
        EXPECT_EQ(ReadFile(foreign), "4 5 6");
        ASSERT_EQ(stat(foreign.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
    }
    std::string rm = "rm -rf " + dir;
    EXPECT_EQ(system(rm.c_str()), 0);
}

// A calibration whose divisor is 0 is not applied: presses come raw and the
// panel counts as not calibrated. A configuration that is no regular file
// leaves the device closed: every call returns at once.
TEST_F(TouchDriverTest, DivisorOfZeroAndAConfigurationThatIsNoFile)
{
    WriteFile(CalibFile(), "2 0 0 0 2 0 0 800 480");
    touch_deinit();
    testing::internal::CaptureStderr();
    touch_init();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(touch_is_calibrated());
    Press(300, 200);
    TOUCH_STATE_T s;
    touch_get_state(&s);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.x, 300);
    EXPECT_EQ(s.y, 200);

    const std::string conf = getenv("TSLIB_CONFFILE");
    ASSERT_EQ(unlink(conf.c_str()), 0);
    ASSERT_EQ(mkfifo(conf.c_str(), 0644), 0);
    touch_deinit();
    testing::internal::CaptureStderr();
    touch_init();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ts_config: " + conf + ": Invalid argument"), std::string::npos) << err;
    touch_get_state(&s);
    EXPECT_EQ(s.state, 2);
    testing::internal::CaptureStderr();
    touch_start_calibration();
    TOUCHCALIBRATION_T cal = {};
    EXPECT_FALSE(touch_calibration_sample(&cal, 1, 2));
    touch_end_calibration();
    testing::internal::GetCapturedStderr();
}

// Links the modules Debian's tslib ships, but for `without` (null: none),
// into the root's plugin folder beside unit_raw and linear.
void LinkShippedModules(const UnitRootDir &root, const char *without)
{
    char target[4096] = {};
    const std::string plugins = root.File("/usr/lib/ts");
    ASSERT_GT(readlink((plugins + "/linear.so").c_str(), target, sizeof target - 1), 0);
    const std::string system = std::string(target).substr(0, std::string(target).rfind('/'));
    for (const std::string module : {"debounce", "dejitter", "evthres", "iir", "input", "invert", "lowpass", "median",
                                     "pthres", "skip", "touchkit", "variance", "waveshare"})
        if (without == nullptr || module != without) {
            ASSERT_EQ(symlink((system + "/" + module + ".so").c_str(), (plugins + "/" + module + ".so").c_str()), 0)
                << module;
        }
}

// What readConfig made of a configuration: its result, what it printed and
// the canonical configuration it wrote.
struct ReadConfig {
    bool taken;
    std::string err;
    std::string canonical;
};

ReadConfig ReadConfigText(const std::string &conf, const std::string &text)
{
    ReadConfig r;
    const int fd = memfd_create("canonical", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    testing::internal::CaptureStderr();
    r.taken = TouchReadConf(conf.c_str(), text.data(), text.size(), fd) == TRUE;
    r.err = testing::internal::GetCapturedStderr();
    char buf[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0)
        r.canonical.append(buf, static_cast<size_t>(n));
    close(fd);
    return r;
}

// The configuration is read as tslib reads it (words at blanks and tabs, a
// comment only as a line's first word, keywords and parameter names in any
// case, the last of a repeated parameter kept) and checked against its
// modules; tslib gets only the canonical configuration written from it,
// each parameter once at the value the module keeps. A refused line is
// named with the reason and the panel stays closed (no reader for the
// touch tool); a word tslib ignores is left out with a warning and the
// panel is read. The same on the unit's 32-bit ARM as here.
TEST_F(TouchDriverTest, ConfigurationLinesTakenAsTslibReadsThem)
{
    const std::string conf = getenv("TSLIB_CONFFILE");
    // the modules Debian's tslib ships beside unit_raw and linear, but for debounce
    LinkShippedModules(root, "debounce");

    const std::string raw = "module_raw unit_raw\n";
    const std::string notModule = " is not blank, a comment or a module line";
    const std::string bare = "takes a value and has none, which crashes tslib";
    const std::string byZero = "would divide by 0";
    const std::string pressureZero = "reads every press as pressure 0";
    const std::string beyond = "is beyond the unit's 32-bit long, which tslib refuses there";
    const std::string path = "is a path, not a module name";
    const std::string skipped = " is one word, which tslib skips, left out";
    const std::string earlierRaw = " is followed by another ";
    const std::string readsThrough = ", which tslib reads the panel through, left out";
    const std::string noPress = " lets no press through";
    const std::string neverReleased = ", so a press is never released";
    const std::string serial = " reads a touch controller's serial protocol, not the panel's input events: tslib "
                               "overflows a buffer on them";
    const std::string hidraw = " reads a USB panel's HID reports (hidraw), not the panel's input events: tslib reads "
                               "them as garbage";
    constexpr int kByTslib = -1;  // tslib itself refuses it
    const struct {
        std::string text;
        int refusedLine;          // 0: the panel is read
        std::string said = "";    // refused: the reason; read: a warning ("": none)
        std::string canonical = "";  // read: what tslib gets
    } cases[] = {
        {"module_raw unit_raw\nmodule linear", 0, "", raw + "module linear\n"},
        {"# panel\n\n \t \n\tMODULE_RAW\t unit_raw  # raw\n#\nModule linear rot=0\t#x\n", 0, "",
         raw + "module linear rot=0\n"},
        {"module_raw unit_raw\nmodule linear xyswap rot=1 pressure_div=1\n", 0, "",
         raw + "module linear xyswap pressure_div=1 rot=1\n"},
        {raw + "module linear pressure_div=0x10 pressure_div=-1 pressure_div=010\n", 0, "",
         raw + "module linear pressure_div=8\n"},
        {raw + "module evthres N=3\nmodule linear pressure_div=7\n", 0, "",
         raw + "module evthres N=3\nmodule linear pressure_div=7\n"},
        // tslib keeps 1 for a D of 0
        {raw + "module iir N=6 d=10\nmodule iir D=0 N=1\n", 0, "", raw + "module iir N=6 D=10\nmodule iir N=1 D=1\n"},
        {raw + "module lowpass factor=0.5 threshold=-1\nmodule invert x0=-800 y0=0x1E0\n", 0, "",
         raw + "module lowpass factor=0.5 threshold=255\nmodule invert x0=-800 y0=480\n"},
        {raw + "module skip nhead=-1 ntail=0\nmodule median depth=5 DEPTH=0x3\nmodule pthres pmin=2 pmax=4294967295\n",
         0, "", raw + "module skip nhead=-1 ntail=0\nmodule median depth=3\nmodule pthres pmin=2 pmax=4294967295\n"},
        {raw + "module dejitter delta=-46340\nmodule variance delta=46340\n", 0, "",
         raw + "module dejitter delta=-46340\nmodule variance delta=46340\n"},
        // repeats, case, words tslib ignores, lines it skips
        {raw + "module linear pressure_div=0 pressure_div=5\n", 0, "", raw + "module linear pressure_div=5\n"},
        {raw + "module linear XYSWAP Pressure_Mul=2\n", 0, "", raw + "module linear xyswap pressure_mul=2\n"},
        {raw + "module linear foo\n", 0, ": line 2: tslib's linear ignores foo, left out", raw + "module linear\n"},
        {"module_raw unit_raw delta\nmodule linear\n", 0, ": line 1: tslib's unit_raw ignores delta, left out",
         raw + "module linear\n"},
        {raw + "module dejitter delta= 5\n", 0, ": line 2: tslib's dejitter ignores 5, left out",
         raw + "module dejitter delta=0\n"},
        {raw + "module linear\nmodule\n", 0, ": line 3" + skipped, raw + "module linear\n"},
        {raw + "abc\nmodule linear\n", 0, ": line 2" + skipped, raw + "module linear\n"},
        {raw + " module iir N=6 # D=10\n", 0, ": line 2: tslib's iir reads D=10, though it follows a #",
         raw + "module iir N=6 D=10\n"},
        // not a module line
        {raw + "modul linear\n", 2, notModule},
        {"abc def\n" + raw + "module linear\n", 1, notModule},
        {"moduleraw unit_raw\nmodule linear\n", 1, notModule},
        {raw + "module#c linear\n", 2, notModule},
        {raw + "module linear\0abc def\n"s, 2, notModule},
        {"abc def ghi\n" + raw + "module linear\n", 1, notModule},
        {raw + "abc \nmodule linear\n", 2, notModule},
        {raw + "module linear " + std::string(500, ' ') + "\n", 2,
         " is longer than 510 characters, where tslib stops reading"},
        // a # inside a line hands the words after it to the module
        {raw + "module linear # rot\n", 2, ": line 2: linear rot " + bare},
        {raw + "module linear # pressure_div=0\n", 2, byZero},
        {raw + "module iir D=2 # N\n", 2, ": line 2: iir N " + bare},
        {raw + "module evthres # N=0\n", 2, "keeps no sample and would crash"},
        {raw + "module median # depth=0\n", 2, "a median of depth 0 cannot run"},
        {raw + "module pthres pmin=1 pmax\n", 2, bare},
        // modules by a path, unknown ones, the wrong kind
        {raw + "module ./linear pressure_div=0\n", 2, ": line 2: ./linear " + path},
        {raw + "module ../ts/linear pressure_div=0\n", 2, path},
        {raw + "module .//linear\n", 2, path},
        {raw + "module ./evthres N=0\n", 2, path},
        {raw + "module ./iir N=1\n", 2, path},
        {raw + "module #linear\n", 2, ": line 2: #linear is no tslib module the unit knows"},
        {raw + "module nosuchfilter\n", 2, "is no tslib module the unit knows"},
        {raw + "module LINEAR\n", 2, "is no tslib module the unit knows"},
        {"module_raw nosuch\nmodule linear\n", 1, "is no tslib module the unit knows"},
        {raw + "module_raw linear\n", 2, "is a filter"},
        {raw + "module unit_raw\n", 2, "reads the panel"},
        {raw + "module \n", 2, " names no module"},
        {"", kByTslib - 1, "no module_raw line"},
        {"# nothing\nmodule linear\n", kByTslib - 1, "no module_raw line"},
        // numbers as the modules read them
        {raw + "module linear pressure_div=0\n", 2, ": line 2: linear pressure_div=0, read as 0, " + byZero},
        {raw + "module linear xyswap pressure_div=\n", 2, byZero},
        {raw + "module linear pressure_div=abc\n", 2, ": line 2: linear pressure_div=abc, read as 0, " + byZero},
        {raw + "module linear pressure_div=1 PRESSURE_DIV=0x0\n", 2, byZero},
        {raw + "module linear pressure_div=-0\n", 2, byZero},
        {raw + "module linear pressure_div=5 pressure_div=0\n", 2, byZero},
        {raw + "module linear pressure_div=-1\nmodule linear pressure_div==1\n", 2, pressureZero},
        {raw + "module linear pressure_div=4294967295\n", 2, pressureZero},
        {raw + "module linear pressure_mul=0\n", 2, pressureZero},
        {raw + "module linear pressure_mul=\n", 2, pressureZero},
        {raw + "module linear pressure_mul=abc\n", 2, pressureZero},
        // a long of 32 bits cannot hold it: read otherwise on the unit
        {raw + "module linear pressure_div=4294967296\n", 2, beyond},
        {raw + "module evthres N=4294967296\n", 2, beyond},
        {raw + "module invert x0=2147483648\n", 2, beyond},
        {raw + "module invert y0=-2147483649\n", 2, beyond},
        {raw + "module evthres N=0\n", 2, "keeps no sample and would crash"},
        {raw + "module evthres n=abc\n", 2, "keeps no sample and would crash"},
        {raw + "module evthres N=500 N=5\n", 2, "is above 499, which tslib refuses"},
        {raw + "module iir\n", 2, ": line 2: iir without D " + byZero},
        {raw + "module iir N=1\n", 2, byZero},
        {raw + "module iir N=65536 D=65536\n", 2, "leaves the filter's products beyond a 32-bit int"},
        {raw + "module median depth=0\n", 2, "a median of depth 0 cannot run"},
        {raw + "module median depth=\n", 2, "a median of depth 0 cannot run"},
        {raw + "module median depth=abc\n", 2, "a median of depth 0 cannot run"},
        {raw + "module median depth=128\n", 2, "is above 127, which tslib refuses"},
        {raw + "module median\n", 2, "median without depth"},
        {raw + "module skip ntail=2147483648\n", 2,
         ": line 2: skip ntail=2147483648, read as -2147483648, gives a buffer size that leaves 32 bits"},
        {raw + "module skip ntail=-1\n", 2, "gives a buffer size that leaves 32 bits"},
        {raw + "module skip ntail=67108864\n", 2, "gives a buffer size that leaves 32 bits"},
        {raw + "module dejitter delta=46341\n", 2, "is squared, which leaves a 32-bit int"},
        {raw + "module variance delta=4294967295 delta=-46341\n", 2, "is squared, which leaves a 32-bit int"},
        {raw + "module lowpass factor=2\n", 2, "is not a number from 0 to 1, which tslib refuses"},
        {raw + "module lowpass factor=nan\n", 2, "is not a number from 0 to 1, which tslib refuses"},
        {raw + "module linear rot=5 rot=1\n", 2, "is not a rotation 0 to 3, which tslib refuses"},
        // what tslib refuses itself: a module not in the plugin folder
        {raw + "module debounce drop_threshold=20\n", kByTslib},
        // raw modules: those that read input events as the panel gives them
        // are taken, those that read another kind of device refused, as
        // filters too and where a later raw line would leave them out
        {"module_raw input\nmodule linear\n", 0, "", "module_raw input\nmodule linear\n"},
        {"module_raw touchkit\nmodule linear\n", 1, ": line 1: touchkit" + serial},
        {"module_raw waveshare\nmodule linear\n", 1, ": line 1: waveshare" + hidraw},
        {"module_raw touchkit\n" + raw + "module linear\n", 1, ": line 1: touchkit" + serial},
        {"module linear\nMODULE_RAW touchkit\n", 2, ": line 2: touchkit" + serial},
        {raw + "module touchkit\n", 2, ": line 2: touchkit" + serial},
        {raw + "module waveshare\n", 2, ": line 2: waveshare" + hidraw},
        // tslib stacks a raw module under the filters only when it comes
        // first: it is handed the last module_raw line, then the filters in
        // their order
        {"module linear\nmodule_raw unit_raw\n", 0, "", raw + "module linear\n"},
        {"module median depth=3\nmodule_raw unit_raw\nmodule linear\n", 0, "",
         raw + "module median depth=3\nmodule linear\n"},
        {raw + "module linear\n" + raw, 0, ": line 1: module_raw unit_raw" + earlierRaw + "(line 3)" + readsThrough,
         raw + "module linear\n"},
        {"module_raw input\nmodule_raw unit_raw\n", 0, ": line 1: module_raw input" + earlierRaw + "(line 2)" + readsThrough,
         raw},
        {"module_raw unit_raw\nmodule_raw input\n", 0, ": line 1: module_raw unit_raw" + earlierRaw + "(line 2)" + readsThrough,
         "module_raw input\n"},
        // pressures no press comes through, however they are spelled
        {raw + "module pthres pmax=0\n", 2, ": line 2: pthres with pmin 1 and pmax 0" + noPress},
        {raw + "module pthres pmax=\n", 2, ": line 2: pthres with pmin 1 and pmax 0" + noPress},
        {raw + "module pthres pmax=abc\n", 2, ": line 2: pthres with pmin 1 and pmax 0" + noPress},
        {raw + "module pthres pmin=5 pmax=4\n", 2, ": line 2: pthres with pmin 5 and pmax 4" + noPress},
        {raw + "module pthres pmin=-1\n", 2, ": line 2: pthres with pmin 4294967295 and pmax 2147483647" + noPress},
        {raw + "module pthres pmin=4294967295\n", 2,
         ": line 2: pthres with pmin 4294967295 and pmax 2147483647" + noPress},
        {raw + "module pthres pmin=256\n", 2, noPress},
        {raw + "module linear pressure_div=2147483647\n", 2,
         ": line 2: linear reads every press as pressure 0: ((P + 0) x 1) / 2147483647 is 0"},
        {raw + "module linear pressure_div=256\n", 2, pressureZero},
        {raw + "module linear pressure_div=16\nmodule linear pressure_div=16\n", 3, pressureZero},
        {raw + "module linear pressure_offset=-1\n", 2,
         ": line 2: linear reads the release (pressure 0) as pressure 4294967295: ((0 + -1) x 1) / 1" + neverReleased},
        {raw + "module linear pressure_offset=4294967295\n", 2, neverReleased},
        {raw + "module linear pressure_offset=1 pressure_div=2\n", 0, "",
         raw + "module linear pressure_offset=1 pressure_div=2\n"},
        {raw + "module pthres pmin=2\nmodule linear pressure_offset=1\n", 3, neverReleased},
        // the panel's pressure 255 still gives a press, the release stays 0
        {raw + "module pthres pmin=0 pmax=255\nmodule linear pressure_div=255\n", 0, "",
         raw + "module pthres pmin=0 pmax=255\nmodule linear pressure_div=255\n"},
        {raw + "module linear pressure_mul=100\nmodule pthres pmin=25500\n", 0, "",
         raw + "module linear pressure_mul=100\nmodule pthres pmin=25500\n"},
        {raw + "module linear pressure_offset=1 pressure_div=2\nmodule linear pressure_offset=-1\n", 3, neverReleased},
        // the stand-in's presses read 1 to 255, another raw module's are the
        // panel's own: said, not refused
        {"module pthres pmax=0\n" + raw, 1, ": line 1: pthres with pmin 1 and pmax 0" + noPress},
        {"module_raw input\nmodule pthres pmax=0\n", 0,
         ": line 2: pthres with pmin 1 and pmax 0 lets no press through: each pressure it is given (from panel "
         "pressures 1 to 255) is below pmin or above pmax, so touch is dead on a panel whose presses read 1 to 255 "
         "(module_raw input gives the panel's own), taken",
         "module_raw input\nmodule pthres pmax=0\n"},
        {"module linear pressure_div=2147483647\nmodule_raw input\n", 0,
         ": line 1: linear reads every press as pressure 0: ((P + 0) x 1) / 2147483647 is 0 for each pressure P it "
         "is given (from panel pressures 1 to 255), so touch is dead on a panel whose presses read 1 to 255 "
         "(module_raw input gives the panel's own), taken",
         "module_raw input\nmodule linear pressure_div=2147483647\n"},
        // the raw module tslib reads the panel through is the last one
        {"module_raw input\nmodule pthres pmax=0\n" + raw, 2, ": line 2: pthres with pmin 1 and pmax 0" + noPress},
        {raw + "module pthres pmax=0\nmodule_raw input\n", 0,
         ": line 2: pthres with pmin 1 and pmax 0 lets no press through: each pressure it is given (from panel "
         "pressures 1 to 255) is below pmin or above pmax, so touch is dead on a panel whose presses read 1 to 255 "
         "(module_raw input gives the panel's own), taken\nts_config: " + conf + ": line 1: module_raw unit_raw" +
             earlierRaw + "(line 3)" + readsThrough,
         "module_raw input\nmodule pthres pmax=0\n"},
        {raw + "module iir N=65536 D=1\n", 2, ": line 2: iir N=65536, read as 65536, is above 65535"},
        {raw + "module iir N=1 D=65536\n", 2, ": line 2: iir D=65536, read as 65536, is above 65535"},
    };
    for (const auto &c : cases) {
        const ReadConfig r = ReadConfigText(conf, c.text);
        WriteFile(conf, c.text);
        bool read = false;
        errno = 0;
        const std::string err = Reopen(&read);
        EXPECT_EQ(err.find("Success"), std::string::npos) << err;
        if (c.refusedLine == 0) {
            EXPECT_TRUE(r.taken) << c.text;
            EXPECT_EQ(r.canonical, c.canonical) << c.text;
            // the canonical configuration reads as itself, without a word
            const ReadConfig again = ReadConfigText(conf, r.canonical);
            EXPECT_TRUE(again.taken) << r.canonical;
            // but for what it says of the values it keeps
            const bool kept = (c.said + "\n").find(", taken\n") != std::string::npos;
            if (kept)
                EXPECT_NE(again.err.find(", taken\n"), std::string::npos) << r.canonical;
            else
                EXPECT_EQ(again.err, "") << r.canonical;
            EXPECT_EQ(again.canonical, r.canonical);
            EXPECT_TRUE(read) << c.text;
            if (c.said.empty())
                EXPECT_EQ(err, "") << c.text;
            else
                EXPECT_EQ(err, "ts_config: " + conf + c.said + "\n") << c.text;
        } else if (c.refusedLine == kByTslib) {
            EXPECT_TRUE(r.taken) << c.text;
            EXPECT_FALSE(read) << c.text;
            const std::string line = "ts_config: tslib could not load " + conf + "; its own lines above say why\n";
            EXPECT_GT(err.size(), line.size()) << "no line of tslib's: " << c.text;
            EXPECT_EQ(err.substr(err.size() - std::min(err.size(), line.size())), line) << c.text;
        } else {
            EXPECT_FALSE(r.taken) << c.text;
            EXPECT_FALSE(read) << c.text;
            // the last line names the file, the line (but for the file as a
            // whole) and the reason; warnings may come before it
            const std::string start =
                "ts_config: " + conf + (c.refusedLine > 0 ? ": line " + std::to_string(c.refusedLine) : ": ");
            const size_t last = err.rfind('\n', err.size() - 2) + 1;
            EXPECT_EQ(err.find(start, last), last) << err << c.text;
            EXPECT_NE(err.find(c.said, last), std::string::npos) << err << c.text;
            EXPECT_EQ(r.err, err) << c.text;
        }
    }
}

// linear's rot 1 to 3 turns presses within the calibration's width and
// height: without them (no calibration file, seven numbers, a size of 0)
// tslib would take them from memory it never set, and the line is refused,
// however the rotation is spelled; with them presses land turned. A
// calibration read raw bypasses linear, and rot 0 needs no size.
TEST_F(TouchDriverTest, RotationWithoutTheCalibrationsSizeRefused)
{
    const std::string conf = getenv("TSLIB_CONFFILE");
    const std::string calib = CalibFile();
    const std::string identity = "65536 0 0 0 65536 0 65536";
    const std::string turns = " turns presses within the calibration's width and height";
    const std::string refused = ", and " + calib;
    const struct {
        std::string rot;
        const char *size;  // after the seven numbers; null: no calibration file
        bool taken;
        S32 x = 0, y = 0;  // taken: where a press at raw (300, 200) lands
        std::string said = "";
    } cases[] = {
        {"rot=1", " 800 480", true, 200, 499},
        {"rot=0x2", " 800 480", true, 499, 279},
        {"ROT=3", " 800 480", true, 279, 300},
        {"rot=0", "", true, 300, 200},
        {"rot=1 rot=0", nullptr, true, 300, 200},
        {"rot=1", " 800", true, 300, 200, "the panel is read uncalibrated"},
        {"rot=1", "", false, 0, 0,
         "linear rot=1" + turns + refused + " gives no width and height above 0 after its seven numbers"},
        {"rot=02", " 0 480", false, 0, 0, "linear rot=2" + turns + refused + " gives no width and height above 0"},
        {"rot=3", " 800 -480", false, 0, 0, refused + " gives no width and height above 0"},
        {"rot=0 rot=0x3", nullptr, false, 0, 0, "linear rot=3" + turns + refused + " is not there to give"},
    };
    for (const auto &c : cases) {
        WriteFile(conf, "module_raw unit_raw\nmodule linear " + c.rot + "\n");
        if (c.size != nullptr)
            WriteFile(calib, identity + c.size);
        else
            ASSERT_EQ(unlink(calib.c_str()), 0);
        bool read = false;
        const std::string err = Reopen(&read);
        const std::string what = c.rot + (c.size != nullptr ? " with" + std::string(c.size) : " without a calibration");
        EXPECT_NE(err.find(c.said), std::string::npos) << what << ": " << err;
        if (c.taken) {
            ASSERT_TRUE(read) << what << ": " << err;
            Press(300, 200);
            TOUCH_STATE_T s = {};
            for (int k = 0; k < 3 && s.state != 2; ++k)
                touch_get_state(&s);
            EXPECT_EQ(s.state, 2) << what;
            EXPECT_EQ(s.x, c.x) << what;
            EXPECT_EQ(s.y, c.y) << what;
        } else {
            EXPECT_FALSE(read) << what;
            EXPECT_EQ(err.rfind("ts_config: " + conf + ": line 2: linear ", 0), 0u) << what << ": " << err;
            EXPECT_NE(err.find("so presses would land anywhere\n"), std::string::npos) << what << ": " << err;
        }
    }
}

// Every configuration of one to three lines of a set (the raw modules and
// every filter, in each order and repeat; the raw module and linear up to
// four lines) that the driver takes runs in the real tslib, each in a
// child: ts_config, a press read, calibration's close and open with a point
// taken, and ts_close; with a raw module that reads no stand-in panel,
// only the opens and closes. A shape tslib crashes or hangs on is not taken.
TEST_F(TouchDriverTest, EveryConfigurationTakenRunsInTslib)
{
    LinkShippedModules(root, nullptr);
    const std::string conf = getenv("TSLIB_CONFFILE");
    const std::vector<std::string> all = {
        "module_raw unit_raw", "module_raw input", "module_raw touchkit", "module linear",
        "module dejitter delta=100", "module variance delta=30", "module evthres N=2", "module median depth=3",
        "module iir N=6 D=10", "module pthres pmin=1", "module skip nhead=1 ntail=1", "module lowpass factor=0.5",
        "module debounce", "module invert x0=800 y0=480"};
    const std::vector<std::string> three = {"module_raw unit_raw", "module_raw input", "module linear",
                                            "module median depth=3", "module pthres pmin=1", "module dejitter"};
    const std::vector<std::string> four = {"module_raw unit_raw", "module linear"};
    std::vector<std::string> texts;
    // every sequence of n lines of set
    auto add = [&texts](const std::vector<std::string> &set, size_t n) {
        std::vector<size_t> at(n, 0);
        for (;;) {
            std::string text;
            for (size_t k : at)
                text += set[k] + "\n";
            texts.push_back(text);
            size_t d = 0;
            while (d < n && ++at[d] == set.size())
                at[d++] = 0;
            if (d == n)
                return;
        }
    };
    add(all, 1);
    add(all, 2);
    add(three, 3);
    add(four, 4);

    touch_deinit();  // the children alone read the panel
    const std::string rootPath = root.Path();
    for (const std::string &text : texts) {
        const ReadConfig r = ReadConfigText(conf, text);
        if (!r.taken)
            continue;
        WriteFile(conf, text);
        const bool unitRaw = r.canonical.rfind("module_raw unit_raw\n", 0) == 0;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            char err[256];
            touch_init();
            if (!unitRaw) {
                touch_start_calibration();
                touch_end_calibration();
                touch_deinit();
                _exit(0);
            }
            if (!UnitRootTouch(rootPath.c_str(), 10, 20, 0, 1, err, sizeof err))
                _exit(4);  // tslib loaded no panel
            bool pressed = false;
            UnitRootTouch(rootPath.c_str(), 300, 200, 255, 8, err, sizeof err);
            UnitRootTouch(rootPath.c_str(), 300, 200, 0, 1, err, sizeof err);
            for (int k = 0; k < 40 && !pressed; ++k) {
                TOUCH_STATE_T s;
                touch_get_state(&s);
                pressed = s.state == 2;
            }
            touch_start_calibration();
            UnitRootTouch(rootPath.c_str(), 300, 200, 255, 4, err, sizeof err);
            UnitRootTouch(rootPath.c_str(), 300, 200, 0, 1, err, sizeof err);
            TOUCHCALIBRATION_T cal = {};
            const bool point = touch_calibration_sample(&cal, 1, 1) == TRUE;
            touch_end_calibration();
            touch_deinit();
            _exit(!pressed ? 5 : !point ? 6 : 0);
        }
        int status = 0;
        pid_t done = 0;
        for (int waited = 0; (done = waitpid(pid, &status, WNOHANG)) == 0 && waited < 20000; waited += 5)
            usleep(5000);
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "hangs in tslib:\n" << text;
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                       << ":\n" << text << "handed to tslib as\n" << r.canonical;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
            << "4: not loaded, 5: no press, 6: no calibration point:\n" << text << "handed to tslib as\n"
            << r.canonical;
    }
    // the two shapes tslib 1.22 crashed on, in ts_config and in ts_close
    for (const char *shape : {"module linear\nmodule_raw unit_raw\n",
                              "module_raw unit_raw\nmodule linear\nmodule_raw unit_raw\n"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), shape), texts.end()) << shape;
        EXPECT_TRUE(ReadConfigText(conf, shape).taken) << shape;
    }
    touch_init();
}

// The calibration file is applied only as tslib's linear filter reads it,
// seven whole numbers and none or two for the resolution, and when no
// touch makes that filter divide by 0 or INT_MIN by -1; otherwise the file
// is named with the reason, presses come raw and the panel counts as not
// calibrated.
TEST_F(TouchDriverTest, CalibrationTakenAsTslibReadsIt)
{
    const std::string misread = "not 7 whole numbers and none or 2 more (the resolution) as tslib reads them";
    const std::string minByMinusOne = "the calibration's divisor is -1 and a touch would divide -2147483648 by it";
    const struct {
        std::string text;
        std::string why;  // "": applied, the press at raw (300, 200) lands at (x, y)
        S32 x = 300, y = 200;
    } cases[] = {
        {"131072 0 0 0 131072 0 65536 800 480", "", 600, 400},
        {" \n131072\t0 0 0 131072 0 65536\n\n", "", 600, 400},
        {"131072 0 0 0 131072 0 65536 800 480 0 # a rotation read by tslib", "", 600, 400},
        // -(2 x + 1) is odd: never INT_MIN
        {"2 0 1 2 0 1 -1 800 480", "", -601, -601},
        {"65536 0 0 0 65536 0 x 800 480", misread},
        {"65536 abc 0 0 65536 0 65536 800 480", misread},
        {"65536 0", misread},
        {"65536 0 0 0 65536 0", misread},
        {"65536 0 0 0 65536 0 65536 800", misread},
        {"65536 0 0 0 65536 0 65536 800x480", misread},
        {"0x10000 0 0 0 65536 0 65536 800 480", misread},
        {"", misread},
        {"65536 0 0 0 65536 0 0 800 480", "the calibration's divisor is 0"},
        {"0 0 -2147483648 0 0 0 -1 800 480", minByMinusOne},
        // raw x 32768 gives -65536 * 32768 = INT_MIN
        {"-65536 0 0 0 -65536 0 -1 800 480", minByMinusOne},
        {"2 0 1 0 2 0 -1 800 480", minByMinusOne},
    };
    for (const auto &c : cases) {
        WriteFile(CalibFile(), c.text);
        touch_deinit();
        testing::internal::CaptureStderr();
        touch_init();
        const std::string err = testing::internal::GetCapturedStderr();
        Press(300, 200);
        TOUCH_STATE_T s;
        touch_get_state(&s);
        EXPECT_EQ(s.state, 2) << c.text;
        if (c.why.empty()) {
            EXPECT_EQ(err, "") << c.text;
            EXPECT_TRUE(touch_is_calibrated()) << c.text;
        } else {
            // tslib may add a line of its own
            const std::string line = "ts_config: " + CalibFile() + ": " + c.why + ", the panel is read uncalibrated\n";
            EXPECT_EQ(err.substr(0, line.size()), line) << c.text;
            EXPECT_FALSE(touch_is_calibrated()) << c.text;
        }
        EXPECT_EQ(s.x, c.x) << c.text;
        EXPECT_EQ(s.y, c.y) << c.text;
        Release(300, 200);
        touch_get_state(&s);
    }
}

// tslib's files above 64 KiB are refused with the reason; at 64 KiB they
// are read.
TEST_F(TouchDriverTest, FilesAboveTheBoundRefused)
{
    const std::string conf = getenv("TSLIB_CONFFILE");
    auto padded = [](std::string text, size_t size) {
        text.resize(size, '\n');
        return text;
    };
    const struct {
        std::string path;
        std::string text;
    } files[] = {{conf, "module_raw unit_raw\nmodule linear\n"}, {CalibFile(), "65536 0 0 0 65536 0 65536 800 480\n"}};
    for (const auto &f : files) {
        for (size_t size : {size_t{64 * 1024}, size_t{64 * 1024 + 1}}) {
            WriteFile(f.path, padded(f.text, size));
            bool read = false;
            const std::string err = Reopen(&read);
            if (size == 64 * 1024) {
                EXPECT_TRUE(read) << f.path;
                EXPECT_EQ(err, "");
            } else {
                EXPECT_FALSE(read) << f.path;
                EXPECT_EQ(err, "ts_config: " + f.path + ": larger than 65536 bytes\n");
            }
        }
        WriteFile(f.path, f.text);
    }
}

// TSLIB_TSDEVICE names the device (under the unit root); a device that
// cannot be opened is reported like perror, and then no touch and no
// calibration point is read.
TEST_F(TouchDriverTest, DeviceThatCannotBeOpened)
{
    TOUCH_STATE_T before;
    touch_get_state(&before);
    touch_deinit();
    setenv("TSLIB_TSDEVICE", "/dev/input/event7", 1);
    testing::internal::CaptureStderr();
    touch_init();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ts_open: No such file or directory"), std::string::npos) << err;
    TOUCH_STATE_T s;
    touch_get_state(&s);
    EXPECT_EQ(s.state, before.state);
    testing::internal::CaptureStderr();
    touch_start_calibration();
    testing::internal::GetCapturedStderr();
    TOUCHCALIBRATION_T cal = {};
    EXPECT_FALSE(touch_calibration_sample(&cal, 1, 2));
    testing::internal::CaptureStderr();
    touch_end_calibration();
    testing::internal::GetCapturedStderr();
    unsetenv("TSLIB_TSDEVICE");
}
