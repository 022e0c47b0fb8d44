// Threads, recursive mutexes and events.
#include "multithread.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "stacktrace.h"

// Wraps POSIX threads, recursive mutexes and condition variables in heap objects that callers
// reach through handles. ThreadCreate starts _ThreadEntryFunc, which records the kernel thread id,
// applies the priority, runs the caller's function and marks the thread finished. Stopping is
// cooperative: shutdown, join and destroy only change the state, and the entry function has to
// notice and return. ThreadDestroy frees the object, so a thread that was merely joined still
// needs it. Events keep a flag under their own mutex and use the condition variable just to wake
// waiters.
struct THREADOBJ_T {
    U32 magic;
    std::atomic<U32> state;   // THREADSTATE_T
    pthread_t thread;
    std::atomic<pid_t> tid;   // kernel thread id, set by the new thread
    THREADFUNC_T entry;
    void *arg;
    U32 priority;
    THREADOBJ_T *self;        // the handle given to the entry function
    bool joined;              // a POSIX thread is joined once only
};

// The mutex is recursive: its owner may lock it again and must unlock it as often.
struct MUTEXOBJ_T {
    U32 magic;
    pthread_mutex_t mutex;
};

// The signalled flag, guarded by the mutex, is the event's real state. A signal sent before anyone
// waits is therefore kept.
struct EVENTOBJ_T {
    U32 magic;
    pthread_mutex_t mutex;
    pthread_cond_t cond;      // on CLOCK_MONOTONIC
    U32 signalled;
    U32 manualReset;
};

namespace {

constexpr U32 kThreadMagic = 0x10293847;
constexpr U32 kMutexMagic = 0x12903478;
constexpr U32 kEventMagic = 0x56473829;

// priority index -> nice value; any index from 7 on gives 8
constexpr int kNiceOfPriority[] = {19, 16, 12, 8, 4, 0, -4};

// setpriority needs this kernel id, not the pthread_t; on Linux it then changes the nice value of
// that single thread.
pid_t currentTid(void) { return (pid_t)syscall(SYS_gettid); }

// Gives null for a null pointer, a null handle or a wrong magic; callers turn that into FALSE or
// state 0.
THREADOBJ_T *threadOf(THREADHANDLE_T *handle)
{
    if (handle == nullptr || *handle == nullptr || (*handle)->magic != kThreadMagic)
        return nullptr;
    return *handle;
}

// state 3, unless the entry function has returned already (4 stays)
void requestStop(THREADOBJ_T *t)
{
    // A failed exchange reloads s, so a finish that slips in between ends the loop instead of
    // being overwritten by the stop request.
    U32 s = t->state;
    while (s != THREADSTATE_FINISHED && !t->state.compare_exchange_weak(s, THREADSTATE_STOP_REQUESTED)) {
    }
}

void *_ThreadEntryFunc(void *p)
{
    THREADOBJ_T *t = (THREADOBJ_T *)p;
    StackTraceInstall();
    // From here on ThreadSetPriority can act on the thread directly, and ThreadSleep can recognise
    // its caller.
    t->tid = currentTid();
    // The result is ignored: if the system refuses, say, nice -4 for lack of privilege, the thread
    // runs on with the nice value it has.
    if (t->magic == kThreadMagic)
        setpriority(PRIO_PROCESS, (id_t)t->tid.load(), ThreadPriorityToNice(t->priority));
    t->entry(&t->self, t->arg);
    t->state = THREADSTATE_FINISHED;
    return nullptr;
}

}  // namespace

// A higher index means a lower nice value and more processor time: 0 gives 19 and 6 gives -4.
// Index 7 falls back to 8, the same as index 3.
int ThreadPriorityToNice(U32 priority)
{
    constexpr U32 count = sizeof kNiceOfPriority / sizeof kNiceOfPriority[0];
    return priority < count ? kNiceOfPriority[priority] : 8;
}

BOOL ThreadCreate(THREADHANDLE_T *handle, THREADFUNC_T entry, void *arg, U32 priority)
{
    if (handle == nullptr || entry == nullptr)
        return FALSE;
    THREADOBJ_T *t = new (std::nothrow) THREADOBJ_T{};
    if (t == nullptr)
        return FALSE;
    t->magic = kThreadMagic;
    t->state = THREADSTATE_CREATED;
    t->tid = 0;
    t->entry = entry;
    t->arg = arg;
    t->priority = priority;
    t->self = t;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete t;
        return FALSE;
    }
    // Explicit scheduling keeps the new thread from inheriting a real-time policy of its creator.
    // SCHED_OTHER accepts only static priority 0; the nice value makes the difference between
    // threads.
    struct sched_param param = {};
    param.sched_priority = 0;
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_OTHER);
    pthread_attr_setschedparam(&attr, &param);

    *handle = t;
    // Handle and state are set before the thread exists, because it may look at both at once.
    // Setting the state afterwards could overwrite the finished state of a short-lived thread.
    t->state = THREADSTATE_RUNNING;
    int rc = pthread_create(&t->thread, &attr, _ThreadEntryFunc, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        *handle = nullptr;
        delete t;
        return FALSE;
    }
    return TRUE;
}

