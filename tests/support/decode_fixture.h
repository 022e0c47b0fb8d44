// Test support of the CAN receive steps: fresh model data and bus slots,
// frames into the slots as the CAN drain stores them, and one decode pass
// (every receive step of a task run, then the end-of-run peak update).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Timer_7Je7r_locals.h"
#include "Timer_7Je7r_rx_layout.h"

// Block outputs, states and the RAM block as at start; every slot of both
// buses holds an all-zero frame and reads age 65535, as before the first
// frame (the fields then decode from zeros, as they do from an empty slot).
void DecodeReset(void);
// Restarts both buses: every age 65535, the stored frames kept.
void DecodeRestartBuses(void);
// An 8-byte standard frame into the slot of id (0x130 on bus 2, the rest
// on bus 1); other lengths are given through length.
void DecodeFrame(uint16_t id, const uint8_t data[8], uint8_t length = 8);
void DecodeFrame(uint16_t id, std::initializer_list<uint8_t> data);
// One run's receive steps in the task's order, the gear and fault texts,
// then the peak states take their candidates. run is the run's locals.
void DecodeRun(TIMER_7JE7R_LOCALS_T *run);
// The layout row of a message.
const RX_MESSAGE_T *DecodeMessage(uint16_t id);
