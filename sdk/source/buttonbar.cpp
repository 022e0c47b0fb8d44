// Key bar.
#include "buttonbar.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "b_fill.h"
#include "buzzer_drv.h"
#include "dirtyrect.h"
#include "keypad_drv.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "mmi.h"
#include "outimage.h"
#include "timer_drv.h"
#include "ttfonts.h"

// The C library's report of a failed assertion (assert.h leaves it out in
// builds without assertions; these checks stay in every build).
extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((noreturn));

namespace {

// ---- constants -------------------------------------------------------------------

constexpr U32 kKeyCount = 5;
constexpr U16 kDefaultBackground = 0xFFFF;  // transparent on layer 2
constexpr U16 kDefaultFontColour = 0xFFFE;  // white seen on layer 2
constexpr U32 kDefaultFontSize = 10;
constexpr U32 kCaptionSpacing = 1;

// ---- types -----------------------------------------------------------------------

typedef enum {
    BUTTONBARSTATE_DISABLED = 0,
    BUTTONBARSTATE_ACTIVE = 1,
    BUTTONBARSTATE_HIDDEN = 2,
    BUTTONBARSTATE_SHOWING = 3,
    BUTTONBARSTATE_HIDING = 4,
} BUTTONBARSTATE_T;

struct KEYPADKEYS_T {
    std::atomic<KEYSTATE_T> state;  // read from any thread by ButtonBarIsKeyPressed
    U32 stateChangeTimeMs;
    U32 keyHoldTimeMs;    // 0: no hold
    U32 keyRepeatTimeMs;  // 0: no repeat
    BUTTONBAR_CALLBACK_T pKeyReleaseFunc;
    BUTTONBAR_CALLBACK_T pKeyPressFunc;
    BUTTONBAR_CALLBACK_T pKeyHoldFunc;
};

struct KEYPADMASK_T {
    U8 mask;         // 0: free slot
    U32 holdTimeMs;  // 0: fire on the change
    BUTTONBAR_CALLBACK_T pKeyMaskFunc;
    BOOL hasHoldTriggered;
};

struct BUTTONBARKEY_T {
    const void *pKeyUpImage;
    const void *pKeyDownImage;
    FONT_INDEX_T fontIndex;
    U32 fontSize;
    U16 fontColour;
    char textLine1[BUTTONBAR_TEXT_MAXLEN];
    char textLine2[BUTTONBAR_TEXT_MAXLEN];
};

// What a draw reads: copied whole under the lock, drawn without it.
struct BUTTONBARLOOK_T {
    U32 height;
    U16 backgroundColour;
    const BITMAPA *pBackgroundBitmap;
    BUTTONBARKEY_T keys[kKeyCount];
};

struct BUTTONBAR_T {
    BUTTONBARSTATE_T state;
    BUTTONBARMODE_T mode;
    BUTTONBARANIMATION_T animation;
    BUTTONBARLOOK_T look;
};

// ---- file-local state ------------------------------------------------------------

// m_lock guards m_buttonBar, the mask slots and the key callbacks and times;
// it is never held while a callback runs or while drawing. The key states
// and their times are written by the main thread only.
std::mutex m_lock;
KEYPADKEYS_T m_keypadKeys[kKeyCount];
KEYPADMASK_T m_keypadMasks[BUTTONBAR_MAX_KEYMASK_HOOKS];
BUTTONBAR_T m_buttonBar;
// Set by every change of what the bar shows, taken by the draw: a change
// made while a draw copies the look is drawn by the next pass.
std::atomic<BOOL> m_isInvalidated{TRUE};
std::atomic<BOOL> m_isKeyCallbacksDisabled{FALSE};
U8 m_prevKeypadCode = 0;
U32 m_prevKeypadCodeTimeMs = 0;

// ---- file-local functions ----------------------------------------------------------

void CheckKeyIndex(KEYINDEX_T key, const char *function)
{
    if (static_cast<U32>(key) >= kKeyCount) {
        // a programming error: stops also in builds without assertions
        __assert_fail("\"keyIndex is not valid!\" && 0", "source/buttonbar.cpp", __LINE__, function);
    }
}

// At most size - 1 characters and the terminator.
void CopyText(char *dst, U32 size, const char *src)
{
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// Calls f when set, the callbacks are enabled and the bar is ACTIVE.
void _ButtonBarDoKeyCallback(BUTTONBAR_CALLBACK_T f)
{
    if (f == nullptr || m_isKeyCallbacksDisabled) {
        return;
    }
    BUTTONBARSTATE_T state;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        state = m_buttonBar.state;
    }
    if (state == BUTTONBARSTATE_ACTIVE) {
        f();
    }
}

void _ButtonBarCheckKeys(U32 code, U32 now)
{
    for (U32 i = 0; i < kKeyCount; ++i) {
        KEYPADKEYS_T &key = m_keypadKeys[i];
        const bool isDown = (code & (1u << i)) != 0;
        BUTTONBAR_CALLBACK_T f = nullptr;
        bool isPress = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            const KEYSTATE_T state = key.state;
            const U32 elapsed = now - key.stateChangeTimeMs;
            if (state == KEYSTATE_UP && isDown) {
                key.state = KEYSTATE_DOWN;
                key.stateChangeTimeMs = now;
                f = key.pKeyPressFunc;
                isPress = true;
            } else if (state == KEYSTATE_DOWN && isDown) {
                if (key.keyHoldTimeMs != 0 && elapsed >= key.keyHoldTimeMs) {
                    key.state = KEYSTATE_HOLD;
                    key.stateChangeTimeMs = now;
                    f = key.pKeyHoldFunc;
                }
            } else if (state == KEYSTATE_HOLD && isDown) {
                if (key.keyRepeatTimeMs != 0 && elapsed >= key.keyRepeatTimeMs) {
                    key.stateChangeTimeMs = now;
                    f = key.pKeyHoldFunc;
                }
            } else if (state != KEYSTATE_UP && !isDown) {
                key.state = KEYSTATE_UP;
                key.stateChangeTimeMs = now;
                f = key.pKeyReleaseFunc;
            }
        }
        if (isPress) {
            buzzer_out_timed(BUTTONBAR_CLICK_MS);  // also while callbacks are off
        }
        _ButtonBarDoKeyCallback(f);
    }
}

