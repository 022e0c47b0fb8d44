// ./run.sh as a user runs it, on a unit root and a hub port of the test's
// own: --seconds leaves nothing running, whether the time runs out, the
// unit stops first or run.sh is stopped; a second run.sh on a running
// unit's root is refused with its pid; `unitsim ecu` warns of run.sh's own
// simulator; --help is the script's head comment.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "unit_root_fixture.h"

namespace {

using namespace std::chrono_literals;

// run.sh builds first; with the build up to date that is a few seconds
constexpr int kRunShStartMs = 120000;

const std::string kRunSh = std::string(SOURCE_DIR) + "/run.sh";

// A port nothing listens on now.
int freePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, (struct sockaddr *)&addr, sizeof addr) != 0 ||
        getsockname(fd, (struct sockaddr *)&addr, &len) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    close(fd);
    return ntohs(addr.sin_port);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RunSh : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (access((std::string(SOURCE_DIR) + "/build/dashboard").c_str(), X_OK) != 0)
            GTEST_SKIP() << "run.sh builds in " SOURCE_DIR "/build, which holds no build yet";
        const int port = freePort();
        ASSERT_GT(port, 0);
        m_tag = "RUN_SH_TEST_TAG=" + std::to_string(getpid()) + "-" + std::to_string(port);
        m_env = {"UNIT_ROOT=" + m_root.Path() + "/unit-root",
                 "UNIT_CAN_SERVER=127.0.0.1:" + std::to_string(port), m_tag};
    }
    void TearDown() override
    {
        for (pid_t pid : Leftovers())
            kill(pid, SIGKILL);
    }

    bool Start(UnitProcess *p, const std::vector<std::string> &args)
    {
        std::vector<std::string> argv = {kRunSh};
        argv.insert(argv.end(), args.begin(), args.end());
        return p->Start(argv, m_env);
    }

    // The processes that run.sh started and left (they carry the tag in
    // their environment), but the ones the test itself runs.
    std::vector<pid_t> Leftovers()
    {
        std::vector<pid_t> found;
        DIR *proc = opendir("/proc");
        if (proc == nullptr)
            return found;
        while (struct dirent *e = readdir(proc)) {
            const pid_t pid = (pid_t)atoi(e->d_name);
            if (pid <= 0 || pid == getpid())
                continue;
            const std::string env = readFile("/proc/" + std::to_string(pid) + "/environ");
            if (env.find(m_tag + '\0') != std::string::npos)
                found.push_back(pid);
        }
        closedir(proc);
        return found;
    }

    // What ps would say of them, for a failure message.
    std::string Describe(const std::vector<pid_t> &pids)
    {
        std::string s;
        for (pid_t pid : pids) {
            std::string cmd = readFile("/proc/" + std::to_string(pid) + "/cmdline");
            for (char &c : cmd)
                c = c == '\0' ? ' ' : c;
            s += std::to_string(pid) + ": " + cmd + "\n";
        }
        return s;
    }

    // Nothing of run.sh's is left within a second.
    ::testing::AssertionResult NothingLeft()
    {
        std::vector<pid_t> left;
        for (int i = 0; i < 20; i++) {
            left = Leftovers();
            if (left.empty())
                return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(50ms);
        }
        return ::testing::AssertionFailure() << "left running:\n" << Describe(left);
    }

    // The pid that the unit's lock on the root holds, once the unit runs.
    pid_t UnitPid(UnitProcess &run)
    {
        if (!run.WaitForOutput("OS Memory:", kRunShStartMs))
            return -1;
        return (pid_t)atoi(readFile(m_root.Path() + "/unit-root/run/unit.lock").c_str());
    }

    UnitRootDir m_root;  // the unit root is unit-root in it
    std::string m_tag;
    std::vector<std::string> m_env;
};

}  // namespace

TEST_F(RunSh, SecondsStopsTheUnitAndLeavesNothingRunning)
{
    UnitProcess run;
    ASSERT_TRUE(Start(&run, {"--seconds", "2"}));
    ASSERT_TRUE(run.WaitExit(kRunShStartMs)) << run.Out() << run.Err();
    EXPECT_EQ(run.ExitCode(), 0) << run.Err();
    EXPECT_NE(run.Out().find("Shutdown...\n"), std::string::npos) << run.Out();
    EXPECT_NE(run.Out().find("unit stopped (exit status 0)\n"), std::string::npos) << run.Out();
    EXPECT_TRUE(NothingLeft());
}

TEST_F(RunSh, ASecondRunOnTheRootIsRefusedAndTheSimulatorWarnsOfTheFirst)
{
    UnitProcess first;
    ASSERT_TRUE(Start(&first, {"--seconds", "120"}));
    const pid_t unit = UnitPid(first);
    ASSERT_GT(unit, 0) << first.Out() << first.Err();
    EXPECT_NE(readFile("/proc/" + std::to_string(unit) + "/cmdline").find("dashboard"), std::string::npos);

    UnitProcess second;
    ASSERT_TRUE(Start(&second, {}));
    ASSERT_TRUE(second.WaitExit(kRunShStartMs));
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_NE(second.Err().find("run.sh: a unit runs on " + m_root.Path() + "/unit-root already (pid " +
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
    ASSERT_TRUE(Start(&run, {"--seconds", "120"}));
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
    ASSERT_TRUE(Start(&help, {"--help"}));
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
        ASSERT_TRUE(Start(&run, c.args));
        ASSERT_TRUE(run.WaitExit(5000));
        EXPECT_EQ(run.ExitCode(), 2);
        EXPECT_EQ(run.Err().substr(0, run.Err().find('\n')), c.firstLine);
        EXPECT_EQ(run.Out(), "");
    }
}
