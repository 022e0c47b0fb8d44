// Host form of the LCD driver's device calls. A character device is asked
// with the ioctls; a regular file is the framebuffer stand-in (see
// host/layer/fb_standin.h): its settings give the screen information, pans
// are recorded beside it and the vertical-sync wait sleeps to the next
// boundary of the stand-in's refresh rate.
#include "lcdc_dev.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/layer/fb_standin.h"
#include "regular_file.h"
#include "unit_path.h"

namespace {

// FBIO_WAITFORVSYNC, _IOW('F', 0x20, __u32)
constexpr unsigned long kWaitForVsync = 0x40044620;

struct StandIn {
    bool loaded = false;
    FbStandInInfo info;
    U32 yOffset = 0;
    U32 pans = 0;
    int panFd = -1;
};
StandIn m_standIn;

// What the descriptor is, looked at once: the screen information that
// every lcd_init asks first looks again, the pans and vertical-sync waits of
// each pass take the answer.
int m_checkedFd = -1;
bool m_checkedIsStandIn = false;

bool checkStandIn(int fd)
{
    struct stat st;
    m_checkedFd = fd;
    m_checkedIsStandIn = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    return m_checkedIsStandIn;
}

bool isStandIn(int fd)
{
    return fd == m_checkedFd ? m_checkedIsStandIn : checkStandIn(fd);
}

// (Re)reads the stand-in's settings; each lcd_init starts here.
int loadStandIn(void)
{
    std::string err;
    FbStandInInfo info;
    if (!FbStandInReadInfo(UnitRoot(), &info, &err)) {
        fprintf(stderr, "%s\n", err.c_str());
        errno = EINVAL;
        return -1;
    }
    U32 yOffset = 0, pans = 0;
    FbStandInReadPan(UnitRoot(), &yOffset, &pans, nullptr);
    if (m_standIn.panFd >= 0)
        close(m_standIn.panFd);
    char path[4096];
    int panFd = -1;
    if (UnitPath(FB_STANDIN_PAN, path, sizeof path) != nullptr)
        panFd = OpenRegularFile(path, O_WRONLY | O_CREAT, 0644);
    m_standIn.info = info;
    m_standIn.yOffset = yOffset;
    m_standIn.pans = pans;
    m_standIn.panFd = panFd;
    m_standIn.loaded = true;
    return 0;
}

}  // namespace

int LcdDevGetVarScreenInfo(int fd, struct fb_var_screeninfo *info)
{
    if (!checkStandIn(fd))
        return ioctl(fd, FBIOGET_VSCREENINFO, info);
    if (loadStandIn() != 0)
        return -1;
    const FbStandInInfo &s = m_standIn.info;
    memset(info, 0, sizeof *info);
    info->xres = s.xres;
    info->yres = s.yres;
    info->xres_virtual = s.xresVirtual;
    info->yres_virtual = s.yresVirtual;
    info->yoffset = m_standIn.yOffset;
    info->bits_per_pixel = s.bitsPerPixel;
    // RGB565
    info->red = {11, 5, 0};
    info->green = {5, 6, 0};
    info->blue = {0, 5, 0};
    return 0;
}

int LcdDevGetFixScreenInfo(int fd, struct fb_fix_screeninfo *info)
{
    if (!isStandIn(fd))
        return ioctl(fd, FBIOGET_FSCREENINFO, info);
    if (!m_standIn.loaded && loadStandIn() != 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    memset(info, 0, sizeof *info);
    snprintf(info->id, sizeof info->id, "unit fb0 file");
    // device memory is the file: a map past its end would fault on first touch
    info->smem_len = st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<U32>(st.st_size);
    info->type = FB_TYPE_PACKED_PIXELS;
    info->visual = FB_VISUAL_TRUECOLOR;
    info->ypanstep = 1;
    info->line_length = m_standIn.info.lineLength;
    return 0;
}

int LcdDevPan(int fd, struct fb_var_screeninfo *info)
{
    if (!isStandIn(fd))
        return ioctl(fd, FBIOPAN_DISPLAY, info);
    if (!m_standIn.loaded && loadStandIn() != 0)
        return -1;
    // as the kernel: the shown window must lie inside the virtual screen
    const U64 end = static_cast<U64>(info->yoffset) + m_standIn.info.yres;
    if (info->xoffset != 0 || end > m_standIn.info.yresVirtual) {
        errno = EINVAL;
        return -1;
    }
    m_standIn.yOffset = info->yoffset;
    m_standIn.pans++;
    if (m_standIn.panFd >= 0)
        FbStandInWritePan(m_standIn.panFd, m_standIn.yOffset, m_standIn.pans);
    return 0;
}

int LcdDevWaitForVsync(int fd)
{
    if (!isStandIn(fd)) {
        U32 arg = 0;
        return ioctl(fd, kWaitForVsync, &arg);
    }
    if (!m_standIn.loaded && loadStandIn() != 0)
        return -1;
    const U32 hz = m_standIn.info.vsyncHz;
    if (hz == 0)
        return 0;
    // the next boundary of the refresh on the monotonic clock
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const U64 periodNs = 1000000000ull / hz;
    const U64 nowNs = static_cast<U64>(now.tv_sec) * 1000000000ull + static_cast<U64>(now.tv_nsec);
    const U64 nextNs = (nowNs / periodNs + 1) * periodNs;
    struct timespec next = {static_cast<time_t>(nextNs / 1000000000ull), static_cast<long>(nextNs % 1000000000ull)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
    }
    return 0;
}
