// I/O board data interface: the conversions of the measurement sentences
// and the getters and setters over the driver's record.
#include <cmath>
#include <cstring>

#include "ioboard_internal.h"

namespace {

// Correction factors for calFunction 1, one for every 100 units of resistance from 0 to 2000;
// ioboard_reset_data copies them into work.calTable, so a table set later replaces only the copy.
constexpr float cal_table[21] = {1.0f,       1.01f,      1.01f,     1.01f,      1.0175f,  1.02f,     1.0266666f,
                                 1.0342857f, 1.04625f,   1.06f,     1.08f,      1.1018182f, 1.1283333f, 1.1592308f,
                                 1.1957142f, 1.24f,      1.290625f, 1.35f,      1.425f,   1.5868421f, 2.17f};
constexpr float kRefVolts = 2.048f;
constexpr float kLowGainDivider = 4.05f;
constexpr float kOutputRefVolts = 4.096f;
constexpr float kOutputDivider = 11.0f;
constexpr float kProduct0SupplyOffset = 0.85f;
constexpr float kTachClock = 312500.0f;
constexpr float kTachPeriodScale = 3.1847f;

// An output or supply word against the sentence's reference word, each
// step rounded to single precision in this order.
float outputVolts(U16 raw, U16 ref)
{
    // A zero reference gives 0 V instead of a division by zero. Raw 512 against reference 1024:
    // 0.5 * 4.096 * 11 = 22.528.
    return ref == 0 ? 0.0f : (float)raw / (float)ref * kOutputRefVolts * kOutputDivider;
}

bool channelValid(U32 channel) { return channel >= 1 && channel <= IOBOARD_NUMBER_ADC_MUX_CHANNELS; }
bool outputValid(U32 output) { return output >= 1 && output <= IOBOARD_NUMBER_RELAY_OUTPUTS; }

// First-order low-pass: the state moves by `rate` of its distance to the new word and is kept by
// the caller for the next one. From 100, raw 200 at rate 0.5 gives 150, then 175; rate 1 follows
// the raw word at once.
float filterStep(float &state, U16 raw, float rate)
{
    state = state + rate * ((float)raw - state);
    return state;
}

// The segment k of a table of `last` + 1 points spaced `step` apart that
// holds r: 0 below the first point (negative and non-finite r included),
// `last` - 1 from the last segment on.
int segmentOf(float r, float step, int last)
{
    if (!(r >= step))  // also NaN
        return 0;
    // From the last segment on the index stays at last - 1, so that k + 1 in interpolate is still
    // a table point: with step 100 and 20 segments, 250 gives 2 and 5000 gives 19.
    if (r >= step * (float)(last - 1))
        return last - 1;
    return (int)(r / step);
}

// Reads table[k] and table[k + 1], so k must come from segmentOf. Beyond the last point the last
// segment's slope carries on. For the default table 350 gives k = 3 and 1.01 + 0.0075 * 50 / 100 =
// 1.01375.
float interpolate(const float *table, int k, float r, float step)
{
    return table[k] + (table[k + 1] - table[k]) * (r - step * (float)k) / step;
}

}  // namespace

// Called by ioboard_open with m_mutex held and before the board thread exists. Modes, filter
// rates, duty cycles and calibration all return to defaults, so settings made before the opening
// do not survive it.
void ioboard_reset_data(void)
{
    IOBOARD_DATA_T &d = m_data;
    d.bOpen = FALSE;
    d.productId = 0;
    memset(d.rxBuffer, 0, sizeof d.rxBuffer);
    d.rxCount = 0;
    d.rxIndex = 0;
    memset(d.sentenceBuffer, 0, sizeof d.sentenceBuffer);
    d.sentenceLength = 0;
    d.boardThread = pthread_t{};
    d.bStopThread = FALSE;
    d.linkState = 0;
    d.appState = 0;
    d.sentenceMask = 0;
    d.bUpgrading = FALSE;
    d.bootloaderVersion = 0;
    d.applicationVersion = 0;
    d.hardwareVersion = 0;
    d.connectorModeSent = 0;
    d.appStartSeconds = 0;
    d.bRefFilterSlow = FALSE;
    for (float &r : d.refFilterRate)
        r = 0.5f;
    // Differs from connectorModeSent, which starts at 0, so the first running pass of the board
    // thread sends mode 1.
    d.connectorModeWanted = 1;
    for (float &r : d.channelFilterRate)
        r = 0.5f;
    d.resistanceModeMask = 0;
    d.highGainModeMask = 0;
    d.pwmFrequency = 255;
    memset(d.dutyCycle, 0, sizeof d.dutyCycle);
    d.work = IOBOARD_WORKING_DATA_T{};
    d.work.calFunction = 0;
    d.work.calZeroOhmOffset = 180.0f;
    memcpy(d.work.calTable, cal_table, sizeof cal_table);
    for (float &c : d.work.custCalTable)
        c = 1.0f;
    d.work.bCustCalTable = FALSE;
    d.pubSupplyVolts = 0.0f;
    memset(d.pubChannelValue, 0, sizeof d.pubChannelValue);
    memset(d.pubOutputVolts, 0, sizeof d.pubOutputVolts);
    memset(d.switchCount, 0, sizeof d.switchCount);
    memset(d.switchClosed, 0, sizeof d.switchClosed);
    d.extraSwitchCount = 0;
    d.bExtraSwitchClosed = FALSE;
    d.tachFrequency = 0.0f;
    d.tachPeriod = 0.0f;
}

