// Target form: every attribute is sysfs.
#include "unit_attribute.h"

UNIT_ATTRIBUTE_WRITE_T UnitAttributeWrite(const char *, const char *, size_t)
{
    return UNIT_ATTRIBUTE_SYSFS;
}