void _ButtonBarCheckKeyMasks(U32 code, U32 now)
{
    const U8 code8 = static_cast<U8>(code);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_buttonBar.state == BUTTONBARSTATE_DISABLED) {
            return;
        }
    }
    if (code8 == 0) {
        return;
    }
    const bool isSame = code8 == m_prevKeypadCode;
    for (U32 i = 0; i < BUTTONBAR_MAX_KEYMASK_HOOKS; ++i) {
        BUTTONBAR_CALLBACK_T f = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            KEYPADMASK_T &slot = m_keypadMasks[i];
            if (isSame) {
                if (slot.holdTimeMs != 0 && !slot.hasHoldTriggered && slot.mask == code8 &&
                    now - m_prevKeypadCodeTimeMs >= slot.holdTimeMs) {
                    slot.hasHoldTriggered = TRUE;
                    f = slot.pKeyMaskFunc;
                }
            } else if (slot.holdTimeMs != 0) {
                slot.hasHoldTriggered = FALSE;
            } else if (slot.mask == code8) {
                f = slot.pKeyMaskFunc;
            }
        }
        if (f != nullptr) {
            f();
        }
    }
}

void _ButtonBarDraw(U32 code)
{
    static BUTTONBARLOOK_T look;  // main thread only; too large for the stack of a hook
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_buttonBar.state == BUTTONBARSTATE_DISABLED || m_buttonBar.mode == BUTTONBARMODE_INVISIBLE) {
            return;
        }
        const bool isCodeChanged = static_cast<U8>(code) != m_prevKeypadCode;
        if (!m_isInvalidated.exchange(FALSE) && !isCodeChanged) {
            return;
        }
        look = m_buttonBar.look;
    }
    const S32 W = static_cast<S32>(gScreenWidth);
    const S32 H = static_cast<S32>(gScreenHeight);
    const S32 height = static_cast<S32>(look.height);
    blockfillEx(0, H, W - 1, H + height, look.backgroundColour, 100, LAYER2);
    if (look.pBackgroundBitmap != nullptr) {
        outimageEx(0, H, look.pBackgroundBitmap, 100, ALPHA_INVARIANT, LAYER2);
    }
    for (U32 i = 0; i < kKeyCount; ++i) {
        const BUTTONBARKEY_T &key = look.keys[i];
        const bool isDown = (code & (1u << i)) != 0;
        const void *image = isDown && key.pKeyDownImage != nullptr ? key.pKeyDownImage : key.pKeyUpImage;
        const S32 left = static_cast<S32>(i) * (W / 5);
        outimageEx(left, H, image, 100, ALPHA_INVARIANT, LAYER2);
        if (key.textLine1[0] == '\0') {
            continue;
        }
        const S32 x = left + W / 10;
        const S32 size = static_cast<S32>(key.fontSize);
        const S32 yc = H + height / 2;
        TextSetFont(key.fontIndex, key.fontSize, HORIZONTAL_ALIGNMENT_CENTRE, kCaptionSpacing);
        if (key.textLine2[0] != '\0') {
            outtextxyftExEle(ELEMENTID_INVALID, x, yc - size, key.textLine1, key.fontColour, 100, LAYER2);
            outtextxyftExEle(ELEMENTID_INVALID, x, yc, key.textLine2, key.fontColour, 100, LAYER2);
        } else {
            outtextxyftExEle(ELEMENTID_INVALID, x, yc - size / 2, key.textLine1, key.fontColour, 100, LAYER2);
        }
    }
}

