// The framebuffer stand-in of a unit root: "dev/fb0" is a regular file of
// xres x (3 x yres) x 2 bytes that the LCD driver maps as it maps the device.
//
//   dev/fb0        the pixels of the three buffers, RGB565, row by row
//   dev/fb0.conf   optional, what the screen-information ioctls report; one
//                  "name value" a line, any of:
//                    xres 320  yres 240  xres_virtual 320  yres_virtual 720
//                    bits_per_pixel 16  line_length 640  vsync_hz 60
//                  (the defaults; xres_virtual defaults to xres, yres_virtual
//                  to 3 x yres, line_length to xres_virtual x bits_per_pixel
//                  / 8; vsync_hz 0 does not wait)
//   dev/fb0.pan    written at every pan: "YOFFSET PANS\n", the vertical
//                  offset shown and the number of pans so far, each in ten
//                  columns, rewritten in place
//
// Shared by the LCD driver's host device calls, `unitsim screenshot` and the
// tests, so all read the same geometry and the same shown buffer. Each is
// opened as a regular file only: a FIFO or a folder there reads as no file
// and never holds the opener.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform_types.h"

struct FbStandInInfo {
    U32 xres = 320;
    U32 yres = 240;
    U32 xresVirtual = 320;
    U32 yresVirtual = 720;
    U32 bitsPerPixel = 16;
    U32 lineLength = 640;
    U32 vsyncHz = 60;
};

// Folder-relative names of the stand-in's files.
constexpr const char *FB_STANDIN_PIXELS = "/dev/fb0";
constexpr const char *FB_STANDIN_CONF = "/dev/fb0.conf";
constexpr const char *FB_STANDIN_PAN = "/dev/fb0.pan";

// The stand-in's settings from "<root>/dev/fb0.conf" (root "" for the plain
// paths), defaults where the file or a line is missing. FALSE with a message
// in err for a line it cannot read.
//   "xres 800\nyres 480\n" -> 800 x 480, virtual 800 x 1440, line 1600 bytes
BOOL FbStandInReadInfo(const std::string &root, FbStandInInfo *pInfo, std::string *err);

// The last pan of "<root>/dev/fb0.pan": vertical offset and pan count;
// 0 and 0 when nothing was panned yet.
BOOL FbStandInReadPan(const std::string &root, U32 *pYOffset, U32 *pPans, std::string *err);

// The same from an open "dev/fb0.pan" (one read), for a watcher that looks
// many times a second. FALSE when it holds no record.
BOOL FbStandInReadPanAt(int fd, U32 *pYOffset, U32 *pPans);

// Records a pan in an open "dev/fb0.pan" (one write, in place).
BOOL FbStandInWritePan(int fd, U32 yOffset, U32 pans);

// The buffer shown on the root's screen: xres x yres RGB565 pixels from the
// last pan's offset. FALSE with a message when the files do not hold it.
BOOL FbStandInReadShown(const std::string &root, std::vector<U16> *pPixels, U32 *pWidth, U32 *pHeight,
                        std::string *err);
