// CAN bus 1 of the model (port 0): receive slots, XCP hand-over, 0x131.
#include "can_38652__0002.h"

#include <linux/can.h>

#include <array>
#include <cstring>
#include <mutex>

// Entry points of the XCP stack: its transport and command processor.
#include "CANTransport/xcp_can.h"

// Receives standard frames on CAN port 1 into one slot per known identifier and sends frames for
// the model. rxTable_38652__0002 finds the row of an incoming identifier and calls its rxFn, which
// fills a slot under m_slotLock; the can_get readers copy the slot out and age it. The two XCP
// slots are passed on to the XCP stack within the same call. The can_send functions record a
// frame, then transmit it. Nothing is received before start_CAN_38652__0002 has run; it sets this
// flag, and the can_send functions call it when the flag is still 0.
uint32_T started_38652__0002 = 0;

namespace {

constexpr U8 kDataLength = 8;  // every data message of the engine control unit
constexpr U32 kBitrate = BITRATE_38652__0002;
// The largest value of 16 bits; the can_set_period functions clamp to it.
constexpr uint32_T kMaxPeriod = 65535;
constexpr uint32_T can_tx_rate_3019__0004 = 100;  // ms between two 0x131 frames
// UpdatePeriodicCanTx_38652__0002 measures time only by counting its own calls, so it has to be
// called every 10 ms for the 100 ms rate to hold.
constexpr uint32_T kTxTickMs = 10;                // one call of the periodic transmission
// The ring gives up one entry to tell full from empty, so it keeps at most 19 frames.
constexpr size_t kXcpHistory = 20;                // entries of the XCP transmit ring
constexpr size_t kMessage0Bytes = 2;              // message 0 keeps 2 data bytes

// One slot per received identifier, in the order of kRxRows.
enum SLOT_T : U8 {
    // The digits in the slot names are those of the hexadecimal identifiers, while the values
    // simply count up from 0: SLOT_100 is 0 and SLOT_110 is 10.
    SLOT_100,
    SLOT_101,
    SLOT_102,
    SLOT_103,
    SLOT_104,
    SLOT_105,
    SLOT_106,
    SLOT_107,
    SLOT_108,
    SLOT_109,
    // Follows SLOT_109 directly because the identifiers step from 0x109 to 0x110; 0x10A to 0x10F
    // have no slot and are dropped on reception.
    SLOT_110,
    SLOT_111,
    SLOT_112,
    SLOT_113,
    SLOT_114,
    SLOT_115,
    SLOT_116,
    SLOT_117,
    SLOT_118,
    SLOT_119,
    SLOT_120,
    SLOT_121,
    SLOT_122,
    SLOT_123,
    SLOT_124,
    SLOT_125,
    SLOT_126,
    SLOT_127,
    SLOT_132,
    SLOT_133,
    SLOT_140,
    SLOT_141,
    SLOT_142,
    SLOT_143,
    SLOT_144,
    SLOT_145,
    SLOT_146,
    SLOT_147,
    SLOT_148,
    SLOT_149,
    SLOT_151,
    SLOT_161,
    SLOT_162,
    SLOT_163,
    SLOT_164,
    SLOT_165,
    SLOT_200,
    // Has to stay last: its value, 47, sizes m_slots and is the number of rows that kRxRows must
    // have.
    SLOT_COUNT,
};

// The latest frame of one identifier. A new frame overwrites the old one whether or not it was
// read, so there is no queue.
struct RX_SLOT_T {
    U8 rxBuf[CAN_CONTENT_MAX_LENGTH];
    // Number of valid bytes in rxBuf. It is 0 until the first frame, so a reader then gets no
    // data.
    U8 rxLen;
    U32 rxID;
    // Counts reads since the last frame, not time: 0 on the first read after a frame, 1 on the
    // second, and no further than MAX_AGE. Several readers of one slot age it together.
    U16 rxAge;
};

// Decides in rxTable_38652__0002 whether a remote request is dropped; the length rules themselves
// sit in storeData and storeXcp.
enum RX_KIND_T : U8 {
    RX_DATA,  // standard data frames of exactly 8 bytes
    RX_XCP,   // 0 to 8 bytes, handed to the XCP transport
};

// Ties an identifier to its handler. The handler names its slot itself, so the position of a row
// does not choose where the frame is stored.
struct RX_ROW_T {
    U32 id;
    RX_KIND_T kind;
    void (*rxFn)(unsigned int id, uint8_T len, uint8_T *data);
};

// A copy of a frame handed over for sending, kept apart from the CAN_MSG_T that is really
// transmitted.
struct TX_ENTRY_T {
    U32 id;
    U8 extended;
    U8 length;
    U8 data[CAN_CONTENT_MAX_LENGTH];
};

// std::mutex is not recursive, so no code that holds it may call fillSlot or readSlot.
std::mutex m_slotLock;  // the slots, held only for a copy
RX_SLOT_T m_slots[SLOT_COUNT];

// periodic message 0x131 (3019__0004)
uint32_T canId_3019__0004 = 0;
// The 8 bytes that each periodic frame repeats until can_update_3019__0004 changes them.
uint8_T txData_3019__0004[CAN_CONTENT_MAX_LENGTH] = {};
uint32_T can_tx_ticks_3019__0004 = 0;

// XCP transmit history (38780__0002); nothing reads it
TX_ENTRY_T m_xcpTxRing[kXcpHistory];
// Index of the next entry to write; m_xcpTxTail is the oldest entry kept, and equal indexes mean
// an empty ring.
U8 m_xcpTxHead = 0;
U8 m_xcpTxTail = 0;
uint32_T canId_38780__0002 = 0;

// message 0, which nothing sends
TX_ENTRY_T m_message0;
uint32_T canId_0 = 0;

// A frame into its slot, its age restarted.
void fillSlot(SLOT_T slot, unsigned int id, uint8_T len, const uint8_T *data)
{
    // Bytes, length, identifier and age change under one lock, so a reader cannot see the data of
    // one frame with the length or age of another.
    std::lock_guard<std::mutex> guard(m_slotLock);
    RX_SLOT_T &s = m_slots[slot];
    // The length is not checked here; storeData and storeXcp must have limited it to the 8 bytes
    // of rxBuf.
    memcpy(s.rxBuf, data, len);
    s.rxLen = len;
    s.rxID = id;
    s.rxAge = 0;
}

// Data messages are taken only at their full length.
void storeData(SLOT_T slot, unsigned int id, uint8_T len, const uint8_T *data)
{
    // A frame of another length leaves the slot as it was, its age included, so readers see the
    // old data grow older instead of a partial update.
    if (len == kDataLength)
        fillSlot(slot, id, len, data);
}

// Takes any length from 0 to 8, since XCP frames vary in size; the check keeps the copy within
// rxBuf.
void storeXcp(SLOT_T slot, unsigned int id, uint8_T len, const uint8_T *data)
{
    if (len <= CAN_CONTENT_MAX_LENGTH)
        fillSlot(slot, id, len, data);
}

// Copies out what the caller asks for and returns the number of data bytes. Each output pointer
// may be null to skip that value, but the read still ages the slot.
uint8_T readSlot(SLOT_T slot, uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    std::lock_guard<std::mutex> guard(m_slotLock);
    RX_SLOT_T &s = m_slots[slot];
    // Gives the age before this read is counted, so a fresh frame reports 0.
    if (age != nullptr)
        *age = s.rxAge;
    if (id != nullptr)
        *id = s.rxID;
    // The receive path drops extended frames, so a slot can only hold a standard identifier.
    if (extended != nullptr)
        *extended = 0;
    // The smaller of the caller's room and the stored length: a request for 4 of 8 bytes returns
    // 4, a request for 8 from a slot that was never filled returns 0. Bytes of the caller's buffer
    // past this count are left untouched.
    uint8_T n = length < s.rxLen ? length : s.rxLen;  // rxLen is at most 8
    if (data != nullptr)
        memcpy(data, s.rxBuf, n);
    // Stopping at MAX_AGE keeps the 16-bit counter from wrapping to 0, which would make old data
    // look new.
    if (s.rxAge < MAX_AGE)
        s.rxAge++;
    return n;
}

// Hands the frame of an XCP slot to the transport, outside the slot lock.
void passToXcp(uint8_T (*read)(uint16_T *, uint32_T *, uint8_T *, uint8_T *, uint8_T))
{
    uint16_T age;
    uint32_T id;
    uint8_T extended;
    // Cleared first because the reader writes only the bytes received; the rest of the buffer
    // stays 0 for a short frame.
    uint8_T data[CAN_CONTENT_MAX_LENGTH] = {};
    // The reader releases m_slotLock before it returns, so the XCP stack below runs without
    // holding up the other slots.
    uint8_T length = read(&age, &id, &extended, data, CAN_CONTENT_MAX_LENGTH);
    // Bit 31 marks an extended identifier. readSlot reports 0 here, so 0x100 and 0x200 are passed
    // on unchanged.
    if (extended)
        id |= 0x80000000u;
    // The transport has to get the frame before the command processor runs, so that a command can
    // be handled within the same call.
    XcpCan_RxCallback(id, length, data);
    Xcp_CmdProcessor();
}

// Copies min(length, limit) bytes (none from a null pointer); the count.
U8 copyData(U8 *to, const uint8_T *from, uint8_T length, size_t limit)
{
    // With a limit of 8, a length of 5 gives 5 and a length of 12 gives 8; the cast is needed
    // because limit is a size_t.
    U8 n = length < limit ? length : (U8)limit;
    if (from == nullptr)
        return 0;
    memmove(to, from, n);  // the periodic frame is sent from its own record
    return n;
}

void sendNow(uint32_T id, uint8_T extended, uint8_T length, const uint8_T *data)
{
    // Starts as all zeros, so when data is null the frame goes out with the given length and zero
    // bytes.
    CAN_MSG_T msg = {};
    msg.id = id;
    msg.extend = extended;
    msg.request_remote = 0;
    msg.msg_length = length;
    copyData(msg.msg_content, data, length, CAN_CONTENT_MAX_LENGTH);
    can_transmit_message(CAN_PORT1, &msg);  // a frame not written is lost
}

}  // namespace

