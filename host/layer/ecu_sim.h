// The engine simulator's model: a plausible value for every field of the
// engine control unit's 46 messages at any time, encoded into frames by the
// same layout tables the unit decodes with (Timer_7Je7r_rx_layout.h).
// Used by `unitsim ecu` and by the tests.
//
// The drive: a 40 s cycle that takes the throttle from 5 % to 95 % and
// back; engine speed (800 to 7000 rpm), manifold pressure, boost, wheel
// speeds, gear and the exhaust temperatures follow it. Temperatures warm
// up from 20 C over the first minutes, fuel levels fall, a few values
// drift slowly, and a few fault bits come and go.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Timer_7Je7r_rx_layout.h"

// What can be changed from the command line.
struct ECU_SIM_T {
    bool fieldSet[RX_FIELD_COUNT];    // field held at fieldValue
    double fieldValue[RX_FIELD_COUNT];
    bool faultSet[RX_FAULT_COUNT];    // fault bit held at faultValue
    bool faultValue[RX_FAULT_COUNT];
    bool stopped[RXMSG_COUNT];        // message not sent
};

// Nothing set, nothing stopped.
void EcuSimInit(ECU_SIM_T *sim);

// "NAME=VALUE": holds the field whose member is NAME (as the unit names
// it: "RPM", "OilTemp", "rtb_TurboSpeed1") at VALUE in its unit, or the
// fault bit whose flag is NAME at 0 or 1 ("TransmissionTempFault=1").
// FALSE for an unknown name or a value that is no number.
//   "RPM=3000", "OilTemp=-10.5", "Valet_Mode=1" -> TRUE
//   "Rpm=3000", "RPM=", "RPM=fast", "RPM" -> FALSE
bool EcuSimSet(ECU_SIM_T *sim, const char *assignment);
// Stops a message: "0x108", "108" (hexadecimal either way). FALSE for an
// identifier that is none of the 46.
bool EcuSimStop(ECU_SIM_T *sim, const char *id);

// The value of a field at t seconds after the simulator started, in the
// field's unit (what the unit decodes, before rounding to the field's
// resolution).
double EcuSimFieldValue(const ECU_SIM_T *sim, size_t field, double t);
// The state of a fault bit at t seconds.
bool EcuSimFaultBit(const ECU_SIM_T *sim, size_t row, double t);

// The raw value of a field for a value in its unit: (value + offset) x
// divisor, rounded to the nearest, limited to what the field can carry
// (-128..127 signed 8, 0..65535 unsigned 16, ...); NaN gives 0.
//   RPM 3000.4 -> 3000;  OilTemp -10 -> 0xFFF6;  X_Axis_AccelG 0.0 -> 400
uint32_t EcuSimRaw(const RX_FIELD_T &f, double value);

// The 8 data bytes of message m at t seconds; FALSE (nothing to send) for a
// stopped message. The identity messages carry fixed texts; 0x122 sends its
// first half on even, its second half on odd frame counts.
bool EcuSimFrame(const ECU_SIM_T *sim, RXMSG_T m, double t, uint32_t frameCount, uint8_t data[8]);

// Frames per second of message m: 10 to 100.
unsigned EcuSimRateHz(RXMSG_T m);

// The fixed identity texts.
#define ECU_SIM_FIRMWARE_1 "FW4.12."  // 7 characters each half
#define ECU_SIM_FIRMWARE_2 "3-R17b"
#define ECU_SIM_PART_NUMBER "PN77A01"
#define ECU_SIM_SERIAL_NUMBER "SN204817"
