// The model's sub-blocks: texts, selection, profile writes, toggles, the
// constant sub-block, the edge of the page-forward input, the shift-multiplies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "Torvyn_Kolvar_V5z.h"
#include "Trigger_QuadNext.h"
#include "data.h"
#include "timer_drv.h"

namespace {

// A text buffer with a guard byte behind it that no writer may touch.
struct TestText {
    // size may be at most 63, since the guard goes to bytes[size] in an array of 64. strncpy fills
    // the rest of the size with zeros but adds no terminator when start is as long or longer: size
    // 12 with "BOOST" gives 5 letters, 7 zeros, then the guard. desc points into this same object,
    // so a copy would still refer to the buffer of the original.
    explicit TestText(uint32_T size, const char *start = "")
    {
        memset(bytes, 'X', sizeof bytes);
        strncpy(bytes, start, size);
        desc = {size, bytes};
        bytes[size] = '#';
    }
    // The length is bounded by the size because a text may fill its buffer without a terminator,
    // as "old" does in a buffer of size 1.
    std::string Text() const { return std::string(bytes, strnlen(bytes, desc.size)); }
    bool GuardIntact() const { return bytes[desc.size] == '#'; }
    char bytes[64];
    S_String desc;
};

// Saves the three global blocks the sub-blocks work on and puts them back after each test, so
// tests may change them freely and in any order. Other globals are not covered; a test that
// changes one has to restore it itself.
class SubBlocks : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_savedEe = EEVariables_RAMShadow;
        m_savedRam = RAMVariables;
        m_savedB = Torvyn_Kolvar_V5z_B;
    }
    void TearDown() override
    {
        EEVariables_RAMShadow = m_savedEe;
        RAMVariables = m_savedRam;
        Torvyn_Kolvar_V5z_B = m_savedB;
    }

  private:
    EEVariables_T m_savedEe;
    RAMVariables_T m_savedRam;
    BlockIO_Torvyn_Kolvar_V5z m_savedB;
};

// Only the addresses of these two matter: they compare unequal, so a slot shows which of them was
// picked.
void gaugeA(void) {}
void gaugeB(void) {}

}  // namespace

TEST_F(SubBlocks, DisplayValueByAgeWidthAndBufferSize)
{
    struct Case {
        uint32_T size;
        uint16_T age;
        uint8_T width, decimals;
        double value;
        const char *expected;
    };
    // The writer passes size - 1 as its limit, and the terminator counts towards it, so a buffer
    // of size N holds N - 2 characters. For size 4 the text "  12.3" is cut to its two leading
    // blanks; for size 1 the limit is 0 and the "o" of the old text stays.
    const Case cases[] = {
        {12, 299, 6, 1, 12.34, "  12.3"},     // still fresh
        {12, 300, 6, 1, 12.34, "---"},        // stale from 300 runs on
        {12, 65535, 6, 1, 12.34, "---"},      // never received
        {12, 0, 3, 2, 1.5, "1.50"},           // knock texts: width 3, 2 decimals
        {12, 0, 0, 0, -7.6, "-8"},
        {4, 0, 6, 1, 12.34, "  "},            // size 4: at most 2 characters
        {2, 0, 1, 0, 5.0, ""},                // size 2: nothing fits
        {1, 0, 1, 0, 5.0, "o"},               // size 1: limit 0, nothing written
    };
    for (const Case &c : cases) {
        TestText t(c.size, "old");
        // Taken before the call, because the last byte differs from case to case: a zero from the
        // padding for sizes 12 and 4, but "l" for size 2 and "o" for size 1.
        const char last = t.bytes[c.size - 1];
        Torvyn_Kolvar_V5z_UpdateDisplayValue250ms(1, c.age, &t.desc, c.width, c.decimals, c.value);
        EXPECT_EQ(t.Text(), c.expected) << "size " << c.size << " age " << c.age << " value " << c.value;
        EXPECT_EQ(t.bytes[c.size - 1], last) << "the last byte of a size " << c.size << " buffer is never written";
        EXPECT_TRUE(t.GuardIntact());
    }
    TestText t(12, "old");
    Torvyn_Kolvar_V5z_UpdateDisplayValue250ms(0, 0, &t.desc, 6, 1, 12.34);
    EXPECT_EQ(t.Text(), "old") << "a disabled call leaves the old text";
    // No check follows; the call passes by returning without touching the null text.
    Torvyn_Kolvar_V5z_UpdateDisplayValue250ms(1, 0, nullptr, 6, 1, 12.34);  // no text: nothing
}

