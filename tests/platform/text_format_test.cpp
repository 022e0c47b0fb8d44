// The display rows' formatter against snprintf itself: every byte, the
// returned length and the cut to the buffer's size.
//
// TEXT_FORMAT_SWEEP=N runs N random values per format (default 50000 here;
// the full sweep of 10 million is a run by hand).
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "text_format.h"

namespace {

// width x precision pairs the display rows, scales and knock texts use,
// and the edges of the fast path
constexpr struct {
    // Width is a minimum, so a pair such as {2, 9} prints more characters than its width and gets
    // no padding.
    int width, precision;
} kFormats[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {4, 2}, {5, 0},
                {5, 1}, {5, 2}, {5, 3}, {6, 1}, {6, 2}, {7, 3}, {8, 4}, {2, 9}, {1, 10}, {0, 12}, {30, 6}};

::testing::AssertionResult SameAsSnprintf(int width, int precision, double v, size_t size = 64)
{
    // Both buffers start with the same filler byte. Comparing them whole therefore also catches a
    // write past the terminator or past size, not just wrong text. size must stay within 400.
    char want[400], got[400];
    memset(want, 0x55, sizeof want);
    memset(got, 0x55, sizeof got);
    // snprintf returns the length of the uncut text without its terminator: 3.14159 as %5.2f in 4
    // bytes stores " 3." and returns 5. The formatter has to match both.
    const int wl = snprintf(want, size, "%*.*f", width, precision, v);
    const int gl = TextFormatFixed(got, size, width, precision, v);
    if (wl == gl && memcmp(want, got, sizeof want) == 0)
        return ::testing::AssertionSuccess();
    // strnlen keeps the message within size, since with size 0 neither buffer holds a terminator.
    // Hexfloat shows the value exactly, so a failing one can be copied into the cases.
    return ::testing::AssertionFailure() << "%" << width << "." << precision << "f of " << std::hexfloat << v
                                         << " size " << size << ": want \"" << std::string(want, strnlen(want, size))
                                         << "\" (" << wl << ") got \"" << std::string(got, strnlen(got, size))
                                         << "\" (" << gl << ")";
}

TEST(TextFormat, FixedCasesEqualSnprintf)
{
    // Exact binary ties go to the even digit (0.125 with two decimals is 0.12, 0.375 is 0.38),
    // while 1.005 is stored slightly below the tie and gives 1.00. -0.04 with one decimal keeps
    // its sign as -0.0.
    const double kCases[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, -0.125, 1.005, 2.675, 0.045, 1e-300,
                             -1e-300, 4.9e-324, DBL_MIN, 0.0049999999999999999, 0.05, -0.04, 9.995, 99.95, 999.5,
                             1e15, -1e15, 1e15 + 0.5, 9.2e15, 1.8446744073709552e19, 1e19, 1e20, 1e300, -1e300,
                             DBL_MAX, -DBL_MAX, 12345.6789, 3.14159, 200.0, 212.0, 160.9344, 65535.0, -32.768,
                             std::nan(""), -std::nan(""), INFINITY, -INFINITY, 0.1, 0.2, 0.3, 1.0 / 3.0};
    for (const auto &f : kFormats)
        for (double v : kCases)
            EXPECT_TRUE(SameAsSnprintf(f.width, f.precision, v));
    // every tie of one and two decimals below 100
    for (int n = 0; n < 20000; n++) {
        EXPECT_TRUE(SameAsSnprintf(0, 1, n / 200.0 + 0.0025));
        EXPECT_TRUE(SameAsSnprintf(5, 2, n / 400.0));
    }
}

TEST(TextFormat, CutToTheBufferAsSnprintf)
{
    // The longest text here, -123.457, has 8 characters and needs 9 bytes, so the sizes run from
    // nothing written through each cut to room to spare.
    for (size_t size = 0; size <= 12; size++) {
        EXPECT_TRUE(SameAsSnprintf(5, 2, 3.14159, size));
        EXPECT_TRUE(SameAsSnprintf(8, 3, -123.4567, size));
        EXPECT_TRUE(SameAsSnprintf(0, 0, 65535.0, size));
        EXPECT_TRUE(SameAsSnprintf(3, 1, std::nan(""), size));
    }
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(TextFormatFixed(buf, 0, 5, 2, 1.0), 5);
    EXPECT_EQ(buf[0], 'x');  // size 0 writes nothing
}

TEST(TextFormat, RandomValuesEqualSnprintf)
{
    // A value that does not start with a number reads as 0, and then no random values are drawn.
    const char *env = getenv("TEXT_FORMAT_SWEEP");
    const long n = env ? strtol(env, nullptr, 10) : 50000;
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 rng(20261219);
    std::uniform_real_distribution<double> exponent(-20.0, 20.0);
    long failures = 0;
    for (const auto &f : kFormats) {
        // The failure count is shared by the formats: after 20, the remaining formats draw nothing
        // either.
        for (long i = 0; i < n && failures < 20; i++) {
            double v;
            switch (i % 4) {
            case 0:  // any bit pattern
                v = std::bit_cast<double>(rng());
                break;
            case 1:  // engine-sized values
                v = (double)(int64_t)(rng() % 2000001) / 100.0 - 10000.0;
                break;
            case 2:  // near ties of the precision
                // With precision 2, a draw of 314 gives 3.145 - 1000 = -996.855, half way between
                // two printed values but for binary rounding.
                v = ((double)(int64_t)(rng() % 2000000) + 0.5) / pow(10.0, f.precision % 10) - 1000.0;
                break;
            default:  // wide magnitudes
                // Drawing the exponent evenly gives small and large magnitudes equal weight, from
                // 1e-20 to 1e20.
                v = (rng() & 1 ? -1.0 : 1.0) * pow(10.0, exponent(rng));
            }
            if (!SameAsSnprintf(f.width, f.precision, v)) {
                ADD_FAILURE() << SameAsSnprintf(f.width, f.precision, v).message();
                failures++;
            }
        }
    }
    printf("[ sweep    ] %ld values per format, %zu formats\n", n, std::size(kFormats));
}

TEST(TextFormat, IntEqualsSnprintf)
{
    // INT_MIN has no positive counterpart in an int, and its 11 characters just fit size 12 with
    // the terminator.
    for (int v : {0, 1, -1, 9, 10, 68, 99, -100, 12345, INT_MAX, INT_MIN}) {
        for (size_t size = 0; size <= 12; size++) {
            char want[16], got[16];
            memset(want, 0x55, sizeof want);
            memset(got, 0x55, sizeof got);
            EXPECT_EQ(TextFormatInt(got, size, v), snprintf(want, size, "%d", v)) << v;
            EXPECT_EQ(memcmp(want, got, sizeof want), 0) << v << " size " << size;
        }
    }
}

TEST(TextFormat, JoinEqualsSnprintf)
{
    for (size_t size = 0; size <= 20; size++) {
        char want[32], got[32];
        memset(want, 0x55, sizeof want);
        memset(got, 0x55, sizeof got);
        const int wl = snprintf(want, size, "%s (%s = %s)", "Boost", "max", "12.5");
        // The joined text has 18 characters, so sizes up to 18 cut it, at piece borders and inside
        // pieces, and 19 is the first that holds it whole.
        const int gl = TextJoin(got, size, {"Boost", " (", "max", " = ", "12.5", ")"});
        EXPECT_EQ(wl, gl) << size;
        EXPECT_EQ(memcmp(want, got, sizeof want), 0) << size;
    }
    char buf[8];
    // buf is not initialised, so an empty list must still write the terminator.
    EXPECT_EQ(TextJoin(buf, sizeof buf, {}), 0);
    EXPECT_STREQ(buf, "");
}

}  // namespace
