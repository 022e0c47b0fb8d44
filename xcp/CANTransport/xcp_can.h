// XCP on CAN transport: channels of frame buffers kept as rings, the
// intake of received frames, the queueing and ordering of frames to send,
// and the transport-layer commands GET_SLAVE_ID, GET_DAQ_ID, SET_DAQ_ID.
//
// One CAN frame is one packet: the data bytes are the packet, the data
// length its length. Identifiers carry bit 31 for an extended identifier.
#pragma once

#include "XcpDriver/xcp.h"

#define XCPCAN_INVALID_MSGID 0xFFFFFFFFu
#define XCPCAN_EXTENDED_MSGID 0x80000000u
#define XCPCAN_NO_MSGOBJ 0xFF
#define XCPCAN_NUM_MSGOBJS 2

#define XCPCAN_CMD_GET_SLAVE_ID 0xFF
#define XCPCAN_CMD_GET_DAQ_ID 0xFE
#define XCPCAN_CMD_SET_DAQ_ID 0xFD

// Buffer states. Queued and being sent carry the packet length in the high
// nibble, received the frame length.
#define XCPCAN_BUF_FREE 0
#define XCPCAN_BUF_FILLING 1
#define XCPCAN_BUF_QUEUED 2
#define XCPCAN_BUF_SENDING 3
#define XCPCAN_BUF_RECEIVED 4

typedef Xcp_Packet_t XcpCan_QueueBuf_t;
typedef uint8 XcpCan_QueueBufProps_t;
typedef uint8 XcpCan_MsgObjId_t;
typedef uint32 XcpCan_DynDaqMsgId_t;

typedef struct {
    uint32 ctXcpPos;  // protocol side: next to fill (transmit) or to read (receive)
    uint32 ctCanPos;  // CAN side: next to send, or to fill from CAN
} XcpCan_QueuePos_t;

typedef struct {
    uint32 idxStart;  // first buffer
    uint32 idxEnd;    // last buffer, inclusive
    uint32 msgId;     // XCPCAN_INVALID_MSGID: the response channel's
    XcpCan_MsgObjId_t msgObjId;
} XcpCan_ChannelCfg_t;

typedef struct {
    uint8 echoRequested;
} XcpCan_Session_t;

typedef struct {
    const XcpCan_ChannelCfg_t *pChannelCfgs;
    XcpCan_QueuePos_t *pQueuePositions;
    XcpCan_QueueBuf_t *pQueueBuffers;
    XcpCan_QueueBufProps_t *pQueueBufferStates;
    XcpCan_DynDaqMsgId_t *pDynDaqMsgIds;
    uint32 broadcastMsgId;
    uint16 numChannels;
    uint16 firstRxStimChannel;
    uint16 lastTxChannel;
} XcpCan_SessionCfg_t;

// Frames handed to the send hook and not yet confirmed, per message object.
extern uint32 XcpCan_TxPendingOnMsgObj[XCPCAN_NUM_MSGOBJS];

void XcpCan_Initialize(void);

Xcp_Packet_t *XcpCan_GetRxBuf(uint32 sessionId, uint32 channel);
Xcp_Packet_t *XcpCan_PeekRxBuf(uint32 sessionId, uint32 channel, uint32 peekIdx);
uint32 XcpCan_GetRxLen(uint32 sessionId, uint32 channel);
void XcpCan_RxNext(uint32 sessionId, uint32 channel);
Xcp_Packet_t *XcpCan_GetTxBuf(uint32 sessionId, uint32 channel);
void XcpCan_TxNext(uint32 sessionId, uint32 channel, uint32 bufferLen);
uint32 XcpCan_CmdProc(uint32 sessionId, Xcp_Packet_t *pRxPacket, Xcp_Packet_t *pTxPacket, uint32 prevCmd,
                      uint32 *pTxPacketSize);
void XcpCan_ResetDaqList(uint32 sessionId, uint32 daqList);
uint32 XcpCan_PrepareResume(uint32 sessionId, uint32 daqList, uint32 nvIdx);
uint32 XcpCan_DoResume(uint32 sessionId, uint32 daqList, uint32 nvIdx);

// Entry from CAN: one received frame. Frames of length 0 or above 8 are
// dropped.
void XcpCan_RxCallback(uint32 msgId, uint8 msgLen, uint8 *pMsgData);
// Entry from the send hook: a frame of that message object has gone.
void XcpCan_TxCallback(XcpCan_MsgObjId_t msgObjId);

// TRUE for a standard identifier (nothing above bit 10) or an extended one
// (bit 31 set, bits 29 and 30 clear).
BOOL Xcp_CheckCanId(uint32 canMsgId);

// The application's send hook: one frame on CAN port 0; it confirms with
// XcpCan_TxCallback(msgObjId) before it returns.
void XcpApp_CanTransmit(XcpCan_MsgObjId_t msgObjId, uint32 msgId, uint8 numBytes, uint8 *pBytes);
