// The program run inside a test.
#include "model_unit_fixture.h"

#include <cstring>
#include <vector>

#include "crc.h"
#include "eeprom_drv.h"
#include "host/layer/unit_root_layout.h"
#include "lcdc_drv.h"
#include "main.h"
#include "menu.h"
#include "platform_sysinfo.h"
#include "timer_drv.h"
#include "watchdog_drv.h"

namespace {

constexpr int kKeyGpios[5] = {68, 69, 71, 99, 70};  // key index 0..4

}  // namespace

void ModelWriteSettingsImage(const UnitRootDir &root, const EEVariables_T &block, const char *app)
{
    EEVariables_T b = block;
    // The CRC word is the first 4 bytes of the block and is left out of its own sum. It is set in
    // a copy, so the caller's block keeps its old word.
    b.uiCRC = uiCrcCalculation(reinterpret_cast<const U8 *>(&b) + 4, sizeof b - 4);
    // The image has the full EEPROM size: the block lies at offset 0 and the rest stays 0xFF. The
    // block must not be larger than EEPROM_SIZE.
    std::vector<char> image(EEPROM_SIZE, (char)0xFF);
    memcpy(image.data(), &b, sizeof b);
    root.Write(std::string("/app/data/config/") + (app != nullptr ? app : GetPlatformAppName()) + "-eeprom.dat",
               std::string(image.begin(), image.end()));
}

void ModelUnitTest::SetUp()
{
    root.Write("/dev/fb0.conf", "vsync_hz 0\n");
    // Set before Start, so that the start-up already works on this test's root.
    setenv("UNIT_ROOT", root.Path().c_str(), 1);
    // what the program holds at its start
    RAMVariables = RAMVariables_T{};
    RAMVariables.START_SCREEN = 255;
}

void ModelUnitTest::TearDown()
{
    // A test that never called Start has no drivers to shut down.
    if (m_started) {
        MenuScreenExit();  // the menu stack outlives the screen manager
        timer_deinit();
        eeprom_deinit();
        lcd_deinit();
        watchdog_deinit();
        m_started = false;
    }
    unsetenv("UNIT_ROOT");
}

void ModelUnitTest::Start()
{
    BreltMainInit();
    BreltMain();
    m_started = true;
}

void ModelUnitTest::Passes(int n)
{
    for (int i = 0; i < n; i++)
        BreltMainLoop();
}

void ModelUnitTest::SetKey(KEYINDEX_T key, bool down)
{
    ASSERT_TRUE(UnitRootSetKey(root.Path().c_str(), kKeyGpios[key], down ? TRUE : FALSE));
}

void ModelUnitTest::Press(KEYINDEX_T key)
{
    // Each level gets a pass of its own; without one between them the loop would find the key up
    // again and miss the press.
    SetKey(key, true);
    Passes(1);
    SetKey(key, false);
    Passes(1);
}

void ModelUnitTest::Ticks(int n)
{
    for (int i = 0; i < n; i++)
        timer_process();
}
