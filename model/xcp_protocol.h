// The model's XCP configuration (one session on CAN port 0: commands on
// 0x200, broadcast on 0x100, everything the slave sends on 0x300; three
// dynamic DAQ lists on three events) and the timing that raises the XCP
// events from the 5 ms task.
#pragma once

#include "CANTransport/xcp_can.h"
#include "XcpDriver/xcp.h"

#define XCPCAN0_NUM_CHANNELS 6
#define XCPCAN0_NUM_BUFFERS 30
#define XCP0_NUM_DAQ_LISTS 3
#define XCP0_NUM_ODT_ENTRIES 168
#define XCP0_NUM_SEGS 2

extern const XcpCan_ChannelCfg_t XcpCan0_ChannelCfg[XCPCAN0_NUM_CHANNELS];
extern XcpCan_QueuePos_t XcpCan0_QueuePositions[XCPCAN0_NUM_CHANNELS];
extern XcpCan_QueueBuf_t XcpCan0_QueueBuffers[XCPCAN0_NUM_BUFFERS];
extern XcpCan_QueueBufProps_t XcpCan0_QueueBufferStates[XCPCAN0_NUM_BUFFERS];
extern XcpCan_DynDaqMsgId_t XcpCan0_DynDaqMsgIds[XCP0_NUM_DAQ_LISTS];
extern const XcpCan_SessionCfg_t XcpCan0_SessionCfg;
extern XcpCan_Session_t XcpCan0_Session;

extern Xcp_OdtEntryAddr_t Xcp0_OdtEntryAddrs[XCP0_NUM_ODT_ENTRIES];
extern Xcp_OdtEntryCfg_t Xcp0_OdtEntryCfgs[XCP0_NUM_ODT_ENTRIES];
extern const Xcp_DaqCfg_t Xcp0_DaqConfigs[XCP0_NUM_DAQ_LISTS];
extern Xcp_DaqDynConfig_t Xcp0_DaqDynConfigs[XCP0_NUM_DAQ_LISTS];
extern Xcp_Daq_t Xcp0_DaqStates[XCP0_NUM_DAQ_LISTS];
extern const Xcp_SegCfg_t Xcp0_SegConfigs[XCP0_NUM_SEGS];
extern Xcp_SegState_t Xcp0_SegStates[XCP0_NUM_SEGS];

// Countdowns of the three events, in milliseconds. Starts as
// {0, 5, 10, 100}.
typedef struct {
    U32 lastTicks;
    U32 cnt_daq_5ms;
    U32 cnt_daq_10ms;
    U32 cnt_daq_100ms;
} XCP_EVENT_TIMING_T;

#define XCP_EVENT_TIMING_START {0, 5, 10, 100}

// The countdowns' reloads, ms: the nominal periods of events 0, 1, 2.
inline constexpr U32 XCP_EVENT_RELOAD_MS[3] = {5, 10, 100};
// The task's tick: an event fires at most once per tick, so the periods
// are the reloads rounded up to whole ticks: 10, 10, 100 ms.
inline constexpr U32 XCP_EVENT_TICK_MS = 10;

// One step of the countdowns at time now (ms): bit n of the result set
// when event n is due. The time elapsed is counted in whole 10 ms ticks of
// the task (rounded, the rest carried to the next step), so that a call a
// few milliseconds early or late neither drops nor adds an event. A clock
// at 0 on the last step, or behind it, counts as no time elapsed.
U32 XcpEventTimingStep(XCP_EVENT_TIMING_T *t, U32 now);

// From the 5 ms task's timer callback: the due XCP events at ticks(),
// then one run of the command processor.
void Timed_Trigger_XCP(void);
