// The crash trace, in child processes that really crash.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "multithread.h"
#include "stacktrace.h"

// outside the anonymous namespace, so the trace can name it
// a real fault, not one the sanitizers catch first
__attribute__((noinline, no_sanitize("address", "undefined"))) void StackTraceTestFaultHere(void);
volatile int *g_stackTraceTestNull = nullptr;
__attribute__((no_sanitize("address", "undefined"))) void StackTraceTestFaultHere(void) { *g_stackTraceTestNull = 1; }
// a frame above the fault: the trace goes on past the faulting function
__attribute__((noinline)) int StackTraceTestCallsTheFault(void);
volatile int g_stackTraceTestAfter = 0;
int StackTraceTestCallsTheFault(void)
{
    StackTraceTestFaultHere();
    return g_stackTraceTestAfter;  // not a tail call: this frame stays
}

namespace {

struct Crash {
    std::string err;
    int status = 0;
};

// Runs fn in a forked child with its stderr captured.
Crash runChild(void (*fn)(void))
{
    Crash c;
    int fds[2];
    if (pipe(fds) != 0)
        return c;
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        fn();
        _exit(0);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        c.err.append(buf, (size_t)n);
    close(fds[0]);
    waitpid(pid, &c.status, 0);
    return c;
}

int countOf(const std::string &s, const std::string &what)
{
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1))
        n++;
    return n;
}

void segfaultChild(void)
{
    StackTraceInstall();
    StackTraceTestCallsTheFault();
}

TEST(StackTrace, SegfaultPrintsOneTraceAndDiesBySigsegv)
{
    Crash c = runChild(segfaultChild);
    ASSERT_TRUE(WIFSIGNALED(c.status)) << c.err;
    EXPECT_EQ(WTERMSIG(c.status), SIGSEGV);
    EXPECT_EQ(c.err.find("SIGNAL: Segmentation fault(11):\n"), 0u) << c.err;
    EXPECT_EQ(countOf(c.err, "SIGNAL:"), 1);
    // the backtrace names the frames (the program links with -rdynamic)
    EXPECT_NE(c.err.find("StackTraceTestFaultHere"), std::string::npos) << c.err;
    EXPECT_NE(c.err.find("StackTraceTestCallsTheFault"), std::string::npos) << c.err;
}

void abortChild(void)
{
    StackTraceInstall();
    abort();
}

TEST(StackTrace, AbortIsTracedToo)
{
    Crash c = runChild(abortChild);
    ASSERT_TRUE(WIFSIGNALED(c.status));
    EXPECT_EQ(WTERMSIG(c.status), SIGABRT);
    EXPECT_EQ(c.err.find("SIGNAL: Aborted(6):\n"), 0u) << c.err;
}

// a thread started through ThreadCreate has the handler too
void *faultInThread(THREADHANDLE_T *, void *)
{
    StackTraceTestFaultHere();
    return nullptr;
}

void threadChild(void)
{
    StackTraceInstall();
    THREADHANDLE_T h = nullptr;
    ThreadCreate(&h, faultInThread, nullptr, 5);
    ThreadJoin(&h);
}

TEST(StackTrace, ThreadFaultIsTraced)
{
    Crash c = runChild(threadChild);
    ASSERT_TRUE(WIFSIGNALED(c.status));
    EXPECT_EQ(WTERMSIG(c.status), SIGSEGV);
    EXPECT_EQ(countOf(c.err, "SIGNAL: Segmentation fault(11):\n"), 1) << c.err;
}

// several threads fault at once: never more than one trace
std::atomic<int> g_ready{0};

void *faultTogether(void *)
{
    g_ready++;
    while (g_ready < 4) {
    }
    StackTraceTestFaultHere();
    return nullptr;
}

void manyFaultsChild(void)
{
    StackTraceInstall();
    pthread_t t[4];
    for (pthread_t &x : t)
        pthread_create(&x, nullptr, faultTogether, nullptr);
    for (pthread_t &x : t)
        pthread_join(x, nullptr);
}

TEST(StackTrace, FurtherFaultsPrintNothingMore)
{
    for (int round = 0; round < 5; round++) {
        Crash c = runChild(manyFaultsChild);
        ASSERT_TRUE(WIFSIGNALED(c.status));
        EXPECT_EQ(WTERMSIG(c.status), SIGSEGV);
        EXPECT_LE(countOf(c.err, "SIGNAL:"), 1) << c.err;
    }
}

}  // namespace
