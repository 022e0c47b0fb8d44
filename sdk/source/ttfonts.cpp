// Fonts and text output.
#include "ttfonts.h"

#include <climits>

#include "b_fill.h"
#include "lcd_graphics.h"
#include "lcdc_drv.h"
#include "ttfont_data.h"

// ---- the font table ------------------------------------------------------------

const FTF_FONT_DATA_T gpaFreetypeFontData[FONT_INDEX_END] = {
    {TTFONT_PLAIN, &TTFONT_PLAIN_SIZE, FTF_RENDER_TYPE_ALPHABLEND},
    {TTFONT_TYPER, &TTFONT_TYPER_SIZE, FTF_RENDER_TYPE_ALPHABLEND},
    {TTFONT_TYPERBDNUM, &TTFONT_TYPERBDNUM_SIZE, FTF_RENDER_TYPE_ALPHABLEND},
    {TTFONT_FUTURE, &TTFONT_FUTURE_SIZE, FTF_RENDER_TYPE_ALPHABLEND},
    {TTFONT_SCRIBE, &TTFONT_SCRIBE_SIZE, FTF_RENDER_TYPE_ALPHABLEND},
    {TTFONT_WIDER, &TTFONT_WIDER_SIZE, FTF_RENDER_TYPE_ALPHABLEND},
};
const U32 gFreetypeNumFonts = FONT_INDEX_END;

// The C library's report of a failed assertion (assert.h leaves it out in
// builds without assertions; these checks stay in every build).
extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((noreturn));

namespace {

// ---- file-local state ------------------------------------------------------------

FONT_INDEX_T m_textFontIndex = FONT_INDEX_TTPLAIN;
U32 m_textSize = 10;
FTF_HORIZONTAL_ALIGNMENT_T m_textAlign = HORIZONTAL_ALIGNMENT_LEFT;
U32 m_textSpacing = 0;

FONT_INDEX_T m_numFontIndex = FONT_INDEX_TTTYPERBDNUM;
U32 m_numSize = 10;
FTF_HORIZONTAL_ALIGNMENT_T m_numAlign = HORIZONTAL_ALIGNMENT_LEFT;
U32 m_numSpacing = 3;

// ---- helpers -----------------------------------------------------------------------

bool IsFont(FONT_INDEX_T fontIndex)
{
    return fontIndex >= FONT_INDEX_TTPLAIN && fontIndex <= FONT_INDEX_TTWIDER;
}

S32 Clamp(S32 v, S32 lo, S32 hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

S32 Sat32(long long v)
{
    return static_cast<S32>(v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v));
}

// The screen as signed sizes; false before the LCD geometry is known.
bool ScreenSize(S32 *pW, S32 *pH)
{
    if (gScreenWidth == 0 || gScreenHeight == 0 || gScreenWidth > MAX_SCREEN_WIDTH ||
        gScreenHeight > MAX_SCREEN_HEIGHT) {
        return false;
    }
    *pW = static_cast<S32>(gScreenWidth);
    *pH = static_cast<S32>(gScreenHeight);
    return true;
}

// Rows of a top-aligned box at y: to the screen's last row when y lies on
// the screen, else to the key bar's last row.
void TopAlignedRows(S32 y, S32 H, FTF_RECT_T *pRect)
{
    pRect->Top = y;
    pRect->Bottom = y <= H - 1 ? H - 1 : 2 * H - 1;
}

void LeftAlignedColumns(S32 x, S32 W, FTF_RECT_T *pRect)
{
    pRect->Left = x;
    pRect->Right = W - 1;
}

void RightAlignedColumns(S32 x, FTF_RECT_T *pRect)
{
    pRect->Left = 0;
    pRect->Right = x;
}

// A text at (x, y), held on the screen (y on the screen or the key bar),
// in the box its alignments give. Centred on x, a text box reaches the
// screen edge on the far side, or with narrowCentre is the narrower of the
// two boxes centred on x (numbers).
void TextAtEle(U32 elementId, S32 x, S32 y, const char *str, FONT_INDEX_T fontIndex, U32 font_size,
               FTF_HORIZONTAL_ALIGNMENT_T hAlign, FTF_VERTICAL_ALIGNMENT_T vAlign, U32 spacing, U16 colour,
               U32 opacity, LAYER_T layer, bool narrowCentre)
{
    S32 W, H;
    if (!ScreenSize(&W, &H)) {
        return;
    }
    x = Clamp(x, 0, W - 1);
    y = Clamp(y, 0, 2 * H - 1);

    FTF_TEXTBOX_T box = {};
    switch (hAlign) {
    case HORIZONTAL_ALIGNMENT_RIGHT:
        RightAlignedColumns(x, &box.Rect);
        break;
    case HORIZONTAL_ALIGNMENT_CENTRE: {
        const bool leftHalf = x <= (W - 1) / 2;
        if (leftHalf != narrowCentre) {
            box.Rect.Left = 2 * x + 1 - W;
            box.Rect.Right = W - 1;
        } else {
            box.Rect.Left = 0;
            box.Rect.Right = 2 * x;
        }
        break;
    }
    default:
        LeftAlignedColumns(x, W, &box.Rect);
        break;
    }
    switch (vAlign) {
    case VERTICAL_ALIGNMENT_TOP:
        TopAlignedRows(y, H, &box.Rect);
        break;
    case VERTICAL_ALIGNMENT_CENTRE:
        if (y <= (2 * H - 1) / 2) {
            box.Rect.Top = 2 * y + 1 - 2 * H;
            box.Rect.Bottom = 2 * H - 1;
        } else {
            box.Rect.Top = 0;
            box.Rect.Bottom = 2 * y;
        }
        break;
    default:
        box.Rect.Top = 0;
        box.Rect.Bottom = y;
        break;
    }
    box.FontIndex = static_cast<unsigned>(fontIndex);
    box.FontHeight = font_size;
    box.Layer = layer;
    box.TextColour = colour;
    box.TextHorizontalAlignment = hAlign;
    box.TextVerticalAlignment = vAlign;
    box.CharSpacingAdjust = static_cast<int>(spacing);
    FTFBlitTextBoxExEle(elementId, &box, str, opacity);
}

}  // namespace

