// Target form of the unit path: paths are used as they are.
#include "unit_path.h"

#include <cstdio>

const char *UnitRoot(void) { return ""; }

char *UnitPath(const char *path, char *out, size_t outSize)
{
    if (path == nullptr || out == nullptr || outSize == 0)
        return nullptr;
    int n = snprintf(out, outSize, "%s", path);
    if (n < 0 || (size_t)n >= outSize)
        return nullptr;
    return out;
}
