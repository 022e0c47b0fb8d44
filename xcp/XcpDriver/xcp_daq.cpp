/*
 * Handles the DAQ and STIM side of an XCP slave: a master allocates and fills lists of memory
 * entries, and application events then copy that memory into packets, or packets into that memory.
 * Command handlers change the per-session list states, dynamic records and entry tables, and
 * Xcp_Event walks those same tables under the lock to run the list processors. Setup follows a
 * fixed order: free, allocate lists, allocate ODTs, allocate entries, set the pointer, write
 * entries, set the mode, start. Selected lists can also be stored in nonvolatile memory and
 * started again from there without a master.
 */
#include "xcp_daq.h"

#include "xcp_callbacks.h"

// Both structures go to nonvolatile memory as raw bytes and are read back the same way, so padding
// or a changed field would shift everything stored behind them.
static_assert(sizeof(Xcp_NvSession_t) == 12, "resume header layout");
static_assert(sizeof(Xcp_NvDaqState_t) == 6, "resume list state layout");

namespace {

// The length counts the PID byte, so a bare positive response has length 1 and a handler that
// fills bytes 1 to 7 passes 8.
uint32 answer(Xcp_Packet_t *pTx, uint32 len, uint32 *pTxPacketSize)
{
    pTx->pid = XCP_PID_RES;
    *pTxPacketSize = len;
    return 3;
}

// Static lists take the numbers from 0 and the dynamic ones follow. The total therefore moves with
// each ALLOC_DAQ and FREE_DAQ and must be computed afresh, not cached.
uint32 numLists(const Xcp_SessionCfg_t *cfg, const Xcp_Session_t *sess)
{
    return (uint32)cfg->numStatDaqLists + sess->numDynDaqLists;
}

bool validList(const Xcp_SessionCfg_t *cfg, const Xcp_Session_t *sess, uint32 list)
{
    return list < numLists(cfg, sess);
}

bool isDynamic(const Xcp_SessionCfg_t *cfg, uint32 list) { return list >= cfg->numStatDaqLists; }

// Records are numbered from the first dynamic list: with 2 static lists, list 5 uses record 3.
// Call it for dynamic lists only, as a static number would make the unsigned subtraction wrap.
Xcp_DaqDynConfig_t *dynOf(const Xcp_SessionCfg_t *cfg, uint32 list)
{
    return &cfg->pDaqDynConfigs[list - cfg->numStatDaqLists];
}

// ODTs of a list, and entries of one of its ODTs: as allocated for a
// dynamic list, as configured for a static one.
uint32 odtCount(const Xcp_SessionCfg_t *cfg, uint32 list)
{
    return isDynamic(cfg, list) ? dynOf(cfg, list)->numOdt : cfg->pDaqConfigs[list].numOdt;
}

// The ODT check on the dynamic branch keeps the index inside odtEntryNums; an ODT beyond the
// record counts as having no entries.
uint32 entryCount(const Xcp_SessionCfg_t *cfg, uint32 list, uint32 odt)
{
    if (!isDynamic(cfg, list))
        return cfg->pDaqConfigs[list].numOdtEntries;
    return odt < XCP_MAX_ODT_PER_DAQ ? dynOf(cfg, list)->odtEntryNums[odt] : 0;
}

// Gives the position in the session-wide entry tables. The stride is the configured entry count
// even for dynamic lists, so changing an allocation does not move other entries. With idxDaqStart
// 20 and 7 entries per ODT, ODT 2 entry 3 is 20 + 14 + 3 = 37.
uint32 entryIndex(const Xcp_SessionCfg_t *cfg, uint32 list, uint32 odt, uint32 entry)
{
    const Xcp_DaqCfg_t *dc = &cfg->pDaqConfigs[list];
    return dc->idxDaqStart + odt * dc->numOdtEntries + entry;
}

// ODTs a list may be given: its configuration's, at most a record's.
uint32 odtCapacity(const Xcp_SessionCfg_t *cfg, uint32 list)
{
    uint32 n = cfg->pDaqConfigs[list].numOdt;
    return n < XCP_MAX_ODT_PER_DAQ ? n : XCP_MAX_ODT_PER_DAQ;
}

bool running(const Xcp_SessionCfg_t *cfg, uint32 list)
{
    return (cfg->pDaqStates[list].daqListMode & XCP_DAQLISTMODE_RUNNING) != 0;
}

// A single-bit entry still takes a whole byte in the packet. For the others the configuration byte
// is itself the size in bytes.
uint32 entrySize(uint8 entryCfg) { return (entryCfg & XCP_ODTENTRY_SINGLE_BIT) ? 1 : entryCfg; }

// An ODT takes part in a transfer when its first entry is set.
bool odtUsed(const Xcp_SessionCfg_t *cfg, uint32 list, uint32 odt)
{
    uint32 base = entryIndex(cfg, list, odt, 0);
    return base < cfg->totOdtEntries && cfg->pOdtEntryCfgs[base] != XCP_ODTENTRY_UNUSED;
}

// The configured DTO length is capped by the packet buffer, so positions checked against this
// limit stay inside both.
uint32 maxDto(const Xcp_SessionCfg_t *cfg)
{
    return cfg->maxDtoLen < XCP_MAX_PACKET ? cfg->maxDtoLen : XCP_MAX_PACKET;
}

// Only ODT 0 carries the time stamp. Sending and receiving both use this function, which keeps the
// two packet layouts the same.
uint32 timestampBytes(const Xcp_SessionCfg_t *cfg, uint32 list, uint32 odt)
{
    if (odt != 0 || !(cfg->pDaqStates[list].daqListMode & XCP_DAQLISTMODE_TIMESTAMP))
        return 0;
    return cfg->numBytesTimestamp;
}

// ODT 0 of a dynamic list with time stamps that was given no entries: a
// master allocates it when its first value does not fit beside the time
// stamp, so it goes out with the PID and the time stamp alone.
bool stampOnly(const Xcp_SessionCfg_t *cfg, uint32 list, uint32 odt)
{
    return odt == 0 && isDynamic(cfg, list) && entryCount(cfg, list, 0) == 0 && timestampBytes(cfg, list, 0) != 0;
}

}  // namespace

