// I/O board link: probe, open and close, the sentence protocol, and the
// board thread with its reset, version check, firmware update, start and
// reception of the measurement sentences.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ioboard_internal.h"
#include "platform_sysinfo.h"
#include "timer_drv.h"
#include "uart_drv.h"
#include "unit_hint.h"
#include "unit_path.h"

IOBOARD_DATA_T m_data;
// Guards the settings and measurements shared with the callers. It is not recursive: the dispatch
// and conversion functions run with it held and must not lock it again.
std::mutex m_mutex;

namespace {

constexpr U32 kPort = IOBOARD_UART_PORT;
constexpr U32 kSpeed115200 = 9;
constexpr U32 kSettleMs = 250;      // after the reset and the start command
constexpr U32 kRefillSleepMs = 10;  // before every read of the receiver
constexpr U32 kReplyDeadlineMs = 1000;
constexpr U32 kSlowFilterAfterSeconds = 30;
constexpr float kSlowRefFilterRate = 0.1f;
constexpr int kThreadPriority = 50;
// "$" + letter + arguments, cut at 254, then "*HH\r" and the NUL
constexpr size_t kCommandText = 254;
constexpr size_t kCommandSize = kCommandText + 5;
// "/app/bin/ioboard4294967295.bin" under a unit root
constexpr size_t kPathSize = 512;

// Owned here, from malloc; null while there is no usable image. ioboard_open loads it before the
// board thread starts, and that thread reads it without the lock.
U8 *m_pIOBoardFirmware = nullptr;
BOOL m_bIOBoardProbed = FALSE;
BOOL m_bIOBoardPortMissing = FALSE;  // the probe could not open the port
BOOL m_bIOBoardExists = FALSE;

void sleepFull(U32 ms)
{
    struct timespec ts = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000};
    // nanosleep writes the time left back into ts, so a signal resumes the wait instead of
    // restarting it or cutting it short.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

U64 nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000 + (U64)ts.tv_nsec / 1000000;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

U32 hexValue(char c)
{
    return c <= '9' ? (U32)(c - '0') : (U32)((c | 0x20) - 'a' + 10);
}

U32 sumOf(const U8 *bytes, U32 count)
{
    U32 sum = 0;
    for (U32 i = 0; i < count; i++)
        sum += bytes[i];
    return sum & 0xFFFF;
}

U32 imageWord(const U8 *image, U32 offset)
{
    return (U32)image[offset] << 8 | image[offset + 1];
}

// The sum runs from '$' to '*' inclusive and keeps its low byte: "$x*" is 0x24 + 0x78 + 0x2A =
// 0xC6, so the whole sentence is "$x*C6". The length test comes first because the other checks
// index back from the end.
bool sentenceValid(const char *s, U32 length)
{
    if (length < 5 || s[0] != '$' || s[length - 3] != '*' || !isHex(s[length - 2]) || !isHex(s[length - 1]))
        return false;
    const U32 sum = sumOf((const U8 *)s, length - 2) & 0xFF;
    return sum == (hexValue(s[length - 2]) << 4 | hexValue(s[length - 1]));
}

void sendReset(void)
{
    ioboard_send_command("$Z,%04X", IOBOARD_RESET_GUARD);
    sleepFull(kSettleMs);
}

// Version query; the versions in the order of the reply's kind.
BOOL getVersionInfo(BOOL *bootloaderRuns, U32 *bootloader, U32 *application, U32 *hardware)
{
    uart_flush(kPort, 1, 0);
    char *reply = nullptr;
    U32 v5 = 0, v10 = 0, v15 = 0;
    bool ok = ioboard_send_command("$W") && ioboard_wait_for_reply(&reply);
    if (ok) {
        const size_t len = strlen(reply);
        // Fixed layout: the kind at 3, two-digit versions at 5 and 10, and the hardware version at
        // 15 only in the 20-character form. The length is tested first so that those indexes lie
        // inside the reply. For kind 'b' the bootloader comes first: 02 and 07 mean bootloader 2,
        // application 7; for 'm' it is the other way round.
        ok = (len == 15 || len == 20) && reply[1] == 'W' && (reply[3] == 'b' || reply[3] == 'm') &&
             ioboard_convert_asciihex_to_u32(reply + 5, 2, &v5) &&
             ioboard_convert_asciihex_to_u32(reply + 10, 2, &v10) &&
             (len == 15 || ioboard_convert_asciihex_to_u32(reply + 15, 2, &v15));
        if (ok) {
            *bootloaderRuns = reply[3] == 'b';
            *bootloader = *bootloaderRuns ? v5 : v10;
            *application = *bootloaderRuns ? v10 : v5;
            *hardware = len == 20 ? v15 : 0;
        }
    }
    if (!ok)
        printf("I/O Board: Failed to get version information!\n");
    return ok ? TRUE : FALSE;
}

BOOL queryVersions(BOOL *bootloaderRuns)
{
    // Locals first, so a failed query leaves the stored versions as they were.
    U32 b = 0, a = 0, h = 0;
    if (!getVersionInfo(bootloaderRuns, &b, &a, &h))
        return FALSE;
    m_data.bootloaderVersion = b;
    m_data.applicationVersion = a;
    m_data.hardwareVersion = h;
    return TRUE;
}

// A command and its reply of `length` characters with letter `letter`.
bool commandReply(char letter, U32 length, char **reply, const char *format, U32 a, U32 b)
{
    uart_flush(kPort, 1, 0);
    if (!ioboard_send_command(format, a, b) || !ioboard_wait_for_reply(reply))
        return false;
    return strlen(*reply) == length && (*reply)[1] == letter;
}

bool eraseFlash(void)
{
    // From the highest sector down to sector 0, one command and reply at a time. In "$e,0*HH" the
    // '0' at index 3 means done; anything else, or a timeout, ends the update.
    for (int s = (int)IOBOARD_SECTORS - 1; s >= 0; s--) {
        char *reply = nullptr;
        const U32 address = IOBOARD_FLASH_START + (U32)s * IOBOARD_SECTOR_SIZE;
        if (!commandReply('e', 7, &reply, "$e,%04X", address, 0) || reply[3] != '0') {
            printf("I/O Board: Failed to erase flash sector!\n");
            printf("I/O Board: Failed to erase flash!\n");
            return false;
        }
    }
    return true;
}

bool programFlash(const U8 *image)
{
    // Byte 0 of the image goes to IOBOARD_FLASH_START. Skipping 0xFF is right only on erased
    // flash, so eraseFlash has to succeed first.
    for (U32 address = IOBOARD_FLASH_START; address < IOBOARD_APP_END; address++) {
        const U8 byte = image[address - IOBOARD_FLASH_START];
        if (byte == 0xFF)
            continue;  // erased flash reads 0xFF
        char *reply = nullptr;
        if (!commandReply('p', 7, &reply, "$p,%04X,%02X", address, byte) || reply[3] != '0') {
            printf("I/O Board: Failed to program flash byte!\n");
            printf("I/O Board: Failed to program flash!\n");
            return false;
        }
    }
    return true;
}

// The board sums its flash over the length named in the image and answers "$c,HHHH*HH", 10
// characters; the result must equal the image's checksum word, which ioboard_read_firmware has
// already made match the loaded bytes.
bool verifyFlash(const U8 *image)
{
    char *reply = nullptr;
    U32 sum = 0;
    bool ok = commandReply('c', 10, &reply, "$c,%04X", imageWord(image, IOBOARD_LENGTH_OFFSET), 0);
    if (ok) {
        // the digits converted so far stand as the sum when one fails
        for (int i = 0; i < 4 && ok; i++) {
            ok = isHex(reply[3 + i]);
            if (ok)
                sum = sum << 4 | hexValue(reply[3 + i]);
        }
    }
    if (!ok)
        printf("I/O Board: Failed to calculate flash checksum!\n");
    const bool same = sum == imageWord(image, IOBOARD_CHECKSUM_OFFSET);
    if (!same)
        printf("I/O Board: Failed to verify flash checksum!\n");
    return ok && same;
}

// UPDATE; true when the board took the image.
bool updateFirmware(const U8 *image, U32 version)
{
    printf("I/O Board: Flashing new Application v%d...\n", (int)version);
    m_data.bUpgrading = TRUE;
    const bool ok = eraseFlash() && programFlash(image) && verifyFlash(image);
    printf("I/O Board: %s flashing new Application v%d\n", ok ? "Succeeded" : "Failed", (int)version);
    m_data.bUpgrading = FALSE;
    if (ok)
        m_data.applicationVersion = version;
    return ok;
}

void startApplication(void)
{
    uart_flush(kPort, 1, 0);
    const BOOL sent = ioboard_send_command("$x");
    sleepFull(kSettleMs);
    if (!sent) {
        printf("I/O Board: Failed to execute main application!\n");
        return;
    }
    // Link up with appState 0 makes the thread's next pass startingPass. After a failed send
    // linkState stays 0 and the reset is repeated.
    m_data.linkState = 1;
    m_data.appState = 0;
}

void resetPass(void)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Old sentences must not vouch for data after a restart: with the mask cleared,
        // ioboard_data_valid stays false until the wanted kinds have arrived again, even once
        // linkState is 1.
        m_data.sentenceMask = 0;
    }
    sendReset();
    BOOL bootloaderRuns = FALSE;
    // Each early return leaves linkState at 0, so the thread comes back here and resets the board
    // again.
    if (!queryVersions(&bootloaderRuns))
        return;
    printf("I/O Board: Update Check - Bootloader v%d, Application v%d\n", (int)m_data.bootloaderVersion.load(),
           (int)m_data.applicationVersion.load());
    const U8 *image = m_pIOBoardFirmware;
    if (image == nullptr) {
        if (m_data.applicationVersion == 255) {
            printf("I/O Board: Application cannot be flashed as no firmware file present!\n");
            return;
        }
    } else {
        const U32 v = image[IOBOARD_VERSION_OFFSET];
        // Any difference triggers an update, older images included: board 8 with image 7 is
        // flashed, 7 with 7 starts at once. 255 on the board is flashed even if the image says
        // 255.
        if ((m_data.applicationVersion == 255 || m_data.applicationVersion != v) && !updateFirmware(image, v))
            return;
    }
    startApplication();
}

