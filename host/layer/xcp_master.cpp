#include "host/layer/xcp_master.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Answers of earlier commands one wait drops at most: an UPLOAD of 255
// bytes cut off is 37 of them.
constexpr U32 kMaxStaleAnswers = 64;
// SYNCHs one resynchronisation sends at most: one for each earlier SYNCH
// still waiting, and one more.
constexpr U32 kMaxSynchs = 8;
// Quiet on the XCP identifiers that counts as settled before a CONNECT:
// the unit answers a command within a few ms of its frame.
constexpr U32 kSettleQuietMs = 50;

U64 nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000 + (U64)ts.tv_nsec / 1000000;
}

void fail(XCP_ERR_T *err, const char *fmt, ...)
{
    if (err == nullptr)
        return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(err->text, sizeof err->text, fmt, ap);
    va_end(ap);
}

void putU32(U8 *p, U32 v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (U8)(v >> (8 * i));
}

U32 getU32(const U8 *p) { return (U32)p[0] | (U32)p[1] << 8 | (U32)p[2] << 16 | (U32)p[3] << 24; }

void queueDto(XCP_MASTER_T *m, const struct can_frame &cf, const CAN_TEXT_TIME_T &t)
{
    if (m->dtoCount == XCP_MASTER_DTO_QUEUE) {
        m->dtoDropped++;
        return;
    }
    XCP_DTO_T &d = m->dto[(m->dtoHead + m->dtoCount) % XCP_MASTER_DTO_QUEUE];
    d.usecs = t.secs * 1000000 + t.usecs;
    d.len = cf.can_dlc;
    memcpy(d.data, cf.data, sizeof d.data);
    m->dtoCount++;
}

// Takes the frames that arrive until a response or error packet comes
// (TRUE, in resp/len) or until the deadline (FALSE; *lost on a closed
// connection). DAQ packets go to the queue; with dtoOnly, the first one
// ends the wait too.
bool pump(XCP_MASTER_T *m, U64 deadline, U8 *resp, int *len, bool dtoOnly, bool *lost)
{
    *lost = false;
    for (;;) {
        SOCKETCAND_MSG_T msg;
        while (SocketcandRxNext(&m->rx, &msg)) {
            if (msg.kind != SOCKETCAND_FRAME)
                continue;
            const struct can_frame &cf = msg.frame;
            if ((cf.can_id & (CAN_EFF_FLAG | CAN_RTR_FLAG | CAN_ERR_FLAG)) != 0 ||
                (cf.can_id & CAN_SFF_MASK) != XCP_MASTER_RES_ID || cf.can_dlc == 0)
                continue;
            U8 pid = cf.data[0];
            if (pid == 0xFF || pid == 0xFE) {
                if (dtoOnly)
                    continue;  // a late answer of an abandoned command
                memcpy(resp, cf.data, cf.can_dlc);
                *len = cf.can_dlc;
                m->lastError = pid == 0xFE && cf.can_dlc > 1 ? cf.data[1] : 0;
                return true;
            }
            if (pid == 0xFD) {
                if (cf.can_dlc > 1 && cf.data[1] == 0x05) {
                    m->pendingEvents++;
                    deadline = nowMs() + m->timeoutMs;  // the slave asks for more time
                }
                continue;
            }
            if (pid == 0xFC)
                continue;
            queueDto(m, cf, msg.time);
            if (dtoOnly)
                return true;
        }
        U64 now = nowMs();
        if (now >= deadline)
            return false;
        ssize_t r = SocketcandRxFill(m->fd, &m->rx, (int)(deadline - now));
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) {
            *lost = true;
            return false;
        }
    }
}

bool isSynchAnswer(const U8 *resp, int n) { return n >= 2 && resp[0] == 0xFE && resp[1] == 0x00; }

// The answer to the command just sent: its length, 0 at the time-out, -1
// when the connection is lost. An ERR_CMD_SYNCH is the answer of an
// earlier SYNCH, never of another command: dropped.
int awaitAnswer(XCP_MASTER_T *m, U8 *resp)
{
    for (U32 dropped = 0;; dropped++) {
        int n = XcpMasterReceive(m, resp);
        if (n <= 0 || !isSynchAnswer(resp, n) || dropped == kMaxStaleAnswers)
            return n;
    }
}

