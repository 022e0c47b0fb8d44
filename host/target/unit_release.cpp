// Target form: uname.
#include "unit_release.h"

#include <cstring>
#include <sys/utsname.h>

// Copies the running kernel's release string whole or returns false; a usable buffer is then left
// empty, never truncated.
bool UnitKernelRelease(char *out, size_t size)
{
    if (out == nullptr || size == 0)
        return false;
    out[0] = '\0';
    struct utsname u;
    if (uname(&u) != 0 || strlen(u.release) >= size)
        return false;
    strcpy(out, u.release);
    return out[0] != '\0';
}