void startingPass(void)
{
    BOOL bootloaderRuns = FALSE;
    if (!queryVersions(&bootloaderRuns)) {
        printf("I/O Board: Bad response from version check!\n");
        m_data.linkState = 0;
        return;
    }
    printf("I/O Board: Init - Bootloader v%d, Application v%d, Hardware 0x%02X\n",
           (int)m_data.bootloaderVersion.load(), (int)m_data.applicationVersion.load(),
           (unsigned)m_data.hardwareVersion.load());
    // Kind 'b' means the bootloader still answers, so the application did not start; back to the
    // reset.
    if (bootloaderRuns) {
        m_data.linkState = 0;
        return;
    }
    // The first time after opening this is mode 0, and runningPass then sends the wanted one;
    // after a lost link it repeats the last mode sent.
    ioboard_send_command("$T,%c", '0' + (int)m_data.connectorModeSent);
    m_data.appStartSeconds = get_uptime_seconds();
    m_data.appState = 1;
}

void runningPass(void)
{
    // References are followed quickly (0.5) for the first 30 seconds and slowly (0.1) after that.
    // The flag stays set until the next opening, so a board restart later does not bring the fast
    // rate back.
    if (!m_data.bRefFilterSlow && get_uptime_seconds() - m_data.appStartSeconds >= kSlowFilterAfterSeconds) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (float &r : m_data.refFilterRate)
            r = kSlowRefFilterRate;
        m_data.bRefFilterSlow = TRUE;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_data.connectorModeWanted != m_data.connectorModeSent) {
            m_data.connectorModeSent = m_data.connectorModeWanted;
            ioboard_send_command("$T,%c", '0' + (int)m_data.connectorModeSent);
        }
    }
    char *sentence = nullptr;
    // Waited for without the lock: this can take the full second, and the getters would stall for
    // that long. Silence that long drops the link and leads to a reset.
    if (!ioboard_wait_for_reply(&sentence)) {
        m_data.linkState = 0;
        return;
    }
    // Held over the whole dispatch, so the locking getters do not see a half-converted bank.
    std::lock_guard<std::mutex> lock(m_mutex);
    ioboard_dispatch_sentence(sentence);
}

