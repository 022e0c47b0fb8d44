// Text output: the boxes built from a point and the alignments, the two
// remembered font settings, the text box widget, and bad input.
//
// A synthetic glyph much larger than the layer shows a box as the area it
// leaves drawn; a one-pixel glyph shows where the text starts.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "dirtyrect.h"
#include "elements.h"
#include "gfxtext_glyphs.h"
#include "lcdc_drv.h"
#include "ttfonts.h"

using namespace gfxtext;

namespace {

// Layer pixels are addressed as row * W + column, so SetUp must give gScreenWidth this same value
// or the checks below would read other pixels than the ones drawn.
constexpr S32 W = 320;
constexpr S32 H = 240;
// This has to differ from the colours the tests draw with (0xF800 and 0x07E0) and from the 0xFFFF
// of a cleared text box, because Drawn counts a pixel as drawn when it is no longer this value.
constexpr U16 kBack = 0x0841;

class TextOutput : public ::testing::Test {
protected:
    // The tests also call this by hand between cases, since drawing adds up on the layers and
    // Drawn would otherwise return the box of several calls together. The font settings are not
    // touched here, and NumberSettings relies on that: it sets a font, calls SetUp and then draws
    // with it.
    void SetUp() override
    {
        gScreenWidth = W;
        gScreenHeight = H;
        Clear();
        DirtyRectInit();
        ElementResetAll();
        InstallSynthGlyphs(FONT_INDEX_END);
        // 'F' fills everything within 600 pixels of its pen and baseline
        SynthGlyph fill;
        // The bitmap runs from 600 columns left of the pen to 599 right of it, and as far above
        // and below the baseline. The drawing area is 320 by 480, so a pen and baseline anywhere
        // inside it still cover it whole, and the edges seen are those of the clipping box.
        fill.width = 1200;
        fill.height = 1200;
        fill.left = -600;
        fill.top = 600;
        Font().glyphs['F'] = fill;
        // '|' is one pixel at the pen, from the ascent down to the baseline
        SynthGlyph probe;
        probe.width = 1;
        probe.height = kAscender;
        probe.top = kAscender;
        Font().glyphs['|'] = probe;
    }
    void TearDown() override { RemoveSynthGlyphs(); }

    static void Clear()
    {
        // The loop covers the whole arrays and not just the 2 * H drawn rows, so that a stray
        // pixel beyond them stands out too.
        for (size_t i = 0; i < LAYER_SIZE_PIXELS; ++i) {
            Layer1Buffer[i] = kBack;
            Layer2Buffer[i] = 0xFFFF;
        }
    }
    // Bounding box of the pixels of layer 1 that are no longer kBack, over
    // the whole array (a write past the drawing area shows as rows >= 2H).
    static GFX_RECT_T Drawn()
    {
        // The extremes start inverted, so the first drawn pixel sets all four sides. If nothing
        // was drawn, Left stays INT_MAX and Right INT_MIN, and Left > Right is how a test
        // recognises an empty layer.
        GFX_RECT_T r = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (size_t i = 0; i < LAYER_SIZE_PIXELS; ++i) {
            if (Layer1Buffer[i] != kBack) {
                int x = static_cast<int>(i % W), y = static_cast<int>(i / W);
                r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x), std::max(r.Bottom, y)};
            }
        }
        return r;
    }
    // Font, size, spacing, colour and layer are fixed here, so that a case varies just the
    // position, the text and the two alignments.
    static void Text(S32 x, S32 y, const char *s, FTF_HORIZONTAL_ALIGNMENT_T h, FTF_VERTICAL_ALIGNMENT_T v)
    {
        outtextxyExEle(ELEMENTID_INVALID, x, y, s, FONT_INDEX_TTPLAIN, 12, h, v, 0, 0xF800, 100, LAYER1);
    }
};

}  // namespace

