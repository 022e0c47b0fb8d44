// Platform information: versions of boot loader, kernel and root file
// system, the unit's identity record, the platform record, memory figures,
// the exit code and the shutdown callbacks.
#pragma once

#include "platform_types.h"

enum : U32 {
    PLATFORM_BRELTS = 0x00000000,   // 320x240, no touch
    PLATFORM_BRELTW = 0x00000100,   // 800x480 with touch panel
    PLATFORM_BRELTSL = 0x00000200,
    PLATFORM_UNKNOWN = 0xFFFFFFFF,
};

// The identity record "/sys/uid/otp/id.bin": four 32-bit little-endian words.
typedef struct {
    U32 serial;
    U32 productId;
    U32 reserved[2];
} PLATFORMOTP_T;

typedef struct {
    S32 productType;   // 0, 256, or -1 for any other unit
    U32 hasTouch;
    U32 width;         // pixels; 0 for an unknown unit
    U32 height;
    U32 hardwareCode;  // 0x02040207 (320x240), 0x0208020E (800x480), 0 otherwise
} PLATFORMINFO_T;

constexpr unsigned ETHERNETMACADDR_LEN = 6;
constexpr unsigned MAX_PLATFORM_SHUTDOWN_FUNCS = 20;

// The invocation name without its folder ("dashboard").
const char *GetPlatformAppName(void);
// Boot loader version from "/usr/sbin/fw_printenv -n version", read once.
U32 GetPlatformBootloaderVersion(void);
// Kernel build number: the number after the last '-' of the kernel release.
S32 GetPlatformOSVersion(void);
// Root-file-system version from "/etc/VERSION".
U32 GetPlatformRootFSVersion(void);
PLATFORMINFO_T *GetPlatformInfo(PLATFORMINFO_T *out);
BOOL PlatformHasTouch(void);
BOOL GetPlatformMemoryUsage(U32 *total, U32 *free);
U32 GetPlatformProductId(void);
U32 GetPlatformProductSerial(void);
U8 *GetPlatformEthernetMACAddress(U8 *out);

// Stores the code and raises the exit flag.
void SetPlatformExitCode(S32 code);
BOOL IsPlatformExitSignaled(void);
S32 GetPlatformExitCode(void);

BOOL PlatformShutdownRegisterCallback(void (*callback)(void));
void DoPlatformShutdownCallbacks(void);

// The parsers of the version texts (the getters above use them).
//   boot loader line: the number after the leftmost '_', 1 without '_'
//     "2017.03_12\n" -> 12, "a_5_7" -> 5, "2017.03" -> 1
//   kernel release: the number after the last '-', 0 without '-'
//     "4.9.88-142" -> 142, "5.10.0-1-amd64" -> 0, "4.9" -> 0
//   root-file-system text: the leading decimal number, 0 when none
//     "120\n" -> 120, "99" -> 99, "abc" -> 0
U32 ParseBootloaderVersion(const char *line);
S32 ParseKernelBuildNumber(const char *release);
U32 ParseRootFSVersion(const char *text);
// The identity record from its bytes; FALSE unless all 16 are there.
BOOL ParseIdentityRecord(const U8 *bytes, size_t length, PLATFORMOTP_T *out);
// The platform record of a unit (identity record readable or not).
PLATFORMINFO_T PlatformInfoFor(BOOL identityReadable, U32 productId);
// Forgets the identity record and the platform record read so far, so that
// the next getter reads them anew (tests that switch between unit roots).
void PlatformForgetIdentity(void);
