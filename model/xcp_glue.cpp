// XCP event timing and transmit hook of the model.
#include "xcp_glue.h"

#include <cstring>

#include "Torvyn_Kolvar_V5z.h"
#include "can_38652__0002.h"
#include "main.h"

// Entry points of the XCP stack.
void Xcp_CmdProcessor(void);
uint32_T Xcp_Event(uint32_T eventId, uint32_T doStim);
void XcpCan_TxCallback(uint8_T msgObjId);

// A program built before the XCP stack has these do-nothing forms; the
// stack's own definitions replace them.
__attribute__((weak)) void Xcp_CmdProcessor(void) {}
__attribute__((weak)) uint32_T Xcp_Event(uint32_T, uint32_T) { return 0; }
__attribute__((weak)) void XcpCan_TxCallback(uint8_T) {}

namespace {

struct XCP_EVENT_TIMER_T {
    U32 left;    // milliseconds until the event is due
    U32 reload;  // its period
};

constexpr size_t kXcpEvents = 3;
constexpr U8 kXcpFrameBytes = 8;

U32 lastTicks = 0;  // ticks() of the last call
XCP_EVENT_TIMER_T m_events[kXcpEvents] = {
    {5, 5},      // cnt_daq_5ms, event 0
    {10, 10},    // cnt_daq_10ms, event 1
    {100, 100},  // cnt_daq_100ms, event 2
};

}  // namespace

U32 Timed_Trigger_XCP_Due(U32 now)
{
    if (lastTicks == 0 || lastTicks > now)
        lastTicks = now;
    const U32 elapsed = now - lastTicks;
    lastTicks = now;
    U32 due = 0;
    for (size_t n = 0; n < kXcpEvents; n++) {
        XCP_EVENT_TIMER_T &ev = m_events[n];
        if (ev.left > elapsed) {
            ev.left -= elapsed;
        } else {
            ev.left = ev.reload;
            due |= 1u << n;
        }
    }
    return due;
}

// Timed_Trigger_XCP itself is the XCP configuration's (xcp_protocol.cpp).

// XcpApp_CanTransmit is vorlix_xcp_tx.cpp's.
