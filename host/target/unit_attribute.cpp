// Target form: sysfs takes the value whole.
#include "unit_attribute.h"

void UnitAttributeWritten(const char *, size_t) {}
