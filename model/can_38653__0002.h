// CAN bus 2 of the model, on CAN port 1: the receive slot of message 0x130
// (standard, exactly 8 data bytes). It sends nothing. Slot, age and lock
// work as on bus 1 (can_38652__0002.h).
#pragma once

#include "can_38652__0002.h"

// Set once bus 2 was started.
extern uint32_T started_38653__0002;

// Starts bus 2 once: age MAX_AGE, rxTable_38653__0002 as the receive
// callback of port 1, 1 Mbit/s, port 1 opened (its result not looked at).
void start_CAN_38653__0002(void);
// Receive callback of port 1: 0x130 into its slot, everything else ignored.
void rxTable_38653__0002(CAN_PORTS_T canPort, CAN_MSG_T *pMsg);

void rxFn_1727__0005(unsigned int id, uint8_T len, uint8_T *data);  // 0x130
uint8_T can_get_1727__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);

// Does nothing: bus 2 sends nothing.
void UpdatePeriodicCanTx_38653__0002(void);

// As on bus 1, but the probe frame goes out on port 1.
int tryBaudRate_38653__0002(CAN_PORTS_T port, U32 bitrate);
long int autoDetectBaudRate_38653__0002(CAN_PORTS_T port);
