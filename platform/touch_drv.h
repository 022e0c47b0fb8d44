// Touch panel of the 800 x 480 unit, read through tslib, and its calibration.
//
// tslib takes its module chain from TSLIB_CONFFILE and its modules from
// TSLIB_PLUGINDIR; its linear filter applies the calibration file that
// TSLIB_CALIBFILE names, which touch_calibrate writes. The device is
// TSLIB_TSDEVICE, or "/dev/input/event0" when that is not set.
#pragma once

#include "platform_types.h"

// The last touch state: x and y in screen pixels (kept at the last pressed
// position on release), state 0 no touch seen yet, 1 released, 2 pressed.
typedef struct _tagTOUCH_STATE {
    S32 x;
    S32 y;
    S32 state;
} TOUCH_STATE_T;

constexpr U32 TOUCH_CALIBRATION_POINTS = 5;

// Five calibration points (raw and screen position) and the result:
//   screen x = (a[0] + a[1] raw x + a[2] raw y) / a[6]
//   screen y = (a[3] + a[4] raw x + a[5] raw y) / a[6],  a[6] = 65536
typedef struct _tagTOUCHCALIBRATION {
    S32 x[TOUCH_CALIBRATION_POINTS];
    S32 xs[TOUCH_CALIBRATION_POINTS];
    S32 y[TOUCH_CALIBRATION_POINTS];
    S32 ys[TOUCH_CALIBRATION_POINTS];
    S32 a[7];
} TOUCHCALIBRATION_T;

// Opens the device non-blocking and configures tslib ("ts_open" and the
// system error on stderr when the open fails); notes whether the
// calibration file is readable. tslib's configuration (TSLIB_CONFFILE, or
// /etc/ts.conf) is read by TouchReadConf and tslib gets only the canonical
// configuration written from it, through ts_config; when tslib cannot be
// configured with it, "ts_config: tslib could not load FILE" follows
// tslib's own lines. A configuration or calibration file (TSLIB_CALIBFILE,
// or /etc/pointercal) that is there but not a regular file or above 64
// KiB, a configuration that is not there or that TouchReadConf refuses, a
// linear filter turned by rot 1 to 3 with no calibration width and height
// above 0 to turn within, or a failed ts_config, leaves the device closed:
// the unit then runs without touch. A calibration that is not 7 whole numbers and none or 2 more as
// tslib reads them, or whose divisor is 0, or -1 with a touch that would
// divide INT_MIN by it, is not applied (the file and the reason are
// named): samples are read raw and the panel counts as not calibrated.
void touch_init(void);
// Closes the device when open.
void touch_deinit(void);
// Polls one sample unless a calibration is in progress, then copies the
// last state into *pState.
void touch_get_state(TOUCH_STATE_T *pState);
// The calibration file was readable at the last touch_init.
BOOL touch_is_calibrated(void);
// Calibration mode: the device is reopened blocking, pending samples dropped,
// and touch_get_state reads nothing until touch_end_calibration.
void touch_start_calibration(void);
// Waits for one press (watchdog off meanwhile) and stores its median raw
// position with (sx, sy) as the next of the five points; FALSE when the
// press was not taken (read error, release first, device closed).
BOOL touch_calibration_sample(TOUCHCALIBRATION_T *pCal, S32 sx, S32 sy);
// Least-squares fit of the five points into pCal->a, then the calibration
// file is replaced by the new line "a1 a2 a0 a4 a5 a3 a6 W H". FALSE, with
// the file as it was, when the points do not determine a map or the file
// cannot be written.
BOOL touch_calibrate(TOUCHCALIBRATION_T *pCal);
// Leaves calibration mode: the device is reopened non-blocking (touch_init),
// so tslib reads the calibration file as it now stands.
void touch_end_calibration(void);

// ---- parts of the calibration, for tests ----------------------------------

// One raw sample as tslib gives it.
struct TOUCH_RAW_T {
    S32 x;
    S32 y;
    U32 pressure;
};
// The median of n samples (n >= 1) by x and by y separately; the mean of
// the two middle ones, truncated, for an even n. The samples are sorted.
void TouchMedian(TOUCH_RAW_T *pSamples, S32 n, S32 *pX, S32 *pY);
// The fit of touch_calibrate without the file: FALSE (with its messages)
// when the determinant is too small or a coefficient leaves the S32 range.
BOOL TouchCalibrationFit(TOUCHCALIBRATION_T *pCal);
// tslib's configuration text (of the file `conf` names) read as tslib
// reads it and checked against the modules it ships: the canonical
// configuration, one line a module with each parameter it was given once,
// at the value the module keeps, goes to fd: the last module_raw line
// first, then the module lines in their order (tslib 1.22 stacks its
// modules so only in that order). FALSE, with the file, line and reason on
// stderr, at the first line refused: one tslib would crash on, refuse, or
// read otherwise on the unit than on a 64-bit machine; a value that would
// crash a module; pressures (of linear and pthres, taken through the lines
// in order) that read the release as a press, or let no press of
// pressure 1 to 255 from the stand-in's raw module through (said, and
// taken, with another raw module); a module named by a path or unknown; or when no line
// names a raw module. A line of one word, which tslib skips, a word a
// module ignores and a module_raw line followed by another are left out
// with a warning ("..., left out").
BOOL TouchReadConf(const char *conf, const char *text, size_t length, int fd);
// Writes line to the file `path` names: a temporary file beside it, written
// whole, synced and renamed onto it with the old file's mode (0644 for a new
// one). A link, a file another user owns, or a file in a folder where no
// temporary file can be made is written in place (opened, created when
// missing, truncated, written whole, fdatasync), so a link stays a link and
// the file keeps its owner. FALSE, with the old file kept where it was to be
// replaced, when any step fails.
BOOL TouchWriteCalibrationFile(const char *path, const char *line);