// ---- public functions --------------------------------------------------------------

void TextSetFont(FONT_INDEX_T fontIndex, U32 font_size, FTF_HORIZONTAL_ALIGNMENT_T align, U32 spacing)
{
    if (!IsFont(fontIndex)) {
        // a programming error: stops also in builds without assertions
        __assert_fail("\"vSetTextFontIndex: Invalid Font Index!\" && 0", "source/ttfonts.cpp", __LINE__,
                      "void TextSetFont(FONT_INDEX_T, U32, FTF_HORIZONTAL_ALIGNMENT_T, U32)");
    }
    m_textFontIndex = fontIndex;
    m_textSize = font_size;
    m_textAlign = align;
    m_textSpacing = spacing;
}

void NumSetFont(FONT_INDEX_T fontIndex, U32 font_size, FTF_HORIZONTAL_ALIGNMENT_T align, U32 spacing)
{
    if (!IsFont(fontIndex)) {
        __assert_fail("\"vSetNumFontIndex: Invalid Font Index!\" && 0", "source/ttfonts.cpp", __LINE__,
                      "void NumSetFont(FONT_INDEX_T, U32, FTF_HORIZONTAL_ALIGNMENT_T, U32)");
    }
    m_numFontIndex = fontIndex;
    m_numSize = font_size;
    m_numAlign = align;
    m_numSpacing = spacing;
}

void outtextxyExEle(U32 elementId, S32 x, S32 y, const char *str, FONT_INDEX_T fontIndex, U32 font_size,
                    FTF_HORIZONTAL_ALIGNMENT_T hAlign, FTF_VERTICAL_ALIGNMENT_T vAlign, U32 spacing, U16 colour,
                    U32 opacity, LAYER_T layer)
{
    TextAtEle(elementId, x, y, str, fontIndex, font_size, hAlign, vAlign, spacing, colour, opacity, layer, false);
}

void outtextxyftExEle(U32 elementId, S32 x, S32 y, const char *str, U16 colour, U32 opacity, LAYER_T layer)
{
    outtextxyExEle(elementId, x, y, str, m_textFontIndex, m_textSize, m_textAlign, VERTICAL_ALIGNMENT_TOP,
                   m_textSpacing, colour, opacity, layer);
}

void outnumxyftExEle(U32 elementId, S32 x, S32 y, const char *str, U16 colour, U32 opacity, LAYER_T layer)
{
    TextAtEle(elementId, x, y, str, m_numFontIndex, m_numSize, m_numAlign, VERTICAL_ALIGNMENT_TOP, m_numSpacing,
              colour, opacity, layer, true);
}

void DrawTextBoxExEle(U32 elementId, S32 left, S32 top, S32 width, S32 height, THICKNESS_T border_thickness,
                      U16 border_colour, U32 font_size, U32 font_type, U16 font_colour, const char *str, U32 opacity,
                      LAYER_T layer)
{
    // Corners held inside the S32 range: every user clamps or clips them
    // into the layer, where the held value gives the same pixels.
    const S32 right = Sat32(static_cast<long long>(left) + width - 1);
    const S32 bottom = Sat32(static_cast<long long>(top) + height - 1);

    blockclearExEle(elementId, left, top, right, bottom, 0xFFFF, layer);
    if (border_thickness != 0) {
        draw_windowEle(elementId, left, top, width, height, static_cast<S32>(border_thickness), border_colour,
                       layer);
    }
    FTF_TEXTBOX_T box = {};
    box.Rect = {left, top, right, bottom};
    box.FontIndex = font_type;
    box.FontHeight = font_size;
    box.Layer = layer;
    box.TextColour = font_colour;
    box.TextHorizontalAlignment = m_textAlign;
    box.TextVerticalAlignment = VERTICAL_ALIGNMENT_TOP;
    box.CharSpacingAdjust = 0;
    FTFBlitTextBoxExEle(elementId, &box, str, opacity);
}
