// unitsim touch ROOT X Y down|up [SAMPLES]: touch the panel of a running
// touch unit at raw panel coordinates.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "host/layer/unit_root_layout.h"

namespace {

// Turns the command line into a single UnitRootTouch call. Every argument is parsed and checked
// against its range first, so a usage error returns 2 before anything is sent; a touch that fails
// returns 1.
constexpr long kMaxSamples = 4096;
constexpr S32 kPressure = 255;

// Takes the whole text as a decimal number from lo to hi: "12x" and "" fail. *pOut is written only
// on success, so a caller's default survives a refusal.
bool parseLong(const char *text, long lo, long hi, long *pOut)
{
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise refuse
    // a good number.
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < lo || v > hi)
        return false;
    *pOut = v;
    return true;
}

}  // namespace

int cmd_touch(int argc, char **argv)
{
    const char *usage =
        "usage: unitsim touch ROOT X Y down|up [SAMPLES]\n"
        "  touches the panel of the touch unit running on ROOT (unitsim init --touch)\n"
        "  at raw panel coordinates X Y: 'down' sends SAMPLES pressed samples\n"
        "  (default 1, at most 4096), 'up' one release\n"
        "  e.g. unitsim touch ./unit-root 400 240 down 5; unitsim touch ./unit-root 400 240 up\n";
    if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc != 5 && argc != 6) {
        fputs(usage, stderr);
        return 2;
    }
    long x, y, samples = 1;
    // The int limits let x and y be cast to S32 below without changing their value.
    if (!parseLong(argv[2], INT_MIN, INT_MAX, &x) || !parseLong(argv[3], INT_MIN, INT_MAX, &y)) {
        fprintf(stderr, "unitsim touch: X and Y must be whole numbers, not '%s' '%s'\n", argv[2], argv[3]);
        return 2;
    }
    const bool down = strcmp(argv[4], "down") == 0;
    if (!down && strcmp(argv[4], "up") != 0) {
        fprintf(stderr, "unitsim touch: '%s' is neither down nor up\n%s", argv[4], usage);
        return 2;
    }
    // A count after up is refused even when it is in range, so a release goes out with the default
    // of 1.
    if (argc == 6 && (!parseLong(argv[5], 1, kMaxSamples, &samples) || !down)) {
        fprintf(stderr, "unitsim touch: SAMPLES must be 1 to %ld, after down\n", kMaxSamples);
        return 2;
    }
    char err[512];
    if (!UnitRootTouch(argv[1], static_cast<S32>(x), static_cast<S32>(y), down ? kPressure : 0,
                       static_cast<U32>(samples), err, sizeof err)) {
        fprintf(stderr, "unitsim touch: %s\n", err);
        return 1;
    }
    return 0;
}
