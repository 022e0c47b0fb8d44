// Fixture of the touch tests: the frame brought up inside the test on a
// fresh 800x480 touch unit root (`unitsim init --touch`), with tslib's files
// of that root (TSLIB_CONFFILE, TSLIB_CALIBFILE, TSLIB_PLUGINDIR), so
// touch_init (from lcd_init) opens the root's touch panel FIFO through tslib.
// Touches are written into the FIFO as `unitsim touch` writes them.
#pragma once

#include <string>

#include "gfxcore_screen.h"
#include "platform_types.h"
#include "unit_root_fixture.h"

class TouchUnitTest : public UnitRootInProcessTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // count pressed samples at raw (x, y); Release writes one release.
    void Press(S32 x, S32 y, U32 count = 1);
    void Release(S32 x, S32 y);
    // A press of count samples and its release.
    void Tap(S32 x, S32 y, U32 count = 3);
    // One main-loop pass of the frame: screen manager, merge and swap.
    void Pass();
    // The calibration file TSLIB_CALIBFILE names.
    std::string CalibFile() const;
};

struct UnitRawRecord;
// Writes the samples into the root's touch panel in one go.
void TouchWriteSamples(const std::string &root, const UnitRawRecord *samples, size_t count);
