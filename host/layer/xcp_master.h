// An XCP master on CAN, through the socketcand server of the CAN stand-in
// (UNIT_CAN_SERVER): commands go out on 0x200, everything the slave sends
// comes in on 0x300. Written from ASAM XCP 1.0 (CAN transport): one
// command outstanding at a time, responses 0xFF, errors 0xFE, events 0xFD
// (EV_CMD_PENDING restarts the wait), service requests 0xFC; packets with
// a PID below 0xFC are DAQ packets and are queued for the caller.
// Used by `unitsim xcp` and the tests.
//
// XCP on CAN numbers no answers: a command an earlier master left
// unanswered (the unit held up, the master gone at its time-out) is
// answered late, ahead of the next session's. So a session starts by
// dropping what still comes, connects, and sends SYNCH until one is
// answered with nothing before its ERR_CMD_SYNCH (what came before is
// earlier commands' and is dropped); the CONNECT after it is answered in
// turn. A step takes only an answer of
// its command's length (the unit pads no frame); another one is an earlier
// command's: the master resynchronises with SYNCH and the step fails,
// saying so. An ERR_CMD_SYNCH to any other command is a SYNCH's, dropped.
#pragma once

#include <cstddef>

#include "host/layer/socketcand_client.h"
#include "platform_types.h"
#include "xcp_target.h"

#define XCP_MASTER_CMD_ID 0x200
#define XCP_MASTER_RES_ID 0x300

// A DAQ packet as it came, with the server's time stamp.
struct XCP_DTO_T {
    U64 usecs;  // since the epoch
    U8 len;
    U8 data[8];
};

constexpr size_t XCP_MASTER_DTO_QUEUE = 8192;

struct XCP_MASTER_T {
    int fd;
    SOCKETCAND_RX_T rx;
    U32 timeoutMs;  // of one command
    XCP_DTO_T dto[XCP_MASTER_DTO_QUEUE];
    size_t dtoHead, dtoCount;
    U32 dtoDropped;  // arrived while the queue was full
    U32 pendingEvents;  // EV_CMD_PENDING seen
    U8 lastError;       // code of the last error packet, 0 after a response
    char where[96];     // "can0 of the CAN server HOST:PORT", for messages
};

// Why a step failed, for people.
struct XCP_ERR_T {
    char text[200];
};

// ASAM name of an error code ("ERR_ACCESS_LOCKED"), "ERR_0x.." for others.
const char *XcpErrorName(U8 code);

BOOL XcpMasterOpen(XCP_MASTER_T *m, const char *bus, U32 timeoutMs);
void XcpMasterClose(XCP_MASTER_T *m);

// One frame of len bytes on the command identifier.
BOOL XcpMasterSend(XCP_MASTER_T *m, const U8 *cmd, U8 len);
// The next response or error packet within the time-out: its length, 0 at
// the time-out, -1 when the connection is lost.
int XcpMasterReceive(XCP_MASTER_T *m, U8 *resp);
// Send, then receive.
int XcpMasterCommand(XCP_MASTER_T *m, const U8 *cmd, U8 len, U8 *resp);
// The next DAQ packet, waiting at most waitMs.
BOOL XcpMasterNextDto(XCP_MASTER_T *m, XCP_DTO_T *dto, U32 waitMs);

// Steps. Each is TRUE when the slave answered as wanted; FALSE with a
// message in err otherwise.
// Lets the answers of earlier commands settle and drops them, CONNECT,
// SYNCH, CONNECT: answer is the last CONNECT's.
BOOL XcpMasterConnect(XCP_MASTER_T *m, U8 answer[8], XCP_ERR_T *err);
BOOL XcpMasterDisconnect(XCP_MASTER_T *m, XCP_ERR_T *err);
BOOL XcpMasterStatus(XCP_MASTER_T *m, U8 *sessionStatus, U8 *protection, XCP_ERR_T *err);
// GET_SEED and UNLOCK with the secret of the resource; *protection is what
// is still locked afterwards.
BOOL XcpMasterUnlock(XCP_MASTER_T *m, U8 resource, const XCP_SECRETS_T *secrets, U8 *protection, XCP_ERR_T *err);
BOOL XcpMasterUpload(XCP_MASTER_T *m, U32 addr, U32 len, U8 *out, XCP_ERR_T *err);
BOOL XcpMasterDownload(XCP_MASTER_T *m, U32 addr, const U8 *data, U32 len, XCP_ERR_T *err);
BOOL XcpMasterChecksum(XCP_MASTER_T *m, U32 addr, U32 len, U8 *type, U32 *sum, XCP_ERR_T *err);

// DAQ lists, each on an event: ODTs of entries, ODT 0 with the slave's
// time stamp (and no entries when the first value does not fit beside it). A measurement runs up to XCP_MASTER_MAX_LISTS lists at once
// (the unit's three dynamic lists); list i of a measurement is DAQ list i.
#define XCP_MASTER_MAX_LISTS 3
#define XCP_MASTER_MAX_ODT 8
#define XCP_MASTER_MAX_ENTRIES 7
struct XCP_DAQ_ENTRY_T {
    U32 addr;
    U8 size;  // bytes; 1 for a bit entry
    U8 bit;   // 0..7, or 0xFF for a byte entry
};
struct XCP_DAQ_LIST_T {
    U8 event;
    U8 numOdt;
    U8 numEntries[XCP_MASTER_MAX_ODT];
    XCP_DAQ_ENTRY_T entries[XCP_MASTER_MAX_ODT][XCP_MASTER_MAX_ENTRIES];
};
// Bytes of an ODT's packet: PID, the 4-byte time stamp on ODT 0, entries.
U32 XcpDaqOdtBytes(const XCP_DAQ_LIST_T *list, U8 odt);
// Frees what was allocated, allocates lists 0 to count - 1 and fills them,
// sets each one's mode (time stamp) and event, selects them and starts them
// together (START_STOP_SYNCH), so their first samples come from the same
// events; firstPids[i] is the PID of list i's ODT 0.
BOOL XcpMasterDaqStartLists(XCP_MASTER_T *m, const XCP_DAQ_LIST_T *lists, U8 count, U8 *firstPids, XCP_ERR_T *err);
// One list, list 0.
BOOL XcpMasterDaqStart(XCP_MASTER_T *m, const XCP_DAQ_LIST_T *list, U8 *firstPid, XCP_ERR_T *err);
// Stops one list; the others keep running.
BOOL XcpMasterDaqStopList(XCP_MASTER_T *m, U8 list, XCP_ERR_T *err);
// Stops every list and frees them.
BOOL XcpMasterDaqStop(XCP_MASTER_T *m, XCP_ERR_T *err);
