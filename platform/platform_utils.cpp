// sysfs attribute helpers, through libsysfs.
#include "platform_utils.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

extern "C" {
#include <sysfs/libsysfs.h>
}

#include "unit_attribute.h"
#include "unit_path.h"

namespace {

// libsysfs keeps paths in SYSFS_PATH_MAX bytes; a longer one cannot open
constexpr size_t kPathSize = 4096;

// Leaves the mapped path in real, which must hold kPathSize bytes; the callers need it again for
// the UnitAttribute functions. A non-null result must be closed with sysfs_close_attribute.
struct sysfs_attribute *openAttribute(const char *path, char *real)
{
    if (path == nullptr || UnitPath(path, real, kPathSize) == nullptr || strlen(real) >= SYSFS_PATH_MAX)
        return nullptr;
    return sysfs_open_attribute(real);
}

}  // namespace

// stat follows symbolic links, so a dangling link counts as missing; a directory counts as
// existing.
BOOL file_exists(const char *path)
{
    char real[kPathSize];
    struct stat st;
    if (path == nullptr || UnitPath(path, real, sizeof real) == nullptr)
        return FALSE;
    return stat(real, &st) == 0;
}

// The buffer is emptied first, so that a failed read leaves an empty string. With a null buffer or
// length 0 the attribute is still read and the result tells whether that worked.
BOOL read_attribute(const char *path, char *buffer, U32 length)
{
    if (buffer != nullptr && length > 0)
        buffer[0] = '\0';
    char real[kPathSize];
    struct sysfs_attribute *attr = openAttribute(path, real);
    if (attr == nullptr) {
        printf("Error opening attribute %s!\n", path ? path : "(null)");
        return FALSE;
    }
    if (!UnitAttributeReadable(real) || sysfs_read_attribute(attr) != 0 || attr->value == nullptr) {
        printf("Error reading attribute %s!\n", path);
        sysfs_close_attribute(attr);
        return FALSE;
    }
    if (buffer != nullptr && length > 0) {
        // Keeps one byte for the terminator and cuts longer values without an error: "142\n" with
        // length 4 gives "142". A newline that fits is kept.
        size_t n = attr->len < length - 1 ? attr->len : length - 1;
        memcpy(buffer, attr->value, n);
        buffer[n] = '\0';
    }
    sysfs_close_attribute(attr);
    return TRUE;
}

BOOL write_attribute(const char *path, const char *value)
{
    char real[kPathSize];
    struct sysfs_attribute *attr = openAttribute(path, real);
    if (attr == nullptr) {
        printf("Error opening attribute %s!\n", path ? path : "(null)");
        return FALSE;
    }
    size_t len = value ? strlen(value) : 0;
    // A null value counts as failed without any write. UNIT_ATTRIBUTE_SYSFS passes the write on to
    // libsysfs below; a result that is neither this nor UNIT_ATTRIBUTE_FAILED is taken as success.
    const UNIT_ATTRIBUTE_WRITE_T how = value != nullptr ? UnitAttributeWrite(real, value, len) : UNIT_ATTRIBUTE_FAILED;
    if (how == UNIT_ATTRIBUTE_FAILED || (how == UNIT_ATTRIBUTE_SYSFS && sysfs_write_attribute(attr, value, len) != 0)) {
        printf("Error writing attribute %s with value %s!\n", path, value ? value : "(null)");
        sysfs_close_attribute(attr);
        return FALSE;
    }
    sysfs_close_attribute(attr);
    return TRUE;
}
