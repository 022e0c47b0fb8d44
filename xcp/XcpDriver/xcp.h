// XCP 1.0 slave, protocol layer: session configuration and state, the
// command processor with its command table, the standard commands, and
// the lock that serialises every entry into the stack.
//
// Handler convention (every entry of Xcp_CmdList): the result's bit 0
// consumes the command packet, bit 1 sends the response of the length
// written to *pTxPacketSize. 3 is the common answer, 1 consumes without an
// answer, 2 answers and keeps the command for another run, 0 leaves it
// pending (offered again with prevCmd XCP_CMD_CURR_CMD).
#pragma once

#include "Common/xcp_common.h"

#define XCP_NUM_SESSIONS 1
#define XCP_NUM_EVENTS 3
#define XCP_MAX_ODT_PER_DAQ 8

// Channels of the transport: commands in, events out, responses out, and
// one per DAQ list from XCP_FIRST_DAQ_CHANNEL (channel = list + 3).
#define XCP_RX_CMD_CHANNEL 0
#define XCP_TX_EVENT_CHANNEL 1
#define XCP_TX_CRM_CHANNEL 2
#define XCP_FIRST_DAQ_CHANNEL 3

// Packet identifiers of the slave's packets
#define XCP_PID_RES 0xFF
#define XCP_PID_ERR 0xFE
#define XCP_PID_EV 0xFD
#define XCP_PID_SERV 0xFC

// Command PIDs
#define XCP_CMD_CONNECT 0xFF
#define XCP_CMD_DISCONNECT 0xFE
#define XCP_CMD_GET_STATUS 0xFD
#define XCP_CMD_SYNCH 0xFC
#define XCP_CMD_GET_COMM_MODE_INFO 0xFB
#define XCP_CMD_GET_ID 0xFA
#define XCP_CMD_SET_REQUEST 0xF9
#define XCP_CMD_GET_SEED 0xF8
#define XCP_CMD_UNLOCK 0xF7
#define XCP_CMD_SET_MTA 0xF6
#define XCP_CMD_UPLOAD 0xF5
#define XCP_CMD_SHORT_UPLOAD 0xF4
#define XCP_CMD_BUILD_CHECKSUM 0xF3
#define XCP_CMD_TRANSPORT_LAYER_CMD 0xF2
#define XCP_CMD_USER_CMD 0xF1
#define XCP_CMD_DOWNLOAD 0xF0
#define XCP_CMD_DOWNLOAD_NEXT 0xEF
#define XCP_CMD_DOWNLOAD_MAX 0xEE
#define XCP_CMD_SHORT_DOWNLOAD 0xED
#define XCP_CMD_MODIFY_BITS 0xEC
#define XCP_CMD_SET_CAL_PAGE 0xEB
#define XCP_CMD_GET_CAL_PAGE 0xEA
#define XCP_CMD_GET_PAG_PROCESSOR_INFO 0xE9
#define XCP_CMD_GET_SEGMENT_INFO 0xE8
#define XCP_CMD_GET_PAGE_INFO 0xE7
#define XCP_CMD_SET_SEGMENT_MODE 0xE6
#define XCP_CMD_GET_SEGMENT_MODE 0xE5
#define XCP_CMD_COPY_CAL_PAGE 0xE4
#define XCP_CMD_CLEAR_DAQ_LIST 0xE3
#define XCP_CMD_SET_DAQ_PTR 0xE2
#define XCP_CMD_WRITE_DAQ 0xE1
#define XCP_CMD_SET_DAQ_LIST_MODE 0xE0
#define XCP_CMD_GET_DAQ_LIST_MODE 0xDF
#define XCP_CMD_START_STOP_DAQ_LIST 0xDE
#define XCP_CMD_START_STOP_SYNCH 0xDD
#define XCP_CMD_GET_DAQ_CLOCK 0xDC
#define XCP_CMD_READ_DAQ 0xDB
#define XCP_CMD_GET_DAQ_PROCESSOR_INFO 0xDA
#define XCP_CMD_GET_DAQ_RESOLUTION_INFO 0xD9
#define XCP_CMD_GET_DAQ_LIST_INFO 0xD8
#define XCP_CMD_GET_DAQ_EVENT_INFO 0xD7
#define XCP_CMD_FREE_DAQ 0xD6
#define XCP_CMD_ALLOC_DAQ 0xD5
#define XCP_CMD_ALLOC_ODT 0xD4
#define XCP_CMD_ALLOC_ODT_ENTRY 0xD3
#define XCP_CMD_PROGRAM_START 0xD2
#define XCP_CMD_PROGRAM_CLEAR 0xD1
#define XCP_CMD_PROGRAM 0xD0
#define XCP_CMD_PROGRAM_RESET 0xCF
#define XCP_CMD_GET_PGM_PROCESSOR_INFO 0xCE
#define XCP_CMD_GET_SECTOR_INFO 0xCD
#define XCP_CMD_PROGRAM_PREPARE 0xCC
#define XCP_CMD_PROGRAM_FORMAT 0xCB
#define XCP_CMD_PROGRAM_NEXT 0xCA
#define XCP_CMD_PROGRAM_MAX 0xC9
#define XCP_CMD_PROGRAM_VERIFY 0xC8
#define XCP_LOWEST_CMD_PID 0xC8
#define XCP_NUM_CMDS (0xFF - XCP_LOWEST_CMD_PID + 1)

