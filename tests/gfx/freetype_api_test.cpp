// Text blitter: placement, clipping, blending, glyph collection and UTF-8,
// with synthetic glyphs; the real fonts only for staying inside the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dirtyrect.h"
#include "elements.h"
#include "freetype_api.h"
#include "gfxtext_glyphs.h"
#include "lcdc_drv.h"
#include "ttfonts.h"

using namespace gfxtext;

namespace {

constexpr S32 W = 320;
constexpr S32 H = 240;
constexpr U16 kBack = 0x1234;    // layer 1 everywhere
constexpr U16 kColour = 0xF800;  // red text
constexpr U32 kElement = 77;
// The drawing area is two screens high, 320 * 480 = 153600 pixels; rows 240 to 479 lie below the
// visible screen.
constexpr size_t kArea = static_cast<size_t>(W) * 2 * H;

struct Pixel {
    int x, y;
};

// Each test draws into freshly filled layers and compares them with constant images of that fill,
// so no copy is taken before a call. A test with several cases calls SetUp() again between them.
class TextBlit : public ::testing::Test {
protected:
    // Installs the synthetic fonts anew, so a test that calls this again must repeat the changes
    // to Font() it still needs. Six fonts make 0..5 the valid indexes.
    void SetUp() override
    {
        ResetLayers();
        InstallSynthGlyphs(6);
    }
    // Resets layers, dirty list and element records but leaves the fonts alone, so the real-font
    // test can use it between cases.
    void ResetLayers()
    {
        gScreenWidth = W;
        gScreenHeight = H;
        // Past the drawing area the layers keep these values for good (a
        // change there fails the test that made it).
        static const std::vector<U16> beyond1(LAYER_SIZE_PIXELS, kBack), beyond2(LAYER_SIZE_PIXELS, 0xFFFF);
        // The first call in the process fills the layers to their end, later ones only the drawing
        // area. A stray write beyond it therefore stays and makes later tests fail too; look at
        // the first failure.
        static bool whole = true;
        const size_t n = whole ? LAYER_SIZE_PIXELS : kArea;
        std::fill(Layer1Buffer, Layer1Buffer + n, kBack);
        std::fill(Layer2Buffer, Layer2Buffer + n, 0xFFFF);
        whole = false;
        saved1 = &beyond1;
        saved2 = &beyond2;
        // The tests compare the whole dirty list with what a single call marked, so nothing of an
        // earlier case may be left in it.
        DirtyRectInit();
        for (int i = 0; i < 3; ++i) {
            DirtyRectFlip();
        }
        ElementResetAll();
    }
    // Counts the nodes while the synthetic glyphs are still installed. A test that removes them
    // puts them back before it ends.
    void TearDown() override
    {
        EXPECT_EQ(OutstandingNodes(), 0) << "every rendered glyph's node is released";
        RemoveSynthGlyphs();
    }

    // Edges are inclusive: 0..99 is a box of 100 columns. Defaults are font 0, no extra spacing
    // and red text on layer 1.
    static FTF_TEXTBOX_T Box(int l, int t, int r, int b, FTF_HORIZONTAL_ALIGNMENT_T h = HORIZONTAL_ALIGNMENT_LEFT,
                             FTF_VERTICAL_ALIGNMENT_T v = VERTICAL_ALIGNMENT_TOP, LAYER_T layer = LAYER1)
    {
        FTF_TEXTBOX_T box = {};
        box.Rect = {l, t, r, b};
        box.FontIndex = 0;
        box.FontHeight = 12;
        box.Layer = layer;
        box.TextColour = kColour;
        box.TextHorizontalAlignment = h;
        box.TextVerticalAlignment = v;
        box.CharSpacingAdjust = 0;
        return box;
    }

    // Pixels that changed on a layer, in the drawing area or beyond it.
    std::vector<Pixel> Changed(LAYER_T layer) const
    {
        const U16 *buf = layer == LAYER1 ? Layer1Buffer : Layer2Buffer;
        const std::vector<U16> &old = layer == LAYER1 ? *saved1 : *saved2;
        std::vector<Pixel> out;
        const size_t area = kArea;
        for (size_t i = 0; i < area; ++i) {
            if (buf[i] != old[i]) {
                // Index 7050 is column 10 of row 22, since 22 * 320 + 10 = 7050.
                out.push_back({static_cast<int>(i % W), static_cast<int>(i / W)});
            }
        }
        // The rest of the layer is compared as one block and reported as a single pixel in row
        // 480. No real pixel has that row, so a bounding box or a row check downstream fails on
        // it.
        if (std::memcmp(buf + area, old.data() + area, (LAYER_SIZE_PIXELS - area) * sizeof(U16)) != 0) {
            out.push_back({0, 2 * H});  // beyond the drawing area
        }
        return out;
    }

