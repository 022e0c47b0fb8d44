// The five keys and their backlight.
#include "keypad_drv.h"

#include <array>
#include <cstdio>

#include "gpio_drv.h"
#include "platform_utils.h"

namespace {

constexpr const char *kBacklightPath = "/sys/class/leds/keyled-pwm/brightness";

// GPIO of each bit of the key mask, in reading order
constexpr std::array<int, 5> kKeyGpios = {68, 69, 71, 99, 70};

U8 m_keypadBacklightLevel = 0;

}  // namespace

void keypad_init(void)
{
    for (int gpio : kKeyGpios)
        gpio_set(gpio, 0);
    keypad_set_backlight_level(255);
}

U32 keypad_read(void)
{
    U32 mask = 0;
    for (size_t bit = 0; bit < kKeyGpios.size(); bit++)
        if (gpio_in(kKeyGpios[bit]) == 0)
            mask |= 1u << bit;
    return mask;
}

BOOL keypad_set_backlight_level(U8 level)
{
    if (level == m_keypadBacklightLevel)
        return level;
    char text[8];
    snprintf(text, sizeof text, "%u", (unsigned)level);
    BOOL ok = write_attribute(kBacklightPath, text);
    m_keypadBacklightLevel = level;  // stored also when the write failed
    return ok;
}

U8 keypad_get_backlight_level(void)
{
    return m_keypadBacklightLevel;
}
