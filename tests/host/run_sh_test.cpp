// ./run.sh as a user runs it, on a unit root and hub and view ports of the
// test's own: --seconds leaves nothing running, whether the time runs out,
// the unit stops first or run.sh is stopped; a second run.sh on a running
// unit's root, or on its view port or the default hub port, is refused with
// what holds them; `unitsim ecu` warns of run.sh's own simulator; the hints
// act on the root and hub of the run as pasted; a stick stays in over a
// restart; stopped with Ctrl-C pressed again and again it ends after all it
// started and starts again at once; a helper that does not end on SIGTERM
// is killed and named; a firmware file of the root stays;
// --help is the script's head comment; run.sh builds what the README uses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_sh_fixture.h"

namespace {

using namespace std::chrono_literals;

class RunSh : public RunShTest {
  protected:
    // A shell line run in the source folder as pasted into a user's shell
    // (no UNIT_ROOT, no UNIT_CAN_SERVER but where the line sets them).
    int Paste(const std::string &line, std::string *out)
    {
        UnitProcess p;
        if (!p.Start({"/usr/bin/env", "-u", "UNIT_ROOT", "-u", "UNIT_CAN_SERVER", "/bin/sh", "-c",
                      "cd \"$0\" && " + line, SOURCE_DIR},
                     {m_tag}) ||
            !p.WaitExit(30000))
            return -1;
        *out = p.Out() + p.Err();
        return p.ExitCode();
    }
    // run.sh with the test's environment but for `drop` ("NAME=") entries.
    bool StartRunShWithout(UnitProcess *p, const std::string &drop, const std::vector<std::string> &args)
    {
        std::vector<std::string> env, argv = {"/usr/bin/env", "-u", drop.substr(0, drop.size() - 1)};
        for (const std::string &e : m_env)
            if (e.rfind(drop, 0) != 0)
                env.push_back(e);
        argv.push_back(std::string(SOURCE_DIR) + "/run.sh");
        argv.insert(argv.end(), args.begin(), args.end());
        return p->Start(argv, env);
    }
    bool WaitGone(const std::string &path, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs && access(path.c_str(), F_OK) == 0; waited += 10)
            std::this_thread::sleep_for(10ms);
        return access(path.c_str(), F_OK) != 0;
    }
};

std::string lastLine(const std::string &text)
{
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return "";
    const size_t newline = text.rfind('\n', end);
    const size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end - start + 1);
}

// The command of the hint line that starts with `start` (after its two
// blanks), up to the blanks before what it does.
std::string hint(const std::string &out, const std::string &start)
{
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  " + start, 0) != 0)
            continue;
        line = line.substr(2);
        const size_t gap = line.find("  ");
        return gap == std::string::npos ? line : line.substr(0, gap);
    }
    return "";
}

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

// The kill -TERM of the last hint names run.sh, and stops the unit.
TEST_F(RunSh, SigtermStopsTheUnitAndLeavesNothingRunning)
{
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {"--seconds", "120"}));
    ASSERT_GT(UnitPid(run), 0) << run.Out() << run.Err();
    const std::string stop = "Stop: Ctrl-C here, or kill -TERM " + std::to_string(run.Pid()) + "\n";
    EXPECT_NE(run.Out().find(stop), std::string::npos) << run.Out();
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
        {{"--seconds", "00"}, "run.sh: --seconds needs a whole number above 0, not '00'"},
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

TEST_F(RunSh, HintsActOnTheRootAndTheHubOfTheRunAsPasted)
{
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {"--seconds", "120"}));
    ASSERT_GT(UnitPid(run), 0) << run.Out() << run.Err();
    const std::string out = run.Out();
    const std::string hub = "UNIT_CAN_SERVER=" + m_hubAddress + " ";
    EXPECT_NE(out.find("Live view: http://" + m_viewAddress + "/"), std::string::npos) << out;

    const struct {
        std::string start;  // of the hint line
        std::string says;   // in what the pasted command prints
    } hints[] = {
        {"build/unitsim watchdog " + RootPath(), "timeout: "},
        {hub + "build/unitsim cansend can0 ", ""},
        {"UNIT_ROOT=" + RootPath() + " " + hub + "build/unitsim xcp unlock cal", "unlocked cal"},
    };
    for (const auto &h : hints) {
        SCOPED_TRACE(h.start);
        const std::string command = hint(out, h.start);
        ASSERT_NE(command, "") << out;
        std::string said;
        EXPECT_EQ(Paste(command, &said), 0) << said;
        EXPECT_NE(said.find(h.says), std::string::npos) << said;
    }
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.WaitExit(10000));
    EXPECT_TRUE(NothingLeft());
}

