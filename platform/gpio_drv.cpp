// GPIO through sysfs.
#include "gpio_drv.h"

#include <cstdio>
#include <cstdlib>

#include "platform_utils.h"
#include "text_format.h"

namespace {

// "/sys/class/gpio/gpio%d/direction" with any int fits in 64 bytes
constexpr size_t kPathSize = 64;
constexpr size_t kValueSize = 32;

// `out` must have room for kPathSize bytes, since that size is passed on rather than the caller's
// own: 17 and "value" give "/sys/class/gpio/gpio17/value".
void gpioPath(char *out, int gpio, const char *attr)
{
    char number[kValueSize];
    TextFormatInt(number, sizeof number, gpio);
    TextJoin(out, kPathSize, {"/sys/class/gpio/gpio", number, "/", attr});
}

}  // namespace

void gpio_init(void) {}

BOOL gpio_set(int gpio, int direction)
{
    char path[kPathSize];
    gpioPath(path, gpio, "direction");
    // sysfs makes the gpio folder only once the number is exported, so the export has to come
    // before the direction write; its own result is dropped, as a failed export shows up as a
    // failed direction write.
    if (!file_exists(path)) {
        char number[kValueSize];
        snprintf(number, sizeof number, "%d", gpio);
        write_attribute("/sys/class/gpio/export", number);
    }
    return write_attribute(path, direction == 1 ? "out" : "in");
}

U32 gpio_in(int gpio)
{
    char path[kPathSize];
    char value[kValueSize];
    gpioPath(path, gpio, "value");
    if (!read_attribute(path, value, sizeof value))
        return 0;
    return strtol(value, nullptr, 10) != 0 ? 1 : 0;
}

BOOL gpio_out(int gpio, U32 value)
{
    char path[kPathSize];
    gpioPath(path, gpio, "value");
    return write_attribute(path, value ? "1" : "0");
}
