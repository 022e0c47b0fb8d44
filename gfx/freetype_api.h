// TrueType text blitter: draws a UTF-8 string into a box on one of the two
// layers with the built-in fonts, anti-aliased, through FreeType's cache
// subsystem (cache manager, character-map cache, small-bitmap cache).
//
// FTFInit(table, n) once at start-up; then FTFBlitTextBoxExEle(id, box, text,
// opacity) draws, returning the number of glyphs drawn (at most
// FTF_MAX_GLYPHS). Pixels are drawn only inside the box and the layer; the
// box of what was drawn (clipped to both) is marked dirty and becomes the
// element's current rectangle.
//
// Examples (box Left 0, Right 99, text 31 pixels wide):
//   HORIZONTAL_ALIGNMENT_LEFT   -> text starts at column 0
//   HORIZONTAL_ALIGNMENT_CENTRE -> column 0 + (49 - 15) = 34
//   HORIZONTAL_ALIGNMENT_RIGHT  -> column 99 - 31 = 68
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include "platform_types.h"
#include "dirtyrect.h"
#include "elements.h"

typedef enum _tagFTF_RENDER_TYPE {
    FTF_RENDER_TYPE_ALPHABLEND = 0,
} FTF_RENDER_TYPE_T;

// One font of the font table: a TrueType file in memory.
typedef struct _tagFTF_FONT_DATA {
    const unsigned char *pFontData;
    const unsigned int *pFontDataLength;  // length in bytes
    FTF_RENDER_TYPE_T RenderMode;         // not read: the blitter always blends
} FTF_FONT_DATA_T;

// Inclusive rectangle in layer pixels.
typedef struct _tagFTF_RECT {
    int Left;
    int Top;
    int Right;
    int Bottom;
} FTF_RECT_T;

typedef enum : int {
    HORIZONTAL_ALIGNMENT_LEFT = 0,
    HORIZONTAL_ALIGNMENT_CENTRE = 1,
    HORIZONTAL_ALIGNMENT_RIGHT = 2,
} FTF_HORIZONTAL_ALIGNMENT_T;

typedef enum : int {
    VERTICAL_ALIGNMENT_TOP = 0,
    VERTICAL_ALIGNMENT_CENTRE = 1,
    VERTICAL_ALIGNMENT_BOTTOM = 2,
} FTF_VERTICAL_ALIGNMENT_T;

typedef struct _tagFTFTextBox {
    FTF_RECT_T Rect;
    unsigned FontIndex;   // index into the font table
    unsigned FontHeight;  // pixel size
    LAYER_T Layer;
    U16 TextColour;  // RGB565
    FTF_HORIZONTAL_ALIGNMENT_T TextHorizontalAlignment;
    FTF_VERTICAL_ALIGNMENT_T TextVerticalAlignment;
    int CharSpacingAdjust;  // pixels added between two glyphs, may be negative
} FTF_TEXTBOX_T;

// Glyphs of one call; the rest of a longer text is ignored.
constexpr unsigned FTF_MAX_GLYPHS = 200;

// Keeps the table, starts FreeType and its caches. Returns the FreeType
// error code of the first step that failed (printed, and the module stays
// uninitialised: every text call then draws nothing), 0 on success.
int FTFInit(const FTF_FONT_DATA_T *pFontData, U32 numFonts);

// Face requester of the cache manager: opens face 0 of the in-memory font
// whose table index is the face id.
FT_Error FTCFaceRequester(FTC_FaceID faceId, FT_Library library, FT_Pointer requestData, FT_Face *pFace);

// Draws pText (UTF-8, NUL-terminated) into the box with an opacity in percent
// (0 draws and marks nothing, 100 or more is opaque). Returns the number of
// glyphs drawn; 0 also for a font index not below the font count, before a
// successful FTFInit, or when the font's face cannot be opened.
//
// Malformed UTF-8 is skipped: a stray byte 0x80..0xC1 or 0xF5..0xFF by
// itself, a sequence with a bad continuation byte up to and including that
// byte; a sequence cut short by the NUL ends the text.
//   "12\xB0C" -> the glyphs '1' '2' 'C'
U32 FTFBlitTextBoxExEle(U32 elementId, const FTF_TEXTBOX_T *pTextBox, const char *pText, U32 opacity);

// Width in pixels of pText as FTFBlitTextBoxExEle lays it out in that font,
// size and spacing: from the start of its first glyph's pen to the pen after
// its last (a left-aligned text at x ends at x + width, a right-aligned one
// at its box's Right starts at Right - width). 0 where the blitter would
// draw nothing (no such font, not initialised).
long long FTFTextWidth(U32 fontIndex, U32 fontHeight, int charSpacingAdjust, const char *pText);

#define FTFBlitTextBox(pTextBox, pText) FTFBlitTextBoxExEle(ELEMENTID_INVALID, (pTextBox), (pText), 100)
#define FTFBlitTextBoxEle(elementId, pTextBox, pText) FTFBlitTextBoxExEle((elementId), (pTextBox), (pText), 100)
#define FTFBlitTextBoxEx(pTextBox, pText, opacity) FTFBlitTextBoxExEle(ELEMENTID_INVALID, (pTextBox), (pText), (opacity))
