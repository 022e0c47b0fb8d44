// Target form: the framebuffer device's ioctls.
#include "fb_fill_dev.h"

#include <sys/ioctl.h>

int FbFillGetScreenInfo(int fd, struct fb_var_screeninfo *info) { return ioctl(fd, FBIOGET_VSCREENINFO, info); }
int FbFillPan(int fd, struct fb_var_screeninfo *info) { return ioctl(fd, FBIOPAN_DISPLAY, info); }
