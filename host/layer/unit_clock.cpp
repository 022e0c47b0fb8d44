// Host form of the unit clock: CLOCK_MONOTONIC less the unit's boot, which
// the tool that started the unit recorded in the root ("/run/unit-boot":
// the signed CLOCK_MONOTONIC nanoseconds of the boot and the process id of
// the unit it started). A record of another process (a unit started before,
// or a program started by hand) does not count: the program's own start does.
#include "unit_clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <sys/types.h>

#include "platform_types.h"
#include "regular_file.h"
#include "unit_path.h"

namespace {

constexpr S64 kNsPerSecond = 1000000000;

S64 monotonicNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (S64)ts.tv_sec * kNsPerSecond + ts.tv_nsec;
}

// taken before main, so a program started by hand counts from its start
const S64 m_processStartNs = monotonicNs();

S64 readBootNs(void)
{
    char path[4096];
    if (UnitRoot()[0] == '\0' || UnitPath("/run/unit-boot", path, sizeof path) == nullptr)
        return m_processStartNs;
    int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return m_processStartNs;
    char text[32];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return m_processStartNs;
    text[n] = '\0';
    char *end = nullptr;
    errno = 0;
    long long v = strtoll(text, &end, 10);
    if (errno != 0 || end == text || v > monotonicNs())  // a boot in the future is no boot
        return m_processStartNs;
    char *pidEnd = nullptr;
    long pid = strtol(end, &pidEnd, 10);
    if (pidEnd == end || pid != (long)getpid())
        return m_processStartNs;
    return (S64)v;
}

}  // namespace

void UnitClockGetTime(struct timespec *ts)
{
    static const S64 bootNs = readBootNs();  // once, thread-safe
    S64 up = monotonicNs() - bootNs;
    if (up < 0)
        up = 0;
    ts->tv_sec = (time_t)(up / kNsPerSecond);
    ts->tv_nsec = (long)(up % kNsPerSecond);
}
