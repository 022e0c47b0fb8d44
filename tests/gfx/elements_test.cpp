// Element registry: ids, previous and current rectangles, erasing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "dirtyrect.h"
#include "elements.h"
#include "gfxcore_screen.h"

namespace {

constexpr S32 W = 320, H = 240;

struct Box {
    S32 l, t, r, b;
    bool operator==(const Box &o) const { return l == o.l && t == o.t && r == o.r && b == o.b; }
};

void PrintTo(const Box &b, std::ostream *os)
{
    *os << "(" << b.l << ", " << b.t << ", " << b.r << ", " << b.b << ")";
}

// The previous rectangle, or {-1,-1,-1,-1} when there is none.
Box prev(U32 id)
{
    GFX_RECT_T r;
    if (!ElementGetPrevRect(id, &r))
        return {-1, -1, -1, -1};
    return {r.Left, r.Top, r.Right, r.Bottom};
}

std::vector<Box> dirty(void)
{
    std::vector<Box> out;
    for (const DIRTYRECT_T *p = DirtyRectGetFirst(); p != nullptr; p = p->pNext)
        out.push_back({p->Left, p->Top, p->Right, p->Bottom});
    return out;
}

// Pixels of a layer, x, y in the virtual screen (W x 2H).
U16 &px(U16 *layer, S32 x, S32 y)
{
    return layer[static_cast<size_t>(y) * W + x];
}

// Number of pixels of the virtual screen holding the value.
size_t count(const U16 *layer, U16 v)
{
    return static_cast<size_t>(std::count(layer, layer + W * 2 * H, v));
}

class ElementsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        gScreenWidth = W;
        gScreenHeight = H;
        GfxCoreResetState();
        std::fill(Layer1Buffer, Layer1Buffer + LAYER_SIZE_PIXELS, 0x1111);
        std::fill(Layer2Buffer, Layer2Buffer + LAYER_SIZE_PIXELS, 0x2222);
    }
    void TearDown() override { GfxCoreResetState(); }
    void endFrame()
    {
        DirtyRectFlip();
        DirtyRectFlip();
        DirtyRectFlip();
        ElementFlip();
    }
};

}  // namespace