// SYNCH until one is answered at once: the answers before an
// ERR_CMD_SYNCH are earlier commands' and are dropped, each one restarting
// the wait; an ERR_CMD_SYNCH after them may be an earlier SYNCH's, so
// another SYNCH follows. The ERR_CMD_SYNCHs still to come are dropped by
// the waits of the commands after it.
bool synch(XCP_MASTER_T *m, XCP_ERR_T *err)
{
    for (U32 round = 0; round < kMaxSynchs; round++) {
        U8 cmd[1] = {0xFC};
        if (!XcpMasterSend(m, cmd, 1)) {
            fail(err, "SYNCH: connection to the CAN server lost");
            return false;
        }
        U32 dropped = 0;
        for (;;) {
            U8 resp[8];
            int n = XcpMasterReceive(m, resp);
            if (n < 0) {
                fail(err, "SYNCH: connection to the CAN server lost");
                return false;
            }
            if (n == 0) {
                fail(err, "SYNCH: no answer within %u ms", m->timeoutMs);
                return false;
            }
            if (isSynchAnswer(resp, n))
                break;
            if (++dropped > kMaxStaleAnswers) {
                fail(err, "SYNCH: more than %u answers of earlier commands before its own", kMaxStaleAnswers);
                return false;
            }
        }
        if (dropped == 0)
            return true;
    }
    fail(err, "SYNCH: answers of earlier commands still came after %u SYNCHs", kMaxSynchs);
    return false;
}

// A positive answer that does not fit the command: an earlier command's,
// so this command's answer is still to come. Resynchronises; -1 with the
// reason in err.
int notItsAnswer(XCP_MASTER_T *m, const U8 *resp, int n, const char *due, const char *what, XCP_ERR_T *err)
{
    char bytes[3 * 8] = "";
    for (int i = 0, used = 0; i < n && i < 8; i++)
        used += snprintf(bytes + used, sizeof bytes - (size_t)used, i ? " %02X" : "%02X", resp[i]);
    XCP_ERR_T serr = {};
    const bool synched = synch(m, &serr);
    fail(err, "%s: an answer of %d byte%s (%s), not the %s due: an earlier command's; %s", what, n, n == 1 ? "" : "s",
         bytes, due, synched ? "resynchronised by SYNCH, stopped here" : serr.text);
    return -1;
}

// The answer n of the command what, which must be positive and, with want
// above 0, want bytes long: n, or -1 with the reason in err.
int checkAnswer(XCP_MASTER_T *m, int n, const U8 *resp, int want, const char *what, XCP_ERR_T *err)
{
    if (n < 0) {
        fail(err, "%s: connection to the CAN server lost", what);
        return -1;
    }
    if (n == 0) {
        fail(err, "%s: no answer within %u ms", what, m->timeoutMs);
        return -1;
    }
    if (resp[0] == 0xFE) {
        if (n >= 3 && resp[1] == 0x29)
            fail(err, "%s: %s (FE 29 %02X)", what, XcpErrorName(resp[1]), resp[2]);
        else
            fail(err, "%s: %s (FE %02X)", what, XcpErrorName(n > 1 ? resp[1] : 0xFF), n > 1 ? resp[1] : 0);
        return -1;
    }
    if (want > 0 && n != want) {
        char due[24];
        snprintf(due, sizeof due, "%d byte%s", want, want == 1 ? "" : "s");
        return notItsAnswer(m, resp, n, due, what, err);
    }
    return n;
}

// A command that must be answered positively with want bytes (any length
// with 0); the answer's length, -1 with the reason in err.
int command(XCP_MASTER_T *m, const U8 *cmd, U8 len, U8 *resp, int want, const char *what, XCP_ERR_T *err)
{
    if (!XcpMasterSend(m, cmd, len)) {
        fail(err, "%s: connection to the CAN server lost", what);
        return -1;
    }
    return checkAnswer(m, awaitAnswer(m, resp), resp, want, what, err);
}

