// Host build: the kernel's CAN device where the machine has it, else the
// socketcand stand-in.
#include <linux/can.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include "can_device.h"
#include "can_socketcand.h"

const CAN_DEVICE_T *CanDeviceSelect(const char *name)
{
    int fd = socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW);
    if (fd >= 0) {
        close(fd);
        if (if_nametoindex(name) != 0)
            return &g_canDeviceKernel;
    }
    return &g_canDeviceSocketcand;
}
