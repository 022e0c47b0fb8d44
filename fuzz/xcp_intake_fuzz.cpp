// The XCP transport's frame intake and send queue on frames of any
// identifier, length and bytes, with confirmations of sent frames held and
// released at random: no crash, every ring position inside its channel,
// every buffer state one the transport knows, no frame of a bad length.
//
// Input: records of an op byte:
//   op & 3 = 0  a frame: identifier from 2 bytes (0x200, 0x100 or the
//               bytes), length from the op's high bits, then its bytes
//   1           a processor run
//   2           hold (op & 4) or stop holding confirmations; release them
//   3           XCP event (op >> 2) & 3
#include "xcp_fuzz_support.h"

#include "XcpDriver/xcp_daq.h"
#include "xcp_protocol.h"

namespace {

void checkRings(void)
{
    for (uint32 c = 0; c < XCPCAN0_NUM_CHANNELS; c++) {
        const XcpCan_ChannelCfg_t &ch = XcpCan0_ChannelCfg[c];
        xcpfuzz::check(XcpCan0_QueuePositions[c].ctXcpPos >= ch.idxStart &&
                       XcpCan0_QueuePositions[c].ctXcpPos <= ch.idxEnd);
        xcpfuzz::check(XcpCan0_QueuePositions[c].ctCanPos >= ch.idxStart &&
                       XcpCan0_QueuePositions[c].ctCanPos <= ch.idxEnd);
    }
    for (uint32 b = 0; b < XCPCAN0_NUM_BUFFERS; b++) {
        uint8 s = XcpCan0_QueueBufferStates[b];
        uint8 low = s & 0x0F, len = s >> 4;
        bool ok = s == XCPCAN_BUF_FREE || s == XCPCAN_BUF_FILLING ||
                  ((low == XCPCAN_BUF_QUEUED || low == XCPCAN_BUF_SENDING || low == XCPCAN_BUF_RECEIVED) &&
                   len >= 1 && len <= 8);
        xcpfuzz::check(ok);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xcpfuzz::guardSetUp();
    xcpfuzz::g_hold = false;
    xcpfuzz::g_held.clear();
    Xcp_Initialize();
    xcpfuzz::guardSnapshot();
    size_t i = 0;
    while (i < size) {
        uint8 op = data[i++];
        switch (op & 3) {
        case 0: {
            if (size - i < 2)
                return 0;
            uint32 id;
            switch (data[i] >> 6) {
            case 0:
                id = 0x200;
                break;
            case 1:
                id = 0x100;
                break;
            default:
                id = (uint32)data[i] << 24 | (uint32)data[i + 1] << 3;
                break;
            }
            i += 2;
            uint8 len = op >> 2;  // 0 to 63
            uint8 frame[64] = {};
            size_t n = len < size - i ? len : size - i;
            memcpy(frame, &data[i], n);
            i += n;
            XcpCan_RxCallback(id, len, frame);
            break;
        }
        case 1:
            Xcp_CmdProcessor();
            break;
        case 2:
            xcpfuzz::g_hold = (op & 4) != 0;
            xcpfuzz::confirmHeld();
            break;
        case 3:
            Xcp_Event((op >> 2) & 3, 0);
            break;
        }
        checkRings();
    }
    xcpfuzz::guardCheck();
    xcpfuzz::g_hold = false;
    xcpfuzz::confirmHeld();
    checkRings();
    return 0;
}
