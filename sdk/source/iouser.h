// User I/O: opens the I/O board driver at start-up and, with a board,
// copies every input once per main-loop pass (a PREPROCESS hook of the
// screen manager); the alarm output is relay output 1.
#pragma once

#include "ioboard_drv.h"
#include "platform_types.h"

// FALSE when ioboard_open fails (no hook then); else clears the copies,
// registers the hook, TRUE.
BOOL IOUserInit(void);
// The alarm output fully on (TRUE) or off.
void IOUserActivateAlarm(BOOL isActive);
// The alarm on, and off again after timeMs (a one-shot software timer; a
// new call restarts the time). On even when the timer table is full.
void IOUserActivateAlarmTimed(U32 timeMs);

// The copies the hook keeps: the last valid readings, 0 before the first.
struct IOUSER_READINGS_T {
    float analogue[IOBOARD_NUMBER_ADC_MUX_CHANNELS];
    BOOL switchStates[IOBOARD_NUMBER_SWITCH_INPUTS];
    U16 switchCounts[IOBOARD_NUMBER_SWITCH_INPUTS];
    float outputVolts[IOBOARD_NUMBER_RELAY_OUTPUTS];
    float supplyVoltage;
    float tachFrequency;
    float tachPeriod;
};
IOUSER_READINGS_T IOUserReadings(void);