    // Bounding box of the changed pixels of layer 1; Left > Right when none.
    GFX_RECT_T ChangedBox(LAYER_T layer = LAYER1) const
    {
        // The first pixel replaces all four start values. Gaps inside the box do not show, so
        // tests that care about them also count the pixels.
        GFX_RECT_T r = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (const Pixel &p : Changed(layer)) {
            r.Left = std::min(r.Left, p.x);
            r.Top = std::min(r.Top, p.y);
            r.Right = std::max(r.Right, p.x);
            r.Bottom = std::max(r.Bottom, p.y);
        }
        return r;
    }

    // Returns a copy, which stays valid when the tracker later reuses its nodes.
    static std::vector<GFX_RECT_T> DirtyList()
    {
        std::vector<GFX_RECT_T> out;
        for (const DIRTYRECT_T *d = DirtyRectGetFirst(); d != nullptr; d = d->pNext) {
            out.push_back({d->Left, d->Top, d->Right, d->Bottom});
        }
        return out;
    }

    // The element's rectangle of this frame, after the end of the frame.
    static bool ElementBox(U32 id, GFX_RECT_T *pRect)
    {
        // A box drawn in this frame can only be read as the previous one, after the flip. Call
        // this after the drawing, as it ends the element's frame.
        ElementFlip();
        return ElementGetPrevRect(id, pRect) != 0;
    }

    // These point to the static images in ResetLayers(), which must run before Changed().
    const std::vector<U16> *saved1 = nullptr, *saved2 = nullptr;
};

// Uses EXPECT, so one wrong edge does not hide the other three.
void ExpectRect(const GFX_RECT_T &r, S32 l, S32 t, S32 rr, S32 b)
{
    EXPECT_EQ(r.Left, l);
    EXPECT_EQ(r.Top, t);
    EXPECT_EQ(r.Right, rr);
    EXPECT_EQ(r.Bottom, b);
}

// The row may be anywhere in 0..479, key-bar rows included; the index is not checked.
U16 Px(LAYER_T layer, int x, int y)
{
    return (layer == LAYER1 ? Layer1Buffer : Layer2Buffer)[y * W + x];
}

}  // namespace

// ---- placement ---------------------------------------------------------------------

TEST_F(TextBlit, LeftTopPlacesGlyphsOnThePenFromTheAscent)
{
    // "AB": A at pen 0, B at pen 5; baseline = Top + 8; a glyph's rows are
    // baseline - 6 .. baseline - 1.
    FTF_TEXTBOX_T box = Box(10, 20, 200, 100);
    // The result is the number of glyphs. Baseline 20 + 8 = 28 gives rows 22..27, and B covers
    // columns 15..18.
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "AB", 100), 2u);
    ExpectRect(ChangedBox(), 10, 22, 18, 27);
    EXPECT_EQ(Px(LAYER1, 10, 22), kColour);
    EXPECT_EQ(Px(LAYER1, 13, 27), kColour);
    EXPECT_EQ(Px(LAYER1, 14, 22), kBack) << "gap between the glyphs";
    EXPECT_EQ(Px(LAYER1, 15, 22), kColour);
    // The bounding box has 9 * 6 = 54 pixels and the two glyphs 48; the 6 missing are the
    // untouched gap in column 14.
    EXPECT_EQ(Changed(LAYER1).size(), 2u * kWidth * kHeight);
    EXPECT_TRUE(Changed(LAYER2).empty());

    auto dirty = DirtyList();
    // Both glyphs share one marked rectangle, gap included.
    ASSERT_EQ(dirty.size(), 1u);
    ExpectRect(dirty[0], 10, 22, 18, 27);
    GFX_RECT_T e;
    ASSERT_TRUE(ElementBox(kElement, &e));
    ExpectRect(e, 10, 22, 18, 27);
}

