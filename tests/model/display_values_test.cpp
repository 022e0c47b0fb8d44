// Display values of the 5 ms task: the stanza rule (format, "---", the
// 250 ms refresh across the clock's wrap), the unit rules and their
// branches, the air-fuel forms and titles, captions, on/off texts, peaks,
// labels and icons, and bad input of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Timer_7Je7r.h"
#include "Timer_7Je7r_display.h"
#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "images.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

// This is a reference to the model's one global signal structure. The tests write received values
// into it and read the resulting numbers, text pointers and scales back through the same name, so
// anything left in it is seen by the next run.
BlockIO_Torvyn_Kolvar_V5z &B = Torvyn_Kolvar_V5z_B;
// The unit settings are also global and outlive a test, which is why the fixture saves them first
// and puts them back at the end.
EEVariables_T &EE = EEVariables_RAMShadow;

// The time in milliseconds is unsigned 32-bit, so adding to it near 0xFFFFFFFF wraps to small
// values. The wrap tests rely on that.
uint32_T m_now = 1000;
// SetClock receives a plain function that takes no arguments, so the time it returns has to live
// in a variable at namespace scope. Changing m_now is all a test needs to do to move the display's
// time.
uint32_T fakeClock(void)
{
    return m_now;
}

// The result is a copy. A text kept from before a run therefore stays as it was when that run
// rewrites the buffer behind the descriptor.
std::string text(const S_String *s)
{
    return S_StringText(s);
}

// Constant captions as the task's pointer step stores them.
struct Caption {
    // The size counts the terminator, so "PSI" gives 4. The descriptor points into this object's
    // own buf, so a copied Caption would still point at the buffer of the one it was copied from.
    // The text must fit 32 bytes with its terminator, because strcpy does not check.
    explicit Caption(const char *t) : desc{(uint32_T)strlen(t) + 1, buf} { strcpy(buf, t); }
    char buf[32];
    S_String desc;
};
// These objects exist for the whole program, because B keeps only their addresses. None has a size
// of 11, so displayTexts, which picks texts by size, does not take a caption for a display text.
Caption u_PSI("PSI"), u_kPa("kPa"), u_bar("bar"), u_MPH("MPH"), u_kmph("km/h"), u_knots("Knts"), u_C("*C"), u_F("*F"),
    u_AFR("AFR"), u_LAMBDA("LAMBDA"), u_DESEQ("DESEQ"), g_AFR1("AFR1"), g_AFR2("AFR2"), g_MAP("MAP"),
    g_WasteGatePressure("WG PRESS"), g_Target("Target"), g_Setpt("Setpt");

void storeCaptions(void)
{
    // Clearing B drops these pointers, so they have to be stored again after each reset and before
    // the first run. A title formed without its caption starts with nothing in that place, as a
    // later test shows.
    B.u_PSI = &u_PSI.desc;
    B.u_kPa = &u_kPa.desc;
    B.u_bar = &u_bar.desc;
    B.u_MPH = &u_MPH.desc;
    B.u_kmph = &u_kmph.desc;
    B.u_knots = &u_knots.desc;
    B.u_C = &u_C.desc;
    B.u_F = &u_F.desc;
    B.u_AFR = &u_AFR.desc;
    B.u_LAMBDA = &u_LAMBDA.desc;
    B.u_DESEQ = &u_DESEQ.desc;
    B.g_AFR1 = &g_AFR1.desc;
    B.g_AFR2 = &g_AFR2.desc;
    B.g_MAP = &g_MAP.desc;
    B.g_WasteGatePressure = &g_WasteGatePressure.desc;
    B.g_Target = &g_Target.desc;
    B.g_Setpt = &g_Setpt.desc;
}

// The ages that the display rows read.
#define DISPLAY_AGES(X)                                                                                            \
    X(rtb_Age) X(rtb_Age_l) X(rtb_Age_a) X(rtb_Age_f) X(rtb_Age_c) X(rtb_Age_m) X(rtb_Age_f1) X(rtb_Age_lb)       \
    X(rtb_Age_ez) X(rtb_Age_fo) X(rtb_Age_ky) X(rtb_Age_am) X(rtb_Age_d) X(rtb_Age_ph) X(rtb_Age_d3) X(rtb_Age_n0) \
    X(rtb_Age_hf) X(rtb_Age_bw) X(rtb_Age_bh) X(rtb_Age_c1) X(rtb_Age_cd) X(rtb_Age_ca) X(rtb_Age_hfj)            \
    X(rtb_Age_bd) X(rtb_Age_e0)

// A run with every message at the same age (0 fresh, 65535 never received).
TIMER_7JE7R_LOCALS_T runAged(uint16_T age)
{
    // The braces set every local to zero, so peaks, turbo speeds and the cruise set point start at
    // 0 and a test sets only what it needs.
    TIMER_7JE7R_LOCALS_T run{};
#define SET_AGE(member) run.member = age;
    DISPLAY_AGES(SET_AGE)
#undef SET_AGE
    B.Age_f = age;
    // This age is a member of B and not of the run locals. It must be set here on its own, and the
    // function therefore has to be called after B is cleared, not before.
    return run;
}

TIMER_7JE7R_LOCALS_T freshRun(void)
{
    // Age 0 is below the limit of 300, so each row shows its number.
    return runAged(0);
}

TIMER_7JE7R_LOCALS_T staleRun(void)
{
    // 65535 is the largest value the 16-bit age can hold and lies above the limit of 300, so each
    // row shows "---".
    return runAged(65535);
}

// Each test starts from a cleared model, PSI, *C, MPH and AFR as units, a clock at 1000 and fresh
// messages. A test then sets inputs in B or run, calls Run or RunRefreshed, and checks what B
// holds afterwards.
class DisplayValues : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The settings are saved before Reset, because Reset overwrites the four unit codes with 1
        // and the earlier values would be lost.
        m_savedEe = EE;
        Reset();
    }
    // The model's start: B and DW cleared, buffers empty, default units.
    void Reset()
    {
        // The order matters here. Clearing B must come before storeCaptions and freshRun, since
        // both write into B. Clearing the work data sets the stored refresh times back to 0, which
        // makes every text due in the first run.
        Torvyn_Kolvar_V5z_ResetB();
        Torvyn_Kolvar_V5z_ResetDWork();
        Timer_7Je7r_DisplayInit();
        EE.PRESSURE_UNITS = EE.TEMP_UNITS = EE.SPEED_UNITS = EE.AF_UNITS = 1;
        m_now = 1000;
        Timer_7Je7r_SetClock(fakeClock);
        storeCaptions();
        run = freshRun();
    }
    void TearDown() override
    {
        // The fake clock is removed and the global state cleared, so that a later test outside
        // this fixture does not run on m_now or find values left by this one.
        Timer_7Je7r_SetClock(nullptr);
        Torvyn_Kolvar_V5z_ResetB();
        Torvyn_Kolvar_V5z_ResetDWork();
        EE = m_savedEe;
    }
    // One run of steps 14 and 16; the clock then moves on by ms.
    void Run(uint32_T ms = 10)
    {
        // The clock moves only after the three calls, so all of them see the same time and ms sets
        // the distance to the next run. With the default of 10, a text written in this run is not
        // yet due in the next one, while the numbers follow at once.
        Timer_7Je7r_DisplayValues(&run);
        Timer_7Je7r_UnitCaptions();
        Timer_7Je7r_OnOffStrings(&run);
        m_now += ms;
    }
    // A run late enough for every text to be due again.
    void RunRefreshed()
    {
        // The step is made before the run, and 260 is more than the 250 ms limit by itself. A text
        // written by a preceding Run() is then 270 ms old, so it is rewritten whatever the earlier
        // step was.
        m_now += 260;
        Run();
    }

    // Tests keep pointers to ages inside this object. They stay valid when a new set of locals is
    // assigned to it, because the assignment replaces the contents and not the object.
    TIMER_7JE7R_LOCALS_T run;

  private:
    EEVariables_T m_savedEe;
};

// The texts the display stanzas wrote: every text member of B that points at
// an 11-byte buffer.
std::vector<std::pair<std::string, const S_String *>> displayTexts(void)
{
    // The lambda below captures nothing, so it can reach the list only because the list is static.
    // For the same reason the list survives from call to call and must be emptied first, or names
    // from earlier runs would be returned again.
    static std::vector<std::pair<std::string, const S_String *>> found;
    found.clear();
    // Null members are skipped, which are texts whose branch has not run since the reset. The size
    // test leaves out the titles, whose buffers are 25 bytes, and the unit captions, whose sizes
    // are their own lengths.
    Torvyn_Kolvar_V5z_ForEachText([](string *member, const char *name) {
        if (*member != nullptr && (*member)->size == TIMER_7JE7R_TEXT_SIZE)
            found.emplace_back(name, *member);
    });
    return found;
}

}  // namespace

// ---------------------------------------------------------------------------
// The stanza

