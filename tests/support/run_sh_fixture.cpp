// ./run.sh run by a test (see run_sh_fixture.h).
#include "run_sh_fixture.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

const std::string kRunSh = std::string(SOURCE_DIR) + "/run.sh";

// What ps would say of the processes, for a failure message.
std::string describe(const std::vector<pid_t> &pids)
{
    std::string s;
    for (pid_t pid : pids) {
        // The arguments in cmdline are separated by zero bytes, which become spaces. A process
        // that has ended meanwhile gives an empty text.
        std::string cmd = RunShReadFile("/proc/" + std::to_string(pid) + "/cmdline");
        for (char &c : cmd)
            c = c == '\0' ? ' ' : c;
        s += std::to_string(pid) + ": " + cmd + "\n";
    }
    return s;
}

}  // namespace

// Binds to port 0 of the loopback, so the kernel picks a free port, and returns that in host
// order. The socket stays open in *fd to keep the port from being picked for others; the caller
// closes it. On failure the result and *fd are both -1.
int RunShReservePort(int *fd)
{
    *fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // SO_REUSEADDR has to be set before bind. As this socket never listens, Linux lets a server
    // that sets the option too bind the same port while it is reserved.
    if (*fd < 0 || setsockopt(*fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(*fd, (struct sockaddr *)&addr, sizeof addr) != 0 ||
        getsockname(*fd, (struct sockaddr *)&addr, &len) != 0) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
        return -1;
    }
    return ntohs(addr.sin_port);
}

std::string RunShReadFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void RunShTest::SetUp()
{
    // Checked before anything is reserved: a skip or failure here leaves m_tag empty and both
    // descriptors unset, which TearDown relies on.
    if (access((std::string(SOURCE_DIR) + "/build/dashboard").c_str(), X_OK) != 0) {
        const char *skip = getenv("UNIT_SKIP_SOURCE_TREE_TESTS");
        if (skip != nullptr && std::string(skip) == "1")
            GTEST_SKIP() << "run.sh builds in " SOURCE_DIR "/build, which holds no build yet";
        FAIL() << "run.sh builds in " SOURCE_DIR "/build, which holds no build yet: build it there first "
                  "(./run.sh does), or set UNIT_SKIP_SOURCE_TREE_TESTS=1 to skip the run.sh and README tests";
    }
    const int port = RunShReservePort(&m_reserved[0]);
    const int viewPort = RunShReservePort(&m_reserved[1]);
    ASSERT_GT(port, 0);
    ASSERT_GT(viewPort, 0);
    // Process id and port together tell this test's processes from those of tests running at the
    // same time, for example "RUN_SH_TEST_TAG=1234-40001".
    m_tag = "RUN_SH_TEST_TAG=" + std::to_string(getpid()) + "-" + std::to_string(port);
    m_hubAddress = "127.0.0.1:" + std::to_string(port);
    m_viewAddress = "127.0.0.1:" + std::to_string(viewPort);
    m_env = {"UNIT_ROOT=" + RootPath(), "UNIT_CAN_SERVER=" + m_hubAddress, "UNIT_VIEW_ADDRESS=" + m_viewAddress,
             m_tag};
}

void RunShTest::TearDown()
{
    // Without a tag, Leftovers would search for a lone zero byte, which nearly every environment
    // contains, and processes that have nothing to do with the test would be killed.
    if (!m_tag.empty())
        for (pid_t pid : Leftovers())
            kill(pid, SIGKILL);
    for (int &fd : m_reserved)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

bool RunShTest::StartRunSh(UnitProcess *p, const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {kRunSh};
    argv.insert(argv.end(), args.begin(), args.end());
    // The tag goes along in the environment, which child processes inherit, so Leftovers finds
    // them even when run.sh itself has ended.
    return p->Start(argv, m_env);
}

std::vector<pid_t> RunShTest::Leftovers()
{
    std::vector<pid_t> found;
    DIR *proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    while (struct dirent *e = readdir(proc)) {
        // atoi gives 0 for names that are no process, such as "self" or "meminfo". The test's own
        // process is left out, as TearDown kills what is found.
        const pid_t pid = (pid_t)atoi(e->d_name);
        if (pid <= 0 || pid == getpid())
            continue;
        const std::string env = RunShReadFile("/proc/" + std::to_string(pid) + "/environ");
        // Entries in environ end with a zero byte. Searching with it keeps the tag "1234-4000"
        // from matching "1234-40001". An environment that cannot be read counts as no match.
        if (env.find(m_tag + '\0') != std::string::npos)
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

::testing::AssertionResult RunShTest::NothingLeft()
{
    std::vector<pid_t> left;
    // Processes may need a moment to end: 20 looks 50 ms apart give them about a second, and the
    // last look's finds go into the message.
    for (int i = 0; i < 20; i++) {
        left = Leftovers();
        if (left.empty())
            return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(50ms);
    }
    return ::testing::AssertionFailure() << "left running:\n" << describe(left);
}

pid_t RunShTest::UnitPid(UnitProcess &run)
{
    // The lock file is read only once this line was printed; -1 when it does not come in time.
    if (!run.WaitForOutput("OS Memory:", RUN_SH_START_MS))
        return -1;
    return (pid_t)atoi(RunShReadFile(RootPath() + "/run/unit.lock").c_str());
}
