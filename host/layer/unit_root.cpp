// Host form of the unit path: absolute paths live under $UNIT_ROOT.
#include "unit_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char *UnitRoot(void)
{
    const char *root = getenv("UNIT_ROOT");
    return root ? root : "";
}

char *UnitPath(const char *path, char *out, size_t outSize)
{
    if (path == nullptr || out == nullptr || outSize == 0)
        return nullptr;
    const char *root = UnitRoot();
    int n;
    if (path[0] == '/' && root[0] != '\0') {
        size_t rootLen = strlen(root);
        while (rootLen > 1 && root[rootLen - 1] == '/')  // "/tmp/r/" + "/dev" -> one slash
            rootLen--;
        n = snprintf(out, outSize, "%.*s%s", (int)rootLen, root, path);
    } else {
        n = snprintf(out, outSize, "%s", path);
    }
    if (n < 0 || (size_t)n >= outSize)
        return nullptr;
    return out;
}