TEST_F(RunSh, ASecondRunOnTheSamePortsIsRefusedUnlessItJoinsTheHub)
{
    UnitProcess first;
    ASSERT_TRUE(StartRunSh(&first, {"--seconds", "120"}));
    ASSERT_GT(UnitPid(first), 0) << first.Out() << first.Err();

    // another root, the same view address: refused before anything shows
    const std::string other = "UNIT_ROOT=" + m_dir.Path() + "/unit-root-b";
    m_env[0] = other;
    UnitProcess second;
    ASSERT_TRUE(StartRunSh(&second, {}));
    ASSERT_TRUE(second.WaitExit(RUN_SH_START_MS));
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_NE(second.Err().find("run.sh: the live view's address " + m_viewAddress + " is taken (pid "),
              std::string::npos)
        << second.Err();
    EXPECT_NE(second.Err().find("unitsim view " + RootPath() + " " + m_viewAddress + ")"), std::string::npos)
        << second.Err();
    EXPECT_EQ(second.Out().find("Live view:"), std::string::npos) << second.Out();
    EXPECT_EQ(second.Out().find("Unit root:"), std::string::npos) << second.Out();

    // without a view, the hub UNIT_CAN_SERVER names is joined on purpose
    UnitProcess joined;
    ASSERT_TRUE(StartRunSh(&joined, {"--no-view", "--no-ecu", "--seconds", "1"}));
    ASSERT_TRUE(joined.WaitExit(RUN_SH_START_MS));
    EXPECT_EQ(joined.ExitCode(), 0) << joined.Err();
    EXPECT_NE(joined.Out().find("CAN: the unit's ports are clients of the hub at " + m_hubAddress +
                                "\n  (one that listened there already: this unit joined it)"),
              std::string::npos)
        << joined.Out();

    first.Signal(SIGTERM);
    ASSERT_TRUE(first.WaitExit(10000));
    EXPECT_EQ(first.ExitCode(), 0);
    EXPECT_TRUE(NothingLeft());
}

TEST_F(RunSh, TheDefaultHubAddressTakenIsRefused)
{
    // what holds it: this test when the address is free now, else whatever
    // holds it
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(29536);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool held = bind(fd, (struct sockaddr *)&addr, sizeof addr) == 0 && listen(fd, 1) == 0;

    UnitProcess run;
    ASSERT_TRUE(StartRunShWithout(&run, "UNIT_CAN_SERVER=", {"--no-view", "--seconds", "5"}));
    ASSERT_TRUE(run.WaitExit(RUN_SH_START_MS));
    close(fd);
    EXPECT_EQ(run.ExitCode(), 1) << run.Out();
    const std::string taken = "run.sh: the CAN hub's address 127.0.0.1:29536 is taken";
    EXPECT_EQ(run.Err().rfind(held ? taken + " (pid " + std::to_string(getpid()) + ": " : taken, 0), 0u)
        << run.Err();
    EXPECT_NE(run.Err().find("set UNIT_CAN_SERVER=HOST:PORT"), std::string::npos) << run.Err();
    EXPECT_EQ(run.Out().find("Unit root:"), std::string::npos) << run.Out();
    EXPECT_TRUE(NothingLeft());
}

