// The README's commands as a new user runs them: ./run.sh started, then
// every line of every `sh` command block after the set-up one pasted into a
// shell in a folder laid out like a fresh clone (build/ and ./unit-root),
// in the README's order. Each must end by itself with status 0; a line the
// README marks "until Ctrl-C" must still run after a while and end cleanly
// on Ctrl-C (SIGINT to its process group, as a terminal sends it), given
// at once or, for one also marked "in its own terminal", once the rest of
// its block has run. While such a line runs, the unit of ./run.sh is the
// only XCP slave on its can0: no line puts a second unit on its buses. A
// line whose comment says it shows "TEXT" makes TEXT appear in what the
// lines of its block in their own terminals print.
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

#include "can_hub_fixture.h"
#include "run_sh_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kRunsOnFor = 2s;      // an "until Ctrl-C" line before its Ctrl-C
constexpr int kLineEndsWithinMs = 30000;
constexpr int kCtrlCEndsWithinMs = 5000;
constexpr int kShownWithinMs = 10000;

struct Command {
    std::string line;
    int block;  // the README's `sh` blocks, counted from 0
};

// The lines of the README's `sh` blocks but the first (./run.sh, ./test.sh),
// backslash continuations joined, blank lines left out.
std::vector<Command> readmeCommands()
{
    std::ifstream in(std::string(SOURCE_DIR) + "/README.md");
    std::vector<Command> commands;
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
            commands.push_back({line, block});
    }
    return commands;
}

// The texts the line's comment says it shows: `# ...: shows "A" and "B"`.
std::vector<std::string> shownTexts(const std::string &command)
{
    std::vector<std::string> texts;
    const size_t comment = command.find(" # ");
    const size_t shows = command.find("shows \"", comment == std::string::npos ? command.size() : comment);
    if (shows == std::string::npos)
        return texts;
    for (size_t open = command.find('"', shows); open != std::string::npos;) {
        const size_t close = command.find('"', open + 1);
        if (close == std::string::npos)
            break;
        texts.push_back(command.substr(open + 1, close - open - 1));
        open = command.find('"', close + 1);
    }
    return texts;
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

// The XCP slaves that answer a CONNECT on can0 of the hub of this process's
// UNIT_CAN_SERVER within 300 ms; -1 when the bus does not open.
int xcpSlavesOnCan0(void)
{
    CanTestClient c;
    if (!CanClientOpen(&c, "can0"))
        return -1;
    CanClientSend(&c, CanFrame(0x200, {0xFF, 0x00}));
    int answers = 0;
    SOCKETCAND_MSG_T msg;
    const U64 end = CanTestNowMs() + 300;
    for (U64 now = CanTestNowMs(); now < end; now = CanTestNowMs())
        if (CanClientReceive(&c, &msg, (int)(end - now)))
            answers += msg.frame.can_id == 0x300 && msg.frame.data[0] == 0xFF;
    CanClientSend(&c, CanFrame(0x200, {0xFE}));  // DISCONNECT
    CanClientClose(&c);
    return answers;
}

bool isCleanCtrlCEnd(int status)
{
    return (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 130)) ||
           (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
}

class ReadmeCommands : public RunShTest {
  protected:
    // Ctrl-C to a line that is running; it must end cleanly.
    void CtrlC(Line *line, const std::string &log)
    {
        kill(-line->pid, SIGINT);
        ASSERT_TRUE(waitLine(line, kCtrlCEndsWithinMs)) << "Ctrl-C does not stop it";
        EXPECT_TRUE(isCleanCtrlCEnd(line->status)) << "status " << line->status << ":\n" << RunShReadFile(log);
        kill(-line->pid, SIGKILL);  // anything the line left in its group
    }
};

}  // namespace

TEST_F(ReadmeCommands, EveryCommandRunsAsPastedBesideRunSh)
{
    const std::vector<Command> commands = readmeCommands();
    ASSERT_GE(commands.size(), 20u) << "the README's command blocks";

    // a fresh clone's folder: its build, and the unit root run.sh lays out
    const std::string clone = m_dir.Path();
    ASSERT_EQ(symlink((std::string(SOURCE_DIR) + "/build").c_str(), (clone + "/build").c_str()), 0);
    UnitProcess run;
    ASSERT_TRUE(StartRunSh(&run, {}));
    ASSERT_GT(UnitPid(run), 0) << run.Out() << run.Err();
    std::this_thread::sleep_for(2500ms);  // past the splash, the simulator's values in
    setenv("UNIT_CAN_SERVER", m_hubAddress.c_str(), 1);  // run.sh's buses, for the XCP check
    ASSERT_EQ(xcpSlavesOnCan0(), 1) << "the unit of run.sh answers";

    struct Running {
        Line line;
        std::string command, log;
    };
    std::vector<Running> ownTerminals;  // lines running beside the rest of their block
    const auto endOwnTerminals = [&] {
        for (Running &r : ownTerminals) {
            SCOPED_TRACE(r.command);
            CtrlC(&r.line, r.log);
        }
        ownTerminals.clear();
    };
    int n = 0;
    for (size_t i = 0; i < commands.size(); i++) {
        const std::string &command = commands[i].line;
        SCOPED_TRACE(command);
        const std::string log = clone + "/line-" + std::to_string(n++) + ".log";
        Line line;
        ASSERT_TRUE(startLine(command, clone, m_env, log, &line));
        const bool untilCtrlC = command.find("until Ctrl-C") != std::string::npos;
        if (untilCtrlC) {
            std::this_thread::sleep_for(kRunsOnFor);
            const bool ended = waitLine(&line, 0);
            EXPECT_FALSE(ended) << "ended before its Ctrl-C, status " << line.status << ":\n" << RunShReadFile(log);
            EXPECT_EQ(xcpSlavesOnCan0(), 1) << "a second unit on the buses of run.sh: give it a hub of its own";
            if (!ended && command.find("in its own terminal") != std::string::npos)
                ownTerminals.push_back({line, command, log});
            else if (!ended)
                CtrlC(&line, log);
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
            kill(-line.pid, SIGKILL);  // anything the line left in its group
            for (const std::string &text : shownTexts(command)) {
                std::string printed;
                for (int waited = 0; waited <= kShownWithinMs; waited += 50) {
                    printed.clear();
                    for (const Running &r : ownTerminals)
                        printed += RunShReadFile(r.log);
                    if (printed.find(text) != std::string::npos)
                        break;
                    std::this_thread::sleep_for(50ms);
                }
                EXPECT_NE(printed.find(text), std::string::npos)
                    << "\"" << text << "\" not shown by the lines in their own terminals:\n" << printed;
            }
        }
        if (i + 1 == commands.size() || commands[i + 1].block != commands[i].block)
            endOwnTerminals();
    }

    run.Signal(SIGTERM);
    ASSERT_TRUE(run.WaitExit(10000));
    EXPECT_EQ(run.ExitCode(), 0) << run.Err();
    EXPECT_TRUE(NothingLeft());
}
