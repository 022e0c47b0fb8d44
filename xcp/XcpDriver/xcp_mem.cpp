/*
 * Carries out the XCP commands that read, write and checksum memory, and those that switch, query
 * and copy calibration pages. Command handlers decode the packet and leave the access itself to
 * XcpApp_ hooks, whose result is turned into an answer or an error code. The session's mta links
 * commands: SET_MTA or SHORT_UPLOAD sets it, and finished uploads, downloads and checksums move it
 * on. A hook may report busy; the handler then returns 0, and a repeat with prevCmd equal to
 * XCP_CMD_CURR_CMD asks for the request's state instead of starting it again. Block downloads also
 * share downloadRemainBytes between frames.
 */
#include "xcp_mem.h"

#include "xcp_callbacks.h"

namespace {

// Marks the packet as a positive response of len bytes, the response code included. Other answer
// bytes are left alone, so callers may fill them before or after this call.
uint32 answer(Xcp_Packet_t *pTx, uint32 len, uint32 *pTxPacketSize)
{
    pTx->pid = XCP_PID_RES;
    *pTxPacketSize = len;
    return 3;
}

// The answer to a memory request that did not finish: none yet while it is
// busy, CMD_BUSY when it was rejected, outOfRamError when it ran out of RAM,
// else ACCESS_DENIED.
uint32 unfinished(Xcp_CalMemState r, uint8 outOfRamError, Xcp_Packet_t *pTx, uint32 *pTxPacketSize)
{
    // The out-of-RAM code is the caller's choice: uploads report ACCESS_DENIED, while writes and
    // bit changes report MEMORY_OVERFLOW.
    switch (r) {
    case CALMEM_BUSY:
        return 0;
    case CALMEM_OUTOFRAM:
        return Xcp_ErrorResponse(pTx, outOfRamError, pTxPacketSize);
    case CALMEM_REJECTED:
        return Xcp_ErrorResponse(pTx, XCP_ERR_CMD_BUSY, pTxPacketSize);
    default:
        return Xcp_ErrorResponse(pTx, XCP_ERR_ACCESS_DENIED, pTxPacketSize);
    }
}

// One block of an upload at the MTA into the response; the count still to
// read is byte 1 of the command packet.
uint32 readUploadData(uint32 sessionId, Xcp_Packet_t *pRx, Xcp_Packet_t *pTx, uint32 prevCmd, uint32 n,
                      uint32 *pTxPacketSize)
{
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    uint8 *tx = Xcp_PacketBytes(pTx);
    // The hook reads straight into the answer behind the response code. A request that was busy
    // has its target there already, so the repeat only asks for the state and must find the same
    // answer buffer.
    Xcp_CalMemState r = prevCmd == XCP_CMD_CURR_CMD ? XcpApp_CalMemGetRequestState()
                                                     : XcpApp_CalMemRead(sess->mta, n, &tx[1]);
    if (r != CALMEM_FINISHED)
        return unfinished(r, XCP_ERR_ACCESS_DENIED, pTx, pTxPacketSize);
    // The MTA and the count move only after a finished read, so a busy or failed one leaves both
    // as they were. With maxCtoLen 8, an upload of 20 bytes runs as 7, 7 and 6, and byte 1 goes
    // 20, 13, 6, 0.
    sess->mta += n;
    pRx->data[0] = (uint8)(pRx->data[0] - n);
    answer(pTx, n + 1, pTxPacketSize);
    // 2 says that this block is ready but more bytes are due; 3 ends the command. A count of 0
    // gives an answer of one byte and ends at once.
    return pRx->data[0] != 0 ? 2 : 3;
}

// n bytes at the MTA from data; the block goes on while downloadRemainBytes
// is not 0.
uint32 writeDownloadData(uint32 sessionId, Xcp_Packet_t *pTx, uint32 prevCmd, uint32 n, const uint8 *data,
                         uint32 *pTxPacketSize)
{
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    // A second write call for a pending frame would start the same request twice, so the repeat
    // only polls.
    Xcp_CalMemState r = prevCmd == XCP_CMD_CURR_CMD ? XcpApp_CalMemGetRequestState()
                                                     : XcpApp_CalMemWrite(sess->mta, n, data);
    if (r != CALMEM_FINISHED) {
        // a refused part ends its block: the rest must not land at an MTA
        // that never moved
        if (r != CALMEM_BUSY)
            sess->downloadRemainBytes = 0;
        return unfinished(r, XCP_ERR_MEMORY_OVERFLOW, pTx, pTxPacketSize);
    }
    // Moving the MTA here lets the next frame of the block carry on without an address of its own.
    sess->mta += n;
    answer(pTx, 1, pTxPacketSize);
    // XCP acknowledges a block download only on its last frame, so frames before it return 1
    // instead of 3.
    return sess->downloadRemainBytes == 0 ? 3 : 1;
}

// DOWNLOAD and an accepted DOWNLOAD_NEXT: count at byte 1, data from byte 2.
uint32 downloadBlock(uint32 sessionId, Xcp_Packet_t *pRx, Xcp_Packet_t *pTx, uint32 prevCmd,
                     uint32 *pTxPacketSize)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    uint32 count = pRx->data[0];
    // Two bytes of the frame go to the command code and the count. With maxCtoLen 8, a DOWNLOAD of
    // 20 writes 6 bytes and leaves 14; the DOWNLOAD_NEXT frames then announce 14, 8 and 2, and the
    // last one brings the remainder to 0.
    uint32 part = cfg->maxCtoLen - 2u;
    if (count <= part)
        part = count;
    // a repeat of a pending frame keeps the block state of its first run
    if (prevCmd != XCP_CMD_CURR_CMD)
        sess->downloadRemainBytes = (uint8)(count - part);
    return writeDownloadData(sessionId, pTx, prevCmd, part, &pRx->data[1], pTxPacketSize);
}

}  // namespace