TEST(DisplayStanza, FormatsByWidthAndPrecisionWithinNineCharacters)
{
    // Width is only a minimum, so longer numbers run past it until the limit of nine characters.
    // -12345.678 with two decimals gives "-12345.68", exactly nine. 1234567.891 would give
    // "1234567.89", ten, and loses its last digit. A minus sign counts too, which is why -1e300
    // shows one digit fewer than 1e300.
    struct Case {
        uint8_T width, precision;
        real_T value;
        const char *expect;
    } cases[] = {
        {5, 2, 3.14159, " 3.14"},
        {5, 2, -12345.678, "-12345.68"},
        {5, 2, 1234567.891, "1234567.8"},  // the tenth character is cut
        {4, 0, 725.0, " 725"},
        {5, 0, 0.0, "    0"},
        {6, 0, 1234567.0, "1234567"},
        {2, 2, -14.7, "-14.70"},
        {5, 2, std::numeric_limits<real_T>::infinity(), "  inf"},
        {5, 2, -std::numeric_limits<real_T>::infinity(), " -inf"},
        {5, 2, std::numeric_limits<real_T>::quiet_NaN(), "  nan"},
        {3, 0, 1e300, "100000000"},
        {3, 0, -1e300, "-10000000"},
    };
    // Buffer and refresh time are new for each case, so each one is due and no text from the case
    // before can make a check pass.
    for (const Case &c : cases) {
        char buf[TIMER_7JE7R_TEXT_SIZE + 1];
        // The array is one byte longer than the size given to the stanza, and all of it is filled
        // with '#'. Any byte still reading '#' afterwards was not written, which lets the checks
        // below see both the last byte inside the buffer and the first one outside it.
        memset(buf, '#', sizeof buf);
        S_String s = {TIMER_7JE7R_TEXT_SIZE, buf};
        real_T refresh = 0.0;
        EXPECT_TRUE(Timer_7Je7r_DisplayStanza(&s, &refresh, 0, c.width, c.precision, c.value));
        EXPECT_EQ(text(&s), c.expect) << c.width << "." << (int)c.precision << " of " << c.value;
        EXPECT_EQ(buf[TIMER_7JE7R_TEXT_SIZE - 1], '#') << "the last byte is never written";
        EXPECT_EQ(buf[TIMER_7JE7R_TEXT_SIZE], '#');
    }
}

TEST(DisplayStanza, StaleFromAge300)
{
    char buf[TIMER_7JE7R_TEXT_SIZE] = {};
    S_String s = {TIMER_7JE7R_TEXT_SIZE, buf};
    // 299 and 300 lie on either side of the limit, so 300 itself already counts as stale.
    for (auto [age, expect] : {std::pair<uint16_T, const char *>{0, " 1.5"}, {299, " 1.5"}, {300, "---"},
                               {65535, "---"}}) {
        // A refresh time of 0.0 makes the call due. If it were kept from one age to the next, the
        // later calls would come too soon and leave the old text in place.
        real_T refresh = 0.0;
        Timer_7Je7r_DisplayStanza(&s, &refresh, age, 4, 1, 1.5);
        EXPECT_EQ(text(&s), expect) << "age " << age;
    }
}

TEST(DisplayStanza, RefreshesOnlyAfterMoreThan250MsAcrossTheClockWrap)
{
    char buf[TIMER_7JE7R_TEXT_SIZE] = {};
    S_String s = {TIMER_7JE7R_TEXT_SIZE, buf};
    Timer_7Je7r_SetClock(fakeClock);
    // 0xFFFFFF00 is 256 before the wrap, so start + 251 still lies 5 before it and the first 260
    // ms step crosses to 255. From 0xFFFFFFFF, start + 250 has already wrapped to 249. From 500
    // before the wrap, start + 500 is exactly 2 to the 32nd, a value the clock itself never shows.
    for (uint32_T start : {1000u, 0xFFFFFF00u, 0xFFFFFFFFu, 0xFFFFFE0Cu /* 500 before the wrap */}) {
        real_T refresh = 0.0;
        m_now = start;
        ASSERT_TRUE(Timer_7Je7r_DisplayStanza(&s, &refresh, 0, 3, 0, 1.0));
        // The sum is formed in real_T and does not wrap. For the start 0xFFFFFFFF the stored time
        // is 4294967795, larger than any clock value, and the stanza must still work out the true
        // distance from it.
        EXPECT_EQ(refresh, (real_T)start + 500.0);
        m_now = start + 250;  // wraps for the later starts
        // The value 2.0 is offered at exactly 250 ms and refused. The text must keep the 1 from
        // the first call, so the return value and the buffer are checked together.
        EXPECT_FALSE(Timer_7Je7r_DisplayStanza(&s, &refresh, 0, 3, 0, 2.0)) << start;
        EXPECT_EQ(text(&s), "  1");
        m_now = start + 251;
        EXPECT_TRUE(Timer_7Je7r_DisplayStanza(&s, &refresh, 0, 3, 0, 2.0)) << start;
        EXPECT_EQ(text(&s), "  2");
        // every 260 ms for a while, on either side of the wrap
        for (int i = 0; i < 20; ++i) {
            // The last rewrite was at start + 251, so each step of 260 ms is due again. Twenty
            // steps cover 5200 ms and carry the three late starts well past the wrap.
            m_now += 260;
            EXPECT_TRUE(Timer_7Je7r_DisplayStanza(&s, &refresh, 0, 3, 0, 3.0)) << start << " " << i;
        }
    }
    Timer_7Je7r_SetClock(nullptr);
}

TEST(DisplayStanza, ARefreshTimeThatNoStanzaStoredIsDue)
{
    char buf[TIMER_7JE7R_TEXT_SIZE] = {};
    S_String s = {TIMER_7JE7R_TEXT_SIZE, buf};
    for (real_T refresh : {0.0, -1.0, -1e300, 1e300, std::numeric_limits<real_T>::quiet_NaN(),
                           std::numeric_limits<real_T>::infinity()}) {
        // The call overwrites the time it is given, so it works on a copy and the loop value stays
        // available for the message.
        real_T r = refresh;
        EXPECT_TRUE(Timer_7Je7r_DisplayStanza(&s, &r, 0, 3, 0, 1.0)) << refresh;
        // The call must replace a zero, negative or NaN time with a usable one. A NaN left in
        // place fails here as well, because no comparison with NaN is true.
        EXPECT_GT(r, 0.0);
    }
    real_T r = 0.0;
    // A missing text or a missing refresh time makes the call return false. The first of these
    // calls must also leave r at 0.0, because the call on none further down is expected to be due
    // with that same r.
    EXPECT_FALSE(Timer_7Je7r_DisplayStanza(nullptr, &r, 0, 3, 0, 1.0));
    EXPECT_FALSE(Timer_7Je7r_DisplayStanza(&s, nullptr, 0, 3, 0, 1.0));
    // These are two forms of a text without room: one with no buffer, and one with a buffer but
    // size 0. The return value says that the text was due, not that characters were written.
    S_String none = {0, nullptr}, empty = {0, buf};
    EXPECT_TRUE(Timer_7Je7r_DisplayStanza(&none, &r, 0, 3, 0, 1.0));  // due, nothing to write
    // The call before this one stored a new refresh time, so it is set back to make the next call
    // due.
    r = 0.0;
    EXPECT_TRUE(Timer_7Je7r_DisplayStanza(&empty, &r, 0, 3, 0, 1.0));
}

// ---------------------------------------------------------------------------
// Rows

