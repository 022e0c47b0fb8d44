// The platform's text inputs: version texts, the identity record, the
// watchdog record and file paths, fed with arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "filefolder.h"
#include "host/layer/watchdog_record.h"
#include "platform_sysinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);  // NUL-terminated, may hold NULs
    ParseBootloaderVersion(text.c_str());
    ParseKernelBuildNumber(text.c_str());
    ParseRootFSVersion(text.c_str());
    PLATFORMOTP_T id;
    ParseIdentityRecord(data, size, &id);

    WatchdogRecord r = {};
    if (WatchdogRecordParse(text.c_str(), &r)) {
        char out[kWatchdogRecordTextSize];
        WatchdogRecordFormat(r, out, sizeof out);
    }

    char full[FILEFOLDER_PATH_SIZE];
    FOLDERLOC_T loc = (FOLDERLOC_T)(size ? data[0] % (FOLDERLOC_MAX + 1) : 0);
    if (FolderGetFullPath(loc, text.c_str(), full, sizeof full)) {
        size_t n = strlen(full);
        // normalised: no backslash, no trailing slash past the first character
        if (memchr(full, '\\', n) != nullptr || (n > 1 && full[n - 1] == '/'))
            __builtin_trap();
    }
    char small[16];
    FolderGetFullPath(loc, text.c_str(), small, sizeof small);
    return 0;
}
