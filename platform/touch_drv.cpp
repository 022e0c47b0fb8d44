// Touch panel driver: tslib device, touch state and calibration.
#include "touch_drv.h"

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

// Parameters that tslib 1.22's modules read with strtoul(VALUE, NULL, 0)
// and crash on at the first touch when that reads as 0: linear divides the
// pressure by pressure_div, taken as an int (SIGFPE); evthres keeps N
// samples (SIGSEGV). tslib matches the names in any case.
struct ZeroFault {
    const char *module;
    const char *parameter;
    bool asInt;  // the value is taken as an int, 0 when its low 32 bits are
};
constexpr ZeroFault kZeroFaults[] = {{"linear", "pressure_div", true}, {"evthres", "N", false}};
// iir divides by its D: tslib sets a D that reads as 0 to 1, but D is 0
// while the line gives none.
constexpr const char *kDivisorModule = "iir";
constexpr const char *kDivisorParameter = "D";

enum class ConfFault { None, NotAModuleLine, Bare, Zero, NoDivisor };

// The first configuration line refusedConfLine refuses, and why.
struct ConfRefusal {
    size_t line = 0;  // 0: every line is taken
    ConfFault fault = ConfFault::None;
    const char *module = nullptr;     // Zero, NoDivisor
    const char *parameter = nullptr;  // Zero, NoDivisor
};

bool sameWord(const char *word, size_t length, const char *name)
{
    return length == strlen(name) && memcmp(word, name, length) == 0;
}

bool sameName(const char *word, size_t length, const char *name)
{
    return length == strlen(name) && strncasecmp(word, name, length) == 0;
}

// The ZeroFault of module `name` that parameter (KEY=VALUE) breaks, or null.
const ZeroFault *zeroFault(const char *name, size_t nameLength, const char *parameter, size_t length)
{
    const char *eq = static_cast<const char *>(memchr(parameter, '=', length));
    for (const ZeroFault &f : kZeroFaults) {
        if (!sameWord(name, nameLength, f.module) ||
            !sameName(parameter, static_cast<size_t>(eq - parameter), f.parameter))
            continue;
        const std::string value(eq + 1, parameter + length);
        const unsigned long v = strtoul(value.c_str(), nullptr, 0);
        if (f.asInt ? static_cast<int>(v) == 0 : v == 0)
            return &f;
    }
    return nullptr;
}

// tslib 1.22's parser crashes on a line whose first word is not one of its
// keywords and has a word after it, and its modules crash on a parameter
// that takes a value and is given none ("module linear rot"), or on the
// numbers of kZeroFaults and kDivisorModule. A line is taken when it is
// blank, a comment, or "module NAME [PARAMETERS]" / "module_raw NAME
// [PARAMETERS]": words apart by blanks and tabs, keywords in any case, a
// word that starts with '#' begins a comment, and each parameter
// "KEY=VALUE" or the one flag tslib has, "xyswap". The first other line (one
// with a NUL byte included), line 0 when every line is taken.
ConfRefusal refusedConfLine(const char *text, size_t length)
{
    const char *const end = text + length;
    ConfRefusal r;
    for (const char *p = text; p < end;) {
        ++r.line;
        const char *lineEnd = static_cast<const char *>(memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lineEnd == nullptr)
            lineEnd = end;
        r.fault = ConfFault::NotAModuleLine;
        if (memchr(p, '\0', static_cast<size_t>(lineEnd - p)) != nullptr)
            return r;
        const char *first = nullptr, *name = nullptr;
        size_t firstLength = 0, nameLength = 0;
        bool divisorGiven = false;
        int words = 0;
        for (const char *q = p; q < lineEnd; ++words) {
            while (q < lineEnd && isBlank(*q))
                ++q;
            if (q == lineEnd || *q == '#')
                break;
            const char *word = q;
            while (q < lineEnd && !isBlank(*q))
                ++q;
            const size_t wordLength = static_cast<size_t>(q - word);
            if (words == 0) {
                first = word;
                firstLength = wordLength;
            } else if (words == 1) {
                if (!sameName(first, firstLength, "module") && !sameName(first, firstLength, "module_raw"))
                    return r;
                name = word;
                nameLength = wordLength;
            } else if (const char *eq = static_cast<const char *>(memchr(word, '=', wordLength))) {
                if (const ZeroFault *f = zeroFault(name, nameLength, word, wordLength)) {
                    r.fault = ConfFault::Zero;
                    r.module = f->module;
                    r.parameter = f->parameter;
                    return r;
                }
                if (sameName(word, static_cast<size_t>(eq - word), kDivisorParameter))
                    divisorGiven = true;
            } else if (!sameWord(word, wordLength, "xyswap")) {
                r.fault = ConfFault::Bare;
                return r;
            }
        }
        if (words == 1)
            return r;
        if (words > 1 && sameWord(name, nameLength, kDivisorModule) && !divisorGiven) {
            r.fault = ConfFault::NoDivisor;
            r.module = kDivisorModule;
            r.parameter = kDivisorParameter;
            return r;
        }
        p = lineEnd + 1;
    }
    return ConfRefusal{};
}

