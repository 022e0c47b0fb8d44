// Where the platform's absolute device and file paths really are.
//
// On the unit every path is used as it is. In a host build the environment
// variable UNIT_ROOT names a folder under which every absolute path is
// resolved ("/dev/fb0" -> "$UNIT_ROOT/dev/fb0"); unset, paths are used as
// they are.
#pragma once

#include <cstddef>

// Writes the real location of `path` into `out` (size `outSize`).
// Returns `out`, or nullptr when the result would not fit (nothing is cut).
//   "/dev/fb0", UNIT_ROOT unset      -> "/dev/fb0"
//   "/dev/fb0", UNIT_ROOT="/tmp/r"   -> "/tmp/r/dev/fb0"
//   "rel/x",    UNIT_ROOT="/tmp/r"   -> "rel/x" (relative paths are left alone)
char *UnitPath(const char *path, char *out, size_t outSize);

// The unit root folder, or "" when paths are used as they are.
const char *UnitRoot(void);