TEST_F(TextBlit, AlignmentsInTheBox)
{
    // Two glyphs of advance 5 and a last one of 6 make "ABC" 16 wide
    // (bitmaps 4 wide, the last at pen 10); ascender 8, descender 2.
    struct Case {
        FTF_HORIZONTAL_ALIGNMENT_T h;
        FTF_VERTICAL_ALIGNMENT_T v;
        int left;  // first column of the first glyph
        int top;   // first row of the glyphs
    } cases[] = {
        {HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, 0, 10 + 8 - 6},
        // x0 = 0 + (99 / 2 - 16 / 2) = 41
        {HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP, 41, 12},
        // x0 = 99 - 16
        {HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP, 83, 12},
        // b = 60 - 2 = 58
        {HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_BOTTOM, 0, 58 - 6},
        // b = 60 - ((50 - 8) >> 1) = 39
        {HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_CENTRE, 0, 39 - 6},
        {HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_BOTTOM, 41, 52},
        // values outside the enumerations: left and bottom
        {static_cast<FTF_HORIZONTAL_ALIGNMENT_T>(7), static_cast<FTF_VERTICAL_ALIGNMENT_T>(-3), 0, 52},
    };
    for (const Case &c : cases) {
        // Must come before the change to C, which a new set of glyphs would undo.
        SetUp();
        Font().glyphs['C'].xadvance = 6;
        FTF_TEXTBOX_T box = Box(0, 10, 99, 60, c.h, c.v);
        EXPECT_EQ(FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "ABC", 100), 3u);
        GFX_RECT_T r = ChangedBox();
        EXPECT_EQ(r.Left, c.left) << c.h << "/" << c.v;
        EXPECT_EQ(r.Top, c.top) << c.h << "/" << c.v;
        // C starts at pen 10 and is 4 wide, so it ends at left + 13. Right-aligned that is column
        // 96, not 99: the text width counts C's advance of 6, not its bitmap.
        EXPECT_EQ(r.Right, c.left + 10 + kWidth - 1);
    }
}

TEST_F(TextBlit, CentreOfAThirtyOnePixelTextInAHundredPixelBox)
{
    // Both halves are rounded down: 99 / 2 - 31 / 2 = 49 - 15 = 34.
    Font().glyphs['A'].xadvance = 31;
    FTF_TEXTBOX_T box = Box(0, 0, 99, 50, HORIZONTAL_ALIGNMENT_CENTRE);
    FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "A", 100);
    EXPECT_EQ(ChangedBox().Left, 34);
}

TEST_F(TextBlit, SpacingWidensTheTextBetweenGlyphsOnly)
{
    FTF_TEXTBOX_T box = Box(0, 0, 99, 50);
    box.CharSpacingAdjust = 2;
    FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "ABC", 100);
    // Pens are 0, 7 and 14, so C ends at column 17 instead of 13.
    EXPECT_EQ(ChangedBox().Right, 5 + 2 + 5 + 2 + kWidth - 1) << "4 pixels wider than without";

    // centred, the spaced text starts 2 pixels further left
    SetUp();
    box = Box(0, 0, 99, 50, HORIZONTAL_ALIGNMENT_CENTRE);
    FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "ABC", 100);
    const int plain = ChangedBox().Left;
    SetUp();
    box.CharSpacingAdjust = 2;
    FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "ABC", 100);
    // The plain text is 15 wide and starts at 49 - 7 = 42, the spaced one is 19 wide and starts at
    // 49 - 9 = 40. Spacing counted after C as well would make it 21 wide and start it at 39.
    EXPECT_EQ(ChangedBox().Left, plain - 2);

    // negative spacing pulls glyphs together
    SetUp();
    box = Box(0, 0, 99, 50);
    box.CharSpacingAdjust = -3;
    FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "AB", 100);
    // B starts at column 2 and overlaps the last two columns of A.
    EXPECT_EQ(ChangedBox().Right, 5 - 3 + kWidth - 1);
}

TEST_F(TextBlit, KerningOnlyWhenTheFontHasItAndBetweenFoundGlyphs)
{
    // The value is in 1/64 pixel: -138 is about -2.16 pixels. The shift rounds down to -3, where a
    // division would give -2.
    Font().kerning[{'A', 'V'}] = -2 * 64 - 10;  // arithmetic shift: -3 pixels
    FTF_TEXTBOX_T box = Box(0, 0, 99, 50);
    FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "AV", 100);
    EXPECT_EQ(ChangedBox().Right, 5 + kWidth - 1) << "font without kerning";

    SetUp();
    Font().kerning[{'A', 'V'}] = -2 * 64 - 10;
    // The pair alone has no effect, as the first half shows; the font must also report that it has
    // kerning.
    Font().hasKerning = true;
    FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "AV", 100);
    EXPECT_EQ(ChangedBox().Right, 5 - 3 + kWidth - 1);
}

