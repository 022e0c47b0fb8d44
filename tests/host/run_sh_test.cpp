// ./run.sh as a user runs it, on a unit root and a hub port of the test's
// own: --seconds leaves nothing running, whether the time runs out, the
// unit stops first or run.sh is stopped; a second run.sh on a running
// unit's root is refused with its pid; `unitsim ecu` warns of run.sh's own
// simulator; --help is the script's head comment.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "run_sh_fixture.h"

namespace {

class RunSh : public RunShTest {};

}  // namespace

TEST_F(RunSh, SecondsStopsTheUnitAndLeavesNothingRunning)
{
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {"--seconds", "2"}));
    ASSERT_TRUE(run.WaitExit(RUN_SH_START_MS)) << run.Out() << run.Err();
    EXPECT_EQ(run.ExitCode(), 0) << run.Err();
    EXPECT_NE(run.Out().find("Shutdown...\n"), std::string::npos) << run.Out();
    EXPECT_NE(run.Out().find("unit stopped (exit status 0)\n"), std::string::npos) << run.Out();
    EXPECT_TRUE(NothingLeft());
}

TEST_F(RunSh, ASecondRunOnTheRootIsRefusedAndTheSimulatorWarnsOfTheFirst)
{
    UnitProcess first;
    ASSERT_TRUE(StartRunSh(&first, {"--seconds", "120"}));
    const pid_t unit = UnitPid(first);
    ASSERT_GT(unit, 0) << first.Out() << first.Err();
    EXPECT_NE(RunShReadFile("/proc/" + std::to_string(unit) + "/cmdline").find("dashboard"), std::string::npos);

    UnitProcess second;
    ASSERT_TRUE(StartRunSh(&second, {}));
    ASSERT_TRUE(second.WaitExit(RUN_SH_START_MS));
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_NE(second.Err().find("run.sh: a unit runs on " + RootPath() + " already (pid " +
                                std::to_string(unit) + ")"),
              std::string::npos)
        << second.Err();
    EXPECT_EQ(second.Out().find("Unit root:"), std::string::npos) << "nothing started:\n" << second.Out();

    // run.sh's own simulator is on the hub: a second one says so
    UnitProcess ecu;
    ASSERT_TRUE(ecu.Start({UNITSIM_BIN, "ecu", "-t", "1"}, m_env));
    ASSERT_TRUE(ecu.WaitExit(10000));
    EXPECT_EQ(ecu.ExitCode(), 0) << ecu.Err();
    EXPECT_NE(ecu.Err().find("unitsim ecu: warning: another engine simulator already sends"), std::string::npos)
        << ecu.Err();
    EXPECT_NE(ecu.Err().find("./run.sh --no-ecu"), std::string::npos) << ecu.Err();

    // the unit stops before its time: nothing waits for the time
    kill(unit, SIGTERM);
    ASSERT_TRUE(first.WaitExit(10000));
    EXPECT_EQ(first.ExitCode(), 0) << first.Err();
    EXPECT_TRUE(NothingLeft());
}

TEST_F(RunSh, SigtermStopsTheUnitAndLeavesNothingRunning)
{
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {"--seconds", "120"}));
    ASSERT_GT(UnitPid(run), 0) << run.Out() << run.Err();
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.WaitExit(10000));
    EXPECT_EQ(run.ExitCode(), 0) << run.Err();
    EXPECT_NE(run.Out().find("unit stopped (exit status 0)\n"), std::string::npos) << run.Out();
    EXPECT_TRUE(NothingLeft());
}

TEST_F(RunSh, HelpIsTheHeadCommentAndBadArgumentsAreRefused)
{
    UnitProcess help;
    ASSERT_TRUE(StartRunSh(&help, {"--help"}));
    ASSERT_TRUE(help.WaitExit(5000));
    EXPECT_EQ(help.ExitCode(), 0);
    const std::string out = help.Out();
    EXPECT_EQ(out.rfind("Builds the program", 0), 0u) << out;
    EXPECT_NE(out.find("./run.sh --seconds N"), std::string::npos) << out;
    EXPECT_EQ(out.find("set -e"), std::string::npos) << out;
    EXPECT_EQ(out.find('#'), std::string::npos) << out;

    const struct {
        std::vector<std::string> args;
        const char *firstLine;
    } refused[] = {
        {{"--seconds"}, "run.sh: --seconds needs a number"},
        {{"--seconds", "0"}, "run.sh: --seconds needs a whole number above 0, not '0'"},
        {{"--seconds", "2s"}, "run.sh: --seconds needs a whole number above 0, not '2s'"},
        {{"--bogus"}, "run.sh: unknown argument '--bogus' (try --help)"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.firstLine);
        UnitProcess run;
        ASSERT_TRUE(StartRunSh(&run, c.args));
        ASSERT_TRUE(run.WaitExit(5000));
        EXPECT_EQ(run.ExitCode(), 2);
        EXPECT_EQ(run.Err().substr(0, run.Err().find('\n')), c.firstLine);
        EXPECT_EQ(run.Out(), "");
    }
}
