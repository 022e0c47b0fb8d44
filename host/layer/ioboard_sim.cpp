// The I/O board simulator: boot loader, flash, application and its
// measurement sentences (see ioboard_sim.h).
#include "ioboard_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "ioboard_drv.h"
#include "regular_file.h"

namespace {

constexpr const char *kFlashFile = "run/ioboard-flash.bin";
// a command of the unit: "$p,FFFF,FF*HH" and room for longer ones
constexpr size_t kCommandMax = 300;
constexpr U32 kOverlongLength = 1100;
constexpr U32 kFlushEveryMs = 1000;
constexpr int kStepMs = 5;

struct STREAM_T {
    char letter;
    // Sentences per second, from 1 to 1000: IoboardSimStep divides 1000 by it to get the period in
    // milliseconds.
    U32 hz;
    bool bank1;  // only with the third connector on
};
// nextDue runs parallel to this table. Sentences due in the same step go out in the order of the
// rows.
constexpr STREAM_T kStreams[] = {
    {'I', 20, false}, {'k', 5, false}, {'S', 10, false}, {'G', 10, false}, {'P', 20, false},
    {'L', 2, false},  {'e', 2, false}, {'J', 20, true},  {'n', 5, true},   {'R', 10, true},
    {'H', 10, true},  {'O', 2, true},  {'d', 2, true},   {'T', 1, false},
};
constexpr size_t kStreamCount = sizeof kStreams / sizeof kStreams[0];

// Reference words sent in the 'k' and 'n' sentences. channelWord scales with entries 1 and 4, so
// the measurements fit the references the unit receives.
constexpr U16 kRefs[5] = {1000, 2048, 1000, 1500, 2100};
constexpr U16 kSupplyRef = 4000;
// The volts at which an output word equals kSupplyRef: 45.056 V gives 4000.
constexpr float kOutputScale = 4.096f * 11.0f;

// The monotonic clock keeps the due times right when the system time is set.
U64 nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000 + (U64)ts.tv_nsec / 1000000;
}

// Setting bit 0x20 folds capitals to small letters. The 0x100 for other characters lies above
// every digit, so hexField can test for more than 15.
U32 hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return (U32)(c - '0');
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (U32)((c | 0x20) - 'a' + 10);
    return 0x100;
}

// n hex digits at s; false on a non-digit.
bool hexField(const char *s, int n, U32 *v)
{
    *v = 0;
    // Stops at the first non-digit, which includes the terminating zero, so a short text is not
    // read past its end. *v then holds the digits so far and must not be used.
    for (int i = 0; i < n; i++) {
        const U32 d = hexDigit(s[i]);
        if (d > 15)
            return false;
        *v = *v << 4 | d;
    }
    return true;
}

// The negated test also turns NaN into 0. Fractions are cut off, not rounded.
U16 clampWord(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 65535.0f ? 65535 : (U16)v;
}

}  // namespace

// State of one simulated board. The lock guards it between the thread that steps the board and
// those that ask for statistics or lay a new application; the helpers below expect their caller to
// hold it.
struct IOBOARD_SIM_T {
    std::mutex lock;
    std::string flashPath;
    FILE *log = nullptr;
    IOBOARD_SIM_FAULTS_T faults;
    // Indexed from IOBOARD_FLASH_START, so address a is at a - IOBOARD_FLASH_START. The content is
    // undefined until IoboardSimCreate loads or lays it.
    U8 flash[IOBOARD_FIRMWARE_SIZE];
    bool flashDirty = false;
    U64 flashWrittenMs = 0;
    bool application = false;  // else the boot loader runs
    bool streaming = false;    // the application answered its start check
    char command[kCommandMax];
    size_t commandLength = 0;
    U64 start = 0;
    U64 nextDue[kStreamCount] = {};
    // Counts sentences only while badChecksums is on, to pick every third one.
    U32 streamed = 0;
    U64 nextOverlong = 0;
    std::string late;  // a version reply held back
    U64 lateDue = 0;
    // More than counters: the channel masks, duties and connector mode in here are the board's
    // working state, which the sentences are made from.
    IOBOARD_SIM_STATS_T stats{};
    U8 pwm = 255;
    U16 switch1Count = 0;
    bool switch1Closed = false;
    // The fixed seed gives the same sequence of junk in every run.
    U32 rng = 12345;
    bool outputsLogged[2] = {};  // outputs 1-4, 5-8 since the start
};