// Shorter stamps keep the low bits of the tick count: 0x00012345 becomes 0x2345 in two bytes and
// 0x45 in one. Any width other than 2 or 4 writes one byte, so the target needs room for at least
// that.
void Xcp_GetTimestamp(uint8 *pTimestamp, uint8 numBytesTimestamp)
{
    uint32 t = XcpApp_GetTimestamp();
    switch (numBytesTimestamp) {
    case 2:
        Xcp_PutU16(pTimestamp, (uint16)t);
        break;
    case 4:
        Xcp_PutU32(pTimestamp, t);
        break;
    default:
        pTimestamp[0] = (uint8)t;
        break;
    }
}

void Xcp_ResetDaqList(uint32 sessionId, uint32 daqListId)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    const Xcp_DaqCfg_t *dc = &cfg->pDaqConfigs[daqListId];
    Xcp_Daq_t *st = &cfg->pDaqStates[daqListId];
    // The whole mode byte is replaced, so running, selected, resume and time stamp bits all go. A
    // list that cannot do DAQ starts out in the stimulation direction.
    st->daqListMode = (dc->properties & XCP_DAQLISTPROPERTY_DAQ) ? 0 : XCP_DAQLISTMODE_DIRECTION;
    st->maxOdtIdUsed = 0;
    st->daqEvent = dc->defaultEvent;
    if (cfg->pResetDaqList)
        cfg->pResetDaqList(sessionId, daqListId);
}

// Returns the session to its static lists and empties all entries, including those of the static
// lists, which then have to be written again.
void Xcp_FreeDaq(uint32 sessionId)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    for (uint32 l = 0; l < numLists(cfg, sess); l++)
        Xcp_ResetDaqList(sessionId, l);
    Xcp_MemZero(cfg->pDaqDynConfigs, sess->numDynDaqLists * sizeof(Xcp_DaqDynConfig_t));
    Xcp_MemZero(cfg->pOdtEntryAddrs, cfg->totOdtEntries * sizeof(Xcp_OdtEntryAddr_t));
    Xcp_MemZero(cfg->pOdtEntryCfgs, cfg->totOdtEntries * sizeof(Xcp_OdtEntryCfg_t));
    // The count is dropped last because the loop and the record clearing above still need it to
    // reach the dynamic lists.
    sess->numDynDaqLists = 0;
}

XCP_CMD_HANDLER(Xcp_CmdFreeDaq)
{
    (void)pRxPacket;
    (void)prevCmd;
    Xcp_FreeDaq(sessionId);
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdAllocDaq)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    uint16 count = Xcp_GetU16(&Xcp_PacketBytes(pRxPacket)[2]);
    // The number of lists may be changed as long as no dynamic list has ODTs yet. After that the
    // master has to free everything first.
    for (uint32 l = cfg->numStatDaqLists; l < numLists(cfg, sess); l++)
        if (dynOf(cfg, l)->numOdt != 0)
            return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
    if (count > cfg->maxDynDaqLists)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MEMORY_OVERFLOW, pTxPacketSize);
    sess->numDynDaqLists = count;
    return answer(pTxPacket, 1, pTxPacketSize);
}

