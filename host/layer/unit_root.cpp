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
    // Stays 0 for a relative path or an unset root, so the path is then copied unchanged.
    size_t rootLen = 0;
    if (path[0] == '/' && root[0] != '\0') {
        rootLen = strlen(root);
        while (rootLen > 1 && root[rootLen - 1] == '/')  // "/tmp/r/" + "/dev" -> one slash
            rootLen--;
    }
    const size_t pathLen = strlen(path);
    // The sum leaves out the terminating NUL, hence >=: "/tmp/r" and "/dev" make 10 characters and
    // need an outSize of at least 11.
    if (rootLen + pathLen >= outSize)
        return nullptr;
    memcpy(out, root, rootLen);
    memcpy(out + rootLen, path, pathLen + 1);
    return out;
}