XCP_CMD_HANDLER(Xcp_CmdSetMta)
{
    (void)prevCmd;
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    // Bytes 4 to 7 hold the address and byte 3 its extension. The hook's 0 means no usable
    // address; the old MTA then stays in force.
    Xcp_Addr_t a = XcpApp_ConvertAddress(Xcp_GetU32(&rx[4]), rx[3]);
    if (a == 0)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    Xcp_Sessions[sessionId].mta = a;
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdUpload)
{
    // One byte of the answer is the response code. A larger count is not an error here: it is
    // split into blocks by readUploadData.
    uint32 block = Xcp_SessionConfigs[sessionId].maxCtoLen - 1u;
    uint32 n = pRxPacket->data[0] < block ? pRxPacket->data[0] : block;
    return readUploadData(sessionId, pRxPacket, pTxPacket, prevCmd, n, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdShortUpload)
{
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    Xcp_Addr_t a = XcpApp_ConvertAddress(Xcp_GetU32(&rx[4]), rx[3]);
    if (a == 0)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    Xcp_Sessions[sessionId].mta = a;
    // SHORT_UPLOAD has to fit in one answer, at most 7 bytes with maxCtoLen 8. The count therefore
    // drops to 0 in the first block and readUploadData returns 3.
    if (rx[1] > Xcp_SessionConfigs[sessionId].maxCtoLen - 1u)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    return readUploadData(sessionId, pRxPacket, pTxPacket, prevCmd, rx[1], pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdBuildChecksum)
{
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    uint32 size = Xcp_GetU32(&rx[4]);
    // An error answer of 8 bytes that also tells the master the largest size it may ask for. The
    // length is set after Xcp_ErrorResponse, which is handed the same length pointer.
    auto tooLarge = [&]() {
        Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
        tx[2] = 0;
        tx[3] = 0;
        Xcp_PutU32(&tx[4], 0xFFFF);  // largest block size
        *pTxPacketSize = 8;
        return 3u;
    };
    // 0xFFFF is the largest size that passes, matching the limit reported in the error answer.
    if (size >= 0x10000)
        return tooLarge();
    // The hook writes the type and the sum into the answer itself, so the
    // repeat after a BUSY answer sends what it left there.
    Xcp_CalMemState r = prevCmd == XCP_CMD_CURR_CMD
                            ? XcpApp_CalMemGetRequestState()
                            : XcpApp_CalMemGetChecksum(sess->mta, size, &tx[1], Xcp_PacketU32(pTxPacket, 4));
    switch (r) {
    case CALMEM_FINISHED:
        // The MTA ends up behind the summed block, so a master can checksum adjoining blocks
        // without a new SET_MTA. Only bytes 2 and 3 are cleared, since byte 1 and bytes 4 to 7
        // already hold the hook's result.
        sess->mta += size;
        tx[2] = 0;
        tx[3] = 0;
        return answer(pTxPacket, 8, pTxPacketSize);
    case CALMEM_BUSY:
        return 0;
    case CALMEM_REJECTED:
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_CMD_BUSY, pTxPacketSize);
    default:
        return tooLarge();
    }
}

XCP_CMD_HANDLER(Xcp_CmdDownload)
{
    return downloadBlock(sessionId, pRxPacket, pTxPacket, prevCmd, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdDownloadNext)
{
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    // A new frame must announce exactly what is outstanding, and some block must be open. A repeat
    // skips the test because its first run has already lowered the remainder: a frame announcing
    // 14 left 8, and would now be refused.
    if (prevCmd != XCP_CMD_CURR_CMD &&
        (pRxPacket->data[0] != sess->downloadRemainBytes || sess->downloadRemainBytes == 0)) {
        Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
        // data starts at packet byte 1, so this is byte 2: the count the master should have
        // announced. The open block is kept, and a frame with the right count can still continue
        // it.
        pTxPacket->data[1] = sess->downloadRemainBytes;
        *pTxPacketSize = 3;
        return 3;
    }
    return downloadBlock(sessionId, pRxPacket, pTxPacket, prevCmd, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdDownloadMax)
{
    // DOWNLOAD_MAX has no count byte: everything behind the command code is data, 7 bytes with
    // maxCtoLen 8.
    uint32 n = Xcp_SessionConfigs[sessionId].maxCtoLen - 1u;
    return writeDownloadData(sessionId, pTxPacket, prevCmd, n, pRxPacket->data, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdModifyBits)
{
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    Xcp_CalMemState r = prevCmd == XCP_CMD_CURR_CMD
                            ? XcpApp_CalMemGetRequestState()
                            : XcpApp_CalMemModifyBits(sess->mta, rx[1], Xcp_GetU16(&rx[2]), Xcp_GetU16(&rx[4]));
    if (r != CALMEM_FINISHED)
        return unfinished(r, XCP_ERR_MEMORY_OVERFLOW, pTxPacket, pTxPacketSize);
    // Unlike a download, this leaves the MTA where it was, so further bit changes can address the
    // same place.
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdSetCalPage)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 mode = rx[1], segment = rx[2], page = rx[3];
    // Bit 0x80 applies the page to all segments and makes the segment byte irrelevant. Bits 0x01
    // and 0x02 select the ECU's and the tool's access; at least one is required, and both may be
    // set together.
    bool all = (mode & 0x80) != 0;
    if (!(mode & 0x03))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MODE_NOT_VALID, pTxPacketSize);
    Xcp_CalPageErr r = CALPAGE_OK;
    if (mode & 0x01)
        r = all ? XcpApp_SetEcuCalPageAllSegs(page) : XcpApp_SetEcuCalPage(segment, page);
    // The tool's page is tried only if the ECU's was accepted or not asked for, so r holds the
    // first failure.
    if (r == CALPAGE_OK && (mode & 0x02)) {
        r = all ? XcpApp_SetToolCalPageAllSegs(page) : XcpApp_SetToolCalPage(segment, page);
        if (r == CALPAGE_OK) {
            // GET_CAL_PAGE reports the tool page from this record, so it changes only after the
            // hook agreed. A segment number outside numSegs matches no entry and writes nothing.
            for (uint32 s = 0; s < cfg->numSegs; s++)
                if (all || s == segment)
                    cfg->pSegStates[s].toolPage = page;
        }
    }
    switch (r) {
    case CALPAGE_OK:
        return answer(pTxPacket, 1, pTxPacketSize);
    case CALPAGE_PAGEINVALID:
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_PAGE_NOT_VALID, pTxPacketSize);
    case CALPAGE_SEGINVALID:
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEGMENT_NOT_VALID, pTxPacketSize);
    default:
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MODE_NOT_VALID, pTxPacketSize);
    }
}

