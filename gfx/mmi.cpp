// Screen manager.
#include "mmi.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "elements.h"
#include "hotareas.h"

namespace {

// ---- constants ---------------------------------------------------------------

constexpr U32 kMinTableSize = 10;

// Switches asked for on other threads and not yet made by the main thread.
// The signal thread's tasks ask at most one per 10 ms run and the main
// thread takes them every pass (about 17 ms); 32 covers half a second of a
// main thread that does not come round. Beyond that a request is refused
// with a message.
constexpr U32 kMaxPendingSwitches = 32;

// ---- types -------------------------------------------------------------------

struct ScreenEntry {
    U32 id;
    MMI_SCREEN_CALLBACK_T enter;
    MMI_SCREEN_CALLBACK_T create;
    MMI_SCREEN_CALLBACK_T update;
    MMI_SCREEN_CALLBACK_T exit;
};

struct PendingSwitch {
    bool back;  // false: go to screen `arg`; true: go back `arg` slots
    U32 arg;
};

// ---- file-local state ------------------------------------------------------------

// m_lock guards the registry, the stack and the pending switches; it is
// never held while a callback runs. The hook rows are touched by the main
// thread only.
std::mutex m_lock;
ScreenEntry *m_pScreenRegistry = nullptr;
U32 m_screenRegistryMax = 0;
U32 m_screenRegistryCount = 0;
const ScreenEntry **m_pScreenStack = nullptr;
U32 m_screenStackMax = 0;
U32 m_screenStackIndex = 0;
MMI_HOOK_CALLBACK_T *m_pHookCallbackFuncs = nullptr;
U32 m_hookCallbacksMax = 0;
std::atomic<BOOL> m_isInitialised{FALSE};
std::atomic<BOOL> m_isInvalidated{FALSE};

std::thread::id m_mainThread;
std::array<PendingSwitch, kMaxPendingSwitches> m_pending = {};
U32 m_pendingCount = 0;
bool m_isApplyingPending = false;  // main thread only

// ---- helpers (m_lock held) ------------------------------------------------------

const ScreenEntry *FindScreen(U32 id)
{
    for (U32 i = 0; i < m_screenRegistryCount; ++i) {
        if (m_pScreenRegistry[i].id == id) {
            return &m_pScreenRegistry[i];
        }
    }
    return nullptr;
}

// Slot `depth` below `index` in the ring.
U32 SlotBelow(U32 index, U32 depth)
{
    U32 d = depth % m_screenStackMax;
    return (index + m_screenStackMax - d) % m_screenStackMax;
}

// The stack as it will be once the pending switches are made: the screen
// `depth` slots below the current one.
const ScreenEntry *PredictedSlot(U32 depth)
{
    struct Write {
        U32 slot;
        const ScreenEntry *entry;
    };
    std::array<Write, kMaxPendingSwitches> writes;
    U32 numWrites = 0;
    auto lookup = [&](U32 slot) {
        for (U32 w = numWrites; w-- > 0;) {
            if (writes[w].slot == slot) {
                return writes[w].entry;
            }
        }
        return m_pScreenStack[slot];
    };
    U32 index = m_screenStackIndex;
    for (U32 i = 0; i < m_pendingCount; ++i) {
        const PendingSwitch &s = m_pending[i];
        if (!s.back) {
            const ScreenEntry *e = FindScreen(s.arg);
            if (e != nullptr) {
                index = (index + 1) % m_screenStackMax;
                writes[numWrites++] = {index, e};
            }
        } else {
            U32 target = SlotBelow(index, s.arg);
            if (lookup(target) != nullptr) {
                index = target;
            }
        }
    }
    return lookup(SlotBelow(index, depth));
}

void PopPending(void)
{
    for (U32 i = 1; i < m_pendingCount; ++i) {
        m_pending[i - 1] = m_pending[i];
    }
    --m_pendingCount;
}

// ---- helpers (m_lock not held) ------------------------------------------------------

bool IsMainThread(void)
{
    return std::this_thread::get_id() == m_mainThread;
}

void RunHooks(MMICALLBACKTYPE_T type)
{
    // Read slot by slot: a hook may register or remove hooks of its row.
    for (U32 i = 0; i < m_hookCallbacksMax && m_pHookCallbackFuncs != nullptr; ++i) {
        MMI_HOOK_CALLBACK_T hook = m_pHookCallbackFuncs[static_cast<size_t>(type) * m_hookCallbacksMax + i];
        if (hook != nullptr) {
            hook();
        }
    }
}

// A switch made on the main thread. `queued`: the switch is the first of
// the pending ones; it leaves the queue in the same step as the stack moves,
// so that another thread never sees it neither queued nor made.
void SwitchTo(bool back, U32 arg, bool queued)
{
    const ScreenEntry *entry = nullptr;
    const ScreenEntry *current = nullptr;
    U32 target = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_isInitialised) {
            return;
        }
        if (back) {
            target = SlotBelow(m_screenStackIndex, arg);
            entry = m_pScreenStack[target];
        } else {
            entry = FindScreen(arg);
        }
        if (entry == nullptr) {
            if (queued) {
                PopPending();
            }
            return;
        }
        current = m_pScreenStack[m_screenStackIndex];
    }
    if (current != nullptr && current->exit != nullptr) {
        current->exit();
    }
    RunHooks(MMICALLBACKTYPE_EXIT);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_isInitialised) {
            return;
        }
        if (back) {
            m_screenStackIndex = target;
        } else {
            m_screenStackIndex = (m_screenStackIndex + 1) % m_screenStackMax;
            m_pScreenStack[m_screenStackIndex] = entry;
        }
        m_isInvalidated = TRUE;
        if (queued) {
            PopPending();
        }
    }
    RunHooks(MMICALLBACKTYPE_ENTER);
    if (entry->enter != nullptr) {
        entry->enter();
    }
}