// Sets the ODT count of one dynamic list. Repeating it is allowed until some ODT of any dynamic
// list has entries, which closes this allocation stage for the whole session.
XCP_CMD_HANDLER(Xcp_CmdAllocOdt)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint32 list = Xcp_GetU16(&rx[2]);
    uint8 count = rx[4];
    if (sess->numDynDaqLists == 0)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
    for (uint32 l = cfg->numStatDaqLists; l < numLists(cfg, sess); l++) {
        const Xcp_DaqDynConfig_t *d = dynOf(cfg, l);
        for (uint32 k = 0; k < d->numOdt && k < XCP_MAX_ODT_PER_DAQ; k++)
            if (d->odtEntryNums[k] != 0)
                return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
    }
    // The first test turns away static lists, whose layout is fixed, and the second turns away
    // numbers beyond the allocated lists. Together they make dynOf valid below.
    if (!isDynamic(cfg, list) || !validList(cfg, sess, list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    if (count > odtCapacity(cfg, list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MEMORY_OVERFLOW, pTxPacketSize);
    dynOf(cfg, list)->numOdt = count;
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdAllocOdtEntry)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint32 list = Xcp_GetU16(&rx[2]);
    uint8 odt = rx[4], count = rx[5];
    if (sess->numDynDaqLists == 0)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
    if (!isDynamic(cfg, list) || !validList(cfg, sess, list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    Xcp_DaqDynConfig_t *d = dynOf(cfg, list);
    // No ODTs at all means ALLOC_ODT was left out, a sequence error; an ODT number past the
    // allocated ones is a range error.
    if (d->numOdt == 0)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_SEQUENCE, pTxPacketSize);
    if (odt >= d->numOdt)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    // The configured count is the room each ODT has in the entry tables. One entry more would land
    // in the space of the next ODT, since entryIndex steps by that count.
    if (count > cfg->pDaqConfigs[list].numOdtEntries)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MEMORY_OVERFLOW, pTxPacketSize);
    d->odtEntryNums[odt] = count;
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdClearDaqList)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    uint32 list = Xcp_GetU16(&Xcp_PacketBytes(pRxPacket)[2]);
    if (!validList(cfg, &Xcp_Sessions[sessionId], list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    const Xcp_DaqCfg_t *dc = &cfg->pDaqConfigs[list];
    Xcp_Daq_t *st = &cfg->pDaqStates[list];
    // The running bit goes before the entries are wiped, because Xcp_Event processes running lists
    // only.
    st->daqListMode &= (uint8)~XCP_DAQLISTMODE_RUNNING;
    st->maxOdtIdUsed = 0;
    // Clears the full configured area, not just the allocated part: 4 ODTs of 7 entries clear 28
    // entries from idxDaqStart. The dynamic allocation itself stays, so the list can be filled
    // again without allocating.
    uint32 n = (uint32)dc->numOdt * dc->numOdtEntries;
    Xcp_MemZero(&cfg->pOdtEntryAddrs[dc->idxDaqStart], n * sizeof(Xcp_OdtEntryAddr_t));
    Xcp_MemZero(&cfg->pOdtEntryCfgs[dc->idxDaqStart], n * sizeof(Xcp_OdtEntryCfg_t));
    return answer(pTxPacket, 1, pTxPacketSize);
}

// Chooses the entry the next WRITE_DAQ fills. An invalid list, ODT or entry also invalidates the
// old pointer, so a later write cannot land at the earlier position; a running list is refused
// with the pointer left as it was.
XCP_CMD_HANDLER(Xcp_CmdSetDaqPtr)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint32 list = Xcp_GetU16(&rx[2]);
    uint8 odt = rx[4], entry = rx[5];
    if (!validList(cfg, sess, list)) {
        sess->ctDaqListId = XCP_INVALID_DAQ_LIST;
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    }
    if (running(cfg, list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_DAQ_ACTIVE, pTxPacketSize);
    if (odt >= odtCount(cfg, list) || entry >= entryCount(cfg, list, odt)) {
        sess->ctDaqListId = XCP_INVALID_DAQ_LIST;
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    }
    sess->ctDaqListId = (uint16)list;
    sess->ctOdtId = odt;
    sess->ctOdtEntryId = entry;
    return answer(pTxPacket, 1, pTxPacketSize);
}

// Fills the entry under the pointer and moves the pointer on, so one SET_DAQ_PTR serves a whole
// ODT. All checks come before the tables are touched, and a refused write leaves both entry and
// pointer unchanged.
XCP_CMD_HANDLER(Xcp_CmdWriteDaq)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint32 list = sess->ctDaqListId;
    uint32 odt = sess->ctOdtId, entry = sess->ctOdtEntryId;
    // the pointer must still name an allocated entry (FREE_DAQ and
    // ALLOC_ODT_ENTRY may have taken it away since SET_DAQ_PTR)
    if (list == XCP_INVALID_DAQ_LIST || !validList(cfg, sess, list) || odt >= odtCount(cfg, list) ||
        entry >= entryCount(cfg, list, odt))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_WRITE_PROTECTED, pTxPacketSize);
    uint8 bitOffset = rx[1], size = rx[2], extension = rx[3];
    if (size > Xcp_LargestOdtEntry(cfg))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    // Held in 64 bits so that adding the byte part of a bit offset near the top of the 32-bit
    // range shows up in the check below instead of wrapping to a low address.
    U64 address = Xcp_GetU32(&rx[4]);
    uint8 entryCfg = size;
    uint32 regionBytes = size;
    // Offsets below 32 select a single bit, reduced to a byte address and a bit within it: offset
    // 13 adds 1 to the address and stores bit 5. Larger offsets mean a normal entry of the given
    // size.
    if (bitOffset < 32) {
        address += bitOffset / 8;
        entryCfg = (uint8)(XCP_ODTENTRY_SINGLE_BIT | (bitOffset % 8));
        regionBytes = 1;
    }
    if (address > 0xFFFFFFFFu || !XcpApp_IsRegionMeasurable((Xcp_Addr_t)address, extension, regionBytes))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    if (running(cfg, list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_DAQ_ACTIVE, pTxPacketSize);
    uint32 idx = entryIndex(cfg, list, odt, entry);
    if (idx >= cfg->totOdtEntries)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    cfg->pOdtEntryAddrs[idx] = (Xcp_OdtEntryAddr_t)address;
    cfg->pOdtEntryCfgs[idx] = entryCfg;
    Xcp_Daq_t *st = &cfg->pDaqStates[list];
    // Records the highest ODT written. Storing for resume saves ODTs 0 up to this one, so it must
    // not fall when a lower ODT is rewritten.
    if (odt >= st->maxOdtIdUsed)
        st->maxOdtIdUsed = (uint8)odt;
    // The pointer stays within its ODT. With 3 entries, writing entry 2 invalidates it, and a
    // further write is refused until SET_DAQ_PTR is sent again.
    if ((int)entry < (int)entryCount(cfg, list, odt) - 1)
        sess->ctOdtEntryId = (uint8)(entry + 1);
    else
        sess->ctDaqListId = XCP_INVALID_DAQ_LIST;
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdSetDaqListMode)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 mode = rx[1];
    uint32 list = Xcp_GetU16(&rx[2]);
    uint16 event = Xcp_GetU16(&rx[4]);
    uint8 prescaler = rx[6], priority = rx[7];
    // Prescaling and priorities are not implemented, so the neutral values, prescaler 1 and
    // priority 0, are the ones accepted.
    if (!validList(cfg, &Xcp_Sessions[sessionId], list) || priority != 0 || prescaler != 1 ||
        event >= XCP_NUM_EVENTS)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    Xcp_Daq_t *st = &cfg->pDaqStates[list];
    const Xcp_DaqCfg_t *dc = &cfg->pDaqConfigs[list];
    if (running(cfg, list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_DAQ_ACTIVE, pTxPacketSize);
    // For a fixed-event list the request must repeat the event already set; it cannot move the
    // list to another one.
    if ((dc->properties & XCP_DAQLISTPROPERTY_EVENTFIXED) && event != st->daqEvent)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    const uint8 both = XCP_DAQLISTPROPERTY_DAQ | XCP_DAQLISTPROPERTY_STIM;
    // The exclusive-or finds a change of direction. It is allowed only if the list supports both;
    // asking for the current direction again passes in any case.
    if (((mode ^ st->daqListMode) & XCP_DAQLISTMODE_DIRECTION) && (dc->properties & both) != both)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MODE_NOT_VALID, pTxPacketSize);
    // The two masks complement each other: bits 1, 4 and 5 come from the request and the rest,
    // such as running, keep their state. PIDOFF is then cleared whatever was asked, so packets
    // keep their PID.
    st->daqListMode = (uint8)(((st->daqListMode & 0xCD) | (mode & 0x32)) & ~XCP_DAQLISTMODE_PIDOFF);
    st->daqEvent = event & 0xFF;
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetDaqListMode)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    uint32 list = Xcp_GetU16(&Xcp_PacketBytes(pRxPacket)[2]);
    if (!validList(cfg, &Xcp_Sessions[sessionId], list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    const Xcp_Daq_t *st = &cfg->pDaqStates[list];
    tx[1] = st->daqListMode;
    tx[2] = 0;
    tx[3] = 0;
    Xcp_PutU16(&tx[4], st->daqEvent);
    tx[6] = 1;    // prescaler
    tx[7] = 255;  // priority
    return answer(pTxPacket, 8, pTxPacketSize);
}

// Mode 0 stops the list and mode 1 starts it at once, while mode 2 only marks it for a later
// START_STOP_SYNCH or for storing. The first PID is returned so the master can match packets to
// ODTs.
XCP_CMD_HANDLER(Xcp_CmdStartStopDaqList)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    const uint8 *rx = Xcp_PacketBytes(pRxPacket);
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    uint8 mode = rx[1];
    uint32 list = Xcp_GetU16(&rx[2]);
    if (!validList(cfg, &Xcp_Sessions[sessionId], list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    if (mode >= 3)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MODE_NOT_VALID, pTxPacketSize);
    Xcp_Daq_t *st = &cfg->pDaqStates[list];
    if (mode == 0)
        st->daqListMode &= (uint8)~XCP_DAQLISTMODE_RUNNING;
    else if (mode == 1)
        st->daqListMode |= XCP_DAQLISTMODE_RUNNING;
    else
        st->daqListMode |= XCP_DAQLISTMODE_SELECTED;
    tx[1] = cfg->pDaqConfigs[list].firstPid;
    return answer(pTxPacket, 2, pTxPacketSize);
}

// Mode 0 stops every list, 1 starts the selected ones and 2 stops the selected ones.
XCP_CMD_HANDLER(Xcp_CmdStartStopSync)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    uint8 mode = pRxPacket->data[0];
    if (mode >= 3)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_MODE_NOT_VALID, pTxPacketSize);
    for (uint32 l = 0; l < numLists(cfg, &Xcp_Sessions[sessionId]); l++) {
        Xcp_Daq_t *st = &cfg->pDaqStates[l];
        bool selected = (st->daqListMode & XCP_DAQLISTMODE_SELECTED) != 0;
        if (mode == 0 || (mode == 2 && selected))
            st->daqListMode &= (uint8)~XCP_DAQLISTMODE_RUNNING;
        else if (mode == 1 && selected)
            st->daqListMode |= XCP_DAQLISTMODE_RUNNING;
        // The selection is used up in all three modes, so it does not carry over into the next
        // synchronised start or stop.
        st->daqListMode &= (uint8)~XCP_DAQLISTMODE_SELECTED;
    }
    return answer(pTxPacket, 1, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetDaqClock)
{
    (void)pRxPacket;
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    if (cfg->numBytesTimestamp == 0)
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_GENERIC, pTxPacketSize);
    // Cleared first because a time stamp shorter than 4 bytes leaves the end of the field
    // unwritten; a 2-byte stamp fills bytes 4 and 5, and bytes 6 and 7 read as zero.
    Xcp_MemZero(&tx[1], 7);
    Xcp_GetTimestamp(&tx[4], cfg->numBytesTimestamp);
    return answer(pTxPacket, 8, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetDaqProcInfo)
{
    (void)pRxPacket;
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    // dynamic configuration, bitwise STIM, time stamps; resume only with a
    // place for the resume data
    uint8 properties = 0x01 | 0x08 | 0x10;
    if (cfg->nvStartIdx != XCP_NO_NVMEM)
        properties |= 0x04;
    tx[1] = properties;
    // Reports the most lists possible, not the number allocated now, so the answer stays the same
    // during allocation.
    Xcp_PutU16(&tx[2], (uint16)(cfg->numStatDaqLists + cfg->maxDynDaqLists));
    Xcp_PutU16(&tx[4], XCP_NUM_EVENTS);
    tx[6] = (uint8)cfg->numStatDaqLists;  // MIN_DAQ
    tx[7] = 0x30;  // one address extension per list, absolute ODT numbers
    return answer(pTxPacket, 8, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetDaqResInfo)
{
    (void)pRxPacket;
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    tx[1] = 1;
    tx[2] = Xcp_LargestOdtEntry(cfg);
    tx[3] = 1;
    tx[4] = Xcp_LargestOdtEntry(cfg);
    // The low three bits hold the stamp size, so 4-byte stamps give 0x64. The 1 written to bytes 6
    // and 7 is the ticks per unit.
    tx[5] = (uint8)(0x60 | (cfg->numBytesTimestamp & 0x07));  // unit 1 ms, size
    Xcp_PutU16(&tx[6], 1);
    return answer(pTxPacket, 8, pTxPacketSize);
}

XCP_CMD_HANDLER(Xcp_CmdGetDaqListInfo)
{
    (void)prevCmd;
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    uint8 *tx = Xcp_PacketBytes(pTxPacket);
    uint32 list = Xcp_GetU16(&Xcp_PacketBytes(pRxPacket)[2]);
    if (!validList(cfg, &Xcp_Sessions[sessionId], list))
        return Xcp_ErrorResponse(pTxPacket, XCP_ERR_OUT_OF_RANGE, pTxPacketSize);
    const Xcp_DaqCfg_t *dc = &cfg->pDaqConfigs[list];
    bool fixed = (dc->properties & XCP_DAQLISTPROPERTY_EVENTFIXED) != 0;
    uint8 properties = 0;
    if (fixed)
        properties |= 0x02;
    if (dc->properties & XCP_DAQLISTPROPERTY_DAQ)
        properties |= 0x04;
    if (dc->properties & XCP_DAQLISTPROPERTY_STIM)
        properties |= 0x08;
    tx[1] = properties;
    // Dynamic lists report no ODTs or entries here, since their configured numbers are only upper
    // limits for allocation.
    tx[2] = isDynamic(cfg, list) ? 0 : dc->numOdt;
    tx[3] = isDynamic(cfg, list) ? 0 : dc->numOdtEntries;
    Xcp_PutU16(&tx[4], fixed ? dc->defaultEvent : 0);
    return answer(pTxPacket, 6, pTxPacketSize);
}

// Samples one list, building a packet for each ODT in use. The entries are read from memory here,
// one after another, while the caller holds the lock. The result combines the event flags of all
// its ODTs.
uint32 Xcp_DaqProcessor(uint32 daqListId, uint32 sessionId, const Xcp_SessionCfg_t *pSessionCfg)
{
    const Xcp_SessionCfg_t *cfg = pSessionCfg;
    const Xcp_DaqCfg_t *dc = &cfg->pDaqConfigs[daqListId];
    const Xcp_Daq_t *st = &cfg->pDaqStates[daqListId];
    uint32 channel = XCP_FIRST_DAQ_CHANNEL + daqListId;
    uint32 limit = maxDto(cfg);
    uint32 flags = 0;
    uint32 nOdt = odtCount(cfg, daqListId);
    for (uint32 k = 0; k < nOdt; k++) {
        const bool bare = stampOnly(cfg, daqListId, k);
        if (!bare && !odtUsed(cfg, daqListId, k))
            continue;
        uint32 base = entryIndex(cfg, daqListId, k, 0);
        Xcp_Packet_t *pkt = cfg->pGetTxBuf(sessionId, channel);
        // Without a free buffer the rest of the list is given up for this event. Packets already
        // handed over stay queued, so their flags are returned together with the overload.
        if (pkt == nullptr)
            return flags | XCPEVENT_DAQ_OVERLOAD;
        uint8 *b = Xcp_PacketBytes(pkt);
        uint32 pos = 0;
        // PIDs are absolute: the list's first PID plus the ODT number. With firstPid 10, ODT 2 is
        // sent as 12, even if ODT 1 was skipped.
        if (!(st->daqListMode & XCP_DAQLISTMODE_PIDOFF))
            b[pos++] = (uint8)(dc->firstPid + k);
        uint32 ts = timestampBytes(cfg, daqListId, k);
        if (ts != 0 && pos + ts <= limit) {
            Xcp_GetTimestamp(&b[pos], (uint8)ts);
            pos += ts;
        }
        uint32 written = 0;
        uint32 nEntries = entryCount(cfg, daqListId, k);
        for (uint32 e = 0; e < nEntries && base + e < cfg->totOdtEntries; e++) {
            uint8 ec = cfg->pOdtEntryCfgs[base + e];
            // Entries are used from the front without gaps; the first unused one ends the ODT, and
            // anything set behind it is not sent.
            if (ec == XCP_ODTENTRY_UNUSED)
                break;
            uint32 size = entrySize(ec);
            // What fits is still sent. With a limit of 8, a PID and a 4-byte stamp take 5 bytes,
            // one 2-byte entry brings that to 7, and a second would need 9, so it and all later
            // entries are left out.
            if (pos + size > limit) {
                flags |= XCPEVENT_DTO_OVERFILL;
                break;
            }
            Xcp_Addr_t addr = cfg->pOdtEntryAddrs[base + e];
            if (ec & XCP_ODTENTRY_SINGLE_BIT) {
                uint8 v = 0;
                XcpApp_CalMemRead(addr, 1, &v);
                b[pos] = (uint8)((v >> (ec & 0x07)) & 1);
            } else {
                XcpApp_CalMemRead(addr, size, &b[pos]);
            }
            pos += size;
            written++;
        }
        // The buffer is passed on only if it carries a value, or if the ODT is meant to go out
        // with the stamp alone. Otherwise pTxNext is not called and no packet is counted as
        // executed.
        if (written != 0 || bare) {
            cfg->pTxNext(sessionId, channel, pos);
            flags |= XCPEVENT_DAQSTIM_EXECUTED;
        }
    }
    return flags;
}

// Works in two passes: the first only peeks, to see that a packet for every used ODT is waiting,
// and the second writes to memory and consumes them. An incomplete set thus changes no memory.
uint32 Xcp_StimProcessor(uint32 daqListId, uint32 sessionId, const Xcp_SessionCfg_t *pSessionCfg)
{
    const Xcp_SessionCfg_t *cfg = pSessionCfg;
    const Xcp_DaqCfg_t *dc = &cfg->pDaqConfigs[daqListId];
    const Xcp_Daq_t *st = &cfg->pDaqStates[daqListId];
    uint32 channel = XCP_FIRST_DAQ_CHANNEL + daqListId;
    bool pidOff = (st->daqListMode & XCP_DAQLISTMODE_PIDOFF) != 0;
    uint32 limit = maxDto(cfg);
    uint32 nOdt = odtCount(cfg, daqListId);

    // one packet per used ODT waiting, in PID order
    uint32 waiting = 0;
    bool complete = true;
    for (uint32 k = 0; k < nOdt; k++) {
        if (!odtUsed(cfg, daqListId, k))
            continue;
        // The peek position counts used ODTs, not ODT numbers. If ODTs 0 and 2 are in use and
        // firstPid is 10, the packet at position 0 must have PID 10 and the one at position 1 PID
        // 12.
        Xcp_Packet_t *p = cfg->pPeekRxBuf(sessionId, channel, waiting);
        if (p == nullptr || (!pidOff && p->pid != dc->firstPid + k)) {
            complete = false;
            break;
        }
        waiting++;
    }
    if (!complete) {
        Xcp_Packet_t *p;
        // Drops packets until one with the first PID leads the queue: with firstPid 10, a queue of
        // 11, 12, 10 loses two. Without PIDs there is nothing to align on, so nothing is dropped.
        while ((p = cfg->pGetRxBuf(sessionId, channel)) != nullptr && !pidOff && p->pid != dc->firstPid)
            cfg->pRxNext(sessionId, channel);
        return XCPEVENT_MISSING_DTO;
    }

    uint32 flags = 0;
    for (uint32 k = 0; k < nOdt; k++) {
        if (!odtUsed(cfg, daqListId, k))
            continue;
        Xcp_Packet_t *pkt = cfg->pGetRxBuf(sessionId, channel);
        if (pkt == nullptr)
            break;
        const uint8 *b = Xcp_PacketBytes(pkt);
        // Skips the same PID and time stamp bytes that Xcp_DaqProcessor puts in front of the
        // values; the received stamp is not evaluated.
        uint32 pos = pidOff ? 0 : 1;
        pos += timestampBytes(cfg, daqListId, k);
        uint32 base = entryIndex(cfg, daqListId, k, 0);
        uint32 nEntries = entryCount(cfg, daqListId, k);
        for (uint32 e = 0; e < nEntries && base + e < cfg->totOdtEntries; e++) {
            uint8 ec = cfg->pOdtEntryCfgs[base + e];
            if (ec == XCP_ODTENTRY_UNUSED)
                break;
            uint32 size = entrySize(ec);
            if (pos + size > limit) {
                flags |= XCPEVENT_DTO_OVERFILL;
                break;
            }
            Xcp_Addr_t addr = cfg->pOdtEntryAddrs[base + e];
            if (ec & XCP_ODTENTRY_SINGLE_BIT) {
                uint8 v = 0;
                // A bit is set by read-modify-write: for bit 3 the mask is 0x08, and 0xA0 becomes
                // 0xA8 for any non-zero byte. If the read does not finish, nothing is written,
                // since the other seven bits would be unknown.
                if (XcpApp_CalMemRead(addr, 1, &v) == CALMEM_FINISHED) {
                    uint8 mask = (uint8)(1u << (ec & 0x07));
                    v = b[pos] ? (uint8)(v | mask) : (uint8)(v & ~mask);
                    XcpApp_CalMemWrite(addr, 1, &v);
                }
            } else {
                XcpApp_CalMemWrite(addr, size, &b[pos]);
            }
            flags |= XCPEVENT_DAQSTIM_EXECUTED;
            pos += size;
        }
        cfg->pRxNext(sessionId, channel);
    }
    return flags | XCPEVENT_MISSING_DTO;
}

// Called by the application for each event, with doStim choosing the direction served, so sampling
// and stimulation need separate calls. Running lists bound to the event are processed in every
// session. If the lock is not obtained, the event is skipped and 0 is returned.
uint32 Xcp_Event(uint32 eventId, uint32 doStim)
{
    if (!Xcp_Lock())
        return 0;
    uint32 flags = 0;
    for (uint32 s = 0; s < XCP_NUM_SESSIONS; s++) {
        const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[s];
        for (uint32 l = 0; l < numLists(cfg, &Xcp_Sessions[s]); l++) {
            const Xcp_Daq_t *st = &cfg->pDaqStates[l];
            if (!(st->daqListMode & XCP_DAQLISTMODE_RUNNING) || st->daqEvent != eventId)
                continue;
            bool stim = (st->daqListMode & XCP_DAQLISTMODE_DIRECTION) != 0;
            if (!doStim && !stim)
                flags |= Xcp_DaqProcessor(l, s, cfg);
            else if (doStim && stim)
                flags |= Xcp_StimProcessor(l, s, cfg);
        }
    }
    Xcp_Unlock();
    return flags;
}

void Xcp_ClearDaqReq(uint32 sessionId)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    sess->sessionStatus |= XCP_SESSION_STATE_CLEAR_DAQ;
    // Clearing the header is enough: without the magic number Xcp_DoResume stops before it looks
    // at the list data behind it.
    XcpApp_NvMemClear(cfg->nvStartIdx, sizeof(Xcp_NvSession_t));
    sess->sessionStatus &= (uint8)~XCP_SESSION_STATE_CLEAR_DAQ;
}

