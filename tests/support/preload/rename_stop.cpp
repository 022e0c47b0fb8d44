// A program started by a test stopped at one step, as a debugger stops it:
// preloaded (LD_PRELOAD), it stops the whole program (SIGSTOP) just before
// a rename onto the file RENAME_STOP_ONTO (a real path) while the file
// RENAME_STOP_WHILE exists, which it removes as it stops, so it stops once.
// SIGCONT goes on with the rename.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsStopHere(const char *to)
{
    const char *onto = getenv("RENAME_STOP_ONTO");
    const char *flag = getenv("RENAME_STOP_WHILE");
    char real[PATH_MAX];
    return onto != nullptr && flag != nullptr && realpath(to, real) != nullptr && strcmp(real, onto) == 0 &&
           unlink(flag) == 0;
}

}  // namespace

extern "C" int rename(const char *from, const char *to)
{
    static const auto real = reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"));
    const int saved = errno;
    if (IsStopHere(to))
        raise(SIGSTOP);
    errno = saved;
    return real(from, to);
}