void _ButtonBarAnimate(U32 now)
{
    std::lock_guard<std::mutex> guard(m_lock);
    BUTTONBAR_T &bar = m_buttonBar;
    if (bar.state == BUTTONBARSTATE_DISABLED || bar.mode == BUTTONBARMODE_INVISIBLE) {
        SetButtonOverlayHeight(0);
        return;
    }
    if (bar.mode == BUTTONBARMODE_VISIBLE_ALWAYS) {
        SetButtonOverlayHeight(bar.look.height);
        return;
    }
    if (bar.mode != BUTTONBARMODE_VISIBLE_WITH_TIMEOUT) {
        return;
    }
    const U32 elapsed = now - m_prevKeypadCodeTimeMs;
    const bool isSlide = bar.animation == BUTTONBARANIMATION_SLIDE;
    const S32 step = static_cast<S32>(BUTTONBAR_SLIDE_ANIMATION_INCREMENT);
    switch (bar.state) {
    case BUTTONBARSTATE_ACTIVE:
        SetButtonOverlayHeight(bar.look.height);
        if (elapsed >= BUTTONBAR_TIMEOUT_MS) {
            bar.state = BUTTONBARSTATE_HIDING;
        }
        break;
    case BUTTONBARSTATE_HIDING: {
        const S32 h = static_cast<S32>(GetButtonOverlayHeight()) - step;
        if (!isSlide || h < 1) {
            SetButtonOverlayHeight(0);
            bar.state = BUTTONBARSTATE_HIDDEN;
        } else {
            SetButtonOverlayHeight(static_cast<U32>(h));
        }
        break;
    }
    case BUTTONBARSTATE_HIDDEN:
        SetButtonOverlayHeight(0);
        if (elapsed <= BUTTONBAR_TIMEOUT_MS - 1) {
            bar.state = BUTTONBARSTATE_SHOWING;
        }
        break;
    case BUTTONBARSTATE_SHOWING: {
        const S32 h = static_cast<S32>(GetButtonOverlayHeight()) + step;
        if (isSlide && static_cast<S32>(bar.look.height) > h) {
            SetButtonOverlayHeight(static_cast<U32>(h));
        } else {
            SetButtonOverlayHeight(bar.look.height);
            bar.state = BUTTONBARSTATE_ACTIVE;
        }
        break;
    }
    default:
        break;
    }
}

void _ButtonBarProcess(void)
{
    ButtonBarProcessCode(keypad_read(), get_uptime_milliseconds());
}

void _ButtonBarKeyCallbackDisable(void)
{
    m_isKeyCallbacksDisabled = TRUE;
}

}  // namespace

// ---- public functions ----------------------------------------------------------------

void ButtonBarInit(void)
{
    m_isKeyCallbacksDisabled = FALSE;
    m_prevKeypadCode = 0;
    m_prevKeypadCodeTimeMs = get_uptime_milliseconds();
    ButtonBarReset();
    MMIRegisterCallback(MMICALLBACKTYPE_PREPROCESS, _ButtonBarProcess);
    MMIRegisterCallback(MMICALLBACKTYPE_PRECREATE, ButtonBarReset);
    MMIRegisterCallback(MMICALLBACKTYPE_ENTER, _ButtonBarKeyCallbackDisable);
}