// --- receive slots ---

void rxFn_38757__0002(unsigned int id, uint8_T len, uint8_T *data)
{
    // The slot must be filled before the trigger runs, because the trigger reads the frame back
    // from it. The XCP command is therefore processed in the context that delivered the frame.
    storeXcp(SLOT_100, id, len, data);
    CANTrig_38786__0002();
}
uint8_T can_get_38757__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_100, age, id, extended, data, length);
}
// The data handlers differ only in the slot they name. They store and return; the model picks the
// frame up later through the matching can_get function.
void rxFn_1959__0005(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_101, id, len, data); }
// Each reader must name the same slot as the handler above it, since nothing else ties the two
// together.
uint8_T can_get_1959__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_101, age, id, extended, data, length);
}
void rxFn_2385__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_102, id, len, data); }
uint8_T can_get_2385__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_102, age, id, extended, data, length);
}
void rxFn_2421__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_103, id, len, data); }
uint8_T can_get_2421__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_103, age, id, extended, data, length);
}
void rxFn_2445__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_104, id, len, data); }
uint8_T can_get_2445__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_104, age, id, extended, data, length);
}
void rxFn_2487__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_105, id, len, data); }
uint8_T can_get_2487__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_105, age, id, extended, data, length);
}
void rxFn_2497__0005(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_106, id, len, data); }
uint8_T can_get_2497__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_106, age, id, extended, data, length);
}
void rxFn_2601__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_107, id, len, data); }
uint8_T can_get_2601__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_107, age, id, extended, data, length);
}
void rxFn_2681__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_108, id, len, data); }
uint8_T can_get_2681__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_108, age, id, extended, data, length);
}
void rxFn_1336__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_109, id, len, data); }
uint8_T can_get_1336__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_109, age, id, extended, data, length);
}
void rxFn_1412__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_110, id, len, data); }
uint8_T can_get_1412__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_110, age, id, extended, data, length);
}
void rxFn_1443__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_111, id, len, data); }
uint8_T can_get_1443__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_111, age, id, extended, data, length);
}
void rxFn_1649__0005(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_112, id, len, data); }
uint8_T can_get_1649__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_112, age, id, extended, data, length);
}
void rxFn_1745__0002(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_113, id, len, data); }
uint8_T can_get_1745__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_113, age, id, extended, data, length);
}
void rxFn_1819__0002(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_114, id, len, data); }
uint8_T can_get_1819__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_114, age, id, extended, data, length);
}
void rxFn_1829__0002(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_115, id, len, data); }
uint8_T can_get_1829__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_115, age, id, extended, data, length);
}
void rxFn_1839__0002(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_116, id, len, data); }
uint8_T can_get_1839__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_116, age, id, extended, data, length);
}
void rxFn_1849__0002(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_117, id, len, data); }
uint8_T can_get_1849__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_117, age, id, extended, data, length);
}
void rxFn_1895__0005(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_118, id, len, data); }
uint8_T can_get_1895__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_118, age, id, extended, data, length);
}
void rxFn_2007__0005(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_119, id, len, data); }
uint8_T can_get_2007__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_119, age, id, extended, data, length);
}
void rxFn_2070__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_120, id, len, data); }
uint8_T can_get_2070__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_120, age, id, extended, data, length);
}
void rxFn_940__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_121, id, len, data); }
uint8_T can_get_940__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_121, age, id, extended, data, length);
}
void rxFn_1174__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_122, id, len, data); }
uint8_T can_get_1174__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_122, age, id, extended, data, length);
}
void rxFn_2895__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_123, id, len, data); }
uint8_T can_get_2895__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_123, age, id, extended, data, length);
}
void rxFn_2704__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_124, id, len, data); }
uint8_T can_get_2704__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_124, age, id, extended, data, length);
}
void rxFn_1283__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_125, id, len, data); }
uint8_T can_get_1283__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_125, age, id, extended, data, length);
}
void rxFn_1501__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_126, id, len, data); }
uint8_T can_get_1501__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_126, age, id, extended, data, length);
}
void rxFn_1570__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_127, id, len, data); }
uint8_T can_get_1570__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_127, age, id, extended, data, length);
}
// The slots jump from SLOT_127 to SLOT_132 here, as the identifiers do; 0x128 to 0x131 are not
// received.
void rxFn_941__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_132, id, len, data); }
uint8_T can_get_941__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_132, age, id, extended, data, length);
}
void rxFn_942__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_133, id, len, data); }
uint8_T can_get_942__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_133, age, id, extended, data, length);
}
void rxFn_1755__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_140, id, len, data); }
uint8_T can_get_1755__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_140, age, id, extended, data, length);
}
void rxFn_1763__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_141, id, len, data); }
uint8_T can_get_1763__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_141, age, id, extended, data, length);
}
void rxFn_1771__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_142, id, len, data); }
uint8_T can_get_1771__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_142, age, id, extended, data, length);
}
void rxFn_1779__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_143, id, len, data); }
uint8_T can_get_1779__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_143, age, id, extended, data, length);
}
void rxFn_1787__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_144, id, len, data); }
uint8_T can_get_1787__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_144, age, id, extended, data, length);
}
void rxFn_1795__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_145, id, len, data); }
uint8_T can_get_1795__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_145, age, id, extended, data, length);
}
void rxFn_1803__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_146, id, len, data); }
uint8_T can_get_1803__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_146, age, id, extended, data, length);
}
void rxFn_1811__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_147, id, len, data); }
uint8_T can_get_1811__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_147, age, id, extended, data, length);
}
void rxFn_2773__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_148, id, len, data); }
uint8_T can_get_2773__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_148, age, id, extended, data, length);
}
void rxFn_2847__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_149, id, len, data); }
uint8_T can_get_2847__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_149, age, id, extended, data, length);
}
void rxFn_2473__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_151, id, len, data); }
uint8_T can_get_2473__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_151, age, id, extended, data, length);
}
void rxFn_2132__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_161, id, len, data); }
uint8_T can_get_2132__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_161, age, id, extended, data, length);
}
void rxFn_2174__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_162, id, len, data); }
uint8_T can_get_2174__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_162, age, id, extended, data, length);
}
void rxFn_2228__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_163, id, len, data); }
uint8_T can_get_2228__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_163, age, id, extended, data, length);
}
void rxFn_2322__0006(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_164, id, len, data); }
uint8_T can_get_2322__0006(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_164, age, id, extended, data, length);
}
void rxFn_2873__0004(unsigned int id, uint8_T len, uint8_T *data) { storeData(SLOT_165, id, len, data); }
uint8_T can_get_2873__0004(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_165, age, id, extended, data, length);
}
// Second XCP identifier, 0x200, handled like 0x100 but with its own slot and trigger, so the two
// do not overwrite each other.
void rxFn_38767__0002(unsigned int id, uint8_T len, uint8_T *data)
{
    storeXcp(SLOT_200, id, len, data);
    CANTrig_38785__0005();
}
uint8_T can_get_38767__0002(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    return readSlot(SLOT_200, age, id, extended, data, length);
}