namespace {

// The format attribute needs this separate declaration, since GCC does not accept it after the
// parameter list of a definition.
void logf(IOBOARD_SIM_T *sim, const char *format, ...) __attribute__((format(printf, 2, 3)));
void logf(IOBOARD_SIM_T *sim, const char *format, ...)
{
    if (sim->log == nullptr)
        return;
    va_list ap;
    va_start(ap, format);
    vfprintf(sim->log, format, ap);
    va_end(ap);
    // Flushed at once, so that a log being watched shows each event when it happens.
    fflush(sim->log);
}

// A plain byte sum modulo 65536, used for flash checksums; sentences and commands keep only its
// low 8 bits.
U32 sumOf(const U8 *bytes, U32 n)
{
    U32 s = 0;
    for (U32 i = 0; i < n; i++)
        s += bytes[i];
    return s & 0xFFFF;
}

U32 word(const U8 *image, U32 offset)
{
    return (U32)image[offset] << 8 | image[offset + 1];
}

// Gives 255 when the flash holds no valid application. Length and checksum are read from the image
// itself, and the length is bounded before sumOf walks that many bytes.
U32 appVersionOf(const U8 *flash)
{
    const U32 length = word(flash, IOBOARD_LENGTH_OFFSET);
    if (length > IOBOARD_APP_END - IOBOARD_FLASH_START || sumOf(flash, length) != word(flash, IOBOARD_CHECKSUM_OFFSET))
        return 255;
    return flash[IOBOARD_VERSION_OFFSET];
}

// Writes a temporary file and renames it over the flash file, so that a stop in the middle of
// writing leaves the former file whole. After a failure the flash stays dirty and a later call
// tries again.
void saveFlash(IOBOARD_SIM_T *sim)
{
    if (!sim->flashDirty)
        return;
    const std::string tmp = sim->flashPath + ".tmp";
    FILE *f = FopenRegularFile(tmp.c_str(), "wb");
    if (f == nullptr)
        return;
    const bool ok = fwrite(sim->flash, 1, sizeof sim->flash, f) == sizeof sim->flash;
    // fclose comes first in the condition so that the file is closed in any case, and its result
    // counts because buffered bytes may fail only there.
    if (fclose(f) == 0 && ok && rename(tmp.c_str(), sim->flashPath.c_str()) == 0)
        sim->flashDirty = false;
    // Set after a failed write too, so that IoboardSimStep waits a full interval before it tries
    // again.
    sim->flashWrittenMs = nowMs();
}

uint32_t nextRandom(IOBOARD_SIM_T *sim)
{
    sim->rng = sim->rng * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are shifted out.
    return sim->rng >> 8;
}

void writeAll(int fd, const char *data, size_t n)
{
    // a full line (nobody reading) loses the rest, as a wire would
    while (n > 0) {
        const ssize_t w = write(fd, data, n);
        if (w <= 0)
            return;
        data += w;
        n -= (size_t)w;
    }
}

// "$" + text, "*", the checksum and CR.
std::string sentence(const char *text, bool badChecksum)
{
    std::string s = text;
    s += '*';
    // The sum takes in both the "$" and the "*", as takeBytes expects of commands. "$W*" adds
    // 0x24, 0x57 and 0x2A to 0xA5, so the line is "$W*A5" and CR.
    U32 sum = sumOf((const U8 *)s.data(), (U32)s.size()) & 0xFF;
    if (badChecksum)
        sum = (sum + 1) & 0xFF;
    char tail[8];
    snprintf(tail, sizeof tail, "%02X\r", (unsigned)sum);
    return s + tail;
}

// For the boot loader's answers, which always carry a right checksum; badChecksums affects only
// the streamed sentences.
void send(IOBOARD_SIM_T *sim, int fd, const char *format, ...) __attribute__((format(printf, 3, 4)));
void send(IOBOARD_SIM_T *sim, int fd, const char *format, ...)
{
    char text[kCommandMax];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    (void)sim;
    const std::string s = sentence(text, false);
    writeAll(fd, s.data(), s.size());
}

// A slow sine between -1 and 1 with a period of about 12.6 s. Different phases keep the channels
// from moving together.
float wobble(IOBOARD_SIM_T *sim, float phase)
{
    const float t = (float)(nowMs() - sim->start) / 1000.0f;
    return sinf(t * 0.5f + phase);
}

// Turns a made-up measurement back into the raw word the unit would convert. Channel 0 without
// wobble is 150 ohms, giving 150.5 x 2100 / 420 = 752; as a voltage it is 0.8 V, giving 197 in the
// normal range and about 800 with high gain.
U16 channelWord(IOBOARD_SIM_T *sim, U32 i)
{
    const U32 bit = 1u << i;
    if (sim->stats.resistanceMask & bit) {
        const float ohms = 100.0f + 50.0f * (float)(i + 1) + 20.0f * wobble(sim, (float)i);
        // linear conversion of the unit: r = 4 y 105 / R5 - 0.5 with R1 = R3
        return clampWord((ohms + 0.5f) * (float)kRefs[4] / 420.0f);
    }
    const float volts = 0.5f + 0.3f * (float)(i + 1) + 0.1f * wobble(sim, (float)i);
    // The higher channels exceed 2 V, so high gain holds them there, at a word of about 2000, just
    // below the reference of 2048.
    if (sim->stats.highGainMask & bit)
        return clampWord(fminf(volts, 2.0f) * (float)kRefs[1] / 2.048f);
    return clampWord(volts * (float)kRefs[1] / (2.048f * 4.05f));
}

float supplyVolts(IOBOARD_SIM_T *sim)
{
    return 13.8f + 0.1f * wobble(sim, 0.3f);
}

// The mean voltage of a switched output: the supply times duty / 255. Full duty at 13.8 V gives
// 13.8 / 45.056 x 4000 = 1225.
U16 outputWord(IOBOARD_SIM_T *sim, U32 i)
{
    return clampWord(supplyVolts(sim) * (float)sim->stats.duty[i] / 255.0f / kOutputScale * (float)kSupplyRef);
}

// Makes one sentence for the letter from the present state and sends it, with the faults that are
// switched on.
void streamSentence(IOBOARD_SIM_T *sim, int fd, char letter)
{
    char t[kCommandMax];
    const IOBOARD_SIM_STATS_T &st = sim->stats;
    switch (letter) {
    case 'I':
    case 'J': {
        // 'I' carries channels 0 to 6 and 'J' channels 7 to 13, seven words each.
        const U32 first = letter == 'I' ? 0 : 7;
        U16 w[7];
        for (U32 i = 0; i < 7; i++)
            w[i] = channelWord(sim, first + i);
        snprintf(t, sizeof t, "$%c,%04X,%04X,%04X,%04X,%04X,%04X,%04X,%04X,%04X", letter, 0x0100 + first, w[0], w[1],
                 w[2], w[3], w[4], w[5], w[6], 0x0200 + first);
        break;
    }
    case 'k':
    case 'n':
        snprintf(t, sizeof t, "$%c,%04X,%04X,%04X,%04X,%04X", letter, kRefs[0], kRefs[1], kRefs[2], kRefs[3], kRefs[4]);
        break;
    case 'S':
        snprintf(t, sizeof t, "$S,%04X,%04X,%04X,%04X,%04X,%04X", outputWord(sim, 0), outputWord(sim, 1),
                 outputWord(sim, 2), outputWord(sim, 3),
                 clampWord((supplyVolts(sim) - 0.85f) / kOutputScale * (float)kSupplyRef), kSupplyRef);
        break;
    case 'R':
        snprintf(t, sizeof t, "$R,%04X,%04X,%04X,%04X", outputWord(sim, 4), outputWord(sim, 5), outputWord(sim, 6),
                 outputWord(sim, 7));
        break;
    case 'G': {
        // The switch changes every 2 s: open from 0 to 2 s, closed from 2 to 4 s. Only the change
        // to closed counts, so the count rises once in 4 s, at the first 'G' sentence that sees
        // it.
        const bool closed = ((nowMs() - sim->start) / 2000) % 2 == 1;
        if (closed && !sim->switch1Closed)
            sim->switch1Count++;
        sim->switch1Closed = closed;
        snprintf(t, sizeof t, "$G,%04X,%c,%04X,C,0000,O", sim->switch1Count, closed ? 'C' : 'O', 1);
        break;
    }
    case 'H':
        snprintf(t, sizeof t, "$H,0000,O");
        break;
    case 'P':
        // Without wobble this is 312500 / 100 = 3125, sent as 0C35. The divisor stays between 80
        // and 120, so it never reaches zero.
        snprintf(t, sizeof t, "$P,%04X", clampWord(312500.0f / (100.0f + 20.0f * wobble(sim, 1.0f))));
        break;
    case 'L':
    case 'O': {
        // The masks hold one bit per channel, the first seven in the low bits and the next seven
        // above them, as the 'M' and 'Q' commands store them.
        const U32 shift = letter == 'L' ? 0 : 7;
        snprintf(t, sizeof t, "$%c,%02X,%02X", letter, (st.resistanceMask >> shift) & 0x7F,
                 (st.highGainMask >> shift) & 0x7F);
        break;
    }
    case 'e':
        snprintf(t, sizeof t, "$e,%02X,%02X,%02X,%02X,%02X", st.duty[0], st.duty[1], st.duty[2], st.duty[3], sim->pwm);
        break;
    case 'd':
        snprintf(t, sizeof t, "$d,%02X,%02X,%02X,%02X", st.duty[4], st.duty[5], st.duty[6], st.duty[7]);
        break;
    default:  // 'T'
        snprintf(t, sizeof t, "$T,%u", (unsigned)st.connectorMode);
        break;
    }
    const bool bad = sim->faults.badChecksums && ++sim->streamed % 3 == 0;
    if (sim->faults.junk) {
        char junk[16];
        const int n = 1 + (int)(nextRandom(sim) % 12);
        // One to twelve bytes, every fourth a zero byte. There is no '$' or CR among them, so the
        // real sentence that follows still has its own start and end.
        for (int i = 0; i < n; i++)
            junk[i] = (char)(i % 4 == 3 ? 0 : 'a' + nextRandom(sim) % 26);
        writeAll(fd, junk, (size_t)n);
    }
    const std::string s = sentence(t, bad);
    writeAll(fd, s.data(), s.size());
}

// Each output of the command: all on the first command of a start, later
// only those that change.
void logDuty(IOBOARD_SIM_T *sim, U32 first, const U32 *v, U32 n)
{
    // first must be 0 or 4, which selects the flag of its group of four outputs.
    const bool all = !sim->outputsLogged[first / 4];
    sim->outputsLogged[first / 4] = true;
    for (U32 i = 0; i < n; i++) {
        U8 &d = sim->stats.duty[first + i];
        if (d == v[i] && !all)
            continue;
        d = (U8)v[i];
        if (d == 0 || d == 255)
            logf(sim, "ioboard: relay output %u %s\n", (unsigned)(first + i + 1), d ? "on" : "off");
        else
            logf(sim, "ioboard: relay output %u duty %u\n", (unsigned)(first + i + 1), (unsigned)d);
    }
}

// The running program's version comes first: the application's in the 'm' form, the boot loader's
// in the 'b' form. Without a valid application its version shows as FF.
void replyVersion(IOBOARD_SIM_T *sim, int fd)
{
    const U32 app = appVersionOf(sim->flash);
    char t[64];
    if (sim->application)
        snprintf(t, sizeof t, "$W,m,%02X.0,%02X.0,%02X", app, IOBOARD_SIM_BOOTLOADER_VERSION,
                 IOBOARD_SIM_HARDWARE_VERSION);
    else
        snprintf(t, sizeof t, "$W,b,%02X.0,%02X.0,%02X", IOBOARD_SIM_BOOTLOADER_VERSION, app,
                 IOBOARD_SIM_HARDWARE_VERSION);
    const std::string s = sentence(t, false);
    const U32 lateMs = sim->faults.lateMs;
    const int lateCount = sim->faults.lateCount;
    // Only the boot loader's reply can be late. A positive lateCount is used up by one each time,
    // a negative one has no limit, and 0 turns the delay off. There is room for one held reply; a
    // newer one replaces it.
    if (!sim->application && lateMs > 0 && lateCount != 0) {
        if (lateCount > 0)
            sim->faults.lateCount = lateCount - 1;
        sim->late = s;
        sim->lateDue = nowMs() + lateMs;
        return;
    }
    writeAll(fd, s.data(), s.size());
    // The application stays quiet until it has answered its first version query. All sentences
    // become due now, since due times left from an earlier run would be out of date.
    if (sim->application && !sim->streaming) {
        sim->streaming = true;
        const U64 now = nowMs();
        for (U64 &due : sim->nextDue)
            due = now;
        logf(sim, "ioboard: application v%u streams\n", (unsigned)app);
    }
}

bool inApplicationArea(U32 address)
{
    return address >= IOBOARD_FLASH_START && address < IOBOARD_APP_END;
}

// Takes a checked command without its "*HH": c ends with a zero and n is its length. Each form is
// recognized by letter and exact length, so the digits lie at fixed places. Commands that fit no
// form are ignored without an answer.
void handleCommand(IOBOARD_SIM_T *sim, int fd, const char *c, size_t n)
{
    U32 a = 0, b = 0;
    IOBOARD_SIM_STATS_T &st = sim->stats;
    if (n == 7 && c[1] == 'Z' && hexField(c + 3, 4, &a)) {
        if (a != IOBOARD_RESET_GUARD) {
            logf(sim, "ioboard: reset with a wrong guard %04X ignored\n", (unsigned)a);
            return;
        }
        // Works from the application and from the boot loader. The held reply is cleared so that
        // an answer from before the reset does not arrive after it.
        st.resets++;
        sim->application = false;
        sim->streaming = false;
        sim->late.clear();
        return;
    }
    if (n == 2 && c[1] == 'W') {
        st.versionQueries++;
        replyVersion(sim, fd);
        return;
    }
    if (sim->application) {
        if (n == 4 && c[1] == 'T' && c[3] >= '0' && c[3] <= '2') {
            if ((U32)(c[3] - '0') != st.connectorMode)
                logf(sim, "ioboard: third connector mode %c\n", c[3]);
            st.connectorMode = (U32)(c[3] - '0');
        } else if (n == 8 && (c[1] == 'M' || c[1] == 'Q') && hexField(c + 3, 2, &a) && hexField(c + 6, 2, &b)) {
            // 'M' sets the seven low channels and 'Q' the seven above, leaving the other half
            // alone. "$Q,03,01" sets resistance bits 7 and 8 and high gain bit 7.
            const U32 shift = c[1] == 'M' ? 0 : 7;
            st.resistanceMask = (st.resistanceMask & ~(0x7Fu << shift)) | (a & 0x7F) << shift;
            st.highGainMask = (st.highGainMask & ~(0x7Fu << shift)) | (b & 0x7F) << shift;
            logf(sim, "ioboard: channel modes: resistance %04X, high gain %04X\n", (unsigned)st.resistanceMask,
                 (unsigned)st.highGainMask);
        } else if ((n == 17 && c[1] == 'E') || (n == 14 && c[1] == 'D')) {
            U32 v[5];
            const U32 count = c[1] == 'E' ? 5 : 4;
            // All values are read before one is applied, so a bad digit leaves every output as it
            // was.
            for (U32 i = 0; i < count; i++)
                if (!hexField(c + 3 + 3 * i, 2, &v[i]))
                    return;
            // Only four values are duties; the fifth value of 'E' is the PWM frequency, handled
            // below.
            logDuty(sim, c[1] == 'E' ? 0 : 4, v, 4);
            if (c[1] == 'E' && v[4] != sim->pwm) {
                sim->pwm = (U8)v[4];
                logf(sim, "ioboard: PWM frequency %u\n", (unsigned)sim->pwm);
            }
        }
        return;  // the application knows no flash command
    }
    if (n == 7 && c[1] == 'e' && hexField(c + 3, 4, &a)) {
        // The range is tested first because the unsigned subtraction would wrap for an address
        // below the flash. Only the first address of a sector is accepted.
        const bool ok = inApplicationArea(a) && (a - IOBOARD_FLASH_START) % IOBOARD_SECTOR_SIZE == 0;
        if (ok) {
            memset(sim->flash + (a - IOBOARD_FLASH_START), 0xFF, IOBOARD_SECTOR_SIZE);
            sim->flashDirty = true;
            st.erases++;
            st.lowestErase = a;
        }
        send(sim, fd, "$e,%d", ok ? 0 : 1);
    } else if (n == 10 && c[1] == 'p' && hexField(c + 3, 4, &a) && hexField(c + 8, 2, &b)) {
        const bool ok = inApplicationArea(a);
        if (ok) {
            // Programming 0xF0 over 0x3C leaves 0x30, so a sector must be erased to 0xFF before
            // new bytes can be stored correctly.
            sim->flash[a - IOBOARD_FLASH_START] &= (U8)b;  // programming only clears bits
            sim->flashDirty = true;
            st.programs++;
            if (b == 0xFF)
                st.programmed0xFF++;
        }
        send(sim, fd, "$p,%d", ok ? 0 : 1);
    } else if (n == 7 && c[1] == 'c' && hexField(c + 3, 4, &a)) {
        st.checksums++;
        // Here the number is a count of bytes from the start of the flash, not an address; it is
        // limited to the size of the array.
        send(sim, fd, "$c,%04X", (unsigned)sumOf(sim->flash, a < IOBOARD_FIRMWARE_SIZE ? a : IOBOARD_FIRMWARE_SIZE));
        saveFlash(sim);
    } else if (n == 2 && c[1] == 'x') {
        // Starting sends no answer. The unit has to ask for the version, and that first query also
        // begins the stream. Clearing outputsLogged makes the next output commands log every
        // output once.
        st.starts++;
        saveFlash(sim);
        if (appVersionOf(sim->flash) != 255) {
            sim->application = true;
            sim->streaming = false;
            sim->outputsLogged[0] = sim->outputsLogged[1] = false;
        } else {
            logf(sim, "ioboard: no valid application to start\n");
        }
    }
}

// Takes the unit's bytes: "$...*HH" CR, checksum either case.
void takeBytes(IOBOARD_SIM_T *sim, int fd, const char *data, size_t n)
{
    // The partial command is kept in sim between calls, so a command may arrive in several reads.
    // A length of 0 means that no command is open, and a '$' always begins a new one, dropping
    // what was unfinished.
    for (size_t i = 0; i < n; i++) {
        const char ch = data[i];
        if (ch == '$') {
            sim->command[0] = '$';
            sim->commandLength = 1;
        } else if (ch == '\r') {
            const size_t len = sim->commandLength;
            sim->commandLength = 0;
            // The shortest command is "$W*HH", five characters. The test also keeps len - 3 from
            // wrapping.
            if (len < 5 || sim->command[len - 3] != '*')
                continue;
            U32 sum = 0;
            if (!hexField(sim->command + len - 2, 2, &sum) ||
                sum != (sumOf((const U8 *)sim->command, (U32)(len - 2)) & 0xFF)) {
                logf(sim, "ioboard: command with a bad checksum dropped\n");
                continue;
            }
            // Ends the text at the '*', so that the handler sees neither the star nor the
            // checksum.
            sim->command[len - 3] = '\0';
            handleCommand(sim, fd, sim->command, len - 3);
        } else if (sim->commandLength > 0 && sim->commandLength < kCommandMax - 1) {
            sim->command[sim->commandLength++] = ch;
        } else {
            // Reached by bytes outside a command and by a command that outgrows the buffer; the
            // rest of that one is ignored up to the next '$'.
            sim->commandLength = 0;
        }
    }
}

}  // namespace

