// Anti-aliased polygons, outlines and lines and the vertex transforms:
// the worked rectangle pixel for pixel, the rotations, the marked boxes and
// what bad vertices, angles and counts do.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "antialias.h"
#include "gfxdraw_fixture.h"
#include "vertex.h"

using namespace gfxdraw_test;

namespace {

constexpr U32 kId = 9;
constexpr U16 kInk = 0xF81F;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each channel C - floor((C - B) / 2): the colour blended half with B.
U16 Half(U16 c, U16 b)
{
    auto ch = [](int cv, int bv) { return cv - static_cast<int>(std::floor((cv - bv) / 2.0)); };
    const int r = ch(c >> 11, b >> 11), g = ch((c >> 5) & 0x3F, (b >> 5) & 0x3F), bl = ch(c & 0x1F, b & 0x1F);
    return static_cast<U16>((r << 11) | (g << 5) | bl);
}

// Layer 1 gets a pattern, so that a pixel copied from it or blended with it
// shows where it came from; layer 2 is transparent.
void PatternBack()
{
    for (S32 y = 0; y < 480; ++y)
        for (S32 x = 0; x < 320; ++x)
            Pixel(1, x, y) = static_cast<U16>((x * 37 + y * 101) & 0xFFFF) | 0x0821;
}

std::vector<U16> Snapshot(int layer)
{
    std::vector<U16> out;
    for (S32 y = 0; y < 480; ++y)
        for (S32 x = 0; x < 320; ++x)
            out.push_back(Pixel(layer, x, y));
    return out;
}

// Pixels of a layer that changed from before and lie outside every marked
// box: the dirty rectangles on the screen rows (which they are cut to), the
// element's box on every row.
Points ChangedOutsideMarks(int layer, const std::vector<U16> &before)
{
    std::vector<Box> marks = DirtyRects();
    Box element;
    if (ElementBox(kId, &element))
        marks.push_back(element);
    Points out;
    for (S32 y = 0; y < 480; ++y)
        for (S32 x = 0; x < 320; ++x) {
            if (Pixel(layer, x, y) == before[static_cast<size_t>(y) * 320 + x])
                continue;
            bool inside = false;
            for (const Box &b : marks)
                inside = inside || (x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3]);
            if (!inside)
                out.insert({x, y});
        }
    return out;
}

VERTEX_T kRect[4] = {{10.5f, 10}, {20.5f, 10}, {20.5f, 20}, {10.5f, 20}};

}  // namespace

// The worked 10.5-pixel rectangle on layer 2, opaque and at 50 %: solid or
// blended spans, half fringe beside the vertical edges, full colour above,
// copies of layer 1 below, and the box (8, 8, 24, 24).
TEST(AntiAliasFill, WorkedRectangleOpaqueAndHalf)
{
    for (U32 opacity : {100u, 50u}) {
        SCOPED_TRACE(opacity);
        Reset();
        PatternBack();
        VERTEX_T v[4] = {kRect[0], kRect[1], kRect[2], kRect[3]};
        PolyFillAAEle(kId, 4, v, kInk, opacity, LAYER2);
        for (S32 y = 8; y <= 23; ++y)
            for (S32 x = 7; x <= 23; ++x) {
                const U16 back = Pixel(1, x, y);
                U16 want = 0xFFFF;
                if (y >= 10 && y <= 20 && x >= 10 && x <= 20)
                    want = opacity >= 100 ? kInk : Half(kInk, back);
                else if (y >= 10 && y <= 20 && (x == 9 || x == 21))
                    want = Half(kInk, back);
                else if (y == 9 && x >= 10 && x <= 20)
                    want = kInk;
                else if (y == 21 && x >= 10 && x <= 20)
                    want = back;
                ASSERT_EQ(Pixel(2, x, y), want) << "at (" << x << ", " << y << ")";
            }
        EXPECT_EQ(PixelsNot(2, 0xFFFF).size(), 11u * 11u + 2u * 11u + 2u * 11u);
        EXPECT_EQ(DirtyRects(), (std::vector<Box>{{8, 8, 24, 24}}));
        Box box;
        ASSERT_TRUE(ElementBox(kId, &box));
        EXPECT_EQ(box, (Box{8, 8, 24, 24}));
    }
}

