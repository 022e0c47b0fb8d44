// The unit running as ./run.sh runs it: the dashboard started with
// `unitsim start` on a fresh laid-out unit root (with the layout's
// demonstration XCP secrets file) and a CAN hub of the test's own, and the
// tools run against it.
//
//   class MyRun : public RunningUnitTest {};
//   TEST_F(MyRun, ReadsTheSoftwareId) {
//       UnitProcess unit = StartDashboard();
//       ASSERT_TRUE(WaitStarted(unit));
//       const std::string out = Xcp({"upload", "0x0BD", "21"});
//       ...
//       Stop(unit);
//   }
#pragma once

#include <string>
#include <vector>

#include "can_hub_fixture.h"
#include "unit_root_fixture.h"

class RunningUnitTest : public UnitRootTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // `unitsim xcp STEPS...` as the README shows it against ./run.sh's unit
    // (UNIT_ROOT names the root, so unlock takes the unit's own secrets
    // file); its standard output. Its exit status 0 is checked unless
    // `status` is given, which then receives it.
    std::string Xcp(const std::vector<std::string> &steps, int timeoutMs = 10000, int *status = nullptr);

    // The bytes that `unitsim xcp upload ADDR LEN` printed as its dump
    // ("0x0BD: 54 6F ...  |To...|" rows): the first dump starting at addr
    // that holds len bytes; empty when there is none.
    static std::vector<int> UploadedBytes(const std::string &out, unsigned addr, unsigned len);
    // The byte that `unitsim xcp upload ADDR 1` printed ("0x258"), -1 when none.
    static int UploadedByte(const std::string &out, const std::string &addr);

    // Waits until the unit's start-up has come as far as its main loop.
    static bool WaitStarted(UnitProcess &unit);
    // SIGTERM; the unit ends in order with status 0.
    static void Stop(UnitProcess &unit);

    CanHub m_hub;
};