TEST_F(TextBlit, MissingGlyphIsDrawnAndTheNextGetsNoSpacing)
{
    // The character maps to glyph index 0, which is still drawn and counted. A's advance 5 plus
    // spacing 10 puts it at 15, and its own advance of 5 puts B at 20.
    Font().charMap[0x263A] = 0;  // no glyph in the font
    FTF_TEXTBOX_T box = Box(0, 0, 99, 50);
    box.CharSpacingAdjust = 10;
    // A at 0, missing glyph at 15, B at 20 (no spacing after index 0)
    EXPECT_EQ(FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "A\xE2\x98\xBA" "B", 100), 3u);
    // Row 2 is the first glyph row: top 0 + ascent 8 - height 6.
    EXPECT_EQ(Px(LAYER1, 15, 2), kColour);
    EXPECT_EQ(Px(LAYER1, 20, 2), kColour);
    EXPECT_EQ(ChangedBox().Right, 20 + kWidth - 1);
}

TEST_F(TextBlit, GlyphsThatCannotBeRenderedAreLeftOut)
{
    Font().glyphs['X'].failRender = true;  // the cache reports an error
    Font().glyphs['Y'].noBitmap = true;    // too large for a small bitmap
    Font().glyphs['Y'].width = 255;
    Font().glyphs['Y'].height = 0;
    FTF_TEXTBOX_T box = Box(0, 0, 199, 50);
    box.CharSpacingAdjust = 1;
    // A at 0; X dropped (spacing stays in the pen); Y dropped likewise;
    // B at 5 + 1 + 1 + 1
    EXPECT_EQ(FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "AXYB", 100), 2u);
    // Only A and B left pixels; X and Y added neither pixels nor an advance of their own.
    EXPECT_EQ(Changed(LAYER1).size(), 2u * kWidth * kHeight);
    EXPECT_EQ(ChangedBox().Right, 8 + kWidth - 1);

    // a glyph without pixels (a space) is kept and advances the pen
    SetUp();
    // An empty bitmap of 0 x 0 is not an error, unlike the 255 x 0 of Y: the space counts as a
    // glyph and moves the pen by 5 + 1.
    Font().glyphs[' '].width = 0;
    Font().glyphs[' '].height = 0;
    EXPECT_EQ(FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "A B", 100), 3u);
    EXPECT_EQ(ChangedBox().Right, 12 + kWidth - 1) << "A at 0, space at 6, B at 12";
}

TEST_F(TextBlit, AtMostTwoHundredGlyphs)
{
    // One column per glyph makes 200 glyphs end at column 199, well inside the box, so it is the
    // glyph limit and not clipping that ends the text.
    Font().glyphs['a'].xadvance = 1;
    Font().glyphs['a'].width = 1;
    FTF_TEXTBOX_T box = Box(0, 0, W - 1, 50);
    std::string text(250, 'a');
    EXPECT_EQ(FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, text.c_str(), 100), 200u);
    EXPECT_EQ(ChangedBox().Right, 199);
    EXPECT_EQ(LookedUp().size(), 200u) << "the rest of the text is not read";

    SetUp();
    std::string thousand(1000, 'a');
    // Three bytes replace three, so the length stays 1000. The multi-byte character lies far past
    // the limit and must not change the count.
    thousand.replace(500, 3, "\xE2\x82\xAC");
    EXPECT_EQ(FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, thousand.c_str(), 100), 200u);
}

// ---- clipping and marking --------------------------------------------------------------

TEST_F(TextBlit, GlyphsAreCutAtTheBoxAndTheMarkedBoxIsWhatWasDrawn)
{
    // Box columns 2..6, rows 13..15: "AB" lies at columns 2..5 and 7..10,
    // rows 15..20 (baseline 13 + 8); only row 15 of A lies in the box.
    FTF_TEXTBOX_T box = Box(2, 13, 6, 15);
    // B lies wholly right of the box and is still counted: the result tells how many glyphs were
    // kept, not how many are visible.
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "AB", 100), 2u);
    ExpectRect(ChangedBox(), 2, 15, 5, 15);
    auto dirty = DirtyList();
    ASSERT_EQ(dirty.size(), 1u);
    // The marked area is the cut one, 4 pixels of a single row, not the text box or the full
    // glyphs.
    ExpectRect(dirty[0], 2, 15, 5, 15);
    GFX_RECT_T e;
    ASSERT_TRUE(ElementBox(kElement, &e));
    ExpectRect(e, 2, 15, 5, 15);
}

