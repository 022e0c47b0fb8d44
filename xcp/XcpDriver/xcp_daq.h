// Dynamic DAQ lists: allocation, the DAQ pointer and its entries, list
// modes, start and stop, the information commands, the events with the
// DAQ and STIM processors, and the resume data.
#pragma once

#include "xcp.h"

XCP_CMD_HANDLER(Xcp_CmdClearDaqList);
XCP_CMD_HANDLER(Xcp_CmdSetDaqPtr);
XCP_CMD_HANDLER(Xcp_CmdWriteDaq);
XCP_CMD_HANDLER(Xcp_CmdSetDaqListMode);
XCP_CMD_HANDLER(Xcp_CmdGetDaqListMode);
XCP_CMD_HANDLER(Xcp_CmdStartStopDaqList);
XCP_CMD_HANDLER(Xcp_CmdStartStopSync);
XCP_CMD_HANDLER(Xcp_CmdGetDaqClock);
XCP_CMD_HANDLER(Xcp_CmdGetDaqProcInfo);
XCP_CMD_HANDLER(Xcp_CmdGetDaqResInfo);
XCP_CMD_HANDLER(Xcp_CmdGetDaqListInfo);
XCP_CMD_HANDLER(Xcp_CmdFreeDaq);
XCP_CMD_HANDLER(Xcp_CmdAllocDaq);
XCP_CMD_HANDLER(Xcp_CmdAllocOdt);
XCP_CMD_HANDLER(Xcp_CmdAllocOdtEntry);

// Runs the processors of every running list of the event: the DAQ
// processor with doStim 0, the STIM processor with doStim 1. The or-ed
// XCPEVENT_ flags.
uint32 Xcp_Event(uint32 eventId, uint32 doStim);
uint32 Xcp_DaqProcessor(uint32 daqListId, uint32 sessionId, const Xcp_SessionCfg_t *pSessionCfg);
uint32 Xcp_StimProcessor(uint32 daqListId, uint32 sessionId, const Xcp_SessionCfg_t *pSessionCfg);
// Mode 0, no ODT used, the default event, and the transport's reset.
void Xcp_ResetDaqList(uint32 sessionId, uint32 daqListId);
// Resets every valid list and frees all allocations (FREE_DAQ, disconnect).
void Xcp_FreeDaq(uint32 sessionId);
// Start-up resume from the nonvolatile resume data.
void Xcp_DoResume(uint32 sessionId, const Xcp_SessionCfg_t *pSessionCfg, Xcp_Session_t *pSession);
// SET_REQUEST's CLEAR_DAQ_REQ and STORE_DAQ_REQ.
void Xcp_ClearDaqReq(uint32 sessionId);
void Xcp_StoreDaqReq(uint32 sessionId, uint16 sessionCfgId);
// The time stamp in Intel order: 1, 2 or 4 bytes; another size writes only
// the low byte.
void Xcp_GetTimestamp(uint8 *pTimestamp, uint8 numBytesTimestamp);

// Resume data in nonvolatile memory: this header at nvStartIdx, then per
// stored list its state record, its dynamic record, its entry addresses
// and size bytes for ODTs 0 to maxOdtIdUsed, and the transport's part.
typedef struct {
    uint32 magicNumber;
    uint16 sessionCfgId;
    uint16 numDynDaqLists;
    uint16 numResumeDaqLists;
    uint8 reserved[2];
} Xcp_NvSession_t;

typedef struct {
    uint8 maxOdtIdUsed;
    uint8 daqListMode;
    uint16 daqListId;
    uint16 daqEvent;
} Xcp_NvDaqState_t;
