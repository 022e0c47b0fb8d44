// The 5 ms task on the started program: its order of work and first run,
// the status copies, the quad slots and gauge references, the captions, the
// calibration-choice frame, and settings of any value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Timer_7Je7r.h"
#include "Timer_7Je7r_cal.h"
#include "Timer_7Je7r_keys.h"
#include "Timer_7Je7r_slots.h"
#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "decode_fixture.h"
#include "ioboard_drv.h"
#include "mmi.h"
#include "model_unit_fixture.h"
#include "timer_drv.h"

namespace {

// Drives the 5 ms task Timer_7Je7r(), and some of its steps on their own, through the global state
// they share: settings in EEVariables_RAMShadow, signals in Torvyn_Kolvar_V5z_B and flags in
// RAMVariables. A typical case writes the inputs, makes one run and reads the results back from
// the same globals. The first run after the start enters the splash screen again, so cases that
// depend on a certain screen make a run before they choose it. Keys need a main-loop pass before
// the run that is to see them. The calibration frame is built from four settings alone, so its
// cases do without the started program.
constexpr U32 kQuad = 0, kGaugeMenu = 1, kKnock = 2, kFaults = 4, kCalMenu = 6, kSysInfo = 7, kSplash = 8;

using B_T = BlockIO_Torvyn_Kolvar_V5z;

// The default pages, type:index per slot.
constexpr uint16_T kDefaultPages[15][4] = {
    {0x000, 0x001, 0x100, 0x000}, {0x300, 0x000, 0x000, 0x000}, {30, 44, 50, 58},   {12, 13, 14, 15},
    {16, 17, 18, 19},             {3, 26, 31, 7},               {0, 34, 19, 47},    {0x200, 34, 0, 47},
    {20, 21, 16, 24},             {0x301, 0x000, 0x000, 0x000}, {25, 26, 27, 28},   {29, 30, 31, 32},
    {37, 38, 39, 40},             {35, 33, 11, 2},              {0x304, 0, 0, 0},
};

// One page of the quad screen, split the way the task publishes it: a 16-bit code is type * 256 +
// index, so 0x301 is type 3, index 1.
struct Slots {
    uint16_T type[4], index[4];
};

// Gathers the signals of slots 1 to 4 in order, so that element k belongs to code 4 * row + k of a
// profile table.
Slots slotsNow(void)
{
    const B_T &b = Torvyn_Kolvar_V5z_B;
    return {{b.Type, b.Type_j, b.Type_j3, b.Type_j3w}, {b.ID, b.ID_f, b.ID_fr, b.ID_frt}};
}

std::string frameText(const uint8_T f[8])
{
    // Eight two-digit bytes and seven spaces take 23 characters, 24 with the terminator.
    char text[32];
    snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X %02X %02X", f[0], f[1], f[2], f[3], f[4], f[5], f[6],
             f[7]);
    return text;
}

// Only its address matters: a reference that still holds it was not written. Unlike null, it lets
// the test tell an untouched reference from a cleared one.
void sentinelGauge(void) {}

// Starts the program but does not run the task, so the first run of each test is also the
// program's first.
class Task5ms : public ModelUnitTest {
  protected:
    void SetUp() override
    {
        ModelUnitTest::SetUp();
        Start();
    }
    U32 Screen() { return MMIGetScreenIdCurrent(); }
};

}  // namespace

TEST_F(Task5ms, TheFirstRunEntersTheSplashScreenAgainAndEveryRunSetsTheScreenReferences)
{
    // Any screen but the splash screen will do here; the splash screen seen afterwards must then
    // come from the run.
    MMIScreenGoto(kSysInfo);
    B_T &b = Torvyn_Kolvar_V5z_B;
    // None of the four references takes the value 99, so the checks below fail for a reference
    // that the run leaves alone.
    b.SysInfo = b.Faults = b.Knock = b.QuadsScreen = 99;
    // This state is 0 until the first run and 1 after it, which is what limits the splash entry to
    // one run.
    ASSERT_EQ(Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_nf, 0);
    Timer_7Je7r();
    EXPECT_EQ(Screen(), kSplash);
    EXPECT_EQ(Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_nf, 1);
    for (U32 screen : {kFaults, kQuad, kKnock}) {
        MMIScreenGoto(screen);
        b.SysInfo = b.Faults = b.Knock = b.QuadsScreen = 99;
        Timer_7Je7r();
        EXPECT_EQ(Screen(), screen) << "only the first run";
        EXPECT_EQ(b.SysInfo, 7u);
        EXPECT_EQ(b.Faults, 4u);
        EXPECT_EQ(b.Knock, 2u);
        EXPECT_EQ(b.QuadsScreen, 0u);
    }
}

