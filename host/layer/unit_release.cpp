// Host form: "$UNIT_ROOT/proc/sys/kernel/osrelease" when it is a regular
// file (on the unit it holds the text of uname), else uname: a FIFO or a
// folder there reads as no file.
#include "unit_release.h"

#include <cstring>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "regular_file.h"
#include "unit_path.h"

bool UnitKernelRelease(char *out, size_t size)
{
    if (out == nullptr || size == 0)
        return false;
    out[0] = '\0';
    char path[4096];
    int fd = -1;
    if (UnitRoot()[0] != '\0' && UnitPath("/proc/sys/kernel/osrelease", path, sizeof path) != nullptr)
        fd = OpenRegularFile(path, O_RDONLY);
    if (fd >= 0) {
        // a release is one short line (uname gives at most 64 characters);
        // anything longer, or more than one line, is refused
        char text[258];
        size_t got = 0;
        ssize_t n;
        while (got < sizeof text - 1 && (n = read(fd, text + got, sizeof text - 1 - got)) > 0)
            got += (size_t)n;
        close(fd);
        text[got] = '\0';
        while (got > 0 && (text[got - 1] == '\n' || text[got - 1] == '\r'))
            text[--got] = '\0';
        if (got == 0 || got >= size || got > 256 || strlen(text) != got || strchr(text, '\n') != nullptr)
            return false;
        memcpy(out, text, got + 1);
        return true;
    }
    struct utsname u;
    if (uname(&u) != 0 || strlen(u.release) >= size)
        return false;
    strcpy(out, u.release);
    return out[0] != '\0';
}
