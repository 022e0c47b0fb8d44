// Target form of the unit clock: CLOCK_MONOTONIC counts from system start.
#include "unit_clock.h"

void UnitClockGetTime(struct timespec *ts)
{
    clock_gettime(CLOCK_MONOTONIC, ts);
}
