// Fixture of the key bar, menu and event handler tests: the program's frame
// brought up inside the test on a fresh unit root (framebuffer stand-in,
// keys, buzzer, timers, fonts, layers, screen manager, key bar), keys
// pressed through the root's GPIO files and passes of the main loop. Screens
// are compared with ScreenshotMatchesReference (gfxcore_screen.h), whose
// reference pictures of these tests are tests/reference/widgets_*.png.
#pragma once

#include <string>

#include "gfxcore_screen.h"
#include "unit_root_fixture.h"

class WidgetsUnitTest : public UnitRootInProcessTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Presses or releases key 0..4 (GPIO 68, 69, 71, 99, 70).
    void Key(int index, bool down);
    // One main-loop pass of the frame: screen manager, merge and swap.
    void Pass();
    // Presses key index, runs a pass, releases it, runs a pass.
    void Tap(int index);
    // What a key-bar click leaves in the buzzer's brightness file.
    std::string Buzzer();
};
