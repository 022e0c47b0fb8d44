// Software timers advanced by the signal thread's 10 ms tick, and the
// program's time base.
//
// Times are cut to whole 10 ms ticks: the first delay is max(1, ms / 10)
// ticks, the period 0 (one-shot) or max(1, ms / 10) ticks.
//   timer_register(cb, 5, 5)       -> every tick, first after 1
//   timer_register(cb, 25, 25)     -> every 2nd tick, first after 2
//   timer_register(cb, 1000, 1000) -> every 100th tick, first after 100
//   timer_register(cb, 0, 0)       -> once, on the next tick
#pragma once

#include "platform_types.h"

typedef void (*TIMERCALLBACK_T)(void);

// (Re)creates the table with `maxTimers` slots, dropping every registration.
// Must not run while timer_process runs (the signal thread drops ticks until
// the frame's start-up has returned).
BOOL timer_init(U32 maxTimers);
// Frees the table; same condition as timer_init.
void timer_deinit(void);
// Stores the callback in the first free slot after clearing every slot that
// held it. FALSE when not initialised, no slot is free or callback is null.
BOOL timer_register(TIMERCALLBACK_T callback, U32 firstMs, U32 periodMs);
// Clears every slot holding the callback; TRUE when there was one.
BOOL timer_deregister(TIMERCALLBACK_T callback);
// One tick: counts every slot down and calls the due callbacks in slot
// order without the table lock held (they may register and deregister).
void timer_process(void);

// Uptime of the unit on CLOCK_MONOTONIC (counted from the unit's boot).
U32 get_uptime_seconds(void);
// Milliseconds, wrapping at 2^32; differences taken as U32 stay right.
U32 get_uptime_milliseconds(void);
U64 get_uptime_microseconds(void);
