// Crash trace.
//
// After a fault the handler may call only async-signal-safe functions:
// the signal names are formatted and the backtrace machinery is loaded at
// install time; the handler itself writes with write(2).
#include "stacktrace.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <mutex>
#include <unistd.h>

namespace {

constexpr int kMaxFrames = 100;
constexpr std::array<int, 6> kFatalSignals = {SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS};

// "SIGNAL: Segmentation fault(11):\n" per fatal signal; 96 bytes hold the
// longest name of the six with room to spare, longer names are cut.
constexpr size_t kLineSize = 96;
std::array<char[kLineSize], kFatalSignals.size()> m_lines;
std::array<size_t, kFatalSignals.size()> m_lineLengths;

std::atomic<int> m_fatalErrorInProgress{0};
std::once_flag m_prepared;

size_t appendText(char *out, size_t pos, size_t size, const char *text)
{
    while (*text != '\0' && pos + 1 < size)
        out[pos++] = *text++;
    out[pos] = '\0';
    return pos;
}

void prepare(void)
{
    // the first backtrace() loads the unwinder (a dlopen, not allowed later)
    void *frames[2];
    backtrace(frames, 2);
    for (size_t i = 0; i < kFatalSignals.size(); i++) {
        int sig = kFatalSignals[i];
        char number[12];
        int n = 0;
        char digits[12];
        for (int v = sig; v > 0 && n < 11; v /= 10)
            digits[n++] = (char)('0' + v % 10);
        for (int k = 0; k < n; k++)
            number[k] = digits[n - 1 - k];
        number[n] = '\0';
        const char *name = strsignal(sig);
        size_t pos = appendText(m_lines[i], 0, kLineSize, "SIGNAL: ");
        pos = appendText(m_lines[i], pos, kLineSize - 5, name ? name : "Unknown signal");
        pos = appendText(m_lines[i], pos, kLineSize, "(");
        pos = appendText(m_lines[i], pos, kLineSize, number);
        pos = appendText(m_lines[i], pos, kLineSize, "):\n");
        m_lineLengths[i] = pos;
    }
}

void writeAll(const char *p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(STDERR_FILENO, p, n);
        if (w <= 0)
            return;
        p += w;
        n -= (size_t)w;
    }
}

void _sigHandler(int sig)
{
    int saved = errno;
    if (m_fatalErrorInProgress.exchange(1) == 0) {
        void *frames[kMaxFrames];
        int count = backtrace(frames, kMaxFrames);
        for (size_t i = 0; i < kFatalSignals.size(); i++)
            if (kFatalSignals[i] == sig)
                writeAll(m_lines[i], m_lineLengths[i]);
        backtrace_symbols_fd(frames, count, STDERR_FILENO);
    }
    errno = saved;
    // end the process by this very signal
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void StackTraceInstall(void)
{
    std::call_once(m_prepared, prepare);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = _sigHandler;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &sa, nullptr);
}
