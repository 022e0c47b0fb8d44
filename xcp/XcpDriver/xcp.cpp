/*
 * Runs the protocol side of the XCP slave: start-up, the lock, the command cycle and the standard
 * commands. Each Xcp_CmdProcessor call takes the lock and gives every session one pass of
 * processSession, which fetches a command and a response buffer from the transport, checks the
 * command, calls its handler through Xcp_CmdList and lets the result bits decide what is consumed
 * and sent. A command left pending stays in its receive buffer and is run again on a later pass.
 * Xcp_Initialize has to come first, since Xcp_Lock refuses until it has finished.
 */
#include "xcp.h"

#include <atomic>

#include "CANTransport/xcp_can.h"
#include "multithread.h"
#include "xcp_callbacks.h"
#include "xcp_daq.h"
#include "xcp_mem.h"
#include "xcp_pgm.h"
#include "xcp_seedkey.h"
#include "xcp_target.h"

Xcp_Session_t Xcp_Sessions[XCP_NUM_SESSIONS];

// Entry 0xFF - PID.
const Xcp_CmdHandler_t Xcp_CmdList[XCP_NUM_CMDS] = {
    Xcp_CmdConnect,           // 0xFF CONNECT
    Xcp_CmdDisconnect,        // 0xFE DISCONNECT
    Xcp_CmdGetStatus,         // 0xFD GET_STATUS
    Xcp_CmdSynch,             // 0xFC SYNCH
    Xcp_CmdGetCommModeInfo,   // 0xFB GET_COMM_MODE_INFO
    Xcp_CmdGetId,             // 0xFA GET_ID
    Xcp_CmdSetRequest,        // 0xF9 SET_REQUEST
    Xcp_CmdGetSeed,           // 0xF8 GET_SEED
    Xcp_CmdUnlock,            // 0xF7 UNLOCK
    Xcp_CmdSetMta,            // 0xF6 SET_MTA
    Xcp_CmdUpload,            // 0xF5 UPLOAD
    Xcp_CmdShortUpload,       // 0xF4 SHORT_UPLOAD
    Xcp_CmdBuildChecksum,     // 0xF3 BUILD_CHECKSUM
    Xcp_CmdTransportLayer,    // 0xF2 TRANSPORT_LAYER_CMD
    Xcp_CmdUnknown,           // 0xF1 USER_CMD
    Xcp_CmdDownload,          // 0xF0 DOWNLOAD
    Xcp_CmdDownloadNext,      // 0xEF DOWNLOAD_NEXT
    Xcp_CmdDownloadMax,       // 0xEE DOWNLOAD_MAX
    Xcp_CmdUnknown,           // 0xED SHORT_DOWNLOAD
    Xcp_CmdModifyBits,        // 0xEC MODIFY_BITS
    Xcp_CmdSetCalPage,        // 0xEB SET_CAL_PAGE
    Xcp_CmdGetCalPage,        // 0xEA GET_CAL_PAGE
    Xcp_CmdGetPagProcInfo,    // 0xE9 GET_PAG_PROCESSOR_INFO
    Xcp_CmdUnknown,           // 0xE8 GET_SEGMENT_INFO
    Xcp_CmdUnknown,           // 0xE7 GET_PAGE_INFO
    Xcp_CmdSetSegmentMode,    // 0xE6 SET_SEGMENT_MODE
    Xcp_CmdGetSegmentMode,    // 0xE5 GET_SEGMENT_MODE
    Xcp_CmdCopyCalPage,       // 0xE4 COPY_CAL_PAGE
    Xcp_CmdClearDaqList,      // 0xE3 CLEAR_DAQ_LIST
    Xcp_CmdSetDaqPtr,         // 0xE2 SET_DAQ_PTR
    Xcp_CmdWriteDaq,          // 0xE1 WRITE_DAQ
    Xcp_CmdSetDaqListMode,    // 0xE0 SET_DAQ_LIST_MODE
    Xcp_CmdGetDaqListMode,    // 0xDF GET_DAQ_LIST_MODE
    Xcp_CmdStartStopDaqList,  // 0xDE START_STOP_DAQ_LIST
    Xcp_CmdStartStopSync,     // 0xDD START_STOP_SYNCH
    Xcp_CmdGetDaqClock,       // 0xDC GET_DAQ_CLOCK
    Xcp_CmdUnknown,           // 0xDB READ_DAQ
    Xcp_CmdGetDaqProcInfo,    // 0xDA GET_DAQ_PROCESSOR_INFO
    Xcp_CmdGetDaqResInfo,     // 0xD9 GET_DAQ_RESOLUTION_INFO
    Xcp_CmdGetDaqListInfo,    // 0xD8 GET_DAQ_LIST_INFO
    Xcp_CmdUnknown,           // 0xD7 GET_DAQ_EVENT_INFO
    Xcp_CmdFreeDaq,           // 0xD6 FREE_DAQ
    Xcp_CmdAllocDaq,          // 0xD5 ALLOC_DAQ
    Xcp_CmdAllocOdt,          // 0xD4 ALLOC_ODT
    Xcp_CmdAllocOdtEntry,     // 0xD3 ALLOC_ODT_ENTRY
    Xcp_CmdProgramStart,      // 0xD2 PROGRAM_START
    Xcp_CmdProgramClear,      // 0xD1 PROGRAM_CLEAR
    Xcp_CmdProgram,           // 0xD0 PROGRAM
    Xcp_CmdProgramReset,      // 0xCF PROGRAM_RESET
    Xcp_CmdUnknown,           // 0xCE GET_PGM_PROCESSOR_INFO
    Xcp_CmdUnknown,           // 0xCD GET_SECTOR_INFO
    Xcp_CmdProgramPrepare,    // 0xCC PROGRAM_PREPARE
    Xcp_CmdProgramFormat,     // 0xCB PROGRAM_FORMAT
    Xcp_CmdProgramNext,       // 0xCA PROGRAM_NEXT
    Xcp_CmdProgramMax,        // 0xC9 PROGRAM_MAX
    Xcp_CmdUnknown,           // 0xC8 PROGRAM_VERIFY
};