// The caller holds m_mutex; locking here as well would deadlock, as std::mutex is not recursive.
// Data counts as valid when the link is up and the wanted sentence kinds have arrived since the
// last reset; in connector mode 1 only the bits of IOBOARD_MASK_BANK0 are asked for.
BOOL ioboard_data_valid(void)
{
    const U32 want = m_data.connectorModeSent == 1 ? IOBOARD_MASK_BANK0 : IOBOARD_MASK_BOTH;
    return m_data.linkState == 1 && (m_data.sentenceMask & want) == want ? TRUE : FALSE;
}

void ioboard_convert_refs(U32 bank)
{
    for (int i = 0; i < 5; i++) {
        IOBOARD_REF_T &ref = m_data.work.bankRef[bank][i];
        ref.filtered = filterStep(ref.state, ref.raw, m_data.refFilterRate[i]);
    }
}

void ioboard_convert_channels(U32 bank)
{
    const float r2 = m_data.work.bankRef[bank][1].filtered;
    // Bank 0 covers indexes 0 to 6 and bank 1 indexes 7 to 13, the same numbering as the bits of
    // the mode masks.
    for (U32 i = bank * 7; i < bank * 7 + 7; i++) {
        IOBOARD_ADC_T &ch = m_data.work.adcChannel[i];
        const float y = filterStep(ch.state, ch.raw, m_data.channelFilterRate[i]);
        ch.filtered = y;
        // Resistance mode wins when both mask bits are set. With y equal to r2, high gain gives
        // 2.048 and low gain 2.048 * 4.05 = 8.2944.
        if (m_data.resistanceModeMask & (1u << i))
            ch.value = ioboard_calc_sensor_resistance(bank, y);
        else if (m_data.highGainModeMask & (1u << i))
            ch.value = y * kRefVolts / r2;
        else
            ch.value = y * kRefVolts * (kLowGainDivider / r2);
    }
    for (U32 i = bank * 7; i < bank * 7 + 7; i++)
        m_data.pubChannelValue[i] = m_data.work.adcChannel[i].value;
}

float ioboard_calc_sensor_resistance(U32 bank, float y)
{
    const IOBOARD_WORKING_DATA_T &w = m_data.work;
    const float r1 = w.bankRef[bank & 1][0].filtered;
    const float r3 = w.bankRef[bank & 1][2].filtered;
    const float r5 = w.bankRef[bank & 1][4].filtered;
    float r;
    if (w.calFunction == 1) {
        // With y 500, r3 - r1 1000, offset 180 and r5 400 this is 1180 * 100 / 400 = 295; segment
        // 2 of the default table then gives 295 * 1.01 = 297.95.
        r = (4.0f * y - (r3 - r1) + w.calZeroOhmOffset) * 100.0f / r5;
        const int k = segmentOf(r, 100.0f, 20);
        r = r * interpolate(w.calTable, k, r, 100.0f);
        if (w.bCustCalTable) {
            // The custom factors lie 500 apart and apply to the value already corrected by
            // calTable, so the order of the two steps matters.
            const int j = segmentOf(r, 500.0f, 4);
            r = r * interpolate(w.custCalTable, j, r, 500.0f);
        }
    } else {
        r = (4.0f * y - (r3 - r1)) * 105.0f / r5 - 0.5f;
        // The low end is stretched around 5 and meets the straight formula at 20, where (20 - 5) *
        // 4 / 3 is 20 again: 14 becomes 12, and 2 becomes -4, which the clamp below turns into 0.
        if (r < 20.0f)
            r = (r - 5.0f) * 1.3333334f;
    }
    if (r < 0.0f)
        r = 0.0f;
    return r;
}

