// The running unit with `unitsim ioboard` on its serial port 2, as
// ./run.sh runs them, and the tool's own help and errors.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "running_unit_fixture.h"

namespace {

class IoboardUnit : public RunningUnitTest {};

// The order matters: the firmware image is written first, then the simulated board opens its port,
// and only then does the unit start and look for both.
TEST_F(IoboardUnit, UnitStartsTheBoardAndSetsRelayOutputs1OffAnd2On)
{
    std::string out;
    // The image holds v12, the same version the board reports below, and the test expects no
    // flashing.
    ASSERT_EQ(RunUnitsim({"ioboard", "--image", root.File("/app/bin/ioboard0.bin")}, &out), 0);
    EXPECT_NE(out.find("application v12"), std::string::npos) << out;
    UnitProcess sim;
    ASSERT_TRUE(sim.Start({UNITSIM_BIN, "ioboard", root.Path()}, {}));
    // The link must exist before the unit starts, or its probe finds no port to open, as in the
    // test without a board.
    ASSERT_TRUE(sim.WaitForOutput("/dev/ttySP2 -> /dev/pts/", 3000)) << sim.Err();

    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(unit.WaitForOutput("I/O Board: Update Check - Bootloader v3, Application v12\n", 10000))
        << unit.Out();
    ASSERT_TRUE(unit.WaitForOutput("I/O Board: Init - Bootloader v3, Application v12, Hardware 0x21\n", 5000));
    // the 5 ms task: output 1 off, output 2 on
    ASSERT_TRUE(sim.WaitForOutput("ioboard: relay output 1 off\nioboard: relay output 2 on\n", 5000)) << sim.Out();
    ASSERT_TRUE(sim.WaitForOutput("ioboard: third connector mode 1\n", 5000));
    // The absence checks come after the waits, when the start-up messages are already in the
    // output; earlier they would pass on an empty text.
    EXPECT_EQ(sim.Out().find("relay output 1 on"), std::string::npos) << sim.Out();
    EXPECT_EQ(unit.Out().find("Flashing"), std::string::npos);
    EXPECT_EQ(unit.Out().find("Timeout"), std::string::npos);
    // The unit stops first, so it does not lose its board while still running. The simulator runs
    // on until SIGTERM and must then leave with status 0.
    Stop(unit);
    sim.Signal(SIGTERM);
    ASSERT_TRUE(sim.WaitExit(3000));
    EXPECT_EQ(sim.ExitCode(), 0);
    EXPECT_FALSE(root.Exists("/dev/ttySP2"));  // its link goes with it
    // Unlike the link, the board's flash file outlives the simulator.
    EXPECT_TRUE(root.Exists("/run/ioboard-flash.bin"));
}

// The unit's own lines, then how to give it a board on a PC.
TEST_F(IoboardUnit, WithoutABoardTheUnitRunsOnAndSaysHowToGiveItOne)
{
    UnitProcess unit = StartDashboard();
    ASSERT_TRUE(unit.WaitForOutput("I/O Board: Probe failed to open UART port! (No such file or directory)\n"
                                   "I/O Board hardware not found!\n"
                                   "I/O Board: on a PC the board is a simulator: start it with unitsim ioboard " +
                                       root.Path() + " (./run.sh does), then the unit again\n",
                                   10000))
        << unit.Out();
    // Finding no board must not keep the unit from finishing its start.
    ASSERT_TRUE(WaitStarted(unit));
    Stop(unit);
}

// Status 0 is for help, 2 for a command line that is wrong in itself, and 1 for a well-formed one
// whose root or output path cannot be used. 256 is the first number past the accepted range.
TEST_F(IoboardUnit, HelpAndErrors)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *text;  // in stdout for status 0, else in stderr
    } cases[] = {
        {{"ioboard", "--help"}, 0, "usage: unitsim ioboard ROOT"},
        {{"ioboard", "-h"}, 0, "--bad-checksums"},
        {{"ioboard"}, 2, "no unit root given"},
        {{"ioboard", "--bogus"}, 2, "unknown option '--bogus'"},
        {{"ioboard", "/nonexistent/root"}, 1, "no unit root at /nonexistent/root"},
        {{"ioboard", "--app-version", "256", "x"}, 2, "--app-version needs a number from 0 to 255"},
        {{"ioboard", "--late"}, 2, "--late needs a whole number"},
        {{"ioboard", "--image", "/nonexistent/dir/f.bin"}, 1, "cannot write /nonexistent/dir/f.bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> argv = {UNITSIM_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        UnitProcess p;
        ASSERT_TRUE(p.Start(argv, {}));
        // A case that started a simulator instead of refusing would not exit, and fails here after
        // 3 seconds.
        ASSERT_TRUE(p.WaitExit(3000));
        EXPECT_EQ(p.ExitCode(), c.status);
        const std::string &where = c.status == 0 ? p.Out() : p.Err();
        EXPECT_NE(where.find(c.text), std::string::npos) << where;
        // The size is tested before args[1] is read, because the case without a root also ends in
        // status 2 and has a single argument.
        if (c.status == 2 && c.args.size() > 1 && c.args[1] == "--bogus") {
            EXPECT_NE(p.Err().find("usage: unitsim ioboard"), std::string::npos);
        }
    }
}

}  // namespace
