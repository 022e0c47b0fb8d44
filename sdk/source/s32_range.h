// Positions worked out in a wider type and brought back into the S32 range.
#pragma once

#include <climits>

#include "platform_types.h"

// v held at the ends of the S32 range.
inline S32 SatS32(S64 v)
{
    return v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : static_cast<S32>(v));
}