// prevCmd of a run that left its command pending
#define XCP_CMD_CURR_CMD 1

// Error codes
#define XCP_ERR_CMD_SYNCH 0x00
#define XCP_ERR_CMD_BUSY 0x10
#define XCP_ERR_DAQ_ACTIVE 0x11
#define XCP_ERR_PGM_ACTIVE 0x12
#define XCP_ERR_CMD_UNKNOWN 0x20
#define XCP_ERR_CMD_SYNTAX 0x21
#define XCP_ERR_OUT_OF_RANGE 0x22
#define XCP_ERR_WRITE_PROTECTED 0x23
#define XCP_ERR_ACCESS_DENIED 0x24
#define XCP_ERR_ACCESS_LOCKED 0x25
#define XCP_ERR_PAGE_NOT_VALID 0x26
#define XCP_ERR_MODE_NOT_VALID 0x27
#define XCP_ERR_SEGMENT_NOT_VALID 0x28
#define XCP_ERR_SEQUENCE 0x29
#define XCP_ERR_MEMORY_OVERFLOW 0x30
#define XCP_ERR_GENERIC 0x31

// Event codes
#define XCP_EV_RESUME_MODE 0x00
#define XCP_EV_CMD_PENDING 0x05

// Session status bits
#define XCP_SESSION_STATE_STORE_CAL 0x01
#define XCP_SESSION_STATE_STORE_DAQ 0x04
#define XCP_SESSION_STATE_CLEAR_DAQ 0x08
#define XCP_SESSION_STATE_PGM 0x10
#define XCP_SESSION_STATE_DAQ_RUNNING 0x40
#define XCP_SESSION_STATE_RESUME 0x80

// Resources
#define XCP_RESOURCE_CAL_PAG 0x01
#define XCP_RESOURCE_DAQ 0x04
#define XCP_RESOURCE_STIM 0x08
#define XCP_RESOURCE_PGM 0x10

// SET_REQUEST modes
#define XCP_SETREQ_STORE_CAL_REQ 0x01
#define XCP_SETREQ_STORE_DAQ_REQ 0x04
#define XCP_SETREQ_CLEAR_DAQ_REQ 0x08

// Segment modes
#define XCP_SEGMODE_FREEZE 0x01
#define XCP_SEGMODE_FREEZE_PENDING 0x80

// DAQ list properties and modes
#define XCP_DAQLISTPROPERTY_DAQ 0x01
#define XCP_DAQLISTPROPERTY_STIM 0x02
#define XCP_DAQLISTPROPERTY_EVENTFIXED 0x04
#define XCP_DAQLISTMODE_SELECTED 0x01
#define XCP_DAQLISTMODE_DIRECTION 0x02
#define XCP_DAQLISTMODE_TIMESTAMP 0x10
#define XCP_DAQLISTMODE_PIDOFF 0x20
#define XCP_DAQLISTMODE_RUNNING 0x40
#define XCP_DAQLISTMODE_RESUME 0x80

