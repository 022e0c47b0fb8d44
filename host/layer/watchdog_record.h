// The watchdog stand-in's record: a regular file at the device's place
// ("$UNIT_ROOT/dev/watchdog") that the stand-in rewrites on every call, so
// a tool or a test sees what the driver did:
//
//   timeout=3
//   enabled=1
//   keepalives=1234
//   last_keepalive_ns=81234567890     (CLOCK_MONOTONIC)
//   longest_gap_ns=16700000           (longest time enabled without a
//                                      keep-alive: from the enabling to the
//                                      first, or between two)
//   magic_close=0
//   bootstatus=0                      (read by WDIOC_GETBOOTSTATUS; set it to
//                                      play a reset caused by the watchdog)
#pragma once

#include "platform_types.h"

struct WatchdogRecord {
    S32 timeout;             // seconds
    S32 enabled;             // last WDIOS_ENABLECARD / WDIOS_DISABLECARD
    U64 keepalives;          // WDIOC_KEEPALIVE and writes other than "V"
    S64 lastKeepaliveNs;     // CLOCK_MONOTONIC of the last keep-alive, 0 none
    S64 longestGapNs;        // longest time enabled without a keep-alive, 0 none yet
    S32 magicClose;          // "V" written
    S32 bootstatus;
};

// Longest text of a record (fixed-width fields).
constexpr unsigned kWatchdogRecordTextSize = 256;

// Text of the record, fixed width so a rewrite never leaves a tail.
// Returns its length.
unsigned WatchdogRecordFormat(const WatchdogRecord &r, char *out, unsigned size);
// Parses the text; unknown lines are skipped, missing fields stay as they
// were in `r`. FALSE when no field was found.
BOOL WatchdogRecordParse(const char *text, WatchdogRecord *r);
// Reads and parses the record file at `realPath`.
BOOL WatchdogRecordRead(const char *realPath, WatchdogRecord *r);