TEST_F(DisplayValues, UnitRulesThroughTheirRows)
{
    // Each case names the setting, the input and the two outputs through member pointers, so one
    // loop serves rows of different members. The input functions capture nothing: they write to
    // the global B or to the locals they are handed.
    struct Case {
        const char *what;
        uint8_T EEVariables_T::*setting;
        uint8_T code;
        void (*input)(TIMER_7JE7R_LOCALS_T &);
        real_T B_T::*number;
        real_T expectNumber;
        string B_T::*textMember;
        const char *expectText;
    } cases[] = {
        // rule P: 200 kPa
        {"radiator PSI", &EEVariables_T::PRESSURE_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) { B.Radiator_Pressure = 200.0; },
         &B_T::ValueDouble_o, 28.999999999999996, &B_T::ValueString_c, "   29"},
        {"radiator kPa", &EEVariables_T::PRESSURE_UNITS, 2, [](TIMER_7JE7R_LOCALS_T &) { B.Radiator_Pressure = 200.0; },
         &B_T::ValueDouble_o, 200.0, &B_T::ValueString_c, "  200"},
        {"radiator bar", &EEVariables_T::PRESSURE_UNITS, 3, [](TIMER_7JE7R_LOCALS_T &) { B.Radiator_Pressure = 200.0; },
         &B_T::ValueDouble_o, 2.0, &B_T::ValueString_c, " 2.0"},
        {"brake PSI", &EEVariables_T::PRESSURE_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) { B.BrakePressure = 13789.51; },
         &B_T::ValueDouble_l4, 13789.51 * 0.145, &B_T::ValueString_gi, " 1999"},
        {"nitrous 1 PSI", &EEVariables_T::PRESSURE_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) { B.Nitrous_Pressure1 = 5000.0; },
         &B_T::ValueDouble_d, 725.0, &B_T::ValueString_b, " 725"},
        {"nitrous 1 kPa", &EEVariables_T::PRESSURE_UNITS, 2, [](TIMER_7JE7R_LOCALS_T &) { B.Nitrous_Pressure1 = 5000.0; },
         &B_T::ValueDouble_d, 5000.0, &B_T::ValueString_b, " 5000"},
        {"nitrous 1 bar", &EEVariables_T::PRESSURE_UNITS, 3, [](TIMER_7JE7R_LOCALS_T &) { B.Nitrous_Pressure1 = 5000.0; },
         &B_T::ValueDouble_d, 50.0, &B_T::ValueString_b, "50.0"},
        {"main fuel 0 PSI, no offset", &EEVariables_T::PRESSURE_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) {},
         &B_T::ValueDouble_i1, 0.0, &B_T::ValueString_n, "    0"},
        // rule PA: 200 kPa absolute, 0 kPa, the offset itself
        {"wastegate 200 PSI", &EEVariables_T::PRESSURE_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) { B.WasteGatePressure = 200.0; },
         &B_T::ValueDouble_gt, 14.299999999999999, &B_T::ValueString_p0, "14.30"},
        {"wastegate 0 PSI", &EEVariables_T::PRESSURE_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) {}, &B_T::ValueDouble_gt,
         (0.0 - 101.37931034482759) * 0.145, &B_T::ValueString_p0, "-14.70"},
        {"wastegate offset PSI", &EEVariables_T::PRESSURE_UNITS, 1,
         [](TIMER_7JE7R_LOCALS_T &) { B.WasteGatePressure = 101.37931034482759; }, &B_T::ValueDouble_gt, 0.0,
         &B_T::ValueString_p0, " 0.00"},
        {"wastegate 200 kPa", &EEVariables_T::PRESSURE_UNITS, 2, [](TIMER_7JE7R_LOCALS_T &) { B.WasteGatePressure = 200.0; },
         &B_T::ValueDouble_gt, 200.0, &B_T::ValueString_p0, "  200"},
        {"wastegate 200 bar", &EEVariables_T::PRESSURE_UNITS, 3, [](TIMER_7JE7R_LOCALS_T &) { B.WasteGatePressure = 200.0; },
         &B_T::ValueDouble_gt, 2.0, &B_T::ValueString_p0, " 2.0"},
        {"exhaust 0 PSI", &EEVariables_T::PRESSURE_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) {}, &B_T::ValueDouble_g5,
         (0.0 - 101.37931034482759) * 0.145, &B_T::ValueString_ol, "  -15"},
        {"MAP 375 PSI", &EEVariables_T::PRESSURE_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) { B.MAP_p = 375; },
         &B_T::ValueDouble_le, 39.675000000000004, &B_T::ValueString_di, "39.68"},
        {"MAP 375 bar", &EEVariables_T::PRESSURE_UNITS, 3, [](TIMER_7JE7R_LOCALS_T &) { B.MAP_p = 375; },
         &B_T::ValueDouble_le, 3.75, &B_T::ValueString_di, " 3.8"},
        // rule T: 100 *C, 20 *C, EGT 6553.5
        {"oil temp *C", &EEVariables_T::TEMP_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) { B.OilTemp = 100.0; },
         &B_T::ValueDouble_ld, 100.0, &B_T::ValueString_lsk, " 100"},
        {"oil temp *F", &EEVariables_T::TEMP_UNITS, 2, [](TIMER_7JE7R_LOCALS_T &) { B.OilTemp = 100.0; },
         &B_T::ValueDouble_ld, 212.0, &B_T::ValueString_lsk, " 212"},
        {"manifold 20 *F", &EEVariables_T::TEMP_UNITS, 2, [](TIMER_7JE7R_LOCALS_T &) { B.Manifold_Surface_Temp = 20.0; },
         &B_T::ValueDouble_k0, 68.0, &B_T::ValueString_f3, "  68"},
        {"EGT1 850 *F", &EEVariables_T::TEMP_UNITS, 2, [](TIMER_7JE7R_LOCALS_T &) { B.EGT1 = 850.0; },
         &B_T::ValueDouble_k, 1562.0, &B_T::ValueString_h, "1562"},
        {"EGT1 6553.5 *F", &EEVariables_T::TEMP_UNITS, 2, [](TIMER_7JE7R_LOCALS_T &) { B.EGT1 = 6553.5; },
         &B_T::ValueDouble_k, 11828.300000000001, &B_T::ValueString_h, "11828"},
        // rule S: 100 mph
        {"wheel MPH", &EEVariables_T::SPEED_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) { B.NonDrivenWheelSpeed = 100.0; },
         &B_T::ValueDouble_nm, 100.0, &B_T::ValueString_a, " 100"},
        {"wheel km/h", &EEVariables_T::SPEED_UNITS, 2, [](TIMER_7JE7R_LOCALS_T &) { B.NonDrivenWheelSpeed = 100.0; },
         &B_T::ValueDouble_nm, 160.9344, &B_T::ValueString_a, " 161"},
        {"wheel knots", &EEVariables_T::SPEED_UNITS, 3, [](TIMER_7JE7R_LOCALS_T &) { B.NonDrivenWheelSpeed = 100.0; },
         &B_T::ValueDouble_nm, 86.8976242, &B_T::ValueString_a, "  87"},
        {"driven km/h", &EEVariables_T::SPEED_UNITS, 2, [](TIMER_7JE7R_LOCALS_T &) { B.DrivenWheelSpeed = 100.0; },
         &B_T::ValueDouble_l, 160.9344, &B_T::ValueString_d, " 161"},
        // as received
        {"fuel level mean", &EEVariables_T::SPEED_UNITS, 1,
         [](TIMER_7JE7R_LOCALS_T &) { B.Fuel_Level1 = 40.0, B.Fuel_Level2 = 60.0; }, &B_T::ValueDouble_a4, 50.0,
         &B_T::ValueString_jsq, " 50"},
        {"turbo 1 at its scale end", &EEVariables_T::SPEED_UNITS, 1,
         [](TIMER_7JE7R_LOCALS_T &r) { r.rtb_TurboSpeed1 = 150000.0; }, &B_T::ValueDouble_fs, 150000.0,
         &B_T::ValueString_m5, "150000"},
        {"turbo 2 past its width", &EEVariables_T::SPEED_UNITS, 1,
         [](TIMER_7JE7R_LOCALS_T &r) { r.rtb_TurboSpeed2 = 1234567.0; }, &B_T::ValueDouble_cy, 1234567.0,
         &B_T::ValueString_f1, "1234567"},
        {"throttle byte", &EEVariables_T::SPEED_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &) { B.TPS_g = 255; },
         &B_T::ValueDouble_ph, 255.0, &B_T::ValueString_bw, "255"},
        {"cruise set point", &EEVariables_T::SPEED_UNITS, 1, [](TIMER_7JE7R_LOCALS_T &r) { r.rtb_CruiseSetPoint = 65.0; },
         &B_T::ValueDouble_f3, 65.0, &B_T::ValueString_jb, "   65"},
    };
    // For PSI, 200 kPa times 0.145 gives 29. For absolute pressure in PSI the offset goes first:
    // (200 - 101.379) * 0.145 is 14.30, and 0 kPa gives -14.70. kPa and bar have no offset, so 200
    // kPa absolute is 2.0 bar. For *F, 100 * 1.8 + 32 is 212.
    for (const Case &c : cases) {
        // The reset comes first because it clears B and run and sets all units to 1. A setting or
        // input written before it would be lost.
        Reset();
        EE.*c.setting = c.code;
        c.input(run);
        Run();
        // The comparison is exact, down to results such as 28.999999999999996. Arithmetic that is
        // equal on paper but done in another order can differ in the last bit and fail here, even
        // though the text would still read 29.
        EXPECT_EQ(B.*c.number, c.expectNumber) << c.what;
        EXPECT_EQ(text(B.*c.textMember), c.expectText) << c.what;
    }
}