void *ioboard_thread(void *)
{
    struct sched_param sp = {};
    sp.sched_priority = kThreadPriority;
    // Tolerated: without the privilege the thread runs at normal priority.
    pthread_setschedparam(pthread_self(), SCHED_RR, &sp);
    // Each turn runs one pass chosen by linkState and appState: reset, starting, running. The stop
    // flag is looked at only between passes, so a close waits for the current one, a firmware
    // update included.
    while (!m_data.bStopThread) {
        if (m_data.linkState == 0)
            resetPass();
        else if (m_data.appState == 0)
            startingPass();
        else
            runningPass();
    }
    return nullptr;
}

// Fields at the sentence's positions; false at the first bad digit.
bool words(const char *s, const int *positions, int count, U16 *out)
{
    for (int i = 0; i < count; i++)
        if (!ioboard_convert_asciihex_to_u16(s + positions[i], &out[i]))
            return false;
    return true;
}

bool bytes(const char *s, int first, int count, U32 *out)
{
    for (int i = 0; i < count; i++)
        if (!ioboard_convert_asciihex_to_u32(s + first + 3 * i, 2, &out[i]))
            return false;
    return true;
}

// Four digits and a separator per word, hence steps of 5; nine words end at 46, and "*HH" makes
// the 50 characters of 'I' and 'J'.
constexpr int kWordPositions[9] = {3, 8, 13, 18, 23, 28, 33, 38, 43};