// Makes, in order, the switches other threads asked for.
void ApplyPending(void)
{
    if (m_isApplyingPending) {
        return;  // a callback of a pending switch switches: it comes after
    }
    m_isApplyingPending = true;
    for (;;) {
        PendingSwitch s;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_pendingCount == 0) {
                break;
            }
            s = m_pending[0];
        }
        SwitchTo(s.back, s.arg, true);
    }
    m_isApplyingPending = false;
}

// A switch asked for on any thread.
void RequestSwitch(bool back, U32 arg)
{
    if (!m_isInitialised) {
        return;
    }
    if (IsMainThread()) {
        ApplyPending();  // asked for earlier, so made first
        SwitchTo(back, arg, false);
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (!back && FindScreen(arg) == nullptr) {
        return;  // no such screen: nothing happens at all
    }
    if (m_pendingCount == kMaxPendingSwitches) {
        printf("MMI: %u screen switches pending, switch to %s%u refused\n", kMaxPendingSwitches,
               back ? "stack depth " : "screen ", arg);
        return;
    }
    m_pending[m_pendingCount++] = {back, arg};
}

void FreeTables(void)
{
    std::free(m_pScreenRegistry);
    std::free(m_pScreenStack);
    std::free(m_pHookCallbackFuncs);
    m_pScreenRegistry = nullptr;
    m_pScreenStack = nullptr;
    m_pHookCallbackFuncs = nullptr;
    m_screenRegistryMax = 0;
    m_screenStackMax = 0;
    m_hookCallbacksMax = 0;
    m_screenRegistryCount = 0;
    m_screenStackIndex = 0;
    m_pendingCount = 0;
    m_isInitialised = FALSE;
}

bool IsHookRow(MMICALLBACKTYPE_T type)
{
    return static_cast<U32>(type) < MMICALLBACKTYPE_COUNT;
}

MMI_HOOK_CALLBACK_T *HookRow(MMICALLBACKTYPE_T type)
{
    return m_pHookCallbackFuncs + static_cast<size_t>(type) * m_hookCallbacksMax;
}

// Clears the first slot of the row that holds hook; false when none does.
bool DropHook(MMI_HOOK_CALLBACK_T *row, MMI_HOOK_CALLBACK_T hook)
{
    for (U32 i = 0; i < m_hookCallbacksMax; ++i) {
        if (row[i] == hook) {
            row[i] = nullptr;
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- public functions ----------------------------------------------------------------

void MMIInit(U32 screenMax, U32 stackMax, U32 hookMax)
{
    std::lock_guard<std::mutex> guard(m_lock);
    FreeTables();
    m_mainThread = std::this_thread::get_id();
    screenMax = screenMax < kMinTableSize ? kMinTableSize : screenMax;
    stackMax = stackMax < kMinTableSize ? kMinTableSize : stackMax;
    hookMax = hookMax < kMinTableSize ? kMinTableSize : hookMax;
    // calloc zeroes the tables and refuses a size that does not fit
    auto *registry = static_cast<ScreenEntry *>(std::calloc(screenMax, sizeof(ScreenEntry)));
    auto *stack = static_cast<const ScreenEntry **>(std::calloc(stackMax, sizeof(ScreenEntry *)));
    auto *hooks = static_cast<MMI_HOOK_CALLBACK_T *>(
        std::calloc(hookMax, MMICALLBACKTYPE_COUNT * sizeof(MMI_HOOK_CALLBACK_T)));
    if (registry == nullptr || stack == nullptr || hooks == nullptr) {
        std::free(registry);
        std::free(stack);
        std::free(hooks);
        return;
    }
    m_pScreenRegistry = registry;
    m_pScreenStack = stack;
    m_pHookCallbackFuncs = hooks;
    m_screenRegistryMax = screenMax;
    m_screenStackMax = stackMax;
    m_hookCallbacksMax = hookMax;
    m_isInitialised = TRUE;
}

void MMIDeInit(void)
{
    std::lock_guard<std::mutex> guard(m_lock);
    FreeTables();
}

BOOL MMIRegisterScreen(U32 id, MMI_SCREEN_CALLBACK_T enter, MMI_SCREEN_CALLBACK_T create,
                       MMI_SCREEN_CALLBACK_T update, MMI_SCREEN_CALLBACK_T exit)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_isInitialised || m_screenRegistryCount >= m_screenRegistryMax) {
        return FALSE;
    }
    m_pScreenRegistry[m_screenRegistryCount++] = {id, enter, create, update, exit};
    return TRUE;
}

void MMIScreenGoto(U32 id)
{
    RequestSwitch(false, id);
}

void MMIScreenGotoPrev(void)
{
    RequestSwitch(true, 1);
}

void MMIScreenGotoStackPositon(U32 depth)
{
    RequestSwitch(true, depth);
}

void MMIInvalidate(void)
{
    if (m_isInitialised) {
        m_isInvalidated = TRUE;
    }
}

U32 MMIGetScreenIdCurrent(void)
{
    return MMIGetScreenIdFromStack(0);
}

U32 MMIGetScreenIdFromStack(U32 depth)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_isInitialised) {
        return SCREENID_INVALID;
    }
    const ScreenEntry *e = PredictedSlot(depth);
    return e != nullptr ? e->id : SCREENID_INVALID;
}

