// Device calls of the LCD driver on "/dev/fb0": the screen information, the
// pan and the vertical-sync wait, as the framebuffer ioctls give them.
// Each returns what the ioctl returns (0, or -1 with errno).
#pragma once

#include <linux/fb.h>

int LcdDevGetVarScreenInfo(int fd, struct fb_var_screeninfo *info);
int LcdDevGetFixScreenInfo(int fd, struct fb_fix_screeninfo *info);
int LcdDevPan(int fd, struct fb_var_screeninfo *info);
int LcdDevWaitForVsync(int fd);
