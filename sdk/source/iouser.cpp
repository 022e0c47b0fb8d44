// User I/O over the I/O board driver.
#include "iouser.h"

#include "mmi.h"
#include "timer_drv.h"

namespace {

constexpr DIG_OUT_CHANNEL_T ALARM_OUPUT_CHANNEL = DIG_OUT_CHANNEL_1;

// These copies have no lock, so a set of readings is sure to belong together only on the thread
// that runs the hook.
float m_analogueReadings[IOBOARD_NUMBER_ADC_MUX_CHANNELS];
BOOL m_switchStates[IOBOARD_NUMBER_SWITCH_INPUTS];
U16 m_switchCounts[IOBOARD_NUMBER_SWITCH_INPUTS];
float m_voltageReadingOutputPins[IOBOARD_NUMBER_RELAY_OUTPUTS];
float m_supplyVoltage;
float m_tachInputFrequency;
float m_tachInputPeriod;

void _ClearIOUserData(void)
{
    for (float &v : m_analogueReadings)
        v = 0.0f;
    for (U32 i = 0; i < IOBOARD_NUMBER_SWITCH_INPUTS; i++) {
        m_switchStates[i] = 0;
        m_switchCounts[i] = 0;
    }
    for (float &v : m_voltageReadingOutputPins)
        v = 0.0f;
}

void _IOUserReadInputs(void)
{
    // Each value goes through a local and is stored only when the driver call reports success, so
    // a failed read leaves the previous copy in place.
    float v;
    // The driver numbers channels, switches and outputs from 1 and the arrays from 0, hence the -
    // 1 in each store.
    for (U32 ch = 1; ch <= IOBOARD_NUMBER_ADC_MUX_CHANNELS; ch++)
        if (ioboard_get_adc_mux_data(ch, &v))
            m_analogueReadings[ch - 1] = v;
    if (ioboard_get_supply_voltage(&v))
        m_supplyVoltage = v;
    if (ioboard_get_rpm_frequency_data(&v))
        m_tachInputFrequency = v;
    if (ioboard_get_rpm_period_data(&v))
        m_tachInputPeriod = v;
    for (U32 sw = 1; sw <= IOBOARD_NUMBER_SWITCH_INPUTS; sw++) {
        BOOL closed;
        U16 count;
        // State and count are replaced together, so they come from the same read.
        if (ioboard_get_switch_in_data(sw, &closed, &count)) {
            m_switchStates[sw - 1] = closed;
            m_switchCounts[sw - 1] = count;
        }
    }
    for (U32 out = 1; out <= IOBOARD_NUMBER_RELAY_OUTPUTS; out++)
        if (ioboard_get_relay_out_data(out, &v))
            m_voltageReadingOutputPins[out - 1] = v;
}

void _IOUserDeactivateAlarm(void)
{
    // The timer callback takes no argument, so this wrapper supplies the FALSE.
    IOUserActivateAlarm(FALSE);
}

}  // namespace

BOOL IOUserInit(void)
{
    // Returning here leaves the hook unregistered, so no pass reads from a board that did not
    // open.
    if (!ioboard_open())
        return FALSE;
    // Cleared before the hook is registered, so the clearing cannot wipe a fresh reading.
    _ClearIOUserData();
    MMIRegisterCallback(MMICALLBACKTYPE_PREPROCESS, _IOUserReadInputs);
    return TRUE;
}

void IOUserActivateAlarm(BOOL isActive)
{
    bSetIODigOutput(ALARM_OUPUT_CHANNEL, isActive);
}

void IOUserActivateAlarmTimed(U32 timeMs)
{
    // on first, so the timer's switch-off can never come before it
    IOUserActivateAlarm(TRUE);
    timer_register(_IOUserDeactivateAlarm, timeMs, 0);
}

IOUSER_READINGS_T IOUserReadings(void)
{
    // Returned by value: the caller's set does not change when later passes update the copies.
    IOUSER_READINGS_T r{};
    for (U32 i = 0; i < IOBOARD_NUMBER_ADC_MUX_CHANNELS; i++)
        r.analogue[i] = m_analogueReadings[i];
    for (U32 i = 0; i < IOBOARD_NUMBER_SWITCH_INPUTS; i++) {
        r.switchStates[i] = m_switchStates[i];
        r.switchCounts[i] = m_switchCounts[i];
    }
    for (U32 i = 0; i < IOBOARD_NUMBER_RELAY_OUTPUTS; i++)
        r.outputVolts[i] = m_voltageReadingOutputPins[i];
    r.supplyVoltage = m_supplyVoltage;
    r.tachFrequency = m_tachInputFrequency;
    r.tachPeriod = m_tachInputPeriod;
    return r;
}