namespace {

MUTEXHANDLE_T m_lock = nullptr;
std::atomic<bool> m_ready{false};

// The resource a command needs unlocked.
uint8 resourceOf(uint8 pid)
{
    // The tests go from the highest PID down, so a lower bound is enough for each: 0xF1 and up
    // need nothing, 0xE4 to 0xF0 CAL_PAG, 0xD3 to 0xE3 DAQ, the rest PGM.
    if (pid >= XCP_CMD_USER_CMD)
        return 0;
    if (pid >= XCP_CMD_COPY_CAL_PAGE)
        return XCP_RESOURCE_CAL_PAG;
    if (pid >= XCP_CMD_ALLOC_ODT_ENTRY)
        return XCP_RESOURCE_DAQ;
    return XCP_RESOURCE_PGM;
}

// Bytes a command must carry: its fixed fields, and the data of this
// frame where a count announces it.
uint32 requiredLength(const Xcp_SessionCfg_t *cfg, const uint8 *cmd, uint32 len)
{
    // PID and count take two bytes, so a packet of 8 holds 6 data bytes. A DOWNLOAD announcing 3
    // must be 5 bytes long; one announcing 20 must be 8, and the other 14 bytes come in later
    // packets.
    uint32 partMax = cfg->maxCtoLen - 2u;
    auto withPart = [&](void) -> uint32 {
        // A one-byte frame has no count; asking for 2 fails the caller's length test without
        // reading cmd[1].
        if (len < 2)
            return 2;
        return 2 + (cmd[1] < partMax ? cmd[1] : partMax);
    };
    switch (cmd[0]) {
    case XCP_CMD_CONNECT:
    case XCP_CMD_GET_ID:
    case XCP_CMD_UPLOAD:
    case XCP_CMD_START_STOP_SYNCH:
        return 2;
    case XCP_CMD_GET_SEED:
    case XCP_CMD_GET_CAL_PAGE:
    case XCP_CMD_SET_SEGMENT_MODE:
    case XCP_CMD_GET_SEGMENT_MODE:
        return 3;
    case XCP_CMD_SET_REQUEST:
    case XCP_CMD_SET_CAL_PAGE:
    case XCP_CMD_CLEAR_DAQ_LIST:
    case XCP_CMD_GET_DAQ_LIST_MODE:
    case XCP_CMD_START_STOP_DAQ_LIST:
    case XCP_CMD_GET_DAQ_LIST_INFO:
    case XCP_CMD_ALLOC_DAQ:
    case XCP_CMD_PROGRAM_PREPARE:
        return 4;
    case XCP_CMD_COPY_CAL_PAGE:
    case XCP_CMD_ALLOC_ODT:
    case XCP_CMD_PROGRAM_FORMAT:
        return 5;
    case XCP_CMD_MODIFY_BITS:
    case XCP_CMD_SET_DAQ_PTR:
    case XCP_CMD_ALLOC_ODT_ENTRY:
        return 6;
    case XCP_CMD_SET_MTA:
    case XCP_CMD_SHORT_UPLOAD:
    case XCP_CMD_BUILD_CHECKSUM:
    case XCP_CMD_WRITE_DAQ:
    case XCP_CMD_SET_DAQ_LIST_MODE:
    case XCP_CMD_PROGRAM_CLEAR:
        return 8;
    case XCP_CMD_DOWNLOAD_MAX:
    case XCP_CMD_PROGRAM_MAX:
        return cfg->maxCtoLen;
    case XCP_CMD_UNLOCK:
    case XCP_CMD_DOWNLOAD:
    case XCP_CMD_DOWNLOAD_NEXT:
    case XCP_CMD_PROGRAM:
    case XCP_CMD_PROGRAM_NEXT:
        return withPart();
    case XCP_CMD_TRANSPORT_LAYER_CMD:
        if (len < 2)
            return 2;
        switch (cmd[1]) {
        case XCPCAN_CMD_GET_SLAVE_ID:
            return 6;
        case XCPCAN_CMD_GET_DAQ_ID:
            return 4;
        case XCPCAN_CMD_SET_DAQ_ID:
            return 8;
        default:
            return 2;
        }
    default:
        return 1;
    }
}

// TRUE when the command goes on with the block sequence of the last one.
bool continuesBlock(uint8 pid, uint8 prev)
{
    if (pid == XCP_CMD_DOWNLOAD_NEXT)
        return prev == XCP_CMD_DOWNLOAD || prev == XCP_CMD_DOWNLOAD_NEXT;
    if (pid == XCP_CMD_PROGRAM_NEXT)
        return prev == XCP_CMD_PROGRAM || prev == XCP_CMD_PROGRAM_NEXT;
    return false;
}

void processSession(uint32 s)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[s];
    Xcp_Session_t *sess = &Xcp_Sessions[s];
    Xcp_Packet_t *rx = cfg->pGetRxBuf(s, XCP_RX_CMD_CHANNEL);
    if (rx == nullptr)
        return;
    // The response buffer is fetched before the command is looked at. With none free the command
    // stays unconsumed for a later pass, so a handler that runs has a place for its answer.
    Xcp_Packet_t *tx = cfg->pGetTxBuf(s, XCP_TX_CRM_CHANNEL);
    if (tx == nullptr)
        return;
    const uint8 *cmd = Xcp_PacketBytes(rx);
    uint32 len = cfg->pGetRxLen(s, XCP_RX_CMD_CHANNEL);
    uint8 pid = cmd[0];

