// Where the text blitter takes its glyphs from. In the program this is
// always FreeType's caches; tests put a table of their own in its place to
// draw synthetic glyphs whose every pixel they know.
#pragma once

#include "platform_types.h"

// Metrics of one font at one pixel size, 26.6 fixed point.
struct FTF_SIZE_METRICS_T {
    BOOL hasKerning;
    long ascender;
    long descender;  // negative below the baseline
};

// One rendered glyph: an 8-bit coverage bitmap. buffer may be null only for
// a glyph without pixels (width or height 0); a null buffer with a size is a
// glyph the source could not render, and the blitter skips it.
struct FTF_GLYPH_T {
    int width;
    int height;
    int left;      // columns from the pen to the bitmap's first column
    int top;       // rows from the bitmap's first row up to the baseline
    int pitch;     // bytes from one bitmap row to the next
    int xadvance;  // pixels
    const U8 *buffer;
};

struct FTF_GLYPH_SOURCE_T {
    // Selects font and size for the calls below; 0 on success.
    int (*LookupSize)(U32 fontIndex, U32 fontHeight, FTF_SIZE_METRICS_T *pMetrics);
    // Glyph index of a code point, 0 when the font has none.
    U32 (*CharIndex)(U32 codePoint);
    // Horizontal kerning between two glyph indices, 26.6.
    long (*KerningX)(U32 leftGlyph, U32 rightGlyph);
    // Renders a glyph; 0 on success, with *ppNode to hand back to Release.
    int (*Render)(U32 glyphIndex, FTF_GLYPH_T *pGlyph, void **ppNode);
    void (*Release)(void *pNode);
};

// Puts a glyph source and its number of fonts in place of FreeType and marks
// the blitter initialised; null goes back to FreeType, uninitialised until
// the next FTFInit.
void FTFSetGlyphSource(const FTF_GLYPH_SOURCE_T *pSource, U32 numFonts);
