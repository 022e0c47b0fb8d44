/*
 * Turns numbers into text with integer arithmetic and joins strings, keeping no state between
 * calls. TextFormatFixed splits the double into mantissa and exponent, and scaledRound makes of
 * them one integer scaled by a power of ten; what does not fit goes to snprintf. Its digits are
 * written backwards into a local array, which emit then pads and cuts to the caller's buffer.
 * TextFormatInt shares that ending, while TextJoin copies straight into the buffer.
 */
#include "text_format.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxPrecision = 9;
// Indexed by precision, so a larger kMaxPrecision needs more entries here.
constexpr uint64_t kPow10[kMaxPrecision + 1] = {1,         10,         100,         1000,        10000,
                                                100000,    1000000,    10000000,    100000000,   1000000000};
// sign, 20 digits of a U64, the point and 9 decimals, with room to spare
constexpr size_t kMaxDigits = 40;

// The text into buf as snprintf leaves it.
int emit(char *buf, size_t size, const char *text, size_t len, size_t pad)
{
    // Padding uses up the room before the text does: size 4, pad 1 and "3.14" leave " 3." and
    // return 5. With size 0 buf is not touched.
    if (size > 0) {
        size_t room = size - 1;
        size_t p = pad < room ? pad : room;
        memset(buf, ' ', p);
        size_t n = len < room - p ? len : room - p;
        memcpy(buf + p, text, n);
        buf[p + n] = '\0';
    }
    return (int)(pad + len);
}

// round(m * 2^e * 10^precision), ties to even, when it fits 64 bits.
bool scaledRound(uint64_t m, int e, int precision, uint64_t *q)
{
    // Zero has to leave early: countr_zero would give 64, and shifting by 64 is undefined.
    if (m == 0) {
        *q = 0;
        return true;
    }
    if (e < 0) {
        // trailing zero bits of the mantissa shorten the division
        int shift = std::countr_zero(m);
        // Stops at e = 0: 8.0 comes as 2^52 * 2^-49, is shifted by 49 rather than 52, and leaves m
        // = 8.
        if (shift > -e)
            shift = -e;
        m >>= shift;
        e += shift;
    }
    if (e >= 0) {
        // Refuses when the shift would push set bits out. The e > 0 test avoids a shift by 64.
        if (e >= 64 || (e > 0 && (m >> (64 - e)) != 0))
            return false;
        return !__builtin_mul_overflow(m << e, kPow10[precision], q);
    }
    uint64_t a;
    if (__builtin_mul_overflow(m, kPow10[precision], &a))
        return false;
    const int s = -e;
    if (s > 64) {
        *q = 0;  // a < 2^64 < half of 2^s
        return true;
    }
    if (s == 64) {
        const uint64_t half = 1ull << 63;
        *q = a > half ? 1 : 0;  // a tie rounds to the even 0
        return true;
    }
    // 2.5 at precision 0 has a = 5 and s = 1: quotient 2, rest 1, a tie, and the even 2 stays. 3.5
    // gives 7, quotient 3, which is odd and becomes 4.
    uint64_t quotient = a >> s;
    const uint64_t rest = a & ((1ull << s) - 1);
    const uint64_t half = 1ull << (s - 1);
    if (rest > half || (rest == half && (quotient & 1)))
        quotient++;
    *q = quotient;
    return true;
}

}  // namespace

int TextFormatFixed(char *buf, size_t size, int width, int precision, double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int biased = (int)((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((1ull << 52) - 1);
    uint64_t q = 0;
    // A biased exponent of 0 is a subnormal or zero: no implicit top bit, and the same scale
    // 2^-1074 as exponent 1.
    if (biased == 0x7FF || precision < 0 || precision > kMaxPrecision ||
        !scaledRound(biased == 0 ? fraction : fraction | (1ull << 52), biased == 0 ? -1074 : biased - 1075,
                     precision, &q))
        return snprintf(buf, size, "%*.*f", width, precision, value);

    char digits[kMaxDigits];
    char *end = digits + sizeof digits;
    char *p = end;
    // A fixed count of decimals keeps leading zeros: q = 5 at precision 2 writes "05", then the
    // point, then the 0 of the loop below, giving "0.05".
    for (int n = 0; n < precision; n++) {
        *--p = (char)('0' + q % 10);
        q /= 10;
    }
    if (precision > 0)
        *--p = '.';
    do {
        *--p = (char)('0' + q % 10);
        q /= 10;
    } while (q != 0);
    if (bits >> 63)
        *--p = '-';
    const size_t len = (size_t)(end - p);
    const size_t pad = width > 0 && (size_t)width > len ? (size_t)width - len : 0;
    return emit(buf, size, p, len, pad);
}

int TextFormatInt(char *buf, size_t size, int value)
{
    char digits[16];
    char *end = digits + sizeof digits;
    char *p = end;
    // in unsigned arithmetic, so INT_MIN has its digits too
    unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
    do {
        *--p = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    return emit(buf, size, p, (size_t)(end - p), 0);
}

int TextJoin(char *buf, size_t size, std::initializer_list<const char *> parts)
{
    size_t total = 0;
    size_t room = size > 0 ? size - 1 : 0;
    for (const char *part : parts) {
        if (part == nullptr)
            continue;
        const size_t len = strlen(part);
        // Without this test room - total would wrap once the text is longer than the buffer. total
        // counts on regardless, so {"ab", "cd"} in 4 bytes leaves "abc" and returns 4.
        if (total < room) {
            const size_t n = len < room - total ? len : room - total;
            memcpy(buf + total, part, n);
        }
        total += len;
    }
    if (size > 0)
        buf[total < room ? total : room] = '\0';
    return (int)total;
}
