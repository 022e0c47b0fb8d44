// The 5 ms task body.
//
// For now it only records the calibration-choice message 0x131 for the
// periodic transmission of CAN port 0; the CAN decoding, display texts, key
// handling and data log come with the periodic tasks.
#include "Timer_7Je7r.h"

#include "can_38652__0002.h"
#include "data.h"

namespace {

constexpr uint32_T kCalChoiceId = 0x131;
constexpr uint32_T kCalChoicePeriodMs = 100;

uint8_T onOff(uint8_T setting)
{
    return setting != 0 ? 1 : 0;
}

}  // namespace

void Timer_7Je7r(void)
{
    const EEVariables_T &ee = EEVariables_RAMShadow;
    uint8_T frame[8] = {};
    frame[4] = onOff(ee.ALT_TIRE);
    frame[5] = onOff(ee.HighOctane);
    frame[6] = onOff(ee.TractionControl);
    frame[7] = ee.BoostControl;
    can_update_3019__0004(kCalChoiceId, 0, sizeof frame, frame);
    can_set_period_3019__0004(kCalChoicePeriodMs);
}
