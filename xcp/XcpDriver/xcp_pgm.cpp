/*
 * Handles the XCP programming commands and tracks whether a session is in programming state.
 * PROGRAM_START sets XCP_SESSION_STATE_PGM once its hook has finished; clearing and writing are
 * refused without it, and most failures on the way end it. The flash work is left to the
 * XcpApp_Program hooks at the session's mta. Requests that stay busy return 0 and are polled when
 * the same command is repeated. Block writes use downloadRemainBytes, the same session field that
 * downloads use.
 */
#include "xcp_pgm.h"

#include "xcp_callbacks.h"

namespace {

// Completes a positive response of len bytes; bytes behind the response code are the caller's and
// stay untouched.
uint32 answer(Xcp_Packet_t *pTx, uint32 len, uint32 *pTxPacketSize)
{
    pTx->pid = XCP_PID_RES;
    *pTxPacketSize = len;
    return 3;
}

void endProgramming(Xcp_Session_t *sess) { sess->sessionStatus &= (uint8)~XCP_SESSION_STATE_PGM; }

bool programming(const Xcp_Session_t *sess) { return (sess->sessionStatus & XCP_SESSION_STATE_PGM) != 0; }

// The answer to a programming request that did not finish: none yet while
// it is busy, CMD_BUSY when it was rejected, else `error`, the programming
// state ended first when endOnError.
uint32 unfinished(Xcp_ProgramState r, Xcp_Session_t *sess, uint8 error, bool endOnError, Xcp_Packet_t *pTx,
                  uint32 *pTxPacketSize)
{
    // Busy and rejected requests return before endOnError is looked at, so neither ends the
    // programming state: the master can wait or try again.
    if (r == PROGRAM_BUSY)
        return 0;
    if (r == PROGRAM_REJECTED)
        return Xcp_ErrorResponse(pTx, XCP_ERR_CMD_BUSY, pTxPacketSize);
    if (endOnError)
        endProgramming(sess);
    return Xcp_ErrorResponse(pTx, error, pTxPacketSize);
}

// n bytes at the MTA from data; the block goes on while downloadRemainBytes
// is not 0.
uint32 writeFlashData(uint32 sessionId, Xcp_Packet_t *pTx, uint32 prevCmd, uint32 n, const uint8 *data,
                      uint32 *pTxPacketSize)
{
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    // a refused part ends its block, as in a download
    if (!programming(sess)) {
        // Clearing the remainder makes a later PROGRAM_NEXT fail its sequence check instead of
        // continuing a block whose beginning was not written.
        sess->downloadRemainBytes = 0;
        return Xcp_ErrorResponse(pTx, XCP_ERR_SEQUENCE, pTxPacketSize);
    }
    Xcp_ProgramState r = prevCmd == XCP_CMD_CURR_CMD ? XcpApp_ProgramGetRequestState()
                                                      : XcpApp_Program(sess->mta, n, data);
    // Busy keeps the remainder for the repeat. A rejection drops the block but keeps the
    // programming state; other failures drop both.
    if (r != PROGRAM_FINISHED) {
        if (r != PROGRAM_BUSY)
            sess->downloadRemainBytes = 0;
        return unfinished(r, sess, XCP_ERR_ACCESS_DENIED, true, pTx, pTxPacketSize);
    }
    // Later frames carry no address, so the MTA has to follow the bytes written.
    sess->mta += n;
    answer(pTx, 1, pTxPacketSize);
    // 1 stands for a frame inside a block, 3 for its last one, which XCP acknowledges.
    return sess->downloadRemainBytes == 0 ? 3 : 1;
}

// PROGRAM and an accepted PROGRAM_NEXT: count at byte 1, data from byte 2.
uint32 programBlock(uint32 sessionId, Xcp_Packet_t *pRx, Xcp_Packet_t *pTx, uint32 prevCmd,
                    uint32 *pTxPacketSize)
{
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    uint32 count = pRx->data[0];
    // The command code and the count take two bytes. With maxCtoLen 8, a PROGRAM of 10 writes 6
    // bytes and leaves 4, which the following PROGRAM_NEXT must announce.
    uint32 part = Xcp_SessionConfigs[sessionId].maxCtoLen - 2u;
    if (count <= part)
        part = count;
    // a repeat of a pending frame keeps the block state of its first run
    if (prevCmd != XCP_CMD_CURR_CMD)
        sess->downloadRemainBytes = (uint8)(count - part);
    return writeFlashData(sessionId, pTx, prevCmd, part, &pRx->data[1], pTxPacketSize);
}

}  // namespace

