/*
 * Moves XCP packets between the protocol layer and CAN frames through one ring of buffers per
 * channel. Each ring has two positions, ctXcpPos for the protocol side and ctCanPos for the CAN
 * side, and a state byte per buffer that holds the buffer's stage in the low nibble and its length
 * in the high one. To send, the protocol fills the buffer from XcpCan_GetTxBuf and queues it with
 * XcpCan_TxNext; XcpCan_TxCallback then starts the next waiting frame. Received frames enter in
 * XcpCan_RxCallback and stay until XcpCan_RxNext frees them. XcpCan_Initialize has to set up
 * positions and states first.
 */
#include "xcp_can.h"

#include "xcp_callbacks.h"

// Frames per message object that are queued or handed over but not yet confirmed. Channels and
// sessions can share an object; a count above zero makes XcpCan_TxNext leave the start to
// XcpCan_TxCallback.
uint32 XcpCan_TxPendingOnMsgObj[XCPCAN_NUM_MSGOBJS];

namespace {

// GET_SLAVE_ID: TRANSPORT_LAYER_CMD, sub-command, 'X', 'C', 'P', mode.
constexpr uint8 kSlaveIdLen = 6;

// The CAN transport of a session, null for another transport.
const XcpCan_SessionCfg_t *canCfg(uint32 sessionId)
{
    if (sessionId >= XCP_NUM_SESSIONS)
        return nullptr;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    if (cfg->transportLayerId != XCP_CAN)
        return nullptr;
    return (const XcpCan_SessionCfg_t *)cfg->pTransportCfg;
}

// Checks session, transport and channel together, so the callers may index the channel arrays once
// this returns non-null.
const XcpCan_SessionCfg_t *channelCfg(uint32 sessionId, uint32 channel)
{
    const XcpCan_SessionCfg_t *tc = canCfg(sessionId);
    if (tc == nullptr || channel >= tc->numChannels)
        return nullptr;
    return tc;
}

// idxEnd belongs to the ring: with buffers 4 to 7, position 7 is followed by 4.
uint32 nextPos(const XcpCan_ChannelCfg_t *ch, uint32 pos)
{
    return pos >= ch->idxEnd ? ch->idxStart : pos + 1;
}

// The identifier frames of a transmit channel go out on.
uint32 txMsgId(uint32 sessionId, const XcpCan_SessionCfg_t *tc, uint32 channel)
{
    // Looked up when the frame is sent, not when it is queued, so a changed identifier also
    // applies to frames already waiting. A dynamic identifier wins over the configured one, which
    // wins over that of the response channel.
    uint32 id = tc->pChannelCfgs[channel].msgId;
    if (id == XCPCAN_INVALID_MSGID)
        id = tc->pChannelCfgs[XCP_TX_CRM_CHANNEL].msgId;
    // The first comparison must stay in front: for a lower channel the unsigned subtraction would
    // wrap around.
    if (channel >= XCP_FIRST_DAQ_CHANNEL &&
        channel - XCP_FIRST_DAQ_CHANNEL < Xcp_SessionConfigs[sessionId].maxDynDaqLists) {
        uint32 dyn = tc->pDynDaqMsgIds[channel - XCP_FIRST_DAQ_CHANNEL];
        if (dyn != XCPCAN_INVALID_MSGID)
            id = dyn;
    }
    return id;
}

// Sends the head of a channel, marked as being sent, and frees it.
void doTransmit(uint32 sessionId, const XcpCan_SessionCfg_t *tc, uint32 channel)
{
    const XcpCan_ChannelCfg_t *ch = &tc->pChannelCfgs[channel];
    XcpCan_QueuePos_t *pos = &tc->pQueuePositions[channel];
    // The caller must have marked this buffer as being sent and counted it as pending.
    uint32 idx = pos->ctCanPos;
    uint8 len = tc->pQueueBufferStates[idx] >> 4;
    XcpApp_CanTransmit(ch->msgObjId, txMsgId(sessionId, tc, channel), len,
                       Xcp_PacketBytes(&tc->pQueueBuffers[idx]));
    // The buffer is cleared as soon as the transmit hook returns, so the hook must have taken the
    // data by then.
    Xcp_MemZero(&tc->pQueueBuffers[idx], sizeof(XcpCan_QueueBuf_t));
    tc->pQueueBufferStates[idx] = XCPCAN_BUF_FREE;
    pos->ctCanPos = nextPos(ch, idx);
}

// The length in the high nibble has to be masked off before states are compared.
bool isQueued(uint8 state) { return (state & 0x0F) == XCPCAN_BUF_QUEUED; }
bool isReceived(uint8 state) { return (state & 0x0F) == XCPCAN_BUF_RECEIVED; }

uint32 answer(Xcp_Packet_t *pTx, uint32 len, uint32 *pTxPacketSize)
{
    pTx->pid = XCP_PID_RES;
    *pTxPacketSize = len;
    return 3;
}

uint32 getSlaveId(uint32 sessionId, const XcpCan_SessionCfg_t *tc, const uint8 *rx, uint8 *tx,
                  uint32 *pTxPacketSize)
{
    XcpCan_Session_t *ts = (XcpCan_Session_t *)Xcp_SessionConfigs[sessionId].pTransport;
    uint8 mode = rx[5];
    // The inverted echo of mode 1 is given only after a mode 0 request. A request that doesn't fit
    // gets no response at all, hence the size of 0.
    if (rx[2] != 'X' || rx[3] != 'C' || rx[4] != 'P' || mode > 1 || (mode == 1 && ts->echoRequested == 0)) {
        *pTxPacketSize = 0;
        return 1;
    }
    tx[0] = XCP_PID_RES;
    // Mode 0 returns the three letters as received, mode 1 their complement: 'X', 0x58, comes back
    // as 0xA7.
    for (int i = 0; i < 3; i++)
        tx[1 + i] = mode == 0 ? rx[2 + i] : (uint8)~rx[2 + i];
    Xcp_PutU32(&tx[4], tc->pChannelCfgs[XCP_RX_CMD_CHANNEL].msgId);
    // Mode 0 sets the flag and mode 1 clears it, so each inverted echo needs a new mode 0 request.
    ts->echoRequested = mode ^ 1;
    *pTxPacketSize = 8;
    return 3;
}

uint32 getDaqId(uint32 sessionId, const XcpCan_SessionCfg_t *tc, const uint8 *rx, uint8 *tx,
                uint32 *pTxPacketSize)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    uint16 list = Xcp_GetU16(&rx[2]);
    // DAQ list 0 uses channel XCP_FIRST_DAQ_CHANNEL, so the list must fit both the DAQ lists and
    // the channel table.
    if (list >= cfg->maxDynDaqLists || XCP_FIRST_DAQ_CHANNEL + list >= tc->numChannels)
        return Xcp_ErrorResponse((Xcp_Packet_t *)tx, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    uint32 channel = XCP_FIRST_DAQ_CHANNEL + list;
    uint32 id = tc->pChannelCfgs[channel].msgId;
    tx[1] = 1;  // fixed
    // A list without an identifier of its own shares one: that of the command channel if its
    // direction bit is set, otherwise that of the response channel.
    if (id == XCPCAN_INVALID_MSGID) {
        bool stim = (cfg->pDaqStates[list].daqListMode & XCP_DAQLISTMODE_DIRECTION) != 0;
        id = tc->pChannelCfgs[stim ? XCP_RX_CMD_CHANNEL : XCP_TX_CRM_CHANNEL].msgId;
    } else if (cfg->maxDynDaqLists != 0) {
        tx[1] = 0;  // configurable
        if (tc->pDynDaqMsgIds[list] != XCPCAN_INVALID_MSGID)
            id = tc->pDynDaqMsgIds[list];
    }
    tx[0] = XCP_PID_RES;
    tx[2] = 0;
    tx[3] = 0;
    Xcp_PutU32(&tx[4], id);
    *pTxPacketSize = 8;
    return 3;
}

uint32 setDaqId(uint32 sessionId, const XcpCan_SessionCfg_t *tc, const uint8 *rx, Xcp_Packet_t *pTx,
                uint32 *pTxPacketSize)
{
    uint16 list = Xcp_GetU16(&rx[2]);
    uint32 id = Xcp_GetU32(&rx[4]);
    // The list must be allocated at present and also lie within the identifier table, whose size
    // is maxDynDaqLists.
    if (list < Xcp_Sessions[sessionId].numDynDaqLists && list < Xcp_SessionConfigs[sessionId].maxDynDaqLists &&
        Xcp_CheckCanId(id)) {
        tc->pDynDaqMsgIds[list] = id;
        return answer(pTx, 1, pTxPacketSize);
    }
    return Xcp_ErrorResponse(pTx, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
}

}  // namespace

void XcpCan_Initialize(void)
{
    for (uint32 s = 0; s < XCP_NUM_SESSIONS; s++) {
        const XcpCan_SessionCfg_t *tc = canCfg(s);
        if (tc == nullptr)
            continue;
        for (uint32 c = 0; c < tc->numChannels; c++) {
            const XcpCan_ChannelCfg_t *ch = &tc->pChannelCfgs[c];
            tc->pQueuePositions[c].ctXcpPos = ch->idxStart;
            tc->pQueuePositions[c].ctCanPos = ch->idxStart;
            // idxEnd is included here, as in nextPos.
            for (uint32 i = ch->idxStart; i <= ch->idxEnd; i++) {
                tc->pQueueBufferStates[i] = XCPCAN_BUF_FREE;
                Xcp_MemZero(&tc->pQueueBuffers[i], sizeof(XcpCan_QueueBuf_t));
            }
        }
        for (uint32 l = 0; l < Xcp_SessionConfigs[s].maxDynDaqLists; l++)
            tc->pDynDaqMsgIds[l] = XCPCAN_INVALID_MSGID;
        ((XcpCan_Session_t *)Xcp_SessionConfigs[s].pTransport)->echoRequested = 0;
    }
    // A count left over from before would make XcpCan_TxNext wait for a confirmation although
    // nothing is queued any more.
    for (uint32 &n : XcpCan_TxPendingOnMsgObj)
        n = 0;
}

// Doesn't consume the packet: repeated calls return the same buffer until XcpCan_RxNext is called.
Xcp_Packet_t *XcpCan_GetRxBuf(uint32 sessionId, uint32 channel)
{
    const XcpCan_SessionCfg_t *tc = channelCfg(sessionId, channel);
    if (tc == nullptr)
        return nullptr;
    uint32 idx = tc->pQueuePositions[channel].ctXcpPos;
    return isReceived(tc->pQueueBufferStates[idx]) ? &tc->pQueueBuffers[idx] : nullptr;
}

Xcp_Packet_t *XcpCan_PeekRxBuf(uint32 sessionId, uint32 channel, uint32 peekIdx)
{
    const XcpCan_SessionCfg_t *tc = channelCfg(sessionId, channel);
    if (tc == nullptr)
        return nullptr;
    const XcpCan_ChannelCfg_t *ch = &tc->pChannelCfgs[channel];
    uint32 ringSize = ch->idxEnd - ch->idxStart + 1;
    // Wraps relative to the ring's start: with buffers 4 to 7, ctXcpPos 6 and peekIdx 3, (2 + 3) %
    // 4 is 1, which gives buffer 5. A peekIdx of 0 is the packet XcpCan_GetRxBuf returns.
    uint32 idx = ch->idxStart + (tc->pQueuePositions[channel].ctXcpPos - ch->idxStart + peekIdx) % ringSize;
    return isReceived(tc->pQueueBufferStates[idx]) ? &tc->pQueueBuffers[idx] : nullptr;
}

uint32 XcpCan_GetRxLen(uint32 sessionId, uint32 channel)
{
    const XcpCan_SessionCfg_t *tc = channelCfg(sessionId, channel);
    if (tc == nullptr)
        return 0;
    uint8 state = tc->pQueueBufferStates[tc->pQueuePositions[channel].ctXcpPos];
    return isReceived(state) ? state >> 4 : 0;
}

void XcpCan_RxNext(uint32 sessionId, uint32 channel)
{
    const XcpCan_SessionCfg_t *tc = channelCfg(sessionId, channel);
    if (tc == nullptr)
        return;
    XcpCan_QueuePos_t *pos = &tc->pQueuePositions[channel];
    // On an empty ring the position must stay, or it would run ahead of the buffer
    // XcpCan_RxCallback fills next.
    if (!isReceived(tc->pQueueBufferStates[pos->ctXcpPos]))
        return;
    tc->pQueueBufferStates[pos->ctXcpPos] = XCPCAN_BUF_FREE;
    pos->ctXcpPos = nextPos(&tc->pChannelCfgs[channel], pos->ctXcpPos);
}

Xcp_Packet_t *XcpCan_GetTxBuf(uint32 sessionId, uint32 channel)
{
    const XcpCan_SessionCfg_t *tc = channelCfg(sessionId, channel);
    if (tc == nullptr)
        return nullptr;
    uint32 idx = tc->pQueuePositions[channel].ctXcpPos;
    uint8 state = tc->pQueueBufferStates[idx];
    // A buffer being filled is handed out again, so calling twice before XcpCan_TxNext loses no
    // slot. Any other state but free means the ring is full.
    if (state != XCPCAN_BUF_FREE && state != XCPCAN_BUF_FILLING)
        return nullptr;
    tc->pQueueBufferStates[idx] = XCPCAN_BUF_FILLING;
    return &tc->pQueueBuffers[idx];
}

void XcpCan_TxNext(uint32 sessionId, uint32 channel, uint32 bufferLen)
{
    const XcpCan_SessionCfg_t *tc = channelCfg(sessionId, channel);
    if (tc == nullptr)
        return;
    const XcpCan_ChannelCfg_t *ch = &tc->pChannelCfgs[channel];
    XcpCan_QueuePos_t *pos = &tc->pQueuePositions[channel];
    if (bufferLen > XCP_MAX_PACKET)
        bufferLen = XCP_MAX_PACKET;
    // A length of 8 is stored as 0x80 plus the state; doTransmit gets it back by shifting right by
    // 4.
    tc->pQueueBufferStates[pos->ctXcpPos] = (uint8)(bufferLen << 4 | XCPCAN_BUF_QUEUED);
    pos->ctXcpPos = nextPos(ch, pos->ctXcpPos);

    uint8 obj = ch->msgObjId;
    // Without a counter for the object, the frame is started at once below instead of waiting for
    // a confirmation.
    uint32 *pending = obj < XCPCAN_NUM_MSGOBJS ? &XcpCan_TxPendingOnMsgObj[obj] : nullptr;
    bool start = false;
    // The head may be an older frame of this channel than the one just queued; order within a
    // channel is kept.
    uint8 *head = &tc->pQueueBufferStates[pos->ctCanPos];
    if (isQueued(*head) && (pending == nullptr || *pending == 0)) {
        *head = (uint8)((*head & 0xF0) | XCPCAN_BUF_SENDING);
        start = true;
    }
    // Counted before doTransmit, so that a confirmation arriving during the transmit call finds
    // its frame in the count.
    if (pending)
        (*pending)++;
    if (start)
        doTransmit(sessionId, tc, channel);
}

void XcpCan_TxCallback(XcpCan_MsgObjId_t msgObjId)
{
    // The lock is tried last, so the early returns never leave it held.
    if (msgObjId >= XCPCAN_NUM_MSGOBJS || !Xcp_Lock())
        return;
    uint32 *pending = &XcpCan_TxPendingOnMsgObj[msgObjId];
    // Takes off the confirmed frame; what remains is waiting on this object.
    if (*pending > 0)
        (*pending)--;
    if (*pending > 0) {
        uint32 bestSession = 0, bestChannel = 0, bestId = 0;
        bool found = false;
        for (uint32 s = 0; s < XCP_NUM_SESSIONS; s++) {
            const XcpCan_SessionCfg_t *tc = canCfg(s);
            if (tc == nullptr)
                continue;
            for (uint32 c = 1; c <= tc->lastTxChannel && c < tc->numChannels; c++) {
                if (tc->pChannelCfgs[c].msgObjId != msgObjId)
                    continue;
                if (!isQueued(tc->pQueueBufferStates[tc->pQueuePositions[c].ctCanPos]))
                    continue;
                uint32 id = txMsgId(s, tc, c);
                // The lowest identifier goes first, as in CAN arbitration: 0x200 is sent before
                // 0x201. On a tie the first one found stays, so the lower session and then the
                // lower channel wins.
                if (!found || id < bestId) {
                    found = true;
                    bestSession = s;
                    bestChannel = c;
                    bestId = id;
                }
            }
        }
        // A count without any queued frame arises when XcpCan_ResetDaqList frees frames that were
        // already counted. It is then set to 0, or the object would look busy and XcpCan_TxNext
        // would not start a frame.
        if (found) {
            const XcpCan_SessionCfg_t *tc = canCfg(bestSession);
            uint8 *head = &tc->pQueueBufferStates[tc->pQueuePositions[bestChannel].ctCanPos];
            *head = (uint8)((*head & 0xF0) | XCPCAN_BUF_SENDING);
            doTransmit(bestSession, tc, bestChannel);
        } else {
            *pending = 0;
        }
    }
    Xcp_Unlock();
}

void XcpCan_RxCallback(uint32 msgId, uint8 msgLen, uint8 *pMsgData)
{
    if (msgLen == 0 || msgLen > XCP_MAX_PACKET || pMsgData == nullptr || !Xcp_Lock())
        return;
    // Each session on CAN checks the frame for itself and stores its own copy, so a full ring in
    // one doesn't keep it from the others.
    for (uint32 s = 0; s < XCP_NUM_SESSIONS; s++) {
        const XcpCan_SessionCfg_t *tc = canCfg(s);
        if (tc == nullptr)
            continue;
        int channel = -1;
        // a broadcast too short for GET_SLAVE_ID's fields is not taken at
        // all: nobody on the bus is owed an error answer for it
        if (msgId == tc->broadcastMsgId && msgLen >= kSlaveIdLen && pMsgData[0] == XCP_CMD_TRANSPORT_LAYER_CMD &&
            pMsgData[1] == XCPCAN_CMD_GET_SLAVE_ID) {
            channel = XCP_RX_CMD_CHANNEL;
        } else if (pMsgData[0] >= 0xC0 && msgId == tc->pChannelCfgs[XCP_RX_CMD_CHANNEL].msgId) {
            channel = XCP_RX_CMD_CHANNEL;
        } else {
            // Also reached by a frame on the command identifier whose first byte is below 0xC0, so
            // a STIM channel may share that identifier. The first matching channel takes the
            // frame.
            for (uint32 c = tc->firstRxStimChannel; c < tc->numChannels; c++) {
                if (tc->pChannelCfgs[c].msgId == msgId) {
                    channel = (int)c;
                    break;
                }
            }
        }
        if (channel < 0)
            continue;
        XcpCan_QueuePos_t *pos = &tc->pQueuePositions[channel];
        uint32 idx = pos->ctCanPos;
        if (tc->pQueueBufferStates[idx] != XCPCAN_BUF_FREE)
            continue;  // ring full: dropped
        uint8 *buf = Xcp_PacketBytes(&tc->pQueueBuffers[idx]);
        Xcp_MemCopy(buf, pMsgData, msgLen);
        // Clears the rest so that a handler reading past a short frame sees zeros, not bytes of an
        // earlier packet.
        Xcp_MemZero(buf + msgLen, XCP_MAX_PACKET - msgLen);
        // Set only once the data is complete, since this state is what makes XcpCan_GetRxBuf
        // return the buffer.
        tc->pQueueBufferStates[idx] = (uint8)(msgLen << 4 | XCPCAN_BUF_RECEIVED);
        pos->ctCanPos = nextPos(&tc->pChannelCfgs[channel], idx);
    }
    Xcp_Unlock();
}

uint32 XcpCan_CmdProc(uint32 sessionId, Xcp_Packet_t *pRxPacket, Xcp_Packet_t *pTxPacket, uint32 prevCmd,
                      uint32 *pTxPacketSize)
{
    (void)prevCmd;
    const XcpCan_SessionCfg_t *tc = canCfg(sessionId);
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    if (tc == nullptr)
        return Xcp_CmdUnknown(sessionId, pRxPacket, pTxPacket, prevCmd, pTxPacketSize);
    // The second byte holds the transport layer's sub-command.
    switch (rx[1]) {
    case XCPCAN_CMD_GET_SLAVE_ID:
        return getSlaveId(sessionId, tc, rx, tx, pTxPacketSize);
    case XCPCAN_CMD_GET_DAQ_ID:
        return getDaqId(sessionId, tc, rx, tx, pTxPacketSize);
    case XCPCAN_CMD_SET_DAQ_ID:
        return setDaqId(sessionId, tc, rx, pTxPacket, pTxPacketSize);
    default:
        return Xcp_CmdUnknown(sessionId, pRxPacket, pTxPacket, prevCmd, pTxPacketSize);
    }
}

void XcpCan_ResetDaqList(uint32 sessionId, uint32 daqList)
{
    uint32 channel = XCP_FIRST_DAQ_CHANNEL + daqList;
    const XcpCan_SessionCfg_t *tc = channelCfg(sessionId, channel);
    if (tc == nullptr)
        return;
    const XcpCan_ChannelCfg_t *ch = &tc->pChannelCfgs[channel];
    // Drops whatever the list still had queued without lowering the pending count of its message
    // object; XcpCan_TxCallback corrects that later.
    for (uint32 i = ch->idxStart; i <= ch->idxEnd; i++) {
        tc->pQueueBufferStates[i] = XCPCAN_BUF_FREE;
        Xcp_MemZero(&tc->pQueueBuffers[i], sizeof(XcpCan_QueueBuf_t));
    }
    tc->pQueuePositions[channel].ctXcpPos = ch->idxStart;
    tc->pQueuePositions[channel].ctCanPos = ch->idxStart;
    // From here on txMsgId uses the configured identifier again.
    if (Xcp_SessionConfigs[sessionId].maxDynDaqLists != 0 && daqList < Xcp_SessionConfigs[sessionId].maxDynDaqLists)
        tc->pDynDaqMsgIds[daqList] = XCPCAN_INVALID_MSGID;
}

// Returns the number of bytes stored at nvIdx, 0 if the session or list has no dynamic identifier
// to keep. XcpCan_DoResume must read the same 4 bytes in the same layout.
uint32 XcpCan_PrepareResume(uint32 sessionId, uint32 daqList, uint32 nvIdx)
{
    const XcpCan_SessionCfg_t *tc = canCfg(sessionId);
    if (tc == nullptr || daqList >= Xcp_SessionConfigs[sessionId].maxDynDaqLists)
        return 0;
    uint8 bytes[4];
    Xcp_MemCopy(bytes, &tc->pDynDaqMsgIds[daqList], 4);
    XcpApp_NvMemWrite(nvIdx, bytes, 4);
    return 4;
}

uint32 XcpCan_DoResume(uint32 sessionId, uint32 daqList, uint32 nvIdx)
{
    const XcpCan_SessionCfg_t *tc = canCfg(sessionId);
    if (tc == nullptr || daqList >= Xcp_SessionConfigs[sessionId].maxDynDaqLists)
        return 0;
    uint8 bytes[4];
    // Loaded with the current identifier first, so that it survives if the read leaves the bytes
    // untouched.
    Xcp_MemCopy(bytes, &tc->pDynDaqMsgIds[daqList], 4);
    XcpApp_NvMemRead(nvIdx, bytes, 4);
    Xcp_MemCopy(&tc->pDynDaqMsgIds[daqList], bytes, 4);
    return 4;
}

BOOL Xcp_CheckCanId(uint32 canMsgId)
{
    // An extended identifier has 29 bits, 0 to 28, so bits 29 and 30 must be clear. A standard one
    // has 11 bits: 0x7FF passes, 0x800 doesn't.
    if (canMsgId & XCPCAN_EXTENDED_MSGID)
        return (canMsgId & 0x60000000u) == 0;
    return (canMsgId & ~0x7FFu) == 0;
}
