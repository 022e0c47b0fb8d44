// CAN port driver: libsocketcan for the controller, a raw socket for frames.
#include "can_drv.h"

#include <fcntl.h>
#include <linux/can.h>
#include <linux/can/raw.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "can_device.h"
#include "platform_utils.h"

namespace {

// A request to the kernel, which limits it to its own maximum. Frames wait in this buffer between
// polls, as no thread drains the socket.
constexpr int kReceiveBufferBytes = 32768;
// Counted in frames, and a property of the interface rather than of the socket.
constexpr int kTxQueueLength = 1024;
constexpr can_err_mask_t kErrorFilter = CAN_ERR_MASK;  // every error class
// "can%d" of a port, at most 15 characters
constexpr size_t kNameSize = IFNAMSIZ;
// a counter's text: 19 digits and a sign of an S64
constexpr U32 kCounterTextSize = 20;

// -1 marks a closed port, because 0 is a valid descriptor. Every open check compares with it.
int m_socketHandles[CAN_MAX_PORTS] = {-1, -1};
U32 m_socketBitrates[CAN_MAX_PORTS] = {250000, 250000};
U32 m_socketAutoRestartMs[CAN_MAX_PORTS] = {1000, 1000};
// Once TRUE it is never cleared here, so can_open then applies m_socketBitTiming and no longer the
// plain bit rate.
BOOL m_bSocketBitTimingSet[CAN_MAX_PORTS] = {FALSE, FALSE};
struct can_bittiming m_socketBitTiming[CAN_MAX_PORTS] = {};
CAN_CALLBACK_T m_apReceiveCallbackFuncs[CAN_MAX_PORTS] = {nullptr, nullptr};
CAN_CALLBACK_T m_apTransmitCallbackFuncs[CAN_MAX_PORTS] = {nullptr, nullptr};
// device calls of each port, chosen when it opens
const CAN_DEVICE_T *m_devices[CAN_MAX_PORTS] = {nullptr, nullptr};

// The counter files, in the order of CAN_STATISTICS_T.
constexpr const char *kCounterNames[] = {"rx_bytes", "rx_packets", "rx_errors",
                                         "tx_bytes", "tx_packets", "tx_errors"};

// The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and fails just as
// 2 does. It must come before any use of port as an array index.
bool portValid(CAN_PORTS_T port) { return (unsigned)port < CAN_MAX_PORTS; }

void interfaceName(CAN_PORTS_T port, char *name)
{
    snprintf(name, kNameSize, "can%d", (int)port);
}

// Picks the table on first use, for calls such as can_restart that may come before any open. The
// port must already be valid.
const CAN_DEVICE_T *device(CAN_PORTS_T port)
{
    if (m_devices[port] == nullptr) {
        char name[kNameSize];
        interfaceName(port, name);
        m_devices[port] = CanDeviceSelect(name);
    }
    return m_devices[port];
}

// Closes the socket and takes the link down (reopen and close).
void closeAndStop(CAN_PORTS_T port)
{
    // Callers check that the port is open first. The descriptor goes back to the table that
    // created it, since m_devices changes only in can_open while the port is closed.
    char name[kNameSize];
    interfaceName(port, name);
    const CAN_DEVICE_T *dev = device(port);
    dev->close(m_socketHandles[port]);
    m_socketHandles[port] = -1;
    dev->do_stop(name);
}

// Steps 8 to 14 of the open on the new socket; false after printing the
// failure.
bool setUpSocket(CAN_PORTS_T port, const char *name)
{
    // Read without device(), as can_open has just filled the entry.
    const CAN_DEVICE_T *dev = m_devices[port];
    int fd = m_socketHandles[port];

    int rcvbuf = kReceiveBufferBytes;
    if (dev->setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf) < 0) {
        printf("Failed setting receive buffers for can%d. %s\n", (int)port, strerror(errno));
        return false;
    }

    // The name selects the interface, and the socket only carries the request. The queue length
    // therefore stays changed if a later step fails.
    struct ifreq ifr = {};
    snprintf(ifr.ifr_name, sizeof ifr.ifr_name, "%s", name);
    ifr.ifr_qlen = kTxQueueLength;
    if (dev->ioctl(fd, SIOCSIFTXQLEN, &ifr) < 0) {
        printf("Failed setting txqueuelen for can%d. %s\n", (int)port, strerror(errno));
        return false;
    }

