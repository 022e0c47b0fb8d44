// tslib raw module of the touch panel stand-in: reads touch samples from the
// device file that ts_open opened (a FIFO of the unit root, fed by
// `unitsim touch`) instead of a Linux input device. Each sample is one record
// of three native 32-bit ints: raw x, raw y, pressure (0: no contact).
//
// tslib loads it by "module_raw unit_raw" in its configuration file from
// TSLIB_PLUGINDIR; tslib's own filters (linear) then work on its samples.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/time.h>
#include <tslib.h>
#include <unistd.h>

#include "host/tslib/unit_raw_record.h"

namespace {

// tslib's module interface (libts ABI 1.x): what tslib hands a module and
// expects back from its mod_init. Only the device's descriptor, its first
// field, is read here.
struct ModuleInfo;
struct ModuleOps {
    int (*read)(ModuleInfo *inf, struct ts_sample *samp, int nr);
    int (*read_mt)(ModuleInfo *inf, struct ts_sample_mt **samp, int slots, int nr);
    int (*fini)(ModuleInfo *inf);
};
struct DeviceHead {
    int fd;
};
struct ModuleInfo {
    struct tsdev *dev;
    ModuleInfo *next;
    void *handle;
    const ModuleOps *ops;
};

// A module with the bytes of a record that a read left half done.
struct RawModule {
    ModuleInfo info;
    unsigned char partial[sizeof(UnitRawRecord)];
    size_t have;
};

int deviceFd(ModuleInfo *inf)
{
    return reinterpret_cast<DeviceHead *>(inf->dev)->fd;
}

// Reads records until nr samples are in, or at least one is in and no more
// is waiting; -1 with errno when none came (EAGAIN on a non-blocking device
// with nothing to read).
int rawRead(ModuleInfo *inf, struct ts_sample *samp, int nr)
{
    RawModule *m = reinterpret_cast<RawModule *>(inf);
    const int fd = deviceFd(inf);
    int got = 0;
    while (got < nr) {
        if (got > 0) {
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 0) != 1 || (p.revents & POLLIN) == 0)
                break;
        }
        ssize_t n = read(fd, m->partial + m->have, sizeof m->partial - m->have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (got > 0)
                break;
            if (n == 0)
                errno = EAGAIN;  // no writer and nothing left
            return -1;
        }
        m->have += static_cast<size_t>(n);
        if (m->have < sizeof m->partial)
            continue;
        UnitRawRecord r;
        memcpy(&r, m->partial, sizeof r);
        m->have = 0;
        samp[got].x = r.x;
        samp[got].y = r.y;
        samp[got].pressure = r.pressure < 0 ? 0u : static_cast<unsigned>(r.pressure);
        gettimeofday(&samp[got].tv, nullptr);
        ++got;
    }
    return got;
}

int rawFini(ModuleInfo *inf)
{
    free(inf);
    return 0;
}

const ModuleOps kOps = {rawRead, nullptr, rawFini};

}  // namespace

namespace {

ModuleInfo *unitRawInit(struct tsdev *dev, const char *params)
{
    (void)params;
    RawModule *m = static_cast<RawModule *>(calloc(1, sizeof(RawModule)));
    if (m == nullptr)
        return nullptr;
    m->info.dev = dev;
    m->info.ops = &kOps;
    return &m->info;
}

}  // namespace

// tslib looks up "mod_init" as a variable holding the module's init function.
extern "C" __attribute__((visibility("default"))) ModuleInfo *(*mod_init)(struct tsdev *, const char *);
ModuleInfo *(*mod_init)(struct tsdev *, const char *) = unitRawInit;
