// Touch calibration screen on a touch unit, pass by pass: when it waits,
// the five points in order, the beep, the return to the previous screen,
// and leaving it early.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calibratetouch.h"
#include "dirtyrect.h"
#include "images.h"
#include "mmi.h"
#include "touch_drv.h"
#include "touch_fixture.h"

namespace {

constexpr U32 kHome = 1;
constexpr U32 kCalibrate = 2;
constexpr S32 kCentres[5][2] = {{50, 50}, {760, 50}, {760, 440}, {50, 440}, {400, 240}};

int g_homeCreates = 0;
bool g_clearedBeforeHome = false;
TouchUnitTest *g_test = nullptr;

void HomeCreate()
{
    ++g_homeCreates;
    bool cleared = true;
    for (size_t i = 0; i < 800u * 480u; i += 97)
        cleared = cleared && Layer1Buffer[i] == 0x0000 && Layer2Buffer[i] == 0xFFFF;
    g_clearedBeforeHome = cleared;
}

class CalibrateTouchTest : public TouchUnitTest {
  protected:
    void SetUp() override
    {
        TouchUnitTest::SetUp();
        g_homeCreates = 0;
        g_test = this;
        MMIRegisterScreen(kHome, nullptr, HomeCreate, nullptr, nullptr);
        MMIRegisterScreen(kCalibrate, CalibrateTouchEnter, CalibrateTouchCreate, CalibrateTouchUpdate,
                          CalibrateTouchExit);
        MMIScreenGoto(kHome);
        Pass();
    }
    void TearDown() override
    {
        g_test = nullptr;
        TouchUnitTest::TearDown();
    }
    // A pass, and the "Took" lines the driver printed during it.
    int PassTaking()
    {
        testing::internal::CaptureStdout();
        Pass();
        const std::string out = testing::internal::GetCapturedStdout();
        int n = 0;
        for (size_t at = out.find("Took "); at != std::string::npos; at = out.find("Took ", at + 1))
            ++n;
        return n;
    }
    // The raw position of screen point k under raw = (2 s + 100, 3 s + 50).
    void TapPoint(int k) { Tap(2 * kCentres[k][0] + 100, 3 * kCentres[k][1] + 50, 2); }
    std::string Buzzer() { return root.ReadAttribute("/sys/class/leds/buzzer-pwm/brightness"); }
    bool CrossAt(S32 x, S32 y)
    {
        const U16 *cross = BitmapPixels(&touch_cross);
        for (S32 j = 0; j < 20; ++j)
            for (S32 i = 0; i < 20; ++i)
                if (Layer2Buffer[static_cast<size_t>(y + j) * 800 + static_cast<size_t>(x + i)] != cross[j * 20 + i])
                    return false;
        return true;
    }
};

}  // namespace

TEST(CalibrateTouchPoints, CrossesOn800x480)
{
    for (U32 k = 0; k < 5; ++k) {
        S32 x, y;
        CalibrateTouchCrossAt(k, 800, 480, &x, &y);
        EXPECT_EQ(x + 10, kCentres[k][0]) << k;
        EXPECT_EQ(y + 10, kCentres[k][1]) << k;
    }
}

// Each cross shows for two passes, the third waits; a refused press keeps
// the cross and does not beep; after the fifth point the calibration file
// holds the map of the touches and the previous screen is back on cleared
// layers.
TEST_F(CalibrateTouchTest, FivePointsThenBack)
{
    MMIScreenGoto(kCalibrate);
    EXPECT_EQ(PassTaking(), 0);  // Create and the first showing
    EXPECT_TRUE(CrossAt(40, 40));
    // a release alone is refused: no point, no beep, the same cross
    Release(1, 1);
    EXPECT_EQ(PassTaking(), 0);
    EXPECT_EQ(PassTaking(), 0) << "the third pass after Create is the first that waits";
    EXPECT_TRUE(CrossAt(40, 40));
    EXPECT_EQ(Buzzer(), "0");
    for (int k = 0; k < 5; ++k) {
        TapPoint(k);
        int taken = 0;
        for (int pass = 0; pass < 3 && taken == 0; ++pass)
            taken = PassTaking();
        ASSERT_EQ(taken, 1) << "point " << k;
        if (k == 0) {
            EXPECT_NE(Buzzer(), "0") << "a taken point beeps";
        }
        if (k < 4) {
            S32 x, y;
            CalibrateTouchCrossAt(static_cast<U32>(k + 1), 800, 480, &x, &y);
            Pass();
            EXPECT_TRUE(CrossAt(x, y)) << "cross " << k + 1;
        }
    }
    const int creates = g_homeCreates;
    testing::internal::CaptureStdout();
    Pass();  // computes, stores, goes back
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Calibration constants: "), std::string::npos) << out;
    Pass();
    EXPECT_EQ(MMIGetScreenIdCurrent(), kHome);
    EXPECT_EQ(g_homeCreates, creates + 1);
    EXPECT_TRUE(g_clearedBeforeHome);
    int a[9] = {};
    FILE *f = fopen(CalibFile().c_str(), "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fscanf(f, "%d %d %d %d %d %d %d %d %d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8]),
              9);
    fclose(f);
    // screen x = (a2 + a0 raw x + a1 raw y) / a6: raw (2 s + 100) gives s
    EXPECT_NEAR((a[2] + a[0] * (2.0 * 600 + 100) + a[1] * (3.0 * 300 + 50)) / a[6], 600.0, 1.0);
    EXPECT_NEAR((a[5] + a[3] * (2.0 * 600 + 100) + a[4] * (3.0 * 300 + 50)) / a[6], 300.0, 1.0);
    EXPECT_EQ(a[7], 800);
    EXPECT_EQ(a[8], 480);
    // and touches now land where the calibration says
    Press(2 * 123 + 100, 3 * 321 + 50);
    TOUCH_STATE_T s;
    touch_get_state(&s);
    EXPECT_EQ(s.state, 2);
    EXPECT_NEAR(s.x, 123, 1);
    EXPECT_NEAR(s.y, 321, 1);
}

// Leaving after two passes ends calibration mode (touch works again), and
// the next Create shows its first cross before it waits: a press handed in
// right after that Create is not taken on its first pass.
TEST_F(CalibrateTouchTest, LeavingEarlyLeavesTouchWorking)
{
    MMIScreenGoto(kCalibrate);
    Pass();
    Pass();
    MMIScreenGoto(kHome);
    Pass();
    Press(300, 200);
    TOUCH_STATE_T s;
    touch_get_state(&s);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.x, 300);
    Release(300, 200);
    touch_get_state(&s);
    EXPECT_EQ(s.state, 1);

    MMIRegisterCallback(MMICALLBACKTYPE_POSTCREATE, [] {
        if (g_test != nullptr && MMIGetScreenIdCurrent() == kCalibrate)
            g_test->Tap(2 * 50 + 100, 3 * 50 + 50);
    });
    MMIScreenGoto(kCalibrate);
    EXPECT_EQ(PassTaking(), 0) << "the first pass after Create waited";
    EXPECT_TRUE(CrossAt(40, 40));
    EXPECT_EQ(PassTaking(), 0);
    EXPECT_EQ(PassTaking(), 1);
}
