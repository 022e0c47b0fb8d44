// CAN bus 1 of the model, on CAN port 0: receive slots of the engine
// control unit's 45 data messages and of the two XCP identifiers, the
// display's periodic message 0x131 and the XCP frames it sends.
//
// A slot keeps the last frame of its identifier and its age: the number of
// reads since that frame was stored (65535, MAX_AGE, before the first
// frame or after 65535 reads). A data slot takes only standard data frames
// of exactly 8 bytes; the XCP slots (0x100, 0x200) take 0 to 8 bytes and
// pass each frame on to the XCP transport at once. Frames are stored on the
// main thread (the CAN drain) and read on the signal thread (the 5 ms task);
// a lock held only for the copy keeps the two apart.
//
// Names carry the model's block numbers: rxFn_<n> stores and can_get_<n>
// reads the slot of one identifier; can_send_<n>, can_update_<n> and
// can_set_period_<n> belong to one sent message.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"
#include "can_drv.h"

#define MAX_AGE 65535

// Bit rate of port 0 (the engine data, 0x131 and XCP).
inline constexpr U32 BITRATE_38652__0002 = 1000000;

// Set once bus 1 was started.
extern uint32_T started_38652__0002;

// Starts bus 1 once: every age MAX_AGE, rxTable_38652__0002 as the receive
// callback of port 0, 1 Mbit/s, port 0 opened (its result not looked at).
void start_CAN_38652__0002(void);
// Receive callback of port 0: sorts a frame into the slot of its identifier.
// Extended frames, identifiers without a slot, remote frames on a data
// slot and lengths above 8 are ignored.
void rxTable_38652__0002(CAN_PORTS_T canPort, CAN_MSG_T *pMsg);

// Store a frame: data slots only when len is 8; XCP slots any len 0..8.
// Read: writes the age, the stored identifier and 0 as the extended flag,
// copies min(length, 8, stored length) bytes and returns that count, then
// counts the age up (saturating at MAX_AGE). Any pointer may be null.
//   after one frame: ages 0, 1, 2 on three reads; length 4 -> 4 bytes
//   before any frame: age 65535, identifier 0, 0 bytes
void rxFn_38757__0002(unsigned int id, uint8_T len, uint8_T *data);  // 0x100, XCP broadcast: any length, runs its trigger
uint8_T can_get_38757__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1959__0005(unsigned int id, uint8_T len, uint8_T *data);  // 0x101
uint8_T can_get_1959__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2385__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x102
uint8_T can_get_2385__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2421__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x103
uint8_T can_get_2421__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2445__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x104
uint8_T can_get_2445__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2487__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x105
uint8_T can_get_2487__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2497__0005(unsigned int id, uint8_T len, uint8_T *data);  // 0x106
uint8_T can_get_2497__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2601__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x107
uint8_T can_get_2601__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2681__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x108
uint8_T can_get_2681__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1336__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x109
uint8_T can_get_1336__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1412__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x110
uint8_T can_get_1412__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1443__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x111
uint8_T can_get_1443__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1649__0005(unsigned int id, uint8_T len, uint8_T *data);  // 0x112
uint8_T can_get_1649__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1745__0002(unsigned int id, uint8_T len, uint8_T *data);  // 0x113
uint8_T can_get_1745__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1819__0002(unsigned int id, uint8_T len, uint8_T *data);  // 0x114
uint8_T can_get_1819__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1829__0002(unsigned int id, uint8_T len, uint8_T *data);  // 0x115
uint8_T can_get_1829__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1839__0002(unsigned int id, uint8_T len, uint8_T *data);  // 0x116
uint8_T can_get_1839__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1849__0002(unsigned int id, uint8_T len, uint8_T *data);  // 0x117
uint8_T can_get_1849__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1895__0005(unsigned int id, uint8_T len, uint8_T *data);  // 0x118
uint8_T can_get_1895__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2007__0005(unsigned int id, uint8_T len, uint8_T *data);  // 0x119
uint8_T can_get_2007__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2070__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x120
uint8_T can_get_2070__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_940__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x121
uint8_T can_get_940__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1174__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x122
uint8_T can_get_1174__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2895__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x123
uint8_T can_get_2895__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2704__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x124
uint8_T can_get_2704__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1283__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x125
uint8_T can_get_1283__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1501__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x126
uint8_T can_get_1501__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1570__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x127
uint8_T can_get_1570__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_941__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x132
uint8_T can_get_941__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_942__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x133
uint8_T can_get_942__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1755__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x140
uint8_T can_get_1755__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1763__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x141
uint8_T can_get_1763__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1771__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x142
uint8_T can_get_1771__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1779__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x143
uint8_T can_get_1779__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1787__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x144
uint8_T can_get_1787__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1795__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x145
uint8_T can_get_1795__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1803__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x146
uint8_T can_get_1803__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_1811__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x147
uint8_T can_get_1811__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2773__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x148
uint8_T can_get_2773__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2847__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x149
uint8_T can_get_2847__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2473__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x151
uint8_T can_get_2473__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2132__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x161
uint8_T can_get_2132__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2174__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x162
uint8_T can_get_2174__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2228__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x163
uint8_T can_get_2228__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2322__0006(unsigned int id, uint8_T len, uint8_T *data);  // 0x164
uint8_T can_get_2322__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_2873__0004(unsigned int id, uint8_T len, uint8_T *data);  // 0x165
uint8_T can_get_2873__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);
void rxFn_38767__0002(unsigned int id, uint8_T len, uint8_T *data);  // 0x200, XCP command: any length, runs its trigger
uint8_T can_get_38767__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);

// Receive triggers of the XCP identifiers: read the slot, hand the frame to
// the XCP transport (XcpCan_RxCallback) and run the command processor once.
void CANTrig_38785__0005(void);  // 0x200
void CANTrig_38786__0002(void);  // 0x100

// Send a frame now on port 0 (starting bus 1 first when needed), after
// recording it with the message's can_update_*. Only `length` bytes of
// data are read (at most 8). A frame the driver cannot write is lost.
void can_send_3019__0004(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data);   // 0x131
void can_send_38780__0002(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data);  // XCP
void can_send_0(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data);

// Record a frame without sending it:
//   3019__0004: identifier and min(length, 8) bytes of the periodic frame
//   38780__0002: one entry of the 20-entry history ring of XCP frames
//   0: one entry keeping at most 2 bytes
void can_update_3019__0004(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data);
void can_update_38780__0002(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data);
void can_update_0(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data);

// The period clamped to 65535; nothing is stored (the periodic frame goes
// out every 100 ms, can_tx_rate_3019__0004).
uint32_T can_set_period_3019__0004(uint32_T period);
uint32_T can_set_period_38780__0002(uint32_T period);
uint32_T can_set_period_0(uint32_T period);

// Periodic transmission, called every 10 ms: counts 10 ms on and sends the
// recorded frame of 0x131 (standard, 8 bytes) on every tenth call.
void UpdatePeriodicCanTx_38652__0002(void);

// Bit-rate probing (no caller in the program): sets the rate, opens the
// port, sends one empty frame on port 0 and returns 1 when the controller
// is then error-warning or error-passive, else -1.
int tryBaudRate_38652__0002(CAN_PORTS_T port, U32 bitrate);
// Tries 250000, 500000, 1000000 and 125000 bit/s; the first that works, or -1.
long int autoDetectBaudRate_38652__0002(CAN_PORTS_T port);