TEST_F(SubBlocks, OnOffTexts)
{
    // ON needs a value above 0. NAN is listed because every ordered comparison with it is false: a
    // writer that asked for "0 or less" to show OFF would turn it into ON. The ages 299 and 300
    // sit on either side of the stale limit.
    struct Case {
        uint16_T age;
        double value;
        const char *expected;
    } const cases[] = {
        {0, 0.0, "OFF"}, {0, 0.1, "ON"}, {0, -1.0, "OFF"}, {0, NAN, "OFF"}, {299, 5.0, "ON"}, {300, 5.0, "---"},
    };
    for (const auto &c : cases) {
        TestText t(8);
        Torvyn_Kolvar_V5z_UpdateDisplayValue250ms_e(1, c.age, c.value, &t.desc);
        EXPECT_EQ(t.Text(), c.expected) << c.value << " age " << c.age;
    }
    TestText t(8, "ON");
    Torvyn_Kolvar_V5z_UpdateDisplayValue250ms_e(0, 0, 0.0, &t.desc);
    EXPECT_EQ(t.Text(), "ON");
    // Size 3 gives a limit of 2, which is one character and the terminator.
    TestText small(3);
    Torvyn_Kolvar_V5z_UpdateDisplayValue250ms_e(1, 0, 0.0, &small.desc);
    EXPECT_EQ(small.Text(), "O");
    EXPECT_TRUE(small.GuardIntact());
}

