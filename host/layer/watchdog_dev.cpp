// Host form of the watchdog device: a regular file is the stand-in, which
// answers the ioctls and keeps its record (watchdog_record.h) in that file.
// A real watchdog device is refused: on a PC it is the PC's own, and a
// unit that stops refreshing it would reset the PC.
#include "watchdog_dev.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/watchdog.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/layer/watchdog_record.h"
#include "regular_file.h"

namespace {

// the one stand-in the driver has open; -1 none
int m_standInFd = -1;
WatchdogRecord m_record;
S64 m_sinceNs = 0;  // the enabling or the last keep-alive while enabled

S64 monotonicNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (S64)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

bool isStandIn(int fd) { return fd >= 0 && fd == m_standInFd; }

// A keep-alive: its stamp, and the gap it ends while enabled.
void keepalive(void)
{
    const S64 now = monotonicNs();
    if (m_record.enabled && now - m_sinceNs > m_record.longestGapNs)
        m_record.longestGapNs = now - m_sinceNs;
    m_sinceNs = now;
    m_record.keepalives++;
    m_record.lastKeepaliveNs = now;
}

// The record's fields are fixed width, so a rewrite has the same length
// and a truncate is needed only when the file is first taken over.
void save(bool truncate = false)
{
    char text[kWatchdogRecordTextSize];
    unsigned n = WatchdogRecordFormat(m_record, text, sizeof text);
    // tolerated failure: the record is for onlookers, the driver goes on
    if (pwrite(m_standInFd, text, n, 0) == (ssize_t)n && truncate)
        (void)ftruncate(m_standInFd, (off_t)n);
}

}  // namespace

unsigned WatchdogRecordFormat(const WatchdogRecord &r, char *out, unsigned size)
{
    int n = snprintf(out, size,
                     "timeout=%-11" PRId32 "\nenabled=%-11" PRId32 "\nkeepalives=%-20" PRIu64
                     "\nlast_keepalive_ns=%-20" PRId64 "\nlongest_gap_ns=%-20" PRId64 "\nmagic_close=%-11" PRId32
                     "\nbootstatus=%-11" PRId32 "\n",
                     r.timeout, r.enabled, r.keepalives, r.lastKeepaliveNs, r.longestGapNs, r.magicClose,
                     r.bootstatus);
    if (n < 0)
        return 0;
    return (unsigned)n < size ? (unsigned)n : size - 1;
}

BOOL WatchdogRecordParse(const char *text, WatchdogRecord *r)
{
    BOOL any = FALSE;
    const char *line = text;
    while (line != nullptr && *line != '\0') {
        const char *eq = strchr(line, '=');
        const char *nl = strchr(line, '\n');
        if (eq != nullptr && (nl == nullptr || eq < nl)) {
            size_t keyLen = (size_t)(eq - line);
            char *end = nullptr;
            long long v = strtoll(eq + 1, &end, 10);
            if (end != eq + 1) {
                struct Field {
                    const char *key;
                    int kind;  // 0 S32, 1 U64, 2 S64
                    void *p;
                };
                const Field fields[] = {
                    {"timeout", 0, &r->timeout},           {"enabled", 0, &r->enabled},
                    {"keepalives", 1, &r->keepalives},     {"last_keepalive_ns", 2, &r->lastKeepaliveNs},
                    {"longest_gap_ns", 2, &r->longestGapNs},
                    {"magic_close", 0, &r->magicClose},    {"bootstatus", 0, &r->bootstatus},
                };
                for (const Field &f : fields) {
                    if (strlen(f.key) == keyLen && strncmp(line, f.key, keyLen) == 0) {
                        if (f.kind == 0)
                            *(S32 *)f.p = (S32)v;
                        else if (f.kind == 1)
                            *(U64 *)f.p = (U64)v;
                        else
                            *(S64 *)f.p = (S64)v;
                        any = TRUE;
                    }
                }
            }
        }
        line = nl ? nl + 1 : nullptr;
    }
    return any;
}

BOOL WatchdogRecordRead(const char *realPath, WatchdogRecord *r)
{
    int fd = OpenRegularFile(realPath, O_RDONLY);
    if (fd < 0)
        return FALSE;
    char text[1024];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n < 0)
        return FALSE;
    text[n] = '\0';
    return WatchdogRecordParse(text, r);
}

int WatchdogDevOpen(const char *realPath)
{
    // O_NONBLOCK: a FIFO without a reader must not stall the start
    int fd = open(realPath, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd < 0)
        return fd;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = ENODEV;
        return -1;
    }
    // a new open starts a new record; the time-out and the boot status stay
    WatchdogRecord old = {};
    old.timeout = 60;
    WatchdogRecordRead(realPath, &old);
    m_record = WatchdogRecord{};
    m_record.timeout = old.timeout;
    m_record.bootstatus = old.bootstatus;
    m_record.enabled = 1;  // opening a watchdog starts it
    m_sinceNs = monotonicNs();
    m_standInFd = fd;
    save(true);
    return fd;
}

int WatchdogDevIoctl(int fd, unsigned long request, int *arg)
{
    if (!isStandIn(fd)) {
        errno = EBADF;
        return -1;
    }
    switch (request) {
    case WDIOC_GETBOOTSTATUS:
        *arg = m_record.bootstatus;
        return 0;
    case WDIOC_SETTIMEOUT:
        if (*arg <= 0) {
            errno = EINVAL;
            return -1;
        }
        m_record.timeout = *arg;
        keepalive();  // setting the time-out pings, as the kernel does
        save();
        return 0;
    case WDIOC_GETTIMEOUT:
        *arg = m_record.timeout;
        return 0;
    case WDIOC_SETOPTIONS:
        if (*arg & WDIOS_DISABLECARD)
            m_record.enabled = 0;
        if ((*arg & WDIOS_ENABLECARD) && !m_record.enabled) {
            m_record.enabled = 1;
            m_sinceNs = monotonicNs();
        }
        save();
        return 0;
    case WDIOC_KEEPALIVE:
        keepalive();
        save();
        return 0;
    default:
        errno = ENOTTY;
        return -1;
    }
}

ssize_t WatchdogDevWrite(int fd, const void *data, size_t length)
{
    if (!isStandIn(fd)) {
        errno = EBADF;
        return -1;
    }
    if (length == 0)
        return 0;
    if (memchr(data, 'V', length) != nullptr)
        m_record.magicClose = 1;
    keepalive();  // any write pings
    save();
    return (ssize_t)length;
}

int WatchdogDevClose(int fd)
{
    if (isStandIn(fd))
        m_standInFd = -1;
    return close(fd);
}
