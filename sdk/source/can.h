// Draining of the CAN ports by the main loop.
#pragma once

// For port 0, then port 1, when open: reads frames until none is left, each
// handed to the port's receive callback. No limit per call.
void CANProcessRx(void);
