// Host form for the platform-too-old fill: a character device is asked;
// a regular file is the framebuffer stand-in of a 320x240 unit (16 bits
// per pixel, three buffers), shown from its start.
#include "fb_fill_dev.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace {

constexpr unsigned kWidth = 320, kHeight = 240, kBuffers = 3;

bool isStandIn(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// a map past the end of a file faults on first touch: a short file is no screen
bool standInFits(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && (unsigned long long)st.st_size >= 2ull * kWidth * kHeight * kBuffers;
}

}  // namespace

int FbFillGetScreenInfo(int fd, struct fb_var_screeninfo *info)
{
    if (!isStandIn(fd))
        return ioctl(fd, FBIOGET_VSCREENINFO, info);
    if (!standInFits(fd)) {
        errno = EINVAL;
        return -1;
    }
    memset(info, 0, sizeof *info);
    info->xres = info->xres_virtual = kWidth;
    info->yres = kHeight;
    info->yres_virtual = kBuffers * kHeight;
    info->bits_per_pixel = 16;
    return 0;
}

int FbFillPan(int fd, struct fb_var_screeninfo *info)
{
    if (!isStandIn(fd))
        return ioctl(fd, FBIOPAN_DISPLAY, info);
    return 0;
}