TEST_F(TextBlit, BoxAboveTheLayerDrawsOnlyRowsFromZero)
{
    // Rect.Top -5 with TOP alignment: baseline 3, glyph rows -3..2
    FTF_TEXTBOX_T box = Box(0, -5, 99, 50);
    FTFBlitTextBoxExEle(kElement, &box, "A", 100);
    ExpectRect(ChangedBox(), 0, 0, 3, 2);
    GFX_RECT_T e;
    ASSERT_TRUE(ElementBox(kElement, &e));
    // The element's box is cut at row 0 as well, so a later erase does not start from negative
    // rows.
    ExpectRect(e, 0, 0, 3, 2);
}

TEST_F(TextBlit, KeyBarRowsAreDrawnButNotMarked)
{
    // The baseline is 300 + 8 = 308, so the glyph takes rows 302..307: below the screen's 240 rows
    // but inside the 480 of the layer.
    FTF_TEXTBOX_T box = Box(0, 300, 99, 479);
    FTFBlitTextBoxExEle(kElement, &box, "A", 100);
    ExpectRect(ChangedBox(), 0, 302, 3, 307);
    EXPECT_TRUE(DirtyList().empty()) << "the tracker keeps to the screen rows";
    GFX_RECT_T e;
    ASSERT_TRUE(ElementBox(kElement, &e));
    // The element still remembers these rows, so its next erase can reach them although no dirty
    // rectangle was made.
    ExpectRect(e, 0, 302, 3, 307);
}

TEST_F(TextBlit, NothingKeptMarksNothing)
{
    Font().glyphs['X'].failRender = true;
    FTF_TEXTBOX_T box = Box(0, 0, 99, 50);
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "XX", 100), 0u);
    EXPECT_TRUE(DirtyList().empty());
    GFX_RECT_T e;
    // No glyph was kept, so the id has no record at all rather than an empty one.
    EXPECT_FALSE(ElementBox(kElement, &e));

    // all glyphs outside the box: drawn count, nothing marked
    SetUp();
    // With Left > Right no column can lie inside, yet both glyphs were rendered and kept, hence
    // the count of 2.
    box = Box(200, 0, 100, 50);  // inverted box
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "AB", 100), 2u);
    EXPECT_TRUE(Changed(LAYER1).empty());
    EXPECT_TRUE(DirtyList().empty());
}

// ---- opacity and blending ------------------------------------------------------------------

TEST_F(TextBlit, OpacityZeroBadFontOrNoSizeDrawNothing)
{
    FTF_TEXTBOX_T box = Box(0, 0, 99, 50);
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "AB", 0), 0u);
    // The first index past the six installed fonts.
    box.FontIndex = 6;
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "AB", 100), 0u);
    box.FontIndex = 0xFFFFFFFF;
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "AB", 100), 0u);
    // A valid index again, so that the failing size is the only reason left to draw nothing.
    box.FontIndex = 0;
    Font().failSize = true;
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "AB", 100), 0u);
    EXPECT_TRUE(Changed(LAYER1).empty());
    EXPECT_TRUE(DirtyList().empty());
    // All the calls above gave up before looking up a single character.
    EXPECT_TRUE(LookedUp().empty());

    RemoveSynthGlyphs();  // not initialised
    // Cleared so that only the missing initialisation can stop this call.
    Font().failSize = false;
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "AB", 100), 0u);
    // TearDown() expects the synthetic glyphs to be installed.
    InstallSynthGlyphs(6);
}

