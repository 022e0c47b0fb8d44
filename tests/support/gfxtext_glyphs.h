// Synthetic glyphs for the text tests: a glyph source put in place of
// FreeType whose every pixel the tests know.
//
// By default every code point is its own glyph index, drawn as a solid
// block of kWidth x kHeight coverage 255 standing on the baseline (left 0,
// top kHeight) with an advance of kAdvance; the font has ascender kAscender
// and descender -kDescender pixels and no kerning.
#pragma once

#include <map>
#include <vector>

#include "freetype_api.h"
#include "freetype_api_source.h"

namespace gfxtext {

constexpr int kWidth = 4;
constexpr int kHeight = 6;
constexpr int kAdvance = 5;
constexpr int kAscender = 8;
constexpr int kDescender = 2;

struct SynthGlyph {
    int width = kWidth;
    int height = kHeight;
    int left = 0;
    int top = kHeight;
    int xadvance = kAdvance;
    std::vector<U8> coverage;  // width x height, row by row; empty: all 255
    bool failRender = false;   // the source reports an error
    bool noBitmap = false;     // rendered, but without a buffer (too large)
};

struct SynthFont {
    bool hasKerning = false;
    int ascender = kAscender;
    int descender = kDescender;
    bool failSize = false;
    std::map<U32, SynthGlyph> glyphs;        // by glyph index; others get the default
    std::map<U32, U32> charMap;              // code point -> glyph index; others map to themselves
    std::map<std::pair<U32, U32>, long> kerning;  // 26.6
};

// Installs the synthetic source for numFonts fonts with a fresh font.
void InstallSynthGlyphs(U32 numFonts);
// Back to FreeType (uninitialised).
void RemoveSynthGlyphs();

SynthFont &Font();
// Code points looked up since the last install, in order.
const std::vector<U32> &LookedUp();
// Last size lookup: font index and pixel size.
U32 LastFontIndex();
U32 LastFontHeight();
// Nodes rendered and not yet released.
int OutstandingNodes();

}  // namespace gfxtext