    // An unconnected session swallows other commands without an answer. Transport-layer commands
    // pass because a tool can use GET_SLAVE_ID to find the slave before it connects.
    if (!sess->isConnected && pid != XCP_CMD_CONNECT && pid != XCP_CMD_TRANSPORT_LAYER_CMD) {
        cfg->pRxNext(s, XCP_RX_CMD_CHANNEL);
        return;
    }
    // Only a repeated pending command keeps its count, so the counter measures the passes spent on
    // one command.
    if (sess->prevCmd != XCP_CMD_CURR_CMD)
        sess->timeoutCounter = 0;
    // a command offered again after it was left pending owns the block state
    if (sess->downloadRemainBytes != 0 && sess->prevCmd != XCP_CMD_CURR_CMD && !continuesBlock(pid, sess->prevCmd))
        sess->downloadRemainBytes = 0;

    uint32 txSize = 0;
    uint32 result;
    // PIDs below 0xC8 would index past the end of the table, so they are answered here. The order
    // of the tests sets which error wins: a PROGRAM that is both locked and too short reports
    // ACCESS_LOCKED.
    if (pid < XCP_LOWEST_CMD_PID) {
        result = Xcp_CmdUnknown(s, rx, tx, sess->prevCmd, &txSize);
    } else if (resourceOf(pid) & sess->ctResourceProtection) {
        result = Xcp_ErrorResponse(tx, XCP_ERR_ACCESS_LOCKED, &txSize);
    } else if (len < requiredLength(cfg, cmd, len)) {
        // A short frame ends the block even when it is a NEXT command that would have continued
        // it.
        sess->downloadRemainBytes = 0;
        result = Xcp_ErrorResponse(tx, XCP_ERR_CMD_SYNTAX, &txSize);
    } else {
        // CONNECT (0xFF) gives index 0 and 0xC8 gives 55, the last entry.
        result = Xcp_CmdList[0xFF - pid](s, rx, tx, sess->prevCmd, &txSize);
    }
    // Only result 0 counts as pending. A command kept by result 2 finds its own PID in prevCmd on
    // its next run.
    sess->prevCmd = result != 0 ? pid : XCP_CMD_CURR_CMD;
    if (result & 1)
        cfg->pRxNext(s, XCP_RX_CMD_CHANNEL);
    if ((result & 2) && txSize > 0 && txSize <= cfg->maxCtoLen)
        cfg->pTxNext(s, XCP_TX_CRM_CHANNEL, txSize);