// Drops what comes on the command and answer identifiers until neither has
// carried a command or an answer for kSettleQuietMs, for at most the
// time-out. DAQ packets do not hold it up: a list an earlier master left
// running sends them for ever.
void settle(XCP_MASTER_T *m)
{
    const U64 end = nowMs() + m->timeoutMs;
    U64 quietUntil = nowMs() + kSettleQuietMs;
    for (;;) {
        SOCKETCAND_MSG_T msg;
        while (SocketcandRxNext(&m->rx, &msg)) {
            const struct can_frame &cf = msg.frame;
            if (msg.kind != SOCKETCAND_FRAME || (cf.can_id & (CAN_EFF_FLAG | CAN_RTR_FLAG | CAN_ERR_FLAG)) != 0)
                continue;
            const canid_t id = cf.can_id & CAN_SFF_MASK;
            if (id == XCP_MASTER_CMD_ID || (id == XCP_MASTER_RES_ID && cf.can_dlc > 0 && cf.data[0] >= 0xFC))
                quietUntil = nowMs() + kSettleQuietMs;
        }
        const U64 now = nowMs(), until = quietUntil < end ? quietUntil : end;
        if (now >= until)
            return;
        ssize_t r = SocketcandRxFill(m->fd, &m->rx, (int)(until - now));
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR))
            return;  // the CONNECT says it
    }
}

bool setMta(XCP_MASTER_T *m, U32 addr, XCP_ERR_T *err)
{
    U8 resp[8];
    if (addr == 0) {
        // SET_MTA cannot give address 0 (0 is "no address" to this slave);
        // GET_ID of the ASAM-MC2 file name, which it does not have, leaves
        // the MTA at that name's address 0
        U8 cmd[2] = {0xFA, 0x01};
        if (command(m, cmd, sizeof cmd, resp, 8, "GET_ID", err) < 0)
            return false;
        if (getU32(&resp[4]) != 0) {
            fail(err, "GET_ID: an ASAM-MC2 file name of %u bytes, so no MTA at address 0", getU32(&resp[4]));
            return false;
        }
        return true;
    }
    U8 cmd[8] = {0xF6, 0, 0, 0};
    putU32(&cmd[4], addr);
    return command(m, cmd, sizeof cmd, resp, 1, "SET_MTA", err) > 0;
}

}  // namespace

const char *XcpErrorName(U8 code)
{
    static const struct {
        U8 code;
        const char *name;
    } kNames[] = {
        {0x00, "ERR_CMD_SYNCH"},        {0x10, "ERR_CMD_BUSY"},         {0x11, "ERR_DAQ_ACTIVE"},
        {0x12, "ERR_PGM_ACTIVE"},       {0x20, "ERR_CMD_UNKNOWN"},      {0x21, "ERR_CMD_SYNTAX"},
        {0x22, "ERR_OUT_OF_RANGE"},     {0x23, "ERR_WRITE_PROTECTED"},  {0x24, "ERR_ACCESS_DENIED"},
        {0x25, "ERR_ACCESS_LOCKED"},    {0x26, "ERR_PAGE_NOT_VALID"},   {0x27, "ERR_MODE_NOT_VALID"},
        {0x28, "ERR_SEGMENT_NOT_VALID"}, {0x29, "ERR_SEQUENCE"},        {0x2A, "ERR_DAQ_CONFIG"},
        {0x30, "ERR_MEMORY_OVERFLOW"},  {0x31, "ERR_GENERIC"},          {0x32, "ERR_VERIFY"},
    };
    for (const auto &n : kNames)
        if (n.code == code)
            return n.name;
    static char other[16];
    snprintf(other, sizeof other, "ERR_0x%02X", code);
    return other;
}

BOOL XcpMasterOpen(XCP_MASTER_T *m, const char *bus, U32 timeoutMs)
{
    m->dtoHead = m->dtoCount = 0;
    m->dtoDropped = m->pendingEvents = 0;
    m->lastError = 0;
    m->timeoutMs = timeoutMs;
    m->fd = SocketcandOpenBus(bus, TRUE, &m->rx, timeoutMs > 2000 ? timeoutMs : 2000);
    SOCKETCAND_ADDRESS_T server;
    char at[80] = "?";
    if (m->fd >= 0 && SocketcandServerAddress(&server))
        SocketcandFormatAddress(at, sizeof at, &server);
    snprintf(m->where, sizeof m->where, "%s of the CAN server %s", bus, at);
    return m->fd >= 0;
}

void XcpMasterClose(XCP_MASTER_T *m)
{
    if (m->fd >= 0)
        SocketcandFinish(m->fd, 1000);
    m->fd = -1;
}

