// Calibration-choice message 0x131 of the 5 ms task: the driver's choices
// of the CALIBRATIONS menu, handed to the periodic transmission of CAN
// port 0 (sent every 100 ms).
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"
#include "data.h"

// The fields of 0x131, each in bits 0 up of its byte: the settings member,
// its name, the byte and its bits; a switch carries the smaller of the
// setting and 1.
struct CAL_FIELD_T {
    uint8_T EEVariables_T::*setting;
    const char *name;
    uint8_T byte;
    uint8_T length;
    bool isSwitch;
};
inline constexpr uint32_T CAL_CHOICE_ID = 0x131;
inline constexpr uint32_T CAL_CHOICE_PERIOD_MS = 100;  // the bus table only clamps it; its rate is fixed
inline constexpr CAL_FIELD_T kCalFields[] = {
    {&EEVariables_T::ALT_TIRE, "ALT_TIRE", 4, 1, true},
    {&EEVariables_T::HighOctane, "HighOctane", 5, 1, true},
    {&EEVariables_T::TractionControl, "TractionControl", 6, 1, true},
    {&EEVariables_T::BoostControl, "BoostControl", 7, 8, false},
};

// The 8 data bytes of 0x131 for the settings image now:
//   byte 4 bit 0  alternate tire   (1 when ALT_TIRE is not 0)
//   byte 5 bit 0  high octane      (1 when HighOctane is not 0)
//   byte 6 bit 0  traction control (1 when TractionControl is not 0)
//   byte 7        BoostControl as it stands
// every other bit 0.
//   defaults (Boost 1, Traction 1, others 0) -> 00 00 00 00 00 00 01 01
//   ALT_TIRE 2, BoostControl 0xFF             -> 00 00 00 00 01 00 00 FF
void Timer_7Je7r_CalibrationFrame(uint8_T frame[8]);

// Builds the frame and records it as the periodic frame of port 0 with
// can_update_3019__0004(0x131, 0, 8, frame), then can_set_period_3019__0004(100).
// Sends nothing itself.
void Timer_7Je7r_CalibrationMessage(void);