TEST_F(TextBlit, CoverageAndOpacityBlendByTheTable)
{
    // One glyph of 4 pixels in a row with coverage 0, 128, 255, 255.
    SynthGlyph g;
    g.width = 4;
    g.height = 1;
    // The bitmap starts one row above the baseline, so its only row is baseline - 1.
    g.top = 1;
    g.coverage = {0, 128, 255, 255};
    Font().glyphs['A'] = g;
    const U16 white = 0xFFFF;
    struct Case {
        U32 opacity;
        // For LAYER2 the text goes to the front while the pixel set below is the one behind it.
        // Coverage 0 must leave the front pixel at 0xFFFF, not copy the back pixel into it.
        LAYER_T layer;
        U16 under;  // the layer-1 pixel
        U16 colour;
        // One value per coverage step. Opacity 150 acts like 100. Full coverage at full opacity
        // gives the exact colour: the formula alone would make red (255 * 31) >> 8 = 30, not 31.
        // At 50 % over blue, 0x3817 is red 7 and blue 23.
        U16 expect[4];
    } cases[] = {
        // opaque: coverage is the alpha; a = 128: red (128 * 31) >> 8 = 15
        {100, LAYER1, 0x0000, 0xF800, {0x0000, 0x7800, 0xF800, 0xF800}},
        {150, LAYER1, 0x0000, 0xF800, {0x0000, 0x7800, 0xF800, 0xF800}},
        // 50 %: a = 64 and 127: red 7 and 15
        {50, LAYER1, 0x0000, 0xF800, {0x0000, 0x3800, 0x7800, 0x7800}},
        // 99 % white over white: a = 126 and 252 both give 30/62/30
        {99, LAYER1, white, white, {white, 0xF7DE, 0xF7DE, 0xF7DE}},
        // front layer over a transparent pixel blends with the back pixel:
        // 50 % red over blue gives 0x780F
        {50, LAYER2, 0x001F, 0xF800, {0xFFFF, 0x3817, 0x780F, 0x780F}},
    };
    for (const Case &c : cases) {
        SetUp();
        Font().glyphs['A'] = g;
        for (int x = 0; x < 4; ++x) {
            // Written straight into layer 1 after the fill, so this test reads single pixels
            // rather than using Changed(), which would report these too.
            Layer1Buffer[5 * W + x] = c.under;
        }
        // Top is 5 - 8 + 1 = -2, so the baseline is 6 and the glyph's row is row 5.
        FTF_TEXTBOX_T box = Box(0, 5 - kAscender + 1, 99, 50, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP,
                                c.layer);
        box.TextColour = c.colour;
        FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "A", c.opacity);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Px(c.layer, x, 5), c.expect[x]) << "opacity " << c.opacity << " layer " << c.layer << " x " << x;
        }
    }
}

TEST_F(TextBlit, OpaqueFrontLayerTextKeepsTransparentPixelsAroundIt)
{
    SynthGlyph g;
    g.width = 2;
    g.height = 1;
    g.top = 1;
    g.coverage = {0, 255};
    Font().glyphs['A'] = g;
    FTF_TEXTBOX_T box = Box(0, 0, 99, 50, HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, LAYER2);
    box.Rect.Top = -kAscender + 1;  // the glyph row is row 0
    // One step away from the transparent 0xFFFF; with that value itself, a drawn pixel would look
    // like an untouched one.
    box.TextColour = 0xFFFE;
    FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "A", 100);
    EXPECT_EQ(Px(LAYER2, 0, 0), 0xFFFF);
    EXPECT_EQ(Px(LAYER2, 1, 0), 0xFFFE);
    // Front-layer text never reaches the pixel behind it.
    EXPECT_EQ(Px(LAYER1, 1, 0), kBack);
}

// ---- UTF-8 ---------------------------------------------------------------------------------

TEST_F(TextBlit, Utf8DecodingAndSkippingOfBadInput)
{
    // Some literals are split because a hex escape takes every hex digit that follows: \xB0C would
    // be read as one number. In \xC3\xC3\xA9Z the second \xC3 is dropped as the bad continuation,
    // which leaves \xA9 as a stray byte, so only Z remains.
    struct Case {
        const char *text;
        std::vector<U32> codePoints;
    } cases[] = {
        {"12\xB0" "C", {'1', '2', 'C'}},
        {"\xC2\xB0" "C", {0xB0, 'C'}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80!", {0x1F600, '!'}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        // bad continuation: skipped up to and including the bad byte
        {"\xC3" "AB", {'B'}},
        {"\xE2\x82" "AB", {'B'}},
        {"\xC3\xC3\xA9Z", {'Z'}},
        // then bytes are passed over up to one that can start a character
        {"\xC3" "A\x80\xBF\xC1\xF8Z", {'Z'}},
        {"\xC3" "A\x80\xC3\xA9", {0xE9}},
        // stray bytes, one by one
        {"\x80\xBF\xC0\xC1\xF5\xFF" "A", {'A'}},
        {"\xC0\xAF" "A", {'A'}},
        // cut short by the end of the text
        {"x\xE2\x82", {'x'}},
        {"x\xF0", {'x'}},
        {"", {}},
    };
    FTF_TEXTBOX_T box = Box(0, 0, W - 1, 50);
    for (const Case &c : cases) {
        // Starts a new record of looked-up characters, so each case is compared with its own list.
        InstallSynthGlyphs(6);
        // an exact-size copy, so that a read past the NUL is seen by ASan
        size_t n = std::strlen(c.text) + 1;
        char *exact = new char[n];
        std::memcpy(exact, c.text, n);
        // Every code point has a synthetic glyph here, so the glyph count equals the number of
        // decoded characters.
        EXPECT_EQ(FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, exact, 100), c.codePoints.size());
        EXPECT_EQ(LookedUp(), c.codePoints) << "text: " << ::testing::PrintToString(std::string(c.text));
        delete[] exact;
    }
}

