// Host form: a regular file outside sysfs stands in for the attribute and
// is written as sysfs shows the attribute when read; anything else in the
// unit root is neither read nor written.
#include "unit_attribute.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "regular_file.h"

namespace {
constexpr long kSysfsMagic = 0x62656572;

bool isRegular(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

bool UnitAttributeReadable(const char *realPath)
{
    return isRegular(realPath);
}

UNIT_ATTRIBUTE_WRITE_T UnitAttributeWrite(const char *realPath, const char *value, size_t length)
{
    if (!isRegular(realPath))
        return UNIT_ATTRIBUTE_FAILED;
    struct statfs fs;
    if (statfs(realPath, &fs) != 0 || fs.f_type == kSysfsMagic)
        return UNIT_ATTRIBUTE_SYSFS;
    std::string text(value, length);
    if (text.empty() || text.back() != '\n')
        text += '\n';
    // one open and one write, as the program's write of a sysfs attribute
    const int fd = OpenRegularFile(realPath, O_WRONLY | O_TRUNC);
    if (fd < 0)
        return UNIT_ATTRIBUTE_FAILED;
    const bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    return close(fd) == 0 && ok ? UNIT_ATTRIBUTE_WRITTEN : UNIT_ATTRIBUTE_FAILED;
}
