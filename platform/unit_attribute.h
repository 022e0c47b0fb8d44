// Device bottom of the attribute write.
#pragma once

#include <cstddef>

// Called after `length` bytes were written to the attribute at `realPath`
// (a path already resolved by UnitPath). A sysfs attribute takes the value
// whole; a plain file standing in for one is cut to the value, so "0"
// written over "255" leaves "0" and not "055".
void UnitAttributeWritten(const char *realPath, size_t length);