TEST_F(DisplayValues, ScaleConstantsFollowTheUnit)
{
    // The limits are chosen per unit and are not always conversions of each other. One temperature
    // scale runs from 40 to 140 in *C and from 100 to 240 in *F, where converting would give 104
    // to 284. Each unit therefore needs its own row here.
    struct Case {
        uint8_T EEVariables_T::*setting;
        uint8_T code;
        real_T B_T::*lo;
        real_T B_T::*hi;
        uint8_T B_T::*dec;
        real_T expectLo, expectHi;
        uint8_T expectDec;
    } cases[] = {
        {&EEVariables_T::PRESSURE_UNITS, 3, &B_T::DisplayMin_i, &B_T::DisplayMax_nf, &B_T::NumDec_bh, 40.0, 110.0, 1},
        {&EEVariables_T::PRESSURE_UNITS, 1, &B_T::DisplayMin_ol, &B_T::DisplayMax_hs, &B_T::NumDec_jw, -14.7, 40.0, 2},
        {&EEVariables_T::PRESSURE_UNITS, 2, &B_T::DisplayMin_bc, &B_T::DisplayMax_ma, &B_T::NumDec_an, 0.0, 13789.51, 0},
        {&EEVariables_T::PRESSURE_UNITS, 1, &B_T::DisplayMin_p5, &B_T::DisplayMax_kh, &B_T::NumDec_br4, -14.7, 3.62, 2},
        {&EEVariables_T::TEMP_UNITS, 1, &B_T::DisplayMin_b, &B_T::DisplayMax_li, &B_T::NumDec_gc, 40.0, 140.0, 0},
        {&EEVariables_T::TEMP_UNITS, 2, &B_T::DisplayMin_b, &B_T::DisplayMax_li, &B_T::NumDec_gc, 100.0, 240.0, 0},
        {&EEVariables_T::TEMP_UNITS, 1, &B_T::DisplayMin_jy, &B_T::DisplayMax_o2, &B_T::NumDec_hw, 40.0, 120.0, 0},
        {&EEVariables_T::TEMP_UNITS, 1, &B_T::DisplayMin_a, &B_T::DisplayMax_ns, &B_T::NumDec_b, 315.0, 1000.0, 0},
        {&EEVariables_T::TEMP_UNITS, 2, &B_T::DisplayMin_a, &B_T::DisplayMax_ns, &B_T::NumDec_b, 100.0, 2000.0, 0},
        {&EEVariables_T::SPEED_UNITS, 2, &B_T::DisplayMin_es, &B_T::DisplayMax_dv, &B_T::NumDec_g1, 0.0, 300.0, 0},
        {&EEVariables_T::SPEED_UNITS, 3, &B_T::DisplayMin_k, &B_T::DisplayMax_j, &B_T::NumDec_p, 0.0, 200.0, 0},
        {&EEVariables_T::AF_UNITS, 2, &B_T::DisplayMin, &B_T::DisplayMax, &B_T::NumDec, 0.545, 1.2262, 2},
        {&EEVariables_T::AF_UNITS, 3, &B_T::DisplayMin_h, &B_T::DisplayMax_n, &B_T::NumDec_a, 0.8156, 1.835, 2},
        {&EEVariables_T::AF_UNITS, 1, &B_T::DisplayMin_pk, &B_T::DisplayMax_ee, &B_T::NumDec_f1, 0.0, 5.0, 2},
    };
    for (const Case &c : cases) {
        EE.*c.setting = c.code;
        // A plain run 10 ms after the last is enough, because limits and decimals are stored
        // without waiting for the text refresh.
        Run();
        EXPECT_EQ(B.*c.lo, c.expectLo);
        EXPECT_EQ(B.*c.hi, c.expectHi);
        EXPECT_EQ(B.*c.dec, c.expectDec);
        // The setting goes back to 1, so that each row differs from the default in one setting
        // only.
        EE.*c.setting = 1;
    }
}

TEST_F(DisplayValues, AirFuelFormsPerUnit)
{
    B.Primary_StoichSetpoint = 14.7;
    // With a set point of 14.7, the target form shows 14.7 / 0.01 = 1470 in AFR, 1 / 0.01 = 100 in
    // lambda and the floored 0.01 itself in the third unit. A NaN target ends at the floor too.
    // The value form in lambda has no floor, so a reading of 0 gives infinity.
    struct Case {
        uint8_T code;
        void (*input)(TIMER_7JE7R_LOCALS_T &);
        real_T B_T::*number;
        real_T expectNumber;
        string B_T::*textMember;
        const char *expectText;
    } cases[] = {
        // target form: floored in every unit
        {1, [](TIMER_7JE7R_LOCALS_T &) { B.Target_O2 = 0.0; }, &B_T::ValueDouble_oz, 14.7 / 0.01, &B_T::ValueString_j, "1470.00"},
        {2, [](TIMER_7JE7R_LOCALS_T &) { B.Target_O2 = 0.0; }, &B_T::ValueDouble_oz, 1.0 / 0.01, &B_T::ValueString_j, "100.00"},
        {3, [](TIMER_7JE7R_LOCALS_T &) { B.Target_O2 = 0.0; }, &B_T::ValueDouble_oz, 0.01, &B_T::ValueString_j, " 0.01"},
        {3, [](TIMER_7JE7R_LOCALS_T &) { B.Target_O2 = std::nan(""); }, &B_T::ValueDouble_oz, 0.01, &B_T::ValueString_j, " 0.01"},
        // value form: lambda divides by the member itself
        {1, [](TIMER_7JE7R_LOCALS_T &) { B.Final_O2_Bank1 = 0.0; }, &B_T::ValueDouble, 14.7 / 0.01, &B_T::ValueString_f, "1470.00"},
        {2, [](TIMER_7JE7R_LOCALS_T &) { B.Final_O2_Bank1 = 0.0; }, &B_T::ValueDouble,
         std::numeric_limits<real_T>::infinity(), &B_T::ValueString_f, "  inf"},
        {3, [](TIMER_7JE7R_LOCALS_T &) { B.Final_O2_Bank1 = 0.0; }, &B_T::ValueDouble, 0.0, &B_T::ValueString_f, " 0.00"},
        {2, [](TIMER_7JE7R_LOCALS_T &) { B.Final_O2_Bank2 = 1.25; }, &B_T::ValueDouble_p, 0.8, &B_T::ValueString_g, " 0.80"},
        {1, [](TIMER_7JE7R_LOCALS_T &) { B.Final_O2_Bank2 = 1.0; }, &B_T::ValueDouble_p, 14.7, &B_T::ValueString_g, "14.70"},
        // peak form: the peak is a ratio; P = 0 when the gate never opened
        {1, [](TIMER_7JE7R_LOCALS_T &) {}, &B_T::RPeakDouble, 0.0, &B_T::RPeakValue, " 0.00"},
        {3, [](TIMER_7JE7R_LOCALS_T &) {}, &B_T::RPeakDouble, 14.7 / 0.01, &B_T::RPeakValue, "1470.00"},
        {2, [](TIMER_7JE7R_LOCALS_T &) {}, &B_T::RPeakDouble, 1.0 / (14.7 / 0.01), &B_T::RPeakValue, " 0.00"},
        {2, [](TIMER_7JE7R_LOCALS_T &r) { r.rtb_MinMax_jc = 14.7; }, &B_T::RPeakDouble_j, 1.0, &B_T::RPeakValue_n, " 1.00"},
        {3, [](TIMER_7JE7R_LOCALS_T &r) { r.rtb_MinMax_jc = 12.25; }, &B_T::RPeakDouble_j, 14.7 / 12.25, &B_T::RPeakValue_n, " 1.20"},
    };
    // The peak is held as an air-fuel ratio, so the conversions run the other way. A peak of 12.25
    // gives 14.7 / 12.25 = 1.20 in the third unit, and lambda is one divided by that quotient. A
    // peak of 0 gives 14.7 / 0.01 = 1470, and 1 / 1470 rounds to 0.00.
    for (const Case &c : cases) {
        Reset();
        // The reset in the line above cleared the set point, so it has to be stored again for
        // every case.
        B.Primary_StoichSetpoint = 14.7;
        EE.AF_UNITS = c.code;
        c.input(run);
        Run();
        EXPECT_EQ(B.*c.number, c.expectNumber) << c.expectText;
        EXPECT_EQ(text(B.*c.textMember), c.expectText);
    }
}

TEST_F(DisplayValues, TargetNeedlesAreUnflooredAndEqualTheTargetInAfr)
{
    B.Primary_StoichSetpoint = 14.7;
    // A target of 0 separates the two results. The text uses the floor and shows 100.00, while the
    // needle numbers divide by the 0 itself and become infinite.
    B.Target_O2 = 0.0;
    EE.AF_UNITS = 2;
    Run();
    EXPECT_EQ(text(B.ValueString_j), "100.00");
    EXPECT_EQ(B.TargetPeakDouble, std::numeric_limits<real_T>::infinity());
    EXPECT_EQ(B.TargetPeakDouble_b, std::numeric_limits<real_T>::infinity());
    EE.AF_UNITS = 1;
    // 0.98 is above the floor of 0.01, so flooring changes nothing and the needles must equal the
    // number behind the text, 14.7 / 0.98, which is about 15.
    B.Target_O2 = 0.98;
    Run();
    EXPECT_EQ(B.TargetPeakDouble, B.ValueDouble_oz);
    EXPECT_EQ(B.TargetPeakDouble_b, 14.7 / 0.98);
}

