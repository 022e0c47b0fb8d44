/*
 * Answers the text code's glyph requests from one SynthFont that tests edit through Font(), and
 * notes what was asked. Size, index, kerning and render lookups read that font at call time, so an
 * edit counts from the next lookup on.
 */
#include "gfxtext_glyphs.h"

namespace gfxtext {
namespace {

SynthFont m_font;
std::vector<U32> m_lookedUp;
U32 m_lastFontIndex = 0;
U32 m_lastFontHeight = 0;
int m_outstanding = 0;
// Bitmaps handed out stay alive until the next install.
std::vector<std::vector<U8>> m_buffers;
int m_nodeToken = 0;

int LookupSize(U32 fontIndex, U32 fontHeight, FTF_SIZE_METRICS_T *pMetrics)
{
    m_lastFontIndex = fontIndex;
    m_lastFontHeight = fontHeight;
    if (m_font.failSize) {
        return 1;
    }
    pMetrics->hasKerning = m_font.hasKerning;
    // Metrics are in 26.6 fixed point, 64 units to a pixel: the defaults 8 and 2 become 512 and
    // -128.
    pMetrics->ascender = m_font.ascender * 64L;
    pMetrics->descender = -m_font.descender * 64L;
    return 0;
}

U32 CharIndex(U32 codePoint)
{
    m_lookedUp.push_back(codePoint);
    auto it = m_font.charMap.find(codePoint);
    return it != m_font.charMap.end() ? it->second : codePoint;
}

long KerningX(U32 left, U32 right)
{
    auto it = m_font.kerning.find({left, right});
    return it != m_font.kerning.end() ? it->second : 0;
}

int Render(U32 glyphIndex, FTF_GLYPH_T *pGlyph, void **ppNode)
{
    SynthGlyph g;
    auto it = m_font.glyphs.find(glyphIndex);
    if (it != m_font.glyphs.end()) {
        g = it->second;
    }
    // Returns before a node is counted, so a failed render needs no release.
    if (g.failRender) {
        return 1;
    }
    pGlyph->width = g.width;
    pGlyph->height = g.height;
    pGlyph->left = g.left;
    pGlyph->top = g.top;
    pGlyph->pitch = g.width;
    pGlyph->xadvance = g.xadvance;
    if (g.noBitmap) {
        pGlyph->buffer = nullptr;
    } else if (g.width * g.height == 0) {
        pGlyph->buffer = nullptr;
    } else {
        std::vector<U8> cov = g.coverage;
        if (cov.empty()) {
            cov.assign(static_cast<size_t>(g.width * g.height), 255);
        }
        // Growing the outer vector moves the inner ones, which keep their storage, so buffers
        // handed out earlier stay valid.
        m_buffers.push_back(std::move(cov));
        pGlyph->buffer = m_buffers.back().data();
    }
    ++m_outstanding;
    *ppNode = &m_nodeToken;
    return 0;
}

void Release(void *pNode)
{
    if (pNode == &m_nodeToken) {
        --m_outstanding;
    }
}

constexpr FTF_GLYPH_SOURCE_T kSource = {LookupSize, CharIndex, KerningX, Render, Release};

}  // namespace

void InstallSynthGlyphs(U32 numFonts)
{
    // Edits made through Font() are lost here, so make them after installing. The last size lookup
    // is kept.
    m_font = SynthFont();
    m_lookedUp.clear();
    m_buffers.clear();
    m_buffers.reserve(4096);
    m_outstanding = 0;
    FTFSetGlyphSource(&kSource, numFonts);
}

void RemoveSynthGlyphs()
{
    FTFSetGlyphSource(nullptr, 0);
}

SynthFont &Font()
{
    return m_font;
}

const std::vector<U32> &LookedUp()
{
    return m_lookedUp;
}

U32 LastFontIndex()
{
    return m_lastFontIndex;
}

U32 LastFontHeight()
{
    return m_lastFontHeight;
}

int OutstandingNodes()
{
    return m_outstanding;
}

}  // namespace gfxtext
