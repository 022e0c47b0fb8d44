// Hot areas of the touch panel.
#include "hotareas.h"

#include <algorithm>

#include "dirtyrect.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "platform_sysinfo.h"
#include "timer_drv.h"
#include "touch_drv.h"

namespace {

// ---- the platform's calls --------------------------------------------------

BOOL PlatformTouchFlag(void)
{
    return PlatformHasTouch();
}

void PlatformTouchState(HOTAREA_TOUCH_T *pState)
{
    TOUCH_STATE_T s = {};
    touch_get_state(&s);
    pState->x = s.x;
    pState->y = s.y;
    pState->state = s.state;
}

U32 PlatformUptime(void)
{
    return get_uptime_milliseconds();
}

constexpr HOTAREA_PLATFORM_T kPlatform = {PlatformTouchFlag, PlatformTouchState, PlatformUptime};

// ---- file-local state ------------------------------------------------------

const HOTAREA_PLATFORM_T *m_pPlatform = &kPlatform;
// A handle is an index into this table. Freeing a slot clears isValid alone; its other fields stay
// until HotAreaCreate reuses it.
HOTAREA_T m_hotAreas[HOTAREA_MAX] = {};
// Touch state seen by the previous HotAreaProcess call; a difference from it is what counts as an
// edge.
S32 m_lastState = 0;
BOOL m_isHotAreaDebugEnabled = FALSE;

// ---- helpers -----------------------------------------------------------------

// The area of a handle when it names a slot in use, else null.
HOTAREA_T *ValidArea(HOTAREAHANDLE_T h)
{
    // The cast turns a negative handle such as -1 into a huge index, so one comparison rejects
    // both ends of the range.
    U32 index = static_cast<U32>(h);
    if (index >= HOTAREA_MAX || !m_hotAreas[index].isValid) {
        return nullptr;
    }
    return &m_hotAreas[index];
}

void MarkScreenWhileDebugging(void)
{
    if (m_isHotAreaDebugEnabled) {
        DirtyRectAdd(0, 0, static_cast<S32>(gScreenWidth) - 1, static_cast<S32>(gScreenHeight) - 1);
    }
}

S32 ClampToS32(long long v)
{
    return static_cast<S32>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void Call(HOTAREA_CALLBACK_T callback, void *pData)
{
    if (callback != nullptr) {
        callback(pData);
    }
}

// The end of a press: the area idle, then its release callback and, when
// given, the callback `then`; both are taken before either runs (a callback
// may change or remove the area).
void EndPress(HOTAREA_T &a, HOTAREA_CALLBACK_T HOTAREA_T::*then)
{
    const HOTAREA_CALLBACK_T release = a.releaseCallback;
    const HOTAREA_CALLBACK_T next = then != nullptr ? a.*then : nullptr;
    void *data = a.pData;
    // Idle is set before the callbacks run, so a callback that gets back into HotAreaProcess does
    // not end the same press twice.
    a.state = HOTAREA_STATE_IDLE;
    a.pressTimeMs = 0;
    Call(release, data);
    Call(next, data);
}

}  // namespace

// ---- public functions ----------------------------------------------------------

HOTAREAHANDLE_T HotAreaCreate(const GFX_RECT_T *pRect, HOTAREA_CALLBACK_T press, HOTAREA_CALLBACK_T release,
                              void *pData)
{
    // Stays -1 when every slot is taken; otherwise the lowest free slot is used, which also
    // decides how the area stacks against others.
    HOTAREAHANDLE_T handle = -1;
    for (U32 i = 0; i < HOTAREA_MAX; ++i) {
        HOTAREA_T &a = m_hotAreas[i];
        if (a.isValid) {
            continue;
        }
        a.isValid = TRUE;
        a.rect = pRect != nullptr ? *pRect : GFX_RECT_T{0, 0, 0, 0};
        a.pressCallback = press;
        a.releaseCallback = release;
        // holdTimeMs may keep the former area's value: it is read only after a press with a hold
        // callback, and the setter of that callback writes the time too.
        a.holdCallback = nullptr;
        a.clickedCallback = nullptr;
        a.pressTimeMs = 0;
        a.state = HOTAREA_STATE_IDLE;
        a.pData = pData;
        handle = static_cast<HOTAREAHANDLE_T>(i);
        break;
    }
    MarkScreenWhileDebugging();
    return handle;
}

HOTAREAHANDLE_T HotAreaCreatePos(S32 left, S32 top, S32 right, S32 bottom, HOTAREA_CALLBACK_T press,
                                 HOTAREA_CALLBACK_T release, void *pData)
{
    GFX_RECT_T rect = {left, top, right, bottom};
    return HotAreaCreate(&rect, press, release, pData);
}

void HotAreaRemove(HOTAREAHANDLE_T h)
{
    HOTAREA_T *a = ValidArea(h);
    if (a == nullptr) {
        return;
    }
    // A press in progress ends here without its release callback.
    a->isValid = FALSE;
    MarkScreenWhileDebugging();
}

void HotAreaMove(HOTAREAHANDLE_T h, S32 x, S32 y)
{
    HOTAREA_T *a = ValidArea(h);
    if (a == nullptr) {
        return;
    }
    // Right - Left is one less than the width, as edges are inclusive. Taken in 64 bits it cannot
    // overflow: (10,10,19,19) moved to (100,50) becomes (100,50,109,59).
    long long w = static_cast<long long>(a->rect.Right) - a->rect.Left;
    long long ht = static_cast<long long>(a->rect.Bottom) - a->rect.Top;
    a->rect.Left = x;
    a->rect.Top = y;
    a->rect.Right = ClampToS32(x + w);
    a->rect.Bottom = ClampToS32(y + ht);
    MarkScreenWhileDebugging();
}

void HotAreaResize(HOTAREAHANDLE_T h, S32 width, S32 height)
{
    HOTAREA_T *a = ValidArea(h);
    if (a == nullptr) {
        return;
    }
    // Left 10 with width 5 gives Right 14. Width 0 puts Right below Left, and no touch is then
    // inside.
    a->rect.Right = ClampToS32(static_cast<long long>(a->rect.Left) + width - 1);
    a->rect.Bottom = ClampToS32(static_cast<long long>(a->rect.Top) + height - 1);
    MarkScreenWhileDebugging();
}

void HotAreaGet(HOTAREAHANDLE_T h, GFX_RECT_T *pRect)
{
    HOTAREA_T *a = ValidArea(h);
    if (a != nullptr && pRect != nullptr) {
        *pRect = a->rect;
    }
}

void HotAreaSetPressCallback(HOTAREAHANDLE_T h, HOTAREA_CALLBACK_T callback)
{
    if (HOTAREA_T *a = ValidArea(h)) {
        a->pressCallback = callback;
    }
}

void HotAreaSetReleaseCallback(HOTAREAHANDLE_T h, HOTAREA_CALLBACK_T callback)
{
    if (HOTAREA_T *a = ValidArea(h)) {
        a->releaseCallback = callback;
    }
}

void HotAreaSetClickedCallback(HOTAREAHANDLE_T h, HOTAREA_CALLBACK_T callback)
{
    if (HOTAREA_T *a = ValidArea(h)) {
        a->clickedCallback = callback;
    }
}

void HotAreaSetHoldCallback(HOTAREAHANDLE_T h, HOTAREA_CALLBACK_T callback, U32 holdTimeMs)
{
    if (HOTAREA_T *a = ValidArea(h)) {
        a->holdCallback = callback;
        // Applies from the next press if the current one began without a hold callback, because
        // the start time is noted only at the press.
        a->holdTimeMs = holdTimeMs;
    }
}

void HotAreaSetCallbackData(HOTAREAHANDLE_T h, void *pData)
{
    if (HOTAREA_T *a = ValidArea(h)) {
        a->pData = pData;
    }
}

void *HotAreaGetCallbackData(HOTAREAHANDLE_T h)
{
    U32 index = static_cast<U32>(h);
    // Checks the range only, so the pointer of a removed area can still be read until its slot is
    // reused.
    return index < HOTAREA_MAX ? m_hotAreas[index].pData : nullptr;
}

void HotAreaResetAll(void)
{
    for (HOTAREA_T &a : m_hotAreas) {
        a.isValid = FALSE;
    }
    MarkScreenWhileDebugging();
}

void HotAreaProcess(void)
{
    if (!m_pPlatform->HasTouch()) {
        return;
    }
    HOTAREA_TOUCH_T touch = {};
    m_pPlatform->GetTouchState(&touch);
    if (isLcdFlipped()) {
        // Mirrors both axes for a turned display: with a width of 480, x 10 becomes 469.
        touch.x = static_cast<S32>(gScreenWidth) - 1 - touch.x;
        touch.y = static_cast<S32>(gScreenHeight) - 1 - touch.y;
    }
    // Presses and lifts are acted on only in the call that sees the state change, so a finger
    // sliding into an area does not press it.
    const bool edge = touch.state != m_lastState;
    m_lastState = touch.state;
    bool taken = false;
    const U32 now = m_pPlatform->UptimeMs();

    // Highest index first: an area created later lies on top. A callback may
    // create or remove areas; the walk goes on with the next lower slot.
    for (U32 n = HOTAREA_MAX; n-- > 0;) {
        HOTAREA_T &a = m_hotAreas[n];
        if (!a.isValid) {
            continue;
        }
        const bool inside = touch.x >= a.rect.Left && touch.x <= a.rect.Right && touch.y >= a.rect.Top &&
                            touch.y <= a.rect.Bottom;
        if (!inside) {
            // Sliding out ends the press with the release callback alone, without a click, and
            // needs no edge.
            if (a.state == HOTAREA_STATE_PRESSED) {
                EndPress(a, nullptr);
            }
            continue;
        }
        // Unsigned subtraction survives the counter's wrap: pressed at 0xFFFFFFF0, now 0x10 gives
        // 32 ms. EndPress zeroes the time, so a hold fires once per press, and the later lift
        // finds the area idle and gives no click.
        if (a.pressTimeMs != 0 && now - a.pressTimeMs >= a.holdTimeMs) {
            EndPress(a, &HOTAREA_T::holdCallback);
        }
        if (!edge) {
            continue;
        }
        if (touch.state == 2 && !taken) {
            a.state = HOTAREA_STATE_PRESSED;
            if (a.holdCallback != nullptr) {
                a.pressTimeMs = now;
            }
            // Areas below this one no longer get the press, even where they overlap it.
            taken = true;
            Call(a.pressCallback, a.pData);
        } else if (touch.state == 1 && a.state == HOTAREA_STATE_PRESSED) {
            EndPress(a, &HOTAREA_T::clickedCallback);
        }
    }
}

void HotAreaDebugEnable(BOOL enable)
{
    if (!m_pPlatform->HasTouch()) {
        return;
    }
    m_isHotAreaDebugEnabled = enable;
    if (!enable) {
        // Marked directly, since MarkScreenWhileDebugging does nothing once the flag is off.
        DirtyRectAdd(0, 0, static_cast<S32>(gScreenWidth) - 1, static_cast<S32>(gScreenHeight) - 1);
    }
}

BOOL HotAreaIsDebugEnabled(void)
{
    return m_isHotAreaDebugEnabled;
}

void HotAreaSetPlatform(const HOTAREA_PLATFORM_T *pPlatform)
{
    // Null restores the built-in calls, so m_pPlatform can be used without a check.
    m_pPlatform = pPlatform != nullptr ? pPlatform : &kPlatform;
}