namespace {

// One row per received identifier, in slot order.
constexpr RX_ROW_T kRxRows[] = {
    {0x100, RX_XCP, rxFn_38757__0002},
    {0x101, RX_DATA, rxFn_1959__0005},
    {0x102, RX_DATA, rxFn_2385__0006},
    {0x103, RX_DATA, rxFn_2421__0006},
    {0x104, RX_DATA, rxFn_2445__0004},
    {0x105, RX_DATA, rxFn_2487__0004},
    {0x106, RX_DATA, rxFn_2497__0005},
    {0x107, RX_DATA, rxFn_2601__0006},
    {0x108, RX_DATA, rxFn_2681__0006},
    {0x109, RX_DATA, rxFn_1336__0006},
    {0x110, RX_DATA, rxFn_1412__0006},
    {0x111, RX_DATA, rxFn_1443__0004},
    {0x112, RX_DATA, rxFn_1649__0005},
    {0x113, RX_DATA, rxFn_1745__0002},
    {0x114, RX_DATA, rxFn_1819__0002},
    {0x115, RX_DATA, rxFn_1829__0002},
    {0x116, RX_DATA, rxFn_1839__0002},
    {0x117, RX_DATA, rxFn_1849__0002},
    {0x118, RX_DATA, rxFn_1895__0005},
    {0x119, RX_DATA, rxFn_2007__0005},
    {0x120, RX_DATA, rxFn_2070__0006},
    {0x121, RX_DATA, rxFn_940__0004},
    {0x122, RX_DATA, rxFn_1174__0006},
    {0x123, RX_DATA, rxFn_2895__0004},
    {0x124, RX_DATA, rxFn_2704__0004},
    {0x125, RX_DATA, rxFn_1283__0006},
    {0x126, RX_DATA, rxFn_1501__0006},
    {0x127, RX_DATA, rxFn_1570__0006},
    {0x132, RX_DATA, rxFn_941__0004},
    {0x133, RX_DATA, rxFn_942__0004},
    {0x140, RX_DATA, rxFn_1755__0004},
    {0x141, RX_DATA, rxFn_1763__0004},
    {0x142, RX_DATA, rxFn_1771__0004},
    {0x143, RX_DATA, rxFn_1779__0004},
    {0x144, RX_DATA, rxFn_1787__0004},
    {0x145, RX_DATA, rxFn_1795__0004},
    {0x146, RX_DATA, rxFn_1803__0004},
    {0x147, RX_DATA, rxFn_1811__0004},
    {0x148, RX_DATA, rxFn_2773__0006},
    {0x149, RX_DATA, rxFn_2847__0006},
    {0x151, RX_DATA, rxFn_2473__0004},
    {0x161, RX_DATA, rxFn_2132__0006},
    {0x162, RX_DATA, rxFn_2174__0006},
    {0x163, RX_DATA, rxFn_2228__0006},
    {0x164, RX_DATA, rxFn_2322__0006},
    {0x165, RX_DATA, rxFn_2873__0004},
    {0x200, RX_XCP, rxFn_38767__0002},
};
// Checks only the number of rows. Too few would make makeRowOfId read past the table, and extra
// ones would never be entered in the lookup.
static_assert(sizeof kRxRows / sizeof kRxRows[0] == SLOT_COUNT, "one row per slot");

// Must stay above every row index; the 47 rows use 0 to 46.
constexpr U8 kNoRow = 0xFF;

// Row of every standard identifier, kNoRow for none.
constexpr std::array<U8, CAN_SFF_MASK + 1> makeRowOfId()
{
    // One entry for each 11-bit identifier, 2048 in all, so a lookup on reception is a single
    // array access with no search.
    std::array<U8, CAN_SFF_MASK + 1> rows{};
    for (U8 &r : rows)
        r = kNoRow;
    // Identifier 0x110, for example, gets row 10. If two rows had the same identifier, the later
    // one would win.
    for (size_t i = 0; i < SLOT_COUNT; i++)
        rows[kRxRows[i].id] = (U8)i;
    return rows;
}
// Evaluated at compile time, so a row with an identifier above 0x7FF would index outside the array
// and fail the build.
constexpr std::array<U8, CAN_SFF_MASK + 1> kRowOfId = makeRowOfId();

}  // namespace