void dispatchModes(const char *s, U32 bank, U32 bit)
{
    U32 v[2] = {};
    if (!bytes(s, 3, 2, v))
        return;
    // Seven channels to a bank: with mask 0x181, bank 0 gets 0x01 (channel 1) and bank 1 gets 0x03
    // (channels 8 and 9).
    const U32 shift = bank * 7;
    const U32 res = (m_data.resistanceModeMask >> shift) & 0x7F;
    const U32 gain = (m_data.highGainModeMask >> shift) & 0x7F;
    // The board's report is compared with the wanted masks, and a difference is answered with the
    // wanted ones. If that command is lost, the next report differs again and it is resent.
    if (v[0] != res || v[1] != gain)
        ioboard_send_command(bank == 0 ? "$M,%02X,%02X" : "$Q,%02X,%02X", (unsigned)res, (unsigned)gain);
    m_data.sentenceMask |= bit;
}

void dispatchChannels(const char *s, U32 bank, U32 bit)
{
    U16 w[9] = {};
    if (!words(s, kWordPositions, 9, w))
        return;
    IOBOARD_WORKING_DATA_T &work = m_data.work;
    (bank == 0 ? work.iFirstWord : work.jFirstWord) = w[0];
    (bank == 0 ? work.iLastWord : work.jLastWord) = w[8];
    // w[0] and w[8] frame the seven channel words, hence 1 + i. The raw words must be in place
    // before the conversion reads them, and the bit is set last.
    for (int i = 0; i < 7; i++)
        work.adcChannel[bank * 7 + i].raw = w[1 + i];
    ioboard_convert_channels(bank);
    m_data.sentenceMask |= bit;
}

void dispatchRefs(const char *s, U32 bank, U32 bit)
{
    U16 w[5] = {};
    if (!words(s, kWordPositions, 5, w))
        return;
    for (int i = 0; i < 5; i++)
        m_data.work.bankRef[bank][i].raw = w[i];
    ioboard_convert_refs(bank);
    m_data.sentenceMask |= bit;
}

void dispatchDuty(const char *s, U32 bank, U32 bit)
{
    U32 v[5] = {};
    const int count = bank == 0 ? 5 : 4;
    if (!bytes(s, 3, count, v))
        return;
    // Outputs 1-4 for bank 0, 5-8 for bank 1. This is where a duty cycle or PWM frequency stored
    // by a setter reaches the board; only the sentence of bank 0 carries the frequency.
    const U8 *d = m_data.dutyCycle + bank * 4;
    bool differs = false;
    for (int i = 0; i < 4; i++)
        differs = differs || v[i] != d[i];
    if (bank == 0) {
        if (differs || v[4] != m_data.pwmFrequency)
            ioboard_send_command("$E,%02X,%02X,%02X,%02X,%02X", d[0], d[1], d[2], d[3], m_data.pwmFrequency);
    } else if (differs) {
        ioboard_send_command("$D,%02X,%02X,%02X,%02X", d[0], d[1], d[2], d[3]);
    }
    m_data.sentenceMask |= bit;
}

// 'S': outputs 1-4, the supply and the reference word.
void dispatchSupply(const char *s, U32, U32 bit)
{
    U16 w[6] = {};
    if (!words(s, kWordPositions, 6, w))
        return;
    IOBOARD_WORKING_DATA_T &work = m_data.work;
    for (int i = 0; i < 4; i++)
        work.relayOutput[i].raw = w[i];
    work.supplyRaw = w[4];
    work.supplyRef = w[5];
    ioboard_convert_supply();
    m_data.sentenceMask |= bit;
}

