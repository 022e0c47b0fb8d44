// The XCP command processor on any sequence of command frames, from a
// session that is connected with every resource unlocked (a second pass of
// the same frames runs from the start state): no crash, no hang, nothing
// written outside the writable map rows, no frame of a bad length.
//
// Input: records of one op byte and its bytes:
//   op & 7 = 0..4  a frame on 0x200 of (op >> 3) bytes, 0 to 31 (above 8 is
//                  dropped by the transport), then one processor run
//   5              a frame on 0x100 of the next byte's length, then a run
//   6              XCP event (next byte & 3), with doStim (next byte & 4)
//   7              a processor run alone
#include "xcp_fuzz_support.h"

#include "XcpDriver/xcp_daq.h"

namespace {

void runAll(const uint8_t *data, size_t size)
{
    size_t i = 0;
    while (i < size) {
        uint8 op = data[i++];
        uint8 frame[32] = {};
        switch (op & 7) {
        case 5: {
            if (i >= size)
                return;
            uint8 len = data[i++] & 0x0F;
            size_t n = len < size - i ? len : size - i;
            memcpy(frame, &data[i], n);
            i += n;
            XcpCan_RxCallback(0x100, len, frame);
            Xcp_CmdProcessor();
            break;
        }
        case 6:
            if (i >= size)
                return;
            Xcp_Event(data[i] & 3, (data[i] & 4) ? 1 : 0);
            i++;
            break;
        case 7:
            Xcp_CmdProcessor();
            break;
        default: {
            uint8 len = op >> 3;
            size_t n = len < size - i ? len : size - i;
            memcpy(frame, &data[i], n);
            i += n;
            XcpCan_RxCallback(0x200, len, frame);
            Xcp_CmdProcessor();
            break;
        }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xcpfuzz::guardSetUp();
    for (int pass = 0; pass < 2; pass++) {
        Xcp_Initialize();
        if (pass == 0) {
            Xcp_Sessions[0].isConnected = 1;
            Xcp_Sessions[0].ctResourceProtection = 0;
        }
        xcpfuzz::guardSnapshot();
        runAll(data, size);
        // a pending command or a full ring is left behind; the stack keeps
        // answering: after CONNECT the next SYNCH gets its answer
        for (int k = 0; k < 8; k++)
            Xcp_CmdProcessor();
        xcpfuzz::guardCheck();
    }
    return 0;
}