    // With a limit of 3, the first three passes of a pending command count up to 3 and the fourth
    // sends EV_CMD_PENDING and starts over. If no event buffer is free the counter stays at the
    // limit, so the next pass of the same command tries again.
    if (sess->timeoutCounter < cfg->eventPendingTimeout) {
        sess->timeoutCounter++;
    } else {
        Xcp_Packet_t *ev = cfg->pGetTxBuf(s, XCP_TX_EVENT_CHANNEL);
        if (ev != nullptr) {
            ev->pid = XCP_PID_EV;
            ev->data[0] = XCP_EV_CMD_PENDING;
            cfg->pTxNext(s, XCP_TX_EVENT_CHANNEL, 2);
            sess->timeoutCounter = 0;
        }
    }
}

// Finishes a positive response whose other bytes the handler has filled in. The length includes
// the PID, so a bare acknowledgement is 1.
uint32 answer(Xcp_Packet_t *pTx, uint32 len, uint32 *pTxPacketSize)
{
    pTx->pid = XCP_PID_RES;
    *pTxPacketSize = len;
    return 3;
}

// Store-calibration request over the segments in order.
uint32 storeCalReq(uint32 sessionId, Xcp_Packet_t *pTx, uint32 prevCmd, uint32 *pTxPacketSize)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    // Each run walks the segments from 0 again. On a repeat, selected segments ahead of the one
    // marked FREEZE_PENDING are already done and are skipped; once the marked one finishes, repeat
    // is cleared so that those behind it get started. Example: 0, 1 and 2 are selected and 1 was
    // busy; the next run skips 0, polls 1 and, if that has finished, starts 2.
    bool repeat = prevCmd == XCP_CMD_CURR_CMD;
    for (uint32 seg = 0; seg < cfg->numSegs; seg++) {
        Xcp_SegState_t *st = &cfg->pSegStates[seg];
        if (!(st->mode & XCP_SEGMODE_FREEZE))
            continue;
        Xcp_CalMemState r;
        if (st->mode & XCP_SEGMODE_FREEZE_PENDING) {
            r = XcpApp_CalMemGetRequestState();
            // Cleared before the outcome is judged: a busy result sets it again, and an error
            // leaves no mark behind to mislead a later request.
            st->mode &= (uint8)~XCP_SEGMODE_FREEZE_PENDING;
        } else if (repeat) {
            continue;  // done in an earlier run
        } else {
            sess->sessionStatus |= XCP_SESSION_STATE_STORE_CAL;
            const Xcp_SegCfg_t *sc = &cfg->pSegConfigs[seg];
            // A tool page outside the segment falls back to page 0, which keeps the index within
            // pPageConfigs.
            uint8 page = st->toolPage < sc->numPages ? st->toolPage : 0;
            r = XcpApp_CalSegFreeze((uint8)seg, sc->pPageConfigs[page].initSegment);
        }
        uint8 err;
        switch (r) {
        case CALMEM_FINISHED:
            repeat = false;
            continue;
        case CALMEM_BUSY:
            st->mode |= XCP_SEGMODE_FREEZE_PENDING;
            // No answer is written; the request stays in its buffer and STORE_CAL stays set until
            // a later run ends it.
            return 0;
        case CALMEM_REJECTED:
            err = XCP_ERR_CMD_BUSY;
            break;
        case CALMEM_SEGNOTVALID:
            err = XCP_ERR_SEGMENT_NOT_VALID;
            break;
        default:
            err = XCP_ERR_WRITE_PROTECTED;
            break;
        }
        // The first failure ends the whole request, and the segments after it are not started.
        sess->sessionStatus &= (uint8)~XCP_SESSION_STATE_STORE_CAL;
        return Xcp_ErrorResponse(pTx, err, pTxPacketSize);
    }
    // Also reached when no segment has the freeze mode set, which counts as success.
    sess->sessionStatus &= (uint8)~XCP_SESSION_STATE_STORE_CAL;
    return answer(pTx, 1, pTxPacketSize);
}

}  // namespace

