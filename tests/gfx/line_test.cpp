// Lines, horizontal and vertical lines and outlines: pixel-exact results of
// the clamp rules, widths, styles and the marked boxes.
#include <gtest/gtest.h>

#include "gfxdraw_fixture.h"
#include "hline.h"
#include "line.h"
#include "rectangl.h"
#include "vline.h"

using namespace gfxdraw_test;

namespace {

constexpr U32 kId = 7;
// The ink must differ from 0 and 0xFFFF, the background values that PixelsNot leaves out in these
// tests; otherwise a drawn pixel would count as untouched.
constexpr U16 kInk = 0x1234;

// Points drawn by a THICK x-major line along the given centre pixels.
Points Widened(const Points &centre, int half, bool xMajor)
{
    // Each centre grows across the minor axis into 2 * half + 1 pixels: with half 1 and xMajor
    // set, (2, 2) gives (2, 1), (2, 2) and (2, 3). Nothing is added along the line beyond its end
    // points.
    Points out;
    for (const Point &p : centre)
        for (int i = -half; i <= half; ++i)
            out.insert(xMajor ? Point{p.first, p.second + i} : Point{p.first + i, p.second});
    return out;
}

// The end points are the raw arguments, before clamping. The pixels are the exact set expected on
// layer 2, while the box holds inclusive left, top, right and bottom edges and may be larger than
// what is drawn.
struct LineCase {
    const char *name;
    S32 x1, y1, x2, y2;
    THICKNESS_T thickness;
    LINESTYLE_T style;
    Points pixels;
    Box box;
};

// The minor coordinate goes to the nearest pixel, with halves going up. In "worked 3x2", x = 1
// gives 2/3 and x = 2 gives 4/3, so both land on row 1; in "worked 4x1", x = 2 gives exactly 1/2
// and lands on row 1. Each case is also drawn reversed, so a tie has to fall on the same pixel
// from either end.
std::vector<LineCase> LineCases()
{
    // A half width h (1 for THICK, 2 for VERY_THICK) keeps end points at least h inside the layer:
    // -5..400 becomes 2..317. The box then grows by h on every side, the ends included: THICK (0,
    // 0)-(6, 0) is clamped to (1, 1)-(6, 1) and gets the box {0, 0, 7, 2}. Dots sit on even layer
    // columns, so 2..7 leaves 2, 4 and 6. Equal end points after the clamp give one pixel, but the
    // box keeps the full width.
    return {
        {"worked 3x2", 0, 0, 3, 2, NORMAL, SOLID, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}, {0, 0, 3, 2}},
        {"worked 4x1", 0, 0, 4, 1, NORMAL, SOLID, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}, {0, 0, 4, 1}},
        {"worked 2x7", 0, 0, 2, 7, NORMAL, SOLID,
         {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}}, {0, 0, 2, 7}},
        {"worked anti-diagonal", 5, 0, 0, 5, NORMAL, SOLID,
         {{5, 0}, {4, 1}, {3, 2}, {2, 3}, {1, 4}, {0, 5}}, {0, 0, 5, 5}},
        {"diagonal", 0, 0, 3, 3, NOCHANGE, SOLID, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {0, 0, 3, 3}},
        {"dotted", 0, 0, 10, 3, NORMAL, DOTTED,
         {{0, 0}, {2, 1}, {4, 1}, {6, 2}, {8, 2}, {10, 3}}, {0, 0, 10, 3}},
        {"thick clamped off the top", 0, 0, 6, 0, THICK, SOLID, Rects({{1, 0, 6, 2}}), {0, 0, 7, 2}},
        {"thick sloped", 2, 2, 9, 4, THICK, SOLID,
         Widened({{2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 4}, {9, 4}}, 1, true), {1, 1, 10, 5}},
        {"thick y-major widens across x", 10, 10, 11, 14, THICK, SOLID,
         Widened({{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}}, 1, false), {9, 9, 12, 15}},
        {"very thick clamped at both ends", -5, 0, 400, 0, VERY_THICK, SOLID, Rects({{2, 0, 317, 4}}),
         {0, 0, 319, 4}},
        {"very thick dotted", 2, 2, 7, 2, VERY_THICK, DOTTED, Rects({{2, 0, 2, 4}, {4, 0, 4, 4}, {6, 0, 6, 4}}),
         {0, 0, 9, 4}},
        {"thick single pixel after clamp", 0, 0, 0, 1, THICK, SOLID, {{1, 1}}, {0, 0, 2, 2}},
        {"very thick equal end points", 50, 60, 50, 60, VERY_THICK, DOTTED, {{50, 60}}, {48, 58, 52, 62}},
        {"unknown thickness and style are one pixel, solid", 0, 0, 3, 0, static_cast<THICKNESS_T>(2),
         static_cast<LINESTYLE_T>(7), Rects({{0, 0, 3, 0}}), {0, 0, 3, 0}},
        {"clamped into the key-bar rows", 319, 470, 2000, 2000, NORMAL, SOLID, Rects({{319, 470, 319, 479}}),
         {319, 470, 319, 479}},
    };
}

