// The six built-in TrueType fonts and the text output of every screen,
// widget and gauge.
//
// A point, the alignments and the layer become a text box for the blitter
// (freetype_api.h), which clips the glyphs to it. On 320 x 240:
//   outtextxyExEle(.., x 100, .., CENTRE, TOP ..)   box columns -119..319
//   outtextxyExEle(.., x 250, .., CENTRE, TOP ..)   box columns 0..500
//   outtextxyExEle(.., y 230, .., TOP)              box rows 230..239
//   outtextxyExEle(.., y 250, .., TOP)              box rows 250..479 (key bar)
//   outtextxyExEle(.., y 100, .., vertical CENTRE)  box rows -279..479
// x is clamped to 0..W-1 and y to 0..2H-1 first (x -20 is drawn at 0).
#pragma once

#include "freetype_api.h"
#include "line.h"
#include "platform_types.h"

typedef enum _enumFONT_INDEX : int {
    FONT_INDEX_TTPLAIN = 0,       // proportional sans-serif
    FONT_INDEX_TTTYPER = 1,       // monospaced
    FONT_INDEX_TTTYPERBDNUM = 2,  // bold monospaced digits and number signs
    FONT_INDEX_TTFUTURE = 3,      // geometric display face
    FONT_INDEX_TTSCRIBE = 4,      // casual hand
    FONT_INDEX_TTWIDER = 5,       // bold extended sans-serif
    FONT_INDEX_END = 6,           // number of fonts
} FONT_INDEX_T;

// The font table in FONT_INDEX_T order, for FTFInit.
extern const FTF_FONT_DATA_T gpaFreetypeFontData[FONT_INDEX_END];
extern const U32 gFreetypeNumFonts;

#define LEFT_TXT HORIZONTAL_ALIGNMENT_LEFT
#define CENTER_TXT HORIZONTAL_ALIGNMENT_CENTRE
#define RIGHT_TXT HORIZONTAL_ALIGNMENT_RIGHT

// Pixel sizes.
#define FONT5 8
#define FONT7 10
#define FONT8 12
#define FONT10 14
#define FONT12 16
#define FONT14 20
#define NUM7 10
#define NUM12 14
#define NUM14 16
#define NUM19 22
#define NUM32 32

// Remembered settings of the short forms: font, size, alignment, spacing.
// A font index outside 0..5 stops the program with a failed assertion.
void TextSetFont(FONT_INDEX_T fontIndex, U32 font_size, FTF_HORIZONTAL_ALIGNMENT_T align, U32 spacing);
void NumSetFont(FONT_INDEX_T fontIndex, U32 font_size, FTF_HORIZONTAL_ALIGNMENT_T align, U32 spacing);

// str anchored at (x, y): its left end, right end or middle at x; its ascent
// top, descent bottom or (vertical centre) baseline near y.
void outtextxyExEle(U32 elementId, S32 x, S32 y, const char *str, FONT_INDEX_T fontIndex, U32 font_size,
                    FTF_HORIZONTAL_ALIGNMENT_T hAlign, FTF_VERTICAL_ALIGNMENT_T vAlign, U32 spacing, U16 colour,
                    U32 opacity, LAYER_T layer);
// outtextxyExEle with the text settings, top-aligned.
void outtextxyftExEle(U32 elementId, S32 x, S32 y, const char *str, U16 colour, U32 opacity, LAYER_T layer);
// A number with the number settings, top-aligned; a centred number near an
// edge is clipped symmetrically about x.
void outnumxyftExEle(U32 elementId, S32 x, S32 y, const char *str, U16 colour, U32 opacity, LAYER_T layer);
// Clears width x height pixels at (left, top) to 0xFFFF, draws a border when
// its thickness is not 0, and the text in the box with the text alignment.
void DrawTextBoxExEle(U32 elementId, S32 left, S32 top, S32 width, S32 height, THICKNESS_T border_thickness,
                      U16 border_colour, U32 font_size, U32 font_type, U16 font_colour, const char *str, U32 opacity,
                      LAYER_T layer);

static inline void outtextxyEx(S32 x, S32 y, const char *str, FONT_INDEX_T fontIndex, U32 font_size,
                               FTF_HORIZONTAL_ALIGNMENT_T hAlign, FTF_VERTICAL_ALIGNMENT_T vAlign, U32 spacing,
                               U16 colour, U32 opacity, LAYER_T layer)
{
    outtextxyExEle(ELEMENTID_INVALID, x, y, str, fontIndex, font_size, hAlign, vAlign, spacing, colour, opacity,
                   layer);
}

static inline void outtextxyftEx(S32 x, S32 y, const char *str, U16 colour, U32 opacity, LAYER_T layer)
{
    outtextxyftExEle(ELEMENTID_INVALID, x, y, str, colour, opacity, layer);
}

static inline void outnumxyftEx(S32 x, S32 y, const char *str, U16 colour, U32 opacity, LAYER_T layer)
{
    outnumxyftExEle(ELEMENTID_INVALID, x, y, str, colour, opacity, layer);
}

static inline void DrawTextBoxEx(S32 left, S32 top, S32 width, S32 height, THICKNESS_T border_thickness,
                                 U16 border_colour, U32 font_size, U32 font_type, U16 font_colour, const char *str,
                                 U32 opacity, LAYER_T layer)
{
    DrawTextBoxExEle(ELEMENTID_INVALID, left, top, width, height, border_thickness, border_colour, font_size,
                     font_type, font_colour, str, opacity, layer);
}
