#include "spans.h"

#include <cstring>

// x86-64 builds carry an AVX2 form beside the baseline one, chosen once at
// start by what the processor has; on the unit the compiler turns the
// vector type into its own registers. Only with GCC (clang names the
// forms so that other files do not find them), and not under
// ThreadSanitizer: the choosing function runs while the program is loaded,
// before the sanitizer's runtime that its instrumentation calls.
#if defined(__SANITIZE_THREAD__) || defined(__clang__)
#define SPAN_NO_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SPAN_NO_CLONES
#endif
#endif
#if defined(__x86_64__) && defined(__has_attribute) && !defined(SPAN_NO_CLONES)
#if __has_attribute(target_clones)
#define SPAN_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef SPAN_CLONES
#define SPAN_CLONES
#endif

namespace {

// 16 pixels, moved through memcpy so rows need no alignment. A row of 16 or
// more ends with one whole vector over its last 16 pixels, overlapping what
// the loop did: each rule gives the same pixel when applied again.
typedef U16 Pixels16 __attribute__((vector_size(32)));
constexpr size_t kLanes = 16;

// One vector of the select rule at pixel `at`: out = a == key ? b : a.
#define SPAN_SELECT(out, a, b, key, at)                \
    do {                                               \
        Pixels16 va_, vb_;                             \
        memcpy(&va_, (a) + (at), sizeof va_);          \
        memcpy(&vb_, (b) + (at), sizeof vb_);          \
        const Pixels16 vo_ = va_ == (key) ? vb_ : va_; \
        memcpy((out) + (at), &vo_, sizeof vo_);        \
    } while (0)

// out[i] = a[i], or b[i] where a[i] is the key; out may be b. Inlined into
// each form of its callers, so it is built for the caller's vectors.
__attribute__((always_inline)) inline void selectSpan(U16 *out, const U16 *a, const U16 *b, U16 key, size_t count)
{
    if (count < kLanes) {
        for (size_t i = 0; i < count; ++i) {
            const U16 va = a[i], vb = b[i];
            out[i] = va == key ? vb : va;
        }
        return;
    }
    const Pixels16 k = key - Pixels16{};
    size_t i = 0;
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
        SPAN_SELECT(out, a, b, k, i);
        SPAN_SELECT(out, a, b, k, i + kLanes);
    }
    for (; i + kLanes <= count; i += kLanes)
        SPAN_SELECT(out, a, b, k, i);
    SPAN_SELECT(out, a, b, k, count - kLanes);
}

}  // namespace

SPAN_CLONES void SpanFill(U16 *__restrict out, U16 colour, size_t count)
{
    if (count < kLanes) {
        for (size_t i = 0; i < count; ++i)
            out[i] = colour;
        return;
    }
    const Pixels16 c = colour - Pixels16{};
    size_t i = 0;
    for (; i + 8 * kLanes <= count; i += 8 * kLanes)
        for (size_t v = 0; v < 8; ++v)
            memcpy(out + i + v * kLanes, &c, sizeof c);
    for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
        memcpy(out + i, &c, sizeof c);
        memcpy(out + i + kLanes, &c, sizeof c);
    }
    for (; i + kLanes <= count; i += kLanes)
        memcpy(out + i, &c, sizeof c);
    memcpy(out + count - kLanes, &c, sizeof c);
}

SPAN_CLONES void SpanCompose(U16 *out, const U16 *back, const U16 *front, U16 key, size_t count)
{
    selectSpan(out, front, back, key, count);
}

SPAN_CLONES void SpanKeyed(U16 *dst, const U16 *src, U16 key, size_t count)
{
    selectSpan(dst, src, dst, key, count);
}