TEST_F(RunSh, AStickThatIsInStaysInOverARestart)
{
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {"--seconds", "120"}));
    ASSERT_GT(UnitPid(run), 0) << run.Out() << run.Err();
    UnitProcess insert;
    ASSERT_TRUE(insert.Start({UNITSIM_BIN, "usb", RootPath(), "insert"}, m_env));
    ASSERT_TRUE(insert.WaitExit(10000));
    ASSERT_EQ(insert.ExitCode(), 0) << insert.Err();
    EXPECT_TRUE(WaitGone(RootPath() + "/media/usbinfo.txt", 5000)) << "the unit took the report";

    run.Signal(SIGINT);  // Ctrl-C
    ASSERT_TRUE(run.WaitExit(10000));
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(lastLine(run.Out()),
              "unit stopped (exit status 0); the USB stick disk_sda1 stays in (build/unitsim usb " + RootPath() +
                  " remove pulls it)");

    // the next run's unit finds it
    UnitProcess next;
    ASSERT_TRUE(StartRunSh(&next, {"--seconds", "120"}));
    const pid_t unit = UnitPid(next);
    ASSERT_GT(unit, 0) << next.Out() << next.Err();
    EXPECT_NE(RunShReadFile(RootPath() + "/run/usb-service.log").find("reported again to unit " + std::to_string(unit)),
              std::string::npos)
        << RunShReadFile(RootPath() + "/run/usb-service.log");
    EXPECT_TRUE(WaitGone(RootPath() + "/media/usbinfo.txt", 5000)) << "the unit took the report";

    UnitProcess remove;
    ASSERT_TRUE(remove.Start({UNITSIM_BIN, "usb", RootPath(), "remove"}, m_env));
    ASSERT_TRUE(remove.WaitExit(10000));
    EXPECT_EQ(remove.ExitCode(), 0) << remove.Err();
    next.Signal(SIGTERM);
    ASSERT_TRUE(next.WaitExit(10000));
    EXPECT_EQ(lastLine(next.Out()), "unit stopped (exit status 0)");
    EXPECT_TRUE(NothingLeft());
}

// Stopped with Ctrl-C pressed again and again while it stops, run.sh ends
// only after every process it started, and is started again at once.
TEST_F(RunSh, StoppedAndStartedAgainAtOnceItIsNeverRefused)
{
    for (int round = 0; round < 5; round++) {
        SCOPED_TRACE("run " + std::to_string(round + 1));
        UnitProcess run;
        ASSERT_TRUE(StartRunSh(&run, {"--seconds", "120"}));
        ASSERT_GT(UnitPid(run), 0) << run.Out() << run.Err();
        ASSERT_NE(run.Out().find("Live view: http://" + m_viewAddress + "/"), std::string::npos) << run.Out();
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!run.WaitExit(2) && std::chrono::steady_clock::now() < deadline)
            run.Signal(SIGINT);
        ASSERT_TRUE(run.WaitExit(0)) << "still running 20 s after the first Ctrl-C";
        EXPECT_NE(run.Out().find("unit stopped (exit status "), std::string::npos) << run.Out() << run.Err();
        std::string left;  // at once, not a moment later
        for (pid_t pid : Leftovers()) {
            std::string cmd = RunShReadFile("/proc/" + std::to_string(pid) + "/cmdline");
            std::replace(cmd.begin(), cmd.end(), '\0', ' ');
            left += "\n  " + std::to_string(pid) + ": " + cmd;
        }
        EXPECT_EQ(left, "") << "run.sh ended before these";
    }
}

// The stick's name is read from the service's record whole, blanks at its
// ends included.
TEST_F(RunSh, AStickNamedWithBlanksIsNamedWholeWhenItStaysIn)
{
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {"--seconds", "120"}));
    ASSERT_GT(UnitPid(run), 0) << run.Out() << run.Err();
    UnitProcess insert;
    ASSERT_TRUE(insert.Start({UNITSIM_BIN, "usb", RootPath(), "insert", " a  b "}, m_env));
    ASSERT_TRUE(insert.WaitExit(10000));
    ASSERT_EQ(insert.ExitCode(), 0) << insert.Err();
    EXPECT_TRUE(WaitGone(RootPath() + "/media/usbinfo.txt", 5000)) << "the unit took the report";

    run.Signal(SIGTERM);
    ASSERT_TRUE(run.WaitExit(10000));
    EXPECT_EQ(lastLine(run.Out()), "unit stopped (exit status 0); the USB stick  a  b  stays in (build/unitsim usb " +
                                       RootPath() + " remove pulls it)");
    UnitProcess remove;
    ASSERT_TRUE(remove.Start({UNITSIM_BIN, "usb", RootPath(), "remove"}, m_env));
    ASSERT_TRUE(remove.WaitExit(10000));
    EXPECT_EQ(remove.ExitCode(), 0) << remove.Err();
    EXPECT_TRUE(NothingLeft());
}

