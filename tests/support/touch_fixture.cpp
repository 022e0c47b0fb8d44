// Fixture of the touch tests.
#include "touch_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "buzzer_drv.h"
#include "dirtyrect.h"
#include "freetype_api.h"
#include "hotareas.h"
#include "host/layer/unit_root_layout.h"
#include "host/tslib/unit_raw_record.h"
#include "keypad_drv.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "mmi.h"
#include "platform_sysinfo.h"
#include "timer_drv.h"
#include "touch_drv.h"
#include "ttfonts.h"

void TouchUnitTest::SetUp()
{
    UnitRootInProcessTest::SetUp();
    char err[512];
    ASSERT_TRUE(UnitRootLayoutTouch(root.Path().c_str(), err, sizeof err)) << err;
    // the passes need not wait for a vertical sync
    root.Write("/dev/fb0.conf", "xres 800\nyres 480\nvsync_hz 0\n");
    // Values from the calling shell or an earlier test are dropped before the variables are set up
    // for this root.
    unsetenv("TSLIB_CONFFILE");
    unsetenv("TSLIB_CALIBFILE");
    unsetenv("TSLIB_PLUGINDIR");
    unsetenv("TSLIB_TSDEVICE");
    UnitRootTouchEnvironment(root.Path().c_str());
    PlatformForgetIdentity();  // an earlier test of this process may have read a 320x240 unit
    timer_init(20);
    keypad_init();
    buzzer_init();
    // Comes after the layout and the environment, because the touch panel is opened from here and
    // both must be in place by then.
    lcd_init();
    // Also shows that the size was read from this root and not remembered from another unit.
    ASSERT_EQ(gScreenWidth, 800u);
    GfxCoreResetState();
    ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
    // Known pixels in both layers, so that a test does not see what an earlier one drew.
    for (size_t i = 0; i < LAYER_SIZE_PIXELS; ++i) {
        Layer1Buffer[i] = 0x0000;
        Layer2Buffer[i] = 0xFFFF;
    }
    vLcdBlankerEx(0, 0xFFFF);
    MMIInit(100, 100, 10);
    // the driver's and the hot areas' last state outlive a test: start released
    Release(0, 0);
    HotAreaProcess();
}

void TouchUnitTest::TearDown()
{
    MMIDeInit();
    touch_deinit();
    SetButtonOverlayHeight(0);
    lcd_deinit();
    timer_deinit();
    unsetenv("TSLIB_CONFFILE");
    unsetenv("TSLIB_CALIBFILE");
    unsetenv("TSLIB_PLUGINDIR");
    PlatformForgetIdentity();  // later tests of this process lay out other units
    // Last, so that the drivers shut down with UNIT_ROOT still set.
    UnitRootInProcessTest::TearDown();
}

void TouchUnitTest::Press(S32 x, S32 y, U32 count)
{
    char err[512];
    // A failed ASSERT leaves only this helper. The test body goes on, and Tap still sends its
    // release.
    ASSERT_TRUE(UnitRootTouch(root.Path().c_str(), x, y, 255, count, err, sizeof err)) << err;
}

void TouchUnitTest::Release(S32 x, S32 y)
{
    char err[512];
    ASSERT_TRUE(UnitRootTouch(root.Path().c_str(), x, y, 0, 1, err, sizeof err)) << err;
}

void TouchUnitTest::Tap(S32 x, S32 y, U32 count)
{
    Press(x, y, count);
    Release(x, y);
}

void TouchUnitTest::Pass()
{
    MMIProcess();
    merge_layers();
}

std::string TouchUnitTest::CalibFile() const
{
    const char *p = getenv("TSLIB_CALIBFILE");
    return p ? p : "";
}

void TouchWriteSamples(const std::string &root, const UnitRawRecord *samples, size_t count)
{
    const std::string path = root + "/" + UNIT_TOUCH_DEVICE;
    // Opening a FIFO for writing with O_NONBLOCK fails at once when nobody has it open for
    // reading, where a plain open would hang the test.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
    const size_t bytes = count * sizeof *samples;
    // A single write keeps the samples together up to PIPE_BUF bytes; a larger one may be cut
    // short, which the comparison catches.
    ASSERT_EQ(write(fd, samples, bytes), static_cast<ssize_t>(bytes));
    close(fd);
}