TEST_F(DisplayValues, TitlesCarryTheSetPointAndTargetTextsWithin23Characters)
{
    B.Primary_StoichSetpoint = 14.7;
    B.Target_O2 = 0.0;
    // 172 kPa absolute is (172 - 101.379) * 0.145 = 10.24 PSI. "WG PRESS (Setpt = " takes 18
    // characters and the number 5, which fills all 23, so the closing bracket is dropped. The
    // shorter "MAP" leaves room for it.
    B.WasteGate_SetPoint = 172.0;
    Run();
    EXPECT_EQ(text(B.vorlix_string_printf_m), "AFR1 (Target=1470.00)");
    EXPECT_EQ(text(B.vorlix_string_printf_f), "AFR2 (Target=1470.00)");
    EXPECT_EQ(text(B.ValueString), "10.24");
    EXPECT_EQ(text(B.vorlix_string_printf), "WG PRESS (Setpt = 10.24");  // 24 would be whole
    EXPECT_EQ(text(B.vorlix_string_printf_j), "MAP (Setpt = 10.24)");
    EXPECT_EQ(B.vorlix_string_printf->size, 25u);

    B.WasteGate_SetPoint = 0.0;  // -14.70: six characters, width 2
    // The PSI set point text was written in the run before, so the clock must pass 250 ms for the
    // title to get the new number. "-14.70" would need 24 characters with its lead-in, so the
    // final 0 is cut.
    RunRefreshed();
    EXPECT_EQ(text(B.vorlix_string_printf), "WG PRESS (Setpt = -14.7");

    EE.PRESSURE_UNITS = 2;
    B.WasteGate_SetPoint = 172.0;
    // The kPa branch has a buffer of its own that has not been written since the reset. It is due
    // at once, so no refresh step is needed here.
    Run();
    EXPECT_EQ(text(B.vorlix_string_printf), "WG PRESS (Setpt = 172)");

    // The title takes over the text of the set point row, so a stale message shows as "---" inside
    // the title.
    run.rtb_Age_hfj = 300;
    RunRefreshed();
    EXPECT_EQ(text(B.vorlix_string_printf), "WG PRESS (Setpt = ---)");
}

TEST_F(DisplayValues, TitlesFormWithoutTheirValueWhenNoBranchEverRan)
{
    // Neither code selects a branch. After the reset the set point and target texts are still null
    // pointers, and the titles must form with nothing in that place.
    EE.PRESSURE_UNITS = 0;
    EE.AF_UNITS = 200;
    Run();
    EXPECT_EQ(text(B.vorlix_string_printf), "WG PRESS (Setpt = )");
    EXPECT_EQ(text(B.vorlix_string_printf_m), "AFR1 (Target=)");
    B.g_AFR1 = nullptr;  // a caption not yet stored
    // The title changes after only 10 ms, so it is put together in each run and does not wait for
    // the refresh of the text inside it.
    Run();
    EXPECT_EQ(text(B.vorlix_string_printf_m), " (Target=)");
}

TEST_F(DisplayValues, TextsRefreshEvery250MsWhileNumbersFollowEveryRun)
{
    B.RPM = 1000.0;
    Run(100);  // t = 1000: rewritten
    EXPECT_EQ(text(B.ValueString_do), " 1000");
    B.RPM = 2000.0;
    Run(150);  // t = 1100
    // The number has moved to 2000 while the text below still shows 1000. Needles and texts may
    // therefore differ for up to 250 ms.
    EXPECT_EQ(B.ValueDouble_km, 2000.0);
    EXPECT_EQ(text(B.ValueString_do), " 1000");
    Run(1);  // t = 1250: 250 since the rewrite
    EXPECT_EQ(text(B.ValueString_do), " 1000");
    Run();  // t = 1251
    EXPECT_EQ(text(B.ValueString_do), " 2000");
    // Each text keeps its own refresh time in the work data. It holds the time of the last rewrite
    // plus 500, not the time at which the text falls due.
    EXPECT_EQ(Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_ValueString_do, 1251.0 + 500.0);
}

TEST_F(DisplayValues, TextsKeepRefreshingAcrossTheClockWrap)
{
    // The first four runs come before the wrap, and the fifth, 1040 ms after the start, sees a
    // clock of 39. Steps of 260 ms make every run due, so a text that lags by one run points to a
    // wrong distance across the wrap.
    m_now = 0xFFFFFFFFu - 1000;
    for (int i = 0; i < 20; ++i) {
        B.RPM = 100.0 * i;
        Run(260);
        char expect[16];
        snprintf(expect, sizeof expect, "%5.0f", 100.0 * i);
        EXPECT_EQ(text(B.ValueString_do), expect) << "run " << i << " at " << m_now;
    }
}

TEST_F(DisplayValues, StaleFromAge300ThenANumberAtTheNextRefresh)
{
    // 310 * 0.145 is 44.95, which shows as 45 without decimals.
    B.Oil_Pressure = 310.0;
    run.rtb_Age_ez = 299;
    Run();
    EXPECT_EQ(text(B.ValueString_ch), "   45");
    run.rtb_Age_ez = 300;
    // Staleness does not cut the wait short: the old number stays on display until the text's next
    // refresh.
    Run();  // not due yet
    EXPECT_EQ(text(B.ValueString_ch), "   45");
    RunRefreshed();
    EXPECT_EQ(text(B.ValueString_ch), "---");
    EXPECT_EQ(B.ValueDouble_lu, 310.0 * 0.145) << "the number carries on";
    // Recovery follows the same rule in the other direction, so the number returns at the next
    // refresh and not in the very next run.
    run.rtb_Age_ez = 0;
    RunRefreshed();
    EXPECT_EQ(text(B.ValueString_ch), "   45");
}

// Which texts each message's age turns into "---": those named by the
// rows that share a message, and the rows whose age is not their inputs'.
TEST_F(DisplayValues, EachTextGoesStaleWithItsOwnMessage)
{
    // The age is held as a pointer because one of the ages is in B and the others are in run. Both
    // objects stay where they are during the loop.
    struct Case {
        const char *message;
        uint16_T *age;
        std::set<std::string> stale;
    } cases[] = {
        {"0x163", &run.rtb_Age_ez,
         {"ValueString_c", "RPeakValue_f", "ValueString_ch", "RPeakValue_eg", "ValueString_p0", "RPeakValue_fa"}},
        {"0x149", &run.rtb_Age_c,
         {"ValueString_dv", "RPeakValue_k", "ValueString_l0", "RPeakValue_kq", "ValueString_i", "RPeakValue_e",
          "ValueString_i2", "RPeakValue_l"}},
        {"0x104", &B.Age_f, {"ValueString_cs", "ValueString_ar"}},
        {"0x119", &run.rtb_Age_d,
         {"ValueString_j", "RPeakValue_kr", "ValueString_jos", "ValueString_d13", "ValueString_gi", "RPeakValue_a4",
          "vorlix_string"}},
        {"0x125", &run.rtb_Age_e0,
         {"ValueString_f", "RPeakValue", "ValueString_g", "RPeakValue_n", "ValueString_l0e", "ValueString_di",
          "RPeakValue_a"}},
        {"0x105", &run.rtb_Age_cd,
         {"ValueString_b", "RPeakValue_jg", "ValueString_or", "RPeakValue_dy", "ValueString_li", "RPeakValue_p",
          "ValueString_ib", "RPeakValue_ch"}},
        {"0x109", &run.rtb_Age,
         {"ValueString_bf", "ValueString_iz", "ValueString_lsk", "RPeakValue_fb", "ValueString_pc", "RPeakValue_ke",
          "vorlix_string_o"}},
    };
    // Reset cleared the pointers to the two on/off texts. They are among the names expected below,
    // so they have to be stored before the first run.
    Timer_7Je7r_StoreOnOffTexts();
    for (const Case &c : cases) {
        // Fresh locals undo the age set by the case before, including the one in B. The clock step
        // below then rewrites every text, so no "---" remains from an earlier message.
        run = freshRun();
        *c.age = 300;
        RunRefreshed();
        std::set<std::string> stale;
        for (const auto &[name, s] : displayTexts())
            if (text(s) == "---")
                stale.insert(name);
        // Comparing whole sets finds both kinds of error: a text that should have gone stale and
        // did not, and a text that follows a message it does not belong to.
        EXPECT_EQ(stale, c.stale) << c.message;
    }
}