// Blocks until the entry function has returned, so that function must react to the stop request.
// If the join fails, the object and the handle stay as they are.
BOOL ThreadDestroy(THREADHANDLE_T *handle)
{
    THREADOBJ_T *t = threadOf(handle);
    if (t == nullptr)
        return FALSE;
    requestStop(t);
    if (!t->joined && pthread_join(t->thread, nullptr) != 0)
        return FALSE;
    t->magic = 0;
    delete t;
    *handle = nullptr;
    return TRUE;
}

U32 ThreadGetState(THREADHANDLE_T *handle)
{
    THREADOBJ_T *t = threadOf(handle);
    return t ? t->state.load() : 0;
}

// Turns FALSE as soon as a stop is requested, even while the entry function is still working,
// which makes it fit as that function's loop condition.
BOOL ThreadIsRunning(THREADHANDLE_T *handle)
{
    return ThreadGetState(handle) == THREADSTATE_RUNNING;
}

// Works only for the calling thread's own handle; another thread's handle gives FALSE without
// sleeping. A stop request does not shorten the sleep.
BOOL ThreadSleep(THREADHANDLE_T *handle, U32 ms)
{
    THREADOBJ_T *t = threadOf(handle);
    if (t == nullptr || t->tid != currentTid())
        return FALSE;
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    // nanosleep writes the time left back into ts, so after a signal the sleep goes on with the
    // remainder. 2500 ms starts as 2 s and 500,000,000 ns.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    return TRUE;
}

BOOL ThreadRequestShutdown(THREADHANDLE_T *handle)
{
    THREADOBJ_T *t = threadOf(handle);
    if (t == nullptr)
        return FALSE;
    requestStop(t);
    return TRUE;
}

// Requests the stop itself, so it is no passive wait for a natural end. The object survives, which
// keeps the final state readable; later calls return TRUE at once.
BOOL ThreadJoin(THREADHANDLE_T *handle)
{
    THREADOBJ_T *t = threadOf(handle);
    if (t == nullptr)
        return FALSE;
    requestStop(t);
    if (t->joined)
        return TRUE;
    if (pthread_join(t->thread, nullptr) != 0)
        return FALSE;
    t->joined = true;
    return TRUE;
}

BOOL ThreadSetPriority(THREADHANDLE_T *handle, U32 priority)
{
    THREADOBJ_T *t = threadOf(handle);
    if (t == nullptr)
        return FALSE;
    t->priority = priority;
    pid_t tid = t->tid;
    if (tid == 0)  // not started yet: the new thread applies the priority itself
        return TRUE;
    // A refusal gives FALSE, but the new priority stays stored in the object.
    return setpriority(PRIO_PROCESS, (id_t)tid, ThreadPriorityToNice(priority)) == 0;
}

// The handle is written only on success; after a failure it keeps its former value.
BOOL MutexCreate(MUTEXHANDLE_T *handle)
{
    if (handle == nullptr)
        return FALSE;
    MUTEXOBJ_T *m = new (std::nothrow) MUTEXOBJ_T{};
    if (m == nullptr)
        return FALSE;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    int rc = pthread_mutex_init(&m->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        delete m;
        return FALSE;
    }
    m->magic = kMutexMagic;
    *handle = m;
    return TRUE;
}

BOOL MutexLock(MUTEXHANDLE_T *handle)
{
    if (handle == nullptr || *handle == nullptr)
        return FALSE;
    return pthread_mutex_lock(&(*handle)->mutex) == 0;
}

// FALSE covers a mutex held by another thread as well as a null handle. The owner itself succeeds
// and adds one more level to unlock.
BOOL MutexTryLock(MUTEXHANDLE_T *handle)
{
    if (handle == nullptr || *handle == nullptr)
        return FALSE;
    return pthread_mutex_trylock(&(*handle)->mutex) == 0;
}

// Gives FALSE when the calling thread is not the owner, as a recursive mutex checks this.
BOOL MutexUnlock(MUTEXHANDLE_T *handle)
{
    if (handle == nullptr || *handle == nullptr)
        return FALSE;
    return pthread_mutex_unlock(&(*handle)->mutex) == 0;
}

