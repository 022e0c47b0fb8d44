// Threads, recursive mutexes and events of the platform.
//
// Objects live on the heap and are reached through handles: a handle is a
// caller's variable that holds the object's address; every function takes
// the address of that variable, the create functions fill it in.
//
//   MUTEXHANDLE_T m_mutex;
//   MutexCreate(&m_mutex);  MutexLock(&m_mutex); ... MutexUnlock(&m_mutex);
//
// All BOOL results are TRUE (1) on success and FALSE (0) on failure; a null
// handle address gives FALSE.
#pragma once

#include "platform_types.h"

typedef struct THREADOBJ_T *THREADHANDLE_T;
typedef struct MUTEXOBJ_T *MUTEXHANDLE_T;
typedef struct EVENTOBJ_T *EVENTHANDLE_T;

typedef enum {
    THREADSTATE_CREATED = 1,
    THREADSTATE_RUNNING = 2,         // set just before the POSIX thread is started
    THREADSTATE_STOP_REQUESTED = 3,  // ThreadRequestShutdown, ThreadJoin, ThreadDestroy
    THREADSTATE_FINISHED = 4,        // the entry function has returned
} THREADSTATE_T;

// Priority index -> nice value: 0 -> 19, 1 -> 16, 2 -> 12, 3 -> 8, 4 -> 4,
// 5 -> 0, 6 -> -4, 7 and above -> 8.
enum {
    THREADPRIORITY_LOWEST = 0,
    THREADPRIORITY_NORMAL = 5,
    THREADPRIORITY_HIGHEST = 6,
};

// Entry function of a thread: `self` is a handle of its own thread object
// (for ThreadIsRunning, ThreadGetState, ThreadSleep), `arg` the argument of
// ThreadCreate. The result is ignored.
typedef void *(*THREADFUNC_T)(THREADHANDLE_T *self, void *arg);

// Nice value of a priority index (the table above).
int ThreadPriorityToNice(U32 priority);

// Creates and starts a thread (SCHED_OTHER, priority 0) that installs the
// crash handler, sets its nice value and calls entry(self, arg).
// FALSE when handle or entry is null, memory is short or the thread cannot
// start (nothing is left allocated).
BOOL ThreadCreate(THREADHANDLE_T *handle, THREADFUNC_T entry, void *arg, U32 priority);
// Requests the stop, joins; on a successful join frees the object and
// clears the handle. FALSE when the join fails or the handle is bad.
BOOL ThreadDestroy(THREADHANDLE_T *handle);
// The THREADSTATE_T of the thread, 0 for a bad or null object.
U32 ThreadGetState(THREADHANDLE_T *handle);
// TRUE while the state is THREADSTATE_RUNNING.
BOOL ThreadIsRunning(THREADHANDLE_T *handle);
// Sleeps ms only when called by that very thread; TRUE when it slept.
BOOL ThreadSleep(THREADHANDLE_T *handle, U32 ms);
// Sets THREADSTATE_STOP_REQUESTED; the entry function sees it by asking.
BOOL ThreadRequestShutdown(THREADHANDLE_T *handle);
// Requests the stop and waits for the thread to end; the object stays.
BOOL ThreadJoin(THREADHANDLE_T *handle);
// Sets the thread's nice value from the priority table.
BOOL ThreadSetPriority(THREADHANDLE_T *handle, U32 priority);

// Recursive mutex: the holder may lock it again (and unlocks as often).
BOOL MutexCreate(MUTEXHANDLE_T *handle);
BOOL MutexLock(MUTEXHANDLE_T *handle);
BOOL MutexTryLock(MUTEXHANDLE_T *handle);
BOOL MutexUnlock(MUTEXHANDLE_T *handle);
BOOL MutexDestroy(MUTEXHANDLE_T *handle);

// Event: a signalled flag with waiters. Manual-reset (manualReset != 0)
// stays signalled until EventReset; auto-reset is cleared by the wait that
// returns.
BOOL EventCreate(EVENTHANDLE_T *handle, U32 manualReset);
BOOL EventReset(EVENTHANDLE_T *handle);
BOOL EventSignal(EVENTHANDLE_T *handle);
BOOL EventWait(EVENTHANDLE_T *handle);
// TRUE when it returns with the flag set (also when that happens at the
// deadline), FALSE when ms passed with the flag clear.
BOOL EventTimedWait(EVENTHANDLE_T *handle, U32 ms);
// Wakes all waiters and frees the event; nobody may wait on it any more.
BOOL EventDestroy(EVENTHANDLE_T *handle);
