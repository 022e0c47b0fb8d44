// Runs in-process code of the platform against a fresh unit root: UNIT_ROOT
// points at it for the test's duration.
#pragma once

#include <cstdlib>

#include "unit_root_fixture.h"

class InProcessUnitRoot : public UnitRootTest {
  protected:
    void SetUp() override { setenv("UNIT_ROOT", root.Path().c_str(), 1); }
    void TearDown() override { unsetenv("UNIT_ROOT"); }
};