TEST(ElementIds, GeneratedIdsStartAt10001)
{
    // in a process of its own, so no earlier test has taken ids
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(ElementGetNewId() == 10001 && ElementGetNewId() == 10002 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
    const U32 a = ElementGetNewId();
    EXPECT_GE(a, 10001u);
    EXPECT_EQ(ElementGetNewId(), a + 1);
}

TEST_F(ElementsTest, FramesOfAMovingElement)
{
    const U32 e = 77;
    // frame 1 draws at (10, 10, 20, 20)
    ElementUpdate(e, 10, 10, 20, 20);
    EXPECT_EQ(prev(e), Box({-1, -1, -1, -1}));
    endFrame();
    EXPECT_EQ(prev(e), Box({10, 10, 20, 20}));

    // frame 2 erases there and draws at (30, 10, 40, 20)
    ElementFillPrevRect(e, 0xFFFF, LAYER2);
    EXPECT_EQ(count(Layer2Buffer, 0xFFFF), 11u * 11u);
    EXPECT_EQ(px(Layer2Buffer, 10, 10), 0xFFFF);
    EXPECT_EQ(px(Layer2Buffer, 20, 20), 0xFFFF);
    EXPECT_EQ(px(Layer2Buffer, 21, 20), 0x2222);
    EXPECT_EQ(count(Layer1Buffer, 0x1111), static_cast<size_t>(W) * 2 * H);
    EXPECT_EQ(dirty(), std::vector<Box>({{10, 10, 20, 20}}));
    ElementUpdate(e, 30, 10, 40, 20);
    endFrame();
    EXPECT_EQ(prev(e), Box({30, 10, 40, 20}));

    // frame 3 draws nothing: it is erased again where it last drew
    endFrame();
    EXPECT_EQ(prev(e), Box({30, 10, 40, 20}));
    ElementFillPrevRect(e, 0x0000, LAYER1);
    EXPECT_EQ(count(Layer1Buffer, 0x0000), 11u * 11u);
    EXPECT_EQ(px(Layer1Buffer, 30, 10), 0x0000);
}

TEST_F(ElementsTest, UpdatesOfOneFrameGrowTheBox)
{
    ElementUpdate(5, 0, 0, 5, 5);
    ElementUpdate(5, 10, 10, 12, 12);
    const GFX_RECT_T r = {-3, 4, 1, 30};
    ElementUpdateFromRect(5, &r);
    ElementUpdateFromRect(5, nullptr);
    endFrame();
    EXPECT_EQ(prev(5), Box({-3, 0, 12, 30}));
}

TEST_F(ElementsTest, InvertedRectanglesAreIgnored)
{
    // an empty box must not widen the element with a phantom corner
    ElementUpdate(9, 100, 100, 110, 110);
    ElementUpdate(9, 0, 0, -1, 5);
    ElementUpdate(9, 300, 200, 310, 150);
    ElementUpdate(9, INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    endFrame();
    EXPECT_EQ(prev(9), Box({100, 100, 110, 110}));
    // a first update with an empty box tracks nothing
    ElementUpdate(10, 5, 5, 4, 4);
    endFrame();
    EXPECT_EQ(prev(10), Box({-1, -1, -1, -1}));
}

TEST_F(ElementsTest, IdsOfOneBucketStayApart)
{
    ElementUpdate(5, 1, 1, 2, 2);
    ElementUpdate(1005, 50, 50, 60, 60);
    ElementUpdate(2005, 70, 70, 71, 71);
    endFrame();
    EXPECT_EQ(prev(5), Box({1, 1, 2, 2}));
    EXPECT_EQ(prev(1005), Box({50, 50, 60, 60}));
    EXPECT_EQ(prev(2005), Box({70, 70, 71, 71}));
    EXPECT_EQ(prev(3005), Box({-1, -1, -1, -1}));
}

TEST_F(ElementsTest, InvalidAndUnknownIdsDoNothing)
{
    ElementUpdate(ELEMENTID_INVALID, 0, 0, 10, 10);
    endFrame();
    GFX_RECT_T r;
    EXPECT_FALSE(ElementGetPrevRect(ELEMENTID_INVALID, &r));
    EXPECT_FALSE(ElementGetPrevRect(123, &r));
    ElementUpdate(3, 0, 0, 1, 1);
    endFrame();
    EXPECT_FALSE(ElementGetPrevRect(3, nullptr));
    ElementFillPrevRect(ELEMENTID_INVALID, 0, LAYER2);
    ElementFillPrevRect(123, 0, LAYER2);
    EXPECT_EQ(count(Layer2Buffer, 0x2222), static_cast<size_t>(W) * 2 * H);
    EXPECT_TRUE(dirty().empty());
}

TEST_F(ElementsTest, ResetForgetsEveryElement)
{
    ElementUpdate(1, 0, 0, 10, 10);
    ElementUpdate(2, 20, 20, 30, 30);
    endFrame();
    ElementResetAll();
    EXPECT_EQ(prev(1), Box({-1, -1, -1, -1}));
    ElementFillPrevRect(1, 0, LAYER2);
    EXPECT_TRUE(dirty().empty());
    EXPECT_EQ(count(Layer2Buffer, 0x2222), static_cast<size_t>(W) * 2 * H);
    // the id draws again: a fresh record, nothing to erase in its first frame
    ElementUpdate(1, 5, 5, 6, 6);
    EXPECT_EQ(prev(1), Box({-1, -1, -1, -1}));
    endFrame();
    EXPECT_EQ(prev(1), Box({5, 5, 6, 6}));
}

TEST_F(ElementsTest, FillIsClippedToTheLayerAndDirtyToTheScreen)
{
    struct Case {
        Box prev;
        Box filled;  // columns and rows written, l > r for none
        std::vector<Box> dirty;
    } cases[] = {
        // reaches into the key-bar rows and past the layer: rows 470..479 filled, nothing on screen
        {{-5, 470, 30, 500}, {0, 470, 30, 479}, {}},
        {{310, 230, 400, 250}, {310, 230, 319, 250}, {{310, 230, 319, 239}}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, W - 1, 2 * H - 1}, {{0, 0, W - 1, H - 1}}},
        // wholly outside the layer: nothing written (no edge line)
        {{-50, 10, -10, 20}, {1, 0, 0, 0}, {}},
        {{100, 600, 120, 700}, {1, 0, 0, 0}, {}},
        // Left at W or more means no previous rectangle
        {{W, 10, W + 5, 20}, {1, 0, 0, 0}, {}},
    };
    U32 id = 500;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "prev (" << c.prev.l << ", " << c.prev.t << ", " << c.prev.r << ", "
                                          << c.prev.b << ")");
        std::fill(Layer2Buffer, Layer2Buffer + LAYER_SIZE_PIXELS, 0x2222);
        ElementUpdate(id, c.prev.l, c.prev.t, c.prev.r, c.prev.b);
        endFrame();
        ElementFillPrevRect(id, 0x0F0F, LAYER2);
        const size_t want = c.filled.l > c.filled.r ? 0
                                                    : static_cast<size_t>(c.filled.r - c.filled.l + 1) *
                                                          static_cast<size_t>(c.filled.b - c.filled.t + 1);
        EXPECT_EQ(count(Layer2Buffer, 0x0F0F), want);
        if (want) {
            EXPECT_EQ(px(Layer2Buffer, c.filled.l, c.filled.t), 0x0F0F);
            EXPECT_EQ(px(Layer2Buffer, c.filled.r, c.filled.b), 0x0F0F);
        }
        // nothing past the virtual screen
        EXPECT_TRUE(std::all_of(Layer2Buffer + W * 2 * H, Layer2Buffer + LAYER_SIZE_PIXELS,
                                [](U16 v) { return v == 0x2222; }));
        EXPECT_EQ(dirty(), c.dirty);
        endFrame();
        ++id;
    }
}

TEST_F(ElementsTest, FullPoolTracksNoMore)
{
    for (U32 id = 0; id < ELEMENT_POOL_SIZE; ++id)
        ElementUpdate(id, 0, 0, 1, 1);
    ElementUpdate(ELEMENT_POOL_SIZE, 0, 0, 1, 1);  // not tracked, silently
    endFrame();
    EXPECT_EQ(prev(ELEMENT_POOL_SIZE - 1), Box({0, 0, 1, 1}));
    EXPECT_EQ(prev(ELEMENT_POOL_SIZE), Box({-1, -1, -1, -1}));
    // known ids still update
    ElementUpdate(7, 2, 2, 3, 3);
    endFrame();
    EXPECT_EQ(prev(7), Box({2, 2, 3, 3}));
    ElementResetAll();
    ElementUpdate(ELEMENT_POOL_SIZE, 0, 0, 1, 1);
    endFrame();
    EXPECT_EQ(prev(ELEMENT_POOL_SIZE), Box({0, 0, 1, 1}));
}