// A firmware file in the root is the one the unit updates its board from:
// run.sh lays one only where there is none.
TEST_F(RunSh, KeepsTheBoardsFirmwareFileOfTheRoot)
{
    UnitProcess prepare;
    const std::string layOut =
        "\"$0\" init \"$1\" && \"$0\" ioboard --image \"$1/app/bin/ioboard0.bin\" --app-version 13";
    ASSERT_TRUE(prepare.Start({"/bin/sh", "-c", layOut, UNITSIM_BIN, RootPath()}, {}));
    ASSERT_TRUE(prepare.WaitExit(10000));
    ASSERT_EQ(prepare.ExitCode(), 0) << prepare.Err();
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {"--seconds", "120"}));
    EXPECT_TRUE(run.WaitForOutput("I/O Board: Update Check - Bootloader v3, Application v12\n"
                                  "I/O Board: Flashing new Application v13...\n",
                                  RUN_SH_START_MS))
        << run.Out();
    run.Signal(SIGTERM);  // mid-update: the unit stops all the same
    ASSERT_TRUE(run.WaitExit(10000));
    EXPECT_EQ(run.ExitCode(), 0) << run.Err();
    EXPECT_TRUE(NothingLeft());
}

// A helper that does not end on SIGTERM (the live view, stopped here) is
// killed after its few seconds and named; run.sh ends all the same.
TEST_F(RunSh, AHelperThatDoesNotEndOnSigtermIsKilledAndNamed)
{
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {"--seconds", "120"}));
    ASSERT_GT(UnitPid(run), 0) << run.Out() << run.Err();
    pid_t viewPid = -1;
    for (pid_t pid : Leftovers()) {
        const std::string cmd = RunShReadFile("/proc/" + std::to_string(pid) + "/cmdline");
        if (cmd.find(std::string("unitsim") + '\0' + "view" + '\0') != std::string::npos)
            viewPid = pid;
    }
    ASSERT_GT(viewPid, 0) << "no live view among run.sh's processes";
    ASSERT_EQ(kill(viewPid, SIGSTOP), 0);
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.WaitExit(30000)) << "run.sh still runs 30 s after its SIGTERM:\n" << run.Err();
    EXPECT_EQ(run.ExitCode(), 0) << run.Err();
    EXPECT_NE(run.Err().find("run.sh: the live view (unitsim view) (pid " + std::to_string(viewPid) +
                             ") did not end within 5 s of SIGTERM: killed\n"),
              std::string::npos)
        << run.Err();
    EXPECT_EQ(run.Err().find("did not end"), run.Err().rfind("did not end")) << "only the view is named";
    EXPECT_NE(run.Out().find("unit stopped (exit status 0)\n"), std::string::npos) << run.Out();
    EXPECT_TRUE(NothingLeft());
}

// Every file under build/ that the README names is made by a target that
// run.sh builds (the tests' programs are left to ./test.sh).
TEST(RunShBuild, BuildsWhatTheReadmeNames)
{
    const std::map<std::string, std::string> madeBy = {
        {"dashboard", "dashboard"},          {"unitsim", "unitsim"},
        {"touch_demo", "touch_demo"},        {"dashboard.dbc", "tool_descriptions"},
        {"dashboard.a2l", "tool_descriptions"},
    };
    std::set<std::string> built;
    std::ifstream script(std::string(SOURCE_DIR) + "/run.sh");
    for (std::string line; std::getline(script, line);) {
        if (line.rfind("ninja -C build ", 0) != 0)
            continue;
        std::istringstream words(line.substr(15));
        for (std::string w; words >> w;)
            built.insert(w);
    }
    ASSERT_FALSE(built.empty()) << "no ninja -C build line in run.sh";

    std::ifstream readme(std::string(SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    const std::string all = text.str();
    const std::regex file("build/([A-Za-z0-9_.]+)(/?)");
    std::set<std::string> named = {"dashboard"};
    for (std::sregex_iterator m(all.begin(), all.end(), file), end; m != end; ++m) {
        std::string name = (*m)[1].str();
        while (!name.empty() && name.back() == '.')  // the end of a sentence
            name.pop_back();
        if ((*m)[2].str().empty() && !name.empty())  // not a folder such as build/tests/
            named.insert(name);
    }
    for (const std::string &name : named) {
        SCOPED_TRACE("build/" + name);
        const auto target = madeBy.find(name);
        ASSERT_NE(target, madeBy.end()) << "the README names it: what makes it?";
        EXPECT_EQ(built.count(target->second), 1u) << "run.sh does not build " << target->second;
    }
}