TEST_F(Task5ms, TheEndOfTheRunKeepsTheClockReadingOfTheRun)
{
    // The run's own reading can't be known beforehand, so it is bracketed by two others. Both
    // bounds are inclusive because all three readings can fall in the same millisecond.
    const uint32_T before = get_uptime_milliseconds();
    Timer_7Je7r();
    const uint32_T after = get_uptime_milliseconds();
    const uint32_T taken = Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_e2c;
    EXPECT_GE(taken, before);
    EXPECT_LE(taken, after);
}

// The valet signals are floating point and their copies are flags: anything unequal to zero gives
// 1. A plain cast to an integer would turn 0.5 into 0, NaN compares unequal to zero and so gives
// 1, and -0.0 equals zero and gives 0.
TEST_F(Task5ms, StatusCopies)
{
    const real_T nan = std::numeric_limits<real_T>::quiet_NaN();
    struct Case {
        boolean_T startLog;
        real_T valet, valet2;
        boolean_T logg, ram1, ram2;
    } const cases[] = {
        {0, 0.0, 0.0, 0, 0, 0},  {1, 1.0, 0.0, 1, 1, 0}, {0, 0.0, 1.0, 0, 0, 1},
        {1, nan, -0.0, 1, 1, 0}, {0, 0.5, -3.0, 0, 1, 1}, {0, INFINITY, nan, 0, 1, 1},
    };
    for (const Case &c : cases) {
        Torvyn_Kolvar_V5z_B.Start_Log = c.startLog;
        Torvyn_Kolvar_V5z_B.Valet_Mode = c.valet;
        Torvyn_Kolvar_V5z_B.Valet_Mode2 = c.valet2;
        Timer_7Je7r_StatusCopies();
        EXPECT_EQ(RAMVariables.LoggBitActive, c.logg);
        EXPECT_EQ(RAMVariables.ValetMode, c.ram1) << c.valet;
        EXPECT_EQ(RAMVariables.ValetMode2, c.ram2) << c.valet2;
    }
}

TEST_F(Task5ms, TheLoggingRequestOf0x109ReachesItsCopyInTheSameRun)
{
    // Only the top bit of the first byte counts: 0x80 alone sets the request, while the second
    // frame has every other bit set and clears it.
    DecodeFrame(0x109, {0x80, 0, 0, 0, 0, 0, 0, 0});
    Timer_7Je7r();
    EXPECT_EQ(RAMVariables.LoggBitActive, 1);
    DecodeFrame(0x109, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Timer_7Je7r();
    EXPECT_EQ(RAMVariables.LoggBitActive, 0);
}

TEST_F(Task5ms, SlotsFollowTheActiveProfilesPage)
{
    EEVariables_T &ee = EEVariables_RAMShadow;
    // Each table gets its own high byte, so a slot's type tells which profile it came from and its
    // index tells the position in the table.
    for (int n = 0; n < PROFILE_CODES; n++) {
        ee.PROFILE_1[n] = (uint16_T)(0x0100 + n);
        ee.PROFILE_2[n] = (uint16_T)(0x0200 + n);
        ee.PROFILE_3[n] = (uint16_T)(0xFF00 + n);
    }
    ee.PROFILE_GAUGE_COUNT[0] = 4;
    ee.PROFILE_GAUGE_COUNT[1] = 9;
    ee.PROFILE_GAUGE_COUNT[2] = 200;
    struct Case {
        uint8_T profile, page;
        uint16_T base;   // the table's first code; page p holds base + 4 (row) .. + 3
        // Page numbers start at 1 and are limited for the lookup: page 0 shows row 0, and 16 or
        // 255 show row 14. Profile 2 on page 15 starts at 0x0200 + 4 * 14 = 0x0238, so slot 1 has
        // type 2 and index 56.
        uint8_T row;     // the page shown, 0..14
        uint8_T count;   // ProfileGaugeCount afterwards
    } const cases[] = {
        {1, 1, 0x0100, 0, 4},   {1, 3, 0x0100, 2, 4},  {2, 15, 0x0200, 14, 9}, {3, 7, 0xFF00, 6, 200},
        {2, 0, 0x0200, 0, 9},   {2, 16, 0x0200, 14, 9}, {2, 255, 0x0200, 14, 9},
        {0, 2, 0, 1, 9},        {4, 2, 0, 1, 9},        {255, 8, 0, 7, 9},  // the default pages; the count stays
    };
    // The order of the cases matters: the last three have no valid profile and expect the 9 that
    // the profile 2 cases before them left behind.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "profile " << (int)c.profile << " page " << (int)c.page);
        ee.USER_PROFILE = c.profile;
        ee.CURRENT_QUAD_SCREEN = c.page;
        Timer_7Je7r();
        const Slots s = slotsNow();
        for (int k = 0; k < 4; k++) {
            // A base of 0 marks the cases that fall back to the default pages, which follow no
            // arithmetic pattern and are looked up instead.
            const uint16_T code =
                c.base != 0 ? (uint16_T)(c.base + 4 * c.row + k) : kDefaultPages[c.row][k];
            EXPECT_EQ(s.type[k], code >> 8) << "slot " << k + 1;
            EXPECT_EQ(s.index[k], code & 0xFF) << "slot " << k + 1;
        }
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN, c.page) << "the raw page number";
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.ID_j, c.profile);
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.ProfileGaugeCount, c.count);
    }
}

