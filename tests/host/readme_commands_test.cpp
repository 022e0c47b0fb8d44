// The README's commands as a new user runs them: ./run.sh started, then
// every line of every `sh` command block after the set-up one pasted into a
// shell in a folder laid out like a fresh clone (build/ and ./unit-root),
// in the README's order. Each must end by itself with status 0; a line the
// README marks "until Ctrl-C" must still run after a while and end cleanly
// on Ctrl-C (SIGINT to its process group, as a terminal sends it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "run_sh_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kRunsOnFor = 2s;      // an "until Ctrl-C" line before its Ctrl-C
constexpr int kLineEndsWithinMs = 30000;
constexpr int kCtrlCEndsWithinMs = 5000;

// The lines of the README's `sh` blocks but the first (./run.sh, ./test.sh),
// backslash continuations joined, blank lines left out.
std::vector<std::string> readmeCommands()
{
    std::ifstream in(std::string(SOURCE_DIR) + "/README.md");
    std::vector<std::string> commands;
    int block = -1;
    bool inBlock = false;
    std::string pending;
    for (std::string line; std::getline(in, line);) {
        if (!inBlock && line == "```sh") {
            inBlock = true;
            block++;
            continue;
        }
        if (inBlock && line.rfind("```", 0) == 0) {
            inBlock = false;
            continue;
        }
        if (!inBlock || block == 0)
            continue;
        if (!line.empty() && line.back() == '\\') {
            pending += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        line = pending + line;
        pending.clear();
        if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] != '#')
            commands.push_back(line);
    }
    return commands;
}

struct Line {
    pid_t pid = -1;
    int status = 0;
    std::string out;  // standard output and error
};

// Starts the line in `sh -c` in its own process group, in folder cwd.
bool startLine(const std::string &command, const std::string &cwd, const std::vector<std::string> &env,
               const std::string &log, Line *line)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        setpgid(0, 0);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || chdir(cwd.c_str()) != 0)
            _exit(127);
        dup2(fd, 1);
        dup2(fd, 2);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        // a user's shell: no UNIT_ROOT but where a line sets it
        unsetenv("UNIT_ROOT");
        for (const std::string &e : env)
            if (e.rfind("UNIT_ROOT=", 0) != 0)
                putenv(const_cast<char *>(e.c_str()));
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGINT, SIG_DFL);
        execl("/bin/sh", "sh", "-c", command.c_str(), (char *)nullptr);
        _exit(127);
    }
    setpgid(pid, pid);
    line->pid = pid;
    return true;
}

// Waits for the line's end; false at the time-out.
bool waitLine(Line *line, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (waitpid(line->pid, &line->status, WNOHANG) == line->pid)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

class ReadmeCommands : public RunShTest {};

}  // namespace

TEST_F(ReadmeCommands, EveryCommandRunsAsPastedBesideRunSh)
{
    const std::vector<std::string> commands = readmeCommands();
    ASSERT_GE(commands.size(), 20u) << "the README's command blocks";

    // a fresh clone's folder: its build, and the unit root run.sh lays out
    const std::string clone = m_dir.Path();
    ASSERT_EQ(symlink((std::string(SOURCE_DIR) + "/build").c_str(), (clone + "/build").c_str()), 0);
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {}));
    ASSERT_GT(UnitPid(run), 0) << run.Out() << run.Err();
    std::this_thread::sleep_for(2500ms);  // past the splash, the simulator's values in

    int n = 0;
    for (const std::string &command : commands) {
        SCOPED_TRACE(command);
        const std::string log = clone + "/line-" + std::to_string(n++) + ".log";
        Line line;
        ASSERT_TRUE(startLine(command, clone, m_env, log, &line));
        const bool untilCtrlC = command.find("until Ctrl-C") != std::string::npos;
        if (untilCtrlC) {
            std::this_thread::sleep_for(kRunsOnFor);
            const bool ended = waitLine(&line, 0);
            EXPECT_FALSE(ended) << "ended before its Ctrl-C, status " << line.status << ":\n" << RunShReadFile(log);
            if (!ended) {
                kill(-line.pid, SIGINT);
                ASSERT_TRUE(waitLine(&line, kCtrlCEndsWithinMs)) << "Ctrl-C does not stop it";
                const bool clean = (WIFEXITED(line.status) && (WEXITSTATUS(line.status) == 0 || WEXITSTATUS(line.status) == 130)) ||
                                   (WIFSIGNALED(line.status) && WTERMSIG(line.status) == SIGINT);
                EXPECT_TRUE(clean) << "status " << line.status << ":\n" << RunShReadFile(log);
            }
        } else {
            const bool ended = waitLine(&line, kLineEndsWithinMs);
            if (!ended) {
                kill(-line.pid, SIGKILL);
                waitLine(&line, kCtrlCEndsWithinMs);
            }
            EXPECT_TRUE(ended) << "runs on: mark it \"until Ctrl-C\" in the README if it should:\n"
                               << RunShReadFile(log);
            EXPECT_TRUE(WIFEXITED(line.status) && WEXITSTATUS(line.status) == 0)
                << "status " << line.status << ":\n" << RunShReadFile(log);
        }
        kill(-line.pid, SIGKILL);  // anything the line left in its group
    }

    run.Signal(SIGTERM);
    ASSERT_TRUE(run.WaitExit(10000));
    EXPECT_EQ(run.ExitCode(), 0) << run.Err();
    EXPECT_TRUE(NothingLeft());
}