TEST_F(DisplayValues, FirstRunShowsDashesForEveryMessageNotYetReceived)
{
    run = staleRun();
    // With *F chosen, a zero input turns into 32. The checks at the end can thus tell a number
    // that was calculated from one that was simply left at 0.
    EE.TEMP_UNITS = 2;
    Timer_7Je7r_StoreOnOffTexts();
    Run();
    auto texts = displayTexts();
    std::set<const S_String *> buffers;
    // The set keeps each address once. If two names shared a buffer it would be smaller than the
    // list, which the check after the loop would show.
    for (const auto &[name, s] : texts) {
        EXPECT_EQ(text(s), "---") << name;
        buffers.insert(s);
    }
    // one text of each row in the units set now, each in a buffer of its own
    EXPECT_EQ(buffers.size(), texts.size());
    // The sum is 138 texts. It changes when a row that writes a text is added or removed.
    EXPECT_EQ(texts.size(), 64u + 12u + 26u + 12u + 22u + 2u);
    // the numbers carry what the zeroed frames decode to
    EXPECT_EQ(B.ValueDouble_ld, 32.0);
    // The conversions run although every message is stale: 0 *C becomes 32 *F and 0 kPa absolute
    // becomes -14.7 PSI. The age affects the texts only.
    EXPECT_EQ(B.ValueDouble_ck, 32.0);
    EXPECT_EQ(B.RPeakDouble_gf, 32.0);
    EXPECT_EQ(B.ValueDouble_pg, 32.0);
    EXPECT_EQ(B.ValueDouble_gt, (0.0 - 101.37931034482759) * 0.145);
}

TEST_F(DisplayValues, EveryUnitBranchWritesABufferOfItsOwn)
{
    std::set<const S_String *> buffers;
    for (uint8_T p = 1; p <= 3; ++p)
        for (uint8_T t = 1; t <= 2; ++t)
            for (uint8_T a = 1; a <= 3; ++a) {
                // Speed and pressure both have the codes 1 to 3 and share the loop variable, so 18
                // runs reach every code of all four settings.
                EE.PRESSURE_UNITS = p, EE.TEMP_UNITS = t, EE.SPEED_UNITS = p, EE.AF_UNITS = a;
                Run();
                for (const auto &[name, s] : displayTexts())
                    buffers.insert(s);
            }
    // Addresses are collected over all runs, and a buffer used by two branches would count once.
    // The sum, 240, therefore holds only if each branch of each row has its own.
    EXPECT_EQ(buffers.size(), 64u + 24u + 56u + 34u + 62u);
}

TEST_F(DisplayValues, UnitSwitchMovesTextAndScaleAtOnce)
{
    B.Transmission_Pressure = 400.0;
    Run();
    // Keeping the address allows a check that switching away and back returns to the same buffer,
    // not just to an equal text.
    const S_String *psi = B.ValueString_ps;
    EXPECT_EQ(text(psi), "   58");
    EXPECT_EQ(B.DisplayMax_oh, 500.0);

    EE.PRESSURE_UNITS = 2;
    Run();  // kPa not used since start: written at once
    EXPECT_NE(B.ValueString_ps, psi);
    EXPECT_EQ(text(B.ValueString_ps), "  400");
    EXPECT_EQ(B.DisplayMax_oh, 1000.0);
    EXPECT_EQ(B.ValueDouble_a, 400.0);

    B.Transmission_Pressure = 320.0;
    EE.PRESSURE_UNITS = 1;
    // The runs take place at 1000, 1010 and 1020. The PSI text of the first is still within its
    // 250 ms, so it shows 58 from 400 kPa, while the number is already 320 * 0.145 = 46.4.
    Run();  // PSI rewritten 20 ms ago: its last text until its refresh
    EXPECT_EQ(B.ValueString_ps, psi);
    EXPECT_EQ(text(psi), "   58");
    EXPECT_EQ(B.ValueDouble_a, 320.0 * 0.145);
    RunRefreshed();
    EXPECT_EQ(text(psi), "   46");
}

TEST_F(DisplayValues, ASettingOutsideItsCodesLeavesItsRowsAndCaptionAsTheyWere)
{
    B.Radiator_Pressure = 100.0;
    B.OilTemp = 90.0;
    B.NonDrivenWheelSpeed = 50.0;
    B.Final_O2_Bank1 = 1.0;
    B.Primary_StoichSetpoint = 14.7;
    Run();
    // This copies the structure with its pointers but not the characters they point to. The
    // radiator text is copied separately below, as otherwise a rewritten buffer would be compared
    // with itself.
    const BlockIO_Torvyn_Kolvar_V5z before = B;
    const std::string radiator = text(B.ValueString_c);
    for (int code : {0, 4, 5, 128, 255}) {
        EE.PRESSURE_UNITS = EE.SPEED_UNITS = EE.AF_UNITS = (uint8_T)code;
        // Temperature has only the codes 1 and 2, so its first code outside is 3 and is used in
        // the pass where the others take 4.
        EE.TEMP_UNITS = code == 4 ? 3 : (uint8_T)code;
        // All inputs differ from those of the first run, and the texts are made due. A branch that
        // ran by mistake would then show up as a changed number or text.
        B.Radiator_Pressure = 700.0;
        B.OilTemp = 130.0;
        B.NonDrivenWheelSpeed = 90.0;
        B.Final_O2_Bank1 = 0.5;
        RunRefreshed();
        EXPECT_EQ(B.ValueString_c, before.ValueString_c);
        EXPECT_EQ(text(B.ValueString_c), radiator);
        EXPECT_EQ(B.ValueDouble_o, before.ValueDouble_o);
        EXPECT_EQ(B.DisplayMax_c, before.DisplayMax_c);
        EXPECT_EQ(B.ValueDouble_ld, before.ValueDouble_ld);
        EXPECT_EQ(B.ValueDouble_nm, before.ValueDouble_nm);
        EXPECT_EQ(B.ValueDouble, before.ValueDouble);
        EXPECT_EQ(B.TargetPeakDouble, before.TargetPeakDouble);
        EXPECT_EQ(B.PressureUnits, before.PressureUnits);
        EXPECT_EQ(B.TempUnits, before.TempUnits);
        EXPECT_EQ(B.SpeedUnits, before.SpeedUnits);
        EXPECT_EQ(B.FuelUnits, before.FuelUnits);
    }
    // rows without a unit carry on
    B.RPM = 4321.0;
    // The settings are still 255 at this point, which shows that rows without a unit do not depend
    // on them.
    RunRefreshed();
    EXPECT_EQ(text(B.ValueString_do), " 4321");
}

// ---------------------------------------------------------------------------
// Captions, on/off texts

TEST_F(DisplayValues, UnitCaptionsOfTheCodesSetNow)
{
    Run();
    EXPECT_EQ(text(B.PressureUnits), "PSI");
    EXPECT_EQ(text(B.SpeedUnits), "MPH");
    EXPECT_EQ(text(B.TempUnits), "*C");
    EXPECT_EQ(text(B.FuelUnits), "AFR");
    struct Case {
        uint8_T EEVariables_T::*setting;
        string B_T::*caption;
        std::vector<const char *> texts;
    } cases[] = {
        {&EEVariables_T::PRESSURE_UNITS, &B_T::PressureUnits, {"PSI", "kPa", "bar"}},
        {&EEVariables_T::SPEED_UNITS, &B_T::SpeedUnits, {"MPH", "km/h", "Knts"}},
        {&EEVariables_T::TEMP_UNITS, &B_T::TempUnits, {"*C", "*F"}},
        {&EEVariables_T::AF_UNITS, &B_T::FuelUnits, {"AFR", "LAMBDA", "DESEQ"}},
    };
    for (const Case &c : cases) {
        // Codes count from 1 and the list from 0, so code 2 for pressure is compared with entry 1,
        // "kPa".
        for (size_t code = 1; code <= c.texts.size(); ++code) {
            EE.*c.setting = (uint8_T)code;
            Timer_7Je7r_UnitCaptions();
            EXPECT_EQ(text(B.*c.caption), c.texts[code - 1]);
        }
        // The code just past the last one is 4 for most settings and 3 for temperature. The
        // caption then has to stay at the one stored for the last valid code.
        EE.*c.setting = (uint8_T)(c.texts.size() + 1);  // outside: as it was
        Timer_7Je7r_UnitCaptions();
        EXPECT_EQ(text(B.*c.caption), c.texts.back());
        EE.*c.setting = 1;
    }
}

TEST_F(DisplayValues, OnOffTexts)
{
    Timer_7Je7r_StoreOnOffTexts();
    ASSERT_EQ(B.vorlix_string->size, TIMER_7JE7R_TEXT_SIZE);
    // Both texts can read "ON" at the same time, so only the addresses show that they do not share
    // a buffer.
    ASSERT_NE(B.vorlix_string, B.vorlix_string_o);
    // "ON" needs a value greater than 0. A value of 0.5 counts, so it is not cut to an integer
    // first, and NaN gives "OFF" because it does not compare as greater than 0.
    struct Case {
        real_T value;
        const char *expect;
    } cases[] = {{0.0, "OFF"}, {0.5, "ON"}, {-1.0, "OFF"}, {std::nan(""), "OFF"}, {1e300, "ON"},
                 {-std::numeric_limits<real_T>::infinity(), "OFF"}};
    for (const Case &c : cases) {
        B.ManualMode = c.value;
        B.TCC = c.value;
        RunRefreshed();
        EXPECT_EQ(text(B.vorlix_string_o), c.expect) << c.value;
        EXPECT_EQ(text(B.vorlix_string), c.expect) << c.value;
    }
    B.ManualMode = B.TCC = 1.0;
    run.rtb_Age_d = 300;  // lock-up from 0x119, manual mode from 0x109
    RunRefreshed();
    // Both inputs are on, but only the text whose message is stale turns into "---". The other one
    // keeps its value.
    EXPECT_EQ(text(B.vorlix_string), "---");
    EXPECT_EQ(text(B.vorlix_string_o), "ON");
    B.ManualMode = 0.0;
    Run();  // not due
    EXPECT_EQ(text(B.vorlix_string_o), "ON");
    // The reset set both refresh times to 0, so values above 0 show that each on/off text stored
    // its own time.
    EXPECT_GT(Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_f, 0.0);
    EXPECT_GT(Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_h, 0.0);
}

