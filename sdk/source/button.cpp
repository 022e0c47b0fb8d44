// Touch buttons on hot areas.
#include "button.h"

#include <cstdint>
#include <cstring>

#include "buzzer_drv.h"
#include "elements.h"
#include "mmi.h"
#include "outimage.h"
#include "s32_range.h"

// Keeps touch buttons in a fixed table and connects each to a hot area for input and to an element
// id for drawing. A handle is the slot's index; the hot area carries the same index back to the
// event handlers, which update the state and run the button's callbacks. Nothing is drawn at that
// moment: the passes registered by ButtonInit erase the buttons before a screen update and draw
// them after it from the stored state. ButtonInit therefore has to run before buttons can appear,
// and the pre-create callback empties the table for the next screen.
extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((noreturn));

namespace {

constexpr U16 kDefaultTextColour = 0x0000;
constexpr U16 kDefaultPressedTextColour = 0x07E0;
constexpr U32 kClickBeepMs = 100;

// isValid alone marks a slot as taken. The other fields outlive it, and ButtonResetAll relies on
// the elementId left behind.
BUTTON_T m_buttons[MAX_BUTTONS];

// The cast turns a negative handle into a large index, so the -1 of a failed ButtonCreate becomes
// 0xFFFFFFFF and is refused by the range test. Setters can thus be called on it without effect.
BUTTON_T *validButton(BUTTONHANDLE_T h)
{
    const U32 index = static_cast<U32>(h);
    if (index >= MAX_BUTTONS || !m_buttons[index].isValid)
        return nullptr;
    return &m_buttons[index];
}

// The hot area hands the slot index back as its user data.
BUTTON_T *fromData(void *pData)
{
    return validButton(static_cast<BUTTONHANDLE_T>(reinterpret_cast<intptr_t>(pData)));
}

void onPress(void *pData)
{
    BUTTON_T *b = fromData(pData);
    if (b == nullptr)
        return;
    // Set before the callback runs, so a callback that looks at the button through ButtonGet
    // already sees the new state.
    b->state = BUTTONSTATE_PRESSED;
    if (b->pPressFunc != nullptr)
        b->pPressFunc();
}

void onRelease(void *pData)
{
    BUTTON_T *b = fromData(pData);
    if (b == nullptr)
        return;
    b->state = BUTTONSTATE_RELEASED;
    if (b->pReleaseFunc != nullptr)
        b->pReleaseFunc();
}

void onClicked(void *pData)
{
    BUTTON_T *b = fromData(pData);
    if (b == nullptr)
        return;
    // The beep belongs to the click itself and sounds even when no click callback is set.
    buzzer_out_timed(kClickBeepMs);
    if (b->pClickFunc != nullptr)
        b->pClickFunc();
}

void onHold(void *pData)
{
    BUTTON_T *b = fromData(pData);
    if (b != nullptr && b->pHoldFunc != nullptr)
        b->pHoldFunc();
}

// Null keeps the old text, while "" clears it. Longer text is cut to BUTTON_TEXT_MAXLEN - 1
// characters, and the last byte is set by hand because strncpy leaves a full field unterminated.
void setText(char (&field)[BUTTON_TEXT_MAXLEN], const char *text)
{
    if (text == nullptr)
        return;
    strncpy(field, text, BUTTON_TEXT_MAXLEN - 1);
    field[BUTTON_TEXT_MAXLEN - 1] = '\0';
}

void erasePass(void)
{
    for (const BUTTON_T &b : m_buttons)
        if (b.isValid)
            ElementFillPrevRect(b.elementId, 0xFFFF, LAYER_FRONT);
}

void drawText(const BUTTON_T &b, S32 x, S32 y, const char *text, U32 size, U16 colour)
{
    TextSetFont(b.textFontIndex, size, HORIZONTAL_ALIGNMENT_CENTRE, 1);
    outtextxyftExEle(b.elementId, x, y, text, colour, b.opacity, LAYER_FRONT);
}

void drawPass(void)
{
    for (U32 k = 0; k < MAX_BUTTONS; ++k) {
        const BUTTON_T &b = m_buttons[k];
        if (!b.isValid)
            continue;
        // The position lives in the hot area, not in the button, so it is fetched for each draw.
        GFX_RECT_T r = {};
        HotAreaGet(b.handleHotArea, &r);
        const bool pressed = b.state == BUTTONSTATE_PRESSED;
        const void *image = pressed ? b.pPressBMP : b.pNormalBMP;
        const U16 colour = pressed ? b.pressedTextColour : b.textColour;
        // This skips the texts as well, so a button needs a press image to be visible while
        // pressed.
        if (image == nullptr)
            continue;
        outimageExEle(b.elementId, r.Left, r.Top, image, b.opacity, ALPHA_INVARIANT, LAYER_FRONT);
        // in 64 bits, held in the S32 range: a button or text far off the
        // screen gives positions off it, never an overflow
        const S64 top = r.Top, h = static_cast<S64>(r.Bottom) - r.Top;
        // Right and Bottom are inclusive: a 60 pixel wide image at x 80 has Right 139, and the
        // centre is 80 + 59 / 2 = 109.
        const S32 cx = SatS32(r.Left + (static_cast<S64>(r.Right) - r.Left) / 2);
        if (b.textLine1[0] != '\0') {
            if (b.textLine2[0] != '\0') {
                drawText(b, cx, SatS32(top + (h / 3 - (b.text1Size >> 1))), b.textLine1, b.text1Size, colour);
                drawText(b, cx, SatS32(top + ((h / 3) * 2 - (b.text2Size >> 1))), b.textLine2, b.text2Size, colour);
            } else {
                drawText(b, cx, SatS32(top + (h / 2 - (b.text1Size >> 1))), b.textLine1, b.text1Size, colour);
            }
        }
        if (b.textUnder[0] != '\0')
            drawText(b, cx, SatS32(static_cast<S64>(r.Bottom) + (b.underTextSize >> 1)), b.textUnder, b.underTextSize,
                     colour);
    }
}

}  // namespace