TEST(AntiAliasFill, OpacityZeroMarksOnly)
{
    Reset();
    VERTEX_T v[4] = {kRect[0], kRect[1], kRect[2], kRect[3]};
    PolyFillAAEle(kId, 4, v, kInk, 0, LAYER2);
    EXPECT_TRUE(PixelsNot(2, 0xFFFF).empty());
    EXPECT_EQ(DirtyRects(), (std::vector<Box>{{8, 8, 24, 24}}));
}

// A polygon partly above row 0 is filled below it; a single vertex sets its
// own pixel with the fringe above and below.
TEST(AntiAliasFill, PartlyAboveTheTopAndSingleVertex)
{
    Reset();
    VERTEX_T v[4] = {{30, -10}, {40, -10}, {40, 5}, {30, 5}};
    PolyFillAAEle(kId, 4, v, kInk, 100, LAYER1);
    for (S32 y = 0; y <= 5; ++y)
        EXPECT_EQ(Pixel(1, 35, y), kInk) << y;
    EXPECT_TRUE(CanariesIntact());

    Reset();
    VERTEX_T one[1] = {{50, 60}};
    PolyFillAAEle(kId, 1, one, kInk, 100, LAYER1);
    // f = 0: full colour above, the background (black) below
    EXPECT_EQ(PixelsNot(1, 0x0000), (Points{{50, 59}, {50, 60}}));
}

// A row whose edges all lie left of column 0 (or right of W - 1) is not
// drawn, also when other rows of the polygon are visible.
TEST(AntiAliasFill, RowsWhollyOffTheSidesStayEmpty)
{
    Reset();
    // a triangle leaning left: its lower rows lie wholly left of column 0
    VERTEX_T left[3] = {{5, 10}, {-40, 60}, {-60, 10}};
    PolyFillAAEle(kId, 3, left, kInk, 100, LAYER1);
    for (S32 y = 25; y <= 60; ++y)
        EXPECT_EQ(Pixel(1, 0, y), 0x0000) << "row " << y;
    EXPECT_EQ(Pixel(1, 0, 11), kInk);
    VERTEX_T right[3] = {{315, 100}, {360, 150}, {380, 100}};
    PolyFillAAEle(kId, 3, right, kInk, 100, LAYER1);
    for (S32 y = 115; y <= 150; ++y)
        EXPECT_EQ(Pixel(1, 319, y), 0x0000) << "row " << y;
    EXPECT_TRUE(CanariesIntact());
}

// Random polygons, outlines and lines at random opacities change no pixel
// outside the boxes they mark, and nothing past the drawing area.
TEST(AntiAlias, NothingChangesOutsideTheMarkedBox)
{
    std::mt19937 rng(14);
    std::uniform_real_distribution<float> coord(-60.0f, 520.0f);
    std::uniform_int_distribution<int> count(1, 7), opacity(0, 120), kind(0, 2);
    for (int round = 0; round < 300; ++round) {
        Reset();
        PatternBack();
        const LAYER_T layer = round % 2 ? LAYER1 : LAYER2;
        const std::vector<U16> before = Snapshot(layer);
        std::vector<VERTEX_T> v(static_cast<size_t>(count(rng)));
        for (VERTEX_T &p : v)
            p = {coord(rng), coord(rng)};
        const U32 op = static_cast<U32>(opacity(rng));
        const int k = kind(rng);
        if (k == 0)
            PolyFillAAEle(kId, static_cast<S32>(v.size()), v.data(), kInk, op, layer);
        else if (k == 1)
            PolyStrokeAAEle(kId, static_cast<S32>(v.size()), v.data(), kInk, op, layer);
        else
            LineAAEle(kId, static_cast<S32>(v[0].x), static_cast<S32>(v[0].y), static_cast<S32>(coord(rng)),
                      static_cast<S32>(coord(rng)), kInk, op, layer);
        ASSERT_EQ(ChangedOutsideMarks(layer, before), Points{}) << "round " << round << " kind " << k;
        ASSERT_TRUE(CanariesIntact()) << "round " << round;
    }
}