// Prepares the slots, then the port. Only the first call does anything, so model blocks and
// can_send functions may all call it.
void start_CAN_38652__0002(void)
{
    if (started_38652__0002)
        return;
    // Not taken back when can_open fails, so later calls return at once and do not try to open the
    // port again.
    started_38652__0002 = 1;
    {
        // Marks each slot as stale, so data that never arrived does not pass for fresh. This comes
        // before the callback is set; otherwise it could overwrite the age 0 of a frame just
        // received.
        std::lock_guard<std::mutex> guard(m_slotLock);
        for (RX_SLOT_T &s : m_slots)
            s.rxAge = MAX_AGE;
    }
    // Callback and bit rate are set before the port opens, so the first frames already find their
    // handler.
    can_set_receive_callback(CAN_PORT1, rxTable_38652__0002);
    can_bitrate_set(CAN_PORT1, kBitrate);
    can_open(CAN_PORT1);  // a failure was printed; the bus stays silent
}

// Callback for received frames: drops what the model does not know and sends the rest to the
// handler of its row. The handler runs inside this call, for XCP frames including the command
// processor.
void rxTable_38652__0002(CAN_PORTS_T, CAN_MSG_T *pMsg)
{
    // The identifier is about to index the 2048 entries of kRowOfId and the length to size a copy
    // into 8 bytes, so both are bounded here. Extended frames go too, since the table covers
    // standard identifiers only.
    if (pMsg->extend || pMsg->id > CAN_SFF_MASK || pMsg->msg_length > CAN_CONTENT_MAX_LENGTH)
        return;
    U8 row = kRowOfId[pMsg->id];
    // An identifier without a slot, such as 0x128, is normal bus traffic and is ignored.
    if (row == kNoRow)
        return;
    // a remote request must not make old data look fresh
    if (pMsg->request_remote && kRxRows[row].kind == RX_DATA)
        return;
    kRxRows[row].rxFn(pMsg->id, pMsg->msg_length, pMsg->msg_content);
}

