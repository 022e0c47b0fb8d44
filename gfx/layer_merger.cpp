// Layer merge into the frame buffers, whole-layer fills, key-bar overlay height.
#include "layer_merger.h"

#include <cstddef>

#include "elements.h"
#include "lcdc_drv.h"
#include "spans.h"

namespace {

U32 m_buttonOverlayHeight;
U32 m_prevButtonOverlayHeight;
BOOL m_isLcdFlipped;

// The geometry the layers are sized for; anything else composes nothing.
bool geometry(S32 *pW, S32 *pH)
{
    const U32 w = gScreenWidth;
    const U32 h = gScreenHeight;
    if (w == 0 || h == 0 || w > MAX_SCREEN_WIDTH || h > MAX_SCREEN_HEIGHT)
        return false;
    *pW = static_cast<S32>(w);
    *pH = static_cast<S32>(h);
    return true;
}

// The pixel rule: the front pixel unless it is the key colour.
inline U16 compose(U16 back, U16 front)
{
    return front == ALPHA_COLOR ? back : front;
}

void composeSpan(U16 *out, const U16 *back, const U16 *front, size_t count)
{
    SpanCompose(out, back, front, ALPHA_COLOR, count);
}

// The same, written rotated: screen pixel x of the row lands at out[-x].
void composeSpanMirrored(U16 *out, const U16 *back, const U16 *front, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        *(out - i) = compose(back[i], front[i]);
}

size_t at(S32 w, S32 x, S32 y)
{
    return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
}

// Rows top..bottom, columns left..right of the screen into the frame buffer.
void composeRect(U16 *fb, S32 w, S32 h, S32 left, S32 top, S32 right, S32 bottom, bool flipped)
{
    const size_t count = static_cast<size_t>(right - left + 1);
    for (S32 y = top; y <= bottom; ++y) {
        const U16 *back = Layer1Buffer + at(w, left, y);
        const U16 *front = Layer2Buffer + at(w, left, y);
        if (flipped)
            composeSpanMirrored(fb + at(w, w - 1 - left, h - 1 - y), back, front, count);
        else
            composeSpan(fb + at(w, left, y), back, front, count);
    }
}

// The bottom rows of the screen show the first rows of the key-bar area.
void composeOverlay(U16 *fb, S32 w, S32 h, S32 rows)
{
    for (S32 r = 0; r < rows; ++r) {
        const S32 y = h - rows + r;
        composeSpan(fb + at(w, 0, y), Layer1Buffer + at(w, 0, y), Layer2Buffer + at(w, 0, h + r),
                    static_cast<size_t>(w));
    }
}

void composeFrame(U16 *fb, S32 w, S32 h)
{
    const bool flipped = m_isLcdFlipped != FALSE;
    const S32 overlay = static_cast<S32>(m_buttonOverlayHeight > static_cast<U32>(h) ? static_cast<U32>(h)
                                                                                     : m_buttonOverlayHeight);
    if (!DirtyRectIsEnabled()) {
        const S32 rows = flipped ? h : h - overlay;
        if (rows > 0)
            composeRect(fb, w, h, 0, 0, w - 1, rows - 1, flipped);
        if (!flipped && overlay > 0)
            composeOverlay(fb, w, h, overlay);
        return;
    }

    if (!flipped) {
        // rows the overlay no longer covers, and the row above, get the layers back
        if (m_buttonOverlayHeight < m_prevButtonOverlayHeight)
            DirtyRectAdd(0, h - static_cast<S32>(m_prevButtonOverlayHeight) - 1, w - 1,
                         h - static_cast<S32>(m_buttonOverlayHeight) - 1);
        m_prevButtonOverlayHeight = m_buttonOverlayHeight;
    }
    DirtyRectFixup();
    for (DIRTYRECT_T *p = DirtyRectGetFirst(); p != nullptr; p = p->pNext) {
        if (p->Bottom < p->Top || p->Right < p->Left)
            continue;
        // whole pixel pairs: Left even, Right odd (kept on the screen)
        p->Left &= ~1;
        p->Right |= 1;
        if (p->Right > w - 1)
            p->Right = w - 1;
        // the tracker clamps every record to the screen; hold it there anyway
        const S32 left = p->Left < 0 ? 0 : p->Left;
        const S32 top = p->Top < 0 ? 0 : p->Top;
        const S32 bottom = p->Bottom > h - 1 ? h - 1 : p->Bottom;
        if (bottom < top || p->Right < left)
            continue;
        composeRect(fb, w, h, left, top, p->Right, bottom, flipped);
    }
    if (!flipped && overlay > 0)
        composeOverlay(fb, w, h, overlay);
}

}  // namespace

void compose_layers(void)
{
    S32 w = 0;
    S32 h = 0;
    U16 *fb = lcd_buffer();
    if (fb != nullptr && geometry(&w, &h))
        composeFrame(fb, w, h);
}

void merge_layers(void)
{
    compose_layers();
    DirtyRectFlip();
    ElementFlip();
    lcd_swap();
}

void fill_lcd_screen(U16 colour, LAYER_T layer)
{
    S32 w = 0;
    S32 h = 0;
    DirtyRectAdd(0, 0, static_cast<S32>(gScreenWidth) - 1, static_cast<S32>(gScreenHeight) - 1);
    if (!geometry(&w, &h))
        return;
    U16 *pixels = layer == LAYER1 ? Layer1Buffer : Layer2Buffer;
    SpanFill(pixels, colour, static_cast<size_t>(w) * static_cast<size_t>(h));
}

void vLcdBlankerEx(U16 colourLayer1, U16 colourLayer2)
{
    fill_lcd_screen(colourLayer1, LAYER1);
    fill_lcd_screen(colourLayer2, LAYER2);
}

void SetButtonOverlayHeight(U32 height)
{
    m_buttonOverlayHeight = height > gScreenHeight ? gScreenHeight : height;
}

U32 GetButtonOverlayHeight(void)
{
    return m_buttonOverlayHeight;
}

BOOL isLcdFlipped(void)
{
    return m_isLcdFlipped;
}

void vSetLcdFlipped(BOOL flipped)
{
    m_isLcdFlipped = flipped;
}
