// Screenshots of the framebuffer stand-in: the PNG path, `unitsim
// screenshot`, and a reference picture of composed layers.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dirtyrect.h"
#include "gfxcore_screen.h"
#include "host/layer/fb_standin.h"
#include "host/layer/png_file.h"
#include "layer_merger.h"
#include "unit_root_fixture.h"

namespace {

constexpr S32 W = 320, H = 240;

// The path is the same on each run and lies in the shared build folder, so each test needs its own
// name and has to remove its picture at the end.
std::string tempPng(const std::string &name)
{
    return std::string(BUILD_DIR) + "/screenshot-test-" + name + ".png";
}

// A stand-in file of three buffers, buffer k filled by pixel(k, x, y).
std::string threeBuffers(U16 (*pixel)(int k, int x, int y))
{
    // 320 * 240 pixels * 3 buffers * 2 bytes gives 460800 bytes.
    std::string fb(static_cast<size_t>(W) * H * 3 * 2, '\0');
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const U16 p = pixel(k, x, y);
                // The buffers follow each other without gaps, so the row number runs on across
                // them: buffer 1 starts at row 240, which is byte 240 * 320 * 2 = 153600.
                const size_t at = ((static_cast<size_t>(k) * H + y) * W + x) * 2;
                // Low byte first, the little-endian order of a 16-bit pixel.
                fb[at] = static_cast<char>(p & 0xFF);
                fb[at + 1] = static_cast<char>(p >> 8);
            }
    return fb;
}

U16 pattern(int k, int x, int y)
{
    // The largest value, 2 * 0x5000 + 319 * 3 + 239 * 0x40 = 57213, fits 16 bits, so nothing
    // wraps. The same position differs by 0x5000 from one buffer to the next, so a picture taken
    // from the wrong buffer differs in every pixel.
    return static_cast<U16>(k * 0x5000 + x * 3 + y * 0x40);
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class ScreenshotToolTest : public UnitRootTest {};
class ReferenceScreenTest : public LcdScreenTest {};

}  // namespace

TEST(Png, Rgb565IsWidenedByBitReplication)
{
    // The top bits of each channel are repeated in its low bits, so full scale reaches 255. 0x8410
    // has red 16, (16 << 3) + (16 >> 2) = 132, and green 32, (32 << 2) + (32 >> 4) = 130.
    struct Case {
        U16 in;
        U8 r, g, b;
    } cases[] = {
        {0x0000, 0, 0, 0},       {0xFFFF, 255, 255, 255}, {0xF800, 255, 0, 0}, {0x07E0, 0, 255, 0},
        {0x001F, 0, 0, 255},     {0x8410, 132, 130, 132}, {0x0821, 8, 4, 8},   {0x7BEF, 123, 125, 123},
    };
    for (const Case &c : cases) {
        U8 rgb[3];
        Rgb565ToRgb888(c.in, rgb);
        EXPECT_EQ(rgb[0], c.r) << std::hex << c.in;
        EXPECT_EQ(rgb[1], c.g) << std::hex << c.in;
        EXPECT_EQ(rgb[2], c.b) << std::hex << c.in;
    }
}

TEST(Png, EveryColourSurvivesTheRoundTrip)
{
    // All 65536 values of a 16-bit pixel fill a picture of 256 x 256 exactly.
    std::vector<U16> all(65536);
    // The counter is wider than a pixel; a U16 would wrap to 0 before it reached 65536 and the
    // loop would not end.
    for (U32 i = 0; i < 65536; ++i)
        all[i] = static_cast<U16>(i);
    const std::string path = tempPng("all-colours");
    std::string err;
    ASSERT_TRUE(PngWriteRgb565(path, all.data(), 256, 256, &err)) << err;
    std::vector<U8> rgb;
    U32 w = 0, h = 0;
    ASSERT_TRUE(PngReadRgb(path, &rgb, &w, &h, &err)) << err;
    ASSERT_EQ(w, 256u);
    ASSERT_EQ(h, 256u);
    for (U32 i = 0; i < 65536; ++i) {
        U8 want[3];
        Rgb565ToRgb888(static_cast<U16>(i), want);
        // An ASSERT ends the test at the first wrong colour instead of reporting up to 65536 of
        // them.
        ASSERT_EQ(0, memcmp(&rgb[i * 3], want, 3)) << i;
    }
    remove(path.c_str());

    EXPECT_FALSE(PngReadRgb(std::string(BUILD_DIR) + "/no-such.png", &rgb, &w, &h, &err));
    EXPECT_NE(err.find("no-such.png"), std::string::npos);
    EXPECT_FALSE(PngWriteRgb565("/no-such-folder/x.png", all.data(), 2, 2, &err));
}