TEST_F(TextOutput, HorizontalBoxesOfTextAndNumbers)
{
    struct Case {
        bool number;
        FTF_HORIZONTAL_ALIGNMENT_T align;
        S32 x;
        // A centred text box reaches to the farther edge on both sides: x = 100 is 219 from column
        // 319, which gives -119..319. A centred number box reaches to the nearer edge: x = 300 is
        // 19 from it, which gives 281..319. Columns 159 and 160 are the two middles of an even
        // width, so one loses the last column and the other the first. An unknown alignment acts
        // as left.
        S32 left, right;  // drawn columns: the box within the layer
    } cases[] = {
        {false, HORIZONTAL_ALIGNMENT_LEFT, 100, 100, 319},
        {false, HORIZONTAL_ALIGNMENT_RIGHT, 100, 0, 100},
        {false, HORIZONTAL_ALIGNMENT_CENTRE, 100, 0, 319},  // -119..319
        {false, HORIZONTAL_ALIGNMENT_CENTRE, 250, 0, 319},  // 0..500
        {false, HORIZONTAL_ALIGNMENT_CENTRE, 10, 0, 319},   // -299..319
        {false, static_cast<FTF_HORIZONTAL_ALIGNMENT_T>(9), 100, 100, 319},
        {false, HORIZONTAL_ALIGNMENT_LEFT, -20, 0, 319},
        {false, HORIZONTAL_ALIGNMENT_RIGHT, 1000, 0, 319},
        // numbers: the narrower centred box
        {true, HORIZONTAL_ALIGNMENT_CENTRE, 10, 0, 20},
        {true, HORIZONTAL_ALIGNMENT_CENTRE, 300, 281, 319},
        {true, HORIZONTAL_ALIGNMENT_CENTRE, 159, 0, 318},
        {true, HORIZONTAL_ALIGNMENT_CENTRE, 160, 1, 319},
        {true, HORIZONTAL_ALIGNMENT_LEFT, -20, 0, 319},
        {true, HORIZONTAL_ALIGNMENT_RIGHT, 50, 0, 50},
    };
    for (const Case &c : cases) {
        SetUp();
        if (c.number) {
            // The number call takes no alignment of its own, so it has to be set before each draw.
            NumSetFont(FONT_INDEX_TTTYPERBDNUM, 12, c.align, 0);
            outnumxyftExEle(ELEMENTID_INVALID, c.x, 20, "F", 0xF800, 100, LAYER1);
        } else {
            Text(c.x, 20, "F", c.align, VERTICAL_ALIGNMENT_TOP);
        }
        GFX_RECT_T r = Drawn();
        EXPECT_EQ(r.Left, c.left) << (c.number ? "number " : "text ") << c.align << " x " << c.x;
        EXPECT_EQ(r.Right, c.right) << (c.number ? "number " : "text ") << c.align << " x " << c.x;
        // All cases are aligned to the top at row 20, so the rows must be the same whatever the
        // horizontal box is.
        EXPECT_EQ(r.Top, 20);
        EXPECT_EQ(r.Bottom, H - 1);
    }
}

TEST_F(TextOutput, VerticalBoxes)
{
    struct Case {
        FTF_VERTICAL_ALIGNMENT_T align;
        S32 y;
        // A top-aligned box that starts above row 240 ends at row 239, and one that starts at or
        // below it ends at 479. A centred box takes the larger distance to rows 0 and 479: y = 100
        // is 379 from the last row, hence -279..479. A start past the end is pulled back to row
        // 479, and an unknown alignment acts as bottom.
        S32 top, bottom;  // drawn rows
    } cases[] = {
        {VERTICAL_ALIGNMENT_TOP, 230, 230, 239},  // cut at the screen's last row
        {VERTICAL_ALIGNMENT_TOP, 239, 239, 239},
        {VERTICAL_ALIGNMENT_TOP, 250, 250, 479},  // in the key-bar rows
        {VERTICAL_ALIGNMENT_TOP, -5, 0, 239},
        {VERTICAL_ALIGNMENT_TOP, 1000, 479, 479},
        {VERTICAL_ALIGNMENT_CENTRE, 100, 0, 479},  // -279..479
        {VERTICAL_ALIGNMENT_CENTRE, 300, 0, 479},  // 0..600
        {VERTICAL_ALIGNMENT_BOTTOM, 100, 0, 100},
        {static_cast<FTF_VERTICAL_ALIGNMENT_T>(-1), 100, 0, 100},
    };
    for (const Case &c : cases) {
        SetUp();
        Text(5, c.y, "F", HORIZONTAL_ALIGNMENT_LEFT, c.align);
        GFX_RECT_T r = Drawn();
        EXPECT_EQ(r.Top, c.top) << c.align << " y " << c.y;
        EXPECT_EQ(r.Bottom, c.bottom) << c.align << " y " << c.y;
        // The column must not depend on the vertical alignment.
        EXPECT_EQ(r.Left, 5);
    }
}

