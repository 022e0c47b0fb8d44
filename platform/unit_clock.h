// The unit's monotonic clock, counted from the unit's boot.
//
// On the unit this is CLOCK_MONOTONIC. In a host build the unit boots when a
// tool starts the program on its root: the tool records that moment in the
// root (see host/layer/unit_root_layout.h); a program started by hand counts
// from its own start.
#pragma once

#include <ctime>

// The time since the unit's boot.
void UnitClockGetTime(struct timespec *ts);
