// Touch panel driver: tslib device, touch state and calibration.
#include "touch_drv.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <tslib.h>
#include <unistd.h>

#include "platform_sysinfo.h"
#include "regular_file.h"
#include "unit_path.h"
#include "watchdog_drv.h"

namespace {

constexpr const char *kDefaultDevice = "/dev/input/event0";
// tslib's own files when its variables are not set
constexpr const char *kDefaultConfFile = "/etc/ts.conf";
constexpr const char *kDefaultCalibFile = "/etc/pointercal";
constexpr int kPressSlots = 128;
constexpr size_t kLineSize = 256;
// tslib's configuration and calibration files are refused above this size:
// no panel needs more, and tslib reads them whole during the start.
constexpr size_t kTslibFileMax = 64 * 1024;

struct tsdev *m_pTsDev = nullptr;
BOOL m_isCalibrated = FALSE;
BOOL m_isCalibrationInProcess = FALSE;
// The calibration file is not applied (tslib would misread it, or its
// linear filter would crash on it): presses are read raw instead.
BOOL m_isReadRaw = FALSE;
TOUCH_STATE_T m_touchState = {};
U32 m_calibrationIndex = 0;

const char *tslibFile(const char *variable, const char *fallback)
{
    const char *name = getenv(variable);
    return name != nullptr ? name : fallback;
}

enum class TslibFile { Missing, Read, Refused };

// A tslib file is read whole into m_tslibText, one byte beyond the bound so
// that a larger file shows.
char m_tslibText[kTslibFileMax + 1];

// tslib opens its files blocking and reads them whole: a FIFO or folder
// there would hold the start or fail inside tslib, a huge file would hold
// it for seconds. Read: the file is in m_tslibText (NUL-terminated,
// *pLength bytes). Missing: not there or not readable, which tslib reports
// itself. Refused, with a message: not a regular file, a read error, or
// larger than kTslibFileMax.
TslibFile readTslibFile(const char *path, size_t *pLength)
{
    FILE *f = FopenRegularFile(path, "r");
    if (f == nullptr) {
        if (errno != EINVAL && errno != EISDIR)
            return TslibFile::Missing;
        fprintf(stderr, "ts_config: %s: %s\n", path, strerror(errno));
        return TslibFile::Refused;
    }
    const size_t n = fread(m_tslibText, 1, sizeof m_tslibText, f);
    const int err = ferror(f) != 0 ? errno : 0;
    fclose(f);
    if (err != 0) {
        fprintf(stderr, "ts_config: %s: %s\n", path, strerror(err));
        return TslibFile::Refused;
    }
    if (n > kTslibFileMax) {
        fprintf(stderr, "ts_config: %s: larger than %zu bytes\n", path, kTslibFileMax);
        return TslibFile::Refused;
    }
    m_tslibText[n] = '\0';
    *pLength = n;
    return TslibFile::Read;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// ---- ts.conf as tslib 1.22 reads it, checked against its modules ----------
//
// tslib splits a line into words at blanks and tabs (strsep, empty words
// dropped); a line whose first word starts with '#' is a comment, a line of
// one word with nothing after it is skipped, and the first word is "module"
// or "module_raw" in any case. The next word names the module, loaded as
// TSLIB_PLUGINDIR/NAME.so; the rest goes to the module, which takes each
// word KEY=VALUE whose KEY it knows (in any case, the last of a repeated one
// staying) and ignores the others. Each module reads its values as below.

// How a module reads a value, and what it keeps of it.
enum class Read : U8 {
    Flag,       // no value read
    UlongInt,   // strtoul(VALUE, NULL, 0) kept in an int
    UlongUint,  // strtoul kept in an unsigned int
    LongInt,    // strtol(VALUE, NULL, 0) kept in an int
    LongUchar,  // strtol kept in an unsigned char
    Fraction,   // strtod kept in a float; tslib takes 0 to 1
};

// Kept values that tslib refuses at once (each: any occurrence), or that
// crash or deaden the module when they are the value that stays.
struct BadRange {
    S64 lo;
    S64 hi;
    bool each;
    const char *why;  // null: unused
};

struct ModuleParam {
    const char *name;
    Read read;
    BadRange bad[2];
    bool zeroIsOne;  // tslib keeps 1 for a 0
};

constexpr U32 kModuleParams = 5;

struct TslibModule {
    const char *name;
    bool raw;  // reads the panel: "module_raw"
    ModuleParam params[kModuleParams];
    const char *required;   // a parameter the module cannot run without
    const char *withoutIt;  // why
    // a raw module that reads another kind of device than the panel, an
    // input event device: what it reads and makes of the panel's events
    // (null: it reads input events); refused, its parameters go unlisted
    const char *otherDevice = nullptr;
};

constexpr S64 kIntMin = INT32_MIN;
constexpr S64 kIntMax = INT32_MAX;
constexpr S64 kUintMax = UINT32_MAX;
constexpr const char *kSquared = "is squared, which leaves a 32-bit int";
constexpr const char *kIirProduct = "is above 65535, which leaves the filter's products beyond a 32-bit int";
// a buffer of ntail samples of 32 bytes (20 on the unit) within INT_MAX bytes
constexpr const char *kSkipBuffer = "gives a buffer size that leaves 32 bits";

// The modules of Debian's tslib 1.22 (and the stand-in's raw module), each
// parameter as its plugins/NAME.c reads it.
constexpr TslibModule kTslibModules[] = {
    {"linear",
     false,
     {{"xyswap", Read::Flag, {}, false},
      {"pressure_offset", Read::UlongInt, {}, false},
      {"pressure_mul", Read::UlongInt, {}, false},
      {"pressure_div", Read::UlongInt, {{0, 0, false, "would divide by 0"}}, false},
      {"rot", Read::UlongUint, {{4, kUintMax, true, "is not a rotation 0 to 3, which tslib refuses"}}, false}},
     nullptr,
     nullptr},
    {"dejitter",
     false,
     {{"delta", Read::UlongInt, {{kIntMin, -46341, false, kSquared}, {46341, kIntMax, false, kSquared}}, false}},
     nullptr,
     nullptr},
    {"variance",
     false,
     {{"delta", Read::UlongInt, {{kIntMin, -46341, false, kSquared}, {46341, kIntMax, false, kSquared}}, false}},
     nullptr,
     nullptr},
    {"evthres",
     false,
     {{"N",
       Read::UlongUint,
       {{0, 0, false, "keeps no sample and would crash"}, {500, kUintMax, true, "is above 499, which tslib refuses"}},
       false}},
     nullptr,
     nullptr},
    {"median",
     false,
     {{"depth",
       Read::UlongUint,
       {{0, 0, false, "a median of depth 0 cannot run"}, {128, kUintMax, true, "is above 127, which tslib refuses"}},
       false}},
     "depth",
     "tslib's median has no buffers to sort without it and would crash"},
    {"iir",
     false,
     {{"N", Read::UlongUint, {{65536, kUintMax, false, kIirProduct}}, false},
      {"D", Read::UlongUint, {{65536, kUintMax, false, kIirProduct}}, true}},
     "D",
     "would divide by 0"},
    {"pthres",
     false,
     {{"pmin", Read::UlongUint, {}, false}, {"pmax", Read::UlongUint, {}, false}},
     nullptr,
     nullptr},
    {"skip",
     false,
     {{"nhead", Read::UlongInt, {}, false},
      {"ntail", Read::UlongInt, {{kIntMin, -1, false, kSkipBuffer}, {67108864, kIntMax, false, kSkipBuffer}}, false}},
     nullptr,
     nullptr},
    {"lowpass",
     false,
     {{"factor", Read::Fraction, {}, false}, {"threshold", Read::LongUchar, {}, false}},
     nullptr,
     nullptr},
    {"debounce", false, {{"drop_threshold", Read::UlongUint, {}, false}}, nullptr, nullptr},
    {"invert", false, {{"x0", Read::LongInt, {}, false}, {"y0", Read::LongInt, {}, false}}, nullptr, nullptr},
    {"input", true, {{"grab_events", Read::UlongUint, {}, false}}, nullptr, nullptr},
    {"touchkit", true, {}, nullptr, nullptr,
     "reads a touch controller's serial protocol, not the panel's input events: tslib overflows a buffer on them"},
    {"unit_raw", true, {}, nullptr, nullptr},
    {"waveshare", true, {}, nullptr, nullptr,
     "reads a USB panel's HID reports (hidraw), not the panel's input events: tslib reads them as garbage"},
};

// tslib reads a line into 512 bytes: a longer one ends its reading there
constexpr size_t kConfLineMax = 510;

// A number as strtoul and strtol read it with base 0: blanks, a sign, 0x
// or 0 for the base, then digits as far as they go (none: 0).
struct ReadNumber {
    U64 magnitude;  // capped just above 2^32
    bool negative;
};

ReadNumber readNumber(const char *s)
{
    while (isspace(static_cast<unsigned char>(*s)))
        ++s;
    ReadNumber n = {0, false};
    if (*s == '+' || *s == '-')
        n.negative = *s++ == '-';
    unsigned base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && isxdigit(static_cast<unsigned char>(s[2]))) {
        base = 16;
        s += 2;
    } else if (s[0] == '0') {
        base = 8;
    }
    constexpr U64 kCap = U64{1} << 33;
    for (;; ++s) {
        const int c = tolower(static_cast<unsigned char>(*s));
        const unsigned digit = isdigit(c) ? static_cast<unsigned>(c - '0')
                               : (c >= 'a' && c <= 'z') ? static_cast<unsigned>(c - 'a' + 10)
                                                        : 36u;
        if (digit >= base)
            break;
        n.magnitude = std::min(n.magnitude * base + digit, kCap);
    }
    return n;
}

// One parameter's value as the module keeps it, read alike on the unit
// (32-bit long) and on this machine; false with *pWhy when tslib cannot
// read it, or the two would read it differently.
bool keptValue(const ModuleParam &p, const char *value, S64 *pKept, double *pFraction, const char **pWhy)
{
    *pKept = 0;
    if (p.read == Read::Flag)
        return true;
    if (value == nullptr) {
        *pWhy = "takes a value and has none, which crashes tslib";
        return false;
    }
    if (p.read == Read::Fraction) {
        const double v = strtod(value, nullptr);
        if (!(v >= 0.0 && v <= 1.0)) {
            *pWhy = "is not a number from 0 to 1, which tslib refuses";
            return false;
        }
        *pFraction = static_cast<double>(static_cast<float>(v));
        return true;
    }
    const ReadNumber n = readNumber(value);
    const bool unsignedRead = p.read == Read::UlongInt || p.read == Read::UlongUint;
    const U64 limit = unsignedRead ? (U64{1} << 32) - 1 : (n.negative ? U64{1} << 31 : (U64{1} << 31) - 1);
    if (n.magnitude > limit) {
        *pWhy = "is beyond the unit's 32-bit long, which tslib refuses there";
        return false;
    }
    if (unsignedRead) {
        const U32 v = n.negative ? 0u - static_cast<U32>(n.magnitude) : static_cast<U32>(n.magnitude);
        *pKept = p.read == Read::UlongInt ? S64{static_cast<S32>(v)} : S64{v};
    } else {
        const S64 v = n.negative ? -static_cast<S64>(n.magnitude) : static_cast<S64>(n.magnitude);
        *pKept = p.read == Read::LongUchar ? (v & 0xFF) : v;
    }
    if (p.zeroIsOne && *pKept == 0)
        *pKept = 1;
    return true;
}

const char *badRange(const ModuleParam &p, S64 kept, bool each)
{
    for (const BadRange &b : p.bad)
        if (b.why != nullptr && b.each == each && kept >= b.lo && kept <= b.hi)
            return b.why;
    return nullptr;
}

// The next word of [*pAt, end) as strsep with " \t" gives it, empty words
// included; false when *pAt is null (nothing is left, not even a blank).
bool nextWord(const char **pAt, const char *end, const char **pWord, size_t *pLength)
{
    const char *p = *pAt;
    if (p == nullptr)
        return false;
    const char *q = p;
    while (q < end && !isBlank(*q))
        ++q;
    *pWord = p;
    *pLength = static_cast<size_t>(q - p);
    *pAt = q < end ? q + 1 : nullptr;
    return true;
}

// The next word as tslib's discard_null_tokens leaves it: the first that is
// not empty, or the last (empty) one when the line ends in blanks.
bool nextTslibWord(const char **pAt, const char *end, const char **pWord, size_t *pLength)
{
    if (!nextWord(pAt, end, pWord, pLength))
        return false;
    while (*pLength == 0 && *pAt != nullptr)
        nextWord(pAt, end, pWord, pLength);
    return true;
}

bool sameName(const char *word, size_t length, const char *name)
{
    return length == strlen(name) && strncasecmp(word, name, length) == 0;
}

const TslibModule *findModule(const char *name, size_t length)
{
    for (const TslibModule &m : kTslibModules)
        if (length == strlen(m.name) && memcmp(name, m.name, length) == 0)
            return &m;
    return nullptr;
}

// The canonical configuration handed to tslib, written a module line at a time.
int m_canonicalFd = -1;
// where readConf writes it
int m_canonicalOut = -1;

bool canonicalWrite(const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t n = write(m_canonicalOut, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// tslib 1.22 stacks a raw module under the filters only when every
// module_raw line comes before the first module line: otherwise its
// __ts_attach_raw writes through the end of the filter list (a filter
// first) or links the raw modules in a loop that ts_close frees twice (a
// raw module after a filter that follows one). Only the last raw module
// reads the panel, and the filters go on top of it in the order of their
// lines. So the canonical configuration is the last module_raw line, then
// the module lines in their order: the same modules reading the same way,
// in an order tslib runs.
char m_rawLine[kConfLineMax + 64 * kModuleParams];
size_t m_rawLineLength = 0;
size_t m_rawLineNo = 0;  // 0: none yet
const char *m_rawName = nullptr;
std::string m_filterLines;

// The first line of a linear filter turned by rot 1 to 3 (0: none): tslib
// turns presses within the calibration's width and height, which it then
// needs.
size_t m_rotLineNo = 0;
S64 m_rot = 0;

// What the filters so far make of a pressure from the panel, 0 (the
// release) to kPressMax, as far as they change it (linear scales it,
// pthres drops or releases it; the others pass it on); kDropped: the
// sample is dropped. The unit reads a pressure of 0 as released, any other
// as pressed. kPressMax is the pressure of a press as the stand-in's raw
// module (kPressRangeKnown) gives it; another raw module's range is the
// panel's, which the driver cannot know.
constexpr U32 kPressMax = 255;
constexpr const char *kPressRangeKnown = "unit_raw";
constexpr S64 kDropped = -1;
S64 m_pressureOut[kPressMax + 1];

// The first line after which no press of pressure 1 to kPressMax comes
// through, and why; m_noPressLineNo 0: none.
size_t m_noPressLineNo = 0;
char m_noPressWhy[256];
// The raw module tslib reads the panel through, that of the last
// module_raw line (null: none): it decides whether such a line is refused.
const char *m_lastRawName = nullptr;

// The line of m_noPressLineNo said: refused (false) for the stand-in's raw
// module, taken with a warning for another.
bool noPressTaken(const char *conf)
{
    if (strcmp(m_lastRawName, kPressRangeKnown) == 0) {
        fprintf(stderr, "ts_config: %s: line %zu: %s, so touch is dead\n", conf, m_noPressLineNo, m_noPressWhy);
        return false;
    }
    fprintf(stderr,
            "ts_config: %s: line %zu: %s, so touch is dead on a panel whose presses read 1 to %u "
            "(module_raw %s gives the panel's own), taken\n",
            conf, m_noPressLineNo, m_noPressWhy, kPressMax, m_lastRawName);
    return true;
}

S64 paramOr(const TslibModule &m, const bool *given, const S64 *kept, const char *name, S64 fallback)
{
    for (U32 k = 0; k < kModuleParams; ++k)
        if (m.params[k].name != nullptr && strcmp(m.params[k].name, name) == 0)
            return given[k] ? kept[k] : fallback;
    return fallback;
}

// The module line's pressures carried through m_pressureOut; false, with
// the reason on stderr, when a press would never be released, or when none
// comes through the stand-in's raw module. The first line after which none
// comes through is kept in m_noPressLineNo and said.
bool pressureThrough(const char *conf, size_t lineNo, const TslibModule &m, const bool *given, const S64 *kept)
{
    const bool linear = strcmp(m.name, "linear") == 0;
    const bool pthres = strcmp(m.name, "pthres") == 0;
    if (!linear && !pthres)
        return true;
    // as tslib computes them: unsigned int, wrapping
    const U32 offset = static_cast<U32>(paramOr(m, given, kept, "pressure_offset", 0));
    const U32 mul = static_cast<U32>(paramOr(m, given, kept, "pressure_mul", 1));
    const U32 div = static_cast<U32>(paramOr(m, given, kept, "pressure_div", 1));  // 0 refused before
    const U32 pmin = static_cast<U32>(paramOr(m, given, kept, "pmin", 1));
    const U32 pmax = static_cast<U32>(paramOr(m, given, kept, "pmax", kIntMax));
    bool anyPress = false;
    for (U32 p = 0; p <= kPressMax; ++p) {
        S64 &v = m_pressureOut[p];
        if (v == kDropped)
            continue;
        const U32 in = static_cast<U32>(v);
        if (linear)
            v = ((in + offset) * mul) / div;
        else if (in < pmin)
            v = 0;  // a release, or dropped when nothing is pressed
        else if (in > pmax)
            v = kDropped;
        anyPress = anyPress || (p > 0 && v != kDropped && v != 0);
    }
    const S64 release = m_pressureOut[0];
    if (release != 0 && linear) {
        fprintf(stderr,
                "ts_config: %s: line %zu: linear reads the release (pressure 0) as pressure %lld: "
                "((0 + %d) x %d) / %u, so a press is never released\n",
                conf, lineNo, static_cast<long long>(release), static_cast<S32>(offset), static_cast<S32>(mul), div);
        return false;
    }
    if (anyPress || m_noPressLineNo != 0)
        return true;
    m_noPressLineNo = lineNo;
    if (linear)
        snprintf(m_noPressWhy, sizeof m_noPressWhy,
                 "linear reads every press as pressure 0: ((P + %d) x %d) / %u is 0 for each pressure P it is "
                 "given (from panel pressures 1 to %u)",
                 static_cast<S32>(offset), static_cast<S32>(mul), div, kPressMax);
    else
        snprintf(m_noPressWhy, sizeof m_noPressWhy,
                 "pthres with pmin %u and pmax %u lets no press through: each pressure it is given (from panel "
                 "pressures 1 to %u) is below pmin or above pmax",
                 pmin, pmax, kPressMax);
    return m_lastRawName == nullptr || noPressTaken(conf);
}

// One module line, [params, end) the words after the name (params null:
// none, not even a blank): each known parameter checked and written to the
// canonical configuration with the value the module keeps, once; words
// tslib ignores are left out with a warning. False, with the reason on
// stderr, when the line is refused.
bool takeModuleLine(const char *conf, size_t lineNo, bool raw, const char *name, size_t nameLength,
                    const char *params, const char *end)
{
    const int shownName = static_cast<int>(nameLength);
    if (nameLength == 0) {
        fprintf(stderr, "ts_config: %s: line %zu names no module\n", conf, lineNo);
        return false;
    }
    const char *why = nullptr;
    const TslibModule *m = findModule(name, nameLength);
    if (memchr(name, '/', nameLength) != nullptr)
        why = "is a path, not a module name";
    else if (m == nullptr)
        why = "is no tslib module the unit knows";
    else if (m->otherDevice != nullptr)
        why = m->otherDevice;
    else if (m->raw != raw)
        why = m->raw ? "reads the panel: a module_raw line, not a module line"
                     : "is a filter: a module line, not a module_raw line";
    if (why != nullptr) {
        fprintf(stderr, "ts_config: %s: line %zu: %.*s %s\n", conf, lineNo, shownName, name, why);
        return false;
    }
    bool given[kModuleParams] = {};
    S64 kept[kModuleParams] = {};
    double fraction[kModuleParams] = {};
    const char *lastWord[kModuleParams] = {};
    size_t lastLength[kModuleParams] = {};
    const char *word;
    size_t length;
    // words from one that starts with '#' on are a comment to the user, not
    // to tslib: those it ignores go without a word, the others are said
    bool afterHash = false;
    for (const char *at = params; nextWord(&at, end, &word, &length);) {
        if (length == 0)
            continue;
        afterHash = afterHash || word[0] == '#';
        const char *eq = static_cast<const char *>(memchr(word, '=', length));
        const size_t keyLength = eq != nullptr ? static_cast<size_t>(eq - word) : length;
        U32 k = 0;
        while (k < kModuleParams && !(m->params[k].name != nullptr && sameName(word, keyLength, m->params[k].name)))
            ++k;
        if (k == kModuleParams) {
            if (!afterHash)
                fprintf(stderr, "ts_config: %s: line %zu: tslib's %s ignores %.*s, left out\n", conf, lineNo,
                        m->name, static_cast<int>(length), word);
            continue;
        }
        if (afterHash)
            fprintf(stderr, "ts_config: %s: line %zu: tslib's %s reads %.*s, though it follows a #\n", conf, lineNo,
                    m->name, static_cast<int>(length), word);
        const ModuleParam &p = m->params[k];
        char value[kConfLineMax + 1] = "";
        if (eq != nullptr)
            snprintf(value, sizeof value, "%.*s", static_cast<int>(word + length - eq - 1), eq + 1);
        if (!keptValue(p, eq != nullptr ? value : nullptr, &kept[k], &fraction[k], &why) ||
            (why = badRange(p, kept[k], true)) != nullptr) {
            fprintf(stderr, "ts_config: %s: line %zu: %s %.*s %s\n", conf, lineNo, m->name,
                    static_cast<int>(length), word, why);
            return false;
        }
        given[k] = true;
        lastWord[k] = word;
        lastLength[k] = length;
    }
    char out[kConfLineMax + 64 * kModuleParams];
    size_t used = static_cast<size_t>(snprintf(out, sizeof out, "%s %s", raw ? "module_raw" : "module", m->name));
    for (U32 k = 0; k < kModuleParams; ++k) {
        const ModuleParam &p = m->params[k];
        if (p.name != nullptr && !given[k] && m->required != nullptr && strcmp(p.name, m->required) == 0) {
            fprintf(stderr, "ts_config: %s: line %zu: %s without %s %s\n", conf, lineNo, m->name, p.name,
                    m->withoutIt);
            return false;
        }
        if (!given[k])
            continue;
        if ((why = badRange(p, kept[k], false)) != nullptr) {
            fprintf(stderr, "ts_config: %s: line %zu: %s %.*s, read as %lld, %s\n", conf, lineNo, m->name,
                    static_cast<int>(lastLength[k]), lastWord[k], static_cast<long long>(kept[k]), why);
            return false;
        }
        const size_t room = sizeof out - used;
        if (p.read == Read::Flag)
            used += static_cast<size_t>(snprintf(out + used, room, " %s", p.name));
        else if (p.read == Read::Fraction)
            used += static_cast<size_t>(snprintf(out + used, room, " %s=%.9g", p.name, fraction[k]));
        else
            used += static_cast<size_t>(snprintf(out + used, room, " %s=%lld", p.name, static_cast<long long>(kept[k])));
    }
    out[used++] = '\n';
    if (raw) {
        if (m_rawLineNo != 0)
            fprintf(stderr,
                    "ts_config: %s: line %zu: module_raw %s is followed by another (line %zu), which tslib "
                    "reads the panel through, left out\n",
                    conf, m_rawLineNo, m_rawName, lineNo);
        memcpy(m_rawLine, out, used);
        m_rawName = m->name;
        m_rawLineLength = used;
        m_rawLineNo = lineNo;
        return true;
    }
    if (!pressureThrough(conf, lineNo, *m, given, kept))
        return false;
    if (strcmp(m->name, "linear") == 0 && m_rotLineNo == 0) {
        const S64 rot = paramOr(*m, given, kept, "rot", 0);
        if (rot >= 1 && rot <= 3) {
            m_rotLineNo = lineNo;
            m_rot = rot;
        }
    }
    m_filterLines.append(out, used);
    return true;
}

enum class Calibration { Applied, Misread, DivisorZero, QuotientOverflow };

// Whether a + b X + c Y, in int arithmetic (wrapping on the unit), is
// INT_MIN for some raw X and Y: b X + c Y takes every multiple of the
// largest power of two that divides both b and c.
bool reachesIntMin(S32 a, S32 b, S32 c)
{
    const U32 steps = static_cast<U32>(b) | static_cast<U32>(c);
    const U32 needed = 0x80000000u - static_cast<U32>(a);
    if (steps == 0)
        return needed == 0;
    return needed % (steps & (~steps + 1)) == 0;
}

// The calibration as tslib's linear filter reads it: "%d" seven times, then
// twice for the resolution. Taken when the seven are there and nothing but
// white space or the two follow them; not applied when tslib's
// screen = (c + a X + b Y) / divisor would divide by 0, or INT_MIN by -1.
Calibration checkCalibration(const char *text, bool *pResolution)
{
    *pResolution = false;
    int a[7];
    const char *p = text;
    int used = 0;
    for (int &k : a) {
        if (sscanf(p, "%d%n", &k, &used) != 1)
            return Calibration::Misread;
        p += used;
    }
    while (isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p != '\0') {
        int width, height;
        if (sscanf(p, "%d %d", &width, &height) != 2)
            return Calibration::Misread;
        *pResolution = width > 0 && height > 0;
    }
    if (a[6] == 0)
        return Calibration::DivisorZero;
    if (a[6] == -1 && (reachesIntMin(a[2], a[0], a[1]) || reachesIntMin(a[5], a[3], a[4])))
        return Calibration::QuotientOverflow;
    return Calibration::Applied;
}

// The configuration file the user gave (TSLIB_CONFFILE as it was before
// the driver named its canonical one for ts_config).
char m_confPath[4096];

// False, with a message, when tslib must not be handed its files: either
// one refused by readTslibFile, a configuration that is not there, one
// that readConf refuses, or a linear rot 1 to 3 (m_rotLineNo) with no
// calibration, or one applied that gives no width and height. Otherwise
// the canonical configuration is at m_canonicalFd and *pReadRaw tells
// whether the calibration is not to be applied (checkCalibration), which
// is reported.
bool tslibFilesUsable(bool *pReadRaw)
{
    *pReadRaw = false;
    const char *conf = m_confPath;
    size_t length = 0;
    switch (readTslibFile(conf, &length)) {
    case TslibFile::Refused:
        return false;
    case TslibFile::Missing:
        fprintf(stderr, "ts_config: %s: %s\n", conf, strerror(errno));
        return false;
    case TslibFile::Read:
        if (!TouchReadConf(conf, m_tslibText, length, m_canonicalFd))
            return false;
        break;
    }
    const char *calib = tslibFile("TSLIB_CALIBFILE", kDefaultCalibFile);
    bool resolution = false;
    const char *noResolution = "gives no width and height above 0 after its seven numbers";
    switch (readTslibFile(calib, &length)) {
    case TslibFile::Refused:
        return false;
    case TslibFile::Read: {
        const char *why = nullptr;
        switch (checkCalibration(m_tslibText, &resolution)) {
        case Calibration::Applied:
            break;
        case Calibration::Misread:
            why = "not 7 whole numbers and none or 2 more (the resolution) as tslib reads them";
            break;
        case Calibration::DivisorZero:
            why = "the calibration's divisor is 0";
            break;
        case Calibration::QuotientOverflow:
            why = "the calibration's divisor is -1 and a touch would divide -2147483648 by it";
            break;
        }
        if (why != nullptr) {
            fprintf(stderr, "ts_config: %s: %s, the panel is read uncalibrated\n", calib, why);
            *pReadRaw = true;
        }
        break;
    }
    case TslibFile::Missing:
        noResolution = "is not there to give a width and height";
        break;  // the filter keeps its defaults
    }
    // presses read raw do not go through linear
    if (m_rotLineNo != 0 && !resolution && !*pReadRaw) {
        fprintf(stderr,
                "ts_config: %s: line %zu: linear rot=%lld turns presses within the calibration's width and height, "
                "and %s %s: tslib would take them from memory it never set, so presses would land anywhere\n",
                conf, m_rotLineNo, static_cast<long long>(m_rot), calib, noResolution);
        return false;
    }
    return true;
}

void closeDevice(void)
{
    if (m_pTsDev != nullptr)
        ts_close(m_pTsDev);
    m_pTsDev = nullptr;
}

// ts_config on the canonical configuration: TSLIB_CONFFILE names the memory
// file for the call and is then put back as it was.
int configCanonical(bool confNamed)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", m_canonicalFd);
    setenv("TSLIB_CONFFILE", path, 1);
    errno = 0;  // tslib's modules test a stale ERANGE after strtoul
    const int result = ts_config(m_pTsDev);
    if (confNamed)
        setenv("TSLIB_CONFFILE", m_confPath, 1);
    else
        unsetenv("TSLIB_CONFFILE");
    return result;
}

// Opens the device (resolved under the unit root) and configures tslib.
// The driver reads tslib's configuration itself (readConf), checks it
// against the modules tslib ships, and hands tslib only the canonical
// configuration it wrote from it, through ts_config; the calibration it
// checks before tslib's linear filter reads it. This goes beyond only
// calling ts_config: tslib's parser and modules crash on lines, orders of
// lines and numbers they take. When tslib cannot be configured the device
// is closed again: tslib's read calls would then use a module chain
// without a raw module.
void openDevice(int nonblock)
{
    m_isReadRaw = FALSE;
    const char *name = getenv("TSLIB_TSDEVICE");
    if (name == nullptr)
        name = kDefaultDevice;
    char path[4096];
    if (UnitPath(name, path, sizeof path) == nullptr) {
        errno = ENAMETOOLONG;
        perror("ts_open");
        return;
    }
    m_pTsDev = ts_open(path, nonblock);
    if (m_pTsDev == nullptr) {
        perror("ts_open");
        return;
    }
    const char *conf = getenv("TSLIB_CONFFILE");
    const bool confNamed = conf != nullptr;
    if (snprintf(m_confPath, sizeof m_confPath, "%s", confNamed ? conf : kDefaultConfFile) >=
        static_cast<int>(sizeof m_confPath)) {
        fprintf(stderr, "ts_config: TSLIB_CONFFILE: %s\n", strerror(ENAMETOOLONG));
        closeDevice();
        return;
    }
    m_canonicalFd = memfd_create("ts.conf", MFD_CLOEXEC);
    if (m_canonicalFd < 0) {
        perror("ts_config: memfd_create");
        closeDevice();
        return;
    }
    bool readRaw = false;
    bool usable = tslibFilesUsable(&readRaw);
    // tslib says why on its own lines; errno it mostly leaves as it was
    if (usable && configCanonical(confNamed) != 0) {
        fprintf(stderr, "ts_config: tslib could not load %s; its own lines above say why\n", m_confPath);
        usable = false;
    }
    close(m_canonicalFd);
    m_canonicalFd = -1;
    if (!usable) {
        closeDevice();
        return;
    }
    m_isReadRaw = readRaw ? TRUE : FALSE;
}

// One raw sample; false on a read error.
bool readRaw(TOUCH_RAW_T *pOut)
{
    struct ts_sample s = {};
    if (ts_read_raw(m_pTsDev, &s, 1) < 0)
        return false;
    pOut->x = s.x;
    pOut->y = s.y;
    pOut->pressure = s.pressure;
    return true;
}

// The median raw position of one press: false when no press was taken.
bool getXY(S32 *pX, S32 *pY)
{
    if (m_pTsDev == nullptr)
        return false;
    TOUCH_RAW_T samples[kPressSlots];
    if (!readRaw(&samples[0]) || samples[0].pressure == 0)
        return false;
    S32 n = 0;
    do {
        if (n <= kPressSlots - 2)
            n = n + 1;
        if (!readRaw(&samples[n]))
            return false;
    } while (samples[n].pressure != 0);
    printf("Took %d samples...\n", n);
    TouchMedian(samples, n, pX, pY);
    return true;
}

int byX(const void *a, const void *b)
{
    const S64 d = static_cast<S64>(static_cast<const TOUCH_RAW_T *>(a)->x) - static_cast<const TOUCH_RAW_T *>(b)->x;
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

int byY(const void *a, const void *b)
{
    const S64 d = static_cast<S64>(static_cast<const TOUCH_RAW_T *>(a)->y) - static_cast<const TOUCH_RAW_T *>(b)->y;
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// The scaled coefficient as S32, false when it does not fit.
bool toCoefficient(float v, S32 *pOut)
{
    const float scaled = v * 65536.0f;
    // 2147483648.0f is the first float above the S32 range
    if (!std::isfinite(scaled) || scaled >= 2147483648.0f || scaled < -2147483648.0f)
        return false;
    *pOut = static_cast<S32>(scaled);
    return true;
}

bool writeWhole(int fd, const char *line, size_t length)
{
    return write(fd, line, length) == static_cast<ssize_t>(length);
}

// Written in place: opened for writing, created when missing, truncated.
// A link is followed and the file keeps its owner and mode.
bool writeInPlace(const char *path, const char *line, size_t length)
{
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = writeWhole(fd, line, length) && fdatasync(fd) == 0;
    return close(fd) == 0 && ok;
}

// The module of the last module_raw line of [text, end) that names a
// known one (null: none); the lines are checked when they are read.
const char *lastRawModule(const char *text, const char *end)
{
    const char *found = nullptr;
    for (const char *p = text; p < end;) {
        const char *lineEnd = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lineEnd == nullptr)
            lineEnd = end;
        const char *at = p;
        p = lineEnd + 1;
        const char *word;
        size_t wordLength;
        nextTslibWord(&at, lineEnd, &word, &wordLength);
        if (at == nullptr || !sameName(word, wordLength, "module_raw"))
            continue;
        nextTslibWord(&at, lineEnd, &word, &wordLength);
        if (const TslibModule *m = findModule(word, wordLength))
            found = m->name;
    }
    return found;
}

}  // namespace

BOOL TouchReadConf(const char *conf, const char *text, size_t length, int fd)
{
    m_canonicalOut = fd;
    m_rawLineNo = 0;
    m_rawName = nullptr;
    m_filterLines.clear();
    m_rotLineNo = 0;
    m_noPressLineNo = 0;
    for (U32 p = 0; p <= kPressMax; ++p)
        m_pressureOut[p] = p;
    const char *const end = text + length;
    m_lastRawName = lastRawModule(text, end);
    size_t lineNo = 0;
    for (const char *p = text; p < end;) {
        ++lineNo;
        const char *lineEnd = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lineEnd == nullptr)
            lineEnd = end;
        const char *const next = lineEnd + 1;
        if (static_cast<size_t>(lineEnd - p) > kConfLineMax) {
            fprintf(stderr, "ts_config: %s: line %zu is longer than %zu characters, where tslib stops reading\n",
                    conf, lineNo, kConfLineMax);
            return FALSE;
        }
        if (memchr(p, '\0', static_cast<size_t>(lineEnd - p)) != nullptr) {
            fprintf(stderr, "ts_config: %s: line %zu is not blank, a comment or a module line\n", conf, lineNo);
            return FALSE;
        }
        const char *at = p;
        const char *first;
        size_t firstLength;
        nextTslibWord(&at, lineEnd, &first, &firstLength);
        p = next;
        if (at == nullptr) {  // blank, or one word
            if (firstLength > 0 && first[0] != '#')
                fprintf(stderr, "ts_config: %s: line %zu is one word, which tslib skips, left out\n", conf,
                        lineNo);
            continue;
        }
        if (first[0] == '#')
            continue;
        const bool raw = sameName(first, firstLength, "module_raw");
        if (!raw && !sameName(first, firstLength, "module")) {
            fprintf(stderr, "ts_config: %s: line %zu is not blank, a comment or a module line\n", conf, lineNo);
            return FALSE;
        }
        const char *name;
        size_t nameLength;
        nextTslibWord(&at, lineEnd, &name, &nameLength);
        if (!takeModuleLine(conf, lineNo, raw, name, nameLength, at, lineEnd))
            return FALSE;
    }
    if (m_rawLineNo == 0) {
        fprintf(stderr, "ts_config: %s: no module_raw line, so tslib has no module to read the panel\n", conf);
        return FALSE;
    }
    if (!canonicalWrite(m_rawLine, m_rawLineLength) || !canonicalWrite(m_filterLines.data(), m_filterLines.size())) {
        fprintf(stderr, "ts_config: %s: %s\n", conf, strerror(errno));
        return FALSE;
    }
    return TRUE;
}


void touch_init(void)
{
    openDevice(1);
    m_isCalibrated = FALSE;
    const char *calib = getenv("TSLIB_CALIBFILE");
    if (calib != nullptr && access(calib, R_OK) == 0 && !m_isReadRaw)
        m_isCalibrated = TRUE;
}

void touch_deinit(void)
{
    closeDevice();
}

void touch_get_state(TOUCH_STATE_T *pState)
{
    if (m_pTsDev != nullptr && !m_isCalibrationInProcess) {
        struct ts_sample s = {};
        const int got = m_isReadRaw ? ts_read_raw(m_pTsDev, &s, 1) : ts_read(m_pTsDev, &s, 1);
        if (got == 1) {
            if (s.pressure != 0) {
                m_touchState.x = s.x;
                m_touchState.y = s.y;
                m_touchState.state = 2;
            } else {
                m_touchState.state = 1;
            }
        }
    }
    *pState = m_touchState;
}

BOOL touch_is_calibrated(void)
{
    return m_isCalibrated;
}

void touch_start_calibration(void)
{
    m_isCalibrationInProcess = TRUE;
    closeDevice();
    openDevice(0);
    if (m_pTsDev == nullptr)
        return;
    for (;;) {
        const int fd = ts_fd(m_pTsDev);
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        struct timeval none = {0, 0};
        if (select(fd + 1, &set, nullptr, nullptr, &none) <= 0)
            break;
        struct ts_sample s;
        if (ts_read_raw(m_pTsDev, &s, 1) < 0) {
            perror("ts_read");
            break;
        }
    }
}

BOOL touch_calibration_sample(TOUCHCALIBRATION_T *pCal, S32 sx, S32 sy)
{
    const U32 i = m_calibrationIndex;
    bool taken;
    if (watchdog_is_enabled()) {
        watchdog_enable(0);
        taken = getXY(&pCal->x[i], &pCal->y[i]);
        watchdog_enable(1);
    } else {
        taken = getXY(&pCal->x[i], &pCal->y[i]);
    }
    if (!taken)
        return FALSE;
    pCal->xs[i] = sx;
    pCal->ys[i] = sy;
    m_calibrationIndex = (i + 1) % TOUCH_CALIBRATION_POINTS;
    return TRUE;
}

void TouchMedian(TOUCH_RAW_T *pSamples, S32 n, S32 *pX, S32 *pY)
{
    const S32 m = n / 2;
    qsort(pSamples, static_cast<size_t>(n), sizeof *pSamples, byX);
    *pX = (n & 1) ? pSamples[m].x : static_cast<S32>((static_cast<S64>(pSamples[m - 1].x) + pSamples[m].x) / 2);
    qsort(pSamples, static_cast<size_t>(n), sizeof *pSamples, byY);
    *pY = (n & 1) ? pSamples[m].y : static_cast<S32>((static_cast<S64>(pSamples[m - 1].y) + pSamples[m].y) / 2);
}

BOOL TouchCalibrationFit(TOUCHCALIBRATION_T *pCal)
{
    // each product formed in 64 bits (exact where 32 bits hold it), then
    // converted; the sums in single precision
    auto product = [](S32 p, S32 q) { return static_cast<float>(static_cast<S64>(p) * q); };
    const float n = 5.0f;
    float x = 0.0f, y = 0.0f, xx = 0.0f, yy = 0.0f, xy = 0.0f;
    for (U32 j = 0; j < TOUCH_CALIBRATION_POINTS; ++j) {
        x += static_cast<float>(pCal->x[j]);
        y += static_cast<float>(pCal->y[j]);
        xx += product(pCal->x[j], pCal->x[j]);
        yy += product(pCal->y[j], pCal->y[j]);
        xy += product(pCal->x[j], pCal->y[j]);
    }
    const float det = n * (xx * yy - xy * xy) + x * (xy * y - x * yy) + y * (x * xy - y * xx);
    if (!(static_cast<double>(det) <= -0.1 || static_cast<double>(det) >= 0.1)) {
        printf("ts_calibrate: determinant is too small -- %f\n", static_cast<double>(det));
        printf("Calibration failed.\n");
        return FALSE;
    }
    const float a = (xx * yy - xy * xy) / det;
    const float b = (xy * y - x * yy) / det;
    const float c = (x * xy - y * xx) / det;
    const float e = (n * yy - y * y) / det;
    const float f = (x * y - n * xy) / det;
    const float i = (n * xx - x * x) / det;

    bool fits = true;
    for (int axis = 0; axis < 2; ++axis) {
        const S32 *screen = axis == 0 ? pCal->xs : pCal->ys;
        float fz = 0.0f, fzx = 0.0f, fzy = 0.0f;
        for (U32 j = 0; j < TOUCH_CALIBRATION_POINTS; ++j) {
            fz += static_cast<float>(screen[j]);
            fzx += product(screen[j], pCal->x[j]);
            fzy += product(screen[j], pCal->y[j]);
        }
        const float c0 = a * fz + b * fzx + c * fzy;
        const float c1 = b * fz + e * fzx + f * fzy;
        const float c2 = c * fz + f * fzx + i * fzy;
        S32 *out = &pCal->a[axis * 3];
        fits = toCoefficient(c0, &out[0]) && toCoefficient(c1, &out[1]) && toCoefficient(c2, &out[2]) && fits;
        printf("%f %f %f\n", static_cast<double>(c0), static_cast<double>(c1), static_cast<double>(c2));
    }
    pCal->a[6] = 65536;
    if (!fits) {
        printf("Calibration failed.\n");
        return FALSE;
    }
    printf("Calibration constants: ");
    for (int k = 0; k < 7; ++k)
        printf("%d ", pCal->a[k]);
    printf("\n");
    return TRUE;
}

BOOL TouchWriteCalibrationFile(const char *path, const char *line)
{
    const size_t length = strlen(line);
    // a rename would put a file of this process in place of a link, or of
    // a file another user owns
    struct stat st;
    const bool exists = lstat(path, &st) == 0;
    if (exists && (S_ISLNK(st.st_mode) || st.st_uid != geteuid()))
        return writeInPlace(path, line, length);
    std::string tmp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0)  // no temporary file beside it (a writable file in a read-only folder)
        return writeInPlace(path, line, length);
    const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
    const bool ok = fchmod(fd, mode) == 0 && writeWhole(fd, line, length) && fdatasync(fd) == 0;
    if (close(fd) != 0 || !ok || rename(tmp.c_str(), path) != 0) {
        unlink(tmp.c_str());
        return FALSE;
    }
    return TRUE;
}

BOOL touch_calibrate(TOUCHCALIBRATION_T *pCal)
{
    if (!TouchCalibrationFit(pCal))
        return FALSE;
    const char *calib = getenv("TSLIB_CALIBFILE");
    if (calib == nullptr) {
        printf("Could not calibrate, no calibration file\n");
        return FALSE;
    }
    PLATFORMINFO_T info;
    GetPlatformInfo(&info);
    char line[kLineSize];
    snprintf(line, sizeof line, "%d %d %d %d %d %d %d %u %u", pCal->a[1], pCal->a[2], pCal->a[0], pCal->a[4],
             pCal->a[5], pCal->a[3], pCal->a[6], info.width, info.height);
    if (!TouchWriteCalibrationFile(calib, line)) {
        printf("Could not calibrate, no calibration file\n");
        return FALSE;
    }
    return TRUE;
}

void touch_end_calibration(void)
{
    closeDevice();
    touch_init();
    m_isCalibrationInProcess = FALSE;
}