void ButtonBarReset(void)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (KEYPADKEYS_T &key : m_keypadKeys) {
        key.keyHoldTimeMs = 0;
        key.keyRepeatTimeMs = 0;
        key.pKeyReleaseFunc = nullptr;
        key.pKeyPressFunc = nullptr;
        key.pKeyHoldFunc = nullptr;
    }
    for (KEYPADMASK_T &slot : m_keypadMasks) {
        slot.mask = 0;
        slot.holdTimeMs = 0;
        slot.pKeyMaskFunc = nullptr;
    }
    BUTTONBAR_T &bar = m_buttonBar;
    bar.state = BUTTONBARSTATE_DISABLED;
    bar.mode = BUTTONBARMODE_DISABLED;
    bar.animation = BUTTONBARANIMATION_NONE;
    bar.look.height = 0;
    bar.look.backgroundColour = kDefaultBackground;
    bar.look.pBackgroundBitmap = nullptr;
    for (BUTTONBARKEY_T &key : bar.look.keys) {
        key.pKeyUpImage = nullptr;
        key.pKeyDownImage = nullptr;
        key.fontIndex = FONT_INDEX_TTPLAIN;
        key.fontSize = kDefaultFontSize;
        key.fontColour = kDefaultFontColour;
        key.textLine1[0] = '\0';
        key.textLine2[0] = '\0';
    }
    m_isInvalidated = TRUE;
}

void ButtonBarSetMode(BUTTONBARMODE_T mode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_buttonBar.mode = mode;
    m_buttonBar.state = mode == BUTTONBARMODE_DISABLED ? BUTTONBARSTATE_DISABLED : BUTTONBARSTATE_ACTIVE;
    m_isInvalidated = TRUE;
}

void ButtonBarSetHeight(U32 height)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_buttonBar.look.height = height;
    m_isInvalidated = TRUE;
}

void ButtonBarSetAnimation(BUTTONBARANIMATION_T animation)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_buttonBar.animation = animation;
}

void ButtonBarSetBackgroundColour(U16 colour)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_buttonBar.look.backgroundColour = colour;
    m_isInvalidated = TRUE;
}

void ButtonBarSetBackgroundImage(const void *pBitmap)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_buttonBar.look.pBackgroundBitmap = static_cast<const BITMAPA *>(pBitmap);
    m_isInvalidated = TRUE;
}

void ButtonBarSetKeyImages(KEYINDEX_T key, const void *pUp, const void *pDown)
{
    CheckKeyIndex(key, "void ButtonBarSetKeyImages(KEYINDEX_T, const void*, const void*)");
    std::lock_guard<std::mutex> guard(m_lock);
    m_buttonBar.look.keys[key].pKeyUpImage = pUp;
    m_buttonBar.look.keys[key].pKeyDownImage = pDown;
    m_isInvalidated = TRUE;
}

void ButtonBarSetKeyText(KEYINDEX_T key, FONT_INDEX_T font, U32 size, U16 colour, const char *line1,
                         const char *line2)
{
    CheckKeyIndex(key, "void ButtonBarSetKeyText(KEYINDEX_T, FONT_INDEX_T, U32, U16, const char*, const char*)");
    std::lock_guard<std::mutex> guard(m_lock);
    BUTTONBARKEY_T &k = m_buttonBar.look.keys[key];
    k.fontIndex = font;
    k.fontSize = size;
    k.fontColour = colour;
    if (line1 != nullptr) {
        CopyText(k.textLine1, sizeof k.textLine1, line1);
    }
    if (line2 != nullptr) {
        CopyText(k.textLine2, sizeof k.textLine2, line2);
    }
    m_isInvalidated = TRUE;
}

BOOL ButtonBarIsKeyPressed(KEYINDEX_T key)
{
    CheckKeyIndex(key, "BOOL ButtonBarIsKeyPressed(KEYINDEX_T)");
    return m_keypadKeys[key].state != KEYSTATE_UP;
}