TEST_F(Task5ms, WithoutAValidProfileSinceStartThePageCountStays0)
{
    // The profile has to be invalid before the first run, since a run with a valid one would leave
    // its count behind.
    EEVariables_RAMShadow.USER_PROFILE = 0;
    Timer_7Je7r();
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.ProfileGaugeCount, 0);
}

TEST_F(Task5ms, TheDefaultPagesAndTheirPlacementOnTheQuadScreen)
{
    EEVariables_RAMShadow.USER_PROFILE = 0;
    for (int page = 1; page <= 15; page++) {
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = (uint8_T)page;
        // Calling the slot step alone keeps screen changes and key handling out of the comparison.
        Timer_7Je7r_QuadSlots();
        const Slots s = slotsNow();
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(s.type[k] * 256 + s.index[k], kDefaultPages[page - 1][k]) << "page " << page << " slot " << k;
        }
    }
    // page 8: double-tall gauge in the left column, slot 2 injector duty,
    // slot 4 the non-driven wheel speed
    EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = 8;
    Timer_7Je7r_QuadSlots();
    const Slots s = slotsNow();
    EXPECT_EQ(s.type[0], 2);
    EXPECT_EQ(s.index[1], 34);
    EXPECT_EQ(s.index[3], 47);
}

TEST_F(Task5ms, AKeyChangeReachesTheSlotsInTheNextRun)
{
    EEVariables_T &ee = EEVariables_RAMShadow;
    ee.USER_PROFILE = 1;
    // Page 1 must not be the last page, because there the same key leaves the quad screen instead
    // of turning the page.
    ee.PROFILE_GAUGE_COUNT[0] = 3;
    ee.CURRENT_QUAD_SCREEN = 1;
    for (int n = 0; n < PROFILE_CODES; n++)
        ee.PROFILE_1[n] = (uint16_T)n;
    // Uses up the first run, which would otherwise replace the quad screen chosen next with the
    // splash screen.
    Timer_7Je7r();
    MMIScreenGoto(kQuad);
    Passes(1);
    Timer_7Je7r();
    // The key bar takes over the new level in a pass, and the task acts on it in the run after
    // that. The page turns on the release, so both levels need a pass and a run.
    SetKey(KEYINDEX_2, true);
    Passes(1);
    Timer_7Je7r();
    SetKey(KEYINDEX_2, false);
    Passes(1);
    Timer_7Je7r();  // the release: page 2, after this run's slot selection
    EXPECT_EQ(ee.CURRENT_QUAD_SCREEN, 2);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.ID, 0);
    Timer_7Je7r();
    // The table holds its own positions, so page 2 starts with code 4: type 0, index 4.
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.ID, 4);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN, 2);
}

TEST_F(Task5ms, EveryGaugeReferenceIsRestoredOnEveryRun)
{
    Torvyn_Kolvar_V5z_ForEachTrigger([](trigger_ref *member, const char *) { *member = sentinelGauge; });
    Timer_7Je7r_GaugeReferences();
    // Static, so that the lambda below can use them without a capture. Statics outlive the test
    // body, hence the clearing before use when the test is repeated in one process.
    static std::vector<std::string> restored, kept;
    restored.clear();
    kept.clear();
    Torvyn_Kolvar_V5z_ForEachTrigger([](trigger_ref *member, const char *name) {
        (*member == sentinelGauge ? kept : restored).push_back(name);
        EXPECT_NE(*member, nullptr) << name;
    });
    EXPECT_EQ(restored.size(), TIMER_7JE7R_GAUGE_REFS);
    // only the quad screen writes the four slot references
    std::sort(kept.begin(), kept.end());
    // Sorted first, so the comparison does not depend on the order in which the references are
    // visited.
    EXPECT_EQ(kept, (std::vector<std::string>{"Merge_c", "Merge_d", "Merge_f", "Merge_ks"}));
}

