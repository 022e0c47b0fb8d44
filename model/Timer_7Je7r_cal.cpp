// Calibration-choice message 0x131.
#include "Timer_7Je7r_cal.h"

#include "can_38652__0002.h"
#include "data.h"

namespace {

constexpr uint8_T kFrameBytes = 8;

// A switch setting as one bit: the smaller of the setting and 1.
uint8_T switchBit(uint8_T setting)
{
    return (setting < 1 ? setting : 1) & 1u;
}

}  // namespace

void Timer_7Je7r_CalibrationFrame(uint8_T frame[8])
{
    const EEVariables_T &ee = EEVariables_RAMShadow;
    // The fields are ORed in below, so the frame must start from zero or old bits of the caller's
    // array would remain.
    for (uint8_T n = 0; n < kFrameBytes; n++)
        frame[n] = 0;
    for (const CAL_FIELD_T &f : kCalFields) {
        const uint8_T setting = ee.*f.setting;
        // HighOctane 3 sets byte 5 to 1, while BoostControl 3 puts 3 into byte 7 unchanged.
        frame[f.byte] |= f.isSwitch ? switchBit(setting) : setting;
    }
}

void Timer_7Je7r_CalibrationMessage(void)
{
    uint8_T frame[kFrameBytes];
    Timer_7Je7r_CalibrationFrame(frame);
    can_update_3019__0004(CAL_CHOICE_ID, 0, kFrameBytes, frame);
    can_set_period_3019__0004(CAL_CHOICE_PERIOD_MS);
}
