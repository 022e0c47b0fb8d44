// Device calls of the platform-too-old fill on "/dev/fb0": the screen
// information and the pan, as the FBIOGET_VSCREENINFO and FBIOPAN_DISPLAY
// ioctls give them.
#pragma once

#include <linux/fb.h>

int FbFillGetScreenInfo(int fd, struct fb_var_screeninfo *info);
int FbFillPan(int fd, struct fb_var_screeninfo *info);