void reportConfRefusal(const char *conf, const ConfRefusal &r)
{
    switch (r.fault) {
    case ConfFault::Zero:
        fprintf(stderr, "ts_config: %s: line %zu: tslib's %s reads this %s as 0 and would crash on it\n", conf,
                r.line, r.module, r.parameter);
        break;
    case ConfFault::NoDivisor:
        fprintf(stderr, "ts_config: %s: line %zu: tslib's %s would divide by 0 without a %s parameter\n", conf,
                r.line, r.module, r.parameter);
        break;
    default:
        fprintf(stderr, "ts_config: %s: line %zu is not blank, a comment or a module line%s\n", conf, r.line,
                r.fault == ConfFault::Bare ? " (a parameter without a value)" : "");
        break;
    }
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
Calibration checkCalibration(const char *text)
{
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
    }
    if (a[6] == 0)
        return Calibration::DivisorZero;
    if (a[6] == -1 && (reachesIntMin(a[2], a[0], a[1]) || reachesIntMin(a[5], a[3], a[4])))
        return Calibration::QuotientOverflow;
    return Calibration::Applied;
}

// False, with a message, when tslib must not be handed its files: either
// one there but refused by readTslibFile, or a configuration line
// refusedConfLine refuses. Otherwise *pReadRaw tells whether the
// calibration is not to be applied (checkCalibration), which is reported.
bool tslibFilesUsable(bool *pReadRaw)
{
    *pReadRaw = false;
    const char *conf = tslibFile("TSLIB_CONFFILE", kDefaultConfFile);
    size_t length = 0;
    switch (readTslibFile(conf, &length)) {
    case TslibFile::Refused:
        return false;
    case TslibFile::Read:
        if (const ConfRefusal r = refusedConfLine(m_tslibText, length); r.line != 0) {
            reportConfRefusal(conf, r);
            return false;
        }
        break;
    case TslibFile::Missing:
        break;  // tslib reports it
    }
    const char *calib = tslibFile("TSLIB_CALIBFILE", kDefaultCalibFile);
    switch (readTslibFile(calib, &length)) {
    case TslibFile::Refused:
        return false;
    case TslibFile::Read: {
        const char *why = nullptr;
        switch (checkCalibration(m_tslibText)) {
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
        break;  // the filter keeps its defaults
    }
    return true;
}

void closeDevice(void)
{
    if (m_pTsDev != nullptr)
        ts_close(m_pTsDev);
    m_pTsDev = nullptr;
}

// Opens the device (resolved under the unit root) and configures tslib.
// Before ts_config the driver reads tslib's files itself (tslibFilesUsable)
// and refuses any that would hold the start or crash tslib's parser, which
// goes beyond only calling ts_config. When tslib cannot be configured the
// device is closed again: tslib's read calls would then use a module chain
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
    bool readRaw = false;
    if (!tslibFilesUsable(&readRaw)) {
        closeDevice();
        return;
    }
    // tslib says why on its own lines; errno it mostly leaves as it was
    if (ts_config(m_pTsDev) != 0) {
        fprintf(stderr, "ts_config: tslib could not load %s; its own lines above say why\n",
                tslibFile("TSLIB_CONFFILE", kDefaultConfFile));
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

}  // namespace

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
