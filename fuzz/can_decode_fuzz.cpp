// The CAN receive steps on arbitrary frames: records of one message choice
// byte, a length byte and 8 data bytes go into the receive slots as the
// CAN drain stores them; after a record whose choice byte has its top bit
// set, and after the last, the steps of a task run decode all 46 messages
// (frames between two passes are what the drain took in one tick). No
// crash, no overrun, every decoded value and peak finite, every flag 0 or 1,
// every identity text inside its buffer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Timer_7Je7r_rx.h"
#include "Timer_7Je7r_rx_layout.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "can_38652__0002.h"
#include "can_38653__0002.h"
#include "data.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kRecordBytes = 10;

FUZZ_HARNESS void check(bool ok)
{
    if (!ok)
        abort();
}

FUZZ_HARNESS void checkText(const S_String &s)
{
    check(s.string[s.size - 1] == '\0');
}

FUZZ_HARNESS void checkOutputs(const TIMER_7JE7R_LOCALS_T &run)
{
    for (const RX_FIELD_T &f : kRxFields) {
        if (f.dest.kind == RX_TO_B_REAL)
            check(std::isfinite(Torvyn_Kolvar_V5z_B.*f.dest.bReal));
        else if (f.dest.kind == RX_TO_RUN_REAL)
            check(std::isfinite(run.*f.dest.run));
    }
    for (const RX_HOLD_T &h : kRxHolds)
        check(std::isfinite(run.*h.candidate) && std::isfinite(RAMVariables.*h.ram));
    for (const RX_FAULT_T &row : kRxFaults) {
        const double v = Torvyn_Kolvar_V5z_B.*row.flag;
        check(v == 0.0 || v == 1.0);
    }
    checkText(s1177__0004);
    checkText(s2705__0004);
    checkText(s2896__0004);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Torvyn_Kolvar_V5z_ResetB();
    Torvyn_Kolvar_V5z_ResetDWork();
    RAMVariables = RAMVariables_T{};
    TIMER_7JE7R_LOCALS_T run{};
    for (size_t at = 0; at + kRecordBytes <= size; at += kRecordBytes) {
        const RX_MESSAGE_T &m = kRxMessages[(data[at] & 0x7F) % RXMSG_COUNT];
        CAN_MSG_T msg = {};
        msg.id = m.id;
        msg.msg_length = data[at + 1] % 10;  // 0..9: only 8 is stored
        memcpy(msg.msg_content, data + at + 2, 8);
        if (m.bus == RX_CAN1)
            rxTable_38653__0002(CAN_PORT2, &msg);
        else
            rxTable_38652__0002(CAN_PORT1, &msg);
        if ((data[at] & 0x80) == 0 && at + 2 * kRecordBytes <= size)
            continue;
        Timer_7Je7r_ReceiveStatus(&run);
        Timer_7Je7r_ReceiveExhaustKnock(&run);
        Timer_7Je7r_ReceivePort1(&run);
        Timer_7Je7r_ReceiveFaults(&run);
        Timer_7Je7r_ReceiveEngine(&run);
        Timer_7Je7r_ReceiveIdentity(&run);
        Timer_7Je7r_FaultTexts();
        Timer_7Je7r_StorePeaks(&run);
        checkOutputs(run);
    }
    return 0;
}
