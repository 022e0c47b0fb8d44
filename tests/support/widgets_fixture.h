// Fixture of the key bar, menu and event handler tests: the program's frame
// brought up inside the test on a fresh unit root (framebuffer stand-in,
// keys, buzzer, timers, fonts, layers, screen manager, key bar), keys
// pressed through the root's GPIO files, passes of the main loop, and
// screenshots compared pixel for pixel with checked-in reference pictures.
//
// Reference pictures live in tests/reference/widgets/NAME.png. With
// UNIT_UPDATE_REFERENCES=1 in the environment a comparison writes the
// picture as the new reference instead (look at it before committing).
#pragma once

#include <string>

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
    // The screen as `unitsim screenshot` takes it, against the reference;
    // empty when they agree, else what differs.
    std::string CompareScreen(const std::string &name);
};