TEST_F(SubBlocks, WriteStringHighCopiesSevenBytesAndTerminates)
{
    // Unlike the display writers above, this one uses the whole buffer: seven bytes and a
    // terminator fill size 8, and size 4 keeps three. The strings are compared with an explicit
    // length so that the terminator itself is checked, which Text() would leave out.
    TestText eight(8);
    Torvyn_Kolvar_V5z_WriteStringHigh(1, 'A', 'B', 'C', 'D', 'E', 'F', 'G', &eight.desc);
    EXPECT_EQ(std::string(eight.bytes, 8), std::string("ABCDEFG\0", 8));
    EXPECT_TRUE(eight.GuardIntact());

    TestText four(4);
    Torvyn_Kolvar_V5z_WriteStringHigh(1, 'A', 'B', 'C', 'D', 'E', 'F', 'G', &four.desc);
    EXPECT_EQ(std::string(four.bytes, 4), std::string("ABC\0", 4));
    EXPECT_TRUE(four.GuardIntact());

    TestText off(8, "keep");
    Torvyn_Kolvar_V5z_WriteStringHigh(0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', &off.desc);
    EXPECT_EQ(off.Text(), "keep");
}

TEST_F(SubBlocks, CaptionAndLabelTexts)
{
    TestText name(12, "BOOST"), units(8, "PSI"), buffer(20, "x"), small(6, "x");
    // The sub-blocks hand on a pointer to the buffer they filled, so both the pointer and the
    // characters are checked.
    S_String *out = nullptr;
    Torvyn_Kolvar_V5z_Subsystem_m(1, &buffer.desc, &name.desc, &units.desc, &out);
    EXPECT_EQ(out, &buffer.desc);
    EXPECT_EQ(buffer.Text(), "BOOST (PSI):");
    Torvyn_Kolvar_V5z_Subsystem1(1, &small.desc, &name.desc, &out);
    EXPECT_EQ(out, &small.desc);
    EXPECT_EQ(small.Text(), "BOOS");  // size 6: four characters
    EXPECT_TRUE(small.GuardIntact());
    Torvyn_Kolvar_V5z_Subsystem1(0, &buffer.desc, &name.desc, &out);
    EXPECT_EQ(out, &small.desc) << "disabled: the output keeps its text";

    TestText timeout(8, "12.3");
    Torvyn_Kolvar_V5z_SignalTimeout(1, &timeout.desc);
    EXPECT_EQ(timeout.Text(), "---");

    // Unit captions: one call per possible setting value, each enabled by
    // the setting; the output ends at the current one.
    TestText psi(4, "PSI"), kpa(4, "kPa"), bar(4, "bar");
    // Declared outside the loop on purpose, and 2 has to come before 7: setting 7 enables none of
    // the three calls, so the kPa caption must survive from the round before.
    S_String *units1 = nullptr;
    for (uint8_T setting : {2, 7}) {
        Torvyn_Kolvar_V5z_AF(setting == 1, &psi.desc, &units1);
        Torvyn_Kolvar_V5z_AF(setting == 2, &kpa.desc, &units1);
        Torvyn_Kolvar_V5z_AF(setting == 3, &bar.desc, &units1);
        EXPECT_EQ(units1, &kpa.desc) << "setting " << (int)setting << ": 7 keeps the previous caption";
    }
}

TEST_F(SubBlocks, GaugeSelectionByIndex)
{
    // gaugeB stands only in the last valid place of each table, 68 and 9, so an index that is one
    // too low finds gaugeA and one past the end must give null.
    trigger_ref quads[TORVYN_QUAD_GAUGES];
    for (auto &q : quads)
        q = gaugeA;
    quads[68] = gaugeB;
    trigger_ref large[TORVYN_LARGE_GAUGES];
    for (auto &l : large)
        l = gaugeA;
    large[9] = gaugeB;

    // Two rules are told apart here. An enabled call with an id out of range clears the slot,
    // while a disabled call leaves it alone even if the id is out of range. Selector 2 has a
    // single gauge to offer, so only id 0 is valid for it.
    struct Case {
        int selector;  // 1, 2, 4
        uint8_T enable;
        uint16_T id;
        trigger_ref expected;
    } const cases[] = {
        {1, 1, 68, gaugeB},  {1, 1, 0, gaugeA},   {1, 1, 69, nullptr}, {1, 1, 0xFFFF, nullptr},
        {1, 0, 69, gaugeA},  // disabled: unchanged
        {2, 1, 0, gaugeB},   {2, 1, 1, nullptr},  {2, 0, 1, gaugeA},
        {4, 1, 9, gaugeB},   {4, 1, 10, nullptr}, {4, 1, 0xFFFF, nullptr}, {4, 0, 10, gaugeA},
    };
    for (const Case &c : cases) {
        trigger_ref slot = gaugeA;
        if (c.selector == 1)
            Torvyn_Kolvar_V5z_SelectGauge1(c.enable, c.id, quads, &slot);
        else if (c.selector == 2)
            Torvyn_Kolvar_V5z_SelectGauge2(c.enable, c.id, gaugeB, &slot);
        else
            Torvyn_Kolvar_V5z_SelectGauge4(c.enable, c.id, large, &slot);
        EXPECT_EQ(slot, c.expected) << "selector " << c.selector << " enable " << (int)c.enable << " id " << c.id;
    }

    int calls = 0;
    // Trigger1 is given a lambda that has to convert to a plain function pointer, and only one
    // without captures does. The static pointer lets it reach the local counter all the same.
    static int *s_calls;
    s_calls = &calls;
    Torvyn_Kolvar_V5z_Trigger1([] { (*s_calls)++; });
    Torvyn_Kolvar_V5z_Trigger1(nullptr);  // a null selection draws nothing
    EXPECT_EQ(calls, 1);
    Torvyn_Kolvar_V5z_SetXY(160, 120);
    EXPECT_EQ(RAMVariables.arg_x, 160);
    EXPECT_EQ(RAMVariables.arg_y, 120);
}

TEST_F(SubBlocks, ProfileWritesOnlyForAValidPageAndSlot)
{
    // The element is (page - 1) x 4 + (slot - 1): page 3, slot 2 gives 9, and page 15, slot 4
    // gives 59, the last one. The slot needs its own range check: page 1, slot 5 would give
    // element 4, which lies inside the array but belongs to page 2.
    struct Case {
        uint8_T page, slot;
        int element;  // -1: nothing written
    } const cases[] = {
        {1, 1, 0}, {3, 2, 9}, {15, 4, 59}, {0, 1, -1}, {16, 1, -1}, {255, 1, -1}, {1, 0, -1}, {1, 5, -1},
    };
    for (const Case &c : cases) {
        // Starting from the defaults each time keeps the write of one case out of the next. The
        // page and slot must be set afterwards, since this assignment replaces the whole block.
        EEVariables_RAMShadow = EEVariables_DEFAULT;
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = c.page;
        EEVariables_RAMShadow.SELECTED_QUAD = c.slot;
        Torvyn_Kolvar_V5z_Profile2(1, 0x0777);
        // Page and slot are valid in some of the cases, so there only the enable input keeps
        // profile 1 unchanged.
        Torvyn_Kolvar_V5z_Profile1(0, 0x0555);  // disabled
        for (int e = 0; e < PROFILE_CODES; e++) {
            EXPECT_EQ(EEVariables_RAMShadow.PROFILE_1[e], EEVariables_DEFAULT.PROFILE_1[e]);
            EXPECT_EQ(EEVariables_RAMShadow.PROFILE_3[e], EEVariables_DEFAULT.PROFILE_3[e]);
            const uint16_T expected = e == c.element ? 0x0777 : EEVariables_DEFAULT.PROFILE_2[e];
            EXPECT_EQ(EEVariables_RAMShadow.PROFILE_2[e], expected)
                << "page " << (int)c.page << " slot " << (int)c.slot << " element " << e;
        }
    }
    // page 3, slot 2 of profile 2 is the word at settings offset 154 + 2 x 9
    EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = 3;
    EEVariables_RAMShadow.SELECTED_QUAD = 2;
    Torvyn_Kolvar_V5z_Profile2(1, 0xBEEF);
    uint16_T word;
    memcpy(&word, reinterpret_cast<const char *>(&EEVariables_RAMShadow) + 154 + 2 * 9, 2);
    EXPECT_EQ(word, 0xBEEF);
}

TEST_F(SubBlocks, CalibrationTogglesAndScreenNumbers)
{
    // Anything but 0 counts as on and goes to 0. The values 7 and 255 catch a toggle that merely
    // flips the lowest bit, which would leave 6 and 254.
    for (uint8_T start : {0, 1, 7, 255}) {
        EEVariables_RAMShadow.TractionControl = start;
        EEVariables_RAMShadow.HighOctane = start;
        EEVariables_RAMShadow.ALT_TIRE = start;
        Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem1();
        Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem2_e();
        Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem3();
        const uint8_T expected = start == 0 ? 1 : 0;
        EXPECT_EQ(EEVariables_RAMShadow.TractionControl, expected) << (int)start;
        EXPECT_EQ(EEVariables_RAMShadow.HighOctane, expected) << (int)start;
        EXPECT_EQ(EEVariables_RAMShadow.ALT_TIRE, expected) << (int)start;
    }

    EEVariables_RAMShadow.CURRENT_SCREEN = 3;
    // 255 differs from the current screen 3, so a copy made by the disabled call would show.
    RAMVariables.START_SCREEN = 255;
    Torvyn_Kolvar_V5z_Subsystem(0);
    EXPECT_EQ(RAMVariables.START_SCREEN, 255);
    Torvyn_Kolvar_V5z_Subsystem(1);
    EXPECT_EQ(RAMVariables.START_SCREEN, 3);
    Torvyn_Kolvar_V5z_Subsystem1_k(0, 2);
    EXPECT_EQ(EEVariables_RAMShadow.CURRENT_SCREEN, 3);
    Torvyn_Kolvar_V5z_Subsystem1_k(1, 2);
    EXPECT_EQ(EEVariables_RAMShadow.CURRENT_SCREEN, 2);
}

TEST_F(SubBlocks, ConstantSubBlockHoldsWhileEnabledAndDropsAfter)
{
    // The block keeps its mode in dw between calls, so the order of the calls below matters. An
    // enabled call passes the value through and sets the mode, the first disabled call after it
    // zeroes the output and clears the mode, and further disabled calls do nothing.
    rtB_u_Torvyn_Kolvar_V5z b{};
    rtDW_u_Torvyn_Kolvar_V5z dw{};
    Torvyn_Kolvar_V5z_u(0, 3.0, &b, &dw);
    EXPECT_EQ(b.In1, 0.0) << "never enabled";
    Torvyn_Kolvar_V5z_u(1, 2.0, &b, &dw);
    EXPECT_EQ(b.In1, 2.0);
    EXPECT_EQ(dw.u_MODE, 1);
    Torvyn_Kolvar_V5z_u(1, 5.0, &b, &dw);
    EXPECT_EQ(b.In1, 5.0);
    Torvyn_Kolvar_V5z_u(0, 2.0, &b, &dw);
    EXPECT_EQ(b.In1, 0.0);
    EXPECT_EQ(dw.u_MODE, 0);
    // Without this planted value a block that zeroed its output on every disabled call would look
    // the same as one that does so once.
    b.In1 = 9.0;  // disabled and not enabled since: left alone
    Torvyn_Kolvar_V5z_u(0, 2.0, &b, &dw);
    EXPECT_EQ(b.In1, 9.0);
}

TEST_F(SubBlocks, PageForwardFiresOnTheFallOfItsInput)
{
    // The fixture does not save this flag, so the test does. The checks in between are all EXPECT,
    // which carry on after a failure, so the line that restores it is still reached.
    const uint8_T savedEnabled = Trigger_QuadNext_enabled;
    Trigger_QuadNext_enabled = 1;
    RAMVariables.EditMode = 1;  // on the last page nothing else happens
    Torvyn_Kolvar_V5z_B.ProfileGaugeCount = 15;
    // The edge state lives across all the runs and is what links them. It starts at 0, so the 0 of
    // the first run is no fall.
    rtZCE_QuadNext_Torvyn_Kolvar_V5z zce{};
    // input per run, and whether the page moved on in that run
    const struct {
        boolean_T u;
        bool fires;
    } runs[] = {{0, false}, {1, false}, {1, false}, {0, true}, {0, false}, {5, false}, {0, true}};
    int run = 0;
    for (const auto &r : runs) {
        // Both copies of the page go back to 1 before each run, so that a move always shows as 2
        // and earlier moves don't add up.
        Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN = 1;
        EEVariables_RAMShadow.CURRENT_QUAD_SCREEN = 1;
        Torvyn_Kolvar_V5z_QuadNext(r.u, &zce);
        EXPECT_EQ(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN, r.fires ? 2 : 1) << "run " << run;
        // The state keeps 0 or 1 and not the input itself: 5 is stored as 1, and the 0 after it
        // counts as a fall like any other.
        EXPECT_EQ(zce.QuadNext_Trig_ZCE, r.u != 0 ? 1 : 0);
        run++;
    }
    Trigger_QuadNext_enabled = savedEnabled;
}

TEST(ShiftMultiply, DividesExactlyForEveryWord)
{
    // Each factor is a power of two divided by the divisor and rounded up: 2^38 / 1000 =
    // 274877906.944 gives 0x10624DD3. Rounding up makes the product slightly too large, and the
    // excess grows with the operand, so the largest word is checked by itself.
    EXPECT_EQ(mul_u32_u32_u32_sr38(0x10624DD3u, 0xFFFFFFFFu), 4294967u);
    EXPECT_EQ(mul_u32_u32_u32_sr37(0x88888889u, 0xFFFFFFFFu), 71582788u);
    EXPECT_EQ(mul_u32_u32_u32_sr36(0xAAAAAAABu, 0xFFFFFFFFu), 178956970u);

    // The fixed seed makes a failure repeatable. The first 1000 operands are 0 to 999 in order,
    // which takes the divisions by 60 and 24 over many of their steps; the rest are spread over
    // the whole word.
    std::mt19937 rng(1234);
    for (int n = 0; n < 20000; n++) {
        const uint32_T a = rng(), x = n < 1000 ? (uint32_T)n : rng();
        uint32_T hi, lo;
        mul_wide_u32(a, x, &hi, &lo);
        const uint64_t p = (uint64_t)a * x;
        ASSERT_EQ(hi, (uint32_T)(p >> 32)) << a << " x " << x;
        ASSERT_EQ(lo, (uint32_T)p) << a << " x " << x;
        ASSERT_EQ(mul_u32_u32_u32_sr38(0x10624DD3u, x), x / 1000) << x;
        ASSERT_EQ(mul_u32_u32_u32_sr37(0x88888889u, x), x / 60) << x;
        ASSERT_EQ(mul_u32_u32_u32_sr36(0xAAAAAAABu, x), x / 24) << x;
    }
}

TEST(DeltaTime, MillisecondsSinceTheStampAndTheStampMovesOn)
{
    EXPECT_EQ(GetDeltaTime_ms(nullptr), 0u);
    // The subtraction may wrap when the uptime is below 32 ms: an uptime of 5 gives 0xFFFFFFE5,
    // and the unsigned difference from now is still 32.
    uint32_T stamp = get_uptime_milliseconds() - 0x20;  // modulo 2^32
    const uint32_T delta = GetDeltaTime_ms(&stamp);
    // The lower bound is exact, as the clock can only have moved on since the stamp. The upper one
    // leaves a second for a machine that is slow to get here.
    EXPECT_GE(delta, 0x20u);
    EXPECT_LT(delta, 0x20u + 1000u);
    const uint32_T again = GetDeltaTime_ms(&stamp);
    EXPECT_LT(again, 1000u) << "the stamp moved on to now";
}