// ---------------------------------------------------------------------------
// Peaks

TEST_F(DisplayValues, PeakTextsShowTheHeldValueInTheUnitSetNow)
{
    run.rtb_MinMax_c0 = 100.0;  // oil temperature maximum
    run.rtb_MinMax_ej = 100.0;  // coolant
    run.rtb_MinMax_c = 850.0;   // EGT1
    B.EGT1 = 850.0;
    Run();
    EXPECT_EQ(text(B.RPeakValue_fb), "  100");
    EXPECT_EQ(B.RPeakDouble_gf, 100.0);
    EXPECT_EQ(text(B.RPeakValue_g), "  100");
    EXPECT_EQ(text(B.ValueString_h), " 850");
    EXPECT_EQ(text(B.RPeakValue_d), "  850");
    EE.TEMP_UNITS = 2;
    // The *F branches write to buffers not used since the reset, so the texts change after only 10
    // ms. The held peak stays in *C and is converted for display: 100 gives 212 and 850 gives
    // 1562.
    Run();
    EXPECT_EQ(text(B.RPeakValue_fb), " 212");
    EXPECT_EQ(B.RPeakDouble_gf, 212.0);
    EXPECT_EQ(B.RPeakDouble_i, 212.0);
    EXPECT_EQ(text(B.ValueString_h), "1562");
    EXPECT_EQ(text(B.RPeakValue_d), "1562");

    // minimum peaks: knock retard and battery voltage, as held
    run.rtb_MinMax_jh = -10.0;
    run.rtb_MinMax_gs = 0.0;
    // These two texts were already written in the first run and have no unit branch that would
    // switch buffers, so the clock has to pass the refresh limit.
    RunRefreshed();
    EXPECT_EQ(text(B.LPeakValue_l), "-10.00");
    EXPECT_EQ(text(B.LPeakValue_p), "0.00");

    // the speedometer needle takes the wheel-speed peak unconverted
    EE.SPEED_UNITS = 2;
    run.rtb_MinMax_bn = 100.0;
    Run();
    // Both numbers come from the same held peak of 100. This one takes it as it is, and the next
    // one is converted to km/h.
    EXPECT_EQ(B.RPeakDouble_lw, 100.0);
    EXPECT_EQ(B.RPeakDouble_n3, 160.9344);
}

TEST_F(DisplayValues, ConstantPeaksReadZeroInEveryUnit)
{
    // The inputs are far above zero, so a peak that followed them would not read 0 below.
    B.Nitrous_Pressure1 = B.Nitrous_Pressure2 = B.Nitrous_Pressure3 = B.Nitrous_Pressure4 = 9000.0;
    B.DriveShaft_RPM = 8000.0;
    // The texts differ between units only in their decimals: two for PSI, none for kPa and one for
    // bar. Zero stays zero in PSI, so no absolute pressure offset is applied.
    const char *expect[] = {" 0.00", "    0", " 0.0"};
    for (uint8_T code = 1; code <= 3; ++code) {
        EE.PRESSURE_UNITS = code;
        RunRefreshed();
        for (const S_String *s : {B.RPeakValue_jg, B.RPeakValue_dy, B.RPeakValue_p, B.RPeakValue_ch})
            EXPECT_EQ(text(s), expect[code - 1]);
        for (real_T peak : {B.RPeakDouble_e3, B.RPeakDouble_ed, B.RPeakDouble_n, B.RPeakDouble_el})
            EXPECT_EQ(peak, 0.0);
    }
    EXPECT_EQ(text(B.RPeakValue_l4), "    0");
    EXPECT_EQ(B.RPeakDouble_an, 0.0);
    // A constant peak still depends on the age of its message, so it too turns into "---" when the
    // message is stale.
    run.rtb_Age_cd = 300;
    RunRefreshed();
    EXPECT_EQ(text(B.RPeakValue_jg), "---");
}

// ---------------------------------------------------------------------------
// References

TEST_F(DisplayValues, LabelsIconsAndTitlesAreStoredEveryRun)
{
    Run();
    // a row's own, others' and the one after the last row of I; those of II
    EXPECT_EQ(B.vorlix_hmi_image3, &image_Al_r6);
    EXPECT_EQ(B.vorlix_hmi_image3_g, &image_Al_r6);
    EXPECT_EQ(B.Icon_nz, &image_CvuHE);
    EXPECT_EQ(B.Icon_i, &image_98CXQ);
    EXPECT_EQ(B.vorlix_hmi_image3_e, &image_Al_r6);
    EXPECT_EQ(B.Icon_mr, &image_bjR_U);
    EXPECT_EQ(B.Icon_iyo, &image_bgqif);
    EXPECT_EQ(B.Icon_oa, &image_slFfd);
    EXPECT_EQ(B.vorlix_hmi_image3_n, &image_Al_r6);
    // The labels are compared by address, so each must be the shared text object itself and not
    // another one with equal contents.
    for (const S_String *label : {B.vorlix_string_d, B.vorlix_string2, B.vorlix_string1, B.vorlix_string_ce,
                                  B.vorlix_string2_eb, B.vorlix_string_a})
        EXPECT_EQ(label, &Torvyn_Kolvar_V5z_EmptyText);
    // stored again when something else overwrote them
    B.Icon_mr = nullptr;
    // A title pointer that was overwritten must come back with the next run. The ASSERT below
    // stops the test before the size is read through a pointer that is still null.
    B.vorlix_string_printf = nullptr;
    Run();
    EXPECT_EQ(B.Icon_mr, &image_bjR_U);
    ASSERT_NE(B.vorlix_string_printf, nullptr);
    EXPECT_EQ(B.vorlix_string_printf->size, 25u);
}

// ---------------------------------------------------------------------------
// Bad input

namespace {

// Every real member of B, for filling with anything.
std::vector<real_T *> allRealMembers(void)
{
    // The names come from the member list macro, so a member added to that list is filled by the
    // tests below without a change here. The addresses stay valid because B is a global object.
    std::vector<real_T *> v;
#define TAKE(name) v.push_back(&Torvyn_Kolvar_V5z_B.name);
    TORVYN_B_REAL_MEMBERS(TAKE)
#undef TAKE
    return v;
}

// What "%*.*f" prints, cut to 9 characters: spaces, a sign, then digits and
// a point, or inf or nan.
bool looksFormatted(const std::string &t)
{
    // For " -14.70" the search stops at the minus, which is then skipped, and "14.70" is left to
    // check. An empty text or one of spaces alone returns false.
    size_t i = t.find_first_not_of(' ');
    if (i == std::string::npos)
        return false;
    if (t[i] == '-')
        ++i;
    const std::string rest = t.substr(i);
    if (rest == "inf" || rest == "nan")
        return true;
    // After the sign only digits and points may follow, so an exponent or a second minus is
    // refused. A number cut right after its point, such as "12345678.", is accepted.
    return !rest.empty() && rest.find_first_not_of("0123456789.") == std::string::npos;
}

void checkTextsIntact(const char *when)
{
    for (const auto &[name, s] : displayTexts()) {
        // The stanza does not write the last byte, so it must still be zero. A value there would
        // mean that something wrote too far.
        ASSERT_EQ(s->string[TIMER_7JE7R_TEXT_SIZE - 1], '\0') << name << " " << when;
        const std::string t = text(s);
        // A failed ASSERT leaves this function only, not the test that called it. A caller that
        // wants to stop has to ask for the failure itself.
        ASSERT_LE(t.size(), 9u) << name;
        EXPECT_TRUE(t == "---" || t == "ON" || t == "OFF" || t.empty() || looksFormatted(t))
            << name << " reads \"" << t << "\" " << when;
    }
    // The titles have 25-byte buffers and at most 23 characters, so their last byte must stay zero
    // as well. They are formed in every run, which is why a null pointer counts as an error here.
    for (const S_String *title : {B.vorlix_string_printf, B.vorlix_string_printf_f, B.vorlix_string_printf_m,
                                  B.vorlix_string_printf_j}) {
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(title->string[24], '\0');
        ASSERT_LE(strlen(title->string), 23u);
    }
}

}  // namespace

