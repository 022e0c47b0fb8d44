// Device bottom of the attribute write.
#pragma once

#include <cstddef>

enum UNIT_ATTRIBUTE_WRITE_T {
    UNIT_ATTRIBUTE_SYSFS,    // a sysfs attribute: the caller writes it
    UNIT_ATTRIBUTE_WRITTEN,  // a stand-in, written
    UNIT_ATTRIBUTE_FAILED,   // a stand-in that could not be written
};

// The write of `length` bytes of value to the attribute at `realPath` (a
// path already resolved by UnitPath). A sysfs attribute takes the value
// whole and reads back as the value and a line end; a plain file standing
// in for one is replaced by exactly that in one write, so "0" written over
// "255" reads "0\n" (not "055") and a reader such as cat shows one line.
UNIT_ATTRIBUTE_WRITE_T UnitAttributeWrite(const char *realPath, const char *value, size_t length);
