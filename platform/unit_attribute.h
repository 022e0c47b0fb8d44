// Device bottom of the attribute read and write.
#pragma once

#include <cstddef>

enum UNIT_ATTRIBUTE_WRITE_T {
    UNIT_ATTRIBUTE_SYSFS,    // a sysfs attribute: the caller writes it
    UNIT_ATTRIBUTE_WRITTEN,  // a stand-in, written
    UNIT_ATTRIBUTE_FAILED,   // not to be written, or a stand-in that could not be
};

// Whether libsysfs may open the attribute at `realPath` (a path already
// resolved by UnitPath) to read it. It opens the file itself, blocking: on
// the unit an attribute is always a sysfs file, while in a unit root a FIFO
// or a folder there would hold the caller, so only a regular file is read.
bool UnitAttributeReadable(const char *realPath);

// The write of `length` bytes of value to the attribute at `realPath` (a
// path already resolved by UnitPath). A sysfs attribute takes the value
// whole and reads back as the value and a line end; a plain file standing
// in for one is replaced by exactly that in one write, so "0" written over
// "255" reads "0\n" (not "055") and a reader such as cat shows one line.
// In a unit root anything but a regular file is not written (FAILED), as
// for the read.
UNIT_ATTRIBUTE_WRITE_T UnitAttributeWrite(const char *realPath, const char *value, size_t length);