// Makes the serial line as a pseudo-terminal and links the unit's device name to it. On success
// the caller owns two descriptors, the returned master and *heldSlave; on failure both are closed
// and -1 is returned.
int IoboardSimOpenPty(const char *root, U32 port, std::string &slave, int *heldSlave, std::string &err)
{
    // IoboardSimStep reads until nothing is left, so the master must not block. O_NOCTTY keeps it
    // from becoming the controlling terminal of the process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
        err = std::string("cannot make a pseudo-terminal: ") + strerror(errno);
        if (master >= 0)
            close(master);
        return -1;
    }
    slave = ptsname(master);
    // Held open for the life of the simulator: the unit's close of its side
    // does not hang the line up, and the line is raw before the unit comes.
    const int slaveFd = open(slave.c_str(), O_RDWR | O_NOCTTY);
    struct termios tio;
    if (slaveFd >= 0 && tcgetattr(slaveFd, &tio) == 0) {
        // Without raw mode the terminal would echo the board's sentences back to the simulator and
        // turn their CR into a line feed.
        cfmakeraw(&tio);
        tcsetattr(slaveFd, TCSANOW, &tio);
    }
    const std::string dev = std::string(root) + "/dev";
    mkdir(dev.c_str(), 0755);
    const std::string link = dev + "/ttySP" + std::to_string(port);
    // A link left from an earlier run would make symlink fail.
    unlink(link.c_str());
    if (slaveFd < 0 || symlink(slave.c_str(), link.c_str()) != 0) {
        err = "cannot link " + link + " to " + slave + ": " + strerror(errno);
        if (slaveFd >= 0)
            close(slaveFd);
        close(master);
        return -1;
    }
    *heldSlave = slaveFd;
    return master;
}

