// Start-up of the platform devices and of the portable parts of the frame.
#include "sdk_init.h"

#include "buzzer_drv.h"
#include "dirtyrect.h"
#include "eeprom_drv.h"
#include "gpio_drv.h"
#include "keypad_drv.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "timer_drv.h"
#include "ttfonts.h"
#include "watchdog_drv.h"

namespace {
constexpr U32 kTimerSlots = 20;
}

void sdk_init(void)
{
    platform_init();
    portable_init();
}

void platform_init(void)
{
    watchdog_init();
    timer_init(kTimerSlots);
    gpio_init();
    keypad_init();
    buzzer_init();
    buzzer_out(0);
    eeprom_init();
    lcd_init();
    DirtyRectInit();
    lcd_set_backlight_level(255);
    keypad_set_backlight_level(255);
}

void portable_init(void)
{
    FTFInit(gpaFreetypeFontData, gFreetypeNumFonts);  // a failure prints itself; text then draws nothing
    vLcdBlankerEx(0, 0xFFFF);
}
