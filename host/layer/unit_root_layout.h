// A unit root on a PC: the folder under which the program finds the
// unit's devices and files (see unit_path.h). Shared by `unitsim` and the
// tests' fixture.
#pragma once

#include <cstddef>

#include "platform_types.h"

// Geometry of the laid-out unit's framebuffer stand-in.
constexpr unsigned UNIT_FB_WIDTH = 320;
constexpr unsigned UNIT_FB_HEIGHT = 240;
constexpr unsigned UNIT_FB_BUFFERS = 3;

// The GPIOs of the five keys, in the order of the key-mask bits.
constexpr int UNIT_KEY_GPIOS[5] = {68, 69, 71, 99, 70};

// Lays out a healthy 320x240 unit under root (created when missing):
//   proc/sys/kernel/osrelease  "4.9.88-142"   (kernel build 142)
//   etc/VERSION                "120"
//   usr/sbin/fw_printenv       script: "-n version" prints "2017.03_12"
//   sys/uid/otp/id.bin         16 bytes: serial 0x00012345, product id 0
//   sys/class/gpio/export, gpioN/{direction,value} of the five keys, released ("1")
//   sys/class/leds/{keyled,buzzer,lcdled}-pwm/brightness  "0"
//   app, app/bin, app/data, app/data/config, app/data/log, app/event, media, tmp
//   dev/fb0                    320 x 720 x 2 bytes, black
//   dev/watchdog               the watchdog stand-in's record
//   run/                       where the start records the unit's boot
//   app/data/config/xcp_secrets.conf  demonstration XCP secrets, mode 0600
//                              (the README's values), laid out only when missing
// Other existing files are replaced. FALSE with a message in err on failure.
BOOL UnitRootLayout(const char *root, char *err, size_t errSize);
// Records "now" as the boot of the unit that process `pid` will be (the
// starting tool's own pid when it then execs the unit) in root
// ("run/unit-boot": "<CLOCK_MONOTONIC ns> <pid>").
BOOL UnitRootRecordBoot(const char *root, long pid);
// Presses (down) or releases a key: its GPIO value file gets "0" or "1",
// replaced whole so that a reader never sees it empty.
// FALSE when gpio is not one of the five keys or the file cannot be written.
BOOL UnitRootSetKey(const char *root, int gpio, BOOL down);
// Writes a file under root (path relative to it), replacing it whole;
// folders on the way are created.
BOOL UnitRootWriteFile(const char *root, const char *relPath, const void *data, size_t length, unsigned mode);

// The 800x480 touch unit: UnitRootLayout, then
//   sys/uid/otp/id.bin   product id 256 (800x480 with touch panel)
//   dev/fb0.conf         "xres 800\nyres 480\n"; dev/fb0 800 x 1440 x 2 bytes
//   dev/input/event0     FIFO: the touch panel (samples of `unitsim touch`)
//   etc/ts.conf          tslib's modules: "module_raw unit_raw", "module linear"
//   etc/pointercal       the identity calibration for 800 x 480
//   usr/lib/ts/          tslib's plugin folder: unit_raw.so of this build and
//                        the system's linear.so (links)
BOOL UnitRootLayoutTouch(const char *root, char *err, size_t errSize);
// tslib's files in a root, relative to it (TSLIB_CONFFILE, TSLIB_CALIBFILE,
// TSLIB_PLUGINDIR of a unit started on it).
constexpr const char *UNIT_TSLIB_CONFFILE = "etc/ts.conf";
constexpr const char *UNIT_TSLIB_CALIBFILE = "etc/pointercal";
constexpr const char *UNIT_TSLIB_PLUGINDIR = "usr/lib/ts";
constexpr const char *UNIT_TOUCH_DEVICE = "dev/input/event0";
// Sets TSLIB_CONFFILE, TSLIB_CALIBFILE and TSLIB_PLUGINDIR to the root's
// files where they are not set (root: an absolute path).
void UnitRootTouchEnvironment(const char *root);
// Writes count samples (raw x, raw y, pressure) into the root's touch device,
// whole records at a time; FALSE with a message in err when no unit reads it,
// it stays full for 5 s, or the write fails.
BOOL UnitRootTouch(const char *root, S32 x, S32 y, S32 pressure, U32 count, char *err, size_t errSize);

// The folder is a laid-out unit root: it holds the framebuffer and watchdog
// stand-ins, the GPIO folder and media (what a tool that acts on a running
// unit's root needs; a typo in the path fails here instead of making files).
BOOL UnitRootIsLaidOut(const char *root);
