// The buzzer ("/sys/class/leds/buzzer-pwm/brightness": "127" on, "0" off).
// Every write is skipped while muted.
#pragma once

#include "platform_types.h"

// Switches the buzzer off when not muted and on (it is taken as on at power-up).
void buzzer_init(void);
// Writes when not muted and `on` differs from the state: the write's
// result; otherwise returns `on`.
BOOL buzzer_out(U32 on);
// On for ms (whole 10 ms ticks, at least one); a new call replaces the
// pending switch-off, so overlapping beeps merge into one.
void buzzer_out_timed(U32 ms);
// 0 clears the mute; non-zero switches the buzzer off first, then mutes.
// The write's result when it wrote, else `mute`.
BOOL buzzer_mute(U32 mute);
BOOL buzzer_is_muted(void);