TEST_F(DisplayValues, AnyValueAndAnySettingKeepsEveryTextInItsBuffer)
{
    const std::vector<real_T *> reals = allRealMembers();
    const real_T specials[] = {std::nan(""), -std::nan(""), std::numeric_limits<real_T>::infinity(),
                               -std::numeric_limits<real_T>::infinity(), 1e300, -1e300, 0.0, -0.0, 5e-324,
                               std::numeric_limits<real_T>::max(), -std::numeric_limits<real_T>::max(), 0.01, 1.0};
    // The seed is fixed, so a failure comes back at the same pass when the test is run again.
    std::mt19937 rng(8);
    // The three sources complement each other: special values, ordinary numbers up to a million,
    // and random bits. Random bits alone would almost never give an exact 0 or a number of
    // everyday size.
    auto anyValue = [&]() -> real_T {
        switch (rng() % 3) {
        case 0:
            return specials[rng() % std::size(specials)];
        case 1:
            return std::uniform_real_distribution<real_T>(-1e6, 1e6)(rng);
        default: {
            uint64_t bits = ((uint64_t)rng() << 32) | rng();
            real_T d;
            // Copying the bytes turns the bits into a real value without reading an integer
            // through a pointer of another type.
            memcpy(&d, &bits, sizeof d);
            return d;
        }
        }
    };
    Timer_7Je7r_StoreOnOffTexts();
    for (int i = 0; i < 1500; ++i) {
        // The list contains results as well as inputs, so every run also starts with arbitrary
        // values in the members it is about to write.
        for (real_T *r : reals)
            *r = anyValue();
        B.TPS_g = (uint8_T)rng();
        B.MAP_p = (uint16_T)rng();
        B.Age_f = (uint16_T)rng();
        // every run local, ages included
        uint8_T *raw = reinterpret_cast<uint8_T *>(&run);
        for (size_t k = 0; k < sizeof run; ++k)
            raw[k] = (uint8_T)rng();
        // The bytes above already put something in every local. These members get a value from
        // anyValue as well, so that special and ordinary numbers occur in them too.
        for (real_T *r : {&run.rtb_MinMax_ag, &run.rtb_MinMax_jc, &run.rtb_TurboSpeed1, &run.rtb_CruiseSetPoint})
            *r = anyValue();
        // The pass number goes through all 256 codes several times in 1500 passes, so every
        // possible pressure setting is reached without relying on chance.
        EE.PRESSURE_UNITS = (uint8_T)(i % 256);
        EE.TEMP_UNITS = (uint8_T)rng();
        // The codes 0 to 4 mix the three valid ones with one outside on either side, so the valid
        // branches still run often.
        EE.SPEED_UNITS = (uint8_T)(rng() % 5);
        EE.AF_UNITS = (uint8_T)(rng() % 5);
        // refresh times as anything a calibration tool could write
        if (i % 50 == 0)
            Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_ValueString_do = anyValue();
        // Steps of 0 to 399 ms fall on both sides of the 250 ms limit, so some runs rewrite the
        // texts and others leave them.
        Run(rng() % 400);
        checkTextsIntact("with any value");
        if (HasFatalFailure())
            return;
    }
}

TEST_F(DisplayValues, DecodableValuesGiveNoNanAndInfOnlyWhereAnAirFuelDivisionMakesIt)
{
    // what the receive steps can produce: integers of at most 32 bits, scaled
    const std::vector<real_T *> reals = allRealMembers();
    std::mt19937 rng(9);
    // An exact 0 comes up in at least a quarter of the draws, so that divisions by zero really
    // happen. The other ranges are -327.68 to 327.67 in hundredths and whole numbers of 16 and 32
    // bits.
    auto decodable = [&]() -> real_T {
        switch (rng() % 4) {
        case 0:
            return 0.0;
        case 1:
            return (real_T)(int16_t)rng() / 100.0;
        case 2:
            return (real_T)(uint16_t)rng();
        default:
            return (real_T)(uint32_t)rng();
        }
    };
    // The first two are the lambda readings, where 1 divided by a reading of 0 is infinite. The
    // peaks get there through the set point: if it is 0, 0 / 0.01 is 0 and one divided by that is
    // infinite. The target text is not listed because its divisor is floored at 0.01.
    const std::set<std::string> mayBeInfinite = {"ValueString_f", "ValueString_g", "RPeakValue", "RPeakValue_n"};
    Timer_7Je7r_StoreOnOffTexts();
    for (int i = 0; i < 1500; ++i) {
        for (real_T *r : reals)
            *r = decodable();
        uint8_T *raw = reinterpret_cast<uint8_T *>(&run);
        for (size_t k = 0; k < sizeof run; ++k)
            raw[k] = (uint8_T)rng();
// Random bytes are kept for the other locals, but these members would often hold NaN or huge
// numbers that no message can carry. They are therefore overwritten with decodable values.
#define DECODABLE(member) run.member = decodable();
        DECODABLE(rtb_MinMax_iw) DECODABLE(rtb_MinMax_gs) DECODABLE(rtb_MinMax_g4) DECODABLE(rtb_MinMax_he)
        DECODABLE(rtb_MinMax_m5) DECODABLE(rtb_MinMax_is) DECODABLE(rtb_MinMax_cj) DECODABLE(rtb_MinMax_av)
        DECODABLE(rtb_MinMax_on) DECODABLE(rtb_MinMax_gk) DECODABLE(rtb_MinMax_ly) DECODABLE(rtb_MinMax_ds)
        DECODABLE(rtb_MinMax_jh) DECODABLE(rtb_MinMax_bn) DECODABLE(rtb_MinMax_g1) DECODABLE(rtb_MinMax_p3)
        DECODABLE(rtb_MinMax1_hb) DECODABLE(rtb_MinMax_jy) DECODABLE(rtb_MinMax1_ou) DECODABLE(rtb_MinMax_f)
        DECODABLE(rtb_MinMax1_is) DECODABLE(rtb_MinMax_m) DECODABLE(rtb_MinMax1_pa) DECODABLE(rtb_MinMax_cv)
        DECODABLE(rtb_MinMax_cvg) DECODABLE(rtb_MinMax_eq) DECODABLE(rtb_MinMax_gl) DECODABLE(rtb_MinMax_ag)
        DECODABLE(rtb_MinMax_jc) DECODABLE(rtb_MinMax_nc) DECODABLE(rtb_MinMax_i) DECODABLE(rtb_MinMax_bi)
        DECODABLE(rtb_MinMax_ej) DECODABLE(rtb_MinMax_c) DECODABLE(rtb_MinMax_a) DECODABLE(rtb_MinMax_g)
        DECODABLE(rtb_MinMax_j) DECODABLE(rtb_MinMax_l) DECODABLE(rtb_MinMax_h) DECODABLE(rtb_MinMax_e)
        DECODABLE(rtb_MinMax_cz) DECODABLE(rtb_MinMax_n) DECODABLE(rtb_MinMax_o) DECODABLE(rtb_MinMax_p2)
        DECODABLE(rtb_MinMax_jj) DECODABLE(rtb_MinMax_jn) DECODABLE(rtb_MinMax_hg) DECODABLE(rtb_MinMax_hd)
        DECODABLE(rtb_MinMax_c0) DECODABLE(rtb_MinMax_f4) DECODABLE(rtb_MinMax_lx) DECODABLE(rtb_MinMax_pd)
        DECODABLE(rtb_MinMax_je) DECODABLE(rtb_CruiseSetPoint) DECODABLE(rtb_TurboSpeed1) DECODABLE(rtb_TurboSpeed2)
#undef DECODABLE
        run.rtb_Age_d = run.rtb_Age_e0 = 0;  // keep the air-fuel texts showing numbers often
        // The age bytes above are random, and fewer than one in two hundred falls below 300. Most
        // other texts therefore read "---" in a given pass, and it takes many passes to see their
        // numbers.
        EE.PRESSURE_UNITS = (uint8_T)rng();
        EE.TEMP_UNITS = (uint8_T)(rng() % 4);
        EE.SPEED_UNITS = (uint8_T)(rng() % 4);
        // The code is always 1, 2 or 3, so each pass goes through an air-fuel branch, where the
        // divisions take place.
        EE.AF_UNITS = (uint8_T)(1 + rng() % 3);
        // Every text is due in every pass, so what is checked comes from the values of this pass
        // and not from an earlier one.
        RunRefreshed();
        checkTextsIntact("with decodable values");
        for (const auto &[name, s] : displayTexts()) {
            const std::string t = text(s);
            // NaN is not allowed in any text, not even in those that may be infinite. Dividing 1
            // by 0 gives infinity, while 0 by 0 would give NaN.
            ASSERT_EQ(t.find("nan"), std::string::npos) << name;
            if (!mayBeInfinite.count(name)) {
                ASSERT_EQ(t.find("inf"), std::string::npos) << name << " " << t;
            }
        }
    }
}
