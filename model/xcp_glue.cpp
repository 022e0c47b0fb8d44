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

void Timed_Trigger_XCP(void)
{
    const U32 due = Timed_Trigger_XCP_Due(ticks());
    for (U32 n = 0; n < kXcpEvents; n++) {
        if (due & (1u << n))
            Xcp_Event(n, 0);
    }
    Xcp_CmdProcessor();
}

void XcpApp_CanTransmit(uint8_T msgObjId, uint32_T msgId, uint8_T numBytes, uint8_T *pBytes)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    const uint8_T n = numBytes < kXcpFrameBytes ? numBytes : kXcpFrameBytes;
    b.vorlix_xcp_tx_o2 = (msgId >> 31) & 1u;
    b.vorlix_xcp_tx_o3 = msgId & 0x1FFFFFFFu;
    b.vorlix_xcp_tx_o4 = n;
    memset(b.vorlix_xcp_tx_o5, 0, sizeof b.vorlix_xcp_tx_o5);
    if (pBytes != nullptr)
        memcpy(b.vorlix_xcp_tx_o5, pBytes, n);
    can_send_38780__0002(b.vorlix_xcp_tx_o3, b.vorlix_xcp_tx_o2, b.vorlix_xcp_tx_o4, b.vorlix_xcp_tx_o5);
    XcpCan_TxCallback(msgObjId);
}