BOOL XcpMasterSend(XCP_MASTER_T *m, const U8 *cmd, U8 len)
{
    struct can_frame cf = {};
    cf.can_id = XCP_MASTER_CMD_ID;
    cf.can_dlc = len > 8 ? 8 : len;
    memcpy(cf.data, cmd, cf.can_dlc);
    char text[SOCKETCAND_MAX_MESSAGE];
    size_t n = SocketcandFormatSend(text, sizeof text, &cf);
    return n > 0 && SocketcandWriteAll(m->fd, text, n);
}

int XcpMasterReceive(XCP_MASTER_T *m, U8 *resp)
{
    int len = 0;
    bool lost;
    if (pump(m, nowMs() + m->timeoutMs, resp, &len, false, &lost))
        return len;
    return lost ? -1 : 0;
}

int XcpMasterCommand(XCP_MASTER_T *m, const U8 *cmd, U8 len, U8 *resp)
{
    if (!XcpMasterSend(m, cmd, len))
        return -1;
    return XcpMasterReceive(m, resp);
}

BOOL XcpMasterNextDto(XCP_MASTER_T *m, XCP_DTO_T *dto, U32 waitMs)
{
    if (m->dtoCount == 0) {
        U8 resp[8];
        int len;
        bool lost;
        pump(m, nowMs() + waitMs, resp, &len, true, &lost);
        if (m->dtoCount == 0)
            return FALSE;
    }
    *dto = m->dto[m->dtoHead];
    m->dtoHead = (m->dtoHead + 1) % XCP_MASTER_DTO_QUEUE;
    m->dtoCount--;
    return TRUE;
}

BOOL XcpMasterConnect(XCP_MASTER_T *m, U8 answer[8], XCP_ERR_T *err)
{
    settle(m);
    // the first CONNECT connects, so that SYNCH is answered; its answer may
    // be an earlier command's
    U8 cmd[2] = {0xFF, 0x00};
    U8 resp[8] = {};
    if (!XcpMasterSend(m, cmd, sizeof cmd)) {
        fail(err, "CONNECT: connection to the CAN server lost");
        return FALSE;
    }
    const int n = awaitAnswer(m, resp);
    if (n < 0) {
        fail(err, "CONNECT: connection to the CAN server lost");
        return FALSE;
    }
    if (n == 0) {
        fail(err, "CONNECT: no answer within %u ms: is a unit running on %s (%s)?", m->timeoutMs, m->where,
             SOCKETCAND_SERVER_ENV);
        return FALSE;
    }
    if (!synch(m, err)) {
        if (resp[0] == 0xFE)  // refused: not connected, so no SYNCH answered
            checkAnswer(m, n, resp, 8, "CONNECT", err);
        return FALSE;
    }
    if (command(m, cmd, sizeof cmd, resp, 8, "CONNECT", err) < 0)
        return FALSE;
    memcpy(answer, resp, 8);
    return TRUE;
}

BOOL XcpMasterDisconnect(XCP_MASTER_T *m, XCP_ERR_T *err)
{
    U8 cmd[1] = {0xFE};
    U8 resp[8];
    return command(m, cmd, 1, resp, 1, "DISCONNECT", err) > 0;
}

BOOL XcpMasterStatus(XCP_MASTER_T *m, U8 *sessionStatus, U8 *protection, XCP_ERR_T *err)
{
    U8 cmd[1] = {0xFD};
    U8 resp[8];
    if (command(m, cmd, 1, resp, 6, "GET_STATUS", err) < 0)
        return FALSE;
    *sessionStatus = resp[1];
    *protection = resp[2];
    return TRUE;
}

