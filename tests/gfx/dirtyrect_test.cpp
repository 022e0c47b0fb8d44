// Opacity rule, rectangles and the dirty-rectangle tracker.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <tuple>
#include <vector>

#include "dirtyrect.h"
#include "gfxcore_screen.h"

namespace {

struct Box {
    S32 l, t, r, b;
    bool operator==(const Box &o) const { return l == o.l && t == o.t && r == o.r && b == o.b; }
    bool operator<(const Box &o) const
    {
        return std::tie(l, t, r, b) < std::tie(o.l, o.t, o.r, o.b);
    }
};

void PrintTo(const Box &b, std::ostream *os)
{
    *os << "(" << b.l << ", " << b.t << ", " << b.r << ", " << b.b << ")";
}

// The records of the current list, sorted.
std::vector<Box> current(void)
{
    std::vector<Box> out;
    for (const DIRTYRECT_T *p = DirtyRectGetFirst(); p != nullptr; p = p->pNext)
        out.push_back({p->Left, p->Top, p->Right, p->Bottom});
    std::sort(out.begin(), out.end());
    return out;
}

bool meet(const Box &a, const Box &b)
{
    return std::max(a.l, b.l) <= std::min(a.r, b.r) && std::max(a.t, b.t) <= std::min(a.b, b.b);
}

// Merging as a plain list would: after each merge start again from the
// head. The same rectangles end up together whatever the order.
std::vector<Box> restartingFixup(std::vector<Box> in)
{
    for (Box &b : in)
        b = {std::max(b.l, 0), std::max(b.t, 0), std::min(b.r, 319), std::min(b.b, 239)};
    size_t i = 0;
    while (i < in.size()) {
        size_t j = i + 1;
        while (j < in.size() && !meet(in[i], in[j]))
            ++j;
        if (j == in.size()) {
            ++i;
            continue;
        }
        in[i] = {std::min(in[i].l, in[j].l), std::min(in[i].t, in[j].t), std::max(in[i].r, in[j].r),
                 std::max(in[i].b, in[j].b)};
        in.erase(in.begin() + static_cast<std::ptrdiff_t>(j));
        i = 0;
    }
    std::sort(in.begin(), in.end());
    return in;
}

class DirtyRectTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        gScreenWidth = 320;
        gScreenHeight = 240;
        GfxCoreResetState();
    }
    void TearDown() override { GfxCoreResetState(); }
};

// The opacity rule of a pixel, as the primitives apply it.
U16 blend(U16 src, U16 dst, U32 opacity)
{
    U16 p = dst;
    ALPHABLEND_PIXEL(&p, &src, OpacityToAlpha(opacity));
    return p;
}

}  // namespace

TEST(Opacity, WorkedValues)
{
    EXPECT_EQ(OpacityToAlpha(1), 2u);
    EXPECT_EQ(OpacityToAlpha(50), 127u);
    EXPECT_EQ(OpacityToAlpha(99), 252u);

    struct Case {
        U16 src, dst;
        U32 opacity;
        U32 r, g, b;
    } cases[] = {
        // white over white at 99 %: full coverage does not quite reach the source
        {WHITE, WHITE, 99, 30, 62, 30},
        // 50 % red over black, and over blue
        {RED, BLACK, 50, 15, 0, 0},
        {RED, BLUE, 50, 15, 0, 15},
        // 1 %: almost all destination, truncated twice
        {BLACK, WHITE, 1, 30, 62, 30},
        {WHITE, BLACK, 1, 0, 0, 0},
        // a mid grey over green at 75 %
        {MAKERGB565(128, 128, 128), GREEN, 75, 11, 38, 11},
    };
    for (const Case &c : cases) {
        const U16 p = blend(c.src, c.dst, c.opacity);
        SCOPED_TRACE(::testing::Message() << std::hex << c.src << " over " << c.dst << std::dec << " at " << c.opacity);
        EXPECT_EQ(RGB_GET_RED(p), c.r);
        EXPECT_EQ(RGB_GET_GREEN(p), c.g);
        EXPECT_EQ(RGB_GET_BLUE(p), c.b);
    }
    EXPECT_EQ(blend(RED, BLACK, 50), 0x7800);
    EXPECT_EQ(blend(RED, 0x001F, 50), 0x780F);

    U16 p = WHITE;
    ALPHABLEND_COMPONENTS(&p, 31, 63, 31, 252);
    EXPECT_EQ(p, (30 << 11) | (62 << 5) | 30);
}