TEST_F(Task5ms, CaptionsPointAtTheirConstantTexts)
{
    struct Case {
        string B_T::*member;
        const char *text;
    } const cases[] = {
        {&B_T::g_SLIP, "CLUTCH SLIP"},       {&B_T::g_Horsepower, "Engine Horsepower"},
        {&B_T::g_KNKCYL8, "Knock RTD CYL8"}, {&B_T::g_NitrousPressure4, "N2O STAGE 4"},
        {&B_T::w_EGT, "EGT1"},               {&B_T::w_ManifoldSurfaceTemp, "Manifold Surface Temp"},
        {&B_T::L_THROTTLEPOS, "THROTTLE POS"}, {&B_T::s_FAULTS, "FAULTS"},
        {&B_T::s_NOFAULTS, "NO FAULTS"},     {&B_T::u_kmph, "km/h"},
        {&B_T::u_C, "*C"},                   {&B_T::u_NONE, ""},
        {&B_T::u_PCT, "%"},                  {&B_T::g_CALCULATEDGEAR, "CALCULATED GEAR"},
    };
    B_T &b = Torvyn_Kolvar_V5z_B;
    // Cleared first, so that a caption found afterwards was set by this run.
    for (const Case &c : cases)
        b.*c.member = nullptr;
    Timer_7Je7r();
    for (const Case &c : cases) {
        const S_String *s = b.*c.member;
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_STREQ(S_StringText(s), c.text);
        // The size counts the terminating zero: 3 for "*C" and 1 for the empty unit.
        EXPECT_EQ(s->size, strlen(c.text) + 1) << c.text;
    }
    EXPECT_NE(b.g_AFR1, b.g_AFR2) << "each caption has a descriptor of its own";
}

// Bytes 0 to 3 are zero. Bytes 4, 5 and 6 carry alternate tire, high octane and traction control
// reduced to 0 or 1, and byte 7 carries the boost setting unchanged. Boost 5, traction 0, octane 1
// and tire 1 give 01 01 00 05 in the last four bytes.
TEST(CalibrationFrame, BytesFromTheSettings)
{
    struct Case {
        uint8_T boost, traction, highOctane, altTire;
        const char *frame;
    } const cases[] = {
        {1, 1, 0, 0, "00 00 00 00 00 00 01 01"},  // the defaults
        {1, 1, 0, 2, "00 00 00 00 01 00 01 01"},
        {0xFF, 0, 0, 0, "00 00 00 00 00 00 00 FF"},
        {5, 0, 1, 1, "00 00 00 00 01 01 00 05"},
        {0, 0xFF, 0x80, 0xFE, "00 00 00 00 01 01 01 00"},
    };
    for (const Case &c : cases) {
        EEVariables_T &ee = EEVariables_RAMShadow;
        ee.BoostControl = c.boost;
        ee.TractionControl = c.traction;
        ee.HighOctane = c.highOctane;
        ee.ALT_TIRE = c.altTire;
        uint8_T frame[8];
        // The fill shows up in any byte that the function fails to write, the constant zeros
        // included.
        memset(frame, 0xAA, sizeof frame);
        Timer_7Je7r_CalibrationFrame(frame);
        EXPECT_EQ(frameText(frame), c.frame);
    }
    EEVariables_RAMShadow = EEVariables_DEFAULT;
    uint8_T frame[8];
    Timer_7Je7r_CalibrationFrame(frame);
    EXPECT_EQ(frameText(frame), "00 00 00 00 00 00 01 01") << "the settings' defaults";
}

TEST(CalibrationFrame, EveryValueOfEverySetting)
{
    EEVariables_T &ee = EEVariables_RAMShadow;
    // Listed in frame order, so that setting number n lands in byte 4 + n.
    uint8_T *const settings[4] = {&ee.ALT_TIRE, &ee.HighOctane, &ee.TractionControl, &ee.BoostControl};
    for (int which = 0; which < 4; which++) {
        for (int v = 0; v < 256; v++) {
            // With the other three at zero, a setting that reaches a wrong byte makes the
            // comparison fail.
            ee.ALT_TIRE = ee.HighOctane = ee.TractionControl = ee.BoostControl = 0;
            *settings[which] = (uint8_T)v;
            uint8_T frame[8];
            Timer_7Je7r_CalibrationFrame(frame);
            uint8_T expected[8] = {};
            expected[4 + which] = which == 3 ? (uint8_T)v : (v != 0 ? 1 : 0);
            ASSERT_EQ(frameText(frame), frameText(expected)) << "setting " << which << " = " << v;
        }
    }
}

