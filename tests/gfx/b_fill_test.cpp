// Block clear and block fill, and the plain opaque primitives: clamp rules,
// opacity and what they mark.
#include <climits>

#include <gtest/gtest.h>

#include "b_fill.h"
#include "gfxdraw_fixture.h"
#include "lcd_graphics.h"

using namespace gfxdraw_test;

namespace {

constexpr U32 kId = 11;
// Differs from every fill colour these tests reset a layer to (0x0000, 0xFFFF, 0x1111), so each
// pixel painted opaque in it shows up in PixelsNot.
constexpr U16 kInk = 0x4321;

// Corners as the caller passes them, unordered and possibly off the layer, with the exact pixels
// to expect and the box to be recorded for the element.
struct BlockCase {
    const char *name;
    S32 x1, y1, x2, y2;
    Points pixels;
    Box box;
};

// Each corner is clamped by itself; the block is not intersected with the layer. A block wholly
// outside therefore still paints an edge: x 400..400 becomes 319..319, a one-pixel column.
TEST(BlockclearExEle, ClampsEachCornerIntoTheLayer)
{
    const BlockCase cases[] = {
        {"corners in any order", 5, 4, 2, 1, Rects({{2, 1, 5, 4}}), {2, 1, 5, 4}},
        {"wholly right becomes the last column", 400, 10, 400, 20, Rects({{319, 10, 319, 20}}), {319, 10, 319, 20}},
        {"wholly above becomes the first row", 10, -9, 12, -1, Rects({{10, 0, 12, 0}}), {10, 0, 12, 0}},
        {"the whole layer, key-bar rows included", INT_MIN, INT_MIN, INT_MAX, INT_MAX, Rects({{0, 0, 319, 479}}),
         {0, 0, 319, 479}},
        {"one pixel", 7, 7, 7, 7, {{7, 7}}, {7, 7, 7, 7}},
    };
    for (const BlockCase &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        blockclearExEle(kId, c.x1, c.y1, c.x2, c.y2, kInk, LAYER1);
        EXPECT_EQ(PixelsNot(1, 0), c.pixels);
        Box box;
        ASSERT_TRUE(ElementBox(kId, &box));
        EXPECT_EQ(box, c.box);
    }
}

TEST(BlockclearExEle, MarksOnlyTheScreenRowsDirty)
{
    Reset();
    // Two limits apply in turn: the layer ends at row 479, so 1000 is cut to that for painting,
    // while the dirty rectangle stops at the last screen row, 239.
    blockclearEx(-4, 100, 30, 1000, kInk, LAYER2);
    EXPECT_EQ(DirtyRects(), (std::vector<Box>{{0, 100, 30, 239}}));
    Reset();
    blockclearEx(0, 240, 319, 479, kInk, LAYER2);
    EXPECT_EQ(PixelsNot(2, 0xFFFF), Rects({{0, 240, 319, 479}}));
    EXPECT_TRUE(DirtyRects().empty());
}

TEST(BlockclearExEle, KeyColourMakesTheFrontLayerTransparent)
{
    // The front layer starts as 0x1111 because the default 0xFFFF would hide a fill in the key
    // colour.
    Reset(320, 240, 0x0000, 0x1111);
    blockclearEx(1, 1, 2, 2, 0xFFFF, LAYER2);
    EXPECT_EQ(Pixel(2, 1, 1), 0xFFFF);
    EXPECT_EQ(PixelsNot(2, 0x1111), Rects({{1, 1, 2, 2}}));
}

TEST(BlockclearRectEle, TakesTheRectangleAsItComes)
{
    Reset();
    // Left 10 exceeds right 5. blockclearEx would swap such corners, but the rectangle form keeps
    // their order and so paints and marks nothing.
    const GFX_RECT_T inverted{10, 10, 5, 20};
    blockclearRectEle(kId, &inverted, kInk, LAYER1);
    EXPECT_TRUE(PixelsNot(1, 0).empty());
    EXPECT_TRUE(DirtyRects().empty());
    EXPECT_EQ(BoxOf(inverted), (Box{10, 10, 5, 20}));

    const GFX_RECT_T outside{-3, 470, 2, 999};
    blockclearRectEle(kId, &outside, kInk, LAYER1);
    EXPECT_EQ(PixelsNot(1, 0), Rects({{0, 470, 2, 479}}));
    EXPECT_EQ(BoxOf(outside), (Box{-3, 470, 2, 999}));
    // A null rectangle only has to be survived; no expectation follows.
    blockclearRectEle(kId, nullptr, kInk, LAYER1);
}

// Expected values follow from alpha and a truncating shift by 8. At 50 % alpha is 127: red gives
// 31 * 127 >> 8 = 15, hence 0x7800, and blue beneath keeps 31 * 128 >> 8 = 15, hence 0x780F. At 2
// % alpha is 5, and only green survives: 63 * 5 >> 8 = 1, hence 0x0020.
TEST(BlockfillExEle, OpacityRule)
{
    struct Case {
        const char *name;
        U32 opacity;
        int layer;
        U16 back, front, colour;
        U16 expectBack, expectFront;
    } cases[] = {
        {"50 % red over black, layer 1", 50, 1, 0x0000, 0xFFFF, 0xF800, 0x7800, 0xFFFF},
        {"50 % red over transparent on layer 2 takes the blue layer 1 under it", 50, 2, 0x001F, 0xFFFF, 0xF800,
         0x001F, 0x780F},
        {"50 % red over an opaque layer-2 pixel ignores layer 1", 50, 2, 0x001F, 0x0000, 0xF800, 0x001F, 0x7800},
        {"99 % white over white stays below white", 99, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xF7DE, 0xFFFF},
        {"1 %", 1, 1, 0x0000, 0xFFFF, 0xFFFF, 0x0000, 0xFFFF},
        {"2 %: alpha 5", 2, 1, 0x0000, 0xFFFF, 0xFFFF, 0x0020, 0xFFFF},
        {"100 % is opaque", 100, 2, 0x001F, 0x0000, 0xFFFF, 0x001F, 0xFFFF},
        {"250 % is opaque", 250, 1, 0x001F, 0x0000, 0xF800, 0xF800, 0x0000},
        {"blended key colour is plain white", 50, 1, 0x0000, 0xFFFF, 0xFFFF, 0x7BEF, 0xFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset(320, 240, c.back, c.front);
        blockfillEx(3, 4, 5, 6, c.colour, c.opacity, c.layer == 1 ? LAYER1 : LAYER2);
        for (S32 y = 4; y <= 6; ++y)
            for (S32 x = 3; x <= 5; ++x) {
                ASSERT_EQ(Pixel(1, x, y), c.expectBack);
                ASSERT_EQ(Pixel(2, x, y), c.expectFront);
            }
        // The block has 3 x 3 = 9 pixels, counted only on a layer whose value should change, so a
        // stray write elsewhere breaks the sum. The 1 % case expects 0 changed pixels, yet its
        // block must still be marked dirty.
        EXPECT_EQ(PixelsNot(1, c.back).size() + PixelsNot(2, c.front).size(),
                  (c.expectBack != c.back ? 9u : 0u) + (c.expectFront != c.front ? 9u : 0u));
        EXPECT_EQ(DirtyRects(), (std::vector<Box>{{3, 4, 5, 6}}));
    }
}

TEST(BlockfillExEle, OpacityZeroDrawsAndMarksNothing)
{
    Reset();
    blockfillExEle(kId, 9, 9, 2, 2, kInk, 0, LAYER1);
    const GFX_RECT_T r{2, 2, 9, 9};
    blockfillRectEle(kId, &r, kInk, 0, LAYER2);
    EXPECT_TRUE(PixelsNot(1, 0).empty());
    EXPECT_TRUE(PixelsNot(2, 0xFFFF).empty());
    EXPECT_TRUE(DirtyRects().empty());
    // With opacity 0 the element gets no box either, as if the calls had not been made.
    Box box;
    EXPECT_FALSE(ElementBox(kId, &box));
}

TEST(BlockfillExEle, ClampsLikeBlockclear)
{
    Reset();
    blockfillExEle(kId, 400, 30, 500, -30, kInk, 40, LAYER1);
    EXPECT_EQ(PixelsNot(1, 0), Rects({{319, 0, 319, 30}}));
    Box box;
    ASSERT_TRUE(ElementBox(kId, &box));
    EXPECT_EQ(box, (Box{319, 0, 319, 30}));
}

// The far edge is origin + size - 1, taken after the origin is clamped: x -5 with width 10 covers
// 0..9, not 0..4.
TEST(Drawrectangle, OriginAndSize)
{
    struct Case {
        const char *name;
        S32 x, y, width, height;
        Points pixels;
        Box box;
    } cases[] = {
        {"full width", 0, 0, 320, 10, Rects({{0, 0, 319, 9}}), {0, 0, 319, 9}},
        {"small", 2, 1, 4, 3, Rects({{2, 1, 5, 3}}), {2, 1, 5, 3}},
        {"negative origin counts as 0", -5, -1, 10, 2, Rects({{0, 0, 9, 1}}), {0, 0, 9, 1}},
        {"cut at the layer's corner", 300, 470, 100, 100, Rects({{300, 470, 319, 479}}), {300, 470, 319, 479}},
        {"origin past the layer is held at its last pixel", 9999, 9999, 5, 5, {{319, 479}}, {319, 479, 319, 479}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        drawrectangleEle(kId, c.x, c.y, c.width, c.height, kInk, LAYER2);
        EXPECT_EQ(PixelsNot(2, 0xFFFF), c.pixels);
        Box box;
        ASSERT_TRUE(ElementBox(kId, &box));
        EXPECT_EQ(box, c.box);
    }
    Reset();
    // A zero or negative size draws nothing, unlike an origin off the layer, which still leaves a
    // pixel.
    drawrectangleEle(kId, 5, 5, 0, 7, kInk, LAYER2);
    drawrectangleEle(kId, 5, 5, -3, 7, kInk, LAYER2);
    EXPECT_TRUE(PixelsNot(2, 0xFFFF).empty());
    EXPECT_TRUE(DirtyRects().empty());
}

TEST(DrawWindow, FrameAroundATransparentInside)
{
    Reset(320, 240, 0x0000, 0x1111);
    // The block spans 2..11 by 1..8, and a border of 3 leaves 5..8 by 4..5 inside. The scan runs a
    // little past the block to catch a frame that is too large.
    draw_windowEle(kId, 2, 1, 10, 8, 3, kInk, LAYER2);
    for (S32 y = 0; y < 12; ++y)
        for (S32 x = 0; x < 14; ++x) {
            const bool inside = x >= 5 && x <= 8 && y >= 4 && y <= 5;
            const bool block = x >= 2 && x <= 11 && y >= 1 && y <= 8;
            ASSERT_EQ(Pixel(2, x, y), inside ? 0xFFFF : (block ? kInk : 0x1111)) << x << "," << y;
        }
    Box box;
    ASSERT_TRUE(ElementBox(kId, &box));
    EXPECT_EQ(box, (Box{2, 1, 11, 8}));

    Reset(320, 240, 0x0000, 0x1111);
    // Borders of 5 on both sides use up the width of 10, so no inside remains and the window is
    // solid.
    draw_windowEle(kId, 2, 1, 10, 8, 5, kInk, LAYER2);
    EXPECT_EQ(PixelsNot(2, 0x1111), Rects({{2, 1, 11, 8}}));
    EXPECT_EQ(Pixel(2, 7, 5), kInk);

    Reset();
    draw_windowEle(kId, 0, 0, 4, 4, 1, kInk, LAYER1);
    EXPECT_EQ(Pixel(1, 1, 1), 0xFFFF);  // the inside of a back-layer window is white
}

TEST(DrawLineHorizontalVertical, ClampAndOrder)
{
    Reset();
    // The two ends come first, then the fixed coordinate: 400 and -7 become columns 0..319 on row
    // 2. The vertical line likewise runs over rows 470..479, with column -4 held at 0.
    draw_line_horizontalEle(kId, 400, -7, 2, kInk, LAYER1);
    draw_line_verticalEle(kId, 1000, 470, -4, kInk, LAYER1);
    EXPECT_EQ(PixelsNot(1, 0), Rects({{0, 2, 319, 2}, {0, 470, 0, 479}}));
    Box box;
    ASSERT_TRUE(ElementBox(kId, &box));
    // Both lines were drawn under the same id, so the box is the union of the two.
    EXPECT_EQ(box, (Box{0, 2, 319, 479}));
}

}  // namespace