TEST_F(TextBlit, EachCallDecodesItsOwnText)
{
    FTF_TEXTBOX_T box = Box(0, 0, W - 1, 50);
    // The first text stops inside a three-byte character and the second begins with the byte that
    // would complete it. A decoder that kept its state would find U+20AC; here both fragments are
    // dropped.
    FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "A\xE2\x82", 100);
    EXPECT_EQ(FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, "\xAC" "B", 100), 1u);
    // The record runs over both calls: A from the first, B from the second.
    EXPECT_EQ(LookedUp(), (std::vector<U32>{'A', 'B'}));
    EXPECT_EQ(FTFBlitTextBoxExEle(ELEMENTID_INVALID, &box, nullptr, 100), 0u);
}

// ---- bad input: never a write outside the box and the layer -----------------------------------

TEST_F(TextBlit, ExtremeBoxesSpacingAndGlyphsStayInsideTheLayer)
{
    const int values[] = {INT_MIN, INT_MIN + 1, -1000000, -480, -1, 0, 1, 100, 239, 240, 319, 320, 479, 480,
                          1000000, INT_MAX - 1, INT_MAX};
    // A fixed seed, so the round number in a failure message is enough to find the case again.
    std::mt19937 rng(7);
    auto pick = [&] { return values[rng() % std::size(values)]; };
    SynthGlyph huge;
    // Sizes and offsets at the limits of the 8-bit fields in FreeType's small bitmaps, so the
    // glyph reaches far to both sides of the pen and of the baseline.
    huge.width = 255;
    huge.height = 255;
    huge.left = -128;
    huge.top = 127;
    huge.xadvance = 127;
    for (int round = 0; round < 200; ++round) {
        SetUp();
        Font().glyphs['H'] = huge;
        Font().hasKerning = true;
        // An enormous negative kerning, so adding it to the pen must not wrap round into the box.
        Font().kerning[{'H', 'a'}] = LONG_MIN / 2;
        // About 33.5 million either way, which puts the baseline far outside the layer before the
        // box itself is added.
        Font().ascender = static_cast<int>(rng() % 2 ? INT_MAX / 64 : -(INT_MAX / 64));
        Font().descender = static_cast<int>(rng() % 3 == 0 ? INT_MAX / 64 : 3);
        FTF_TEXTBOX_T box = Box(pick(), pick(), pick(), pick(), static_cast<FTF_HORIZONTAL_ALIGNMENT_T>(rng() % 4),
                                static_cast<FTF_VERTICAL_ALIGNMENT_T>(rng() % 4), rng() % 2 ? LAYER1 : LAYER2);
        box.CharSpacingAdjust = pick();
        // Either five times the glyph limit or a short text that ends inside a four-byte
        // character.
        std::string text = rng() % 2 ? std::string(1000, 'H') : "aHaHa\xF0\x9F";
        FTFBlitTextBoxExEle(kElement, &box, text.c_str(), rng() % 1001);
        for (LAYER_T layer : {LAYER1, LAYER2}) {
            for (const Pixel &p : Changed(layer)) {
                // An inverted box has no pixel that meets this, so any drawing into it fails. The
                // marker for a change beyond the drawing area has row 480 and fails on the last
                // condition.
                ASSERT_TRUE(p.x >= box.Rect.Left && p.x <= box.Rect.Right && p.y >= box.Rect.Top &&
                            p.y <= box.Rect.Bottom && p.y < 2 * H)
                    << "pixel " << p.x << "," << p.y << " round " << round;
            }
        }
        for (const GFX_RECT_T &d : DirtyList()) {
            // Dirty rectangles keep to the 240 visible rows, while pixels may go down to row 479.
            ASSERT_TRUE(d.Left >= 0 && d.Right < W && d.Top >= 0 && d.Bottom < H && d.Left <= d.Right);
            ASSERT_TRUE(d.Left >= box.Rect.Left && d.Right <= box.Rect.Right)
                << d.Left << ".." << d.Right << " box " << box.Rect.Left << ".." << box.Rect.Right << " round " << round;
        }
    }
}

// ---- the real fonts ----------------------------------------------------------------------------