void ButtonInit(void)
{
    ButtonResetAll();
    MMIRegisterCallback(MMICALLBACKTYPE_PRECREATE, ButtonResetAll);
    MMIRegisterCallback(MMICALLBACKTYPE_PREUPDATE, erasePass);
    MMIRegisterCallback(MMICALLBACKTYPE_POSTUPDATE, drawPass);
}

// Also runs as the pre-create callback, so handles kept from an earlier screen no longer name
// their buttons. Destroyed slots are visited too, since their elementId is still set.
void ButtonResetAll(void)
{
    for (BUTTON_T &b : m_buttons) {
        // a slot never used has no element of its own (ids start past the static ones)
        if (b.elementId > ELEMENTID_STATIC_END)
            ElementFillPrevRect(b.elementId, 0xFFFF, LAYER_FRONT);
        b.isValid = FALSE;
    }
    HotAreaResetAll();
}

// Takes the lowest free slot. The image pointer is stored, not copied, so the image must outlive
// the button, and it must start with a BITMAPA header, from which the touch size is read.
BUTTONHANDLE_T ButtonCreate(S32 x, S32 y, const void *image, BUTTONCALLBACKFUNC_T onClick)
{
    if (image == nullptr)
        return -1;
    U32 k = 0;
    while (k < MAX_BUTTONS && m_buttons[k].isValid)
        ++k;
    // A full table ends the program. The direct call keeps this check in builds with NDEBUG, where
    // assert would vanish.
    if (k == MAX_BUTTONS)
        __assert_fail("\"Button: No free button slots!\" && 0", "source/button.cpp", __LINE__,
                      "BUTTONHANDLE_T ButtonCreate(S32, S32, const void*, void (*)())");
    BUTTON_T &b = m_buttons[k];
    // Clears the texts, images and callbacks of the slot's previous button.
    b = BUTTON_T{};
    b.isValid = TRUE;
    b.state = BUTTONSTATE_RELEASED;
    b.elementId = ElementGetNewId();
    b.pNormalBMP = image;
    b.opacity = 100;
    b.textFontIndex = FONT_INDEX_TTPLAIN;
    b.textColour = kDefaultTextColour;
    b.pressedTextColour = kDefaultPressedTextColour;
    b.pClickFunc = onClick;
    const BITMAPA *header = static_cast<const BITMAPA *>(image);
    void *data = reinterpret_cast<void *>(static_cast<intptr_t>(k));
    // The corners are inclusive, hence the - 1: x 80 and width 60 give a right edge of 139. The
    // sum is made in 64 bits and held in range, so a far-off position cannot overflow.
    b.handleHotArea = HotAreaCreatePos(x, y, SatS32(static_cast<S64>(x) + header->x - 1),
                                       SatS32(static_cast<S64>(y) + header->y - 1), onPress, onRelease, data);
    HotAreaSetClickedCallback(b.handleHotArea, onClicked);
    return static_cast<BUTTONHANDLE_T>(k);
}