// ODT entry size byte: 1..8 bytes, or a bit entry
#define XCP_ODTENTRY_UNUSED 0x00
#define XCP_ODTENTRY_SINGLE_BIT 0x80

// Result flags of Xcp_Event and the DAQ and STIM processors
#define XCPEVENT_DAQ_OVERLOAD 0x01
#define XCPEVENT_DTO_OVERFILL 0x02
#define XCPEVENT_MISSING_DTO 0x04
#define XCPEVENT_DAQSTIM_EXECUTED 0x08

#define XCP_NVMEM_MAGIC_NUMBER 0xDEADBEEFu
#define XCP_NO_NVMEM 0xFFFFFFFFu
#define XCP_INVALID_DAQ_LIST 0xFFFF

typedef enum {
    XCP_CAN = 0,
    XCP_IP = 1,
} Xcp_TransportLayer_t;

typedef struct {
    Xcp_Addr_t mta;
    uint8 sessionStatus;
    uint8 ctResourceProtection;
    uint8 unlockResource;
    uint8 seedRemainBytes;
    uint8 *seedOrKey;  // pRemainSeed while the seed is sent, pKey while the key comes in
    uint8 keyRemainBytes;  // key bytes the key buffer still expects
    uint16 sessionCfgId;
    uint16 ctDaqListId;
    uint8 ctOdtId;
    uint8 ctOdtEntryId;
    uint8 isConnected;
    uint8 prevCmd;
    uint8 timeoutCounter;
    uint8 downloadRemainBytes;
    uint16 numDynDaqLists;
} Xcp_Session_t;

typedef uint32 Xcp_OdtEntryAddr_t;
typedef uint8 Xcp_OdtEntryCfg_t;

typedef struct {
    uint8 firstPid;
    uint8 numOdt;
    uint16 idxDaqStart;
    uint8 numOdtEntries;
    uint8 properties;
    uint16 defaultEvent;
} Xcp_DaqCfg_t;

typedef struct {
    uint8 numOdt;
    uint8 odtEntryNums[XCP_MAX_ODT_PER_DAQ];
} Xcp_DaqDynConfig_t;

typedef struct {
    uint8 daqListMode;
    uint8 maxOdtIdUsed;
    uint16 daqEvent;
} Xcp_Daq_t;

typedef struct {
    uint8 initSegment;
} Xcp_PageCfg_t;

typedef struct {
    const Xcp_PageCfg_t *pPageConfigs;
    uint8 numPages;
} Xcp_SegCfg_t;

typedef struct {
    uint8 mode;
    uint8 toolPage;
} Xcp_SegState_t;

typedef uint32 (*Xcp_CmdHandler_t)(uint32 sessionId, Xcp_Packet_t *pRxPacket, Xcp_Packet_t *pTxPacket,
                                   uint32 prevCmd, uint32 *pTxPacketSize);

// The transport's function table; every call takes the session first.
typedef Xcp_Packet_t *(*Xcp_GetBufFn_t)(uint32 sessionId, uint32 channel);
typedef Xcp_Packet_t *(*Xcp_PeekBufFn_t)(uint32 sessionId, uint32 channel, uint32 peekIdx);
typedef void (*Xcp_TxNextFn_t)(uint32 sessionId, uint32 channel, uint32 bufferLen);
typedef void (*Xcp_RxNextFn_t)(uint32 sessionId, uint32 channel);
typedef uint32 (*Xcp_GetRxLenFn_t)(uint32 sessionId, uint32 channel);
typedef uint32 (*Xcp_ResumeFn_t)(uint32 sessionId, uint32 daqList, uint32 nvIdx);
typedef void (*Xcp_ResetDaqListFn_t)(uint32 sessionId, uint32 daqList);