TEST(LineExEle, DrawsTheCasePixelsAndBoxInBothOrders)
{
    for (const LineCase &c : LineCases()) {
        for (int reversed = 0; reversed < 2; ++reversed) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? " (reversed)" : ""));
            // Without a reset, pixels and the element's box from the first order would still be
            // there when the second order is checked.
            Reset();
            if (reversed)
                lineExEle(kId, c.x2, c.y2, c.x1, c.y1, c.thickness, c.style, kInk, 100, LAYER2);
            else
                lineExEle(kId, c.x1, c.y1, c.x2, c.y2, c.thickness, c.style, kInk, 100, LAYER2);
            EXPECT_EQ(PixelsNot(2, 0xFFFF), c.pixels);
            Box box;
            ASSERT_TRUE(ElementBox(kId, &box));
            EXPECT_EQ(box, c.box);
        }
    }
}

TEST(LineExEle, EndPointsAreClampedNotClipped)
{
    Reset();
    // Clamping moves (-20, 0) to (0, 0) and so changes the slope. Clipping would keep the slope
    // and enter the screen at x = 0 on row 5, since 20 * 10 / 40 = 5. The 21 pixels are one for
    // each column 0..20.
    lineEx(-20, 0, 20, 10, NORMAL, SOLID, kInk, 100, LAYER1);
    const Points clamped = PixelsNot(1, 0);
    Reset();
    lineEx(0, 0, 20, 10, NORMAL, SOLID, kInk, 100, LAYER1);
    EXPECT_EQ(clamped, PixelsNot(1, 0));
    EXPECT_EQ(clamped.count({0, 0}), 1u);
    EXPECT_EQ(clamped.size(), 21u);
}

TEST(LineExEle, OpacityZeroMarksButDrawsNothing)
{
    Reset();
    lineExEle(kId, 4, 5, 40, 30, THICK, SOLID, kInk, 0, LAYER2);
    EXPECT_TRUE(PixelsNot(2, 0xFFFF).empty());
    // THICK widens the end points by one on each side, so (4, 5)-(40, 30) is marked as {3, 4, 41,
    // 31}, both as the dirty rectangle and as the element's box.
    EXPECT_EQ(DirtyRects(), (std::vector<Box>{{3, 4, 41, 31}}));
    Box box;
    ASSERT_TRUE(ElementBox(kId, &box));
    EXPECT_EQ(box, (Box{3, 4, 41, 31}));
}

TEST(LineExEle, LineExTracksNoElement)
{
    Reset();
    lineEx(4, 5, 40, 30, NORMAL, SOLID, kInk, 100, LAYER2);
    Box box;
    // Without an element id only the dirty rectangle is recorded; nothing may be stored under
    // ELEMENTID_INVALID.
    EXPECT_FALSE(ElementBox(ELEMENTID_INVALID, &box));
    EXPECT_EQ(DirtyRects(), (std::vector<Box>{{4, 5, 40, 30}}));
}

TEST(LineExEle, SinglePixelBlendsWithTheBackLayerUnderATransparentPixel)
{
    Reset(320, 240, 0x001F, 0xFFFF);
    lineEx(8, 9, 8, 9, VERY_THICK, SOLID, 0xF800, 50, LAYER2);
    EXPECT_EQ(PixelsNot(2, 0xFFFF), (Points{{8, 9}}));
    // On layer 2, 0xFFFF counts as transparent, so the ink blends with layer 1 instead of with
    // white. At 50 %, red 31 and blue 31 each become 15, rounded down: 0x7800 | 0x000F = 0x780F.
    // Layer 1 itself must stay unchanged.
    EXPECT_EQ(Pixel(2, 8, 9), 0x780F);
    EXPECT_EQ(Pixel(1, 8, 9), 0x001F);
}