// 'R': outputs 5-8.
void dispatchOutputsHigh(const char *s, U32, U32 bit)
{
    U16 w[4] = {};
    if (!words(s, kWordPositions, 4, w))
        return;
    for (int i = 0; i < 4; i++)
        m_data.work.relayOutput[4 + i].raw = w[i];
    ioboard_convert_outputs_high();
    m_data.sentenceMask |= bit;
}

// 'G': switches 1, 2 and the extra switch, each a counter and a state.
void dispatchSwitches(const char *s, U32, U32 bit)
{
    // Each switch takes 7 characters: four digits, separator, state letter, separator. The state
    // is thus 5 after the start of its counter, at 8, 15 and 22; 'C' is closed, anything else
    // counts as not closed.
    constexpr int kCounters[3] = {3, 10, 17};
    U16 c[3] = {};
    if (!words(s, kCounters, 3, c))
        return;
    m_data.switchCount[0] = c[0];
    m_data.switchClosed[0] = s[8] == 'C';
    m_data.switchCount[1] = c[1];
    m_data.switchClosed[1] = s[15] == 'C';
    m_data.extraSwitchCount = c[2];
    m_data.bExtraSwitchClosed = s[22] == 'C';
    m_data.sentenceMask |= bit;
}

// 'H': switch 3.
void dispatchSwitch3(const char *s, U32, U32 bit)
{
    U16 c = 0;
    if (!ioboard_convert_asciihex_to_u16(s + 3, &c))
        return;
    m_data.switchCount[2] = c;
    m_data.switchClosed[2] = s[8] == 'C';
    m_data.sentenceMask |= bit;
}

void dispatchTach(const char *s, U32, U32 bit)
{
    U16 n;
    if (!ioboard_convert_asciihex_to_u16(s + 3, &n))
        return;
    m_data.work.tachCount = n;
    ioboard_convert_tach();
    m_data.sentenceMask |= bit;
}

void dispatchIgnored(const char *, U32, U32) {}

// `length` counts from '$' through the checksum digits. The handlers index without bounds checks,
// so a row's length is what keeps their positions inside the sentence. `bit` goes into
// sentenceMask once the fields have been taken over.
struct SENTENCE_KIND_T {
    char letter;
    U32 length;  // without the CR
    U32 bit;
    U32 bank;
    void (*handle)(const char *s, U32 bank, U32 bit);
};

constexpr SENTENCE_KIND_T kSentenceKinds[] = {
    {'L', 11, 0x0001, 0, dispatchModes},     // resistance and high-gain masks 1-7
    {'I', 50, 0x0002, 0, dispatchChannels},  // channels 1-7
    {'k', 30, 0x0004, 0, dispatchRefs},      // references of bank 0
    {'e', 20, 0x0008, 0, dispatchDuty},      // duty cycles 1-4, PWM frequency
    {'S', 35, 0x0010, 0, dispatchSupply},    // outputs 1-4, supply, reference
    {'G', 26, 0x0020, 0, dispatchSwitches},  // switches 1, 2 and extra
    {'P', 10, 0x0040, 0, dispatchTach},      // engine-speed count
    {'O', 11, 0x0100, 1, dispatchModes},     // masks 8-14
    {'J', 50, 0x0200, 1, dispatchChannels},  // channels 8-14
    {'n', 30, 0x0400, 1, dispatchRefs},      // references of bank 1
    {'d', 17, 0x0800, 1, dispatchDuty},      // duty cycles 5-8
    {'R', 25, 0x1000, 1, dispatchOutputsHigh},  // outputs 5-8
    {'H', 12, 0x2000, 1, dispatchSwitch3},   // switch 3
    {'T', 7, 0, 0, dispatchIgnored},         // connector mode echo
};

}  // namespace

// A bad digit, the NUL included, stops the scan and leaves the digits before it in `value`: "1G"
// gives FALSE and 1.
BOOL ioboard_convert_asciihex_to_u32(const char *text, U32 digits, U32 *value)
{
    *value = 0;
    for (U32 i = 0; i < digits; i++) {
        if (!isHex(text[i]))
            return FALSE;
        *value = *value << 4 | hexValue(text[i]);
    }
    return TRUE;
}

BOOL ioboard_convert_asciihex_to_u16(const char *text, U16 *value)
{
    U32 v = 0;
    const BOOL ok = ioboard_convert_asciihex_to_u32(text, 4, &v);
    *value = (U16)v;
    return ok;
}