void ioboard_convert_supply(void)
{
    IOBOARD_WORKING_DATA_T &w = m_data.work;
    for (int i = 0; i < 4; i++)
        w.relayOutput[i].volts = outputVolts(w.relayOutput[i].raw, w.supplyRef);
    w.supplyVolts = outputVolts(w.supplyRaw, w.supplyRef);
    if (m_data.productId == 0)
        w.supplyVolts += kProduct0SupplyOffset;
    m_data.pubSupplyVolts = w.supplyVolts;
    for (int i = 0; i < 4; i++)
        m_data.pubOutputVolts[i] = w.relayOutput[i].volts;
}

// The 'S' sentence brings supplyRef, so outputs 5-8 are scaled with the reference of the last one
// received, and read 0 until there was one.
void ioboard_convert_outputs_high(void)
{
    IOBOARD_WORKING_DATA_T &w = m_data.work;
    for (int i = 4; i < 8; i++) {
        w.relayOutput[i].volts = outputVolts(w.relayOutput[i].raw, w.supplyRef);
        m_data.pubOutputVolts[i] = w.relayOutput[i].volts;
    }
}

void ioboard_convert_tach(void)
{
    const U16 n = m_data.work.tachCount;
    // 0 would divide by zero and 65535 is turned away as well; both give 0 for frequency and
    // period. A count of 1000 gives 312.5 and 3184.7.
    if (n >= 1 && n <= 65534) {
        m_data.tachFrequency = kTachClock / (float)n;
        m_data.tachPeriod = (float)n * kTachPeriodScale;
    } else {
        m_data.tachFrequency = 0.0f;
        m_data.tachPeriod = 0.0f;
    }
}

BOOL ioboard_is_running(void)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ioboard_data_valid();
}

BOOL ioboard_is_upgrading(void)
{
    return m_data.bUpgrading;
}

BOOL ioboard_get_version_info(U32 *bootloaderVersion, U32 *applicationVersion)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_data.linkState != 1) {
        *bootloaderVersion = 0;
        *applicationVersion = 0;
        return FALSE;
    }
    *bootloaderVersion = m_data.bootloaderVersion;
    *applicationVersion = m_data.applicationVersion;
    return TRUE;
}

BOOL ioboard_enable_third_connector(void)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only product 256 takes mode 2. The mode is just noted here; the board thread sends it on its
    // next running pass.
    if (m_data.productId != 256)
        return FALSE;
    m_data.connectorModeWanted = 2;
    return TRUE;
}

BOOL ioboard_get_supply_voltage(float *volts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ioboard_data_valid()) {
        *volts = -1.0f;
        return FALSE;
    }
    *volts = m_data.pubSupplyVolts;
    return TRUE;
}

// Takes effect on the next channel conversion; the board itself is told when its next mask report
// differs (dispatchModes). Channel 9 is bit 8, 0x100.
BOOL ioboard_set_adc_mux_config(U32 channel, BOOL resistance, BOOL highGain)
{
    if (!channelValid(channel))
        return FALSE;
    const U32 bit = 1u << (channel - 1);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data.resistanceModeMask = resistance ? (m_data.resistanceModeMask | bit) : (m_data.resistanceModeMask & ~bit);
    m_data.highGainModeMask = highGain ? (m_data.highGainModeMask | bit) : (m_data.highGainModeMask & ~bit);
    return TRUE;
}

BOOL ioboard_get_adc_mux_config(U32 channel, BOOL *resistance, BOOL *highGain)
{
    if (!channelValid(channel)) {
        *resistance = 0;
        *highGain = 0;
        return FALSE;
    }
    const U32 bit = 1u << (channel - 1);
    std::lock_guard<std::mutex> lock(m_mutex);
    *resistance = (m_data.resistanceModeMask & bit) ? 1 : 0;
    *highGain = (m_data.highGainModeMask & bit) ? 1 : 0;
    return TRUE;
}

BOOL ioboard_set_adc_mux_filter_rate(U32 channel, float rate)
{
    if (!channelValid(channel))
        return FALSE;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data.channelFilterRate[channel - 1] = rate;
    return TRUE;
}