// Writes each selected list as state, dynamic record if it has one, entry addresses, entry
// configurations and whatever pPrepareResume adds. Xcp_DoResume walks the same sequence without
// any stored lengths, so both must be changed together.
void Xcp_StoreDaqReq(uint32 sessionId, uint16 sessionCfgId)
{
    const Xcp_SessionCfg_t *cfg = &Xcp_SessionConfigs[sessionId];
    Xcp_Session_t *sess = &Xcp_Sessions[sessionId];
    sess->sessionStatus |= XCP_SESSION_STATE_STORE_DAQ;
    sess->sessionCfgId = sessionCfgId;
    uint32 pos = cfg->nvStartIdx + sizeof(Xcp_NvSession_t);
    uint16 stored = 0;
    for (uint32 l = 0; l < numLists(cfg, sess); l++) {
        Xcp_Daq_t *st = &cfg->pDaqStates[l];
        if (!(st->daqListMode & XCP_DAQLISTMODE_SELECTED))
            continue;
        // The mode is changed before the record is built, so the stored copy carries the resume
        // bit and no selection.
        st->daqListMode = (uint8)((st->daqListMode & ~XCP_DAQLISTMODE_SELECTED) | XCP_DAQLISTMODE_RESUME);
        Xcp_NvDaqState_t ds = {st->maxOdtIdUsed, st->daqListMode, (uint16)l, st->daqEvent};
        XcpApp_NvMemWrite(pos, (const uint8 *)&ds, sizeof ds);
        pos += sizeof ds;
        if (isDynamic(cfg, l)) {
            XcpApp_NvMemWrite(pos, (const uint8 *)dynOf(cfg, l), sizeof(Xcp_DaqDynConfig_t));
            pos += sizeof(Xcp_DaqDynConfig_t);
        }
        uint32 first = entryIndex(cfg, l, 0, 0);
        // Saves whole ODTs at their configured stride, up to the highest one written: maxOdtIdUsed
        // 2 with 7 entries each gives 21 addresses and 21 configuration bytes.
        uint32 n = ((uint32)st->maxOdtIdUsed + 1) * cfg->pDaqConfigs[l].numOdtEntries;
        XcpApp_NvMemWrite(pos, (const uint8 *)&cfg->pOdtEntryAddrs[first], n * sizeof(Xcp_OdtEntryAddr_t));
        pos += n * sizeof(Xcp_OdtEntryAddr_t);
        XcpApp_NvMemWrite(pos, &cfg->pOdtEntryCfgs[first], n);
        pos += n;
        if (cfg->pPrepareResume)
            pos += cfg->pPrepareResume(sessionId, l, pos);
        stored++;
    }
    // Written last, into the space left free at the start, because the number of stored lists is
    // known only after the loop.
    Xcp_NvSession_t hdr = {XCP_NVMEM_MAGIC_NUMBER, sessionCfgId, sess->numDynDaqLists, stored, {0, 0}};
    XcpApp_NvMemWrite(cfg->nvStartIdx, (const uint8 *)&hdr, sizeof hdr);
    sess->sessionStatus &= (uint8)~XCP_SESSION_STATE_STORE_DAQ;
}