    // ifr_qlen and ifr_ifindex share a union inside ifreq, so the structure is cleared and named
    // again before the index is requested.
    ifr = {};
    snprintf(ifr.ifr_name, sizeof ifr.ifr_name, "%s", name);
    if (dev->ioctl(fd, SIOCGIFINDEX, &ifr) < 0) {
        printf("Failed getting canPort index for can%d. %s\n", (int)port, strerror(errno));
        return false;
    }

    // Binding to the index limits the socket to this one interface; an index of 0 would mean all
    // CAN interfaces.
    struct sockaddr_can addr = {};
    addr.can_family = AF_CAN;
    addr.can_ifindex = ifr.ifr_ifindex;
    if (dev->bind(fd, (struct sockaddr *)&addr, sizeof addr) < 0) {
        printf("Failed binding can%d. %s\n", (int)port, strerror(errno));
        return false;
    }

    // A raw socket delivers no error frames by default. With this mask they arrive among the data
    // frames, which is why can_receive_message has to filter them.
    can_err_mask_t errMask = kErrorFilter;
    if (dev->setsockopt(fd, SOL_CAN_RAW, CAN_RAW_ERR_FILTER, &errMask, sizeof errMask) < 0) {
        printf("Failed enabling errors on can%d. %s\n", (int)port, strerror(errno));
        return false;
    }

    // This also hides frames sent here from other sockets on the same machine.
    int loopback = 0;  // never receive our own frames
    if (dev->setsockopt(fd, SOL_CAN_RAW, CAN_RAW_LOOPBACK, &loopback, sizeof loopback) < 0) {
        printf("Failed disabling loopback on can%d. %s\n", (int)port, strerror(errno));
        return false;
    }

