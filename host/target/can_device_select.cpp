// On the unit every CAN port is the kernel's.
#include "can_device.h"

const CAN_DEVICE_T *CanDeviceSelect(const char *)
{
    return &g_canDeviceKernel;
}
