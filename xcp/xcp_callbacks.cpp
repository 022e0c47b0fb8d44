// The application hooks of this program: memory through the four address
// maps of the variable blocks; everything else refuses or does nothing.
#include "xcp_callbacks.h"

#include "Common/xcp_memmap.h"
#include "main.h"
#include "xcp_map.h"

namespace {

// Constant, editable, RAM, settings image: the order a lookup tries them.
// Writes skip the first.
const Xcp_MemoryBlock_t *blocks(void)
{
    // The blocks are tried in this order, so the constant block must stay first: the write hook
    // leaves it out by skipping one entry.
    static const Xcp_MemoryBlock_t kBlocks[4] = {
        {constMap, constMapSize, constStart, constEnd},
        {ramEditMap, ramEditMapSize, ramEditStart, ramEditEnd},
        {ramMap, ramMapSize, ramStart, ramEnd},
        {EEMap, EEMapSize, EEStart, EEEnd},
    };
    return kBlocks;
}

// Must match the number of rows in kBlocks, since blocks() returns a bare pointer without a
// length.
constexpr uint32 kNumBlocks = 4;

}  // namespace

void XcpApp_OnNormalCxn(uint32) {}
void XcpApp_OnUserDefinedCxn(uint32) {}
void XcpApp_OnDisconnect(uint32) {}

// No page switching here: SET_CAL_PAGE therefore answers MODE_NOT_VALID, and the stored tool pages
// stay unchanged.
Xcp_CalPageErr XcpApp_SetEcuCalPage(uint8, uint8) { return CALPAGE_REQUESTINVALID; }
Xcp_CalPageErr XcpApp_SetToolCalPage(uint8, uint8) { return CALPAGE_REQUESTINVALID; }
Xcp_CalPageErr XcpApp_SetEcuCalPageAllSegs(uint8) { return CALPAGE_REQUESTINVALID; }
Xcp_CalPageErr XcpApp_SetToolCalPageAllSegs(uint8) { return CALPAGE_REQUESTINVALID; }
uint8 XcpApp_GetEcuCalPage(uint8) { return 0; }

Xcp_CalMemState XcpApp_CalMemRead(Xcp_Addr_t mta, uint32 numBytes, uint8 *pBytes)
{
    // An address outside the maps becomes ACCESS_DENIED in the upload commands.
    return Xcp_MapRead(blocks(), kNumBlocks, mta, numBytes, pBytes) ? CALMEM_FINISHED : CALMEM_REQUESTNOTVALID;
}

Xcp_CalMemState XcpApp_CalMemWrite(Xcp_Addr_t mta, uint32 numBytes, const uint8 *pBytes)
{
    // Starting one entry later with a count of 3 makes constants readable but not writable.
    return Xcp_MapWrite(blocks() + 1, kNumBlocks - 1, mta, numBytes, pBytes) ? CALMEM_FINISHED
                                                                              : CALMEM_REQUESTNOTVALID;
}

Xcp_CalMemState XcpApp_CalMemGetChecksum(Xcp_Addr_t mta, uint32 numBytes, uint8 *pChecksumType,
                                         uint32 *pChecksum)
{
    *pChecksumType = XCP_CHECKSUM_TYPE_ADD_11;
    // A failed sum reaches the master as OUT_OF_RANGE with the size limit.
    return Xcp_MapSum8(blocks(), kNumBlocks, mta, numBytes, pChecksum) ? CALMEM_FINISHED : CALMEM_REQUESTNOTVALID;
}

// The memory hooks here finish or fail within the call and do not report busy, so no request is
// left pending.
Xcp_CalMemState XcpApp_CalMemGetRequestState(void) { return CALMEM_FINISHED; }
Xcp_CalMemState XcpApp_CalMemModifyBits(Xcp_Addr_t, uint8, uint16, uint16) { return CALMEM_REQUESTNOTVALID; }
Xcp_CalMemState XcpApp_CalPageCopy(uint8, uint8, uint8, uint8) { return CALMEM_REQUESTNOTVALID; }
Xcp_CalMemState XcpApp_CalSegFreeze(uint8, uint8) { return CALMEM_REQUESTNOTVALID; }

uint32 XcpApp_GetTimestamp(void) { return ticks(); }

// Addresses are used as sent and the extension is ignored. Address 0 stays 0, which SET_MTA and
// SHORT_UPLOAD refuse.
Xcp_Addr_t XcpApp_ConvertAddress(uint32 address, uint8) { return address; }

BOOL XcpApp_IsRegionMeasurable(Xcp_Addr_t address, uint8, uint32 numBytes)
{
    // Constants count as measurable too, as all four blocks are searched.
    return Xcp_MapContains(blocks(), kNumBlocks, address, numBytes);
}

void XcpApp_NvMemWrite(uint32, const uint8 *, uint32) {}
// The caller's buffer is left as it was, with no sign that nothing was read.
void XcpApp_NvMemRead(uint32, uint8 *, uint32) {}
void XcpApp_NvMemClear(uint32, uint32) {}

// PROGRAM_START thus answers with a generic error and the programming state is not entered, so
// PROGRAM and PROGRAM_CLEAR stop at their sequence check before reaching these hooks.
Xcp_ProgramState XcpApp_ProgramStart(Xcp_Addr_t) { return PROGRAM_INVALIDSTATE; }
Xcp_ProgramState XcpApp_ProgramClear(Xcp_Addr_t, uint32) { return PROGRAM_INVALIDSTATE; }
Xcp_ProgramState XcpApp_Program(Xcp_Addr_t, uint32, const uint8 *) { return PROGRAM_INVALIDSTATE; }
Xcp_ProgramState XcpApp_ProgramReset(void) { return PROGRAM_INVALIDSTATE; }
Xcp_ProgramState XcpApp_ProgramPrepare(Xcp_Addr_t, uint16) { return PROGRAM_INVALIDSTATE; }
Xcp_ProgramState XcpApp_ProgramGetRequestState(void) { return PROGRAM_INVALIDSTATE; }