// Run by rxFn_38767__0002 after it has filled the slot of 0x200. A call without a new frame would
// hand the previous one to the XCP stack again.
void CANTrig_38785__0005(void) { passToXcp(can_get_38767__0002); }

// The same hand-over for 0x100, run by rxFn_38757__0002.
void CANTrig_38786__0002(void) { passToXcp(can_get_38757__0002); }

// --- sending ---

void can_update_3019__0004(uint32_T id, uint8_T, uint8_T length, uint8_T *data)
{
    // The periodic transmission takes its identifier from here, so an update has to come before
    // the first periodic frame. The extended flag is not kept; periodic frames go out as standard
    // ones.
    canId_3019__0004 = id;
    // The length is not kept either. An update of 2 bytes changes bytes 0 and 1, and the next
    // periodic frame still carries 8 bytes, with 2 to 7 from before.
    copyData(txData_3019__0004, data, length, CAN_CONTENT_MAX_LENGTH);
}

// Records an XCP frame without sending it; can_send_38780__0002 does both.
void can_update_38780__0002(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data)
{
    TX_ENTRY_T &e = m_xcpTxRing[m_xcpTxHead];
    e.id = id;
    e.extended = extended;
    // Stores the count really copied: at most 8, and 0 for null data.
    e.length = copyData(e.data, data, length, CAN_CONTENT_MAX_LENGTH);
    m_xcpTxHead = (U8)((m_xcpTxHead + 1) % kXcpHistory);
    // The ring is full when the head catches the tail, and the oldest entry is dropped. After the
    // 20th frame the head wraps from 19 to 0 and meets the tail, which moves to 1 and leaves 19
    // entries.
    if (m_xcpTxHead == m_xcpTxTail)
        m_xcpTxTail = (U8)((m_xcpTxTail + 1) % kXcpHistory);
    canId_38780__0002 = id;
}