TEST_F(Task5ms, SettingsOfAnyValueInEveryUnitProfileAndPageField)
{
    // every value of each field in turn, the others at their defaults, with
    // runs on the screens whose keys read them; the sanitizers watch the
    // texts and tables
    EEVariables_T &ee = EEVariables_RAMShadow;
    uint8_T *const fields[] = {&ee.PRESSURE_UNITS,  &ee.AF_UNITS,         &ee.SPEED_UNITS,   &ee.TEMP_UNITS,
                               &ee.USER_PROFILE,    &ee.CURRENT_QUAD_SCREEN, &ee.SELECTED_QUAD, &ee.CURRENT_SCREEN,
                               &ee.PROFILE_GAUGE_COUNT[0], &ee.PROFILE_GAUGE_COUNT[1], &ee.PROFILE_GAUGE_COUNT[2],
                               &ee.BoostControl,    &ee.TractionControl,  &ee.HighOctane,    &ee.ALT_TIRE};
    const U32 screens[] = {kQuad, kGaugeMenu, kCalMenu, kFaults};
    // Made before the loop because the first run would leave the chosen screen for the splash
    // screen.
    Timer_7Je7r();
    for (uint8_T *field : fields) {
        for (int v = 0; v < 256; v++) {
            MMIScreenGoto(screens[v % 4]);  // before the settings: an Enter writes CURRENT_SCREEN
            ee = EEVariables_DEFAULT;
            *field = (uint8_T)v;
            // The low two bits of v choose the screen and the next two the edit flags, so 16
            // consecutive values cover every combination. For example, 13 runs the gauge menu with
            // both flags set.
            RAMVariables.EditMode = (v & 4) != 0;
            RAMVariables.EditPage = (v & 8) != 0;
            Timer_7Je7r();
            const Slots s = slotsNow();
            const uint8_T p = ee.USER_PROFILE;
            const uint16_T *table = p == 1   ? ee.PROFILE_1
                                    : p == 2 ? ee.PROFILE_2
                                    : p == 3 ? ee.PROFILE_3
                                             : CONSTVariables.PROFILE_DEFAULT;
            const uint8_T n = ee.CURRENT_QUAD_SCREEN;
            // The same limits as in the task, worked out separately: 0 and 1 give row 0, 15 and
            // above give row 14. Page 200 therefore shows codes 56 to 59 of the table.
            const int row = n == 0 ? 0 : (n > 15 ? 14 : n - 1);
            for (int k = 0; k < 4; k++)
                ASSERT_EQ(s.type[k] * 256 + s.index[k], table[4 * row + k]) << "value " << v;
        }
    }
    // The last field in the list is not the profile, so the final run saw the default profile
    // again.
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.ID_j, EEVariables_DEFAULT.USER_PROFILE);
}

namespace {

TEST_F(Task5ms, EveryRunSetsRelayOutput1OffAnd2On)
{
    // without a board the initialize function's channel setting stays as it set it
    float rate = 0;
    ASSERT_TRUE(ioboard_get_adc_mux_filter_rate(1, &rate));
    EXPECT_EQ(rate, 0.75f);
    BOOL resistance = 1, highGain = 1;
    ASSERT_TRUE(ioboard_get_adc_mux_config(1, &resistance, &highGain));
    EXPECT_EQ(resistance + highGain, 0);

    // Both outputs start opposite to what the task sets, so a run that leaves them alone fails the
    // test.
    ioboard_set_relay_out_config(1, TRUE);
    ioboard_set_relay_out_config(2, FALSE);
    Timer_7Je7r();
    // 7 is neither expected duty, so a getter that writes nothing is noticed. Off reads back as 0
    // and on as 255.
    U8 duty1 = 7, duty2 = 7;
    ioboard_get_relay_out_pwm_duty_cycle(1, &duty1);
    ioboard_get_relay_out_pwm_duty_cycle(2, &duty2);
    EXPECT_EQ(duty1, 0);
    EXPECT_EQ(duty2, 255);
}

}  // namespace