TEST_F(TextBlit, RealFontsStayInsideTheirBoxes)
{
    // The synthetic glyphs must be out before FTFInit() sets up the real fonts.
    RemoveSynthGlyphs();
    ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
    // Covers descenders, kerning pairs, punctuation and characters of two and three bytes.
    const char *texts[] = {"Wg\xC2\xB0" "C 123", "AVAWAY jjj", "-88.8 kPa", "\xE2\x82\xAC\xC3\xA9\xC3\xB1|{}"};
    // An ordinary box, one over the top left corner, one over the right edge and the last screen
    // row, the whole drawing area, and a single pixel.
    const FTF_RECT_T rects[] = {{10, 10, 60, 20}, {-30, -30, 40, 5}, {300, 230, 340, 250}, {0, 0, 319, 479},
                                {100, 100, 100, 100}};
    int drawnSomething = 0;
    for (unsigned font = 0; font < gFreetypeNumFonts; ++font) {
        for (unsigned size : {8u, 20u, 60u}) {
            for (const FTF_RECT_T &rect : rects) {
                // One counter drives three settings: horizontal alignment goes up while vertical
                // goes down, and spacing runs from -1 to 1.
                for (int align = 0; align < 3; ++align) {
                    // Not SetUp(), which would put the synthetic glyphs back in place of the real
                    // fonts.
                    ResetLayers();
                    FTF_TEXTBOX_T box = Box(rect.Left, rect.Top, rect.Right, rect.Bottom,
                                            static_cast<FTF_HORIZONTAL_ALIGNMENT_T>(align),
                                            static_cast<FTF_VERTICAL_ALIGNMENT_T>(2 - align), LAYER2);
                    box.FontIndex = font;
                    box.FontHeight = size;
                    box.CharSpacingAdjust = align - 1;
                    FTFBlitTextBoxExEle(kElement, &box, texts[(font + size) % 4], 100);
                    GFX_RECT_T changed = ChangedBox(LAYER2);
                    // A small box may show nothing of the text; drawnSomething makes sure that
                    // this stays the exception.
                    if (changed.Left <= changed.Right) {
                        ++drawnSomething;
                        EXPECT_GE(changed.Left, std::max(rect.Left, 0));
                        EXPECT_GE(changed.Top, std::max(rect.Top, 0));
                        EXPECT_LE(changed.Right, std::min(rect.Right, W - 1));
                        EXPECT_LE(changed.Bottom, std::min(rect.Bottom, 2 * H - 1));
                        GFX_RECT_T e;
                        ASSERT_TRUE(ElementBox(kElement, &e));
                        // The element's box may be larger than the changed pixels, as a glyph
                        // bitmap can have empty pixels at its edges. It must contain them all and
                        // still stay inside the text box and the layer.
                        EXPECT_LE(e.Left, changed.Left);
                        EXPECT_LE(e.Top, changed.Top);
                        EXPECT_GE(e.Right, changed.Right);
                        EXPECT_GE(e.Bottom, changed.Bottom);
                        EXPECT_GE(e.Left, std::max(rect.Left, 0));
                        EXPECT_LE(e.Right, std::min(rect.Right, W - 1));
                    }
                    EXPECT_TRUE(Changed(LAYER1).empty());
                }
            }
        }
    }
    // There are 45 cases per font; without this check the test would also pass if no text were
    // ever drawn.
    EXPECT_GT(drawnSomething, 100);
    InstallSynthGlyphs(6);
}

TEST_F(TextBlit, RealFontWithoutItsFaceDrawsNothing)
{
    RemoveSynthGlyphs();
    // Bytes that are no font. They are static, as is the table, so they outlive every use after
    // FTFInit().
    static const unsigned char garbage[64] = {1, 2, 3};
    static const unsigned int garbageSize = sizeof garbage;
    static const FTF_FONT_DATA_T table[1] = {{garbage, &garbageSize, FTF_RENDER_TYPE_ALPHABLEND}};
    // Initialisation succeeds even so: bad font data only shows when a text needs the face, and
    // the call then returns 0.
    ASSERT_EQ(FTFInit(table, 1), 0);
    FTF_TEXTBOX_T box = Box(0, 0, 99, 50);
    EXPECT_EQ(FTFBlitTextBoxExEle(kElement, &box, "AB", 100), 0u);
    EXPECT_TRUE(Changed(LAYER1).empty());
    EXPECT_TRUE(DirtyList().empty());
    InstallSynthGlyphs(6);
}