// NaN, infinite and huge vertices and counts below 1: no hang, no write past
// the layers, and a count below 1 marks nothing.
TEST(AntiAlias, BadVerticesAndCounts)
{
    const VERTEX_T bad[][3] = {
        {{kNaN, 10}, {20, kNaN}, {30, 30}},
        {{-kInf, 10}, {kInf, 20}, {30, kInf}},
        {{1e9f, -1e9f}, {-1e9f, 1e9f}, {1e9f, 1e9f}},
        {{-1e9f, -1e9f}, {1e9f, -1e9f}, {0, 1e9f}},
    };
    for (const auto &tri : bad) {
        Reset();
        VERTEX_T v[3] = {tri[0], tri[1], tri[2]};
        PolyFillAAEle(kId, 3, v, kInk, 100, LAYER1);
        PolyFillAAEle(kId, 3, v, kInk, 50, LAYER2);
        PolyStrokeAAEle(kId, 3, v, kInk, 100, LAYER2);
        VertexFillEle(kId, 3, v, kInk, 100, LAYER1);
        EXPECT_TRUE(CanariesIntact());
    }
    for (S32 n : {0, -1}) {
        Reset();
        VERTEX_T v[3] = {{10, 10}, {20, 10}, {15, 20}};
        PolyFillAAEle(kId, n, v, kInk, 100, LAYER1);
        PolyStrokeAAEle(kId, n, v, kInk, 100, LAYER1);
        VertexFillEle(kId, n, v, kInk, 100, LAYER1);
        EXPECT_TRUE(PixelsNot(1, 0x0000).empty());
        EXPECT_TRUE(DirtyRects().empty()) << n;
        Box box;
        EXPECT_FALSE(ElementBox(kId, &box));
    }
    Reset();
    LineAAEle(kId, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, kInk, 100, LAYER2);
    EXPECT_TRUE(CanariesIntact());
}

// The minor coordinate of an edge at one major coordinate, from the
// vertices' 16.16 values: start + steps x truncated gradient.
S32 MinorAt(VERTEX_T p, VERTEX_T q, bool steep, S32 major)
{
    const S64 pa = static_cast<S32>((steep ? p.y : p.x) * 65536.0f), pm = static_cast<S32>((steep ? p.x : p.y) * 65536.0f);
    const S64 qa = static_cast<S32>((steep ? q.y : q.x) * 65536.0f), qm = static_cast<S32>((steep ? q.x : q.y) * 65536.0f);
    const bool swap = qa < pa;
    const S64 a1 = swap ? qa : pa, m1 = swap ? qm : pm, a2 = swap ? pa : qa, m2 = swap ? pm : qm;
    const S64 gradient = ((m2 - m1) * 65536) / (a2 - a1);
    return static_cast<S32>((m1 + (major - (a1 >> 16)) * gradient) >> 16);
}

// Vertices far off the layer (up to the ends of the 16.16 range) keep their
// place: the visible part of an edge towards one has its slope.
TEST(AntiAlias, FarVerticesKeepTheirPlace)
{
    struct Case {
        VERTEX_T p, q;
        bool steep;
        S32 major;  // the column (row for a steep edge) looked at
    } cases[] = {
        {{0, 10}, {32000, 3210}, false, 300},
        {{-31000.5f, 100}, {310, 400}, false, 20},
        {{300, 0}, {-100, 32000}, true, 400},
        {{10, -30000}, {200, 470}, true, 250},
        {{5, 5}, {32767.9f, 1000}, false, 310},
    };
    for (const Case &c : cases) {
        Reset();
        VERTEX_T v[2] = {c.p, c.q};
        PolyStrokeAAEle(kId, 2, v, kInk, 100, LAYER1);
        const S32 m = MinorAt(c.p, c.q, c.steep, c.major);
        const S32 x = c.steep ? m : c.major, y = c.steep ? c.major : m;
        EXPECT_EQ(Pixel(1, x, y), kInk) << "(" << c.q.x << ", " << c.q.y << ") at " << x << ", " << y;
        EXPECT_TRUE(CanariesIntact());
    }
    // a fill: the span below the far edge starts on it, above it nothing
    Reset();
    VERTEX_T tri[3] = {{5, 5}, {30000, 3005}, {5, 400}};
    PolyFillAAEle(kId, 3, tri, kInk, 100, LAYER1);
    const S32 row = MinorAt(tri[0], tri[1], false, 300);
    EXPECT_EQ(Pixel(1, 300, row), kInk);
    EXPECT_EQ(Pixel(1, 300, row + 20), kInk);
    EXPECT_EQ(Pixel(1, 300, row - 2), 0x0000);
}

