// CAN ports: port N is the network interface "can%d" N, configured through
// libsocketcan and used through a non-blocking raw CAN socket. No thread of
// its own: a frame is read only when a caller polls.
//
// Results are 0 for success and -1 for failure unless stated. Every call
// takes the port first; a port outside 0..1 gets the result of a closed
// port (the callback setters ignore it).
#pragma once

#include <linux/can/netlink.h>

#include "platform_types.h"

typedef enum {
    CAN_PORT1 = 0,
    CAN_PORT2 = 1,
    CAN_MAX_PORTS = 2,
} CAN_PORTS_T;

#define CAN_CONTENT_MAX_LENGTH 8

// One CAN frame.
typedef struct {
    U32 id;                 // 11- or 29-bit identifier, no flag bits
    U8 extend;              // 1: 29-bit identifier
    U8 request_remote;      // 1: remote frame
    U8 msg_length;          // data bytes, 0..8
    U8 msg_content[CAN_CONTENT_MAX_LENGTH];
    U64 timestampMicrosecs;  // receive time since the epoch, 0 when unknown; unused on transmit
} CAN_MSG_T;

// Controller state as the kernel reports it.
typedef enum {
    CAN_STATUS_ERROR_ACTIVE = 0,
    CAN_STATUS_ERROR_WARNING = 1,
    CAN_STATUS_ERROR_PASSIVE = 2,
    CAN_STATUS_BUS_OFF = 3,
    CAN_STATUS_STOPPED = 4,
    CAN_STATUS_SLEEPING = 5,
    CAN_STATUS_MAX = 6,
} CAN_STATUS_T;

typedef void (*CAN_CALLBACK_T)(CAN_PORTS_T port, CAN_MSG_T *msg);

// Interface counters of "/sys/class/net/can%d/statistics".
typedef struct {
    U64 rx_bytes;
    U64 rx_packets;
    U64 rx_errors;
    U64 tx_bytes;
    U64 tx_packets;
    U64 tx_errors;
    U64 reserved;  // only cleared
} CAN_STATISTICS_T;

// Configures the controller (link down, bit timing or bit rate, restart
// delay, link up) and opens the socket; 0 at once when already open. A
// socket whose set-up fails is closed again: the port stays closed.
int can_open(CAN_PORTS_T port);
BOOL can_is_open(CAN_PORTS_T port);
// Closes the socket and takes the link down; 0 always (nothing when closed).
int can_close(CAN_PORTS_T port);

// The callback runs for every frame read (null clears it); on the main
// thread, inside can_receive_message.
void can_set_receive_callback(CAN_PORTS_T port, CAN_CALLBACK_T callback);
// The callback runs for every frame written.
void can_set_transmit_callback(CAN_PORTS_T port, CAN_CALLBACK_T callback);

// The setters store the value (kept while closed, used by the next open);
// on an open port they close it and open it again.
void can_bitrate_set(CAN_PORTS_T port, U32 bitrate);
// Selects the explicit timing for every later open. Closed port: -1.
int can_bittiming_set(CAN_PORTS_T port, const struct can_bittiming *timing);
// Closed port: -1.
int can_auto_restart_ms_set(CAN_PORTS_T port, U32 restartMs);

// Restarts a bus-off controller; libsocketcan's result.
int can_restart(CAN_PORTS_T port);
// CAN_STATUS_STOPPED for a closed port, without asking the kernel.
CAN_STATUS_T can_status_get(CAN_PORTS_T port);

// Writes one frame; -1 when closed, when msg_length is above 8 or when the
// frame is not written whole (it is then lost).
int can_transmit_message(CAN_PORTS_T port, CAN_MSG_T *msg);
// Reads one frame (error frames are skipped), fills *msg, calls the receive
// callback; -1 when closed or no frame is waiting. A length above 8 is
// taken as 8.
int can_receive_message(CAN_PORTS_T port, CAN_MSG_T *msg);

// Fills the six counters (a counter that cannot be read is 0); 1 always.
int can_statistics_get(CAN_PORTS_T port, CAN_STATISTICS_T *stats);
