// Platform information.
#include "platform_sysinfo.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include "regular_file.h"
#include "unit_path.h"
#include "unit_release.h"

extern char **environ;

namespace {

// Marks "not asked yet". It has to differ from 1, the result when the command fails or its line
// has no '_'.
constexpr U32 kBootloaderUnread = 0xFFFFFFFF;
constexpr size_t kPathSize = 4096;
// the boot loader's line is read into 1023 bytes
constexpr int kLineSize = 1023;
// vendor prefix of the built-in Ethernet address; the last three bytes
// come from the serial number
constexpr std::array<U8, ETHERNETMACADDR_LEN> FIXED_MAC_ADDR = {0x02, 0x42, 0x54, 0x00, 0x00, 0x00};

// Values kept by the getters. For kernel and root file system 0 means the next call tries again.
// The identity needs a flag of its own, because product id 0 is a valid unit (PLATFORM_BRELTS).
struct PlatformData {
    U32 bootloaderVersion = kBootloaderUnread;
    S32 kernelBuild = 0;      // 0: not read
    U32 rootfsVersion = 0;    // 0: not read
    U32 identityRead = 0;     // 1 once the whole record was read
    PLATFORMOTP_T identity = {};
    U32 infoBuilt = 0;
    PLATFORMINFO_T info = {};
};

// Written on the main thread at start-up only; no lock.
PlatformData m_data;
// the exit flag and code are raised by the signal thread, read by the main thread
std::atomic<S32> m_exitCode{0};
// Separate from the code, since 0 is also a normal exit code.
std::atomic<U32> m_exitFlag{0};

// Filled from the front; a null slot is free.
std::array<void (*)(void), MAX_PLATFORM_SHUTDOWN_FUNCS> m_platformShutdownFuncs = {};

// Runs the boot loader command without a shell and reads its first line.
bool readBootloaderLine(char *line, int size)
{
    char program[kPathSize];
    if (UnitPath("/usr/sbin/fw_printenv", program, sizeof program) == nullptr)
        return false;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the command. The copy that dup2 makes on its
    // standard output does not carry the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawnattr_init(&attr);
    // the command gets a plain signal mask, not the blocked set of the program
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    char arg0[] = "fw_printenv", arg1[] = "-n", arg2[] = "version";
    char *argv[] = {arg0, arg1, arg2, nullptr};
    pid_t pid;
    int rc = posix_spawn(&pid, program, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its write end, or fgets would never see end of file when the command
    // prints nothing.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    // On success the stream owns the descriptor and fclose closes it; only a failed fdopen leaves
    // that to the code here.
    FILE *out = fdopen(fds[0], "r");
    bool got = false;
    if (out != nullptr) {
        got = fgets(line, size, out) != nullptr;
        fclose(out);
    } else {
        close(fds[0]);
    }
    // Collects the child so that no zombie stays. The read end is already closed, so a command
    // with more output cannot block on a full pipe while it is waited for. Its exit status is not
    // looked at.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return got;
}

// The identity record, read while it has not been read whole.
bool identityReadable(void)
{
    // Only success is remembered; after a failure the next getter tries the file again.
    if (m_data.identityRead)
        return true;
    char path[kPathSize];
    if (UnitPath("/sys/uid/otp/id.bin", path, sizeof path) == nullptr)
        return false;
    int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    U8 bytes[sizeof(PLATFORMOTP_T)];
    size_t got = 0;
    ssize_t n;
    // read may deliver fewer bytes than asked, so it is repeated until the 16 bytes are there, the
    // file ends or an error occurs. ParseIdentityRecord then refuses a partial record.
    while (got < sizeof bytes && (n = read(fd, bytes + got, sizeof bytes - got)) > 0)
        got += (size_t)n;
    close(fd);
    PLATFORMOTP_T record;
    if (!ParseIdentityRecord(bytes, got, &record))
        return false;
    // The environment replaces the product id only once a whole record was read. The text is
    // decimal: "256" selects PLATFORM_BRELTW (0x100).
    const char *forced = getenv("PRODUCT_ID");
    if (forced != nullptr)
        record.productId = (U32)strtol(forced, nullptr, 10);
    m_data.identity = record;
    m_data.identityRead = 1;
    return true;
}

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters. Bytes
// 00 01 00 00 give 0x100.
U32 le32(const U8 *p)
{
    return (U32)p[0] | (U32)p[1] << 8 | (U32)p[2] << 16 | (U32)p[3] << 24;
}

}  // namespace

// Each '_' met on the way to the front overwrites the value. For "a_5_7" it is first 7, then 5,
// where strtol stops at the next '_'.
U32 ParseBootloaderVersion(const char *line)
{
    U32 value = 1;
    if (line == nullptr)
        return value;
    // from the end to the start: the number after the leftmost '_' stays
    for (size_t i = strlen(line); i-- > 0;)
        if (line[i] == '_')
            value = (U32)strtol(line + i + 1, nullptr, 10);
    return value;
}

// strtol stops at the first character that is no digit, so a suffix does no harm: "4.9.88-142+"
// gives 142.
S32 ParseKernelBuildNumber(const char *release)
{
    if (release == nullptr)
        return 0;
    const char *dash = strrchr(release, '-');
    if (dash == nullptr)
        return 0;
    return (S32)strtol(dash + 1, nullptr, 10);
}

U32 ParseRootFSVersion(const char *text)
{
    if (text == nullptr)
        return 0;
    return (U32)strtol(text, nullptr, 10);
}

// Bytes beyond the first 16 are ignored; on FALSE the output is left untouched.
BOOL ParseIdentityRecord(const U8 *bytes, size_t length, PLATFORMOTP_T *out)
{
    if (bytes == nullptr || out == nullptr || length < sizeof(PLATFORMOTP_T))
        return FALSE;
    out->serial = le32(bytes);
    out->productId = le32(bytes + 4);
    out->reserved[0] = le32(bytes + 8);
    out->reserved[1] = le32(bytes + 12);
    return TRUE;
}

// Without a readable record productId is ignored and the unit counts as PLATFORM_BRELTS. A
// readable record with another id, PLATFORM_BRELTSL included, gets type -1 and size 0, which
// PlatformMain refuses to start.
PLATFORMINFO_T PlatformInfoFor(BOOL identityReadable, U32 productId)
{
    if (identityReadable && productId == PLATFORM_BRELTW)
        return {(S32)PLATFORM_BRELTW, 1, 800, 480, 0x0208020E};
    if (!identityReadable || productId == PLATFORM_BRELTS)
        return {(S32)PLATFORM_BRELTS, 0, 320, 240, 0x02040207};
    return {-1, 0, 0, 0, 0};
}

const char *GetPlatformAppName(void)
{
    return program_invocation_short_name;
}

U32 GetPlatformBootloaderVersion(void)
{
    if (m_data.bootloaderVersion != kBootloaderUnread)
        return m_data.bootloaderVersion;
    // Stored before the command runs, so a failure is remembered as version 1 and the command is
    // not started again.
    m_data.bootloaderVersion = 1;
    char line[kLineSize];
    if (readBootloaderLine(line, sizeof line))
        m_data.bootloaderVersion = ParseBootloaderVersion(line);
    return m_data.bootloaderVersion;
}

S32 GetPlatformOSVersion(void)
{
    if (m_data.kernelBuild != 0)
        return m_data.kernelBuild;
    char release[128];
    S32 v = UnitKernelRelease(release, sizeof release) ? ParseKernelBuildNumber(release) : 0;
    // 0 is not kept, so a failed read is repeated on the next call.
    if (v != 0)
        m_data.kernelBuild = v;
    return v;
}

U32 GetPlatformRootFSVersion(void)
{
    if (m_data.rootfsVersion != 0)
        return m_data.rootfsVersion;
    char path[kPathSize];
    if (UnitPath("/etc/VERSION", path, sizeof path) == nullptr)
        return 0;
    int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return 0;
    // Ten characters at most, plus the terminator that ParseRootFSVersion needs.
    char text[11];
    ssize_t n = read(fd, text, 10);
    close(fd);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    U32 v = ParseRootFSVersion(text);
    if (v != 0)
        m_data.rootfsVersion = v;
    return v;
}

// The first result is kept even when the identity was unreadable: the 320x240 record then stays
// until PlatformForgetIdentity. With a null out the record is still built and null is returned.
PLATFORMINFO_T *GetPlatformInfo(PLATFORMINFO_T *out)
{
    if (!m_data.infoBuilt) {
        bool readable = identityReadable();
        m_data.info = PlatformInfoFor(readable, readable ? m_data.identity.productId : 0);
        m_data.infoBuilt = 1;
    }
    if (out != nullptr)
        *out = m_data.info;
    return out;
}

// Both records go together because the platform record is derived from the identity. The version
// numbers are kept.
void PlatformForgetIdentity(void)
{
    m_data.identityRead = 0;
    m_data.identity = {};
    m_data.infoBuilt = 0;
    m_data.info = {};
}

BOOL PlatformHasTouch(void)
{
    return identityReadable() && m_data.identity.productId == PLATFORM_BRELTW;
}

// If sysinfo fails, both figures are written as 0. Either pointer may be null. A total of 8 GiB is
// reported as 0xFFFFFFFF.
BOOL GetPlatformMemoryUsage(U32 *total, U32 *free)
{
    struct sysinfo si;
    U32 t = 0, f = 0;
    BOOL ok = sysinfo(&si) == 0;
    if (ok) {
        // more than 4 GiB (a PC) saturates instead of wrapping
        U64 tb = (U64)si.totalram * si.mem_unit, fb = (U64)si.freeram * si.mem_unit;
        t = tb > 0xFFFFFFFFu ? 0xFFFFFFFFu : (U32)tb;
        f = fb > 0xFFFFFFFFu ? 0xFFFFFFFFu : (U32)fb;
    }
    if (total != nullptr)
        *total = t;
    if (free != nullptr)
        *free = f;
    return ok;
}

// 0 means either an unreadable record or PLATFORM_BRELTS.
U32 GetPlatformProductId(void)
{
    return identityReadable() ? m_data.identity.productId : 0;
}

U32 GetPlatformProductSerial(void)
{
    return identityReadable() ? m_data.identity.serial : 0;
}

// Serial 0x00123456 gives 02:42:54:12:34:56; the top byte of the serial is not used. Without a
// record the last three bytes stay 0.
U8 *GetPlatformEthernetMACAddress(U8 *out)
{
    if (out == nullptr)
        return out;
    memcpy(out, FIXED_MAC_ADDR.data(), ETHERNETMACADDR_LEN);
    if (identityReadable()) {
        U32 serial = m_data.identity.serial;
        out[3] = (U8)(serial >> 16);
        out[4] = (U8)(serial >> 8);
        out[5] = (U8)serial;
    }
    return out;
}

void SetPlatformExitCode(S32 code)
{
    // The code goes in before the flag, so a thread that sees the flag raised also reads the
    // matching code.
    m_exitCode = code;
    m_exitFlag = 1;
}

BOOL IsPlatformExitSignaled(void)
{
    return m_exitFlag != 0;
}

S32 GetPlatformExitCode(void)
{
    return m_exitCode;
}

// Takes the first free slot; FALSE once all 20 are taken. Duplicates are not detected, so a
// function registered twice runs twice.
BOOL PlatformShutdownRegisterCallback(void (*callback)(void))
{
    for (auto &slot : m_platformShutdownFuncs) {
        if (slot == nullptr) {
            slot = callback;
            return TRUE;
        }
    }
    return FALSE;
}

// Runs in the order of registration. The slots are not cleared, so a second call would run the
// functions again.
void DoPlatformShutdownCallbacks(void)
{
    for (auto fn : m_platformShutdownFuncs)
        if (fn != nullptr)
            fn();
}
