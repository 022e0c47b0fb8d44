// The unit running as ./run.sh runs it: the dashboard started with
// `unitsim start` on a fresh laid-out unit root (with the layout's
// demonstration XCP secrets file) and a CAN hub of the test's own, and the
// tools run against it.
//
//   class MyRun : public RunningUnitTest {};
//   TEST_F(MyRun, ReadsTheSoftwareId) {
//       UnitProcess unit = StartDashboard();
//       ASSERT_TRUE(WaitStarted(unit));
//       std::string out;
//       ASSERT_TRUE(Xcp({"upload", "0x0BD", "21"}, &out));
//       ...
//       Stop(unit);
//   }
#pragma once

#include <string>
#include <vector>

#include "can_hub_fixture.h"
#include "unit_root_fixture.h"

// How long `Xcp` waits for each answer of the unit.
constexpr int kXcpAnswerMs = 5000;

class RunningUnitTest : public UnitRootTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // `unitsim xcp STEPS...` as the README shows it against ./run.sh's unit
    // (UNIT_ROOT names the root, so unlock takes the unit's own secrets
    // file), each answer waited for kXcpAnswerMs (a unit on a busy machine
    // answers late, not never); its standard output into *out when given.
    // A success when the session ended within timeoutMs with status 0, else
    // a failure that says how it ended and what it printed, for the caller
    // to assert where the session was made.
    ::testing::AssertionResult Xcp(const std::vector<std::string> &steps, std::string *out = nullptr,
                                   int timeoutMs = 30000);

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
