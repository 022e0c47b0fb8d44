// Threads, mutexes and events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "multithread.h"

namespace {

// Runs the thread, mutex and event wrappers against real threads. Handles go in by address, and a
// successful destroy sets them back to null. The thread test reads its results from atomics that
// loopUntilStopped fills in a LoopArg. The event tests choose by EventCreate's second argument
// whether a wait clears the flag (0) or leaves it set (1).
TEST(Thread, PriorityTable)
{
    // Indexes 7 and 8, and the out-of-range index below, are expected to give 8, the same value as
    // index 3.
    const int expected[] = {19, 16, 12, 8, 4, 0, -4, 8, 8};
    for (U32 i = 0; i < 9; i++)
        EXPECT_EQ(ThreadPriorityToNice(i), expected[i]) << "index " << i;
    EXPECT_EQ(ThreadPriorityToNice(0xFFFFFFFFu), 8);
}

// Shared by the test and a running thread, so the results are atomic. The plain pointer must be
// set before the thread starts. The -1 tells "never tried" from a refused sleep, which stores 0.
struct LoopArg {
    std::atomic<int> passes{0};
    std::atomic<int> sleptOwn{0};
    std::atomic<int> sleptOther{-1};
    THREADHANDLE_T *other = nullptr;
};

// Stores both sleep results before the first pass, so once passes is above 0 they are final.
void *loopUntilStopped(THREADHANDLE_T *self, void *p)
{
    LoopArg *a = (LoopArg *)p;
    a->sleptOwn = ThreadSleep(self, 1);
    if (a->other)
        a->sleptOther = ThreadSleep(a->other, 1);
    while (ThreadIsRunning(self)) {
        a->passes++;
        ThreadSleep(self, 1);
    }
    return nullptr;
}

TEST(Thread, LifecycleAndOwnSleep)
{
    THREADHANDLE_T h = nullptr;
    THREADHANDLE_T main = nullptr;
    LoopArg arg;
    // a handle of another thread: ThreadSleep refuses to sleep for it
    THREADHANDLE_T helper = nullptr;
    LoopArg helperArg;
    ASSERT_TRUE(ThreadCreate(&helper, loopUntilStopped, &helperArg, 5));
    arg.other = &helper;
    ASSERT_TRUE(ThreadCreate(&h, loopUntilStopped, &arg, 5));
    EXPECT_EQ(ThreadGetState(&h), (U32)THREADSTATE_RUNNING);
    while (arg.passes < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(arg.sleptOwn);
    EXPECT_EQ(arg.sleptOther, 0);
    EXPECT_FALSE(ThreadSleep(&h, 1));  // the test thread is not that thread
    // Nothing else asks the loop to stop, so the join itself must make ThreadIsRunning turn false.
    EXPECT_TRUE(ThreadJoin(&h));
    EXPECT_EQ(ThreadGetState(&h), (U32)THREADSTATE_FINISHED);
    EXPECT_TRUE(ThreadDestroy(&h));
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(ThreadDestroy(&helper));

    EXPECT_EQ(ThreadGetState(&main), 0u);
    EXPECT_FALSE(ThreadDestroy(&main));
    EXPECT_FALSE(ThreadDestroy(nullptr));
    EXPECT_FALSE(ThreadCreate(nullptr, loopUntilStopped, &arg, 0));
    EXPECT_FALSE(ThreadCreate(&h, nullptr, &arg, 0));
    EXPECT_EQ(h, nullptr);
}

TEST(Mutex, IsRecursive)
{
    MUTEXHANDLE_T m = nullptr;
    ASSERT_TRUE(MutexCreate(&m));
    EXPECT_TRUE(MutexLock(&m));
    EXPECT_TRUE(MutexLock(&m));
    // A successful try counts as a third lock level, hence three unlocks below before another
    // thread can get in.
    EXPECT_TRUE(MutexTryLock(&m));
    std::atomic<int> otherGot{-1};
    std::thread([&] {
        otherGot = MutexTryLock(&m);
    }).join();
    EXPECT_EQ(otherGot, 0);
    EXPECT_TRUE(MutexUnlock(&m));
    EXPECT_TRUE(MutexUnlock(&m));
    EXPECT_TRUE(MutexUnlock(&m));
    std::thread([&] {
        otherGot = MutexTryLock(&m);
        if (otherGot)
            MutexUnlock(&m);
    }).join();
    EXPECT_EQ(otherGot, 1);
    EXPECT_TRUE(MutexDestroy(&m));
    EXPECT_EQ(m, nullptr);
    EXPECT_FALSE(MutexLock(nullptr));
}

TEST(Event, AutoResetReleasesOneWaiter)
{
    EVENTHANDLE_T e = nullptr;
    ASSERT_TRUE(EventCreate(&e, 0));
    std::atomic<int> released{0};
    std::thread a([&] { if (EventWait(&e)) released++; });
    std::thread b([&] { if (EventWait(&e)) released++; });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(EventSignal(&e));
    // Polls for at least five seconds rather than trusting one fixed delay on a slow machine.
    for (int i = 0; i < 5000 && released == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(released, 1);  // the first wait to return cleared the flag
    // Sent only after one wait has returned: two signals on a still-set flag would merge and leave
    // one thread blocked in its join.
    EXPECT_TRUE(EventSignal(&e));
    a.join();
    b.join();
    EXPECT_EQ(released, 2);
    // Both signals have been used up, so this wait must time out.
    EXPECT_FALSE(EventTimedWait(&e, 10));
    EXPECT_TRUE(EventDestroy(&e));
    EXPECT_EQ(e, nullptr);
}

TEST(Event, ManualResetReleasesAllUntilReset)
{
    EVENTHANDLE_T e = nullptr;
    ASSERT_TRUE(EventCreate(&e, 1));
    EXPECT_TRUE(EventSignal(&e));
    EXPECT_TRUE(EventWait(&e));
    EXPECT_TRUE(EventTimedWait(&e, 0));
    EXPECT_TRUE(EventTimedWait(&e, 10));
    EXPECT_TRUE(EventReset(&e));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(EventTimedWait(&e, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
    EXPECT_FALSE(EventTimedWait(&e, 0));
    EXPECT_TRUE(EventDestroy(&e));
}

// With the clock at 10.5 s, adding 1999 ms gives 11 s and 1,499,000,000 ns, which has to become 12
// s and 499,000,000 ns. The signal after 20 ms ends the wait long before that.
TEST(Event, TimedWaitCarriesIntoSeconds)
{
    EVENTHANDLE_T e = nullptr;
    ASSERT_TRUE(EventCreate(&e, 0));
    std::thread s([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EventSignal(&e);
    });
    // 1999 ms: the nanoseconds part must carry, or the wait fails at once
    EXPECT_TRUE(EventTimedWait(&e, 1999));
    s.join();
    EXPECT_TRUE(EventDestroy(&e));
}

}  // namespace
