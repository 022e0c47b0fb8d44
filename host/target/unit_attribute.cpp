// Target form: every attribute is sysfs.
#include "unit_attribute.h"

bool UnitAttributeReadable(const char *)
{
    return true;
}

UNIT_ATTRIBUTE_WRITE_T UnitAttributeWrite(const char *, const char *, size_t)
{
    return UNIT_ATTRIBUTE_SYSFS;
}
