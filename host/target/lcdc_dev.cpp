// Target form: the framebuffer device's ioctls.
#include "lcdc_dev.h"

#include <sys/ioctl.h>

#include "platform_types.h"

namespace {
// FBIO_WAITFORVSYNC, _IOW('F', 0x20, __u32)
constexpr unsigned long kWaitForVsync = 0x40044620;
}  // namespace

// Failure comes back as ioctl leaves it, -1 with errno set.
int LcdDevGetVarScreenInfo(int fd, struct fb_var_screeninfo *info) { return ioctl(fd, FBIOGET_VSCREENINFO, info); }
int LcdDevGetFixScreenInfo(int fd, struct fb_fix_screeninfo *info) { return ioctl(fd, FBIOGET_FSCREENINFO, info); }
int LcdDevPan(int fd, struct fb_var_screeninfo *info) { return ioctl(fd, FBIOPAN_DISPLAY, info); }

int LcdDevWaitForVsync(int fd)
{
    // The request passes its argument by pointer, so the driver is given the address of this
    // 32-bit zero, not the number itself.
    U32 arg = 0;
    return ioctl(fd, kWaitForVsync, &arg);
}