// The mutex must be unlocked, with no thread waiting for it.
BOOL MutexDestroy(MUTEXHANDLE_T *handle)
{
    if (handle == nullptr || *handle == nullptr)
        return FALSE;
    pthread_mutex_destroy(&(*handle)->mutex);
    (*handle)->magic = 0;
    delete *handle;
    *handle = nullptr;
    return TRUE;
}

BOOL EventCreate(EVENTHANDLE_T *handle, U32 manualReset)
{
    if (handle == nullptr)
        return FALSE;
    EVENTOBJ_T *e = new (std::nothrow) EVENTOBJ_T{};
    if (e == nullptr)
        return FALSE;
    if (pthread_mutex_init(&e->mutex, nullptr) != 0) {
        delete e;
        return FALSE;
    }
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Must be the clock EventTimedWait reads for its deadline. Being monotonic, it keeps timeouts
    // unaffected when the system time is set.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    int rc = pthread_cond_init(&e->cond, &attr);
    pthread_condattr_destroy(&attr);
    if (rc != 0) {
        pthread_mutex_destroy(&e->mutex);
        delete e;
        return FALSE;
    }
    e->magic = kEventMagic;
    e->signalled = 0;
    e->manualReset = manualReset ? 1 : 0;
    *handle = e;
    return TRUE;
}

BOOL EventReset(EVENTHANDLE_T *handle)
{
    if (handle == nullptr || *handle == nullptr)
        return FALSE;
    EVENTOBJ_T *e = *handle;
    if (pthread_mutex_lock(&e->mutex) != 0)
        return FALSE;
    e->signalled = 0;
    pthread_mutex_unlock(&e->mutex);
    return TRUE;
}

// The broadcast wakes all waiters, but without manual reset the first to get the mutex clears the
// flag and the rest sleep on. Signals are not counted: two before a wait let one wait through.
// With manual reset, waits pass until EventReset.
BOOL EventSignal(EVENTHANDLE_T *handle)
{
    if (handle == nullptr || *handle == nullptr)
        return FALSE;
    EVENTOBJ_T *e = *handle;
    if (pthread_mutex_lock(&e->mutex) != 0)
        return FALSE;
    e->signalled = 1;
    int rc = pthread_cond_broadcast(&e->cond);
    pthread_mutex_unlock(&e->mutex);
    return rc == 0;
}

BOOL EventWait(EVENTHANDLE_T *handle)
{
    if (handle == nullptr || *handle == nullptr)
        return FALSE;
    EVENTOBJ_T *e = *handle;
    if (pthread_mutex_lock(&e->mutex) != 0)
        return FALSE;
    // The loop covers spurious wake-ups and a flag that another waiter has already taken.
    while (!e->signalled)
        pthread_cond_wait(&e->cond, &e->mutex);
    if (!e->manualReset)
        e->signalled = 0;
    pthread_mutex_unlock(&e->mutex);
    return TRUE;
}

// Returns TRUE if the flag was set and FALSE on timeout; 0 ms merely polls it.
BOOL EventTimedWait(EVENTHANDLE_T *handle, U32 ms)
{
    if (handle == nullptr || *handle == nullptr)
        return FALSE;
    EVENTOBJ_T *e = *handle;
    struct timespec deadline;
    // An absolute deadline keeps repeated waits from extending the total. With 0.6 s on the
    // clock's fraction, 1700 ms adds 1 s and 0.7 s; the 1.3 s carries over, giving 2.3 s past the
    // full second.
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += (long)(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    if (pthread_mutex_lock(&e->mutex) != 0)
        return FALSE;
    while (!e->signalled) {
        if (pthread_cond_timedwait(&e->cond, &e->mutex, &deadline) == ETIMEDOUT)
            break;
    }
    BOOL set = e->signalled ? TRUE : FALSE;  // set at the deadline still counts
    if (!e->manualReset)
        e->signalled = 0;
    pthread_mutex_unlock(&e->mutex);
    return set;
}

BOOL EventDestroy(EVENTHANDLE_T *handle)
{
    if (handle == nullptr || *handle == nullptr)
        return FALSE;
    EVENTOBJ_T *e = *handle;
    // Raising the flag under the mutex means a waiter between its test and its sleep cannot miss
    // the wake-up.
    pthread_mutex_lock(&e->mutex);
    e->signalled = 1;
    pthread_cond_broadcast(&e->cond);
    pthread_mutex_unlock(&e->mutex);
    pthread_cond_destroy(&e->cond);
    pthread_mutex_destroy(&e->mutex);
    e->magic = 0;
    delete e;
    *handle = nullptr;
    return TRUE;
}
