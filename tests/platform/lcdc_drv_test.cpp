// LCD driver on the framebuffer stand-in of a unit root.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

#include "host/layer/fb_standin.h"
#include "lcdc_drv.h"
#include "unit_root_fixture.h"

namespace {

constexpr const char *kBacklight = "/sys/class/leds/lcdled-pwm/brightness";

std::string idRecord(U32 productId)
{
    std::string r(16, '\0');
    const U32 words[4] = {0x12345, productId, 0, 0};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            r[w * 4 + b] = static_cast<char>((words[w] >> (8 * b)) & 0xFF);
    return r;
}

// Counts the writes that reach a file (each write of an attribute closes it once).
class WriteCounter {
  public:
    explicit WriteCounter(const std::string &path)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // modifications too: identical events in a row would be merged into one
        inotify_add_watch(m_fd, path.c_str(), IN_CLOSE_WRITE | IN_MODIFY);
    }
    ~WriteCounter() { close(m_fd); }
    int Take()
    {
        int n = 0;
        alignas(struct inotify_event) char buf[4096];
        ssize_t len;
        while ((len = read(m_fd, buf, sizeof buf)) > 0)
            for (char *p = buf; p < buf + len;) {
                const struct inotify_event *e = reinterpret_cast<const struct inotify_event *>(p);
                n += (e->mask & IN_CLOSE_WRITE) != 0;
                p += sizeof(struct inotify_event) + e->len;
            }
        return n;
    }

  private:
    int m_fd = -1;
};

// The driver's messages go to standard output; death tests read the error stream.
void stdoutToStderrThen(void (*fn)(void))
{
    fflush(stdout);
    dup2(2, 1);
    fn();
}

class LcdDrvTest : public ::testing::Test {
  protected:
    UnitRootDir root;
    void SetUp() override
    {
        root.Write("/dev/fb0.conf", "vsync_hz 0\n");
        setenv("UNIT_ROOT", root.Path().c_str(), 1);
    }
    void TearDown() override
    {
        lcd_deinit();
        unsetenv("UNIT_ROOT");
    }
    U32 panOffset(U32 *pPans = nullptr)
    {
        U32 y = 0, n = 0;
        std::string err;
        EXPECT_TRUE(FbStandInReadPan(root.Path(), &y, &n, &err)) << err;
        if (pPans)
            *pPans = n;
        return y;
    }
};

}  // namespace

TEST_F(LcdDrvTest, InitSwapsAndDeinit)
{
    EXPECT_EQ(lcd_buffer(), nullptr);
    lcd_swap();  // closed: nothing
    U32 pans = 0;
    lcd_init();
    EXPECT_EQ(gScreenWidth, 320u);
    EXPECT_EQ(gScreenHeight, 240u);
    EXPECT_EQ(lcd_get_backlight_level(), 255);
    EXPECT_EQ(panOffset(&pans), 0u);
    EXPECT_EQ(pans, 1u);  // the start pans to buffer 0

    U16 *buffer0 = lcd_buffer();
    ASSERT_NE(buffer0, nullptr);
    for (U32 k = 0; k < 3; ++k) {
        // each buffer lies one screen after the other in the device
        EXPECT_EQ(lcd_buffer(), buffer0 + k * 320 * 240);
        lcd_buffer()[0] = static_cast<U16>(0x1000 + k);
        lcd_swap();
        EXPECT_EQ(panOffset(&pans), k * 240);
        EXPECT_EQ(pans, k + 2);
    }
    EXPECT_EQ(lcd_buffer(), buffer0);
    // what the driver wrote is in the file, buffer k at row k x 240
    const std::string fb = root.Read("/dev/fb0");
    ASSERT_EQ(fb.size(), 320u * 720u * 2u);
    for (U32 k = 0; k < 3; ++k)
        EXPECT_EQ(static_cast<U8>(fb[k * 320 * 240 * 2 + 1]), 0x10) << k;

    for (size_t i = 0; i < 320 * 240; ++i)
        buffer0[i] = 0xABCD;
    lcd_swap();
    lcd_deinit();
    EXPECT_EQ(panOffset(&pans), 0u);
    EXPECT_EQ(root.Read("/dev/fb0").substr(0, 320 * 240 * 2), std::string(320 * 240 * 2, '\0'));
    EXPECT_EQ(lcd_buffer(), nullptr);
    lcd_deinit();  // already closed: nothing
    const U32 before = pans;
    lcd_swap();
    panOffset(&pans);
    EXPECT_EQ(pans, before);
}