BOOL XcpMasterUnlock(XCP_MASTER_T *m, U8 resource, const XCP_SECRETS_T *secrets, U8 *protection, XCP_ERR_T *err)
{
    U32 secret;
    if (!XcpSecretOf(secrets, resource, &secret)) {
        fail(err, "UNLOCK: no secret for resource 0x%02X in the secrets file", resource);
        return FALSE;
    }
    U8 seed[255];
    U32 seedLen = 0, total = 0;
    U8 resp[8];
    U8 cmd[8] = {0xF8, 0x00, resource};
    for (;;) {
        // a part: FF, the bytes of it and of what follows, up to 6 of them
        int n = command(m, cmd, 3, resp, 0, "GET_SEED", err);
        if (n < 0)
            return FALSE;
        const U32 left = n >= 2 ? resp[1] : 0;
        if (n < 2 || (U32)n != 2 + (left < 6 ? left : 6) || (seedLen > 0 && left != total - seedLen)) {
            char due[48];
            snprintf(due, sizeof due, seedLen > 0 ? "part of %u seed bytes" : "seed part", total - seedLen);
            notItsAnswer(m, resp, n, due, "GET_SEED", err);
            return FALSE;
        }
        if (seedLen == 0)
            total = left;
        if (total == 0) {  // not protected
            U8 status;
            return XcpMasterStatus(m, &status, protection, err);
        }
        memcpy(&seed[seedLen], &resp[2], (size_t)n - 2);
        seedLen += (U32)n - 2;
        if (seedLen >= total)
            break;
        cmd[1] = 0x01;  // the rest of the seed
    }
    U32 k = XcpVorlixKey(secret, seed, seedLen, resource);
    U8 key[4] = {(U8)(k >> 24), (U8)(k >> 16), (U8)(k >> 8), (U8)k};
    U8 unlock[6] = {0xF7, 4, key[0], key[1], key[2], key[3]};
    const int n = command(m, unlock, sizeof unlock, resp, 2, "UNLOCK", err);
    memset(key, 0, sizeof key);
    memset(unlock, 0, sizeof unlock);
    if (n < 0)
        return FALSE;
    *protection = resp[1];
    if (*protection & resource) {
        fail(err, "UNLOCK: resource 0x%02X still locked (protection 0x%02X)", resource, *protection);
        return FALSE;
    }
    return TRUE;
}

BOOL XcpMasterUpload(XCP_MASTER_T *m, U32 addr, U32 len, U8 *out, XCP_ERR_T *err)
{
    if (!setMta(m, addr, err))
        return FALSE;
    for (U32 done = 0; done < len;) {
        const U32 count = len - done > 255 ? 255 : len - done;
        U8 cmd[2] = {0xF5, (U8)count};
        if (!XcpMasterSend(m, cmd, 2)) {
            fail(err, "UPLOAD: connection to the CAN server lost");
            return FALSE;
        }
        // slave block mode: answers of up to 7 bytes follow one another
        for (U32 got = 0; got < count;) {
            const U32 part = count - got > 7 ? 7 : count - got;
            U8 resp[8];
            char what[32];
            snprintf(what, sizeof what, "UPLOAD at 0x%X", addr + done + got);
            if (checkAnswer(m, awaitAnswer(m, resp), resp, (int)part + 1, what, err) < 0)
                return FALSE;
            memcpy(&out[done + got], &resp[1], part);
            got += part;
        }
        done += count;
    }
    return TRUE;
}

BOOL XcpMasterDownload(XCP_MASTER_T *m, U32 addr, const U8 *data, U32 len, XCP_ERR_T *err)
{
    if (!setMta(m, addr, err))
        return FALSE;
    for (U32 done = 0; done < len;) {
        U32 n = len - done > 6 ? 6 : len - done;
        U8 cmd[8] = {0xF0, (U8)n};
        memcpy(&cmd[2], &data[done], n);
        U8 resp[8];
        char what[32];
        snprintf(what, sizeof what, "DOWNLOAD at 0x%X", addr + done);
        if (command(m, cmd, (U8)(2 + n), resp, 1, what, err) < 0)
            return FALSE;
        done += n;
    }
    return TRUE;
}

BOOL XcpMasterChecksum(XCP_MASTER_T *m, U32 addr, U32 len, U8 *type, U32 *sum, XCP_ERR_T *err)
{
    if (!setMta(m, addr, err))
        return FALSE;
    U8 cmd[8] = {0xF3, 0, 0, 0};
    putU32(&cmd[4], len);
    U8 resp[8];
    if (command(m, cmd, sizeof cmd, resp, 8, "BUILD_CHECKSUM", err) < 0)
        return FALSE;
    *type = resp[1];
    *sum = getU32(&resp[4]);
    return TRUE;
}

U32 XcpDaqOdtBytes(const XCP_DAQ_LIST_T *list, U8 odt)
{
    U32 n = odt == 0 ? 5 : 1;
    for (U8 e = 0; e < list->numEntries[odt]; e++)
        n += list->entries[odt][e].size;
    return n;
}

