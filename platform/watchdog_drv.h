// The hardware watchdog ("/dev/watchdog", 3 s time-out). Every call does
// nothing while the device is not open; with WATCHDOG_OFF in the
// environment (any value) it is never opened.
#pragma once

#include "platform_types.h"

// Opens and arms the watchdog: boot status, 3 s, card enabled, one keep-alive.
void watchdog_init(void);
// Magic close ("V"), then closes the device.
void watchdog_deinit(void);
// One keep-alive when open and enabled.
void watchdog_refresh(void);
void watchdog_enable(U32 on);
BOOL watchdog_is_enabled(void);
// 0 is sent as 1.
void watchdog_set_timeout_seconds(U32 seconds);
// The driver's time-out, 0 when not open.
U32 watchdog_get_timeout_seconds(void);
// Whether the last reset came from the watchdog (read by watchdog_init).
BOOL watchdog_caused_last_reset(void);