TEST_F(ScreenshotToolTest, WritesTheBufferOfTheLastPan)
{
    root.Write("/dev/fb0", threeBuffers(pattern));
    const std::string png = tempPng("pan");
    // The first number of the record is the top row shown, so 240 selects buffer 1 and 480 buffer
    // 2. Without a record buffer 0 is expected. The last case has no padding, so both spellings
    // have to be read.
    struct Case {
        const char *pan;  // "" for no record
        int buffer;
    } cases[] = {{"", 0}, {"       240         17\n", 1}, {"       480         18\n", 2}, {"0 19\n", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pan);
        if (c.pan[0])
            root.Write("/dev/fb0.pan", c.pan);
        else
            root.Remove("/dev/fb0.pan");
        std::string out;
        ASSERT_EQ(RunUnitsim({"screenshot", root.Path(), png}, &out), 0) << out;
        std::vector<U8> rgb;
        U32 w = 0, h = 0;
        std::string err;
        ASSERT_TRUE(PngReadRgb(png, &rgb, &w, &h, &err)) << err;
        ASSERT_EQ(w, 320u);
        ASSERT_EQ(h, 240u);
        // Differences are counted, so a wrong buffer gives one failure and not one for each of the
        // 76800 pixels.
        size_t differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                U8 want[3];
                Rgb565ToRgb888(pattern(c.buffer, x, y), want);
                differing += memcmp(&rgb[(static_cast<size_t>(y) * W + x) * 3], want, 3) != 0;
            }
        EXPECT_EQ(differing, 0u);
    }
    remove(png.c_str());
}

// Exit code 2 stands for missing arguments, 1 for a screen that can't be taken.
TEST_F(ScreenshotToolTest, RefusesWhatIsNoScreen)
{
    const std::string png = tempPng("refused");
    std::string out;
    EXPECT_EQ(RunUnitsim({"screenshot"}, &out), 2);
    EXPECT_EQ(RunUnitsim({"screenshot", root.Path() + "/nowhere", png}, &out), 1);
    // a pan past the file's end, a file of two buffers, a bad settings line
    root.Write("/dev/fb0.pan", "720 1\n");
    EXPECT_EQ(RunUnitsim({"screenshot", root.Path(), png}, &out), 1);
    // Back to a pan of row 0, so that the refusals below can't come from the pan record.
    root.Write("/dev/fb0.pan", "0 1\n");
    root.Write("/dev/fb0.conf", "bits_per_pixel 32\n");
    EXPECT_EQ(RunUnitsim({"screenshot", root.Path(), png}, &out), 1);
    root.Write("/dev/fb0.conf", "xres three hundred\n");
    EXPECT_EQ(RunUnitsim({"screenshot", root.Path(), png}, &out), 1);
    // One check covers all the refused runs above, since each that names a picture names this one.
    EXPECT_FALSE(exists(png));
}

