// LCD driver: framebuffer mapping, triple buffering by pan, backlight.
#include "lcdc_drv.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fb.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#include "lcdc_dev.h"
#include "platform_sysinfo.h"
#include "platform_utils.h"
#include "touch_drv.h"
#include "unit_path.h"

// Brings up the framebuffer once, then cycles drawing through three equal slices of one mapping.
// lcd_init must run first: it checks the device against the unit's screen size, maps it and sets
// the buffer pointers. After that the caller draws into lcd_buffer and calls lcd_swap, which pans
// to that slice and moves the index on. lcd_swap and lcd_deinit serialise on m_mutex, and a handle
// of -1 marks the closed state. The backlight level is kept apart from this and survives
// lcd_deinit.
U32 gScreenWidth;
U32 gScreenHeight;

namespace {

constexpr const char *kDevice = "/dev/fb0";
constexpr const char *kBacklight = "/sys/class/leds/lcdled-pwm/brightness";
constexpr U32 kBufferCount = 3;
// The layers are sized for this screen at most.
constexpr U32 kMaxWidth = 800;
constexpr U32 kMaxHeight = 480;

S32 m_handleFB = -1;
// Filled once in lcd_init and reused as the argument of later pans; only yoffset changes after
// that.
struct fb_var_screeninfo m_screenInfo;
U32 m_sizeFB;
U8 *m_pFB;
U8 *m_pBuffers[kBufferCount];
// The buffer being composed, not the one on screen; lcd_swap shows it and then steps on.
U32 m_curBufferIndex;
U8 m_lcdBacklightLevel;
std::mutex m_mutex;

// For start-up failures without recovery; a parent process sees exit(-1) as status 255.
[[noreturn]] void stop(void)
{
    fflush(stdout);
    exit(-1);
}

BOOL writeBacklight(U32 level)
{
    // Twelve bytes hold the longest int text, "-2147483648", with its NUL.
    char text[12];
    snprintf(text, sizeof text, "%d", static_cast<int>(level));
    return write_attribute(kBacklight, text);
}

// The driver writes W x H pixels of 16 bits per buffer, rows W pixels
// apart, and pans to k x H: the device must hold exactly that.
void checkGeometry(const struct fb_fix_screeninfo &fix, bool haveFix, U32 w, U32 h)
{
    const struct fb_var_screeninfo &v = m_screenInfo;
    // Computed in 64 bits so that odd device values cannot wrap and pass the memory test. For
    // 800x480 the least that fits is 800x1440 virtual, 1600 bytes a line and 2,304,000 bytes of
    // memory.
    const U64 mapped = static_cast<U64>(v.xres_virtual) * v.yres_virtual * (v.bits_per_pixel / 8);
    const bool fits = haveFix && v.bits_per_pixel == 16 && v.xres == w && v.yres == h && v.xres_virtual == w &&
                      fix.line_length == 2 * w && v.yres_virtual >= kBufferCount * h &&
                      mapped <= fix.smem_len;
    if (fits)
        return;
    printf("LCD: Framebuffer %s does not fit a %ux%u screen in %u buffers: "
           "%ux%u, virtual %ux%u, %u bpp, line %u bytes, memory %u bytes "
           "(needs %ux%u, virtual %ux%u or taller, 16 bpp, line %u bytes)\n",
           kDevice, w, h, kBufferCount, v.xres, v.yres, v.xres_virtual, v.yres_virtual, v.bits_per_pixel,
           haveFix ? fix.line_length : 0, haveFix ? fix.smem_len : 0, w, h, w, kBufferCount * h, 2 * w);
    stop();
}

}  // namespace

