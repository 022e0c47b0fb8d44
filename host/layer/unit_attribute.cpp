// Host form: a regular file outside sysfs is cut to the value written.
#include "unit_attribute.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {
constexpr long kSysfsMagic = 0x62656572;
}

void UnitAttributeWritten(const char *realPath, size_t length)
{
    struct statfs fs;
    struct stat st;
    if (statfs(realPath, &fs) != 0 || fs.f_type == kSysfsMagic)
        return;
    if (stat(realPath, &st) != 0 || !S_ISREG(st.st_mode) || (size_t)st.st_size <= length)
        return;
    // tolerated failure: the value is written, only the tail stays
    (void)truncate(realPath, (off_t)length);
}
