// One sample of the touch panel stand-in as `unitsim touch` writes it into
// the unit root's touch device (a FIFO) and tslib's unit_raw module reads it.
#pragma once

#include <cstdint>

struct UnitRawRecord {
    int32_t x;         // raw panel x
    int32_t y;         // raw panel y
    int32_t pressure;  // 0: no contact (the release)
};
static_assert(sizeof(UnitRawRecord) == 12, "records are 12 bytes");
