// CAN receive steps of the 5 ms task: the engine control unit's 46
// messages decoded into the block outputs, their ages and peak candidates
// into the run's locals, the fault flags and texts, the identity texts and
// the RAM copies for the calibration tool.
//
// Each receive step reads every message of its group once: zeroed 8-byte
// buffer, the message's can_get_<n> (age, no identifier, no extended flag,
// the buffer, length 8), every field stored, then the message's holds.
// A message that never arrived decodes from zeros (an offset field as
// minus its offset) with age 65535; a message that stopped keeps its last
// values while its age grows. The layouts are in Timer_7Je7r_rx_layout.h.
//
// The task calls them in this order within one run (run = its locals):
//   Timer_7Je7r_ReceiveStatus(&run);        0x109
//   ... logging control ...
//   Timer_7Je7r_ReceiveExhaustKnock(&run);  0x151, 0x165, 0x148, 0x149, 0x147..0x140
//   Timer_7Je7r_ReceivePort1(&run);         0x130 and its two throttle-gated holds
//   Timer_7Je7r_ReceiveFaults(&run);        0x133, 0x132, 0x121 (age into B.Age)
//   Timer_7Je7r_ReceiveEngine(&run);        0x127 .. 0x101, 0x125 (0x104 age into B.Age_f)
//   ... log sync, logging-bit and valet copies ...
//   Timer_7Je7r_ReceiveIdentity(&run);      0x122, RAM copies, 0x124, RAM copies, 0x123
//   ... I/O board, screen references, gauge references ...
//   Timer_7Je7r_GearTexts(&run);            the three gear texts
//   Timer_7Je7r_FaultTexts();               the 191 fault text members
//   ... display values, slots, captions, keys, 0x131 ...
//   Timer_7Je7r_StorePeaks(&run);           first part of the end-of-run update
#pragma once

#include "Timer_7Je7r_locals.h"
#include "Torvyn_Kolvar_V5z_types.h"

// 0x109: logging request, ethanol content, encoder faults, MIL, gears,
// oil and transmission temperatures.
void Timer_7Je7r_ReceiveStatus(TIMER_7JE7R_LOCALS_T *run);
// 0x151 (engine-bay temperature and its peak), 0x165, 0x148 and 0x149
// (EGT1..8 and their peaks), the knock windows 0x147 down to 0x140.
void Timer_7Je7r_ReceiveExhaustKnock(TIMER_7JE7R_LOCALS_T *run);
// 0x130 on CAN port 1: two run values and their peaks, open while the
// throttle copy RAM TPS (of the previous run) is above 70.
void Timer_7Je7r_ReceivePort1(TIMER_7JE7R_LOCALS_T *run);
// The 191 fault flags from 0x133, 0x132 and 0x121 (0.0 or 1.0).
void Timer_7Je7r_ReceiveFaults(TIMER_7JE7R_LOCALS_T *run);
// 0x127, 0x126, 0x164..0x161, 0x120, 0x119..0x110, 0x108..0x101, 0x125
// and their 54 holds.
void Timer_7Je7r_ReceiveEngine(TIMER_7JE7R_LOCALS_T *run);
// 0x122 into the firmware halves and the firmware text (s1177__0004);
// the RAM copies of the peaks and values; 0x124 into the part number
// (s2705__0004); the EGT and acceleration copies; 0x123 into the serial
// number (s2896__0004).
//   0x122 00 'A'..'G', then 01 'H'..'N' -> firmware "ABCDEFGHIJKLM" (13 characters)
//   0x124 'P' 'N' '4' 00 ...            -> part number "PN4"
void Timer_7Je7r_ReceiveIdentity(TIMER_7JE7R_LOCALS_T *run);
// The gear texts ValueString_lq (shifter position), ValueString_dm
// (calculated gear) and ValueString_di2 (desired gear): display stanzas
// (Timer_7Je7r_DisplayStanza) of "%2.0f", "---" from age 300 of 0x109;
// Icon is set to image_UQpk2 between the first and the second.
void Timer_7Je7r_GearTexts(const TIMER_7JE7R_LOCALS_T *run);
// Points the 191 fault text members at their constant texts.
void Timer_7Je7r_FaultTexts(void);
// Every peak state takes its candidate of this run.
void Timer_7Je7r_StorePeaks(const TIMER_7JE7R_LOCALS_T *run);

// The unsigned 16-bit count of an I/O-board reading scaled by `scale`:
// truncated towards zero, 0 for negative readings (-1.0 without valid
// data) and NaN, 65535 above the range.
//   (1.0, 409.6) -> 409;  (-1.0, 409.6) -> 0;  (200.0, 409.6) -> 65535
uint16_T Timer_7Je7r_CountOf(real32_T value, real_T scale);
