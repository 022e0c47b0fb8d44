// The row loops every fill, image and merge comes down to, in one place so
// that each is one vector loop (and, on a PC, built for wider vectors where
// the processor has them).
#pragma once

#include <cstddef>

#include "platform_types.h"

// out[i] = colour.
void SpanFill(U16 *out, U16 colour, size_t count);
// out[i] = front[i], or back[i] where front[i] is key: the merge's rule.
void SpanCompose(U16 *out, const U16 *back, const U16 *front, U16 key, size_t count);
// dst[i] = src[i] unless src[i] is key: a keyed image over what is there.
void SpanKeyed(U16 *dst, const U16 *src, U16 key, size_t count);
