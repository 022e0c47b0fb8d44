// Bottom of the CAN port driver: the device calls it makes, as a table.
//
// The driver keeps every step of its algorithms and makes each device call
// through the table of its port: on the unit (and on a PC whose kernel has
// SocketCAN and the interface) the kernel's, libsocketcan and the socket
// calls themselves; in a host build without them the socketcand stand-in of
// the host layer. The table is chosen when the port is opened, by what the
// machine has (CanDeviceSelect).
#pragma once

#include <linux/can/netlink.h>
#include <sys/socket.h>
#include <sys/types.h>

struct CAN_DEVICE_T {
    // libsocketcan, on the interface name; 0 is success
    int (*do_stop)(const char *name);
    int (*set_bittiming)(const char *name, struct can_bittiming *bt);
    int (*set_bitrate)(const char *name, __u32 bitrate);
    int (*get_bittiming)(const char *name, struct can_bittiming *bt);
    int (*set_restart_ms)(const char *name, __u32 restartMs);
    int (*do_start)(const char *name);
    int (*do_restart)(const char *name);
    int (*get_state)(const char *name, int *state);
    // the socket, as the system calls of the same names
    int (*socket)(int domain, int type, int protocol);
    int (*setsockopt)(int fd, int level, int option, const void *value, socklen_t length);
    int (*ioctl)(int fd, unsigned long request, void *arg);
    int (*bind)(int fd, const struct sockaddr *address, socklen_t length);
    int (*fcntl_setfl)(int fd, int flags);  // fcntl(fd, F_SETFL, flags)
    ssize_t (*read)(int fd, void *buf, size_t count);
    ssize_t (*write)(int fd, const void *buf, size_t count);
    int (*close)(int fd);
};

// SocketCAN and libsocketcan.
extern const CAN_DEVICE_T g_canDeviceKernel;

// The device of interface `name` ("can0"). On the unit the kernel's; in a
// host build the kernel's when it has SocketCAN and the interface exists,
// else the socketcand stand-in.
const CAN_DEVICE_T *CanDeviceSelect(const char *name);