BOOL ioboard_send_command(const char *format, ...)
{
    char text[kCommandSize];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text, kCommandText + 1, format, ap);
    va_end(ap);
    if (n < 0)
        return FALSE;
    // vsnprintf returns the length the text would have had, so a cut command needs n brought back
    // to what is in the buffer.
    if ((size_t)n > kCommandText)
        n = (int)kCommandText;
    text[n++] = '*';
    const U32 sum = sumOf((const U8 *)text, (U32)n) & 0xFF;
    snprintf(text + n, kCommandSize - (size_t)n, "%02X\r", (unsigned)sum);
    // Three more bytes for the two digits and the CR, without the NUL: "$x" goes out as the 6
    // bytes "$x*C6\r".
    return uart_write_buffer(kPort, (const U8 *)text, (U32)n + 3);
}

// Can be called again at any point: the unread bytes and the sentence begun so far stay in m_data,
// so a sentence split over two reads is joined and a second one in the same read waits for the
// next call.
BOOL ioboard_scan_sentence(char **sentence)
{
    IOBOARD_DATA_T &d = m_data;
    while (d.rxIndex < d.rxCount) {
        const char c = (char)d.rxBuffer[d.rxIndex++];
        // A '$' starts over even inside a sentence, so a cut-off one costs no more than itself;
        // bytes before the first '$' are skipped.
        if (c == '$') {
            d.sentenceBuffer[0] = '$';
            d.sentenceLength = 1;
        } else if (c == '\0') {
            d.sentenceLength = 0;
        } else if (c == '\r') {
            if (d.sentenceLength == 0)
                continue;
            const U32 length = d.sentenceLength;
            d.sentenceLength = 0;
            if (sentenceValid(d.sentenceBuffer, length)) {
                d.sentenceBuffer[length] = '\0';
                *sentence = d.sentenceBuffer;
                return TRUE;
            }
        } else if (d.sentenceLength > 0) {
            if (d.sentenceLength <= IOBOARD_SENTENCE_MAX - 1) {
                d.sentenceBuffer[d.sentenceLength++] = c;
            } else {
                printf("I/O Board: Sentence buffer overrun!\n");
                d.sentenceLength = 0;
            }
        }
    }
    return FALSE;
}

BOOL ioboard_wait_for_reply(char **sentence)
{
    const U64 deadline = nowMs() + kReplyDeadlineMs;
    for (;;) {
        if (ioboard_scan_sentence(sentence))
            return TRUE;
        sleepFull(kRefillSleepMs);
        m_data.rxIndex = 0;
        m_data.rxCount = 0;
        // The deadline test also keeps `deadline - now`, which is unsigned, from wrapping.
        const U64 now = nowMs();
        // a line that never goes quiet ends the wait too
        if (now >= deadline ||
            !uart_read_buffer_wait(kPort, m_data.rxBuffer, IOBOARD_RX_BUFFER_SIZE, (U32)(deadline - now),
                                   &m_data.rxCount)) {
            printf("I/O Board: Timeout receiving data!\n");
            return FALSE;
        }
    }
}

void ioboard_dispatch_sentence(const char *s)
{
    const size_t length = strlen(s);
    for (const SENTENCE_KIND_T &k : kSentenceKinds) {
        if (k.length == length && s[1] == k.letter) {
            k.handle(s, k.bank, k.bit);
            return;
        }
    }
    printf("I/O Board: Unknown reply (%s)\n", s);
}

