// I/O board driver without a board: the sentence receiver and dispatcher
// fed directly, the conversions, the getters' range checks and validity,
// the commands a report triggers, the firmware file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/layer/ioboard_sim.h"
#include "ioboard_fixture.h"
#include "ioboard_internal.h"
#include "uart_drv.h"
#include "unit_root_fixture.h"

namespace {

// Every sentence the receiver returns for these bytes.
std::vector<std::string> receive(const std::string &bytes)
{
    // Works in place of the port reader: it loads a block into m_data.rxBuffer, rewinds rxIndex
    // and scans until nothing more comes out. sentenceLength is left alone, so a sentence cut by a
    // block border, or by the end of one call, goes on in the next.
    std::vector<std::string> out;
    for (size_t at = 0; at < bytes.size(); at += IOBOARD_RX_BUFFER_SIZE) {
        const size_t n = std::min<size_t>(IOBOARD_RX_BUFFER_SIZE, bytes.size() - at);
        memcpy(m_data.rxBuffer, bytes.data() + at, n);
        m_data.rxIndex = 0;
        m_data.rxCount = (U32)n;
        char *s = nullptr;
        // The pointer is copied into a std::string before the next scan, so a later sentence
        // cannot change one already collected.
        while (ioboard_scan_sentence(&s))
            out.push_back(s);
    }
    return out;
}

// Builds a sentence from a letter and zero-padded hex fields: ('L', {4, 4}, 2) gives "$L,04,04",
// to which IoboardSentence adds the star and checksum. The field buffer holds the comma, up to six
// digits and the NUL; a longer word would be cut.
std::string hexWords(char letter, std::initializer_list<unsigned> words, int digits = 4)
{
    std::string s = std::string("$") + letter;
    for (unsigned w : words) {
        char f[8];
        snprintf(f, sizeof f, ",%0*X", digits, w);
        s += f;
    }
    return IoboardSentence(s);
}

void dispatch(const std::string &sentence)
{
    // The lock covers just this one dispatch. The mutex is not recursive, so a caller that already
    // holds m_mutex must not come through here.
    std::lock_guard<std::mutex> lock(m_mutex);
    ioboard_dispatch_sentence(sentence.c_str());
}

// Puts the driver's global m_data into a known state before each test and offers shortcuts for
// feeding it reports. No board thread runs, so a value changes when the test dispatches a sentence
// or calls the driver itself.
class IoboardDataTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ioboard_reset_data();
        // A link state of 0 makes the getters fail whatever data came. Connector mode 1 asks for
        // the bank-0 kinds alone; mode 2 asks for those of both banks.
        m_data.linkState = 1;
        m_data.connectorModeSent = 1;
    }
    // Filters that take each new word whole, so one sentence sets a value.
    void settle()
    {
        // With a rate of 1 the filtered value equals the last word, so the expected results can be
        // worked out from the words sent. Without this call the references move half way per
        // sentence.
        for (float &r : m_data.refFilterRate)
            r = 1.0f;
        for (float &r : m_data.channelFilterRate)
            r = 1.0f;
    }
    // Words 1, 3 and 5 enter the resistance formula and word 2 divides the voltages; the fourth is
    // a fixed filler. The conversions use the references held at that moment, so call this before
    // sending channels.
    void refs(unsigned r1, unsigned r2, unsigned r3, unsigned r5, char letter = 'k')
    {
        dispatch(hexWords(letter, {r1, r2, r3, 1500, r5}));
    }
    // Every bank-0 kind once, so the data are valid.
    void bank0()
    {
        // These zeros overwrite earlier channel and reference words. A test that has sent its own
        // values calls bank0_rest() to complete the set instead.
        dispatch(hexWords('I', {0, 0, 0, 0, 0, 0, 0, 0, 0}));
        dispatch(hexWords('k', {0, 0, 0, 0, 0}));
        bank0_rest();
    }
    // ... but the channels and the references.
    void bank0_rest()
    {
        dispatch(hexWords('L', {0, 0}, 2));
        // The last field, 255, and the zero duties equal the driver's settings after a reset, so
        // this report gives no cause for an "$E" command.
        dispatch(hexWords('e', {0, 0, 0, 0, 255}, 2));
        dispatch(hexWords('S', {0, 0, 0, 0, 0, 0}));
        dispatch(IoboardSentence("$G,0000,O,0000,O,0000,O"));
        dispatch(hexWords('P', {0}));
    }
    StdoutTap m_out;
};