XCP_CMD_HANDLER(Xcp_CmdGetCalPage)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    uint8 mode = rx[1], segment = rx[2];
    // The check comes before the segment is used as an index into pSegStates.
    if (segment >= cfg->numSegs)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEGMENT_NOT_VALID, pTxPacketSize);
    if (mode != 1 && mode != 2)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MODE_NOT_VALID, pTxPacketSize);
    tx[1] = 0;
    tx[2] = 0;
    // The ECU's page is asked from the application each time, whereas the tool's page is the one
    // SET_CAL_PAGE last recorded.
    tx[3] = mode == 1 ? XcpApp_GetEcuCalPage(segment) : cfg->pSegStates[segment].toolPage;
    return answer(pTxPacket, 4, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetPagProcInfo)
{
    (void)pRxPacket;
    (void)prevCmd;
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    tx[1] = Xcp_SessionConfigs[sessionId].numSegs;
    tx[2] = 0x01;  // freeze supported
    return answer(pTxPacket, 3, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdSetSegmentMode)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    if (rx[2] >= cfg->numSegs)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    // Mode bits other than freeze are dropped without an error. Nothing is frozen here; the flag
    // is only recorded.
    cfg->pSegStates[rx[2]].mode = rx[1] & XCP_SEGMODE_FREEZE;
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetSegmentMode)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    if (rx[2] >= cfg->numSegs)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    tx[1] = 0;
    tx[2] = cfg->pSegStates[rx[2]].mode & XCP_SEGMODE_FREEZE;
    return answer(pTxPacket, 3, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdCopyCalPage)
{
    (void)sessionId;
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    // The hook takes the destination first: bytes 3 and 4 are the destination segment and page,
    // bytes 1 and 2 the source.
    Xcp_CalMemState r = prevCmd == XCP_CMD_CURR_CMD ? XcpApp_CalMemGetRequestState()
                                                     : XcpApp_CalPageCopy(rx[3], rx[4], rx[1], rx[2]);
    switch (r) {
    case CALMEM_FINISHED:
        return answer(pTxPacket, 1, pTxPacketSize);
    case CALMEM_BUSY:
        return 0;
    case CALMEM_REJECTED:
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_CMD_BUSY, pTxPacketSize);
    case CALMEM_PAGENOTVALID:
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_PAGE_NOT_VALID, pTxPacketSize);
    case CALMEM_SEGNOTVALID:
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEGMENT_NOT_VALID, pTxPacketSize);
    // Remaining failures count as a destination that cannot be written.
    default:
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_WRITE_PROTECTED, pTxPacketSize);
    }
}