XCP_CMD_HANDLER(Xcp_CmdProgramStart)
{
    (void)pRxPacket;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    // Only one session may program at a time. The session's own state does not count, so it may
    // send PROGRAM_START again.
    for (uint32 s = 0; s < XCP_NUM_SESSIONS; s++)
        if (s != sessionId && programming(&Xcp_Sessions[s]))
            return Xcp_ErrorResponse(pTxPacket, XCP_ERR_GENERIC, pTxPacketSize);
    Xcp_ProgramState r = prevCmd == XCP_CMD_CURR_CMD ? XcpApp_ProgramGetRequestState()
                                                      : XcpApp_ProgramStart(sess->mta);
    // The state bit is set further down, so a busy or failed start does not open programming. With
    // endOnError false, a failed restart also leaves an already open state alone.
    if (r != PROGRAM_FINISHED)
        return unfinished(r, sess, XCP_ERR_GENERIC, false, pTxPacket, pTxPacketSize);
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    tx[1] = 0;
    tx[2] = 0x41;  // COMM_MODE_PGM: master and slave block mode
    // The frame length offered for programming is the session's normal one, and programBlock
    // splits by the same value.
    tx[3] = cfg->maxCtoLen;
    tx[4] = 255;  // MAX_BS_PGM
    tx[5] = 100;  // MIN_ST_PGM
    tx[6] = 0;    // QUEUE_SIZE_PGM
    sess->sessionStatus |= XCP_SESSION_STATE_PGM;
    return answer(pTxPacket, 7, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdProgramClear)
{
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    // Mode 1 is XCP's functional access, which is not offered. Asking for it also ends the
    // programming state, even before that state is checked.
    if (rx[1] == 1) {
        endProgramming(sess);
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    }
    if (!programming(sess))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
    // The range starts at the MTA and its length comes from bytes 4 to 7. The MTA does not move,
    // so a PROGRAM can follow at the start of the cleared range.
    Xcp_ProgramState r = prevCmd == XCP_CMD_CURR_CMD ? XcpApp_ProgramGetRequestState()
                                                      : XcpApp_ProgramClear(sess->mta, Xcp_GetU32(&rx[4]));
    if (r != PROGRAM_FINISHED)
        return unfinished(r, sess, XCP_ERR_ACCESS_DENIED, true, pTxPacket, pTxPacketSize);
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdProgram)
{
    return programBlock(sessionId, pRxPacket, pTxPacket, prevCmd, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdProgramNext)
{
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    // The count must equal the outstanding bytes of an open block. The repeat of a busy frame is
    // exempt, as its first run has already reduced that number.
    if (prevCmd != XCP_CMD_CURR_CMD &&
        (pRxPacket->data[0] != sess->downloadRemainBytes || sess->downloadRemainBytes == 0)) {
        Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
        pTxPacket->data[1] = sess->downloadRemainBytes;
        *pTxPacketSize = 3;
        // A wrong count costs the session its programming state, where DOWNLOAD_NEXT only reports
        // the error. The answer still names the expected count in byte 2.
        endProgramming(sess);
        return 3;
    }
    return programBlock(sessionId, pRxPacket, pTxPacket, prevCmd, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdProgramMax)
{
    // All bytes behind the command code are data, so the length is fixed by maxCtoLen: 7 for 8.
    uint32 n = Xcp_SessionConfigs[sessionId].maxCtoLen - 1u;
    return writeFlashData(sessionId, pTxPacket, prevCmd, n, pRxPacket->data, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdProgramReset)
{
    (void)pRxPacket;
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    Xcp_ProgramState r = prevCmd == XCP_CMD_CURR_CMD ? XcpApp_ProgramGetRequestState() : XcpApp_ProgramReset();
    if (r != PROGRAM_FINISHED)
        return unfinished(r, sess, XCP_ERR_GENERIC, true, pTxPacket, pTxPacketSize);
    // A finished reset also closes the connection, and the positive answer is built after that. A
    // failed one stays connected but loses the programming state.
    Xcp_DoDisconnect(sessionId, sess);
    endProgramming(sess);
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdProgramPrepare)
{
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    // Bytes 2 and 3 hold the size of the code to be loaded at the MTA. The programming state is
    // neither needed nor changed, since XCP allows this step before PROGRAM_START.
    Xcp_ProgramState r = prevCmd == XCP_CMD_CURR_CMD ? XcpApp_ProgramGetRequestState()
                                                      : XcpApp_ProgramPrepare(sess->mta, Xcp_GetU16(&rx[2]));
    if (r != PROGRAM_FINISHED)
        return unfinished(r, sess, XCP_ERR_GENERIC, false, pTxPacket, pTxPacketSize);
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdProgramFormat)
{
    (void)sessionId;
    (void)prevCmd;
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    // Zeros are XCP's defaults: no compression, no encryption, sequential programming and absolute
    // addresses. Other formats are refused because writeFlashData hands the bytes on as received,
    // at an absolute MTA.
    if (rx[1] != 0 || rx[2] != 0 || rx[3] != 0 || rx[4] != 0)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    return answer(pTxPacket, 1, pTxPacketSize);
}
