// Software timers and the program's time base.
#include "timer_drv.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "multithread.h"
#include "unit_clock.h"

namespace {

// timer_process counts calls, not time, so this must equal the interval between its calls.
constexpr U32 kTickMs = 10;

struct TIMERSLOT_T {
    TIMERCALLBACK_T callback;  // null: free slot
    U32 countdown;             // ticks until the next call
    U32 reload;                // ticks between calls, 0: one-shot
};

// written by the main thread, read by the signal thread's ticks
std::atomic<U32> m_bInitialised{0};
// Guards the slots; the due list is filled under it but run without it.
MUTEXHANDLE_T m_mutex = nullptr;
TIMERSLOT_T *m_pTimers = nullptr;
TIMERCALLBACK_T *m_pTimerCallbacks = nullptr;  // due list, used by timer_process only
U32 m_maxTimers = 0;
U32 m_timerCallbackCount = 0;

// At least 1, because a countdown of 0 would wrap at the first decrement instead of coming due. 19
// ms gives 1 tick.
U32 msToTicks(U32 ms) { return ms / kTickMs > 0 ? ms / kTickMs : 1; }

// The caller holds m_mutex and sets *found to FALSE first, as only TRUE is written here.
void clearSlotsOf(TIMERCALLBACK_T callback, BOOL *found)
{
    for (U32 i = 0; i < m_maxTimers; i++) {
        if (m_pTimers[i].callback == callback) {
            m_pTimers[i] = TIMERSLOT_T{};
            *found = TRUE;
        }
    }
}

void teardown(void)
{
    if (m_mutex == nullptr)
        return;
    MutexLock(&m_mutex);
    // Lowered before the arrays are freed, so calls that start later return at their first check.
    m_bInitialised = 0;
    free(m_pTimers);
    free(m_pTimerCallbacks);
    m_pTimers = nullptr;
    m_pTimerCallbacks = nullptr;
    m_maxTimers = 0;
    m_timerCallbackCount = 0;
    MutexUnlock(&m_mutex);
    MutexDestroy(&m_mutex);
}

}  // namespace

BOOL timer_init(U32 maxTimers)
{
    teardown();
    if (!MutexCreate(&m_mutex))
        return FALSE;
    // calloc may return null for a size of 0, which would look like lack of memory, hence at least
    // one element. Zeroed slots have a null callback and so are free.
    m_pTimers = (TIMERSLOT_T *)calloc(maxTimers ? maxTimers : 1, sizeof(TIMERSLOT_T));
    // One entry per slot is enough, since a tick adds a slot at most once.
    m_pTimerCallbacks = (TIMERCALLBACK_T *)calloc(maxTimers ? maxTimers : 1, sizeof(TIMERCALLBACK_T));
    if (m_pTimers == nullptr || m_pTimerCallbacks == nullptr) {
        free(m_pTimers);
        free(m_pTimerCallbacks);
        m_pTimers = nullptr;
        m_pTimerCallbacks = nullptr;
        MutexDestroy(&m_mutex);
        return FALSE;
    }
    m_maxTimers = maxTimers;
    m_timerCallbackCount = 0;
    // Raised last, when arrays and counts are ready, because another thread goes by this flag.
    m_bInitialised = 1;
    return TRUE;
}

void timer_deinit(void)
{
    teardown();
}

BOOL timer_register(TIMERCALLBACK_T callback, U32 firstMs, U32 periodMs)
{
    if (!m_bInitialised || callback == nullptr)  // a null callback marks a free slot
        return FALSE;
    BOOL found = FALSE;
    MutexLock(&m_mutex);
    // Registering a callback again therefore restarts it with the new times instead of adding a
    // second timer.
    clearSlotsOf(callback, &found);
    MutexUnlock(&m_mutex);

    MutexLock(&m_mutex);
    BOOL stored = FALSE;
    for (U32 i = 0; i < m_maxTimers; i++) {
        if (m_pTimers[i].callback == nullptr) {
            m_pTimers[i].callback = callback;
            m_pTimers[i].countdown = msToTicks(firstMs);
            // 0 must stay 0 to mean one-shot; msToTicks would make it 1, a call on every tick.
            m_pTimers[i].reload = periodMs == 0 ? 0 : msToTicks(periodMs);
            stored = TRUE;
            break;
        }
    }
    MutexUnlock(&m_mutex);
    return stored;
}

// A callback that is already on the current tick's due list is still called once after its
// removal.
BOOL timer_deregister(TIMERCALLBACK_T callback)
{
    if (!m_bInitialised)
        return FALSE;
    BOOL found = FALSE;
    MutexLock(&m_mutex);
    clearSlotsOf(callback, &found);
    MutexUnlock(&m_mutex);
    return found;
}

void timer_process(void)
{
    if (!m_bInitialised)
        return;
    MutexLock(&m_mutex);
    for (U32 i = 0; i < m_maxTimers; i++) {
        TIMERSLOT_T &slot = m_pTimers[i];
        if (slot.callback == nullptr)
            continue;
        // With reload 2 the countdown goes 2, 1, 0, is due and starts at 2 again. A one-shot slot
        // is freed before its callback runs, so the callback can register itself anew.
        if (--slot.countdown == 0) {
            m_pTimerCallbacks[m_timerCallbackCount++] = slot.callback;
            if (slot.reload == 0)
                slot = TIMERSLOT_T{};
            else
                slot.countdown = slot.reload;
        }
    }
    MutexUnlock(&m_mutex);

    // outside the lock: a callback may register or remove timers
    for (U32 i = 0; i < m_timerCallbackCount; i++)
        m_pTimerCallbacks[i]();
    // Reset only after the calls, so a callback must not call timer_process: the nested call would
    // run the list from its start again.
    m_timerCallbackCount = 0;
}

U32 get_uptime_seconds(void)
{
    struct timespec ts;
    UnitClockGetTime(&ts);
    return (U32)ts.tv_sec;
}

U32 get_uptime_milliseconds(void)
{
    struct timespec ts;
    UnitClockGetTime(&ts);
    // Widened before the multiplication, then cut to 32 bits, which wrap after about 49.7 days.
    // From 4294967290 to 5 the U32 difference is still 11.
    return (U32)((U64)ts.tv_sec * 1000u + (U64)ts.tv_nsec / 1000000u);
}

U64 get_uptime_microseconds(void)
{
    struct timespec ts;
    UnitClockGetTime(&ts);
    // Kept in 64 bits, as 32 would wrap after about 71 minutes.
    return (U64)ts.tv_sec * 1000000u + (U64)ts.tv_nsec / 1000u;
}
