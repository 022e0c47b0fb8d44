// Screenshots against reference pictures, and the LCD screen fixture.
#include "gfxcore_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "dirtyrect.h"
#include "elements.h"
#include "host/layer/fb_standin.h"
#include "host/layer/png_file.h"
#include "layer_merger.h"
#include "lcdc_drv.h"

namespace {

unsigned m_shots = 0;  // screenshots taken by this process

bool copyFile(const std::string &from, const std::string &to)
{
    FILE *in = fopen(from.c_str(), "rb");
    if (in == nullptr)
        return false;
    FILE *out = fopen(to.c_str(), "wb");
    if (out == nullptr) {
        fclose(in);
        return false;
    }
    char buf[65536];
    size_t n;
    bool ok = true;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        ok = ok && fwrite(buf, 1, n, out) == n;
    fclose(in);
    return fclose(out) == 0 && ok;
}

std::string commonReference(const std::string &name)
{
    return std::string(SOURCE_DIR) + "/tests/reference/" + name + ".png";
}

#if defined(__arm__)
// FreeType's rasteriser gives a few edge pixels of some glyphs other
// coverages on 32-bit ARM than on x86-64: a picture that differs there for
// that has its own reference in tests/reference/armhf/.
std::string armReference(const std::string &name)
{
    return std::string(SOURCE_DIR) + "/tests/reference/armhf/" + name + ".png";
}

std::string reference(const std::string &name)
{
    const std::string own = armReference(name);
    return access(own.c_str(), F_OK) == 0 ? own : commonReference(name);
}
#else
std::string reference(const std::string &name)
{
    return commonReference(name);
}
#endif

// The screenshot file shot against the reference; messages name the
// screenshot as `actual`, where it is kept when it differs.
::testing::AssertionResult comparePictures(const std::string &shot, const std::string &reference,
                                           const std::string &actual)
{
    std::string err;
    std::vector<U8> got, want;
    U32 gw = 0, gh = 0, ww = 0, wh = 0;
    if (!PngReadRgb(shot, &got, &gw, &gh, &err))
        return ::testing::AssertionFailure() << err;
    if (!PngReadRgb(reference, &want, &ww, &wh, &err))
        return ::testing::AssertionFailure() << err << " (actual in " << actual << ", UPDATE_REFERENCE=1 makes it)";
    if (gw != ww || gh != wh)
        return ::testing::AssertionFailure() << "size " << gw << "x" << gh << ", reference " << ww << "x" << wh
                                             << "; actual in " << actual;
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < static_cast<size_t>(gw) * gh; ++i) {
        if (memcmp(&got[i * 3], &want[i * 3], 3) != 0) {
            if (differing == 0)
                first = i;
            ++differing;
        }
    }
    if (differing != 0) {
        const U8 *g = &got[first * 3];
        const U8 *w = &want[first * 3];
        return ::testing::AssertionFailure()
               << differing << " pixels differ from " << reference << ", first at (" << first % gw << ", "
               << first / gw << "): (" << +g[0] << "," << +g[1] << "," << +g[2] << ") instead of (" << +w[0] << ","
               << +w[1] << "," << +w[2] << "); actual in " << actual;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult ScreenshotMatchesReference(const std::string &root, const std::string &name)
{
    const std::string dir = std::string(BUILD_DIR) + "/screenshots";
    mkdir(dir.c_str(), 0755);
    const std::string actual = dir + "/" + name + ".actual.png";
    // Tests running at once may look at the same reference: each takes its
    // screenshot into a file of its own, which takes the common name only
    // when it differs.
    const std::string shot = actual + "." + std::to_string(getpid()) + "-" + std::to_string(m_shots++);
    std::string err;
    if (!PngWriteScreenshot(root, shot, &err)) {
        remove(shot.c_str());
        return ::testing::AssertionFailure() << "screenshot: " << err;
    }

    const char *update = getenv("UPDATE_REFERENCE");
    if (update != nullptr && strcmp(update, "1") == 0) {
#if defined(__arm__)
        // the own reference only where the common one does not match
        if (comparePictures(shot, commonReference(name), actual)) {
            remove(armReference(name).c_str());
            remove(shot.c_str());
            return ::testing::AssertionSuccess();
        }
        mkdir((std::string(SOURCE_DIR) + "/tests/reference/armhf").c_str(), 0755);
        const bool copied = copyFile(shot, armReference(name));
#else
        const bool copied = copyFile(shot, reference(name));
#endif
        remove(shot.c_str());
        if (!copied)
            return ::testing::AssertionFailure() << "cannot write " << reference(name);
        return ::testing::AssertionSuccess() << "rewrote " << reference(name);
    }

    const ::testing::AssertionResult result = comparePictures(shot, reference(name), actual);
    if (result) {
        remove(shot.c_str());
        remove(actual.c_str());  // what an earlier look of a polling test left
    } else {
        rename(shot.c_str(), actual.c_str());
    }
    return result;
}

std::vector<U16> ShownPixels(const std::string &root, U32 *pWidth, U32 *pHeight)
{
    std::vector<U16> pixels;
    U32 w = 0, h = 0;
    std::string err;
    if (!FbStandInReadShown(root, &pixels, &w, &h, &err))
        ADD_FAILURE() << err;
    if (pWidth)
        *pWidth = w;
    if (pHeight)
        *pHeight = h;
    return pixels;
}

void GfxCoreResetState(void)
{
    DirtyRectInit();
    DirtyRectEnable(TRUE);
    for (unsigned i = 0; i < DIRTYRECT_LIST_COUNT; ++i)
        DirtyRectFlip();
    ElementResetAll();
    vSetLcdFlipped(FALSE);
    SetButtonOverlayHeight(0);
}

void LcdScreenTest::SetUp()
{
    root.Write("/dev/fb0.conf", "vsync_hz 0\n");
    setenv("UNIT_ROOT", root.Path().c_str(), 1);
    lcd_init();
    GfxCoreResetState();
}

void LcdScreenTest::TearDown()
{
    lcd_deinit();
    unsetenv("UNIT_ROOT");
}