void lcd_init(void)
{
    PLATFORMINFO_T info;
    GetPlatformInfo(&info);
    // a unit of unknown type has no screen size: nothing could be drawn
    if (info.width == 0 || info.height == 0 || info.width > kMaxWidth || info.height > kMaxHeight) {
        printf("LCD: No screen size for this unit (product id 0x%08X, %ux%u)\n", GetPlatformProductId(), info.width,
               info.height);
        stop();
    }

    char path[4096];
    if (UnitPath(kDevice, path, sizeof path) == nullptr) {
        // Set by hand so that strerror in the message names the reason, as no system call has
        // failed here.
        errno = ENAMETOOLONG;
        printf("LCD: Failed to open framebuffer device %s (%s)\n", kDevice, strerror(errno));
        stop();
    }
    m_handleFB = open(path, O_RDWR | O_CLOEXEC);
    if (m_handleFB < 0) {
        printf("LCD: Failed to open framebuffer device %s (%s)\n", kDevice, strerror(errno));
        stop();
    }

    memset(&m_screenInfo, 0, sizeof m_screenInfo);
    struct fb_fix_screeninfo fix;
    memset(&fix, 0, sizeof fix);
    // The fixed record is asked for only after the variable one was read, so haveFix alone tells
    // checkGeometry that both are there.
    const bool haveVar = LcdDevGetVarScreenInfo(m_handleFB, &m_screenInfo) == 0;
    const bool haveFix = haveVar && LcdDevGetFixScreenInfo(m_handleFB, &fix) == 0;
    checkGeometry(fix, haveFix, info.width, info.height);
    m_screenInfo.yoffset = 0;
    LcdDevPan(m_handleFB, &m_screenInfo);  // shows buffer 0; a failure leaves the old offset on screen

    m_sizeFB = m_screenInfo.xres_virtual * m_screenInfo.yres_virtual * m_screenInfo.bits_per_pixel / 8;
    errno = 0;
    void *map = mmap(nullptr, m_sizeFB, PROT_READ | PROT_WRITE, MAP_SHARED, m_handleFB, 0);
    if (map == MAP_FAILED) {
        printf("LCD: Could not mmap() framebuffer %s (%s)\n", kDevice, strerror(errno));
        stop();
    }
    m_pFB = static_cast<U8 *>(map);
    // Slices lie back to back because checkGeometry has ruled out padding in the rows. At 800x480
    // one takes 768,000 bytes, so they start at 0, 768,000 and 1,536,000.
    const size_t bufferBytes = static_cast<size_t>(m_screenInfo.xres) * m_screenInfo.yres * 2;
    for (U32 k = 0; k < kBufferCount; ++k)
        m_pBuffers[k] = m_pFB + k * bufferBytes;
    m_curBufferIndex = 0;

    gScreenWidth = info.width;
    gScreenHeight = info.height;

    // The level starts at 0, so the first call writes 255 twice, 1 ms apart. A reopening at level
    // 255 writes nothing.
    if (m_lcdBacklightLevel != 255) {
        if (m_lcdBacklightLevel == 0) {
            writeBacklight(255);
            usleep(1000);
        }
        writeBacklight(255);
        m_lcdBacklightLevel = 255;
    }

    if (info.hasTouch)
        touch_init();
}

void lcd_deinit(void)
{
    if (m_handleFB == -1)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested again because another thread may have closed the device while this one waited for the
    // lock.
    if (m_handleFB != -1) {
        // Panning first makes buffer 0 the visible one, so clearing it leaves a black screen. The
        // clearing has to come before munmap.
        m_screenInfo.yoffset = 0;
        LcdDevPan(m_handleFB, &m_screenInfo);  // shutting down: nothing to do about a failure
        U16 *p = reinterpret_cast<U16 *>(m_pBuffers[0]);
        const size_t pixels = static_cast<size_t>(m_screenInfo.xres) * m_screenInfo.yres;
        for (size_t i = 0; i < pixels; ++i)
            p[i] = 0;
        munmap(m_pFB, m_sizeFB);
        close(m_handleFB);
        m_handleFB = -1;
        m_pFB = nullptr;
        for (U8 *&b : m_pBuffers)
            b = nullptr;
    }
}

void lcd_swap(void)
{
    if (m_handleFB == -1)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_handleFB == -1)
        return;
    // A failed wait is only reported; the frame is still shown, though perhaps not in step with
    // the display.
    if (LcdDevWaitForVsync(m_handleFB) == -1)
        puts("FBIO_WAITFORVSYNC: failed!!");
    // The offset uses the index before it moves: at 480 rows, index 2 pans to row 960 and the next
    // frame goes to index 0. The index moves on even when the pan fails.
    m_screenInfo.yoffset = m_curBufferIndex * m_screenInfo.yres;
    m_curBufferIndex = (m_curBufferIndex + 1) % kBufferCount;
    if (LcdDevPan(m_handleFB, &m_screenInfo) != 0)
        printf("FBIOPAN_DISPLAY: failed!!\n");
}

// Ask again after each lcd_swap, since the pointer then belongs to the frame on screen. It is null
// again after lcd_deinit.
U16 *lcd_buffer(void)
{
    return reinterpret_cast<U16 *>(m_pBuffers[m_curBufferIndex]);
}

U8 lcd_get_backlight_level(void)
{
    return m_lcdBacklightLevel;
}

// Only the final write decides between 1 and 0; the result of the preparatory 255 is dropped.
// Asking for 0 at level 0 also returns 0, the same value as a failed write.
S32 lcd_set_backlight_level(U8 level)
{
    if (level == m_lcdBacklightLevel)
        return level;
    if (m_lcdBacklightLevel == 0) {
        writeBacklight(255);
        usleep(1000);
    }
    const BOOL ok = writeBacklight(level);
    m_lcdBacklightLevel = level;
    return ok ? 1 : 0;
}