TEST_F(TextOutput, AnchorsOfTheText)
{
    // "||" is 10 wide: pens 0 and 5, advance 5 each
    struct Case {
        FTF_HORIZONTAL_ALIGNMENT_T h;
        FTF_VERTICAL_ALIGNMENT_T v;
        S32 x, y;
        // The probe glyph is one pixel wide at its pen, so the first column is the pen of the
        // first glyph. Its height is the ascent, so the first row is the baseline less kAscender.
        // Right alignment at 100 puts the pen at 100 - 10 = 90, centring at 100 - 5 = 95.
        S32 firstColumn, firstRow;
    } cases[] = {
        {HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP, 100, 50, 100, 50},  // ascent top at y
        {HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP, 100, 50, 90, 50},  // advance ends at x
        {HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP, 100, 50, 95, 50},
        {HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP, 250, 50, 245, 50},
        // descent bottom at y: baseline y - 2
        {HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_BOTTOM, 0, 100, 0, 100 - 2 - kAscender},
        // baseline 479 - ((758 - 8) >> 1) = 104
        {HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_CENTRE, 0, 100, 0, 104 - kAscender},
    };
    for (const Case &c : cases) {
        SetUp();
        Text(c.x, c.y, "||", c.h, c.v);
        GFX_RECT_T r = Drawn();
        EXPECT_EQ(r.Left, c.firstColumn) << c.h << "/" << c.v;
        EXPECT_EQ(r.Top, c.firstRow) << c.h << "/" << c.v;
    }
}

TEST_F(TextOutput, NumberSettings)
{
    // The spacing of 3 goes between the two glyphs and not after the last one, otherwise the text
    // would start at 184 and not at 187.
    NumSetFont(FONT_INDEX_TTTYPERBDNUM, 22, HORIZONTAL_ALIGNMENT_RIGHT, 3);
    outnumxyftExEle(ELEMENTID_INVALID, 200, 30, "12", 0xF800, 100, LAYER1);
    EXPECT_EQ(LastFontIndex(), 2u);
    EXPECT_EQ(LastFontHeight(), 22u);
    // width 5 + 3 + 5: '1' at 187, '2' at 195, its advance ending at 200
    GFX_RECT_T r = Drawn();
    EXPECT_EQ(r.Left, 187);
    EXPECT_EQ(r.Right, 195 + kWidth - 1);
    EXPECT_EQ(Layer1Buffer[33 * W + 188], 0xF800);
    // The first advance takes columns 187 to 191, so 192 is the first column of the spacing.
    EXPECT_EQ(Layer1Buffer[33 * W + 192], kBack) << "the 3 pixels between the glyphs";

    // The text font differs from the number font in index, height, alignment and spacing, so a
    // mix-up of the two settings would show in the checks that follow.
    TextSetFont(FONT_INDEX_TTSCRIBE, 16, HORIZONTAL_ALIGNMENT_LEFT, 2);
    SetUp();
    outtextxyftExEle(ELEMENTID_INVALID, 10, 30, "12", 0xF800, 100, LAYER1);
    EXPECT_EQ(LastFontIndex(), 4u);
    EXPECT_EQ(LastFontHeight(), 16u);
    r = Drawn();
    EXPECT_EQ(r.Left, 10);
    // The second pen is one advance of 5 plus the spacing of 2 after the first.
    EXPECT_EQ(r.Right, 10 + 7 + kWidth - 1);
    // The ascent's top is at row 30, so the baseline is kAscender below it and the digits rise
    // kHeight from there.
    EXPECT_EQ(r.Top, 30 + kAscender - kHeight);
}

TEST_F(TextOutput, BadFontIndexStopsTheSettingsAndDrawsNothingInTheCalls)
{
    // The death test runs the call in a child process, so the settings of this process stay as
    // they were. The pattern holds the signature and the message, so a change to either must be
    // made here too; the single dots match the quote characters that assert prints around its
    // expression.
    EXPECT_DEATH(TextSetFont(static_cast<FONT_INDEX_T>(6), 10, HORIZONTAL_ALIGNMENT_LEFT, 0),
                 "source/ttfonts.cpp:[0-9]+: void TextSetFont\\(FONT_INDEX_T, U32, FTF_HORIZONTAL_ALIGNMENT_T, "
                 "U32\\): Assertion .\"vSetTextFontIndex: Invalid Font Index!\" && 0. failed");
    EXPECT_DEATH(NumSetFont(static_cast<FONT_INDEX_T>(-1), 10, HORIZONTAL_ALIGNMENT_LEFT, 0),
                 "void NumSetFont\\(FONT_INDEX_T, U32, FTF_HORIZONTAL_ALIGNMENT_T, U32\\): Assertion "
                 ".\"vSetNumFontIndex: Invalid Font Index!\" && 0. failed");

    // Index 5 is still a font (see TextBoxWidget), so 6 is the first value past the end. As a U32,
    // -1 becomes 4294967295, which tests the upper bound as well.
    for (int font : {6, 7, 1000, -1}) {
        outtextxyExEle(ELEMENTID_INVALID, 10, 10, "F", static_cast<FONT_INDEX_T>(font), 12, HORIZONTAL_ALIGNMENT_LEFT,
                       VERTICAL_ALIGNMENT_TOP, 0, 0xF800, 100, LAYER1);
        DrawTextBoxExEle(ELEMENTID_INVALID, 10, 10, 50, 20, NOCHANGE, 0, 12, static_cast<U32>(font), 0xF800, "F", 100,
                         LAYER2);
    }
    EXPECT_GT(Drawn().Left, Drawn().Right) << "nothing drawn on layer 1";
}