// Lines pixel by pixel on a patterned layer 1: the start half blended, the
// steps between, the end in full colour with the pixel before it half
// blended and the one after it restored.
TEST(AntiAliasLine, EndPoints)
{
    struct Case {
        S32 x1, y1, x2, y2;
        std::vector<std::pair<Point, int>> want;  // 0 colour, 1 half, 2 layer-1 pixel
    } cases[] = {
        // a point: above half, itself in full colour, below restored
        {40, 50, 40, 50, {{{40, 49}, 1}, {{40, 50}, 0}, {{40, 51}, 2}}},
        // two pixels side by side: the end's rules come last
        {40, 50, 41, 50, {{{40, 50}, 1}, {{40, 51}, 2}, {{41, 49}, 1}, {{41, 50}, 0}, {{41, 51}, 2}}},
        // horizontal, three pixels: the middle one a step (f = 0)
        {40, 50, 42, 50,
         {{{40, 50}, 1}, {{40, 51}, 2}, {{41, 49}, 0}, {{41, 50}, 0}, {{41, 51}, 2}, {{42, 49}, 1}, {{42, 50}, 0},
          {{42, 51}, 2}}},
        // vertical, a point of it: across the minor axis is x
        {60, 70, 60, 71, {{{60, 70}, 1}, {{61, 70}, 2}, {{59, 71}, 1}, {{60, 71}, 0}, {{61, 71}, 2}}},
    };
    for (const Case &c : cases) {
        Reset();
        PatternBack();
        const std::vector<U16> before = Snapshot(1);
        LineAAEle(kId, c.x1, c.y1, c.x2, c.y2, kInk, 100, LAYER1);
        Points drawn;
        for (const auto &[at, how] : c.want) {
            const U16 back = before[static_cast<size_t>(at.second) * 320 + at.first];
            const U16 want = how == 0 ? kInk : (how == 1 ? Half(kInk, back) : back);
            EXPECT_EQ(Pixel(1, at.first, at.second), want)
                << "line " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " at " << at.first << ","
                << at.second;
            drawn.insert(at);
        }
        for (S32 y = 0; y < 480; ++y)
            for (S32 x = 0; x < 320; ++x) {
                if (drawn.count({x, y}))
                    continue;
                ASSERT_EQ(Pixel(1, x, y), before[static_cast<size_t>(y) * 320 + x]) << x << "," << y;
            }
    }
}