void ButtonDestory(BUTTONHANDLE_T h)
{
    BUTTON_T *b = validButton(h);
    if (b == nullptr)
        return;
    // From here on both passes skip the slot and the setters refuse the handle.
    b->isValid = FALSE;
    MMIInvalidate();
}

void ButtonSetOpacity(BUTTONHANDLE_T h, U32 opacity)
{
    if (BUTTON_T *b = validButton(h))
        b->opacity = opacity;
}

void ButtonSetTextFont(BUTTONHANDLE_T h, FONT_INDEX_T fontIndex)
{
    if (BUTTON_T *b = validButton(h))
        b->textFontIndex = fontIndex;
}

void ButtonSetTextLine1(BUTTONHANDLE_T h, const char *text, U32 size)
{
    if (BUTTON_T *b = validButton(h)) {
        setText(b->textLine1, text);
        // The size is stored even when a null text leaves the old one in place.
        b->text1Size = size;
    }
}

void ButtonSetTextLine2(BUTTONHANDLE_T h, const char *text, U32 size)
{
    if (BUTTON_T *b = validButton(h)) {
        setText(b->textLine2, text);
        b->text2Size = size;
    }
}

void ButtonSetUnderText(BUTTONHANDLE_T h, const char *text, U32 size)
{
    if (BUTTON_T *b = validButton(h)) {
        setText(b->textUnder, text);
        b->underTextSize = size;
    }
}

void ButtonSetTextColours(BUTTONHANDLE_T h, U16 colour, U16 pressedColour)
{
    if (BUTTON_T *b = validButton(h)) {
        b->textColour = colour;
        b->pressedTextColour = pressedColour;
    }
}

// Changes only what is drawn: the touch area keeps the size of the image given to ButtonCreate.
void ButtonSetImage(BUTTONHANDLE_T h, const void *image)
{
    if (BUTTON_T *b = validButton(h))
        b->pNormalBMP = image;
}

void ButtonSetPressImage(BUTTONHANDLE_T h, const void *image)
{
    if (BUTTON_T *b = validButton(h))
        b->pPressBMP = image;
}

void ButtonSetPressCallback(BUTTONHANDLE_T h, BUTTONCALLBACKFUNC_T callback)
{
    if (BUTTON_T *b = validButton(h))
        b->pPressFunc = callback;
}

void ButtonSetReleaseCallback(BUTTONHANDLE_T h, BUTTONCALLBACKFUNC_T callback)
{
    if (BUTTON_T *b = validButton(h))
        b->pReleaseFunc = callback;
}

void ButtonSetClickedCallback(BUTTONHANDLE_T h, BUTTONCALLBACKFUNC_T callback)
{
    if (BUTTON_T *b = validButton(h))
        b->pClickFunc = callback;
}

void ButtonSetHoldCallback(BUTTONHANDLE_T h, BUTTONCALLBACKFUNC_T callback, U32 holdDelayMs)
{
    if (BUTTON_T *b = validButton(h)) {
        b->pHoldFunc = callback;
        // The hot area gets onHold rather than the callback itself, so the handle check and the
        // null test apply when the hold fires.
        HotAreaSetHoldCallback(b->handleHotArea, onHold, holdDelayMs);
    }
}

// The pointer leads into the table itself, so its contents change when the slot is reused; null
// for a handle not in use.
const BUTTON_T *ButtonGet(BUTTONHANDLE_T h)
{
    return validButton(h);
}