TEST_F(TextOutput, TextBoxWidget)
{
    // The remembered setting is made different from the box's font and height, so 5 and 14 below
    // can come from the box call alone.
    TextSetFont(FONT_INDEX_TTPLAIN, 12, HORIZONTAL_ALIGNMENT_LEFT, 0);
    const U32 id = 4321;
    DrawTextBoxExEle(id, 10, 20, 40, 16, THICK, 0x07E0, 14, FONT_INDEX_TTWIDER, 0xF800, "A", 100, LAYER1);
    EXPECT_EQ(LastFontIndex(), 5u);
    EXPECT_EQ(LastFontHeight(), 14u);
    // the border, then the cleared inside, then the text at the box's corner
    EXPECT_EQ(Layer1Buffer[20 * W + 10], 0x07E0);
    EXPECT_EQ(Layer1Buffer[35 * W + 49], 0x07E0);
    EXPECT_EQ(Layer1Buffer[30 * W + 40], 0xFFFF);
    EXPECT_EQ(Layer1Buffer[(20 + kAscender - 1) * W + 10], 0xF800) << "the text over the border";
    // One column left of the box and one row below it must still hold the background.
    EXPECT_EQ(Layer1Buffer[20 * W + 9], kBack);
    EXPECT_EQ(Layer1Buffer[36 * W + 10], kBack);
    ElementFlip();
    GFX_RECT_T r;
    ASSERT_TRUE(ElementGetPrevRect(id, &r));
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Right, 49);
    EXPECT_EQ(r.Bottom, 35);

    // no border: only the clear and the text; the text is cut at the box
    SetUp();
    // 'F' would cover the whole layer, so the 40 by 16 pixels that change are the clip of the box.
    // No pixel may show 0x07E0, since without a border that colour goes unused.
    DrawTextBoxExEle(id, 10, 20, 40, 16, NOCHANGE, 0x07E0, 14, FONT_INDEX_TTPLAIN, 0xF800, "F", 100, LAYER2);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < 2 * H; ++y) {
            bool inside = x >= 10 && x <= 49 && y >= 20 && y <= 35;
            // ASSERT stops at the first wrong pixel; EXPECT could print up to 153600 failures.
            ASSERT_EQ(Layer2Buffer[y * W + x], inside ? 0xF800 : 0xFFFF) << x << "," << y;
        }
    }
}

// ---- bad input: never a write outside the layers, never a hang ---------------------------------