TEST(Opacity, TableAndNoChannelOverflow)
{
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned v = 0; v < 64; ++v)
            ASSERT_EQ(ALPHABLEND_LOOKUP_TABLE[a][v], (a * v) >> 8) << a << " " << v;
    // the two truncated products of a channel never carry into the next
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned s = 0; s < 64; ++s)
            ASSERT_LE(ALPHABLEND_LOOKUP_TABLE[a][s] + ALPHABLEND_LOOKUP_TABLE[255 - a][63], 63u);
}

TEST(Colours, MakeAndChannels)
{
    EXPECT_EQ(MAKERGB565(255, 255, 255), 0xFFFF);
    EXPECT_EQ(ALPHA_COLOR, 0xFFFF);
    EXPECT_EQ(RED, 0xF800);
    EXPECT_EQ(GREEN, 0x07E0);
    EXPECT_EQ(BLUE, 0x001F);
    EXPECT_EQ(NAVY, 0x0010);
    EXPECT_EQ(DARKER_GRAY, 0x4208);
    EXPECT_EQ(RGB_GET_GREEN(0x07E0), 63u);
    EXPECT_EQ(RGB_SET_RED(0x07FF, 0x10), 0x87FF);
    EXPECT_EQ(RGB_SET_GREEN(0xFFFF, 0), 0xF81F);
    EXPECT_EQ(RGB_SET_BLUE(0, 0x3F), 0x001F);  // cut to the channel
    EXPECT_EQ(LAYER_SIZE_PIXELS, 768000);
}

TEST(GfxRect, IntersectAndUnion)
{
    struct Case {
        GFX_RECT_T a, b;
        BOOL meet;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 10, 20, 20}, TRUE},   // shared corner pixel
        {{0, 0, 10, 10}, {11, 0, 20, 10}, FALSE},   // edge to edge
        {{0, 0, 10, 10}, {0, 11, 10, 20}, FALSE},
        {{0, 0, 10, 10}, {3, 3, 4, 4}, TRUE},       // inside
        {{5, -5, 6, 50}, {0, 0, 10, 10}, TRUE},     // a cross
        {{0, 0, 0, 0}, {0, 0, 0, 0}, TRUE},         // one pixel
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GfxRectDoesIntersect(&c.a, &c.b), c.meet);
        EXPECT_EQ(GfxRectDoesIntersect(&c.b, &c.a), c.meet);
    }
    GFX_RECT_T a = {0, 0, 5, 5};
    const GFX_RECT_T b = {10, -3, 12, 4};
    EXPECT_EQ(GfxRectUnion(&a, &b), &a);
    EXPECT_EQ(Box({a.Left, a.Top, a.Right, a.Bottom}), Box({0, -3, 12, 5}));
}