BOOL XcpMasterDaqStartLists(XCP_MASTER_T *m, const XCP_DAQ_LIST_T *lists, U8 count, U8 *firstPids, XCP_ERR_T *err)
{
    if (count == 0 || count > XCP_MASTER_MAX_LISTS) {
        fail(err, "DAQ: 1 to %d lists, not %u", XCP_MASTER_MAX_LISTS, count);
        return FALSE;
    }
    U8 resp[8];
    U8 freeDaq[1] = {0xD6};
    if (command(m, freeDaq, 1, resp, 1, "FREE_DAQ", err) < 0)
        return FALSE;
    U8 allocDaq[4] = {0xD5, 0, count, 0};
    if (command(m, allocDaq, 4, resp, 1, "ALLOC_DAQ", err) < 0)
        return FALSE;
    // every list's ODTs before any entries: the slave allocates in that order
    for (U8 l = 0; l < count; l++) {
        U8 allocOdt[5] = {0xD4, 0, l, 0, lists[l].numOdt};
        if (command(m, allocOdt, 5, resp, 1, "ALLOC_ODT", err) < 0)
            return FALSE;
    }
    for (U8 l = 0; l < count; l++)
        for (U8 k = 0; k < lists[l].numOdt; k++) {
            U8 allocEntry[6] = {0xD3, 0, l, 0, k, lists[l].numEntries[k]};
            if (command(m, allocEntry, 6, resp, 1, "ALLOC_ODT_ENTRY", err) < 0)
                return FALSE;
        }
    for (U8 l = 0; l < count; l++) {
        const XCP_DAQ_LIST_T *list = &lists[l];
        for (U8 k = 0; k < list->numOdt; k++) {
            if (list->numEntries[k] == 0)
                continue;  // ODT 0 with the time stamp alone: nothing to point at
            U8 ptr[6] = {0xE2, 0, l, 0, k, 0};
            if (command(m, ptr, 6, resp, 1, "SET_DAQ_PTR", err) < 0)
                return FALSE;
            for (U8 e = 0; e < list->numEntries[k]; e++) {
                const XCP_DAQ_ENTRY_T &en = list->entries[k][e];
                U8 write[8] = {0xE1, en.bit, en.size, 0};
                putU32(&write[4], en.addr);
                char what[32];
                snprintf(what, sizeof what, "WRITE_DAQ of 0x%X", en.addr);
                if (command(m, write, 8, resp, 1, what, err) < 0)
                    return FALSE;
            }
        }
        U8 mode[8] = {0xE0, 0x10, l, 0, list->event, 0, 1, 0};  // time stamp, prescaler 1, priority 0
        if (command(m, mode, 8, resp, 1, "SET_DAQ_LIST_MODE", err) < 0)
            return FALSE;
    }
    for (U8 l = 0; l < count; l++) {
        U8 select[4] = {0xDE, 2, l, 0};
        if (command(m, select, 4, resp, 2, "START_STOP_DAQ_LIST", err) < 0)
            return FALSE;
        firstPids[l] = resp[1];
    }
    U8 start[2] = {0xDD, 1};
    return command(m, start, 2, resp, 1, "START_STOP_SYNCH", err) > 0;
}

BOOL XcpMasterDaqStart(XCP_MASTER_T *m, const XCP_DAQ_LIST_T *list, U8 *firstPid, XCP_ERR_T *err)
{
    return XcpMasterDaqStartLists(m, list, 1, firstPid, err);
}

BOOL XcpMasterDaqStopList(XCP_MASTER_T *m, U8 list, XCP_ERR_T *err)
{
    U8 resp[8];
    U8 stop[4] = {0xDE, 0, list, 0};
    return command(m, stop, 4, resp, 2, "START_STOP_DAQ_LIST", err) > 0;
}

BOOL XcpMasterDaqStop(XCP_MASTER_T *m, XCP_ERR_T *err)
{
    U8 resp[8];
    U8 stop[2] = {0xDD, 0};
    if (command(m, stop, 2, resp, 1, "START_STOP_SYNCH", err) < 0)
        return FALSE;
    U8 freeDaq[1] = {0xD6};
    return command(m, freeDaq, 1, resp, 1, "FREE_DAQ", err) > 0;
}