TEST_F(ScreenshotToolTest, OfARunningUnit)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(unit.WaitForOutput("RootFS Version:", 5000)) << unit.Out() << unit.Err();
    // the unit pans at every pass
    U32 y = 0, pans = 0;
    // Polls for at most 200 * 10 ms = 2 s. Both values start at 0, so a pan record that isn't
    // there yet just means another round.
    for (int i = 0; i < 200 && pans < 5; ++i) {
        usleep(10000);
        FbStandInReadPan(root.Path(), &y, &pans, nullptr);
    }
    ASSERT_GE(pans, 5u) << unit.Out() << unit.Err();
    const std::string png = tempPng("running");
    std::string out;
    ASSERT_EQ(RunUnitsim({"screenshot", root.Path(), png}, &out), 0) << out;
    std::vector<U8> rgb;
    U32 w = 0, h = 0;
    std::string err;
    ASSERT_TRUE(PngReadRgb(png, &rgb, &w, &h, &err)) << err;
    // Only the size is checked here; the pixels are compared after shutdown, when the picture is
    // fixed.
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);

    // at shutdown the driver shows buffer 0 cleared to black
    unit.Signal(SIGTERM);
    ASSERT_TRUE(unit.WaitExit(3000));
    EXPECT_EQ(unit.ExitCode(), 0) << unit.Out() << unit.Err();
    // Read again only after the exit, so that this is the unit's last pan.
    FbStandInReadPan(root.Path(), &y, &pans, nullptr);
    EXPECT_EQ(y, 0u);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gfxcore_shutdown_black"));
    remove(png.c_str());
}

// Both layers and the key-bar overlay, composed by the merge: back-layer
// bands, a front layer with transparent holes and opaque white (0xFFFE), and
// a key bar whose transparent part shows the back layer.
TEST_F(ReferenceScreenTest, LayersAndOverlay)
{
    // Both layers are filled over two screen heights: rows 0 to 239 are the picture, and the front
    // layer's rows from 240 on hold the key bar.
    for (S32 y = 0; y < 2 * H; ++y)
        for (S32 x = 0; x < W; ++x) {
            U16 *back = &Layer1Buffer[y * W + x];
            U16 *front = &Layer2Buffer[y * W + x];
            *back = static_cast<U16>(((x * 31 / W) << 11) | ((y % H * 63 / H) << 5) | ((x / 40) % 2 ? 0x10 : 0x04));
            *front = 0xFFFF;
            if (y < H && x >= 40 && x < 280 && y >= 30 && y < 170) {
                // A checkerboard of 20-pixel tiles: the tile at (40, 30) has sum 0 and is a hole,
                // the one at (60, 30) has sum 1 and is opaque.
                const bool hole = ((x - 40) / 20 + (y - 30) / 20) % 2 == 0;
                *front = hole ? 0xFFFF : (x < 160 ? MAKERGB565(200, 40, 40) : 0xFFFE);
            }
            // Five keys, each 56 pixels wide with a gap of 8, below five transparent rows.
            if (y >= H && y < H + 40)
                *front = x % 64 < 56 && (y - H) > 4 ? MENU_COLOR : 0xFFFF;
        }
    // Has to match the 40 key-bar rows drawn above.
    SetButtonOverlayHeight(40);
    // The corners are inclusive, hence W - 1 and H - 1; the single pixel further down is given as
    // the same corner twice.
    DirtyRectAdd(0, 0, W - 1, H - 1);
    merge_layers();
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gfxcore_layers_overlay"));

    // a mismatch is reported and its picture kept next to the build
    const char *update = getenv("UPDATE_REFERENCE");
    if (update != nullptr && strcmp(update, "1") == 0)
        return;
    // (100, 100) lies in a hole, as 60 / 20 + 70 / 20 = 6 is even, and shows the back layer's red
    // 9, green 26, blue 4. Opaque black there changes exactly one pixel.
    Layer2Buffer[100 * W + 100] = 0x0000;
    DirtyRectAdd(100, 100, 100, 100);
    merge_layers();
    const ::testing::AssertionResult r = ScreenshotMatchesReference(root.Path(), "gfxcore_layers_overlay");
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("1 pixels differ"), std::string::npos) << r.message();
    EXPECT_NE(std::string(r.message()).find("(100, 100)"), std::string::npos) << r.message();
    const std::string actual = std::string(BUILD_DIR) + "/screenshots/gfxcore_layers_overlay.actual.png";
    EXPECT_TRUE(exists(actual));
    remove(actual.c_str());
}