// Starts in the boot loader with the flash of the last run. appVersion counts only when there is
// no flash file of full length; a new image is then laid and saved.
IOBOARD_SIM_T *IoboardSimCreate(const char *root, U32 appVersion, FILE *log)
{
    IOBOARD_SIM_T *sim = new IOBOARD_SIM_T;
    sim->log = log;
    sim->start = nowMs();
    const std::string run = std::string(root) + "/run";
    mkdir(run.c_str(), 0755);
    sim->flashPath = std::string(root) + "/" + kFlashFile;
    FILE *f = FopenRegularFile(sim->flashPath.c_str(), "rb");
    const bool loaded = f != nullptr && fread(sim->flash, 1, sizeof sim->flash, f) == sizeof sim->flash;
    if (f != nullptr)
        fclose(f);
    if (!loaded)
        IoboardSimLayApplication(sim, appVersion);
    return sim;
}

// Saves what is still unsaved. No thread may be using the simulator any more, since its lock goes
// with it.
void IoboardSimDestroy(IOBOARD_SIM_T *sim)
{
    if (sim == nullptr)
        return;
    saveFlash(sim);
    delete sim;
}

IOBOARD_SIM_FAULTS_T &IoboardSimFaults(IOBOARD_SIM_T *sim)
{
    return sim->faults;
}

