// The buzzer.
#include "buzzer_drv.h"

#include <atomic>

#include "platform_utils.h"
#include "timer_drv.h"

namespace {

constexpr const char *kBuzzerPath = "/sys/class/leds/buzzer-pwm/brightness";

// the switch-off runs on the signal thread, the rest on the main thread
std::atomic<U32> m_isBuzzerOn{1};  // the output's state at power-up is taken as on
std::atomic<U32> m_isMuted{0};

BOOL writeState(U32 on)
{
    BOOL ok = write_attribute(kBuzzerPath, on ? "127" : "0");
    m_isBuzzerOn = on ? 1 : 0;  // stored also when the write failed
    return ok;
}

void _buzzer_timer_callback(void)
{
    if (!m_isMuted && m_isBuzzerOn)
        writeState(0);
}

}  // namespace

void buzzer_init(void)
{
    if (!m_isMuted && m_isBuzzerOn)
        writeState(0);
}

BOOL buzzer_out(U32 on)
{
    U32 want = on ? 1 : 0;
    if (!m_isMuted && want != m_isBuzzerOn)
        return writeState(want);
    return on;
}

void buzzer_out_timed(U32 ms)
{
    timer_register(_buzzer_timer_callback, ms, 0);
    if (!m_isMuted && !m_isBuzzerOn)
        writeState(1);
}

BOOL buzzer_mute(U32 mute)
{
    if (mute == 0) {
        m_isMuted = 0;
        return mute;
    }
    BOOL result = mute;
    if (m_isBuzzerOn && !m_isMuted)
        result = writeState(0);
    m_isMuted = 1;
    return result;
}

BOOL buzzer_is_muted(void)
{
    return m_isMuted;
}
