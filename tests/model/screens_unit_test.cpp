// The running unit on a fresh root: the splash while the unit has been up
// less than 2 s, then the quad screen of the default settings with its
// background, gauges and status words, each compared pixel for pixel with
// its reference (taken as `unitsim screenshot` takes it).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

#include "gfxcore_screen.h"
#include "host/layer/fb_standin.h"
#include "unit_root_fixture.h"

namespace {

class RunningUnitScreens : public UnitRootTest {
  protected:
    // Polls the shown picture until pred holds; false after timeoutMs.
    bool WaitForPicture(const std::function<bool(const std::vector<U16> &, U32)> &pred, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            // (before its first pan the unit shows nothing: keep polling)
            U32 w = 0, h = 0;
            std::vector<U16> pixels;
            std::string err;
            if (FbStandInReadShown(root.Path(), &pixels, &w, &h, &err) && w == 320 && h == 240 && pred(pixels, w))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(RunningUnitScreens, SplashThenQuadScreen)
{
    UnitProcess unit = StartDashboard();
    // the splash: the dial's centre is no longer black
    ASSERT_TRUE(WaitForPicture([](const std::vector<U16> &p, U32 w) { return p[135 * w + 160] != 0x0000; }, 1950))
        << unit.Out();
    // the first frame may still show the key bar that the last Enter of the
    // start-up set (the bar draws before its reset in that pass)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_splash"));
    // the quad screen on page 1: the grey cross of its background between
    // the tiles, the value window of the tile in slot 1, and the first label
    // of the double-wide gauge over slots 3 and 4
    auto quad = [](const std::vector<U16> &p, U32 w) {
        const U16 cross = p[60 * w + 159];
        const U16 window = p[100 * w + 20];
        int label = 0;
        for (U32 y = 121; y < 136; ++y)
            for (U32 x = 8; x < 150; ++x)
                label += p[y * w + x] == 0xFFFE;
        return cross != 0x0000 && p[118 * w + 60] == cross && window != 0x0000 && label > 20;
    };
    ASSERT_TRUE(WaitForPicture(quad, 4000));
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_quad_unit"));
    unit.Signal(SIGTERM);
    EXPECT_TRUE(unit.WaitExit(3000));
}

}  // namespace