// Restores stored lists and sets them running, then announces this to the master. Without a valid
// header it returns with the session untouched. Stored counts are limited to the present
// configuration before they are used as indexes.
void Xcp_DoResume(uint32 sessionId, const Xcp_SessionCfg_t *pSessionCfg, Xcp_Session_t *pSession)
{
    const Xcp_SessionCfg_t *cfg = pSessionCfg;
    Xcp_NvSession_t hdr;
    Xcp_MemZero(&hdr, sizeof hdr);
    XcpApp_NvMemRead(cfg->nvStartIdx, (uint8 *)&hdr, sizeof hdr);
    if (hdr.magicNumber != XCP_NVMEM_MAGIC_NUMBER)
        return;
    pSession->sessionCfgId = hdr.sessionCfgId;
    // This has to be set before the loop, since numLists and with it the check of each stored list
    // number depend on it.
    pSession->numDynDaqLists = hdr.numDynDaqLists <= cfg->maxDynDaqLists ? hdr.numDynDaqLists : cfg->maxDynDaqLists;
    pSession->sessionStatus = XCP_SESSION_STATE_RESUME | XCP_SESSION_STATE_DAQ_RUNNING;
    uint32 pos = cfg->nvStartIdx + sizeof(Xcp_NvSession_t);
    for (uint32 i = 0; i < hdr.numResumeDaqLists; i++) {
        Xcp_NvDaqState_t ds;
        Xcp_MemZero(&ds, sizeof ds);
        XcpApp_NvMemRead(pos, (uint8 *)&ds, sizeof ds);
        pos += sizeof ds;
        uint32 l = ds.daqListId;
        if (l >= numLists(cfg, pSession))
            break;  // not data this configuration wrote
        const Xcp_DaqCfg_t *dc = &cfg->pDaqConfigs[l];
        Xcp_Daq_t *st = &cfg->pDaqStates[l];
        st->daqListMode = ds.daqListMode | XCP_DAQLISTMODE_RUNNING;
        // Limits the stored value to the configured ODTs: with 4 of them, a stored 9 becomes 3,
        // and the entry reads below end with ODT 3.
        st->maxOdtIdUsed = ds.maxOdtIdUsed < dc->numOdt ? ds.maxOdtIdUsed : (uint8)(dc->numOdt ? dc->numOdt - 1 : 0);
        st->daqEvent = ds.daqEvent < XCP_NUM_EVENTS ? ds.daqEvent : dc->defaultEvent;
        if (isDynamic(cfg, l)) {
            Xcp_DaqDynConfig_t *d = dynOf(cfg, l);
            XcpApp_NvMemRead(pos, (uint8 *)d, sizeof *d);
            pos += sizeof *d;
            // The restored record gets the limits that the ALLOC commands enforce, so entryIndex
            // cannot run into the entries of another list.
            if (d->numOdt > odtCapacity(cfg, l))
                d->numOdt = (uint8)odtCapacity(cfg, l);
            for (uint8 &n : d->odtEntryNums)
                if (n > dc->numOdtEntries)
                    n = dc->numOdtEntries;
        }
        uint32 first = entryIndex(cfg, l, 0, 0);
        uint32 n = ((uint32)st->maxOdtIdUsed + 1) * dc->numOdtEntries;
        XcpApp_NvMemRead(pos, (uint8 *)&cfg->pOdtEntryAddrs[first], n * sizeof(Xcp_OdtEntryAddr_t));
        pos += n * sizeof(Xcp_OdtEntryAddr_t);
        XcpApp_NvMemRead(pos, &cfg->pOdtEntryCfgs[first], n);
        pos += n;
        if (cfg->pDoResume)
            pos += cfg->pDoResume(sessionId, l, pos);
    }
    Xcp_Packet_t *ev = cfg->pGetTxBuf(sessionId, XCP_TX_EVENT_CHANNEL);
    // If no buffer is free the message is left out, but the lists stay resumed.
    if (ev != nullptr) {
        uint8 *b = Xcp_PacketBytes(ev);
        b[0] = XCP_PID_EV;
        b[1] = XCP_EV_RESUME_MODE;
        Xcp_PutU16(&b[2], pSession->sessionCfgId);
        Xcp_MemZero(&b[4], 4);
        Xcp_GetTimestamp(&b[4], cfg->numBytesTimestamp);
        cfg->pTxNext(sessionId, XCP_TX_EVENT_CHANNEL, 8);
    }
}

// One byte of the DTO is set aside for the PID, so a DTO length of 8 and an entry limit of 8 give
// 7. Lengths of 0 and 1 give 0 instead of wrapping. The time stamp is not deducted, so the largest
// entry may not fit in ODT 0 of a list that uses one.
uint8 Xcp_LargestOdtEntry(const Xcp_SessionCfg_t *cfg)
{
    uint32 fits = cfg->maxDtoLen > 1u ? cfg->maxDtoLen - 1u : 0u;
    return (uint8)(cfg->maxOdtEntryLen < fits ? cfg->maxOdtEntryLen : fits);
}