// Replaces the whole flash and saves it at once; version 255 leaves it erased. It takes the lock
// itself, so the caller must not hold it.
void IoboardSimLayApplication(IOBOARD_SIM_T *sim, U32 version)
{
    std::lock_guard<std::mutex> lock(sim->lock);
    if (version == 255)
        memset(sim->flash, 0xFF, sizeof sim->flash);
    else
        IoboardSimApplicationImage(version, sim->flash);
    sim->flashDirty = true;
    saveFlash(sim);
}

// One round of the board: take the commands, save the flash if due, then send. Commands come first
// so that a reset takes effect before a held reply or a sentence goes out.
void IoboardSimStep(IOBOARD_SIM_T *sim, int fd)
{
    std::lock_guard<std::mutex> lock(sim->lock);
    char buf[4096];
    ssize_t n;
    // The line is emptied even while the board is silent or flooding, so that old commands are not
    // answered once the fault ends.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        if (!sim->faults.silent && !sim->faults.flood)
            takeBytes(sim, fd, buf, (size_t)n);
    const U64 now = nowMs();
    // Programming changes one byte per command, so the file is written at most once a second here,
    // not for every byte. The checksum and start commands save without this wait.
    if (sim->flashDirty && now - sim->flashWrittenMs >= kFlushEveryMs)
        saveFlash(sim);
    if (sim->faults.silent)
        return;
    if (sim->faults.flood) {
        char junk[512];
        // Many sentence starts but no CR, so the unit never gets a complete line.
        for (size_t i = 0; i < sizeof junk; i++)
            junk[i] = (char)(i % 61 == 0 ? '$' : 'A' + nextRandom(sim) % 26);
        writeAll(fd, junk, sizeof junk);
        return;
    }
    if (!sim->late.empty() && now >= sim->lateDue) {
        writeAll(fd, sim->late.data(), sim->late.size());
        sim->late.clear();
    }
    if (!sim->application || !sim->streaming)
        return;
    for (size_t i = 0; i < kStreamCount; i++) {
        if (kStreams[i].bank1 && sim->stats.connectorMode != 2)
            continue;
        if (now < sim->nextDue[i])
            continue;
        streamSentence(sim, fd, kStreams[i].letter);
        const U64 period = 1000 / kStreams[i].hz;
        // Counting from the due time keeps the rate from drifting: at 20 Hz, due 1000 and sent at
        // 1003 gives 1050. When more than a period late, as after the third connector was off, it
        // counts from now, so missed sentences are not sent in a burst.
        sim->nextDue[i] = now - sim->nextDue[i] > period ? now + period : sim->nextDue[i] + period;
    }
    if (sim->faults.overlong && now >= sim->nextOverlong) {
        std::string s = "$X";
        s.append(kOverlongLength, '7');
        s += '\r';
        writeAll(fd, s.data(), s.size());
        sim->nextOverlong = now + 1000;
    }
}

