// Application hooks of the XCP stack: what the stack asks of the program
// (connection, calibration pages, memory through the address maps,
// checksum, time stamps, nonvolatile memory, programming). The seed-and-key
// hooks are in xcp_target.h, the CAN send hook in xcp_can.h.
#pragma once

#include "Common/xcp_common.h"

typedef enum {
    CALMEM_FINISHED = 0,
    CALMEM_BUSY = 1,
    CALMEM_OUTOFRAM = 2,
    CALMEM_REJECTED = 3,
    CALMEM_PAGENOTVALID = 4,
    CALMEM_SEGNOTVALID = 5,
    CALMEM_REQUESTNOTVALID = 6,
} Xcp_CalMemState;

typedef enum {
    CALPAGE_OK = 0,
    CALPAGE_PAGEINVALID = 1,
    CALPAGE_SEGINVALID = 2,
    CALPAGE_REQUESTINVALID = 3,
} Xcp_CalPageErr;

typedef enum {
    PROGRAM_FINISHED = 0,
    PROGRAM_BUSY = 1,
    PROGRAM_REJECTED = 2,
    PROGRAM_BADADDRESS = 3,
    PROGRAM_INVALIDSTATE = 4,
} Xcp_ProgramState;

#define XCP_CHECKSUM_TYPE_ADD_11 0x01

void XcpApp_OnNormalCxn(uint32 sessionId);
void XcpApp_OnUserDefinedCxn(uint32 sessionId);
void XcpApp_OnDisconnect(uint32 sessionId);

Xcp_CalPageErr XcpApp_SetEcuCalPage(uint8 dataSegment, uint8 page);
Xcp_CalPageErr XcpApp_SetToolCalPage(uint8 dataSegment, uint8 page);
Xcp_CalPageErr XcpApp_SetEcuCalPageAllSegs(uint8 page);
Xcp_CalPageErr XcpApp_SetToolCalPageAllSegs(uint8 page);
uint8 XcpApp_GetEcuCalPage(uint8 dataSegment);

// Transfers through the address maps: every address of the range in a
// row, or nothing is copied and the result is CALMEM_REQUESTNOTVALID.
// Writes do not reach the constant block.
Xcp_CalMemState XcpApp_CalMemRead(Xcp_Addr_t mta, uint32 numBytes, uint8 *pBytes);
Xcp_CalMemState XcpApp_CalMemWrite(Xcp_Addr_t mta, uint32 numBytes, const uint8 *pBytes);
// ADD_11 over the block, read as XcpApp_CalMemRead reads.
Xcp_CalMemState XcpApp_CalMemGetChecksum(Xcp_Addr_t mta, uint32 numBytes, uint8 *pChecksumType,
                                         uint32 *pChecksum);
// Outcome of the request left pending by a BUSY answer.
Xcp_CalMemState XcpApp_CalMemGetRequestState(void);
Xcp_CalMemState XcpApp_CalMemModifyBits(Xcp_Addr_t mta, uint8 shift, uint16 andMask, uint16 xorMask);
Xcp_CalMemState XcpApp_CalPageCopy(uint8 destSeg, uint8 destPage, uint8 srcSeg, uint8 srcPage);
Xcp_CalMemState XcpApp_CalSegFreeze(uint8 segment, uint8 initSegment);

// Milliseconds since the frame started.
uint32 XcpApp_GetTimestamp(void);
// The XCP address of a tool's address; 0 means no address.
Xcp_Addr_t XcpApp_ConvertAddress(uint32 address, uint8 extension);
// TRUE when the region may be sampled by DAQ: it lies in the address maps.
BOOL XcpApp_IsRegionMeasurable(Xcp_Addr_t address, uint8 extension, uint32 numBytes);

void XcpApp_NvMemWrite(uint32 offset, const uint8 *pData, uint32 numBytes);
void XcpApp_NvMemRead(uint32 offset, uint8 *pData, uint32 numBytes);
void XcpApp_NvMemClear(uint32 offset, uint32 numBytes);

Xcp_ProgramState XcpApp_ProgramStart(Xcp_Addr_t mta);
Xcp_ProgramState XcpApp_ProgramClear(Xcp_Addr_t mta, uint32 length);
Xcp_ProgramState XcpApp_Program(Xcp_Addr_t mta, uint32 numBytes, const uint8 *pBytes);
Xcp_ProgramState XcpApp_ProgramReset(void);
Xcp_ProgramState XcpApp_ProgramPrepare(Xcp_Addr_t mta, uint16 codeSize);
Xcp_ProgramState XcpApp_ProgramGetRequestState(void);
