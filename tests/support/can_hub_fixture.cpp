// CAN test support.
#include "can_hub_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

namespace {

// Upper bound on the wait for the hub's first output line, which CanHubStart needs to learn the
// address.
constexpr int kHubStartMs = 5000;
constexpr U32 kOpenTimeoutMs = 2000;

// Starts unitsim; the child is ended with SIGTERM when this process dies,
// so that a crashed test leaves no hub behind.
bool spawn(const std::vector<std::string> &args, int stdoutFd, pid_t *pid)
{
    // The argument array is built before the fork, so the child has only to redirect and exec. Its
    // pointers lead into bin and args, which both outlive the execv call.
    std::vector<char *> argv;
    std::string bin = UNITSIM_BIN;
    argv.push_back(bin.data());
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork, so that the child can tell whether its parent is still the process
    // that started it.
    pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl. If it died between fork and
        // prctl, the child has a new parent by now and has to leave by itself.
        if (getppid() != parent)
            _exit(127);  // the parent is already gone
        // The copy made by dup2 is not close-on-exec, so standard output survives the exec while
        // the original pipe ends are closed by it.
        if (stdoutFd >= 0)
            dup2(stdoutFd, STDOUT_FILENO);
        execv(bin.c_str(), argv.data());
        // A failed exec shows up only as exit status 127: spawn has already returned true in the
        // parent by then.
        _exit(127);
    }
    *pid = child;
    return true;
}

}  // namespace

U64 CanTestNowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (U64)ts.tv_sec * 1000 + (U64)ts.tv_nsec / 1000000;
}

bool StartUnitsim(const std::vector<std::string> &args, CanChild *child)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    bool ok = spawn(args, fds[1], &child->pid);
    // The child must hold the only write end; with this one left open, reading would never reach
    // end of file after the child exits.
    close(fds[1]);
    if (!ok) {
        close(fds[0]);
        child->pid = -1;
        return false;
    }
    child->out = fds[0];
    child->text.clear();
    return true;
}

void ReadChild(CanChild *child, int timeoutMs)
{
    // At most one poll and one read, so a call may return with part of a line. Callers loop until
    // the text holds what they need.
    struct pollfd p = {child->out, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return;
    char buf[4096];
    ssize_t n = read(child->out, buf, sizeof buf);
    if (n > 0)
        child->text.append(buf, (size_t)n);
}

void StopChild(CanChild *child)
{
    if (child->pid > 0) {
        kill(child->pid, SIGTERM);
        waitpid(child->pid, nullptr, 0);
    }
    if (child->out >= 0)
        close(child->out);
    // Resetting both fields makes a second call harmless and keeps a reused pid or descriptor
    // number from being hit.
    child->pid = -1;
    child->out = -1;
}

int RunUnitsim(const std::vector<std::string> &args)
{
    pid_t pid;
    // With -1 for the descriptor, the run prints to this process's own standard output.
    if (!spawn(args, -1, &pid))
        return -1;
    int status;
    // A run ended by a signal has no exit status and counts as -1, as does a failed fork.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool CanHubStart(CanHub *hub, const std::string &address)
{
    CanChild child;
    if (!StartUnitsim({"canhub", address}, &child))
        return false;
    // Stored before the wait, since the failure path below ends the child through CanHubStop,
    // which knows only hub->pid.
    hub->pid = child.pid;
    const char *prefix = "canhub: listening on ";
    U64 deadline = CanTestNowMs() + kHubStartMs;
    while (child.text.find('\n') == std::string::npos && CanTestNowMs() < deadline)
        ReadChild(&child, 100);
    close(child.out);  // nothing else comes on stdout
    size_t at = child.text.find(prefix);
    size_t end = child.text.find('\n');
    if (at != 0 || end == std::string::npos) {
        CanHubStop(hub);
        return false;
    }
    hub->address = child.text.substr(strlen(prefix), end - strlen(prefix));
    setenv(SOCKETCAND_SERVER_ENV, hub->address.c_str(), 1);
    return true;
}

void CanHubStop(CanHub *hub)
{
    if (hub->pid > 0) {
        kill(hub->pid, SIGTERM);
        waitpid(hub->pid, nullptr, 0);
    }
    hub->pid = -1;
}

bool CanClientOpen(CanTestClient *c, const char *bus, bool rawmode)
{
    c->fd = SocketcandOpenBus(bus, rawmode ? TRUE : FALSE, &c->rx, kOpenTimeoutMs);
    return c->fd >= 0;
}

void CanClientClose(CanTestClient *c)
{
    if (c->fd >= 0)
        close(c->fd);
    c->fd = -1;
}

bool CanClientSend(CanTestClient *c, const struct can_frame &cf)
{
    char text[SOCKETCAND_MAX_MESSAGE];
    size_t len = SocketcandFormatSend(text, sizeof text, &cf);
    return len > 0 && SocketcandWriteAll(c->fd, text, len);
}

bool CanClientReceive(CanTestClient *c, SOCKETCAND_MSG_T *msg, int timeoutMs)
{
    U64 deadline = CanTestNowMs() + (U64)timeoutMs;
    for (;;) {
        // One fill can bring several messages, so what is already buffered is used up before
        // waiting again. Frames after the one returned stay in c->rx for the next call.
        while (SocketcandRxNext(&c->rx, msg))
            if (msg->kind == SOCKETCAND_FRAME)
                return true;
        U64 now = CanTestNowMs();
        if (now >= deadline)
            return false;
        // Only the time left is waited for, so skipped messages do not extend the time-out. EAGAIN
        // and EINTR go round again to the deadline check; end of stream and other errors give up.
        ssize_t n = SocketcandRxFill(c->fd, &c->rx, (int)(deadline - now));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return false;
    }
}

struct can_frame CanFrame(canid_t id, std::initializer_list<U8> data)
{
    struct can_frame cf = {};
    cf.can_id = id;
    for (U8 b : data) {
        // A remote frame carries no data, but its values are still counted: CAN_RTR_FLAG with {0,
        // 0, 0} gives a DLC of 3 and no stored bytes.
        if (cf.can_dlc < CAN_MAX_DLEN && !(id & CAN_RTR_FLAG))
            cf.data[cf.can_dlc] = b;
        cf.can_dlc++;
    }
    return cf;
}

std::vector<DumpedFrame> DumpedFrames(const std::string &log, const char *id)
{
    // The '#' belongs to the prefix, so that "131" matches only the whole identifier.
    const std::string prefix = std::string(id) + "#";
    std::vector<DumpedFrame> frames;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        double t = 0;
        char bus[8] = {}, rest[64] = {};
        // "(12.500000) can0 131#0102" gives 12.5, "can0" and "131#0102", hence data "0102" for id
        // "131". Lines without all three fields are skipped, and the widths leave room for the
        // final NUL.
        if (sscanf(line.c_str(), "(%lf) %7s %63s", &t, bus, rest) != 3)
            continue;
        const std::string frame = rest;
        if (std::string(bus) == "can0" && frame.rfind(prefix, 0) == 0)
            frames.push_back({t, frame.substr(prefix.size())});
    }
    return frames;
}