void ButtonBarRegisterKeyReleaseCallback(KEYINDEX_T key, BUTTONBAR_CALLBACK_T f)
{
    CheckKeyIndex(key, "void ButtonBarRegisterKeyReleaseCallback(KEYINDEX_T, BUTTONBAR_CALLBACK_T)");
    std::lock_guard<std::mutex> guard(m_lock);
    m_keypadKeys[key].pKeyReleaseFunc = f;
}

void ButtonBarDeregisterKeyReleaseCallback(KEYINDEX_T key)
{
    CheckKeyIndex(key, "void ButtonBarDeregisterKeyReleaseCallback(KEYINDEX_T)");
    std::lock_guard<std::mutex> guard(m_lock);
    m_keypadKeys[key].pKeyReleaseFunc = nullptr;
}

void ButtonBarRegisterKeyPressCallback(KEYINDEX_T key, BUTTONBAR_CALLBACK_T f)
{
    CheckKeyIndex(key, "void ButtonBarRegisterKeyPressCallback(KEYINDEX_T, BUTTONBAR_CALLBACK_T)");
    std::lock_guard<std::mutex> guard(m_lock);
    m_keypadKeys[key].pKeyPressFunc = f;
}

void ButtonBarDeregisterKeyPressCallback(KEYINDEX_T key)
{
    CheckKeyIndex(key, "void ButtonBarDeregisterKeyPressCallback(KEYINDEX_T)");
    std::lock_guard<std::mutex> guard(m_lock);
    m_keypadKeys[key].pKeyPressFunc = nullptr;
}

void ButtonBarRegisterKeyHoldCallback(KEYINDEX_T key, BUTTONBAR_CALLBACK_T f, U32 holdTimeMs, U32 repeatTimeMs)
{
    CheckKeyIndex(key, "void ButtonBarRegisterKeyHoldCallback(KEYINDEX_T, BUTTONBAR_CALLBACK_T, U32, U32)");
    std::lock_guard<std::mutex> guard(m_lock);
    m_keypadKeys[key].pKeyHoldFunc = f;
    m_keypadKeys[key].keyHoldTimeMs = holdTimeMs;
    m_keypadKeys[key].keyRepeatTimeMs = repeatTimeMs;
}

void ButtonBarDeregisterKeyHoldCallback(KEYINDEX_T key)
{
    CheckKeyIndex(key, "void ButtonBarDeregisterKeyHoldCallback(KEYINDEX_T)");
    std::lock_guard<std::mutex> guard(m_lock);
    m_keypadKeys[key].pKeyHoldFunc = nullptr;
    m_keypadKeys[key].keyHoldTimeMs = 0;
    m_keypadKeys[key].keyRepeatTimeMs = 0;
}

BOOL ButtonBarRegisterKeyMaskCallback(U8 mask, U32 holdTimeMs, BUTTONBAR_CALLBACK_T f)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (KEYPADMASK_T &slot : m_keypadMasks) {
        if (slot.mask == 0) {
            slot.mask = mask;
            slot.holdTimeMs = holdTimeMs;
            slot.pKeyMaskFunc = f;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL ButtonBarDeregisterKeyMaskCallback(BUTTONBAR_CALLBACK_T f)
{
    if (f == nullptr) {
        return FALSE;  // would free a slot without callback that is in use
    }
    std::lock_guard<std::mutex> guard(m_lock);
    for (KEYPADMASK_T &slot : m_keypadMasks) {
        if (slot.pKeyMaskFunc == f) {
            slot.mask = 0;
            slot.holdTimeMs = 0;
            slot.pKeyMaskFunc = nullptr;
            return TRUE;
        }
    }
    return FALSE;
}

void ButtonBarProcessCode(U32 code, U32 nowMs)
{
    _ButtonBarCheckKeys(code, nowMs);
    _ButtonBarCheckKeyMasks(code, nowMs);
    _ButtonBarDraw(code);
    _ButtonBarAnimate(nowMs);
    if (m_isKeyCallbacksDisabled && code == 0) {
        m_isKeyCallbacksDisabled = FALSE;
    }
    const U8 code8 = static_cast<U8>(code);
    if (code8 != m_prevKeypadCode) {
        m_prevKeypadCode = code8;
        m_prevKeypadCodeTimeMs = nowMs;
    }
}
