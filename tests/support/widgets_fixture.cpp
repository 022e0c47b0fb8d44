// Fixture of the key bar, menu and event handler tests.
#include "widgets_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "buttonbar.h"
#include "buzzer_drv.h"
#include "dirtyrect.h"
#include "elements.h"
#include "freetype_api.h"
#include "host/layer/png_file.h"
#include "host/layer/unit_root_layout.h"
#include "keypad_drv.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "mmi.h"
#include "timer_drv.h"
#include "ttfonts.h"

void WidgetsUnitTest::SetUp()
{
    UnitRootInProcessTest::SetUp();
    // the passes need not wait for a vertical sync
    root.Write("/dev/fb0.conf", "vsync_hz 0\n");
    timer_init(20);
    keypad_init();
    buzzer_init();
    lcd_init();
    DirtyRectInit();
    ElementResetAll();
    ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
    // both layers whole, key-bar rows included: black back, transparent front
    for (size_t i = 0; i < LAYER_SIZE_PIXELS; ++i) {
        Layer1Buffer[i] = 0x0000;
        Layer2Buffer[i] = 0xFFFF;
    }
    vLcdBlankerEx(0, 0xFFFF);
    SetButtonOverlayHeight(0);
    MMIInit(100, 100, 10);
    ButtonBarInit();
}

void WidgetsUnitTest::TearDown()
{
    MMIDeInit();
    SetButtonOverlayHeight(0);
    lcd_deinit();
    timer_deinit();
    UnitRootInProcessTest::TearDown();
}

void WidgetsUnitTest::Key(int index, bool down)
{
    ASSERT_TRUE(index >= 0 && index < 5);
    ASSERT_TRUE(UnitRootSetKey(root.Path().c_str(), UNIT_KEY_GPIOS[index], down ? TRUE : FALSE));
}

void WidgetsUnitTest::Pass()
{
    MMIProcess();
    merge_layers();
}

void WidgetsUnitTest::Tap(int index)
{
    Key(index, true);
    Pass();
    Key(index, false);
    Pass();
}

std::string WidgetsUnitTest::Buzzer()
{
    return root.Read("/sys/class/leds/buzzer-pwm/brightness");
}

std::string WidgetsUnitTest::CompareScreen(const std::string &name)
{
    const std::string outDir = std::string(BUILD_DIR) + "/test-screens";
    mkdir(outDir.c_str(), 0755);
    const std::string shot = outDir + "/" + name + ".png";
    const std::string reference = std::string(SOURCE_DIR) + "/tests/reference/widgets/" + name + ".png";
    std::string err;
    if (!PngWriteScreenshot(root.Path(), shot, &err))
        return "screenshot: " + err;
    const char *update = getenv("UNIT_UPDATE_REFERENCES");
    if (update != nullptr && update[0] == '1') {
        std::ifstream in(shot, std::ios::binary);
        std::ofstream out(reference, std::ios::binary);
        out << in.rdbuf();
        return out ? "" : "cannot write " + reference;
    }
    std::vector<U8> got, want;
    U32 gw = 0, gh = 0, ww = 0, wh = 0;
    if (!PngReadRgb(shot, &got, &gw, &gh, &err))
        return "screenshot: " + err;
    if (!PngReadRgb(reference, &want, &ww, &wh, &err))
        return "reference " + reference + ": " + err;
    if (gw != ww || gh != wh) {
        std::ostringstream s;
        s << "size " << gw << "x" << gh << ", reference " << ww << "x" << wh;
        return s.str();
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < got.size(); i += 3) {
        if (got[i] != want[i] || got[i + 1] != want[i + 1] || got[i + 2] != want[i + 2]) {
            if (differing++ == 0)
                first = i / 3;
        }
    }
    if (differing == 0)
        return "";
    std::ostringstream s;
    s << differing << " pixels differ from " << reference << ", the first at (" << first % gw << ", " << first / gw
      << "); the screen is in " << shot;
    return s.str();
}
