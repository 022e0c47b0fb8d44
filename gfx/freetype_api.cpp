// TrueType text blitter on FreeType's cache subsystem.
#include "freetype_api.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include FT_MODULE_H

#include "dirtyrect.h"
#include "freetype_api_source.h"
#include "lcdc_drv.h"

namespace {

// ---- constants ----------------------------------------------------------

// The small-bitmap cache may hold 1 MiB of glyphs. Every font stays open
// (one face each), and up to 32 font and pixel-size pairs keep their size
// objects: with the library's defaults (2 faces, 4 sizes) a frame with texts
// in three fonts closes and reopens faces on every text, and a closed face
// takes its glyphs with it, so the texts would be rendered anew each frame.
constexpr FT_ULong kCacheMaxBytes = 0x100000;
constexpr FT_UInt kCacheMaxSizes = 32;

// ---- FreeType's memory ------------------------------------------------------

// Blocks come zeroed: the cache manager of FreeType 2.12 does not set its
// running weight, and from a zeroed block it starts at 0. Out of a reused
// malloc block it starts as whatever was there, the cache then counts as
// full and drops every glyph as soon as it is released, so each text would
// be rendered anew every frame.
void *FreetypeAlloc(FT_Memory, long size)
{
    return std::calloc(1, static_cast<size_t>(size));
}

void FreetypeFree(FT_Memory, void *block)
{
    std::free(block);
}

void *FreetypeRealloc(FT_Memory, long, long newSize, void *block)
{
    return std::realloc(block, static_cast<size_t>(newSize));
}

FT_MemoryRec_ m_FTMemory = {nullptr, FreetypeAlloc, FreetypeFree, FreetypeRealloc};

// ---- types --------------------------------------------------------------

struct GlyphEntry {
    long long penX;  // pixels from the start of the text
    FTF_GLYPH_T bitmap;
    void *node;
};

// The text's colour, its blend terms and the coverage factor of its opacity.
struct TextPen {
    U16 colour;
    const U16 *terms;  // AlphaBlendSourceTerms of the colour
    unsigned k;        // alpha = coverage * k / 65536 below 100 %
};

// Blend terms of the last text colours: a frame draws its texts in a few.
struct ColourTerms {
    U16 colour;
    bool used;
    U16 terms[256];
};
constexpr U32 kColourSlots = 16;
ColourTerms m_colourTerms[kColourSlots];
U32 m_nextColourSlot = 0;

const U16 *termsOf(U16 colour)
{
    for (const ColourTerms &c : m_colourTerms)
        if (c.used && c.colour == colour)
            return c.terms;
    ColourTerms &c = m_colourTerms[m_nextColourSlot];
    m_nextColourSlot = (m_nextColourSlot + 1) % kColourSlots;
    c.colour = colour;
    c.used = true;
    AlphaBlendSourceTerms(colour, c.terms);
    return c.terms;
}

// n pixels of one glyph row: coverage 255 (at full opacity) takes the
// colour, 0 leaves the pixel, anything else blends over it. On the front
// layer a transparent pixel blends over the back layer's pixel (back).
template <bool kFullOpacity, bool kFront>
inline void blitPixel(U16 *px, const U16 *back, unsigned coverage, const TextPen &pen)
{
    const unsigned a = kFullOpacity ? coverage : (pen.k * coverage) >> 16;
    if (a == 0)
        return;
    if (kFullOpacity && a == 255) {
        *px = pen.colour;
        return;
    }
    U16 d = *px;
    if (kFront && d == 0xFFFF)
        d = *back;
    *px = AlphaBlendWithTerms(d, pen.terms, a);
}

template <bool kFullOpacity, bool kFront>
inline void blitRow(U16 *px, const U16 *back, const U8 *cov, int n, const TextPen &pen)
{
    for (int i = 0; i < n; ++i)
        blitPixel<kFullOpacity, kFront>(px + i, back + i, cov[i], pen);
}

// ---- file-local state ---------------------------------------------------

const FTF_FONT_DATA_T *m_paFontData = nullptr;
U32 m_NumFonts = 0;
FT_Library m_FTLibrary = nullptr;
FTC_Manager m_FTCManager = nullptr;
FTC_CMapCache m_FTCCMapCache = nullptr;
FTC_SBitCache m_FTCSBitCache = nullptr;
U8 m_Initialised = 0;

// Font and size selected by the last size lookup of the FreeType source.
FTC_ScalerRec m_scaler = {};
FT_Face m_face = nullptr;
bool m_faceHasKerning = false;

// ---- tables in front of the caches ---------------------------------------
// A frame draws the same few characters again and again. What the caches
// answered for a font, a pixel size and a character is kept here, so a
// glyph seen before costs a table look-up instead of three cache look-ups.
// The glyph and kerning tables hold two entries per hash: a new entry goes
// first and pushes the first to second place, whose entry leaves; a
// rendered glyph's entry holds a reference to its cache node (the bitmap
// lives there), handed back when the entry leaves.

// Glyph indices of the first 256 code points, per font; 0 not looked up yet.
constexpr U32 kCharSlots = 256;
constexpr U32 kMaxTableFonts = 8;
constexpr U32 kNoGlyph = 0xFFFFFFFFu;  // looked up: the font has none
U32 m_charIndex[kMaxTableFonts][kCharSlots];

struct GlyphSlot {
    U32 font, height, glyph;
    FTF_GLYPH_T bitmap;
    FTC_Node node;  // null: the slot is free
};


constexpr U32 kGlyphSlots = 1024;  // a power of two
GlyphSlot m_glyphs[kGlyphSlots];

struct KerningSlot {
    U32 font, height, left, right;
    long x;
    bool used;
};
constexpr U32 kKerningSlots = 1024;  // a power of two
KerningSlot m_kerning[kKerningSlots];

U32 currentFont()
{
    return static_cast<U32>(reinterpret_cast<uintptr_t>(m_scaler.face_id));
}

// The first of the two slots of a key.
U32 slotOf(U32 a, U32 b, U32 c, U32 d, U32 slots)
{
    const U32 h = ((a * 31u + b) * 31u + c) * 0x9E3779B1u + d * 0x85EBCA77u;
    return (h >> 16) & (slots - 2);
}

// Every slot free; with a manager its nodes go back first.
void clearTables(bool unref)
{
    for (GlyphSlot &s : m_glyphs) {
        if (unref && s.node != nullptr)
            FTC_Node_Unref(s.node, m_FTCManager);
        s.node = nullptr;
    }
    for (KerningSlot &s : m_kerning)
        s.used = false;
    for (auto &font : m_charIndex)
        for (U32 &g : font)
            g = 0;
}

// ---- the FreeType glyph source -------------------------------------------

// The last size looked up, while the manager stays (texts in a row often
// share their font and size).
bool m_sizeKnown = false;
FTF_SIZE_METRICS_T m_sizeMetrics;

int FreetypeLookupSize(U32 fontIndex, U32 fontHeight, FTF_SIZE_METRICS_T *pMetrics)
{
    if (m_sizeKnown && currentFont() == fontIndex && m_scaler.height == fontHeight) {
        *pMetrics = m_sizeMetrics;
        return 0;
    }
    m_sizeKnown = false;
    m_scaler.face_id = reinterpret_cast<FTC_FaceID>(static_cast<uintptr_t>(fontIndex));
    m_scaler.width = 0;
    m_scaler.height = fontHeight;
    m_scaler.pixel = 1;
    m_scaler.x_res = 0;
    m_scaler.y_res = 0;
    FT_Size size = nullptr;
    FT_Error error = FTC_Manager_LookupSize(m_FTCManager, &m_scaler, &size);
    if (error != 0) {
        return error;
    }
    m_face = size->face;
    m_faceHasKerning = FT_HAS_KERNING(m_face);
    pMetrics->hasKerning = m_faceHasKerning ? TRUE : FALSE;
    pMetrics->ascender = size->metrics.ascender;
    pMetrics->descender = size->metrics.descender;
    m_sizeMetrics = *pMetrics;
    m_sizeKnown = true;
    return 0;
}

U32 FreetypeCharIndex(U32 codePoint)
{
    const U32 font = currentFont();
    if (codePoint >= kCharSlots || font >= kMaxTableFonts)
        return FTC_CMapCache_Lookup(m_FTCCMapCache, m_scaler.face_id, 0, codePoint);
    U32 &g = m_charIndex[font][codePoint];
    if (g == 0) {
        const FT_UInt found = FTC_CMapCache_Lookup(m_FTCCMapCache, m_scaler.face_id, 0, codePoint);
        g = found != 0 ? found : kNoGlyph;
    }
    return g == kNoGlyph ? 0 : g;
}

long FreetypeKerningX(U32 leftGlyph, U32 rightGlyph)
{
    const U32 font = currentFont();
    const U32 height = m_scaler.height;
    KerningSlot *pair = &m_kerning[slotOf(font, height, leftGlyph, rightGlyph, kKerningSlots)];
    for (int i = 0; i < 2; ++i) {
        const KerningSlot &s = pair[i];
        if (s.used && s.font == font && s.height == height && s.left == leftGlyph && s.right == rightGlyph)
            return s.x;
    }
    FT_Vector delta = {0, 0};
    if (FT_Get_Kerning(m_face, leftGlyph, rightGlyph, FT_KERNING_DEFAULT, &delta) != 0)
        delta.x = 0;
    pair[1] = pair[0];
    pair[0] = {font, height, leftGlyph, rightGlyph, delta.x, true};
    return delta.x;
}

// The glyph as the small-bitmap cache renders it, with its node.
int renderFromCache(U32 glyphIndex, FTF_GLYPH_T *pGlyph, FTC_Node *pNode)
{
    FTC_SBit sbit = nullptr;
    FT_Error error = FTC_SBitCache_LookupScaler(m_FTCSBitCache, &m_scaler, FT_LOAD_RENDER, glyphIndex, &sbit, pNode);
    if (error != 0) {
        return error;
    }
    pGlyph->width = sbit->width;
    pGlyph->height = sbit->height;
    pGlyph->left = sbit->left;
    pGlyph->top = sbit->top;
    pGlyph->pitch = sbit->pitch;
    pGlyph->xadvance = sbit->xadvance;
    pGlyph->buffer = sbit->buffer;
    // The cache marks a glyph too large for a small bitmap with a null
    // buffer and width 255; only 8-bit coverage is read below, so a glyph
    // in another pixel format counts as not renderable too.
    if (sbit->format != FT_PIXEL_MODE_GRAY || sbit->pitch < sbit->width) {
        pGlyph->buffer = nullptr;
        if (pGlyph->width == 0) {
            pGlyph->width = 1;
        }
    }
    return 0;
}

// From the glyph table; the table keeps the node, so the blitter gets none
// to hand back.
int FreetypeRender(U32 glyphIndex, FTF_GLYPH_T *pGlyph, void **ppNode)
{
    *ppNode = nullptr;
    const U32 font = currentFont();
    const U32 height = m_scaler.height;
    GlyphSlot *pair = &m_glyphs[slotOf(font, height, glyphIndex, 0, kGlyphSlots)];
    for (int i = 0; i < 2; ++i) {
        const GlyphSlot &s = pair[i];
        if (s.node != nullptr && s.font == font && s.height == height && s.glyph == glyphIndex) {
            *pGlyph = s.bitmap;
            return 0;
        }
    }
    FTC_Node node = nullptr;
    int error = renderFromCache(glyphIndex, pGlyph, &node);
    if (error != 0)
        return error;
    if (pair[1].node != nullptr)
        FTC_Node_Unref(pair[1].node, m_FTCManager);
    pair[1] = pair[0];
    pair[0] = {font, height, glyphIndex, *pGlyph, node};
    return 0;
}

void FreetypeRelease(void *pNode)
{
    if (pNode != nullptr)
        FTC_Node_Unref(static_cast<FTC_Node>(pNode), m_FTCManager);
}

constexpr FTF_GLYPH_SOURCE_T kFreetypeSource = {
    FreetypeLookupSize, FreetypeCharIndex, FreetypeKerningX, FreetypeRender, FreetypeRelease,
};

const FTF_GLYPH_SOURCE_T *m_pSource = &kFreetypeSource;

// ---- UTF-8 ---------------------------------------------------------------

// Length of a sequence by its lead byte; 0 for a byte that cannot lead.
int Utf8Length(U8 lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Decodes the next code point from *pp and moves *pp past it. Returns false
// at the end of the text (the NUL, or a sequence cut short by it); never
// reads a byte after the NUL.
bool Utf8Next(const U8 **pp, U32 *pCodePoint)
{
    const U8 *p = *pp;
    for (;;) {
        U8 lead = *p;
        if (lead == 0) {
            return false;
        }
        int len = Utf8Length(lead);
        if (len == 0) {
            ++p;  // a stray continuation or a byte that never leads
            continue;
        }
        if (len == 1) {
            *pCodePoint = lead;
            *pp = p + 1;
            return true;
        }
        static constexpr U8 kLeadMask[5] = {0, 0, 0x1F, 0x0F, 0x07};
        U32 cp = lead & kLeadMask[len];
        int i = 1;
        for (; i < len; ++i) {
            U8 c = p[i];
            if (c == 0) {
                return false;  // cut short by the end of the text
            }
            if ((c & 0xC0) != 0x80) {
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (i == len) {
            *pCodePoint = cp;
            *pp = p + len;
            return true;
        }
        // Bad continuation byte: skip up to and including it, then pass
        // over bytes until one that can start a character.
        p += i + 1;
        while (*p != 0 && Utf8Length(*p) == 0) {
            ++p;
        }
    }
}

// The glyphs of a text with their pen positions, at most FTF_MAX_GLYPHS
// (each to be released), and the text's width: the pen after the last.
// Positions are kept in 64 bits: spacing may come from anywhere in the int
// range.
long long CollectGlyphs(const FTF_GLYPH_SOURCE_T &src, const FTF_SIZE_METRICS_T &metrics, int spacing,
                        const char *pText, GlyphEntry *glyphs, U32 *pCount)
{
    U32 count = 0;
    long long pen = 0;
    U32 prev = 0;
    const U8 *p = reinterpret_cast<const U8 *>(pText != nullptr ? pText : "");
    U32 codePoint = 0;
    while (count < FTF_MAX_GLYPHS && Utf8Next(&p, &codePoint)) {
        U32 g = src.CharIndex(codePoint);
        if (prev != 0) {
            if (metrics.hasKerning && g != 0) {
                pen += src.KerningX(prev, g) >> 6;
            }
            pen += spacing;
        }
        GlyphEntry &e = glyphs[count];
        e.penX = pen;
        e.node = nullptr;
        if (src.Render(g, &e.bitmap, &e.node) != 0) {
            continue;
        }
        if (e.bitmap.buffer == nullptr && (e.bitmap.width != 0 || e.bitmap.height != 0)) {
            // not renderable as a small bitmap: leave it out
            src.Release(e.node);
            continue;
        }
        ++count;
        prev = g;
        pen += e.bitmap.xadvance;
    }
    *pCount = count;
    return pen;
}

}  // namespace

// ---- public functions -----------------------------------------------------

int FTFInit(const FTF_FONT_DATA_T *pFontData, U32 numFonts)
{
    // A second call starts afresh; the caches of the first go (the
    // manager owns them and the faces), then its library.
    m_Initialised = 0;
    if (m_FTCManager != nullptr) {
        clearTables(true);
        FTC_Manager_Done(m_FTCManager);
    }
    clearTables(false);
    m_sizeKnown = false;
    if (m_FTLibrary != nullptr) {
        FT_Done_Library(m_FTLibrary);
    }
    m_FTCManager = nullptr;
    m_FTCCMapCache = nullptr;
    m_FTCSBitCache = nullptr;
    m_FTLibrary = nullptr;
    m_face = nullptr;

    m_paFontData = pFontData;
    m_NumFonts = numFonts;
    m_pSource = &kFreetypeSource;

    // FT_Init_FreeType with the zeroing memory above
    FT_Error error = FT_New_Library(&m_FTMemory, &m_FTLibrary);
    if (error != 0) {
        printf("FTFInit: FT_New_Library failed, error %d\n", error);
        m_FTLibrary = nullptr;
        return error;
    }
    FT_Add_Default_Modules(m_FTLibrary);
    FT_Set_Default_Properties(m_FTLibrary);
    error = FTC_Manager_New(m_FTLibrary, numFonts, kCacheMaxSizes, kCacheMaxBytes, FTCFaceRequester, nullptr,
                            &m_FTCManager);
    if (error != 0) {
        printf("FTFInit: FTC_Manager_New failed, error %d\n", error);
        m_FTCManager = nullptr;
        return error;
    }
    error = FTC_CMapCache_New(m_FTCManager, &m_FTCCMapCache);
    if (error != 0) {
        printf("FTFInit: FTC_CMapCache_New failed, error %d\n", error);
        return error;
    }
    error = FTC_SBitCache_New(m_FTCManager, &m_FTCSBitCache);
    if (error != 0) {
        printf("FTFInit: FTC_SBitCache_New failed, error %d\n", error);
        return error;
    }
    m_Initialised = 1;
    return 0;
}

FT_Error FTCFaceRequester(FTC_FaceID faceId, FT_Library library, FT_Pointer requestData, FT_Face *pFace)
{
    (void)requestData;
    U32 index = static_cast<U32>(reinterpret_cast<uintptr_t>(faceId));
    if (m_paFontData == nullptr || index >= m_NumFonts) {
        return FT_Err_Invalid_Argument;
    }
    const FTF_FONT_DATA_T &entry = m_paFontData[index];
    return FT_New_Memory_Face(library, entry.pFontData, static_cast<FT_Long>(*entry.pFontDataLength), 0, pFace);
}

void FTFSetGlyphSource(const FTF_GLYPH_SOURCE_T *pSource, U32 numFonts)
{
    if (pSource == nullptr) {
        m_pSource = &kFreetypeSource;
        m_Initialised = 0;
        m_NumFonts = 0;
        return;
    }
    m_pSource = pSource;
    m_NumFonts = numFonts;
    m_Initialised = 1;
}

U32 FTFBlitTextBoxExEle(U32 elementId, const FTF_TEXTBOX_T *pTextBox, const char *pText, U32 opacity)
{
    if (opacity == 0 || pTextBox == nullptr || pTextBox->FontIndex >= m_NumFonts || m_Initialised == 0) {
        return 0;
    }
    const FTF_TEXTBOX_T &box = *pTextBox;
    const FTF_GLYPH_SOURCE_T &src = *m_pSource;

    FTF_SIZE_METRICS_T metrics = {};
    if (src.LookupSize(box.FontIndex, box.FontHeight, &metrics) != 0) {
        return 0;
    }

    GlyphEntry glyphs[FTF_MAX_GLYPHS];
    U32 count = 0;
    const long long width = CollectGlyphs(src, metrics, box.CharSpacingAdjust, pText, glyphs, &count);

    // Origin of the text and its baseline.
    long long x0;
    switch (box.TextHorizontalAlignment) {
    case HORIZONTAL_ALIGNMENT_CENTRE:
        x0 = box.Rect.Left + ((static_cast<long long>(box.Rect.Right) - box.Rect.Left) / 2 - width / 2);
        break;
    case HORIZONTAL_ALIGNMENT_RIGHT:
        x0 = box.Rect.Right - width;
        break;
    default:
        x0 = box.Rect.Left;
        break;
    }
    const long long asc = metrics.ascender >> 6;
    const long long desc = (-metrics.descender) >> 6;
    long long baseline;
    switch (box.TextVerticalAlignment) {
    case VERTICAL_ALIGNMENT_TOP:
        baseline = box.Rect.Top + asc;
        break;
    case VERTICAL_ALIGNMENT_CENTRE:
        baseline = box.Rect.Bottom - (((static_cast<long long>(box.Rect.Bottom) - box.Rect.Top) - asc) >> 1);
        break;
    default:
        baseline = box.Rect.Bottom - desc;
        break;
    }

    // Alpha of a coverage value: k / 65536 of it below 100 %.
    const unsigned k = opacity >= 100 ? 65536u : opacity * 65536u / 100u;
    const TextPen textPen = {box.TextColour, termsOf(box.TextColour), k};

    // Pixels are drawn inside the box and the layer only; a geometry that
    // is not set yet or larger than the layer arrays gives no layer.
    const bool geometryOk = gScreenWidth <= MAX_SCREEN_WIDTH && gScreenHeight <= MAX_SCREEN_HEIGHT;
    const long long W = geometryOk ? gScreenWidth : 0;
    const long long H2 = geometryOk ? 2LL * gScreenHeight : 0;
    const long long clipL = std::max<long long>(box.Rect.Left, 0);
    const long long clipT = std::max<long long>(box.Rect.Top, 0);
    const long long clipR = std::min<long long>(box.Rect.Right, W - 1);
    const long long clipB = std::min<long long>(box.Rect.Bottom, H2 - 1);

    U16 *layer = box.Layer == LAYER1 ? Layer1Buffer : Layer2Buffer;
    const bool front = box.Layer != LAYER1;

    bool drewAny = false;
    long long drawnL = 0, drawnT = 0, drawnR = 0, drawnB = 0;
    for (U32 n = 0; n < count; ++n) {
        const GlyphEntry &e = glyphs[n];
        const FTF_GLYPH_T &bm = e.bitmap;
        const long long gx = x0 + e.penX + bm.left;
        const long long gy = baseline - bm.top;
        const long long c0 = std::max(gx, clipL);
        const long long c1 = std::min(gx + bm.width - 1, clipR);
        const long long r0 = std::max(gy, clipT);
        const long long r1 = std::min(gy + bm.height - 1, clipB);
        if (c0 <= c1 && r0 <= r1) {
            drawnL = drewAny ? std::min(drawnL, c0) : c0;
            drawnR = drewAny ? std::max(drawnR, c1) : c1;
            drawnT = drewAny ? std::min(drawnT, r0) : r0;
            drawnB = drewAny ? std::max(drawnB, r1) : r1;
            drewAny = true;
            const int n = static_cast<int>(c1 - c0 + 1);
            for (long long y = r0; y <= r1; ++y) {
                const U8 *cov = bm.buffer + (y - gy) * bm.pitch + (c0 - gx);
                const size_t at = static_cast<size_t>(y * W + c0);
                U16 *px = layer + at;
                const U16 *back = Layer1Buffer + at;
                if (opacity >= 100)
                    front ? blitRow<true, true>(px, back, cov, n, textPen) : blitRow<true, false>(px, back, cov, n, textPen);
                else
                    front ? blitRow<false, true>(px, back, cov, n, textPen)
                          : blitRow<false, false>(px, back, cov, n, textPen);
            }
        }
        src.Release(e.node);
    }

    // What was drawn, clipped to the box and the layer: a later erase of the
    // element stays inside it.
    if (drewAny) {
        GFX_RECT_T drawn = {static_cast<S32>(drawnL), static_cast<S32>(drawnT), static_cast<S32>(drawnR),
                            static_cast<S32>(drawnB)};
        DirtyRectAddFromRect(&drawn);
        ElementUpdateFromRect(elementId, &drawn);
    }
    return count;
}

long long FTFTextWidth(U32 fontIndex, U32 fontHeight, int charSpacingAdjust, const char *pText)
{
    if (fontIndex >= m_NumFonts || m_Initialised == 0) {
        return 0;
    }
    const FTF_GLYPH_SOURCE_T &src = *m_pSource;
    FTF_SIZE_METRICS_T metrics = {};
    if (src.LookupSize(fontIndex, fontHeight, &metrics) != 0) {
        return 0;
    }
    GlyphEntry glyphs[FTF_MAX_GLYPHS];
    U32 count = 0;
    const long long width = CollectGlyphs(src, metrics, charSpacingAdjust, pText, glyphs, &count);
    for (U32 n = 0; n < count; ++n) {
        src.Release(glyphs[n].node);
    }
    return width;
}