TEST_F(IoboardDataTest, ReceiverReturnsOnlyWholeValidSentences)
{
    const std::string w = IoboardSentence("$W");
    std::string lower = IoboardSentence("$T,1");
    for (char &c : lower)
        c = (char)tolower(c);
    // tolower leaves '$', ',', '1' and '*' as they are, so once the T is back only the checksum
    // digits can differ from the valid sentence.
    lower[1] = 'T';
    // Each case gives raw bytes and the sentences that must come out. The empty lists matter as
    // much as the others: a sentence needs a '$', a letter, a star and two matching hex digits
    // before its CR.
    struct Case {
        const char *name;
        std::string bytes;
        std::vector<std::string> want;
    } cases[] = {
        {"shortest", IoboardSentence("$A") + "\r", {IoboardSentence("$A")}},
        {"no letter", IoboardSentence("$") + "\r", {}},
        {"lower-case checksum", lower + "\r", {lower}},
        {"wrong checksum", "$W*00\r", {}},
        {"junk around", "xx\r\n" + w + "\r junk \r" + w + "\r", {w, w}},
        {"NUL drops the open sentence", "$W" + std::string(1, '\0') + "*7E\r" + w + "\r", {w}},
        {"lone $", "$\r$$$\r", {}},
        {"a $ starts anew", "$Q,12" + w + "\r", {w}},
        {"no star", "$W,7E\r", {}},
        {"non-hex checksum", "$W*G1\r", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The receiver keeps an unfinished sentence between calls; clearing its length stops one
        // case from running into the next.
        m_data.sentenceLength = 0;
        EXPECT_EQ(receive(c.bytes), c.want);
    }
    EXPECT_EQ(m_out.Text(), "");
}

TEST_F(IoboardDataTest, OverlongSentenceIsDroppedWithTheOverrunMessage)
{
    // 1022 characters is the longest sentence the buffer holds
    const std::string longest = IoboardSentence("$X" + std::string(1022 - 5, '7'));
    // The 5 taken off stand for "$X" plus the star and two checksum digits: 2 + 1017 + 3 = 1022.
    ASSERT_EQ(longest.size(), 1022u);
    EXPECT_EQ(receive(longest + "\r"), std::vector<std::string>{longest});
    // One character more and the sentence is lost, although its checksum is right; the message
    // must come once for it.
    EXPECT_EQ(receive(IoboardSentence("$X" + std::string(1023 - 5, '7')) + "\r"), std::vector<std::string>{});
    EXPECT_EQ(m_out.Count("I/O Board: Sentence buffer overrun!\n"), 1u);

    // 10 kB without CR: the sentence after it still comes through
    const std::string w = IoboardSentence("$W");
    // The count rises by one for the whole run, not once per refill or per 1022 characters, so a
    // line of junk cannot flood the output.
    EXPECT_EQ(receive("$" + std::string(10240, 'a') + "\r" + w + "\r"), std::vector<std::string>{w});
    EXPECT_EQ(m_out.Count("I/O Board: Sentence buffer overrun!\n"), 2u);
    // a sentence under way survives a refill
    receive("$W");
    // The first call ended after "$W" and this one overwrites rxBuffer with the star, the checksum
    // and CR. It works because the open sentence is held apart from the receive block.
    EXPECT_EQ(receive(w.substr(2) + "\r"), std::vector<std::string>{w});
}

TEST_F(IoboardDataTest, DataTurnValidWhenEveryKindOfTheConfiguredBanksCame)
{
    float v = 0;
    bank0();
    EXPECT_TRUE(ioboard_is_running());
    EXPECT_TRUE(ioboard_get_supply_voltage(&v));

    m_data.connectorModeSent = 2;  // both banks: bank 1 still missing
    // Validity is judged against the current mode at the time of the question, so raising the mode
    // withdraws data that were valid a moment ago.
    EXPECT_FALSE(ioboard_is_running());
    dispatch(hexWords('O', {0, 0}, 2));
    dispatch(hexWords('J', {0, 0, 0, 0, 0, 0, 0, 0, 0}));
    dispatch(hexWords('n', {0, 0, 0, 0, 0}));
    dispatch(hexWords('d', {0, 0, 0, 0}, 2));
    dispatch(hexWords('R', {0, 0, 0, 0}));
    // Five of the six bank-1 kinds are in, and one missing kind is enough to hold everything back.
    // The bank-0 kinds received earlier still count and need not be sent again.
    EXPECT_FALSE(ioboard_is_running());
    dispatch(IoboardSentence("$H,0000,C"));
    EXPECT_TRUE(ioboard_is_running());

    m_data.linkState = 0;  // a reset
    EXPECT_FALSE(ioboard_is_running());
    EXPECT_FALSE(ioboard_get_supply_voltage(&v));
    // A failing getter still writes its output: -1 for a voltage, 0 for both version numbers. A
    // caller that ignores the result gets these and not its old contents.
    EXPECT_EQ(v, -1.0f);
    U32 b = 9, a = 9;
    EXPECT_FALSE(ioboard_get_version_info(&b, &a));
    EXPECT_EQ(b + a, 0u);
}

TEST_F(IoboardDataTest, BadFieldsAndUnknownSentences)
{
    dispatch(IoboardSentence("$P,12G4"));  // non-hex field: dropped silently
    // sentenceMask records the kinds received. A sentence with one bad field must leave it at 0,
    // even when, as in the 'S' below, the five fields before it are good.
    EXPECT_EQ(m_data.sentenceMask, 0u);
    dispatch(IoboardSentence("$S,0001,0002,0003,0004,0005,00x6"));
    EXPECT_EQ(m_data.sentenceMask, 0u);
    dispatch(IoboardSentence("$T,1"));  // 7 characters: ignored silently
    EXPECT_EQ(m_out.Text(), "");
    dispatch(IoboardSentence("$T,11"));
    dispatch(IoboardSentence("$Q,00,00"));
    // This has the same seven characters as the "$T,1" that is passed over, yet it is reported:
    // the length alone does not silence a sentence.
    dispatch(IoboardSentence("$e,0"));  // an erase reply is no PWM report
    EXPECT_EQ(m_out.Text(), "I/O Board: Unknown reply (" + IoboardSentence("$T,11") + ")\n" +
                                "I/O Board: Unknown reply (" + IoboardSentence("$Q,00,00") + ")\n" +
                                "I/O Board: Unknown reply (" + IoboardSentence("$e,0") + ")\n");
    EXPECT_EQ(m_data.sentenceMask, 0u);
}

TEST_F(IoboardDataTest, VoltageAndResistanceConversions)
{
    settle();
    // Words 1 and 3 are equal, so their difference drops out of the resistance formula, and 105 as
    // word 5 cancels the factor 105. A raw word of 25 then gives 4 x 25 = 100 before the 0.5 is
    // taken off.
    refs(1000, 2048, 1000, 105);
    ioboard_set_adc_mux_config(2, FALSE, TRUE);  // high gain
    ioboard_set_adc_mux_config(3, TRUE, FALSE);  // resistance, linear
    ioboard_set_adc_mux_config(4, TRUE, TRUE);   // resistance: the gain bit is not used
    ioboard_set_adc_mux_config(5, TRUE, FALSE);
    ioboard_set_adc_mux_config(6, TRUE, FALSE);
    // Nine words: a leading one, channels 1 to 7, and a trailing one. The conversion happens as
    // the sentence arrives, so the references and the channel modes have to be set before it.
    dispatch(hexWords('I', {0xAAAA, 1000, 1000, 25, 25, 5, 1, 0, 0xBBBB}));
    // bank0() would send zero channels over the words just dispatched; the remaining kinds are
    // still needed, or the getters below would refuse.
    bank0_rest();
    float v[8];
    for (U32 ch = 1; ch <= 7; ch++)
        ASSERT_TRUE(ioboard_get_adc_mux_data(ch, &v[ch]));
    EXPECT_FLOAT_EQ(v[1], 4.05f);  // 1000 x 2.048 x 4.05 / 2048
    EXPECT_FLOAT_EQ(v[2], 1.0f);   // 1000 x 2.048 / 2048
    EXPECT_FLOAT_EQ(v[3], 99.5f);  // (4 x 25) x 105 / 105 - 0.5
    EXPECT_FLOAT_EQ(v[4], 99.5f);
    EXPECT_NEAR(v[5], 19.3333f, 1e-3);  // 19.5 below 20: (19.5 - 5) x 4/3
    EXPECT_EQ(v[6], 0.0f);              // 3.5 -> -2 -> 0
    IOBOARD_WORKING_DATA_T w;
    ASSERT_TRUE(ioboard_get_working_data(&w));
    EXPECT_EQ(w.iFirstWord, 0xAAAA);
    EXPECT_EQ(w.iLastWord, 0xBBBB);
    EXPECT_EQ(w.adcChannel[0].raw, 1000);

    // a channel sentence before any reference: the division's result as it is
    ioboard_reset_data();
    m_data.linkState = 1;
    m_data.connectorModeSent = 1;
    settle();
    dispatch(hexWords('I', {0, 1000, 0, 0, 0, 0, 0, 0, 0}));
    // Read from m_data directly because the getters refuse until the other kinds came. 1000 / 0
    // gives infinity and 0 / 0 gives NaN; neither is replaced by a number.
    EXPECT_TRUE(std::isinf(m_data.pubChannelValue[0]));
    EXPECT_TRUE(std::isnan(m_data.pubChannelValue[1]));
}

TEST_F(IoboardDataTest, FiltersRiseFromZero)
{
    refs(0, 2048, 0, 2100);  // rate 0.5: the filtered reference is 1024 after one
    EXPECT_FLOAT_EQ(m_data.work.bankRef[0][1].filtered, 1024.0f);
    refs(0, 2048, 0, 2100);
    // Each sentence moves the value by the rate times the remaining distance: 1024 + 0.5 x (2048 -
    // 1024) = 1536.
    EXPECT_FLOAT_EQ(m_data.work.bankRef[0][1].filtered, 1536.0f);
    EXPECT_FLOAT_EQ(m_data.work.bankRef[0][1].state, 1536.0f);
    ioboard_set_adc_mux_filter_rate(1, 0.25f);
    dispatch(hexWords('I', {0, 400, 0, 0, 0, 0, 0, 0, 0}));
    // The channel has its own rate: 0 + 0.25 x (400 - 0) = 100.
    EXPECT_FLOAT_EQ(m_data.work.adcChannel[0].filtered, 100.0f);
}

// Sets the filtered references directly, so neither sentences nor filter rates play a part, and
// converts the raw value y for channel index 0. Indexes 0, 2 and 4 hold R1, R3 and R5. Settings
// such as the calibration function and custom table stay as the test left them.
float tableOhms(float y, U32 r1, U32 r3, U32 r5)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data.work.bankRef[0][0].filtered = (float)r1;
    m_data.work.bankRef[0][2].filtered = (float)r3;
    m_data.work.bankRef[0][4].filtered = (float)r5;
    return ioboard_calc_sensor_resistance(0, y);
}