    // Without this flag the read loop in can_receive_message would block the polling thread as
    // soon as the queue was empty.
    if (dev->fcntl_setfl(fd, O_NONBLOCK) < 0) {
        printf("Failed setting O_NONBLOCK on can%d. %s\n", (int)port, strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int can_open(CAN_PORTS_T port)
{
    if (!portValid(port))
        return -1;
    // Stored settings are not applied again here, which is why the setters close the port before
    // they call can_open.
    if (m_socketHandles[port] != -1)
        return 0;

    char name[kNameSize];
    interfaceName(port, name);
    m_devices[port] = CanDeviceSelect(name);  // what the machine has now
    const CAN_DEVICE_T *dev = m_devices[port];

    // The kernel refuses to change bit timing or restart delay while the link is up, so the stop
    // comes before those steps and the start after them.
    dev->do_stop(name);  // the link may be down already

    if (m_bSocketBitTimingSet[port]) {
        if (dev->set_bittiming(name, &m_socketBitTiming[port]) != 0) {
            printf("Failed to set bit timing for can%d. %s\n", (int)port, strerror(errno));
            return -1;
        }
    } else if (dev->set_bitrate(name, m_socketBitrates[port]) != 0) {
        printf("Failed to set bitrate for can%d. %s\n", (int)port, strerror(errno));
        return -1;
    }

    // Read back because the controller's clock may not allow the exact rate, and for a plain bit
    // rate the kernel works out the segments itself. The sample point is in tenths of a percent,
    // so 875 means 87.5 %.
    struct can_bittiming bt = {};
    if (dev->get_bittiming(name, &bt) != 0) {
        printf("Failed to get bit timing for can%d. %s\n", (int)port, strerror(errno));
        return -1;
    }
    printf("Bit-timing for can%d:-\n    BR:%d, SP:%d, TQ:%d, PRSEG:%d, PHSEG1:%d, PHSEG2:%d, SJW:%d, BRP:%d\n",
           (int)port, (int)bt.bitrate, (int)bt.sample_point, (int)bt.tq, (int)bt.prop_seg, (int)bt.phase_seg1,
           (int)bt.phase_seg2, (int)bt.sjw, (int)bt.brp);

    // A delay of 0 turns the automatic restart off; a bus-off controller then waits for
    // can_restart.
    if (dev->set_restart_ms(name, m_socketAutoRestartMs[port]) != 0) {
        printf("Failed to set auto restart time of %dms for can%d. %s\n", (int)m_socketAutoRestartMs[port],
               (int)port, strerror(errno));
        return -1;
    }

    dev->do_start(name);  // a failure shows in the socket steps that follow

    m_socketHandles[port] = dev->socket(PF_CAN, SOCK_RAW, CAN_RAW);
    if (m_socketHandles[port] == -1) {
        printf("Failed opening socket for can%d. %s\n", (int)port, strerror(errno));
        return -1;
    }

    if (!setUpSocket(port, name)) {
        // the socket is released, so the port is closed; the link stays up
        dev->close(m_socketHandles[port]);
        m_socketHandles[port] = -1;
        return -1;
    }
    return 0;
}

// The port check runs first and short-circuits, so an invalid port never indexes the handle array.
BOOL can_is_open(CAN_PORTS_T port)
{
    return portValid(port) && m_socketHandles[port] != -1;
}

int can_close(CAN_PORTS_T port)
{
    if (can_is_open(port))
        closeAndStop(port);
    return 0;
}

// Takes effect with the next frame, open or closed, and survives a close and reopen.
void can_set_receive_callback(CAN_PORTS_T port, CAN_CALLBACK_T callback)
{
    if (portValid(port))
        m_apReceiveCallbackFuncs[port] = callback;
}

void can_set_transmit_callback(CAN_PORTS_T port, CAN_CALLBACK_T callback)
{
    if (portValid(port))
        m_apTransmitCallbackFuncs[port] = callback;
}

// Returns nothing, so after a change on an open port only can_is_open tells whether the reopen
// worked.
void can_bitrate_set(CAN_PORTS_T port, U32 bitrate)
{
    if (!portValid(port))
        return;
    if (can_is_open(port)) {
        closeAndStop(port);
        m_socketBitrates[port] = bitrate;  // an explicit timing stays as it is
        can_open(port);
        return;
    }
    m_socketBitrates[port] = bitrate;
}

// The timing is copied, so the caller's structure may go away afterwards. On a closed port the
// values are stored although the result is -1; that -1 does not mean they were rejected.
int can_bittiming_set(CAN_PORTS_T port, const struct can_bittiming *timing)
{
    if (!portValid(port) || timing == nullptr)
        return -1;
    // Remembered before closing, because afterwards can_is_open is false in both cases.
    bool wasOpen = can_is_open(port);
    if (wasOpen)
        closeAndStop(port);
    m_socketBitrates[port] = timing->bitrate;
    m_socketBitTiming[port] = *timing;
    m_bSocketBitTimingSet[port] = TRUE;
    return wasOpen ? can_open(port) : -1;
}

// Like can_bittiming_set, this stores the value on a closed port and still returns -1.
int can_auto_restart_ms_set(CAN_PORTS_T port, U32 restartMs)
{
    if (!portValid(port))
        return -1;
    bool wasOpen = can_is_open(port);
    if (wasOpen)
        closeAndStop(port);
    m_socketAutoRestartMs[port] = restartMs;
    return wasOpen ? can_open(port) : -1;
}

// Works on the interface by name and needs no open socket, hence device() instead of a direct
// table access.
int can_restart(CAN_PORTS_T port)
{
    if (!portValid(port))
        return -1;
    char name[kNameSize];
    interfaceName(port, name);
    return device(port)->do_restart(name) == 0 ? 0 : -1;
}

// The state is asked from the kernel on every call and never cached, so a bus-off shows at the
// next query.
CAN_STATUS_T can_status_get(CAN_PORTS_T port)
{
    if (!can_is_open(port))
        return CAN_STATUS_STOPPED;
    char name[kNameSize];
    interfaceName(port, name);
    int state = CAN_STATUS_STOPPED;
    m_devices[port]->get_state(name, &state);  // on failure the preset stands
    return (CAN_STATUS_T)state;
}

int can_transmit_message(CAN_PORTS_T port, CAN_MSG_T *msg)
{
    if (!can_is_open(port) || msg == nullptr || msg->msg_length > CAN_CONTENT_MAX_LENGTH)
        return -1;

    struct can_frame frame = {};
    // The kernel keeps the flags in the top bits of the identifier: id 0x123 with extend set
    // becomes 0x80000123. The id is not masked, so it must arrive without flag bits.
    frame.can_id = msg->id | (msg->extend ? CAN_EFF_FLAG : 0) | (msg->request_remote ? CAN_RTR_FLAG : 0);
    frame.can_dlc = msg->msg_length;
    memcpy(frame.data, msg->msg_content, msg->msg_length);

    // The socket does not block, so a write that finds no room fails at once instead of waiting.
    if (m_devices[port]->write(m_socketHandles[port], &frame, sizeof frame) != (ssize_t)sizeof frame)
        return -1;  // lost, not retried

    // Runs only after a whole frame was written, on the caller's thread and with the caller's own
    // msg, before this function returns.
    CAN_CALLBACK_T callback = m_apTransmitCallbackFuncs[port];
    if (callback != nullptr)
        callback(port, msg);
    return 0;
}

// Returns at most one frame per call, so a caller empties the queue by repeating until -1. That
// value does not tell an empty queue from a read error.
int can_receive_message(CAN_PORTS_T port, CAN_MSG_T *msg)
{
    if (!can_is_open(port) || msg == nullptr)
        return -1;
    const CAN_DEVICE_T *dev = m_devices[port];
    int fd = m_socketHandles[port];

    struct can_frame frame;
    // Skips any run of error frames within one call; it ends at the first data or remote frame, or
    // when the read fails.
    for (;;) {
        ssize_t n = dev->read(fd, &frame, sizeof frame);
        if (n != (ssize_t)sizeof frame)
            return -1;  // nothing waiting, an error, or no whole frame
        if (!(frame.can_id & CAN_ERR_FLAG))
            break;  // error frames are consumed and never reported
    }

    // Limits the copy to the size of msg_content: a length code of 15 is taken as 8. Content bytes
    // beyond the length keep their earlier values.
    U8 length = frame.can_dlc > CAN_CONTENT_MAX_LENGTH ? CAN_CONTENT_MAX_LENGTH : frame.can_dlc;
    // The mask strips the flag bits, which go to their own fields: 0x80000123 gives id 0x123 and
    // extend 1. Standard identifiers pass unchanged, as their upper bits are zero.
    msg->id = frame.can_id & CAN_EFF_MASK;
    msg->extend = (frame.can_id & CAN_EFF_FLAG) ? 1 : 0;
    msg->request_remote = (frame.can_id & CAN_RTR_FLAG) ? 1 : 0;
    msg->msg_length = length;
    memcpy(msg->msg_content, frame.data, length);
    msg->timestampMicrosecs = 0;

    // SIOCGSTAMP reports the last frame read from this socket, so it must follow the read and come
    // before the next one. A time of 5 s and 250 us gives 5000250; widening to U64 first keeps the
    // product from overflowing.
    struct timeval tv;
    if (dev->ioctl(fd, SIOCGSTAMP, &tv) == 0)
        msg->timestampMicrosecs = (U64)tv.tv_sec * 1000000ULL + (U64)tv.tv_usec;

    // The callback sees the message fully filled, timestamp included, and any change it makes to
    // msg reaches the caller.
    CAN_CALLBACK_T callback = m_apReceiveCallbackFuncs[port];
    if (callback != nullptr)
        callback(port, msg);
    return 0;
}

// The counters belong to the interface, so they are read even when the port is closed. The
// structure is cleared before the port check, leaving zeros for an invalid port.
int can_statistics_get(CAN_PORTS_T port, CAN_STATISTICS_T *stats)
{
    if (stats == nullptr)
        return 1;
    *stats = CAN_STATISTICS_T{};
    if (!portValid(port))
        return 1;
    // The order must match kCounterNames, since the loop pairs both by index. The assertion
    // compares only the counts and would not notice two swapped entries.
    U64 *counters[] = {&stats->rx_bytes, &stats->rx_packets, &stats->rx_errors,
                       &stats->tx_bytes, &stats->tx_packets, &stats->tx_errors};
    static_assert(sizeof counters / sizeof counters[0] == sizeof kCounterNames / sizeof kCounterNames[0]);
    for (size_t i = 0; i < sizeof counters / sizeof counters[0]; i++) {
        char path[96];
        char text[kCounterTextSize];
        snprintf(path, sizeof path, "/sys/class/net/can%d/statistics/%s", (int)port, kCounterNames[i]);
        // A failed read skips the assignment, so that counter keeps its zero and the others are
        // still read.
        if (read_attribute(path, text, kCounterTextSize))
            *counters[i] = (U64)strtoll(text, nullptr, 10);
    }
    return 1;
}