void IoboardSimRun(IOBOARD_SIM_T *sim, int fd, const std::atomic<bool> &stop)
{
    while (!stop) {
        struct pollfd p = {fd, POLLIN, 0};
        // The result does not matter: input ends the wait early, and without input the step must
        // still run for the timed sentences. The short wait also bounds how long a stop takes.
        poll(&p, 1, kStepMs);
        IoboardSimStep(sim, fd);
    }
}

// Returns a copy made under the lock, so the numbers belong together.
IOBOARD_SIM_STATS_T IoboardSimStats(IOBOARD_SIM_T *sim)
{
    std::lock_guard<std::mutex> lock(sim->lock);
    return sim->stats;
}

// Worked out from the flash each time, so it gives 255 while a new application is only partly
// programmed and its checksum does not match.
U32 IoboardSimAppVersion(IOBOARD_SIM_T *sim)
{
    std::lock_guard<std::mutex> lock(sim->lock);
    return appVersionOf(sim->flash);
}

// image must have room for IOBOARD_FIRMWARE_SIZE bytes. Sealing comes last, since it sums the
// bytes as they stand.
void IoboardSimApplicationImage(U32 version, U8 *image)
{
    memset(image, 0xFF, IOBOARD_FIRMWARE_SIZE);
    // code of a small application: 12 KB of bytes, some of them 0xFF
    for (U32 i = 0; i < 0x3000; i++)
        image[i] = (U8)((i * 37 + 11) ^ (i >> 5));
    image[IOBOARD_VERSION_OFFSET] = (U8)version;
    IoboardSimSealImage(image, IOBOARD_CHECKSUM_OFFSET);
}

// Stores length and checksum high byte first, as word reads them. The length goes in before
// summing, in case its field lies within the summed bytes; the checksum field must lie outside
// them, or storing it would change the sum.
void IoboardSimSealImage(U8 *image, U32 length)
{
    image[IOBOARD_LENGTH_OFFSET] = (U8)(length >> 8);
    image[IOBOARD_LENGTH_OFFSET + 1] = (U8)length;
    const U32 sum = sumOf(image, length < IOBOARD_FIRMWARE_SIZE ? length : IOBOARD_FIRMWARE_SIZE);
    image[IOBOARD_CHECKSUM_OFFSET] = (U8)(sum >> 8);
    image[IOBOARD_CHECKSUM_OFFSET + 1] = (U8)sum;
}
