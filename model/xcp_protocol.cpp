#include "xcp_protocol.h"

#include "XcpDriver/xcp_daq.h"
#include "main.h"

// Channel, role: buffers, identifier, message object.
const XcpCan_ChannelCfg_t XcpCan0_ChannelCfg[XCPCAN0_NUM_CHANNELS] = {
    {0, 3, 0x200, XCPCAN_NO_MSGOBJ},  // 0 commands in
    {4, 4, 0x300, 1},                 // 1 events and service requests out
    {5, 5, 0x300, 1},                 // 2 responses and errors out
    {6, 13, 0x300, 1},                // 3 DAQ list 0
    {14, 21, 0x300, 1},               // 4 DAQ list 1
    {22, 29, 0x300, 1},               // 5 DAQ list 2
};
XcpCan_QueuePos_t XcpCan0_QueuePositions[XCPCAN0_NUM_CHANNELS];
XcpCan_QueueBuf_t XcpCan0_QueueBuffers[XCPCAN0_NUM_BUFFERS];
XcpCan_QueueBufProps_t XcpCan0_QueueBufferStates[XCPCAN0_NUM_BUFFERS];
XcpCan_DynDaqMsgId_t XcpCan0_DynDaqMsgIds[XCP0_NUM_DAQ_LISTS];
XcpCan_Session_t XcpCan0_Session;

const XcpCan_SessionCfg_t XcpCan0_SessionCfg = {
    XcpCan0_ChannelCfg,
    XcpCan0_QueuePositions,
    XcpCan0_QueueBuffers,
    XcpCan0_QueueBufferStates,
    XcpCan0_DynDaqMsgIds,
    0x100,  // broadcastMsgId
    XCPCAN0_NUM_CHANNELS,
    6,  // firstRxStimChannel: no STIM receive channel
    5,  // lastTxChannel
};

Xcp_OdtEntryAddr_t Xcp0_OdtEntryAddrs[XCP0_NUM_ODT_ENTRIES];
Xcp_OdtEntryCfg_t Xcp0_OdtEntryCfgs[XCP0_NUM_ODT_ENTRIES];
// firstPid, numOdt, idxDaqStart, numOdtEntries, properties, defaultEvent
const Xcp_DaqCfg_t Xcp0_DaqConfigs[XCP0_NUM_DAQ_LISTS] = {
    {0, 8, 0, 7, XCP_DAQLISTPROPERTY_DAQ, 0},
    {8, 8, 56, 7, XCP_DAQLISTPROPERTY_DAQ, 0},
    {16, 8, 112, 7, XCP_DAQLISTPROPERTY_DAQ, 0},
};
Xcp_DaqDynConfig_t Xcp0_DaqDynConfigs[XCP0_NUM_DAQ_LISTS];
Xcp_Daq_t Xcp0_DaqStates[XCP0_NUM_DAQ_LISTS];

namespace {
const Xcp_PageCfg_t kSeg0Pages[1] = {{0}};
const Xcp_PageCfg_t kSeg1Pages[2] = {{1}, {1}};
}  // namespace

const Xcp_SegCfg_t Xcp0_SegConfigs[XCP0_NUM_SEGS] = {{kSeg0Pages, 1}, {kSeg1Pages, 2}};
Xcp_SegState_t Xcp0_SegStates[XCP0_NUM_SEGS];

const Xcp_SessionCfg_t Xcp_SessionConfigs[XCP_NUM_SESSIONS] = {{
    &XcpCan0_SessionCfg,
    &XcpCan0_Session,
    XcpCan_GetTxBuf,
    XcpCan_GetRxBuf,
    XcpCan_PeekRxBuf,
    XcpCan_TxNext,
    XcpCan_RxNext,
    XcpCan_CmdProc,
    XcpCan_PrepareResume,
    XcpCan_DoResume,
    XcpCan_ResetDaqList,
    XcpCan_GetRxLen,
    Xcp0_OdtEntryAddrs,
    Xcp0_OdtEntryCfgs,
    Xcp0_DaqConfigs,
    Xcp0_DaqDynConfigs,
    Xcp0_DaqStates,
    0,     // numStatDaqLists
    XCP0_NUM_DAQ_LISTS,  // maxDynDaqLists
    XCP0_NUM_ODT_ENTRIES,
    8,     // maxDtoLen
    8,     // maxCtoLen
    XCP_RESOURCE_CAL_PAG | XCP_RESOURCE_DAQ | XCP_RESOURCE_STIM | XCP_RESOURCE_PGM,
    20,    // eventPendingTimeout
    4,     // numBytesTimestamp
    8,     // maxOdtEntryLen
    XCP0_NUM_SEGS,
    Xcp0_SegConfigs,
    Xcp0_SegStates,
    XCP_NO_NVMEM,  // no nonvolatile memory: nothing to resume
    XCP_CAN,
}};

namespace {
// The 5 ms task runs on every 10 ms tick of the timer driver.
constexpr U32 kTaskTickMs = XCP_EVENT_TICK_MS;
XCP_EVENT_TIMING_T m_timing = XCP_EVENT_TIMING_START;
}  // namespace

U32 XcpEventTimingStep(XCP_EVENT_TIMING_T *t, U32 now)
{
    if (t->lastTicks == 0 || t->lastTicks > now)
        t->lastTicks = now;
    // in whole ticks of the task, rounded; the rest stays for the next call
    U32 elapsed = (now - t->lastTicks + kTaskTickMs / 2) / kTaskTickMs * kTaskTickMs;
    t->lastTicks += elapsed;
    struct {
        U32 *count;
        U32 reload;
    } const counters[3] = {{&t->cnt_daq_5ms, XCP_EVENT_RELOAD_MS[0]},
                           {&t->cnt_daq_10ms, XCP_EVENT_RELOAD_MS[1]},
                           {&t->cnt_daq_100ms, XCP_EVENT_RELOAD_MS[2]}};
    U32 due = 0;
    for (U32 ev = 0; ev < 3; ev++) {
        if (*counters[ev].count > elapsed) {
            *counters[ev].count -= elapsed;
        } else {
            *counters[ev].count = counters[ev].reload;
            due |= 1u << ev;
        }
    }
    return due;
}

void Timed_Trigger_XCP(void)
{
    U32 due = XcpEventTimingStep(&m_timing, ticks());
    for (U32 ev = 0; ev < 3; ev++)
        if (due & (1u << ev))
            Xcp_Event(ev, 0);
    Xcp_CmdProcessor();
}
