// The model's side of XCP: the three XCP events raised by elapsed time from
// the fastest task, and the transmit hook that hands XCP frames to CAN port 0.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"
#include "platform_types.h"

// XCP events 0, 1 and 2 fall due every 5, 10 and 100 ms of the frame's
// clock (ticks()); then one run of the command processor. Called on every
// run of the 10 ms task, also while the application is shut down.
void Timed_Trigger_XCP(void);

// The timing of Timed_Trigger_XCP at the frame time `now` (ms): moves the
// counters on by the time since the last call and gives the events due,
// event n as bit n. The first call, and a call whose time lies before the
// last one (the clock wrapped), count 0 ms. At one call every 10 ms events 0
// and 1 are due on every call, event 2 on every tenth; a longer gap makes
// each event due once, not once per period missed.
//   calls at 1000, 1010, 1020:  0, 0b011, 0b011
//   then 1050 (30 ms gap):      0b011
U32 Timed_Trigger_XCP_Due(U32 now);

// The XCP transport's send hook: the frame goes out on CAN port 0 as
// identifier msgId with bits 31..29 cleared, extended when bit 31 is set,
// numBytes (at most 8) bytes; then the transport may send its next frame.
//   0x300        -> standard frame 0x300
//   0x80000300   -> extended frame 0x300
void XcpApp_CanTransmit(uint8_T msgObjId, uint32_T msgId, uint8_T numBytes, uint8_T *pBytes);