BOOL ioboard_get_adc_mux_filter_rate(U32 channel, float *rate)
{
    // `rate` is left untouched when the channel is refused, unlike ioboard_get_adc_mux_data, which
    // stores -1.
    if (!channelValid(channel))
        return FALSE;
    std::lock_guard<std::mutex> lock(m_mutex);
    *rate = m_data.channelFilterRate[channel - 1];
    return TRUE;
}

BOOL ioboard_get_adc_mux_data(U32 channel, float *value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!channelValid(channel) || !ioboard_data_valid()) {
        *value = -1.0f;
        return FALSE;
    }
    *value = m_data.pubChannelValue[channel - 1];
    return TRUE;
}

BOOL ioboard_set_relay_out_config(U32 output, BOOL on)
{
    return ioboard_set_relay_out_pwm_duty_cycle(output, on ? 255 : 0);
}

BOOL ioboard_get_relay_out_config(U32 output, BOOL *on)
{
    if (!outputValid(output))
        return FALSE;
    std::lock_guard<std::mutex> lock(m_mutex);
    *on = m_data.dutyCycle[output - 1] != 0 ? 1 : 0;
    return TRUE;
}

BOOL ioboard_set_relay_out_pwm_frequency(U8 frequency)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Values below 3 are raised to 3, still with TRUE as the result.
    m_data.pwmFrequency = frequency < 3 ? 3 : frequency;
    return TRUE;
}

BOOL ioboard_set_relay_out_pwm_duty_cycle(U32 output, U8 duty)
{
    if (!outputValid(output))
        return FALSE;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only stored: dispatchDuty sends it when the board's next duty report differs.
    m_data.dutyCycle[output - 1] = duty;
    return TRUE;
}

BOOL ioboard_get_relay_out_pwm_duty_cycle(U32 output, U8 *duty)
{
    if (!outputValid(output))
        return FALSE;
    std::lock_guard<std::mutex> lock(m_mutex);
    *duty = m_data.dutyCycle[output - 1];
    return TRUE;
}

BOOL ioboard_get_relay_out_data(U32 output, float *volts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!outputValid(output) || !ioboard_data_valid()) {
        *volts = -1.0f;
        return FALSE;
    }
    *volts = m_data.pubOutputVolts[output - 1];
    return TRUE;
}

BOOL ioboard_get_switch_in_data(U32 input, BOOL *closed, U16 *count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (input < 1 || input > IOBOARD_NUMBER_SWITCH_INPUTS || !ioboard_data_valid()) {
        *closed = 0;
        *count = 0;
        return FALSE;
    }
    *closed = m_data.switchClosed[input - 1];
    *count = m_data.switchCount[input - 1];
    return TRUE;
}

BOOL ioboard_get_switch_extra_in_data(BOOL *closed, U16 *count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ioboard_data_valid()) {
        *closed = 0;
        *count = 0;
        return FALSE;
    }
    *closed = m_data.bExtraSwitchClosed;
    *count = m_data.extraSwitchCount;
    return TRUE;
}

BOOL ioboard_get_rpm_frequency_data(float *frequency)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const BOOL valid = ioboard_data_valid();
    *frequency = valid ? m_data.tachFrequency : 0.0f;
    return valid;
}

BOOL ioboard_get_rpm_period_data(float *period)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const BOOL valid = ioboard_data_valid();
    *period = valid ? m_data.tachPeriod : 0.0f;
    return valid;
}

// Copies the whole record under the lock, so raw words and the values derived from them belong
// together; `buffer` stays untouched on FALSE.
BOOL ioboard_get_working_data(IOBOARD_WORKING_DATA_T *buffer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!ioboard_data_valid())
        return FALSE;
    *buffer = m_data.work;
    return TRUE;
}

BOOL ioboard_set_cal_zero_ohm_offset(float offset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data.work.calZeroOhmOffset = offset;
    return TRUE;
}

BOOL ioboard_set_cal_table(const float *table21)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // `table21` must hold as many floats as calTable; they are used from the next conversion on,
    // and only in calFunction 1.
    memcpy(m_data.work.calTable, table21, sizeof m_data.work.calTable);
    return TRUE;
}

BOOL ioboard_set_cust_cal_table(const float *table5)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Null switches the custom correction off and leaves the stored factors in place.
    if (table5 == nullptr) {
        m_data.work.bCustCalTable = FALSE;
    } else {
        memcpy(m_data.work.custCalTable, table5, sizeof m_data.work.custCalTable);
        m_data.work.bCustCalTable = TRUE;
    }
    return TRUE;
}

BOOL ioboard_set_cal_function(U32 function)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data.work.calFunction = function;
    return TRUE;
}