BOOL MMIRegisterCallback(MMICALLBACKTYPE_T type, MMI_HOOK_CALLBACK_T hook)
{
    if (!m_isInitialised || !IsHookRow(type)) {
        return FALSE;
    }
    MMI_HOOK_CALLBACK_T *row = HookRow(type);
    DropHook(row, hook);  // a hook registered before moves to the first free slot
    for (U32 i = 0; i < m_hookCallbacksMax; ++i) {
        if (row[i] == nullptr) {
            row[i] = hook;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL MMIDeregisterCallback(MMICALLBACKTYPE_T type, MMI_HOOK_CALLBACK_T hook)
{
    if (!m_isInitialised || !IsHookRow(type)) {
        return FALSE;
    }
    return DropHook(HookRow(type), hook) ? TRUE : FALSE;
}

void MMIProcess(void)
{
    if (!m_isInitialised) {
        return;
    }
    ApplyPending();
    HotAreaProcess();
    RunHooks(MMICALLBACKTYPE_PREPROCESS);

    // The screen of this pass: a switch made by a callback below shows from
    // the next pass on.
    const ScreenEntry *screen = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_isInitialised) {
            return;  // a hook took the tables down
        }
        screen = m_pScreenStack[m_screenStackIndex];
    }
    if (m_isInvalidated.exchange(FALSE)) {
        ElementResetAll();
        HotAreaResetAll();
        RunHooks(MMICALLBACKTYPE_PRECREATE);
        if (screen != nullptr && screen->create != nullptr) {
            screen->create();
        }
        RunHooks(MMICALLBACKTYPE_POSTCREATE);
    }
    RunHooks(MMICALLBACKTYPE_PREUPDATE);
    if (screen != nullptr && screen->update != nullptr) {
        screen->update();
    }
    RunHooks(MMICALLBACKTYPE_POSTUPDATE);
    RunHooks(MMICALLBACKTYPE_POSTPROCESS);
}