TEST(VertexTransforms, RotationsOfANeedlePointingUp)
{
    const VERTEX_T up = {0, -100};
    VERTEX_T out;
    VertexRotateRad(0, 0, 1.5707963f, 1, &up, &out);
    EXPECT_NEAR(out.x, 100.0f, 1e-3f);
    EXPECT_NEAR(out.y, 0.0f, 1e-3f);
    VertexRotateRad(0, 0, -1.5707963f, 1, &up, &out);
    EXPECT_NEAR(out.x, -100.0f, 1e-3f);
    EXPECT_NEAR(out.y, 0.0f, 1e-3f);
    VERTEX_T deg;
    VertexRotateDeg(0, 0, 90.0f, 1, &up, &deg);
    VERTEX_T rad;
    VertexRotateRad(0, 0, 90.0f * DEG2RADFACTOR, 1, &up, &rad);
    EXPECT_EQ(deg.x, rad.x);
    EXPECT_EQ(deg.y, rad.y);
    VertexRotateDeg(0, 0, 360.0f, 1, &up, &out);
    EXPECT_NEAR(out.x, 0.0f, 1e-3f);
    EXPECT_NEAR(out.y, -100.0f, 1e-3f);
    // about another point, in place
    VERTEX_T p[2] = {{100, 50}, {110, 50}};
    VertexRotateDeg(100, 50, 90.0f, 2, p, p);
    EXPECT_NEAR(p[0].x, 100.0f, 1e-3f);
    EXPECT_NEAR(p[0].y, 50.0f, 1e-3f);
    EXPECT_NEAR(p[1].x, 100.0f, 1e-3f);
    EXPECT_NEAR(p[1].y, 60.0f, 1e-3f);
}

// Angles far off one turn come back in one step (no endless stepping), and
// give the turn they stand for; a non-finite angle leaves the points alone.
TEST(VertexTransforms, HugeAndNonFiniteAngles)
{
    const VERTEX_T up = {0, -100};
    VERTEX_T out;
    VertexRotateRad(0, 0, 1e9f, 1, &up, &out);
    const float turned = fmodf(1e9f, 6.2831855f);
    VERTEX_T want;
    VertexRotateRad(0, 0, turned, 1, &up, &want);
    EXPECT_EQ(out.x, want.x);
    EXPECT_EQ(out.y, want.y);
    VertexRotateRad(0, 0, -1e30f, 1, &up, &out);
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    for (float a : {kNaN, kInf, -kInf}) {
        VERTEX_T p[2] = {{3, 4}, {5, 6}};
        VertexRotateRad(7, 8, a, 2, p, p);
        EXPECT_EQ(p[0].x, 3.0f);
        EXPECT_EQ(p[1].y, 6.0f);
        VertexRotateDeg(7, 8, a, 2, p, p);
        EXPECT_EQ(p[1].x, 5.0f);
    }
}

// Rotation centres at the ends of the int range: finite points, and the
// same points as ever for a centre whose negation is an int.
TEST(VertexTransforms, CentresAtTheEndsOfTheIntRange)
{
    for (S32 c : {INT32_MIN, INT32_MIN + 1, INT32_MAX}) {
        VERTEX_T p[2] = {{3, 4}, {-5e9f, 6}};
        VertexRotateRad(c, c, 0.5f, 2, p, p);
        for (const VERTEX_T &v : p)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c;
    }
    VERTEX_T p = {10, -20};
    VertexRotateRad(100, -50, 0.75f, 1, &p, &p);
    // by the steps: moved by (-100, 50), turned, moved back
    const float px = 10.0f + static_cast<float>(-100), py = -20.0f + static_cast<float>(50);
    const float s = sinf(6.2831855f - 0.75f), c = cosf(6.2831855f - 0.75f);
    EXPECT_FLOAT_EQ(p.x, c * px + s * py + 100.0f);
    EXPECT_FLOAT_EQ(p.y, s * (0.0f - px) + c * py + -50.0f);
}

TEST(VertexTransforms, TranslateScaleAndCountsBelowOne)
{
    VERTEX_T p[2] = {{1.5f, -2}, {3, 4}};
    VertexTranslate(10, -20, 2, p, p);
    EXPECT_EQ(p[0].x, 11.5f);
    EXPECT_EQ(p[1].y, -16.0f);
    VertexScale(2.0f, -0.5f, 2, p, p);
    EXPECT_EQ(p[0].x, 23.0f);
    EXPECT_EQ(p[1].y, 8.0f);
    for (S32 n : {0, -1}) {
        VERTEX_T q[1] = {{1, 2}};
        VERTEX_T d[1] = {{9, 9}};
        VertexRotateRad(0, 0, 1.0f, n, q, d);
        VertexTranslate(1, 1, n, q, d);
        VertexScale(2, 2, n, q, d);
        EXPECT_EQ(d[0].x, 9.0f);
    }
}
