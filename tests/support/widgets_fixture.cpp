// Fixture of the key bar, menu and event handler tests.
#include "widgets_fixture.h"

#include "buttonbar.h"
#include "buzzer_drv.h"
#include "dirtyrect.h"
#include "freetype_api.h"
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
    GfxCoreResetState();
    ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
    // both layers whole, key-bar rows included: black back, transparent front
    for (size_t i = 0; i < LAYER_SIZE_PIXELS; ++i) {
        Layer1Buffer[i] = 0x0000;
        Layer2Buffer[i] = 0xFFFF;
    }
    vLcdBlankerEx(0, 0xFFFF);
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
    return root.ReadAttribute("/sys/class/leds/buzzer-pwm/brightness");
}