TEST_F(LcdDrvTest, BacklightPassesThroughFullBrightnessFromOff)
{
    // the start, in a process of its own so the level is still 0
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WriteCounter writes(root.File(kBacklight));
            lcd_init();
            // "255", 1 ms, "255" (the attribute library leaves out a
            // write of the value the file already holds)
            const int n = writes.Take();
            exit(root.Read(kBacklight) == "255\n" && lcd_get_backlight_level() == 255 && n >= 1 && n <= 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    lcd_init();
    lcd_set_backlight_level(255);
    root.Write(kBacklight, "x");
    {
        WriteCounter writes(root.File(kBacklight));
        EXPECT_EQ(lcd_set_backlight_level(255), 255);  // the level it has: nothing written
        EXPECT_EQ(writes.Take(), 0);
        EXPECT_EQ(root.Read(kBacklight), "x");

        EXPECT_EQ(lcd_set_backlight_level(0), 1);
        EXPECT_EQ(writes.Take(), 1);
        EXPECT_EQ(root.Read(kBacklight), "0\n");

        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(lcd_set_backlight_level(100), 1);
        EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1));
        EXPECT_EQ(writes.Take(), 2);  // "255", then "100"
        EXPECT_EQ(root.Read(kBacklight), "100\n");
        EXPECT_EQ(lcd_get_backlight_level(), 100);
    }

    // a failed write is remembered as set, and not retried
    root.Remove(kBacklight);
    EXPECT_EQ(lcd_set_backlight_level(50), 0);
    EXPECT_EQ(lcd_get_backlight_level(), 50);
    EXPECT_EQ(lcd_set_backlight_level(50), 50);
    EXPECT_FALSE(root.Exists(kBacklight));
    root.Write(kBacklight, "0");
}

TEST_F(LcdDrvTest, SwapWaitsForTheNextRefresh)
{
    root.Remove("/dev/fb0.conf");  // the stand-in's 60 Hz
    lcd_init();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i)
        lcd_swap();
    // six waits cross at least five whole periods of 16.7 ms
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::microseconds(5 * 16666));
}

// A framebuffer that cannot hold three 320 x 240 buffers of 16 bits ends the
// process with a message, as a missing device does.
TEST_F(LcdDrvTest, MismatchingFramebufferStopsTheStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char *conf;
        size_t fileBytes;  // 0: as laid out
        const char *message;
    } cases[] = {
        {"vsync_hz 0\nbits_per_pixel 32\n", 0, "32 bpp"},
        {"vsync_hz 0\nbits_per_pixel 8\n", 0, ", 8 bpp"},
        {"vsync_hz 0\nxres 640\nyres 480\n", 0, "640x480"},
        {"vsync_hz 0\nyres_virtual 480\n", 0, "virtual 320x480"},
        {"vsync_hz 0\nxres_virtual 352\n", 0, "virtual 352x720"},
        {"vsync_hz 0\nline_length 700\n", 0, "line 700 bytes"},
        {"vsync_hz 0\n", 320 * 480 * 2, "memory 307200 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conf);
        root.Write("/dev/fb0.conf", c.conf);
        if (c.fileBytes)
            root.Write("/dev/fb0", std::string(c.fileBytes, '\0'));
        EXPECT_EXIT(stdoutToStderrThen(lcd_init), ::testing::ExitedWithCode(255),
                    std::string("LCD: Framebuffer /dev/fb0 does not fit.*") + c.message);
        root.Write("/dev/fb0", std::string(320 * 720 * 2, '\0'));
    }
    root.Remove("/dev/fb0");
    EXPECT_EXIT(stdoutToStderrThen(lcd_init), ::testing::ExitedWithCode(255),
                "LCD: Failed to open framebuffer device /dev/fb0 \\(No such file or directory\\)");
}

TEST_F(LcdDrvTest, UnitOfUnknownSizeStopsTheStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    root.Write("/sys/uid/otp/id.bin", idRecord(0x200));
    EXPECT_EXIT(stdoutToStderrThen(lcd_init), ::testing::ExitedWithCode(255), "LCD: No screen size for this unit \\(product id 0x00000200");
}

TEST_F(LcdDrvTest, TouchUnitHas800x480)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    root.Write("/sys/uid/otp/id.bin", idRecord(0x100));
    root.Write("/dev/fb0.conf", "vsync_hz 0\nxres 800\nyres 480\n");
    root.Write("/dev/fb0", std::string(800 * 1440 * 2, '\0'));
    EXPECT_EXIT(
        {
            lcd_init();
            lcd_swap();
            lcd_swap();
            exit(gScreenWidth == 800 && gScreenHeight == 480 && lcd_buffer() == nullptr ? 1 : 3);
        },
        ::testing::ExitedWithCode(3), "");
    // the 320 x 240 stand-in on a touch unit does not fit
    root.Write("/dev/fb0.conf", "vsync_hz 0\n");
    root.Write("/dev/fb0", std::string(320 * 720 * 2, '\0'));
    EXPECT_EXIT(stdoutToStderrThen(lcd_init), ::testing::ExitedWithCode(255), "does not fit a 800x480 screen");
}
