// A stick that stops answering, for a program started by a test: preloaded
// (LD_PRELOAD), it holds every call of write, fflush, fsync and fdatasync
// the program makes on a file under the folder STICK_HOLD_FOLDER (a real
// path; stdio's own writes inside fwrite go past it, an fflush is held
// before it writes what the stream holds) while the file
// STICK_HOLD_WHILE exists, as a frozen or resetting stick holds them, at
// most 30 s; every call then goes on to the real one. The first call held
// makes the file STICK_HOLD_WHILE.held.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool IsHeld(int fd)
{
    const char *folder = getenv("STICK_HOLD_FOLDER");
    const char *flag = getenv("STICK_HOLD_WHILE");
    if (folder == nullptr || flag == nullptr || folder[0] == '\0')
        return false;
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const int saved = errno;
    const ssize_t n = readlink(link, target, sizeof target - 1);
    errno = saved;
    if (n <= 0)
        return false;
    target[n] = '\0';
    const size_t length = strlen(folder);
    return strncmp(target, folder, length) == 0 && target[length] == '/';
}

void Hold(int fd)
{
    if (!IsHeld(fd))
        return;
    const int saved = errno;
    const char *flag = getenv("STICK_HOLD_WHILE");
    if (access(flag, F_OK) == 0) {
        // a call held: said by the file STICK_HOLD_WHILE.held
        char seen[4096];
        snprintf(seen, sizeof seen, "%s.held", flag);
        const int made = open(seen, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (made >= 0)
            close(made);
    }
    for (int waited = 0; waited < 3000 && access(getenv("STICK_HOLD_WHILE"), F_OK) == 0; ++waited)
        usleep(10000);
    errno = saved;
}

template <typename F>
F Next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, const void *, size_t)>("write");
    Hold(fd);
    return real(fd, data, size);
}

extern "C" int fflush(FILE *stream)
{
    static const auto real = Next<int (*)(FILE *)>("fflush");
    if (stream != nullptr)
        Hold(fileno(stream));
    return real(stream);
}

extern "C" int fsync(int fd)
{
    static const auto real = Next<int (*)(int)>("fsync");
    Hold(fd);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = Next<int (*)(int)>("fdatasync");
    Hold(fd);
    return real(fd);
}