BOOL ioboard_read_firmware(void)
{
    // The old image goes first, so after any failure the pointer is null rather than stale.
    free(m_pIOBoardFirmware);
    m_pIOBoardFirmware = nullptr;
    U8 *image = (U8 *)malloc(IOBOARD_FIRMWARE_SIZE);
    if (image == nullptr) {
        printf("I/O Board: Failed to allocate memory for firmware!\n");
        return FALSE;
    }
    char name[64];
    snprintf(name, sizeof name, "%s%d%s", "/app/bin/ioboard", (int)m_data.productId, ".bin");
    char path[kPathSize];
    // Opened without blocking and taken only when it is a regular file, so
    // a FIFO or device in its place cannot hold the start-up.
    const int fd = UnitPath(name, path, sizeof path) != nullptr ? open(path, O_RDONLY | O_NONBLOCK) : -1;
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        printf("I/O Board: Failed to open firmware file %s!\n", name);
        free(image);
        return FALSE;
    }
    FILE *f = fdopen(fd, "rb");
    const size_t got = f != nullptr ? fread(image, 1, IOBOARD_FIRMWARE_SIZE, f) : 0;
    if (f != nullptr)
        fclose(f);
    else
        close(fd);
    const U32 length = got == IOBOARD_FIRMWARE_SIZE ? imageWord(image, IOBOARD_LENGTH_OFFSET) : 0;
    if (got != IOBOARD_FIRMWARE_SIZE || length > IOBOARD_FIRMWARE_SIZE) {
        // short, or a length word beyond the image: refused before any sum
        free(image);
        return FALSE;
    }
    const U32 sum = sumOf(image, length);
    // A wrong checksum word is corrected in memory only, since verifyFlash compares the board's
    // sum with it: 0x1234 is stored as 0x12, 0x34.
    if (sum != imageWord(image, IOBOARD_CHECKSUM_OFFSET)) {
        printf("I/O Board: Checksums in firmware file %s corrected\n", name);
        image[IOBOARD_CHECKSUM_OFFSET] = (U8)(sum >> 8);
        image[IOBOARD_CHECKSUM_OFFSET + 1] = (U8)sum;
    }
    m_pIOBoardFirmware = image;
    return TRUE;
}

const U8 *ioboard_firmware(void)
{
    return m_pIOBoardFirmware;
}

void ioboard_forget_probe(void)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bIOBoardProbed = FALSE;
    m_bIOBoardExists = FALSE;
}

// The outcome is remembered, a failure too, until ioboard_forget_probe; only a call without a
// remembered outcome resets the board. The lock is held throughout, so the locking getters wait
// meanwhile.
BOOL ioboard_probe(void)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bIOBoardProbed)
        return m_bIOBoardExists;
    m_bIOBoardPortMissing = FALSE;
    if (!uart_open(kPort, kSpeed115200, 1, 0, 0, nullptr)) {
        printf("I/O Board: Probe failed to open UART port! (%s)\n", strerror(errno));
        m_bIOBoardPortMissing = TRUE;
    } else {
        sendReset();
        BOOL bootloaderRuns = FALSE;
        U32 b, a, h;
        m_data.rxIndex = 0;
        m_data.rxCount = 0;
        m_data.sentenceLength = 0;
        if (getVersionInfo(&bootloaderRuns, &b, &a, &h))
            m_bIOBoardExists = TRUE;
        uart_close(kPort);
    }
    m_bIOBoardProbed = TRUE;
    return m_bIOBoardExists;
}

BOOL ioboard_open(void)
{
    // Before the lock below, as ioboard_probe takes m_mutex itself.
    if (!ioboard_probe()) {
        printf("I/O Board hardware not found!\n");
        // where a build can give the unit a board, how
        const char *hint = UnitHintNoIoBoard();
        if (m_bIOBoardPortMissing && hint[0] != '\0')
            printf("%s\n", hint);
        return FALSE;
    }
    if (m_data.bOpen)
        return TRUE;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The reset must precede productId, which it clears, and productId the firmware load, whose
    // file name is made from it.
    ioboard_reset_data();
    m_data.productId = GetPlatformProductId();
    if (!uart_open(kPort, kSpeed115200, 1, 0, 0, nullptr)) {
        printf("I/O Board: Failed to open UART port! (%s)\n", strerror(errno));
        return FALSE;
    }
    m_data.bOpen = TRUE;
    // A missing image does not fail the opening: resetPass then starts the application the board
    // has, unless its version reads 255.
    ioboard_read_firmware();
    m_data.bStopThread = FALSE;
    // m_mutex is still held, so the thread's first pass waits at its lock until the opening is
    // finished.
    if (pthread_create(&m_data.boardThread, nullptr, ioboard_thread, nullptr) != 0) {
        printf("I/O Board: Failed creating thread!\n");
        // no thread: a later open tries again, a close has nothing to join
        m_data.bOpen = FALSE;
        uart_close(kPort);
        return FALSE;
    }
    return TRUE;
}

BOOL ioboard_close(void)
{
    if (!m_data.bOpen)
        return TRUE;
    m_data.bOpen = FALSE;
    m_data.bStopThread = TRUE;
    // Joined without holding m_mutex, which the thread needs to finish its pass, and before the
    // port it uses is closed.
    pthread_join(m_data.boardThread, nullptr);
    uart_close(kPort);
    return TRUE;
}
