// The program's start-up run inside a test, on a fresh unit root: the
// frame's BreltMainInit and BreltMain (devices, graphics, key bar, model
// start-up with its task table), then main-loop passes, key presses and
// timer ticks on the test's thread. The signal thread does not run: a test
// gives the timer ticks itself.
//
//   TEST_F(ModelUnitTest, MenuOpens) {
//       Start();
//       MMIScreenGoto(5);
//       Passes(1);
//       Press(KEYINDEX_4);   // select
//       EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "menu"));
//   }
#pragma once

#include <gtest/gtest.h>

#include "buttonbar.h"
#include "data.h"
#include "unit_root_fixture.h"

// Writes the settings block into the EEPROM image file of a unit root, with
// its CRC word computed, as the settings store would have left it. The file
// is that of the program `app` ("dashboard"), by default this process's.
void ModelWriteSettingsImage(const UnitRootDir &root, const EEVariables_T &block, const char *app = nullptr);

class ModelUnitTest : public ::testing::Test {
  protected:
    UnitRootDir root;

    void SetUp() override;
    void TearDown() override;

    // BreltMainInit, then BreltMain.
    void Start();
    // n main-loop passes (BreltMainLoop; no vertical-sync wait).
    void Passes(int n);
    // The key goes down for a pass, then up for a pass: the menus and the
    // key bar see one press and one release.
    void Press(KEYINDEX_T key);
    // The key's level as the keypad reads it; takes effect with the next pass.
    void SetKey(KEYINDEX_T key, bool down);
    // n ticks of the timer driver, as the signal thread gives them every 10 ms.
    void Ticks(int n);

  private:
    bool m_started = false;
};