typedef struct {
    const void *pTransportCfg;
    void *pTransport;
    Xcp_GetBufFn_t pGetTxBuf;
    Xcp_GetBufFn_t pGetRxBuf;
    Xcp_PeekBufFn_t pPeekRxBuf;
    Xcp_TxNextFn_t pTxNext;
    Xcp_RxNextFn_t pRxNext;
    Xcp_CmdHandler_t pCmdProc;
    Xcp_ResumeFn_t pPrepareResume;
    Xcp_ResumeFn_t pDoResume;
    Xcp_ResetDaqListFn_t pResetDaqList;
    Xcp_GetRxLenFn_t pGetRxLen;  // length of the frame in the buffer pGetRxBuf gives
    Xcp_OdtEntryAddr_t *pOdtEntryAddrs;
    Xcp_OdtEntryCfg_t *pOdtEntryCfgs;
    const Xcp_DaqCfg_t *pDaqConfigs;
    Xcp_DaqDynConfig_t *pDaqDynConfigs;
    Xcp_Daq_t *pDaqStates;
    uint16 numStatDaqLists;
    uint16 maxDynDaqLists;
    uint32 totOdtEntries;
    uint16 maxDtoLen;
    uint8 maxCtoLen;
    uint8 defResourceProtection;
    uint8 eventPendingTimeout;
    uint8 numBytesTimestamp;
    uint8 maxOdtEntryLen;
    uint8 numSegs;
    const Xcp_SegCfg_t *pSegConfigs;
    Xcp_SegState_t *pSegStates;
    uint32 nvStartIdx;
    Xcp_TransportLayer_t transportLayerId;
} Xcp_SessionCfg_t;

// The identification of GET_ID: XCP addresses and lengths.
typedef struct {
    uint8 idStringLen;
    Xcp_Addr_t idString;
    Xcp_Addr_t hardwareType;
    Xcp_Addr_t ecuAddr;
    uint8 asamMC2StringLen;
    Xcp_Addr_t asamMC2String;
} Xcp_SlaveId_t;

// The application's configuration (one record per session) and its
// identification table.
extern const Xcp_SessionCfg_t Xcp_SessionConfigs[XCP_NUM_SESSIONS];
extern const Xcp_SlaveId_t Xcp_SlaveIds[XCP_NUM_SESSIONS];
extern const Xcp_Addr_t Xcp_IdTableRevPtr;

extern Xcp_Session_t Xcp_Sessions[XCP_NUM_SESSIONS];
extern const Xcp_CmdHandler_t Xcp_CmdList[XCP_NUM_CMDS];

// Start-up of the stack, once, before the CAN buses start. Also brings
// every table of the stack back to its start state.
void Xcp_Initialize(void);
// Processes at most one command packet per session.
void Xcp_CmdProcessor(void);
void Xcp_DoDisconnect(uint32 sessionId, Xcp_Session_t *pSession);
// The largest ODT entry the session takes: one that fits a DTO beside its
// PID, whatever the configured limit says, or its ODT could never be sent.
uint8 Xcp_LargestOdtEntry(const Xcp_SessionCfg_t *cfg);

// The stack's lock, recursive. FALSE (and nothing locked) before
// Xcp_Initialize: callers then do nothing.
BOOL Xcp_Lock(void);
void Xcp_Unlock(void);

// Fills an error response: 0xFE, code; length 2.
uint32 Xcp_ErrorResponse(Xcp_Packet_t *pTxPacket, uint8 code, uint32 *pTxPacketSize);

// Declares or defines a command handler of the convention above.
#define XCP_CMD_HANDLER(name)                                                                  \
    uint32 name(uint32 sessionId, Xcp_Packet_t *pRxPacket, Xcp_Packet_t *pTxPacket, uint32 prevCmd, \
                uint32 *pTxPacketSize)

XCP_CMD_HANDLER(Xcp_CmdUnknown);
XCP_CMD_HANDLER(Xcp_CmdConnect);
XCP_CMD_HANDLER(Xcp_CmdDisconnect);
XCP_CMD_HANDLER(Xcp_CmdGetStatus);
XCP_CMD_HANDLER(Xcp_CmdSynch);
XCP_CMD_HANDLER(Xcp_CmdGetCommModeInfo);
XCP_CMD_HANDLER(Xcp_CmdGetId);
XCP_CMD_HANDLER(Xcp_CmdSetRequest);
XCP_CMD_HANDLER(Xcp_CmdTransportLayer);