BOOL Xcp_Lock(void)
{
    // The mutex does not exist before start-up, so the flag has to be tested before the mutex is
    // touched.
    if (!m_ready.load(std::memory_order_acquire))
        return FALSE;
    MutexLock(&m_lock);
    return TRUE;
}

// Call it only after an Xcp_Lock that returned TRUE; after FALSE there is no hold to give back.
void Xcp_Unlock(void) { MutexUnlock(&m_lock); }

uint32 Xcp_ErrorResponse(Xcp_Packet_t *pTxPacket, uint8 code, uint32 *pTxPacketSize)
{
    pTxPacket->pid = XCP_PID_ERR;
    pTxPacket->data[0] = code;
    *pTxPacketSize = 2;
    // The command is consumed too, so a refused command is not offered again.
    return 3;
}

void Xcp_Initialize(void)
{
    // A repeated start-up keeps the existing mutex, which other threads may be using, and resets
    // the tables while holding it.
    if (m_lock == nullptr)
        MutexCreate(&m_lock);
    MutexLock(&m_lock);
    for (uint32 s = 0; s < XCP_NUM_SESSIONS; s++) {
        const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[s];
        Xcp_MemZero(&Xcp_Sessions[s], sizeof(Xcp_Session_t));
        Xcp_MemZero(cfg->pOdtEntryAddrs, cfg->totOdtEntries * sizeof(Xcp_OdtEntryAddr_t));
        Xcp_MemZero(cfg->pOdtEntryCfgs, cfg->totOdtEntries * sizeof(Xcp_OdtEntryCfg_t));
        Xcp_MemZero(cfg->pDaqDynConfigs, cfg->maxDynDaqLists * sizeof(Xcp_DaqDynConfig_t));
        // Static and dynamic lists share this array, the dynamic ones behind the static ones.
        Xcp_MemZero(cfg->pDaqStates, (cfg->numStatDaqLists + cfg->maxDynDaqLists) * sizeof(Xcp_Daq_t));
        Xcp_MemZero(cfg->pSegStates, cfg->numSegs * sizeof(Xcp_SegState_t));
    }
    // Comes before the second loop, so that resetting the transport cannot undo what Xcp_DoResume
    // restores there.
    XcpCan_Initialize();
    for (uint32 s = 0; s < XCP_NUM_SESSIONS; s++) {
        const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[s];
        Xcp_Session_t *sess = &Xcp_Sessions[s];
        // The cleared value 0 would name a real list, so the invalid marker replaces it.
        sess->ctDaqListId = XCP_INVALID_DAQ_LIST;
        sess->ctResourceProtection = cfg->defResourceProtection;
        XcpApp_InitSeedKey();
        for (uint32 l = 0; l < cfg->numStatDaqLists; l++) {
            const Xcp_DaqCfg_t *dc = &cfg->pDaqConfigs[l];
            // A static list without the DAQ property starts with the direction bit set, which in
            // XCP means stimulation, from master to slave.
            cfg->pDaqStates[l].daqListMode = (dc->properties & XCP_DAQLISTPROPERTY_DAQ) ? 0 : XCP_DAQLISTMODE_DIRECTION;
            cfg->pDaqStates[l].daqEvent = dc->defaultEvent;
        }
        if (cfg->nvStartIdx != XCP_NO_NVMEM)
            Xcp_DoResume(s, cfg, sess);
    }
    // Stored last and with release order: a thread that reads true in Xcp_Lock also sees the mutex
    // and the filled tables.
    m_ready.store(true, std::memory_order_release);
    MutexUnlock(&m_lock);
}