void can_update_0(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data)
{
    m_message0.id = id;
    m_message0.extended = extended;
    // Keeps at most the first 2 bytes, so 8 bytes given are recorded with a length of 2.
    m_message0.length = copyData(m_message0.data, data, length, kMessage0Bytes);
    canId_0 = id;
}

// Sends at once and also makes this content the one repeated periodically. It does not restart the
// tick count, so a periodic frame may follow soon after.
void can_send_3019__0004(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data)
{
    // Opens the bus on the first send if no start call came before.
    if (!started_38652__0002)
        start_CAN_38652__0002();
    can_update_3019__0004(id, extended, length, data);
    sendNow(id, extended, length, data);
}

void can_send_38780__0002(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data)
{
    if (!started_38652__0002)
        start_CAN_38652__0002();
    can_update_38780__0002(id, extended, length, data);
    // Sends from the caller's data, not from the ring, so the history has no influence on what
    // goes out.
    sendNow(id, extended, length, data);
}

void can_send_0(uint32_T id, uint8_T extended, uint8_T length, uint8_T *data)
{
    if (!started_38652__0002)
        start_CAN_38652__0002();
    can_update_0(id, extended, length, data);
    // Transmits the caller's full data, although the record keeps only 2 bytes of it.
    sendNow(id, extended, length, data);
}