TEST_F(IoboardDataTest, TableConversionAndTheCustomTableStayWithinTheirTables)
{
    ioboard_set_cal_function(1);
    // r = (4 y - (R3 - R1) + 180) x 100 / R5, with R5 = 100: 4 y + 180
    EXPECT_FLOAT_EQ(tableOhms(5, 0, 0, 100), 200.0f * 1.01f);
    // 4 x 80 + 180 = 500 ohm, which the table then multiplies by 1.02.
    EXPECT_FLOAT_EQ(tableOhms(80, 0, 0, 100), 500.0f * 1.02f);
    EXPECT_NEAR(tableOhms(30, 0, 0, 100), 300.0f * 1.01f, 1e-3);     // factor 1.01 to 1.0175
    // 4 x 42.5 + 180 = 350 ohm, half way between the points at 300 and 400, so the factor is the
    // mean of 1.01 and 1.0175.
    EXPECT_NEAR(tableOhms(42.5f, 0, 0, 100), 350.0f * 1.01375f, 1e-3);
    // above 2000 ohm: the last segment, extrapolated
    EXPECT_NEAR(tableOhms(1000, 0, 0, 100), 4180.0 * (1.5868421 + 0.5831579 * 22.8), 0.5);
    // below the first point k = 0: the first segment, extrapolated
    EXPECT_NEAR(tableOhms(0, 0, 60000, 100), -59820.0 * (1.0 + 0.01 * -598.2), 0.5);

    const float custom[5] = {-1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // The five custom factors stand at 0, 500, 1000, 1500 and 2000 ohm. They are looked up with
    // the resistance that the built-in table has already corrected, so both factors apply, in that
    // order.
    ioboard_set_cust_cal_table(custom);
    // r = -600 -> x 0.94 = -564 -> the custom table's first segment (not before it):
    // -564 x (-1 + 2 x -564 / 500)
    EXPECT_NEAR(tableOhms(0, 0, 780, 100), -564.0 * (-1.0 + 2.0 * -564.0 / 500.0), 0.05);
    const float doubling[5] = {1.0f, 1.0f, 1.0f, 2.0f, 3.0f};
    ioboard_set_cust_cal_table(doubling);
    // 1900 ohm x 1.5868421 = 3015: the last custom segment, extrapolated
    const double t = 1900.0 * 1.5868421;
    // t = 3015 lies 1515 above the point at 1500. The last segment rises by 1 per 500 ohm, so the
    // factor is 2 + 3.03 = 5.03, beyond the table's own last value of 3.
    EXPECT_NEAR(tableOhms(430, 0, 0, 100), t * (2.0 + (t - 1500.0) / 500.0), 0.1);
    // A null pointer switches the custom table off; the built-in one stays in use.
    ioboard_set_cust_cal_table(nullptr);
    EXPECT_FALSE(m_data.work.bCustCalTable);
    // non-finite r (R5 = 0) reads no table out of its bounds
    EXPECT_TRUE(std::isinf(tableOhms(10, 0, 0, 0)) || std::isnan(tableOhms(10, 0, 0, 0)));
    ioboard_set_cust_cal_table(custom);
    // The results are not compared: these calls pass if no table is read out of bounds. 180 / 0
    // gives plus infinity and, in the next call, -820 / 0 gives minus infinity, so both ends of
    // the index are tried with the custom table in place.
    tableOhms(0, 0, 0, 0);
    tableOhms(0, 0, 1000, 0);
}

TEST_F(IoboardDataTest, SupplyOutputsSwitchesAndTach)
{
    m_data.productId = 0;
    bank0();
    float v = 0;
    ASSERT_TRUE(ioboard_get_supply_voltage(&v));
    // A zero reference yields 0 V instead of a division, and the 0.85 V of product 0 is still
    // added.
    EXPECT_FLOAT_EQ(v, 0.85f);  // reference word 0 on product 0
    ASSERT_TRUE(ioboard_get_relay_out_data(1, &v));
    EXPECT_EQ(v, 0.0f);
    dispatch(hexWords('S', {4000, 0, 0, 0, 1000, 4000}));
    ioboard_get_supply_voltage(&v);
    // The words are outputs 1 to 4, the supply and the reference. 1000 / 4000 x 4.096 x 11 =
    // 11.264 V, and with the offset 12.114 V.
    EXPECT_FLOAT_EQ(v, 1000.0f / 4000.0f * 4.096f * 11.0f + 0.85f);
    ioboard_get_relay_out_data(1, &v);
    EXPECT_FLOAT_EQ(v, 4.096f * 11.0f);
    dispatch(hexWords('R', {2000, 0, 0, 0}));  // with the reference of the last 'S'
    // 'R' brings outputs 5 to 8 and no reference of its own, so index 4 is output 5 and its ratio
    // is 2000 / 4000.
    EXPECT_FLOAT_EQ(m_data.pubOutputVolts[4], 0.5f * 4.096f * 11.0f);
    m_data.productId = 256;
    dispatch(hexWords('S', {0, 0, 0, 0, 1000, 0}));
    ioboard_get_supply_voltage(&v);
    EXPECT_EQ(v, 0.0f);

    // Three pairs of a hex count and a state letter: switch 1, switch 2 and the extra input.
    dispatch(IoboardSentence("$G,0102,C,0304,O,0506,C"));
    BOOL closed = 0;
    U16 count = 0;
    ASSERT_TRUE(ioboard_get_switch_in_data(1, &closed, &count));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(count, 0x0102);
    ASSERT_TRUE(ioboard_get_switch_in_data(2, &closed, &count));
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(count, 0x0304);
    ASSERT_TRUE(ioboard_get_switch_extra_in_data(&closed, &count));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(count, 0x0506);
    dispatch(IoboardSentence("$H,FFFF,c"));  // only 'C' is closed
    ASSERT_TRUE(ioboard_get_switch_in_data(3, &closed, &count));
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(count, 0xFFFF);

    struct {
        unsigned count;
        float frequency, period;
    } tach[] = {{0, 0, 0}, {1, 312500.0f, 3.1847f}, {65534, 312500.0f / 65534, 65534 * 3.1847f}, {65535, 0, 0}};
    // Counts of 0 and 65535 both read as zero frequency and zero period. 1 and 65534 are the
    // outermost counts that are converted.
    for (const auto &t : tach) {
        SCOPED_TRACE(t.count);
        dispatch(hexWords('P', {t.count}));
        // Starting at -1 shows that the getters really write the zeros expected for counts 0 and
        // 65535.
        float f = -1, p = -1;
        EXPECT_TRUE(ioboard_get_rpm_frequency_data(&f));
        EXPECT_TRUE(ioboard_get_rpm_period_data(&p));
        EXPECT_FLOAT_EQ(f, t.frequency);
        EXPECT_FLOAT_EQ(p, t.period);
    }
}

// Output and supply voltages in single precision, in the order raw / ref,
// times 4.096, times 11: every raw word for a few references.
TEST_F(IoboardDataTest, OutputAndSupplyVoltsOverEveryRawWord)
{
    m_data.productId = 256;  // no supply offset
    IOBOARD_WORKING_DATA_T &w = m_data.work;
    for (const U16 ref : {1, 1000, 2048, 4000, 65535}) {
        w.supplyRef = ref;
        unsigned wrong = 0;
        for (U32 raw = 0; raw <= 0xFFFF; raw++) {
            // The same raw word goes to the supply and to each output, so one expected value
            // serves for all. The two conversions together must refresh every published output;
            // one left from the previous word would show as a difference.
            for (auto &o : w.relayOutput)
                o.raw = (U16)raw;
            w.supplyRaw = (U16)raw;
            ioboard_convert_supply();
            ioboard_convert_outputs_high();
            const float expected = (float)raw / (float)ref * 4.096f * 11.0f;
            // Compared for equality, not nearness: another order of the multiplications could
            // round differently in the last bit and fail here.
            bool same = m_data.pubSupplyVolts == expected;
            for (const float v : m_data.pubOutputVolts)
                same = same && v == expected;
            // The count goes up for each mismatch, but just the first three per reference are
            // printed, so a broad failure does not bury the log.
            if (!same && wrong++ < 3)
                ADD_FAILURE() << "ref " << ref << " raw " << raw << ": supply " << m_data.pubSupplyVolts
                              << ", output 1 " << m_data.pubOutputVolts[0] << ", expected " << expected;
        }
        EXPECT_EQ(wrong, 0u) << "ref " << ref;
    }
}

TEST_F(IoboardDataTest, NumbersOutOfRangeAreRefused)
{
    // With valid data, a refusal below can come only from the number, not from missing reports.
    bank0();
    float v = 5;
    BOOL a = 5, b = 5;
    U16 count = 5;
    U8 duty = 5;
    // Channels run from 1 to 14. The largest U32 also catches a check that adds to the number and
    // wraps round to a small one.
    for (U32 ch : {0u, 15u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(ioboard_get_adc_mux_data(ch, &v));
        EXPECT_EQ(v, -1.0f);
        EXPECT_FALSE(ioboard_set_adc_mux_config(ch, TRUE, TRUE));
        EXPECT_FALSE(ioboard_get_adc_mux_config(ch, &a, &b));
        EXPECT_EQ(a + b, 0);
        // Set again because the data getter above wrote -1; the filter-rate getter, in contrast,
        // must leave its output alone on refusal.
        v = 5;
        EXPECT_FALSE(ioboard_set_adc_mux_filter_rate(ch, 0.1f));
        EXPECT_FALSE(ioboard_get_adc_mux_filter_rate(ch, &v));
        EXPECT_EQ(v, 5.0f);  // untouched
    }
    // Outputs run from 1 to 8. On a bad number the voltage getter writes -1, while the settings
    // getters keep the caller's value.
    for (U32 out : {0u, 9u}) {
        EXPECT_FALSE(ioboard_get_relay_out_data(out, &v));
        EXPECT_EQ(v, -1.0f);
        a = 5;
        EXPECT_FALSE(ioboard_set_relay_out_config(out, TRUE));
        EXPECT_FALSE(ioboard_get_relay_out_config(out, &a));
        EXPECT_EQ(a, 5);
        EXPECT_FALSE(ioboard_set_relay_out_pwm_duty_cycle(out, 1));
        EXPECT_FALSE(ioboard_get_relay_out_pwm_duty_cycle(out, &duty));
        EXPECT_EQ(duty, 5);
        EXPECT_FALSE(bSetIODigOutput((DIG_OUT_CHANNEL_T)out, TRUE));
    }
    for (U32 sw : {0u, 4u}) {
        a = 5;
        EXPECT_FALSE(ioboard_get_switch_in_data(sw, &a, &count));
        EXPECT_EQ(a, 0);
        EXPECT_EQ(count, 0);
    }
    // The refused setters must not have reached a neighbouring output or channel either: the
    // duties and both mode masks are still at their reset values.
    for (U8 d : m_data.dutyCycle)
        EXPECT_EQ(d, 0);
    EXPECT_EQ(m_data.resistanceModeMask | m_data.highGainModeMask, 0u);

    // the settings in range
    EXPECT_TRUE(ioboard_set_adc_mux_config(3, TRUE, TRUE));
    EXPECT_TRUE(ioboard_get_adc_mux_config(3, &a, &b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(ioboard_set_relay_out_config(2, TRUE));
    // On/off and duty are one setting: switching on stores 255, and below, a duty as low as 1
    // reads back as on.
    EXPECT_TRUE(ioboard_get_relay_out_pwm_duty_cycle(2, &duty));
    EXPECT_EQ(duty, 255);
    EXPECT_TRUE(ioboard_set_relay_out_pwm_duty_cycle(3, 1));
    EXPECT_TRUE(ioboard_get_relay_out_config(3, &a));
    EXPECT_EQ(a, 1);
    // A frequency below the limit is accepted and raised to 3, not refused.
    EXPECT_TRUE(ioboard_set_relay_out_pwm_frequency(0));
    EXPECT_EQ(m_data.pwmFrequency, 3);
    EXPECT_TRUE(ioboard_set_relay_out_pwm_frequency(255));
    EXPECT_EQ(m_data.pwmFrequency, 255);
    m_data.productId = 0;
    // Product 0 refuses and the wanted mode stays 1; product 256 accepts it. This changes the
    // wish, not connectorModeSent.
    EXPECT_FALSE(ioboard_enable_third_connector());
    EXPECT_EQ(m_data.connectorModeWanted, 1u);
    m_data.productId = 256;
    EXPECT_TRUE(ioboard_enable_third_connector());
    EXPECT_EQ(m_data.connectorModeWanted, 2u);
}

TEST_F(IoboardDataTest, HexConversion)
{
    U32 v = 7;
    U16 w = 7;
    // With no digits to convert the result is 0 and success, and the text is not looked at: "zz"
    // would fail otherwise.
    EXPECT_TRUE(ioboard_convert_asciihex_to_u32("zz", 0, &v));
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(ioboard_convert_asciihex_to_u32("aF09", 4, &v));
    EXPECT_EQ(v, 0xAF09u);
    EXPECT_TRUE(ioboard_convert_asciihex_to_u32("FFFFFFFF", 8, &v));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_FALSE(ioboard_convert_asciihex_to_u32("1g", 2, &v));
    EXPECT_FALSE(ioboard_convert_asciihex_to_u32("1", 2, &v));  // the NUL is no digit
    EXPECT_TRUE(ioboard_convert_asciihex_to_u16("beef", &w));
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_FALSE(ioboard_convert_asciihex_to_u16("12 4", &w));
}

// Port 2 on a pty: what the dispatcher sends back.
class IoboardCommandTest : public IoboardDataTest {
  protected:
    // Adds a real port to the data fixture. UNIT_ROOT has to be set before uart_open, since the
    // pty stands under the test's own root folder.
    void SetUp() override
    {
        IoboardDataTest::SetUp();
        std::string slave, err;
        m_master = IoboardSimOpenPty(m_root.Path().c_str(), 2, slave, &m_held, err);
        ASSERT_GE(m_master, 0) << err;
        setenv("UNIT_ROOT", m_root.Path().c_str(), 1);
        ASSERT_TRUE(uart_open(2, 9, 1, 0, 0, nullptr));
    }
    void TearDown() override
    {
        uart_close(2);
        unsetenv("UNIT_ROOT");
        close(m_master);
        close(m_held);
    }
    // Gives the driver's output a moment to arrive, then drains it, so the next call returns newer
    // commands only. The loop ends when read gives nothing, which needs a master that does not
    // block while empty.
    std::string sent()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string out;
        char buf[512];
        ssize_t n;
        while ((n = read(m_master, buf, sizeof buf)) > 0)
            out.append(buf, (size_t)n);
        return out;
    }
    UnitRootDir m_root;
    int m_master = -1, m_held = -1;
};

TEST_F(IoboardCommandTest, ReportsThatDifferFromTheSettingsSendThem)
{
    dispatch(hexWords('L', {0, 0}, 2));
    dispatch(hexWords('e', {0, 0, 0, 0, 255}, 2));
    EXPECT_EQ(sent(), "");
    // The setters only store. The exact comparisons below would show extra text if a setter, or a
    // report of another kind, sent a command.
    ioboard_set_adc_mux_config(3, TRUE, TRUE);
    ioboard_set_adc_mux_config(10, TRUE, FALSE);
    ioboard_set_relay_out_config(2, TRUE);
    ioboard_set_relay_out_pwm_duty_cycle(6, 0x80);
    dispatch(hexWords('L', {0, 0}, 2));
    // Channel 3 is bit 2 of bank 0, hence 04 in both the resistance and the gain mask.
    EXPECT_EQ(sent(), IoboardSentence("$M,04,04") + "\r");
    dispatch(hexWords('O', {0, 0}, 2));
    // Bank 1 starts at channel 8, so channel 10 is bit 2 there as well. Its gain was not asked
    // for: 00.
    EXPECT_EQ(sent(), IoboardSentence("$Q,04,00") + "\r");
    dispatch(hexWords('e', {0, 0, 0, 0, 255}, 2));
    EXPECT_EQ(sent(), IoboardSentence("$E,00,FF,00,00,FF") + "\r");
    dispatch(hexWords('d', {0, 0, 0, 0}, 2));
    // 'd' and "$D" carry outputs 5 to 8, so output 6 is the second field.
    EXPECT_EQ(sent(), IoboardSentence("$D,00,80,00,00") + "\r");
    // the board shows them: nothing more
    dispatch(hexWords('L', {4, 4}, 2));
    dispatch(hexWords('O', {4, 0}, 2));
    dispatch(hexWords('e', {0, 255, 0, 0, 255}, 2));
    dispatch(hexWords('d', {0, 0x80, 0, 0}, 2));
    EXPECT_EQ(sent(), "");
    // the command text is cut at 254 characters
    ASSERT_TRUE(ioboard_send_command("$%s", std::string(300, 'a').c_str()));
    // The cut applies to the text alone: '$' and 253 letters remain, and the checksum and CR are
    // added after it, so the board still gets a well-formed sentence.
    EXPECT_EQ(sent(), IoboardSentence("$" + std::string(253, 'a')) + "\r");
}

std::vector<U8> sealedImage(U8 version)
{
    std::vector<U8> image(IOBOARD_FIRMWARE_SIZE);
    IoboardSimApplicationImage(version, image.data());
    return image;
}

class IoboardFirmwareTest : public IoboardDataTest {
  protected:
    void SetUp() override
    {
        IoboardDataTest::SetUp();
        setenv("UNIT_ROOT", m_root.Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("UNIT_ROOT"); }
    void lay(const std::vector<U8> &bytes)
    {
        m_root.Write("/app/bin/ioboard0.bin", std::string(bytes.begin(), bytes.end()));
    }
    UnitRootDir m_root;
};

TEST_F(IoboardFirmwareTest, FileOfEverySizeAndLengthWord)
{
    const std::string missing = "I/O Board: Failed to open firmware file /app/bin/ioboard0.bin!\n";
    EXPECT_FALSE(ioboard_read_firmware());
    EXPECT_EQ(m_out.Text(), missing);
    EXPECT_EQ(ioboard_firmware(), nullptr);

    const std::vector<U8> good = sealedImage(9);
    // 33791 is one byte short of the image size. After a refused file ioboard_firmware() stays
    // null, so a partial image is not offered for flashing.
    for (size_t size : {0u, 1u, 33791u}) {
        SCOPED_TRACE(size);
        lay(std::vector<U8>(good.begin(), good.begin() + size));
        EXPECT_FALSE(ioboard_read_firmware());
        EXPECT_EQ(ioboard_firmware(), nullptr);
    }
    lay(good);
    EXPECT_TRUE(ioboard_read_firmware());
    ASSERT_NE(ioboard_firmware(), nullptr);
    EXPECT_EQ(ioboard_firmware()[IOBOARD_VERSION_OFFSET], 9);

    // 40000 bytes: the first 33792 are the image
    std::vector<U8> longer = good;
    longer.resize(40000, 0x5A);
    lay(longer);
    EXPECT_TRUE(ioboard_read_firmware());
    EXPECT_EQ(memcmp(ioboard_firmware(), good.data(), good.size()), 0);

    // a length word beyond the image is refused before any sum
    for (U32 length : {33792u, 33793u, 0xFFFFu}) {
        SCOPED_TRACE(length);
        std::vector<U8> bad = good;
        // The length word is stored high byte first: 33792 is 0x8400, so the bytes are 84 and 00.
        bad[IOBOARD_LENGTH_OFFSET] = (U8)(length >> 8);
        bad[IOBOARD_LENGTH_OFFSET + 1] = (U8)length;
        lay(bad);
        EXPECT_EQ(ioboard_read_firmware(), length <= 33792 ? TRUE : FALSE);
    }
    EXPECT_EQ(m_out.Count("corrected"), 1u);  // 33792 covers the checksum itself: corrected

    // a wrong stored checksum is corrected in memory, not in the file
    std::vector<U8> wrong = good;
    // The exclusive-or with a non-zero value guarantees a byte that differs from the right one,
    // whatever that is.
    wrong[IOBOARD_CHECKSUM_OFFSET] ^= 0x11;
    lay(wrong);
    EXPECT_TRUE(ioboard_read_firmware());
    EXPECT_EQ(ioboard_firmware()[IOBOARD_CHECKSUM_OFFSET], good[IOBOARD_CHECKSUM_OFFSET]);
    // Two by now: the case with length 33792 above and this one.
    EXPECT_EQ(m_out.Count("I/O Board: Checksums in firmware file /app/bin/ioboard0.bin corrected\n"), 2u);
    EXPECT_EQ((U8)m_root.Read("/app/bin/ioboard0.bin")[IOBOARD_CHECKSUM_OFFSET], wrong[IOBOARD_CHECKSUM_OFFSET]);
}

TEST_F(IoboardFirmwareTest, AFifoOrFolderInThePlaceOfTheFileIsAMissingFile)
{
    m_root.Remove("/app/bin/ioboard0.bin");
    ASSERT_EQ(mkfifo(m_root.File("/app/bin/ioboard0.bin").c_str(), 0644), 0);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(ioboard_read_firmware());  // no writer: a blocking open would hang here
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_TRUE(m_out.Contains("I/O Board: Failed to open firmware file /app/bin/ioboard0.bin!\n"));
    m_root.Remove("/app/bin/ioboard0.bin");
    ASSERT_EQ(mkdir(m_root.File("/app/bin/ioboard0.bin").c_str(), 0755), 0);
    // A folder can be opened for reading on Linux and fails only at the read, so a successful open
    // is not enough to accept the path.
    EXPECT_FALSE(ioboard_read_firmware());
    EXPECT_EQ(m_out.Count("Failed to open firmware file"), 2u);
    rmdir(m_root.File("/app/bin/ioboard0.bin").c_str());
}

}  // namespace
