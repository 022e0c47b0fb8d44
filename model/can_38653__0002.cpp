// CAN bus 2 of the model (port 1): the slot of 0x130.
#include "can_38653__0002.h"

#include <cstring>
#include <mutex>

// Keeps the newest 8-byte frame of 0x130 in one slot with its age, counted in reads. The receive
// callback filters and stores, can_get_1727__0005 copies out, and one lock makes both see data,
// identifier and age of the same frame. Starting the bus registers that callback.
uint32_T started_38653__0002 = 0;

namespace {

constexpr U32 kId_1727__0005 = 0x130;
constexpr U8 kDataLength = 8;
constexpr U32 kBitrate = 1000000;

std::mutex m_slotLock;  // the slot, held only for a copy
U8 rxBuf_1727__0005[CAN_CONTENT_MAX_LENGTH];
U8 rxLen_1727__0005 = 0;
U32 rxID_1727__0005 = 0;
U16 rxAge_1727__0005 = 0;

}  // namespace

void start_CAN_38653__0002(void)
{
    if (started_38653__0002)
        return;
    started_38653__0002 = 1;
    {
        std::lock_guard<std::mutex> guard(m_slotLock);
        // Set before the callback is registered; done later, it could overwrite the age 0 of a
        // frame just stored.
        rxAge_1727__0005 = MAX_AGE;
    }
    can_set_receive_callback(CAN_PORT2, rxTable_38653__0002);
    can_bitrate_set(CAN_PORT2, kBitrate);
    can_open(CAN_PORT2);  // a failure was printed; the bus stays silent
}

void rxTable_38653__0002(CAN_PORTS_T, CAN_MSG_T *pMsg)
{
    // extended frames, remote requests and other identifiers are not ours
    if (pMsg->extend || pMsg->request_remote || pMsg->id != kId_1727__0005 ||
        pMsg->msg_length > CAN_CONTENT_MAX_LENGTH)
        return;
    rxFn_1727__0005(pMsg->id, pMsg->msg_length, pMsg->msg_content);
}

void rxFn_1727__0005(unsigned int id, uint8_T len, uint8_T *data)
{
    // A frame of another length leaves the old data in place, and its age keeps growing.
    if (len != kDataLength)
        return;
    std::lock_guard<std::mutex> guard(m_slotLock);
    memcpy(rxBuf_1727__0005, data, kDataLength);
    rxLen_1727__0005 = kDataLength;
    rxID_1727__0005 = id;
    rxAge_1727__0005 = 0;
}

uint8_T can_get_1727__0005(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length)
{
    std::lock_guard<std::mutex> guard(m_slotLock);
    if (age != nullptr)
        *age = rxAge_1727__0005;
    if (id != nullptr)
        *id = rxID_1727__0005;
    if (extended != nullptr)
        *extended = 0;
    // The stored length is 0 until the first frame, so an early read copies nothing; afterwards a
    // length of 4 gives 4 bytes and 12 gives 8.
    uint8_T n = length < rxLen_1727__0005 ? length : rxLen_1727__0005;
    if (data != nullptr)
        memcpy(data, rxBuf_1727__0005, n);
    // Without this limit the 16-bit age would wrap from 65535 to 0 and an old frame would look
    // new.
    if (rxAge_1727__0005 < MAX_AGE)
        rxAge_1727__0005++;
    return n;
}

void UpdatePeriodicCanTx_38653__0002(void) {}

int tryBaudRate_38653__0002(CAN_PORTS_T port, U32 bitrate)
{
    can_bitrate_set(port, bitrate);
    can_open(port);
    CAN_MSG_T probe = {};
    can_transmit_message(CAN_PORT2, &probe);
    CAN_STATUS_T state = can_status_get(port);
    return (state == CAN_STATUS_ERROR_WARNING || state == CAN_STATUS_ERROR_PASSIVE) ? 1 : -1;
}

long int autoDetectBaudRate_38653__0002(CAN_PORTS_T port)
{
    static constexpr U32 kRates[] = {250000, 500000, 1000000, 125000};
    // Stops at the first match, so the port keeps the last rate requested, 125000 after -1.
    for (U32 rate : kRates)
        if (tryBaudRate_38653__0002(port, rate) == 1)
            return (long int)rate;
    return -1;
}