void Xcp_CmdProcessor(void)
{
    if (!Xcp_Lock())
        return;
    for (uint32 s = 0; s < XCP_NUM_SESSIONS; s++)
        processSession(s);
    Xcp_Unlock();
}

void Xcp_DoDisconnect(uint32 sessionId, Xcp_Session_t *pSession)
{
    // The application is told first, while the session still counts as connected and its DAQ lists
    // have not yet been freed.
    XcpApp_OnDisconnect(sessionId);
    Xcp_FreeDaq(sessionId);
    pSession->sessionStatus = 0;
    pSession->isConnected = 0;
    pSession->ctDaqListId = XCP_INVALID_DAQ_LIST;
    pSession->downloadRemainBytes = 0;
    // Protection returns to the configured default and a half-done seed or key exchange is
    // dropped, so the next connection has to unlock again.
    pSession->ctResourceProtection = Xcp_SessionConfigs[sessionId].defResourceProtection;
    pSession->unlockResource = 0;
    pSession->seedRemainBytes = 0;
    pSession->seedOrKey = nullptr;
    pSession->keyRemainBytes = 0;
    pSession->sessionCfgId = 0;
}

// Fills the table slots of commands that are not offered, and also answers PIDs below the table
// and transport-layer commands of a session without a handler for them.
XCP_CMD_HANDLER(Xcp_CmdUnknown)
{
    (void)sessionId;
    (void)pRxPacket;
    (void)prevCmd;
    return Xcp_ErrorResponse(pTxPacket, XCP_ERR_CMD_UNKNOWN, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdConnect)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    if (pRxPacket->data[0] == 1)
        XcpApp_OnUserDefinedCxn(sessionId);
    else
        XcpApp_OnNormalCxn(sessionId);
    // Names the resources that exist, locked or not; the protection itself is reported by
    // GET_STATUS.
    tx[1] = XCP_RESOURCE_CAL_PAG | XCP_RESOURCE_DAQ | XCP_RESOURCE_PGM;
    tx[2] = 0xC0;  // optional commands, slave block mode, Intel order, byte granularity
    tx[3] = cfg->maxCtoLen;
    Xcp_PutU16(&tx[4], cfg->maxDtoLen);
    tx[6] = 1;  // protocol layer version
    tx[7] = 1;  // transport layer version
    // From now on processSession lets the other commands through.
    Xcp_Sessions[sessionId].isConnected = 1;
    return answer(pTxPacket, 8, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdDisconnect)
{
    (void)pRxPacket;
    (void)prevCmd;
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    // The refusal comes before any change, so the session stays connected and keeps its DAQ lists.
    if (sess->sessionStatus & XCP_SESSION_STATE_PGM)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_PGM_ACTIVE, pTxPacketSize);
    // The answer still goes out, because processSession does not test isConnected again after the
    // handler.
    Xcp_DoDisconnect(sessionId, sess);
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetStatus)
{
    (void)pRxPacket;
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    // The running bit is rebuilt from the list states on each request, so a list that has stopped
    // since the last one no longer shows.
    sess->sessionStatus &= (uint8)~XCP_SESSION_STATE_DAQ_RUNNING;
    for (uint32 l = 0; l < (uint32)cfg->numStatDaqLists + sess->numDynDaqLists; l++)
        if (cfg->pDaqStates[l].daqListMode & XCP_DAQLISTMODE_RUNNING)
            sess->sessionStatus |= XCP_SESSION_STATE_DAQ_RUNNING;
    // 0xCD lets through store-cal, store-DAQ, clear-DAQ, running and resume, and holds back the
    // PGM bit 0x10.
    tx[1] = sess->sessionStatus & 0xCD;
    tx[2] = sess->ctResourceProtection;
    tx[3] = 0;
    Xcp_PutU16(&tx[4], sess->sessionCfgId);
    return answer(pTxPacket, 6, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdSynch)
{
    (void)sessionId;
    (void)pRxPacket;
    (void)prevCmd;
    // In XCP the expected reply to SYNCH is an error packet with this code, so this is the success
    // case.
    return Xcp_ErrorResponse(pTxPacket, XCP_ERR_CMD_SYNCH, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetCommModeInfo)
{
    (void)sessionId;
    (void)pRxPacket;
    (void)prevCmd;
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    tx[1] = 0;
    tx[2] = 0x01;  // master block mode
    tx[3] = 0;
    tx[4] = 255;  // MAX_BS
    // MIN_ST counts in units of 100 microseconds, so 100 asks the master for 10 ms between the
    // packets of a block.
    tx[5] = 100;  // MIN_ST
    tx[6] = 0;    // QUEUE_SIZE
    tx[7] = 0x10;  // driver version
    return answer(pTxPacket, 8, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetId)
{
    (void)prevCmd;
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    const Xcp_SlaveId_t *ids = &Xcp_SlaveIds[sessionId];
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    // The answer carries only a length; the tool then reads that many bytes from the MTA set here.
    // An unlisted type reports length 0 and leaves the MTA where it was.
    uint32 len = 0;
    switch (pRxPacket->data[0]) {
    case 0:
        sess->mta = ids->idString;
        len = ids->idStringLen;
        break;
    case 1:
        sess->mta = ids->asamMC2String;
        len = ids->asamMC2StringLen;
        break;
    case 0x80:
        sess->mta = Xcp_IdTableRevPtr;
        // Address 0 means the item is not configured, and length 0 then tells the tool there is
        // nothing to fetch.
        len = Xcp_IdTableRevPtr != 0 ? 2 : 0;
        break;
    case 0x81:
        sess->mta = ids->hardwareType;
        len = ids->hardwareType != 0 ? 4 : 0;
        break;
    case 0x82:
        sess->mta = ids->ecuAddr;
        len = ids->ecuAddr != 0 ? 4 : 0;
        break;
    default:
        break;
    }
    tx[1] = 0;  // to be uploaded
    tx[2] = 0;
    tx[3] = 0;
    Xcp_PutU32(&tx[4], len);
    return answer(pTxPacket, 8, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdSetRequest)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 mode = rx[1];
    if (mode & XCP_SETREQ_STORE_CAL_REQ) {
        // Storing calibration data can stay pending over several runs, while the DAQ requests
        // below are answered in one. A mix of both is refused before either starts.
        if (mode & (XCP_SETREQ_STORE_DAQ_REQ | XCP_SETREQ_CLEAR_DAQ_REQ))
            return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
        return storeCalReq(sessionId, pTxPacket, prevCmd, pTxPacketSize);
    }
    if (cfg->nvStartIdx == XCP_NO_NVMEM)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    // With both bits set (0x0C) the clear is called ahead of the store; the other way round, a
    // clear would follow the fresh store.
    if (mode & XCP_SETREQ_CLEAR_DAQ_REQ)
        Xcp_ClearDaqReq(sessionId);
    // The configuration id is in bytes 2 and 3, which the required length of 4 guarantees.
    if (mode & XCP_SETREQ_STORE_DAQ_REQ)
        Xcp_StoreDaqReq(sessionId, Xcp_GetU16(&rx[2]));
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdTransportLayer)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    // A transport without commands of its own leaves this pointer null.
    if (cfg->pCmdProc == nullptr)
        return Xcp_CmdUnknown(sessionId, pRxPacket, pTxPacket, prevCmd, pTxPacketSize);
    // The transport's handler follows the same result convention, so its value goes back to
    // processSession unchanged.
    return cfg->pCmdProc(sessionId, pRxPacket, pTxPacket, prevCmd, pTxPacketSize);
}
