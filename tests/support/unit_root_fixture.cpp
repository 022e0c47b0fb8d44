// Temporary unit roots and child processes for the tests.
#include "unit_root_fixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/layer/unit_root_layout.h"

extern char **environ;

namespace {

// A unit started by a test must not join a bus of the developer's own
// (./run.sh's hub and engine simulator at the default address): without a
// hub of the test's own, its ports find nobody.
const bool m_privateCanServer = [] {
    // The last argument 0 keeps a value the caller has already set. As a static initializer this
    // runs before main, hence before the tests.
    setenv("UNIT_CAN_SERVER", "127.0.0.1:9", 0);
    return true;
}();

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds and never goes negative, which poll would take as waiting
// without end. With 0.9 ms left the result is 0, and the callers count that as timed out.
int msLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? (int)left : 0;
}

}  // namespace

UnitRootDir::UnitRootDir()
{
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/unit-root-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable copy with its
    // own terminator.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr)
        ADD_FAILURE() << "mkdtemp: " << strerror(errno);
    m_path = buf.data();
    char err[512] = "";
    if (!UnitRootLayout(m_path.c_str(), err, sizeof err))
        ADD_FAILURE() << "unit root layout: " << err;
}

UnitRootDir::~UnitRootDir()
{
    // FTW_DEPTH visits a folder after its contents, as remove only takes empty folders. FTW_PHYS
    // does not follow symbolic links, so a link is removed and its target outside the root stays.
    if (!m_path.empty())
        nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string UnitRootDir::File(const std::string &unitPath) const
{
    // "etc/VERSION" and "/etc/VERSION" name the same file.
    return m_path + (unitPath.empty() || unitPath[0] != '/' ? "/" : "") + unitPath;
}

void UnitRootDir::Write(const std::string &unitPath, const std::string &content, unsigned mode) const
{
    std::string rel = unitPath[0] == '/' ? unitPath.substr(1) : unitPath;
    if (!UnitRootWriteFile(m_path.c_str(), rel.c_str(), content.data(), content.size(), mode))
        ADD_FAILURE() << "cannot write " << File(unitPath);
}

std::string UnitRootDir::ReadAttribute(const std::string &unitPath) const
{
    std::string value = Read(unitPath);
    // Only one line end is taken off; other white space stays part of the value.
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

std::string UnitRootDir::Read(const std::string &unitPath) const
{
    std::string out;
    FILE *f = fopen(File(unitPath).c_str(), "rb");
    if (f == nullptr)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

void UnitRootDir::Remove(const std::string &unitPath) const
{
    remove(File(unitPath).c_str());
}

bool UnitRootDir::Exists(const std::string &unitPath) const
{
    struct stat st;
    return stat(File(unitPath).c_str(), &st) == 0;
}

UnitProcess::UnitProcess(UnitProcess &&o) noexcept
    : m_pid(o.m_pid), m_outFd(o.m_outFd), m_errFd(o.m_errFd), m_status(o.m_status), m_exited(o.m_exited),
      m_out(std::move(o.m_out)), m_err(std::move(o.m_err))
{
    // The source gives up the child and the pipes, so its destructor neither kills nor closes what
    // now belongs to this object.
    o.m_pid = -1;
    o.m_outFd = o.m_errFd = -1;
}

UnitProcess &UnitProcess::operator=(UnitProcess &&o) noexcept
{
    if (this != &o) {
        // The child held so far is killed and reaped first, else its pid and pipes would be lost.
        release();
        m_pid = o.m_pid;
        m_outFd = o.m_outFd;
        m_errFd = o.m_errFd;
        m_status = o.m_status;
        m_exited = o.m_exited;
        m_out = std::move(o.m_out);
        m_err = std::move(o.m_err);
        o.m_pid = -1;
        o.m_outFd = o.m_errFd = -1;
    }
    return *this;
}

UnitProcess::~UnitProcess()
{
    release();
}

void UnitProcess::release()
{
    // A reaped child is left alone, because the system may have given its pid to another process.
    // After SIGKILL the blocking waitpid is short and leaves no zombie.
    if (m_pid > 0 && !m_exited) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_status, 0);
        m_exited = true;
    }
    if (m_outFd >= 0)
        close(m_outFd);
    if (m_errFd >= 0)
        close(m_errFd);
    m_outFd = m_errFd = -1;
    m_pid = -1;
}

// Reuses the object: an earlier child is killed and its output dropped. True means only that the
// fork worked; a program that cannot be executed shows up later as exit code 127. There is no PATH
// search, so argv[0] must be a path.
bool UnitProcess::Start(const std::vector<std::string> &argv, const std::vector<std::string> &env)
{
    release();
    m_out.clear();
    m_err.clear();
    m_exited = false;
    int out[2], err[2];
    // Close-on-exec keeps these descriptors out of other children, which would otherwise hold the
    // write ends open and delay the end of file. The copies dup2 makes in the child do not carry
    // the flag.
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return false;
    }
    // everything the child needs is made before fork: it only dups and execs
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; e++) {
        std::string s = *e;
        // Names are compared up to and including the '='. For "UNIT_ROOT=/a" that is 10
        // characters, so an inherited "UNIT_ROOT=/b" is dropped and "UNIT_ROOT_X=1" stays.
        bool replaced = false;
        for (const std::string &x : env)
            replaced = replaced || s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        if (!replaced)
            envStrings.push_back(s);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    // These arrays point into envStrings and argvCopy, which must not change from here until the
    // exec.
    std::vector<char *> envp, args;
    for (std::string &s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (std::string &s : argvCopy)
        args.push_back(s.data());
    args.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // A blocked signal stays blocked across execve, so the mask is cleared; otherwise a
        // SIGTERM from Signal might never reach the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    // With its own copies of the write ends open, the parent would never read an end of file.
    close(out[1]);
    close(err[1]);
    m_pid = pid;
    m_outFd = out[0];
    m_errFd = err[0];
    // Lets the read loop in pump stop at an empty pipe instead of blocking there.
    fcntl(m_outFd, F_SETFL, O_NONBLOCK);
    fcntl(m_errFd, F_SETFL, O_NONBLOCK);
    return true;
}

void UnitProcess::pump(int timeoutMs)
{
    if (m_outFd < 0 && m_errFd < 0)
        return;
    // poll skips an entry whose descriptor is -1, so one closed stream does not disturb the other.
    struct pollfd fds[2] = {{m_outFd, POLLIN, 0}, {m_errFd, POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    if (n <= 0)
        return;
    char buf[4096];
    for (int i = 0; i < 2; i++) {
        // A stream closed with nothing left in it may report POLLHUP without POLLIN; the read then
        // returns 0.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
            continue;
        ssize_t r;
        while ((r = read(fds[i].fd, buf, sizeof buf)) > 0)
            (i == 0 ? m_out : m_err).append(buf, (size_t)r);
        if (r == 0) {  // the child closed it: stop polling it
            int &fd = i == 0 ? m_outFd : m_errFd;
            close(fd);
            fd = -1;
        }
    }
}

// Also reaps the child and stores its status, so ExitCode and TermSignal change only after a call
// that comes through here.
bool UnitProcess::Running()
{
    if (m_pid <= 0 || m_exited)
        return false;
    if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
        m_exited = true;
        return false;
    }
    return true;
}

void UnitProcess::Signal(int sig)
{
    if (Running())
        kill(m_pid, sig);
}

// Searches all output since Start, so text printed before the call counts as well.
bool UnitProcess::WaitForOutput(const std::string &text, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_out.find(text) != std::string::npos)
            return true;
        // The child may have printed the text between the last read and its end, so the pipes are
        // read once more before giving up.
        if (!Running()) {
            pump(0);
            return m_out.find(text) != std::string::npos;
        }
        int left = msLeft(deadline);
        if (left == 0)
            return false;
        // Short waits let the loop notice a child that ends without closing its output, for
        // instance when a process it started still holds the pipe. With 7 ms left it waits 7, not
        // 20.
        pump(left < 20 ? left : 20);
    }
}

