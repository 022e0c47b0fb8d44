// The kernel's CAN device: libsocketcan and the socket calls as they are.
#include "can_device.h"

#include <fcntl.h>
#include <libsocketcan.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// ioctl is variadic in the C library, so its address does not match the table's three-argument
// pointer; this wrapper has the matching type.
int kernelIoctl(int fd, unsigned long request, void *arg) { return ioctl(fd, request, arg); }
// F_SETFL replaces the status flags as a whole, so flags must name each one to keep.
int kernelFcntlSetfl(int fd, int flags) { return fcntl(fd, F_SETFL, flags); }

}  // namespace

// C++ requires these designated initializers to follow the member order of CAN_DEVICE_T.
const CAN_DEVICE_T g_canDeviceKernel = {
    .do_stop = can_do_stop,
    .set_bittiming = can_set_bittiming,
    .set_bitrate = can_set_bitrate,
    .get_bittiming = can_get_bittiming,
    .set_restart_ms = can_set_restart_ms,
    .do_start = can_do_start,
    .do_restart = can_do_restart,
    .get_state = can_get_state,
    .socket = socket,
    .setsockopt = setsockopt,
    .ioctl = kernelIoctl,
    .bind = bind,
    .fcntl_setfl = kernelFcntlSetfl,
    .read = read,
    .write = write,
    .close = close,
};