TEST_F(DirtyRectTest, AddClampsToTheScreenInAllThreeLists)
{
    DirtyRectAdd(-5, -5, 10, 10);
    DirtyRectAdd(10, 10, 5, 20);     // inverted: nothing
    DirtyRectAdd(0, 240, 319, 479);  // key-bar rows only: nothing
    DirtyRectAdd(400, 0, 500, 10);   // right of the screen: nothing
    DirtyRectAdd(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    const GFX_RECT_T r = {300, 230, 330, 250};
    DirtyRectAddFromRect(&r);
    DirtyRectAddFromRect(nullptr);
    const std::vector<Box> want = {{0, 0, 10, 10}, {0, 0, 319, 239}, {300, 230, 319, 239}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(current(), want) << "list " << k;
        DirtyRectFlip();
    }
    EXPECT_TRUE(current().empty());
}

TEST_F(DirtyRectTest, FixupMergesOverlapsOnly)
{
    struct Case {
        std::vector<Box> in;
        std::vector<Box> out;
    } cases[] = {
        {{{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 20, 20}}},
        {{{0, 0, 10, 10}, {11, 0, 20, 10}}, {{0, 0, 10, 10}, {11, 0, 20, 10}}},
        // the union of two may reach a third that met neither
        {{{0, 0, 5, 5}, {6, 6, 10, 10}, {4, 4, 7, 7}, {9, 0, 12, 1}}, {{0, 0, 12, 10}}},
        {{{50, 50, 60, 60}, {0, 0, 1, 1}, {55, 55, 100, 100}}, {{0, 0, 1, 1}, {50, 50, 100, 100}}},
    };
    for (const Case &c : cases) {
        for (const Box &b : c.in)
            DirtyRectAdd(b.l, b.t, b.r, b.b);
        DirtyRectFixup();
        EXPECT_EQ(current(), c.out);
        for (int k = 0; k < 3; ++k)
            DirtyRectFlip();
    }

    // A, B, C in every order end as one rectangle
    std::array<Box, 3> abc = {Box{0, 0, 5, 5}, Box{20, 0, 25, 5}, Box{4, 0, 21, 5}};
    std::sort(abc.begin(), abc.end());
    do {
        for (const Box &b : abc)
            DirtyRectAdd(b.l, b.t, b.r, b.b);
        DirtyRectFixup();
        EXPECT_EQ(current(), std::vector<Box>({{0, 0, 25, 5}}));
        for (int k = 0; k < 3; ++k)
            DirtyRectFlip();
    } while (std::next_permutation(abc.begin(), abc.end()));
}

TEST_F(DirtyRectTest, FixupLeavesNoTwoRecordsSharingAPixel)
{
    srand(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<Box> in;
        for (int i = 0; i < 60; ++i) {
            S32 l = rand() % 320, t = rand() % 240;
            in.push_back({l, t, l + rand() % 40, t + rand() % 30});
            DirtyRectAdd(in.back().l, in.back().t, in.back().r, in.back().b);
        }
        DirtyRectFixup();
        const std::vector<Box> out = current();
        EXPECT_EQ(out, restartingFixup(in));
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                const GFX_RECT_T a = {out[i].l, out[i].t, out[i].r, out[i].b};
                const GFX_RECT_T b = {out[j].l, out[j].t, out[j].r, out[j].b};
                ASSERT_FALSE(GfxRectDoesIntersect(&a, &b));
            }
        // every rectangle put in lies inside one that came out
        for (const Box &b : in) {
            const Box c = {b.l, b.t, std::min(b.r, 319), std::min(b.b, 239)};
            EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const Box &o) {
                return o.l <= c.l && o.t <= c.t && o.r >= c.r && o.b >= c.b;
            }));
        }
        for (int k = 0; k < 3; ++k)
            DirtyRectFlip();
    }
}

TEST_F(DirtyRectTest, FixupOfVeryManyRecordsGivesTheirBoundingBox)
{
    for (S32 i = 0; i < static_cast<S32>(DIRTYRECT_FIXUP_LIMIT); ++i)
        DirtyRectAdd(10 + (i % 100) * 3, 20 + (i / 100) * 3, 10 + (i % 100) * 3, 20 + (i / 100) * 3);
    DirtyRectFixup();
    EXPECT_EQ(current().size(), DIRTYRECT_FIXUP_LIMIT);  // apart, none merged
    DirtyRectFlip();
    DirtyRectAdd(300, 200, 305, 201);  // one more: lists 1 and 2 are over the limit
    DirtyRectFixup();
    EXPECT_EQ(current(), std::vector<Box>({{10, 20, 307, 201}}));
}

