// Screens in the tests: a unit root whose framebuffer stand-in the LCD
// driver of this process has open, and screenshots compared with
// checked-in reference pictures.
//
//   TEST_F(MyScreenTest, Pattern) {        // class MyScreenTest : public LcdScreenTest {};
//       fill_lcd_screen(RED, LAYER1);
//       merge_layers();
//       EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "my_pattern"));
//   }
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform_types.h"
#include "unit_root_fixture.h"

// Takes the screenshot of root exactly as `unitsim screenshot` does, into
// BUILD_DIR/screenshots/NAME.actual.png, and compares it pixel for pixel with
// SOURCE_DIR/tests/reference/NAME.png. On a match the actual file is removed;
// on a mismatch it stays, and the message names both files, the number of
// differing pixels and the first of them. With UPDATE_REFERENCE=1 in the
// environment the reference is rewritten from the screenshot instead.
::testing::AssertionResult ScreenshotMatchesReference(const std::string &root, const std::string &name);

// The buffer root shows (the stand-in's last pan), as the screenshot reads it.
std::vector<U16> ShownPixels(const std::string &root, U32 *pWidth = nullptr, U32 *pHeight = nullptr);

// A laid-out root with "vsync_hz 0" (no wait: tests run frames back to back),
// UNIT_ROOT set to it, and lcd_init done; lcd_deinit at the end. The tracker
// and the element registry start empty, the overlay at height 0.
class LcdScreenTest : public ::testing::Test {
  protected:
    UnitRootDir root;
    void SetUp() override;
    void TearDown() override;
};

// Empties the three dirty-rectangle lists and the element registry and sets
// the key-bar overlay to 0, leaving the tracker on the list of the buffer
// lcd_buffer() gives.
void GfxCoreResetState(void);