TEST(LineExEle, BlendedThickLineWritesEachPixelOnce)
{
    // Blending twice would darken the pixel further than one 50 % step.
    Reset(320, 240, 0xF800, 0xFFFF);
    // One 50 % step towards black takes red from 31 to 15, which is 0x7800. A second blend of the
    // same pixel would take it to 7, or 0x3800.
    lineEx(10, 10, 60, 33, VERY_THICK, SOLID, 0x0000, 50, LAYER1);
    for (const Point &p : PixelsNot(1, 0xF800))
        ASSERT_EQ(Pixel(1, p.first, p.second), 0x7800) << p.first << "," << p.second;
}

TEST(HlineExEle, ClampsWidensAndDots)
{
    // Here only the row is kept clear of the edge by the half width: row 10000 becomes 478 for
    // THICK, covering 477..479, while the columns may run the full 0..319. The box is not widened
    // at the ends either. Unlike lineEx, equal columns still draw the whole cross-section.
    struct Case {
        const char *name;
        S32 x1, y, x2;
        THICKNESS_T thickness;
        LINESTYLE_T style;
        Points pixels;
        Box box;
    } cases[] = {
        {"very thick reversed at the top", 9, 0, 2, VERY_THICK, SOLID, Rects({{2, 0, 9, 4}}), {2, 0, 9, 4}},
        {"dotted keeps even layer columns", 3, 0, 9, NORMAL, DOTTED, {{4, 0}, {6, 0}, {8, 0}}, {3, 0, 9, 0}},
        {"single column is a whole cross-section", 5, 5, 5, THICK, SOLID, Rects({{5, 4, 5, 6}}), {5, 4, 5, 6}},
        {"thick at the last row", -50, 10000, 1000, THICK, SOLID, Rects({{0, 477, 319, 479}}),
         {0, 477, 319, 479}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        hlineExEle(kId, c.x1, c.y, c.x2, c.thickness, c.style, kInk, 100, LAYER2);
        EXPECT_EQ(PixelsNot(2, 0xFFFF), c.pixels);
        Box box;
        ASSERT_TRUE(ElementBox(kId, &box));
        EXPECT_EQ(box, c.box);
    }
}

TEST(VlineExEle, ClampsWidensAndDots)
{
    // The same rules with the axes swapped: x = 500 becomes 317 for VERY_THICK and covers
    // 315..319, while rows are limited to 0..479. Dots keep even rows across the full width, so
    // 2..9 draws rows 2, 4, 6 and 8, yet the box still reaches row 9.
    struct Case {
        const char *name;
        S32 x, y1, y2;
        THICKNESS_T thickness;
        LINESTYLE_T style;
        Points pixels;
        Box box;
    } cases[] = {
        {"thick dotted at the left edge", 0, 9, 2, THICK, DOTTED,
         Rects({{0, 2, 2, 2}, {0, 4, 2, 4}, {0, 6, 2, 6}, {0, 8, 2, 8}}), {0, 2, 2, 9}},
        {"very thick at the right edge", 500, -3, 3, VERY_THICK, SOLID, Rects({{315, 0, 319, 3}}),
         {315, 0, 319, 3}},
        {"one pixel into the key-bar rows", 7, 470, 900, NORMAL, SOLID, Rects({{7, 470, 7, 479}}),
         {7, 470, 7, 479}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        vlineExEle(kId, c.x, c.y1, c.y2, c.thickness, c.style, kInk, 100, LAYER2);
        EXPECT_EQ(PixelsNot(2, 0xFFFF), c.pixels);
        Box box;
        ASSERT_TRUE(ElementBox(kId, &box));
        EXPECT_EQ(box, c.box);
    }
}

TEST(HlineVline, OpacityZeroMarksOnly)
{
    Reset();
    hlineExEle(kId, 1, 20, 30, THICK, SOLID, kInk, 0, LAYER1);
    vlineExEle(kId, 40, 1, 30, NORMAL, SOLID, kInk, 0, LAYER1);
    EXPECT_TRUE(PixelsNot(1, 0).empty());
    Box box;
    ASSERT_TRUE(ElementBox(kId, &box));
    // Calls with the same id add up to one box: the horizontal line gives {1, 19, 30, 21}, the
    // vertical one {40, 1, 40, 30}, and their union is {1, 1, 40, 30}.
    EXPECT_EQ(box, (Box{1, 1, 40, 30}));
}

TEST(RectangleExEle, OutlinesInEachWidthAndStyle)
{
    Points veryThickCorners;  // six pixels at each outer corner stay unset
    for (S32 cx : {3, 9})
        for (S32 cy : {2, 7}) {
            // The signs point away from the rectangle. For corner (3, 2) this yields columns 1..2
            // and rows 0..2, which the widened side does not reach because it starts at row 3.
            const S32 sx = cx == 3 ? -1 : 1, sy = cy == 2 ? -1 : 1;
            for (S32 i = 1; i <= 2; ++i)
                for (S32 j = 0; j <= 2; ++j)
                    veryThickCorners.insert({cx + sx * i, cy + sy * j});
        }
    // The horizontal lines keep their columns 3..9 and widen only in rows. The sides run from y1 +
    // 1 to y2 - 1, rows 3..6, and widen only in columns.
    Points veryThick = Rects({{3, 0, 9, 4}, {3, 5, 9, 9}, {1, 3, 5, 6}, {7, 3, 11, 6}});
    // This checks the expected set itself, before it is compared with any drawing.
    for (const Point &p : veryThickCorners)
        ASSERT_EQ(veryThick.count(p), 0u);

    struct Case {
        const char *name;
        THICKNESS_T thickness;
        LINESTYLE_T style;
        Points pixels;
        Box box;
    } cases[] = {
        {"normal", NORMAL, SOLID, Rects({{3, 2, 9, 2}, {3, 7, 9, 7}, {3, 3, 3, 6}, {9, 3, 9, 6}}), {3, 2, 9, 7}},
        {"thick", THICK, SOLID, Rects({{3, 1, 9, 3}, {3, 6, 9, 8}, {2, 3, 4, 6}, {8, 3, 10, 6}}), {2, 1, 10, 8}},
        {"very thick", VERY_THICK, SOLID, veryThick, {1, 0, 11, 9}},
        {"dotted", NORMAL, DOTTED, {{4, 2}, {6, 2}, {8, 2}, {4, 7}, {6, 7}, {8, 7}, {3, 4}, {3, 6}, {9, 4}, {9, 6}},
         {3, 2, 9, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        rectangleExEle(kId, 3, 2, 9, 7, c.thickness, c.style, kInk, 100, LAYER2);
        EXPECT_EQ(PixelsNot(2, 0xFFFF), c.pixels);
        Box box;
        ASSERT_TRUE(ElementBox(kId, &box));
        EXPECT_EQ(box, c.box);
    }
}

TEST(RectangleExEle, InvertedRowsRunTheSidesOnePastBothLines)
{
    Reset();
    // The sides run from y1 + 1 to y2 - 1, here 8 to 1, and the vertical line accepts them in
    // either order. They therefore cover rows 1..8, one beyond each horizontal line.
    rectangleEx(3, 7, 9, 2, NORMAL, SOLID, kInk, 100, LAYER1);
    EXPECT_EQ(PixelsNot(1, 0), Rects({{3, 2, 9, 2}, {3, 7, 9, 7}, {3, 1, 3, 8}, {9, 1, 9, 8}}));
}

TEST(RectangleExEle, OpacityZeroMarksTheUnionOfItsLines)
{
    Reset();
    rectangleExEle(kId, 3, 2, 9, 7, THICK, SOLID, kInk, 0, LAYER2);
    EXPECT_TRUE(PixelsNot(2, 0xFFFF).empty());
    Box box;
    ASSERT_TRUE(ElementBox(kId, &box));
    // The horizontal lines mark {3, 1, 9, 8} between them and the sides reach columns 2..10, which
    // together gives {2, 1, 10, 8}.
    EXPECT_EQ(box, (Box{2, 1, 10, 8}));
}

}  // namespace