TEST_F(TextOutput, AnyCoordinatesTextsAndSettingsStayInsideTheLayers)
{
    // The limits of S32 provoke overflow when a width or an offset is added. The others sit on
    // both sides of the middle column, the screen's last row and column, and the end of the
    // key-bar rows.
    const S32 values[] = {INT_MIN, INT_MIN + 1, -100000, -1, 0, 1, 159, 160, 239, 240, 319, 320, 479, 480, 100000,
                          INT_MAX - 1, INT_MAX};
    std::string longText;
    for (int i = 0; i < 1000; ++i) {
        // Two of three bytes are 0x80 or higher, which mostly makes broken UTF-8. None is zero, so
        // c_str() passes on all 1000 bytes.
        longText += static_cast<char>(i % 3 == 0 ? 'A' : 0x80 + i % 128);
    }
    // The short texts hold lead bytes without their continuation, a four-byte sequence cut after
    // three, a valid degree sign and an empty text.
    const std::string texts[] = {longText, std::string(1000, '8'), "\xC3\x28\xA0\xA1\xE2\x28\xA1\xF0\x90\x28\xBC",
                                 "\xF0\x9F\x98", "12.5\xC2\xB0" "C", ""};
    // The fixed seed repeats the same calls on each run of a build. The order in which a call's
    // arguments draw from it is up to the compiler, so another one may test other combinations.
    std::mt19937 rng(11);
    auto pick = [&] { return values[rng() % std::size(values)]; };

    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            // The second round repeats the calls with the built-in fonts, whose glyphs come from
            // the real rasteriser.
            RemoveSynthGlyphs();
            ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
        }
        for (int i = 0; i < 150; ++i) {
            // a sentinel beyond the drawing area of both layers
            for (size_t p = 2 * W * H; p < LAYER_SIZE_PIXELS; p += 997) {
                // The marks are set anew before each call and checked right after it, so a failure
                // names the call that wrote there. With a step of 997 they are samples, not a
                // check of each pixel.
                Layer1Buffer[p] = 0x1111;
                Layer2Buffer[p] = 0x1111;
            }
            const std::string &text = texts[rng() % std::size(texts)];
            const LAYER_T layer = rng() % 2 ? LAYER1 : LAYER2;
            const U32 opacity = rng() % 1001;
            const auto h = static_cast<FTF_HORIZONTAL_ALIGNMENT_T>(rng() % 5);
            const auto v = static_cast<FTF_VERTICAL_ALIGNMENT_T>(rng() % 5);
            // Values 6 to 8 are bad indices, which the drawing calls must take without harm.
            const auto font = static_cast<FONT_INDEX_T>(rng() % 9);
            const U32 size = 1 + rng() % 48;
            // A negative pick turns into a huge unsigned spacing, for example -1 into 4294967295.
            const U32 spacing = static_cast<U32>(pick());
            switch (i % 3) {
            case 0:
                outtextxyExEle(rng(), pick(), pick(), text.c_str(), font, size, h, v, spacing, 0xF800, opacity,
                               layer);
                break;
            case 1:
                // The setters assert on a bad index, which would end the test program, so they get
                // 0 to 5.
                NumSetFont(static_cast<FONT_INDEX_T>(rng() % 6), size, h, spacing);
                outnumxyftExEle(rng(), pick(), pick(), text.c_str(), 0xF800, opacity, layer);
                break;
            default:
                TextSetFont(static_cast<FONT_INDEX_T>(rng() % 6), size, h, spacing);
                DrawTextBoxExEle(rng(), pick(), pick(), pick(), pick(), static_cast<THICKNESS_T>(rng() % 6), 0x07E0,
                                 size, font, 0xF800, text.c_str(), opacity, layer);
                break;
            }
            for (size_t p = 2 * W * H; p < LAYER_SIZE_PIXELS; p += 997) {
                ASSERT_EQ(Layer1Buffer[p], 0x1111) << "round " << round << " call " << i;
                ASSERT_EQ(Layer2Buffer[p], 0x1111) << "round " << round << " call " << i;
            }
        }
    }
}

// ---- the built-in fonts ----------------------------------------------------------------------------

TEST_F(TextOutput, BuiltInFontsDrawEveryRoleInsideTheBox)
{
    RemoveSynthGlyphs();
    ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
    for (int font = 0; font < FONT_INDEX_END; ++font) {
        // The rows cover the top, the middle, a text cut at the screen's end and two starts in the
        // key-bar rows.
        for (S32 y : {0, 120, 230, 250, 470}) {
            Clear();
            // The number font gets a text of sign, digits and point; the others also get letters
            // and a two-byte character.
            outtextxyExEle(ELEMENTID_INVALID, 160, y, font == FONT_INDEX_TTTYPERBDNUM ? "-12.5" : "Wg 12.5\xC2\xB0" "C",
                           static_cast<FONT_INDEX_T>(font), 22, HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP, 1,
                           0xF800, 100, LAYER1);
            GFX_RECT_T r = Drawn();
            ASSERT_LE(r.Left, r.Right) << "font " << font << " y " << y << " drew nothing";
            EXPECT_GE(r.Top, y) << "font " << font;
            EXPECT_LE(r.Bottom, y < H ? H - 1 : 2 * H - 1) << "font " << font << ": a text on the screen stays out of "
                                                                                 "the key-bar rows";
            // A text centred at 160 must leave pixels on both sides of that column.
            EXPECT_LT(r.Left, 160);
            EXPECT_GT(r.Right, 160);
        }
    }
}