// Returns the period limited to 65535, so 70000 gives 65535, and stores nothing. The 0x131 rate
// stays at can_tx_rate_3019__0004.
uint32_T can_set_period_3019__0004(uint32_T period) { return period > kMaxPeriod ? kMaxPeriod : period; }
uint32_T can_set_period_38780__0002(uint32_T period) { return period > kMaxPeriod ? kMaxPeriod : period; }
uint32_T can_set_period_0(uint32_T period) { return period > kMaxPeriod ? kMaxPeriod : period; }

// Adds 10 ms per call and sends 0x131 when 100 ms are reached: counting from 0, on the tenth call
// and on every tenth after it.
void UpdatePeriodicCanTx_38652__0002(void)
{
    can_tx_ticks_3019__0004 += kTxTickMs;
    if (can_tx_ticks_3019__0004 >= can_tx_rate_3019__0004) {
        // Subtracting instead of clearing would carry a remainder over, should the rate ever stop
        // being a multiple of the tick.
        can_tx_ticks_3019__0004 -= can_tx_rate_3019__0004;
        // Passes the record as its own source, so the update inside copies txData_3019__0004 onto
        // itself and leaves it unchanged.
        can_send_3019__0004(canId_3019__0004, 0, kDataLength, txData_3019__0004);
    }
}

// --- bit-rate probing ---

int tryBaudRate_38652__0002(CAN_PORTS_T port, U32 bitrate)
{
    // Changes the real port: the tried rate is set and the port opened with it, and the rate used
    // before is not put back.
    can_bitrate_set(port, bitrate);
    can_open(port);
    // All zeros: identifier 0 and no data bytes.
    CAN_MSG_T probe = {};
    can_transmit_message(CAN_PORT1, &probe);
    CAN_STATUS_T state = can_status_get(port);
    return (state == CAN_STATUS_ERROR_WARNING || state == CAN_STATUS_ERROR_PASSIVE) ? 1 : -1;
}

// Tries the rates in turn and returns the first for which tryBaudRate_38652__0002 gives 1, or -1
// if none does. The port is left at the last rate tried, which is 125000 after a -1.
long int autoDetectBaudRate_38652__0002(CAN_PORTS_T port)
{
    // The order matters, because the search ends at the first match and later rates are then not
    // tried.
    static constexpr U32 kRates[] = {250000, 500000, 1000000, 125000};
    for (U32 rate : kRates)
        if (tryBaudRate_38652__0002(port, rate) == 1)
            return (long int)rate;
    return -1;
}