// A full pool must not leave a buffer with stale pixels: the list that
// cannot take a rectangle is marked whole instead.
TEST_F(DirtyRectTest, ExhaustedPoolMarksTheWholeScreen)
{
    // 6000 changes fill the pool exactly (three records each)
    for (S32 i = 0; i < 6000; ++i)
        DirtyRectAdd(i % 320, i % 240, i % 320, i % 240);
    EXPECT_EQ(current().size(), 6000u);
    // no record left: the first list gives its records back and is whole;
    // the other two take the change from what it gave back
    DirtyRectAdd(5, 5, 6, 6);
    DirtyRectAdd(8, 8, 9, 9);  // a whole list takes no more
    std::vector<size_t> sizes;
    int wholes = 0;
    for (int k = 0; k < 3; ++k) {
        const std::vector<Box> list = current();
        sizes.push_back(list.size());
        wholes += list == std::vector<Box>({{0, 0, 319, 239}});
        DirtyRectFlip();
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, std::vector<size_t>({1, 6002, 6002}));
    EXPECT_EQ(wholes, 1);
    EXPECT_TRUE(current().empty());
}

// Under any load, each list holds every change since its buffer was last
// composed, or the whole screen.
TEST_F(DirtyRectTest, EveryListCoversItsChangesUnderAnyLoad)
{
    srand(11);
    std::array<std::vector<Box>, 3> added;  // by list, from the current one on
    U32 cur = 0;
    int wholes = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const int n = rand() % 9000;
        for (int i = 0; i < n; ++i) {
            const S32 l = rand() % 330 - 5, t = rand() % 250 - 5;
            const Box b = {l, t, l + rand() % 8, t + rand() % 8};
            DirtyRectAdd(b.l, b.t, b.r, b.b);
            const Box c = {std::max(b.l, 0), std::max(b.t, 0), std::min(b.r, 319), std::min(b.b, 239)};
            if (c.l <= c.r && c.t <= c.b)
                for (auto &list : added)
                    list.push_back(c);
        }
        std::vector<Box> want = added[cur];
        std::sort(want.begin(), want.end());
        const std::vector<Box> got = current();
        if (got == std::vector<Box>({{0, 0, 319, 239}}) && want != got)
            ++wholes;
        else
            ASSERT_EQ(got, want) << "frame " << frame;
        added[cur].clear();
        DirtyRectFlip();
        cur = (cur + 1) % 3;
    }
    EXPECT_GT(wholes, 0);  // the load did run the pool out
}

TEST_F(DirtyRectTest, DisabledTrackingRecordsNothing)
{
    DirtyRectAdd(0, 0, 5, 5);
    DirtyRectEnable(FALSE);
    EXPECT_FALSE(DirtyRectIsEnabled());
    EXPECT_EQ(DirtyRectGetFirst(), nullptr);
    DirtyRectAdd(10, 10, 20, 20);
    DirtyRectDebugEnable(TRUE);  // nothing while disabled
    EXPECT_FALSE(DirtyRectIsDebugEnabled());
    DirtyRectEnable(TRUE);
    EXPECT_EQ(current(), std::vector<Box>({{0, 0, 5, 5}}));

    DirtyRectDebugEnable(TRUE);
    EXPECT_TRUE(DirtyRectIsDebugEnabled());
    DirtyRectDebugEnable(FALSE);  // clearing it marks the whole screen
    EXPECT_FALSE(DirtyRectIsDebugEnabled());
    EXPECT_EQ(current(), std::vector<Box>({{0, 0, 5, 5}, {0, 0, 319, 239}}));
}

TEST_F(DirtyRectTest, NoScreenYetRecordsNothing)
{
    gScreenWidth = 0;
    gScreenHeight = 0;
    DirtyRectAdd(0, 0, 10, 10);
    DirtyRectAdd(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_TRUE(current().empty());
    gScreenWidth = 320;
    gScreenHeight = 240;
}
