// Image blits: clipping, the key and opacity table, image parts and rotation,
// with small synthetic images.
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "gfxdraw_fixture.h"
#include "outimage.h"

using namespace gfxdraw_test;

namespace {

// Each test builds an image whose pixels encode their own column and row, resets the two 320x480
// layers, calls one drawing function and reads the result back through the fixture. The source
// column and row can therefore be checked for every pixel that lands on a layer, not just the
// outline of the drawing. Besides the pixels, the tests compare two kinds of bookkeeping: the
// dirty rectangles and the box stored for an element id. Layer, dirty and element state is shared
// between calls, so a test calls Reset before each case that must start from a known background.
constexpr U32 kId = 21;

// An image record in the layout of bitmap.h, built at run time.
struct TestImage {
    // The vector owns the bytes that data() and pixels() point into, so the TestImage has to
    // outlive every call that draws from it.
    std::vector<U32> words;  // header and pixels, aligned as the constant images are
    const void *data() const { return words.data(); }
    // Pixels start right after the 12 header bytes, that is, after the first three words. They are
    // 16-bit values packed two to a word.
    U16 *pixels() { return reinterpret_cast<U16 *>(reinterpret_cast<unsigned char *>(words.data()) + 12); }
};

// Pixel (col, row) of the pattern image: a value that is never the key.
U16 Pattern(U32 col, U32 row)
{
    // The row sits above bit 8 and the column below it, so pixel (3, 2) is 0x0400 ^ 0x0003 ^
    // 0x0100 = 0x0503. For columns below 256, bit 8 stays set and the value is not 0, which lets
    // tests on a black layer 1 find image pixels with PixelsNot(1, 0).
    return static_cast<U16>((row << 9) ^ col ^ 0x0100);
}

// Layers defaults to 0, the count the drawing tests use; a non-zero count makes an image that the
// blits are expected to refuse.
TestImage MakeImage(U32 width, U32 height, U8 layers = 0)
{
    TestImage image;
    // Three words hold the header, and the pixel count is halved rounding up so that an odd count
    // still fits: 7x3 is 21 pixels, 11 words, 14 in all. With a width or height of 0 only the
    // header remains.
    image.words.assign(3 + (static_cast<size_t>(width) * height + 1) / 2, 0);
    BITMAPA header{};
    header.nb_layer = layers;
    header.x = width;
    header.y = height;
    std::memcpy(image.words.data(), &header, sizeof header);
    // Rows follow each other without padding, so with an odd width every other row starts in the
    // middle of a word.
    for (U32 row = 0; row < height; ++row)
        for (U32 col = 0; col < width; ++col)
            image.pixels()[row * width + col] = Pattern(col, row);
    return image;
}

// True when the layer shows image pixels (col0.., row0..) in the layer box
// and the background elsewhere.
::testing::AssertionResult Shows(int layer, U16 background, Box box, U32 col0, U32 row0)
{
    // The whole layer is scanned, including rows 240 to 479, so a stray pixel anywhere fails the
    // check. The scan stops at the first wrong pixel.
    for (S32 y = 0; y < 480; ++y)
        for (S32 x = 0; x < 320; ++x) {
            // Box corners are inclusive: {0, 0, 37, 30} covers 38 columns and 31 rows.
            const bool in = x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
            // The pattern is computed only inside the box, where both differences are at least 0.
            // With box {0, 0, 37, 30}, col0 10 and row0 5, layer pixel (0, 0) must hold image
            // pixel (10, 5).
            const U16 want = in ? Pattern(col0 + (x - box[0]), row0 + (y - box[1])) : background;
            if (Pixel(layer, x, y) != want)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Pixel(layer, x, y)
                                                     << ", not " << want;
        }
    return ::testing::AssertionSuccess();
}

TEST(OutimageExEle, ClipsToTheLayer)
{
    const TestImage small = MakeImage(48, 36);
    const TestImage screen = MakeImage(320, 240);
    // A 48x36 image at (-10, -5) loses 10 columns and 5 rows, so columns 10 to 47 land on 0 to 37
    // and rows 5 to 35 on 0 to 30. The element box follows the layer's 480 rows, while the dirty
    // rectangle ends at row 239: the 240-row image at y 100 has an element box down to 339 but is
    // dirty only to 239, and a blit at y 470 marks nothing dirty.
    struct Case {
        const char *name;
        const TestImage &image;
        S32 x, y;
        bool draws;
        Box shown;  // layer box
        U32 col0, row0;
        Box element;
        std::vector<Box> dirty;
    } cases[] = {
        {"left and above", small, -10, -5, true, {0, 0, 37, 30}, 10, 5, {0, 0, 37, 30}, {{0, 0, 37, 30}}},
        {"inside", small, 100, 50, true, {100, 50, 147, 85}, 0, 0, {100, 50, 147, 85}, {{100, 50, 147, 85}}},
        {"into the key-bar rows", screen, 100, 100, true, {100, 100, 319, 339}, 0, 0, {100, 100, 319, 339},
         {{100, 100, 319, 239}}},
        {"last column only", small, -47, 0, true, {0, 0, 0, 35}, 47, 0, {0, 0, 0, 35}, {{0, 0, 0, 35}}},
        {"last row only", small, 0, -35, true, {0, 0, 47, 0}, 0, 35, {0, 0, 47, 0}, {{0, 0, 47, 0}}},
        {"right edge", small, 300, 0, true, {300, 0, 319, 35}, 0, 0, {300, 0, 319, 35}, {{300, 0, 319, 35}}},
        {"bottom rows of the layer", small, 0, 470, true, {0, 470, 47, 479}, 0, 0, {0, 470, 47, 479}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        outimageExEle(kId, c.x, c.y, c.image.data(), 100, ALPHA_INVARIANT, LAYER2);
        EXPECT_TRUE(Shows(2, 0xFFFF, c.shown, c.col0, c.row0));
        EXPECT_EQ(DirtyRects(), c.dirty);
        Box box;
        ASSERT_TRUE(ElementBox(kId, &box));
        EXPECT_EQ(box, c.element);
    }
}

TEST(OutimageExEle, DrawsAndMarksNothingForUnusableImagesOrPositions)
{
    const TestImage small = MakeImage(48, 36);
    const TestImage layered = MakeImage(4, 4, 1);
    const TestImage noWidth = MakeImage(0, 4);
    const TestImage noHeight = MakeImage(4, 0);
    // The positions are the first ones with nothing left to show: at x -48 the last of 48 columns
    // would be at -1, whereas -47 still shows one. The images of width or height 0 are placed at
    // (10, 10), well inside the layer, so only their size can be what stops the drawing. INT_MIN
    // checks that clipping copes with the most negative coordinates.
    struct Case {
        const char *name;
        const void *image;
        S32 x, y;
    } cases[] = {
        {"null image", nullptr, 0, 0},
        {"layer count 1", layered.data(), 0, 0},
        {"width 0", noWidth.data(), 10, 10},
        {"height 0", noHeight.data(), 10, 10},
        {"wholly left", small.data(), -48, 0},
        {"wholly above", small.data(), 0, -36},
        {"far left", small.data(), INT_MIN, INT_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        outimageExEle(kId, c.x, c.y, c.image, 100, ALPHA_OVERWRITE, LAYER1);
        EXPECT_TRUE(PixelsNot(1, 0).empty());
        EXPECT_TRUE(DirtyRects().empty());
        Box box;
        EXPECT_FALSE(ElementBox(kId, &box));
    }
}

TEST(OutimageExEle, WhollyRightOrBelowDrawsNothing)
{
    const TestImage small = MakeImage(48, 36);
    // 320 and 480 are the first column and row past the layer. At INT_MAX, adding the image size
    // in signed 32-bit arithmetic would overflow, so the clipping must not depend on such a sum.
    for (const auto &pos : {std::pair<S32, S32>{320, 0}, {0, 480}, {INT_MAX, INT_MAX}}) {
        Reset();
        outimageExEle(kId, pos.first, pos.second, small.data(), 100, ALPHA_OVERWRITE, LAYER2);
        EXPECT_TRUE(PixelsNot(2, 0xFFFF).empty());
        EXPECT_TRUE(DirtyRects().empty());
    }
}

TEST(OutimageExEle, OpacityZeroMarksButDrawsNothing)
{
    const TestImage small = MakeImage(48, 36);
    Reset();
    outimageExEle(kId, 5, 6, small.data(), 0, ALPHA_OVERWRITE, LAYER2);
    EXPECT_TRUE(PixelsNot(2, 0xFFFF).empty());
    // Opacity 0 leaves the pixels alone but still counts as a drawing: the full rectangle, 5 + 47
    // = 52 by 6 + 35 = 41, is marked dirty and stored for the element.
    EXPECT_EQ(DirtyRects(), (std::vector<Box>{{5, 6, 52, 41}}));
    Box box;
    ASSERT_TRUE(ElementBox(kId, &box));
    EXPECT_EQ(box, (Box{5, 6, 52, 41}));
}

TEST(OutimageEx, TracksNoElementAndOpacity150IsOpaque)
{
    const TestImage small = MakeImage(48, 36);
    Reset();
    outimageEx(3, 4, small.data(), 150, ALPHA_INVARIANT, LAYER1);
    // Shows wants the exact pattern values, so any blending at opacity 150 would fail here.
    EXPECT_TRUE(Shows(1, 0x0000, {3, 4, 50, 39}, 0, 0));
    Box box;
    EXPECT_FALSE(ElementBox(ELEMENTID_INVALID, &box));
}

// One image pixel over one layer pixel: every row of the key and opacity
// table, with the key and with a colour.
TEST(OutimageExEle, KeyAndOpacityTable)
{
    // Back and front are the pixels of layers 1 and 2 before the call. The blend rows expect each
    // colour part scaled and truncated separately: red 31 at 50 percent gives 15, hence 0x7800,
    // and white over white at 99 gives 30, 62, 30, hence 0xF7DE. On layer 2 a front pixel of
    // 0xFFFF is transparent, so the colour blends with layer 1 beneath (red over blue gives
    // 0x780F) and the result goes to layer 2, leaving layer 1 as it was. Over an opaque front
    // pixel, layer 1 plays no part.
    struct Case {
        const char *name;
        U32 opacity;
        int layer;
        ALPHACONTROL_T control;
        U16 source, back, front;
        U16 expectBack, expectFront;
    } cases[] = {
        // opaque
        {"100 L1 invariant key skipped", 100, 1, ALPHA_INVARIANT, 0xFFFF, 0x1234, 0x5555, 0x1234, 0x5555},
        {"100 L1 invariant colour stored", 100, 1, ALPHA_INVARIANT, 0xF800, 0x1234, 0x5555, 0xF800, 0x5555},
        {"100 L1 overwrite key stored", 100, 1, ALPHA_OVERWRITE, 0xFFFF, 0x1234, 0x5555, 0xFFFF, 0x5555},
        {"100 L2 invariant key skipped", 100, 2, ALPHA_INVARIANT, 0xFFFF, 0x1234, 0x5555, 0x1234, 0x5555},
        {"100 L2 overwrite key makes transparent", 100, 2, ALPHA_OVERWRITE, 0xFFFF, 0x1234, 0x5555, 0x1234, 0xFFFF},
        {"100 L2 overwrite colour stored", 100, 2, ALPHA_OVERWRITE, 0x07E0, 0x1234, 0xFFFF, 0x1234, 0x07E0},
        {"999 is opaque", 999, 2, ALPHA_INVARIANT, 0x07E0, 0x1234, 0xFFFF, 0x1234, 0x07E0},
        // blended, layer 1
        {"50 L1 invariant key skipped", 50, 1, ALPHA_INVARIANT, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF},
        {"50 L1 invariant red over black", 50, 1, ALPHA_INVARIANT, 0xF800, 0x0000, 0xFFFF, 0x7800, 0xFFFF},
        {"50 L1 overwrite key blends white", 50, 1, ALPHA_OVERWRITE, 0xFFFF, 0x0000, 0xFFFF, 0x7BEF, 0xFFFF},
        {"99 L1 white over white", 99, 1, ALPHA_OVERWRITE, 0xFFFF, 0xFFFF, 0xFFFF, 0xF7DE, 0xFFFF},
        // blended, layer 2
        {"50 L2 invariant key skipped", 50, 2, ALPHA_INVARIANT, 0xFFFF, 0x001F, 0x1234, 0x001F, 0x1234},
        {"50 L2 overwrite key makes transparent", 50, 2, ALPHA_OVERWRITE, 0xFFFF, 0x001F, 0x1234, 0x001F, 0xFFFF},
        {"50 L2 invariant over transparent blends layer 1", 50, 2, ALPHA_INVARIANT, 0xF800, 0x001F, 0xFFFF, 0x001F,
         0x780F},
        {"50 L2 overwrite over transparent blends layer 1", 50, 2, ALPHA_OVERWRITE, 0xF800, 0x001F, 0xFFFF, 0x001F,
         0x780F},
        {"50 L2 over an opaque pixel", 50, 2, ALPHA_INVARIANT, 0xF800, 0x001F, 0x0000, 0x001F, 0x7800},
        {"layer value 3 is layer 2", 50, 3, ALPHA_OVERWRITE, 0xFFFF, 0x001F, 0x1234, 0x001F, 0xFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image = MakeImage(1, 1);
        image.pixels()[0] = c.source;
        Reset(320, 240, c.back, c.front);
        outimageEx(10, 20, image.data(), c.opacity, c.control, static_cast<LAYER_T>(c.layer));
        EXPECT_EQ(Pixel(1, 10, 20), c.expectBack);
        EXPECT_EQ(Pixel(2, 10, 20), c.expectFront);
        // Counting changed pixels on both layers catches writes beside the target or to the wrong
        // layer: the total must be 1 for each layer whose expected value differs from its
        // background, else 0.
        EXPECT_EQ(PixelsNot(1, c.back).size() + PixelsNot(2, c.front).size(),
                  (c.expectBack != c.back ? 1u : 0u) + (c.expectFront != c.front ? 1u : 0u));
    }
}

TEST(OutimageExEle, KeyedRowsKeepTheLayerWhereTheKeyIs)
{
    TestImage image = MakeImage(7, 3);
    // Every even index becomes the key. As the width is 7, the keys form a checkerboard: row 0
    // starts with a key, row 1 (index 7) with a colour, so skipping is tried at both word
    // alignments.
    for (U32 i = 0; i < 21; i += 2)
        image.pixels()[i] = 0xFFFF;
    Reset(320, 240, 0x0000, 0x2222);
    outimageEx(1, 1, image.data(), 100, ALPHA_INVARIANT, LAYER2);
    for (U32 i = 0; i < 21; ++i) {
        const S32 x = 1 + static_cast<S32>(i % 7), y = 1 + static_cast<S32>(i / 7);
        EXPECT_EQ(Pixel(2, x, y), i % 2 ? Pattern(i % 7, i / 7) : 0x2222);
    }
}

TEST(OutimageareaEle, DrawsAPartOfTheImage)
{
    const TestImage image = MakeImage(10, 8);
    // Source corners are inclusive and are first held inside the 10x8 image without moving the
    // target. A negative position then cuts from the source: at (-1, -2) the part from (2, 1) to
    // (4, 5) starts at (3, 3) and fills 2 by 3 pixels. At x -3 the start column becomes 5, past
    // the last column 4, so nothing is drawn.
    struct Case {
        const char *name;
        S32 x, y, srcLeft, srcTop, srcRight, srcBottom;
        bool draws;
        Box shown;
        U32 col0, row0;
    } cases[] = {
        {"inside", 20, 30, 2, 1, 4, 3, true, {20, 30, 22, 32}, 2, 1},
        {"source held inside the image", 20, 30, -5, -5, 99, 99, true, {20, 30, 29, 37}, 0, 0},
        {"negative position shifts the source", -1, -2, 2, 1, 4, 5, true, {0, 0, 1, 2}, 3, 3},
        {"shifted past its last column", -3, 0, 2, 1, 4, 3, false, {}, 0, 0},
        {"inverted columns", 0, 0, 4, 1, 2, 3, false, {}, 0, 0},
        {"inverted rows", 5, 5, 1, 4, 2, 3, false, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one element id, so without this the box and dirty rectangles of a case that
        // draws would still be there for the cases that expect none.
        Reset();
        outimageareaEle(kId, c.x, c.y, image.data(), c.srcLeft, c.srcTop, c.srcRight, c.srcBottom, 100,
                        ALPHA_OVERWRITE, LAYER1);
        Box box;
        if (c.draws) {
            EXPECT_TRUE(Shows(1, 0x0000, c.shown, c.col0, c.row0));
            ASSERT_TRUE(ElementBox(kId, &box));
            EXPECT_EQ(box, c.shown);
        } else {
            EXPECT_TRUE(PixelsNot(1, 0).empty());
            EXPECT_TRUE(DirtyRects().empty());
            EXPECT_FALSE(ElementBox(kId, &box));
        }
    }
}

TEST(OutimagerotateExEle, AngleZeroIsAPlainBlit)
{
    const TestImage image = MakeImage(9, 5);
    Reset();
    outimageExEle(kId, 30, 40, image.data(), 100, ALPHA_OVERWRITE, LAYER2);
    // The plain blit serves as the reference. No pattern value in this 9x5 image equals the 0xFFFF
    // background, so the set holds all 45 drawn positions.
    const Points plain = PixelsNot(2, 0xFFFF);
    std::vector<U16> plainPixels;
    for (const Point &p : plain)
        plainPixels.push_back(Pixel(2, p.first, p.second));

    // Full turns in either direction must reduce to angle 0. Positions are compared first and
    // colours second, since equal sets alone would not show swapped pixels.
    for (S32 angle : {0, 360, -360, 720}) {
        SCOPED_TRACE(angle);
        Reset();
        const S32 pivot[2] = {0, 0}, dest[2] = {30, 40};
        GFX_RECT_T out{};
        outimagerotateExEle(kId, pivot, image.data(), angle, dest, &out, ALPHA_OVERWRITE, LAYER2);
        EXPECT_EQ(PixelsNot(2, 0xFFFF), plain);
        std::vector<U16> pixels;
        for (const Point &p : plain)
            pixels.push_back(Pixel(2, p.first, p.second));
        EXPECT_EQ(pixels, plainPixels);
        EXPECT_EQ(BoxOf(out), (Box{30, 40, 38, 44}));
        EXPECT_EQ(DirtyRects(), (std::vector<Box>{{30, 40, 38, 44}}));
    }
}

TEST(OutimagerotateExEle, QuarterTurnsClockwise)
{
    const TestImage image = MakeImage(4, 3);
    // 90: image (col, row) -> layer (50 - row, 50 + col)
    for (S32 angle : {90, 450, -270}) {
        SCOPED_TRACE(angle);
        Reset();
        const S32 pivot[2] = {0, 0}, dest[2] = {50, 50};
        GFX_RECT_T out{};
        outimagerotateExEle(kId, pivot, image.data(), angle, dest, &out, ALPHA_OVERWRITE, LAYER1);
        // A quarter turn swaps the sides: the 3 rows spread left over x 48 to 50 and the 4 columns
        // run down over y 50 to 53.
        EXPECT_EQ(BoxOf(out), (Box{48, 50, 50, 53}));
        Points expect;
        for (U32 row = 0; row < 3; ++row)
            for (U32 col = 0; col < 4; ++col) {
                const S32 x = 50 - static_cast<S32>(row), y = 50 + static_cast<S32>(col);
                expect.insert({x, y});
                EXPECT_EQ(Pixel(1, x, y), Pattern(col, row)) << col << "," << row;
            }
        // Comparing the whole set proves there are no holes in the turned image and no pixels
        // outside it.
        EXPECT_EQ(PixelsNot(1, 0), expect);
        // the pixel right of the pivot lands below it
        EXPECT_EQ(Pixel(1, 50, 51), Pattern(1, 0));
    }
    // 180 about the image centre (1, 1) placed at (10, 10)
    Reset();
    // Half a turn sends image pixel (col, row) to (11 - col, 11 - row), so column 0 lands at x 11
    // and column 3 at x 8. The null rectangle in this call shows that the output box is optional.
    const S32 pivot[2] = {1, 1}, dest[2] = {10, 10};
    outimagerotateExEle(kId, pivot, image.data(), 180, dest, nullptr, ALPHA_OVERWRITE, LAYER1);
    for (U32 row = 0; row < 3; ++row)
        for (U32 col = 0; col < 4; ++col)
            EXPECT_EQ(Pixel(1, 10 - (static_cast<S32>(col) - 1), 10 - (static_cast<S32>(row) - 1)), Pattern(col, row));
}

TEST(OutimagerotateExEle, KeyClipAndUnusableImages)
{
    TestImage image = MakeImage(4, 3);
    // Only the top left pixel is the key. The first blit clips it away, so all four visible pixels
    // are expected to be drawn; the later ones at (5, 5) show it.
    image.pixels()[0] = 0xFFFF;
    const S32 pivot[2] = {0, 0};

    Reset(320, 240, 0x0000, 0x3333);
    // With the pivot at (-2, -1), two columns and one row fall off the layer, leaving columns 2 to
    // 3 and rows 1 to 2 in the box {0, 0, 1, 1}.
    const S32 dest[2] = {-2, -1};
    GFX_RECT_T out{};
    outimagerotateExEle(kId, pivot, image.data(), 0, dest, &out, ALPHA_INVARIANT, LAYER2);
    EXPECT_EQ(BoxOf(out), (Box{0, 0, 1, 1}));
    EXPECT_EQ(PixelsNot(2, 0x3333), Rects({{0, 0, 1, 1}}));
    EXPECT_EQ(Pixel(2, 0, 0), Pattern(2, 1));

    const S32 origin[2] = {5, 5};
    Reset(320, 240, 0x0000, 0x3333);
    outimagerotateExEle(kId, pivot, image.data(), 0, origin, nullptr, ALPHA_INVARIANT, LAYER2);
    EXPECT_EQ(Pixel(2, 5, 5), 0x3333);  // the key is skipped
    // Drawn over the previous result without a Reset: the pixel still holds the background 0x3333,
    // so the change to 0xFFFF comes from ALPHA_OVERWRITE storing the key.
    outimagerotateExEle(kId, pivot, image.data(), 0, origin, nullptr, ALPHA_OVERWRITE, LAYER2);
    EXPECT_EQ(Pixel(2, 5, 5), 0xFFFF);

    const TestImage layered = MakeImage(4, 3, 2);
    const TestImage empty = MakeImage(0, 3);
    // The cast gives all three list elements the type const void *, which the braced list needs to
    // deduce a single type.
    for (const void *bad : {static_cast<const void *>(nullptr), layered.data(), empty.data()}) {
        Reset();
        // Recognisable values show that the output rectangle is left unwritten when the image is
        // refused, so a caller must not take it for an empty box.
        GFX_RECT_T untouched{1, 2, 3, 4};
        outimagerotateExEle(kId, pivot, bad, 30, origin, &untouched, ALPHA_OVERWRITE, LAYER1);
        EXPECT_EQ(BoxOf(untouched), (Box{1, 2, 3, 4}));
        EXPECT_TRUE(PixelsNot(1, 0).empty());
        EXPECT_TRUE(DirtyRects().empty());
    }
}

}  // namespace