bool UnitProcess::WaitExit(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
        int left = msLeft(deadline);
        if (left == 0)
            return false;
        // Reading while waiting matters: a child that fills a pipe nobody empties blocks in its
        // write and would never end.
        pump(left < 5 ? left : 5);
    }
    pump(0);
    pump(0);
    return m_exited;
}

int UnitProcess::ExitCode() const
{
    // Also -1 while the child's end has not been noticed, so check WaitExit first.
    return m_exited && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

int UnitProcess::TermSignal() const
{
    return m_exited && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
}

const std::string &UnitProcess::Out()
{
    pump(0);
    return m_out;
}

const std::string &UnitProcess::Err()
{
    pump(0);
    return m_err;
}

UnitProcess UnitRootTest::StartDashboard(const std::vector<std::string> &env)
{
    // through `unitsim start`, which records the boot and becomes the dashboard
    UnitProcess p;
    // EXPECT does not stop the test, so after a failed start the caller gets an object without a
    // process.
    EXPECT_TRUE(p.Start({UNITSIM_BIN, "start", root.Path(), DASHBOARD_BIN}, env));
    return p;
}

// Gives -1 when the tool does not start, is ended by a signal or runs past 10 seconds. A tool
// still running is killed as p goes out of scope, and *out is then left as it was.
int UnitRootTest::RunUnitsim(const std::vector<std::string> &args, std::string *out)
{
    std::vector<std::string> argv = {UNITSIM_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    UnitProcess p;
    if (!p.Start(argv, {}))
        return -1;
    if (!p.WaitExit(10000))
        return -1;
    if (out != nullptr)
        *out = p.Out();
    return p.ExitCode();
}

void UnitRootInProcessTest::SetUp()
{
    // Children started during the test inherit this too, as UnitProcess::Start copies the
    // environment.
    setenv("UNIT_ROOT", root.Path().c_str(), 1);
}

void UnitRootInProcessTest::TearDown()
{
    unsetenv("UNIT_ROOT");
}

std::vector<std::string> PreloadEnv(const std::string &lib)
{
    // Options already set are kept and the new one is joined with a colon: "a=1" becomes
    // "a=1:verify_asan_link_order=0".
    std::string asan = getenv("ASAN_OPTIONS") != nullptr ? getenv("ASAN_OPTIONS") : "";
    asan += std::string(asan.empty() ? "" : ":") + "verify_asan_link_order=0";
    return {"LD_PRELOAD=" + lib, "ASAN_OPTIONS=" + asan};
}
