// Layer merge into the triple-buffered framebuffer, read back the way the
// screenshot reads it (the buffer the stand-in shows after the pan).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>
#include <vector>

#include "dirtyrect.h"
#include "elements.h"
#include "gfxcore_screen.h"
#include "host/layer/fb_standin.h"
#include "layer_merger.h"
#include "lcdc_drv.h"

namespace {

constexpr S32 W = 320, H = 240;

U16 &px(U16 *layer, S32 x, S32 y)
{
    return layer[static_cast<size_t>(y) * W + x];
}

U16 rule(U16 back, U16 front)
{
    return front == 0xFFFF ? back : front;
}

// The whole screen composed from the layers with the overlay of h rows.
std::vector<U16> composition(U32 h, bool flipped = false)
{
    std::vector<U16> out(static_cast<size_t>(W) * H);
    for (S32 y = 0; y < H; ++y)
        for (S32 x = 0; x < W; ++x) {
            const bool overlay = !flipped && y >= H - static_cast<S32>(h);
            const S32 frontRow = overlay ? H + (y - (H - static_cast<S32>(h))) : y;
            const U16 p = rule(px(Layer1Buffer, x, y), px(Layer2Buffer, x, frontRow));
            if (flipped)
                out[static_cast<size_t>(H - 1 - y) * W + (W - 1 - x)] = p;
            else
                out[static_cast<size_t>(y) * W + x] = p;
        }
    return out;
}

// Where two screens differ first, for the failure message.
::testing::AssertionResult sameScreen(const std::vector<U16> &got, const std::vector<U16> &want)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.size() << " instead of " << want.size();
    size_t n = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && n++ == 0)
            first = i;
    if (n == 0)
        return ::testing::AssertionSuccess();
    char text[64];
    snprintf(text, sizeof text, "0x%04X instead of 0x%04X", got[first], want[first]);
    return ::testing::AssertionFailure() << n << " pixels differ, first (" << first % W << ", " << first / W
                                         << "): " << text;
}

class MergeTest : public LcdScreenTest {
  protected:
    std::vector<U16> shown() { return ShownPixels(root.Path()); }

    // Layers to a pattern, every buffer composed from it.
    void settle(U16 seed)
    {
        for (S32 y = 0; y < 2 * H; ++y)
            for (S32 x = 0; x < W; ++x) {
                px(Layer1Buffer, x, y) = static_cast<U16>(seed + x * 7 + y * 131);
                px(Layer2Buffer, x, y) = (x + y) % 3 == 0 ? 0xFFFF : static_cast<U16>(seed ^ (x * 31 + y));
            }
        // one mark reaches all three buffers
        DirtyRectAdd(0, 0, W - 1, H - 1);
        for (int i = 0; i < 3; ++i)
            merge_layers();
    }
};

}  // namespace

TEST_F(MergeTest, SwapsShowTheThreeBuffersInTurn)
{
    U32 y = 0, pans = 0, pans0 = 0;
    std::string err;
    ASSERT_TRUE(FbStandInReadPan(root.Path(), &y, &pans0, &err)) << err;
    U16 *first = lcd_buffer();
    for (U32 k = 0; k < 4; ++k) {
        merge_layers();
        ASSERT_TRUE(FbStandInReadPan(root.Path(), &y, &pans, &err)) << err;
        EXPECT_EQ(y, (k % 3) * H);
        EXPECT_EQ(pans, pans0 + k + 1);
    }
    merge_layers();
    merge_layers();
    EXPECT_EQ(lcd_buffer(), first);  // six swaps: back at the same buffer
}

TEST_F(MergeTest, RectanglesAreWidenedToPixelPairs)
{
    settle(0x1234);
    const std::vector<U16> before = shown();
    // new layer contents that nothing marks, but one rectangle
    for (S32 y = 0; y < 2 * H; ++y)
        for (S32 x = 0; x < W; ++x) {
            px(Layer1Buffer, x, y) = 0x0001;
            px(Layer2Buffer, x, y) = 0xFFFF;
        }
    DirtyRectAdd(3, 5, 6, 5);
    for (int k = 0; k < 3; ++k) {
        merge_layers();
        std::vector<U16> want = before;
        for (S32 x = 2; x <= 7; ++x)
            want[5 * W + x] = 0x0001;
        EXPECT_TRUE(sameScreen(shown(), want)) << "buffer " << k;
    }
    // the change reached each buffer once; after that nothing moves
    merge_layers();
    std::vector<U16> want = before;
    for (S32 x = 2; x <= 7; ++x)
        want[5 * W + x] = 0x0001;
    EXPECT_TRUE(sameScreen(shown(), want));
}

TEST_F(MergeTest, PixelRule)
{
    fill_lcd_screen(WHITE, LAYER1);
    fill_lcd_screen(0xFFFF, LAYER2);
    px(Layer1Buffer, 10, 10) = RED;
    px(Layer2Buffer, 11, 10) = 0xFFFE;  // white that is seen
    px(Layer2Buffer, 12, 10) = 0x0000;
    merge_layers();
    const std::vector<U16> s = shown();
    EXPECT_EQ(s[10 * W + 10], RED);
    EXPECT_EQ(s[10 * W + 11], 0xFFFE);
    EXPECT_EQ(s[10 * W + 12], 0x0000);
    EXPECT_EQ(s[0], WHITE);
    EXPECT_TRUE(sameScreen(s, composition(0)));
}

TEST_F(MergeTest, BlankerMakesTheNextFrameBlack)
{
    settle(0x5555);
    vLcdBlankerEx(0, 0xFFFF);
    const DIRTYRECT_T *d = DirtyRectGetFirst();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Left, 0);
    EXPECT_EQ(d->Top, 0);
    EXPECT_EQ(d->Right, W - 1);
    EXPECT_EQ(d->Bottom, H - 1);
    // the key-bar rows are not the blanker's
    EXPECT_EQ(px(Layer1Buffer, 0, H), static_cast<U16>(0x5555 + H * 131));
    for (int k = 0; k < 3; ++k) {
        merge_layers();
        EXPECT_TRUE(sameScreen(shown(), std::vector<U16>(static_cast<size_t>(W) * H, 0))) << "buffer " << k;
    }
}

TEST_F(MergeTest, OverlayShrinkingGivesEachBufferItsRowsBack)
{
    SetButtonOverlayHeight(40);
    settle(0x0F0F);
    EXPECT_TRUE(sameScreen(shown(), composition(40)));
    // rows 200..239 show key-bar rows 240..279 of layer 2 over layer 1
    EXPECT_EQ(shown()[200 * W + 1], rule(px(Layer1Buffer, 1, 200), px(Layer2Buffer, 1, 240)));

    SetButtonOverlayHeight(0);
    const DIRTYRECT_T *before = DirtyRectGetFirst();
    EXPECT_EQ(before, nullptr);
    for (int k = 0; k < 3; ++k) {
        merge_layers();
        EXPECT_TRUE(sameScreen(shown(), composition(0))) << "buffer " << k;
    }
    // and growing again shows the bar from the next frame on, with nothing marked
    SetButtonOverlayHeight(40);
    merge_layers();
    EXPECT_TRUE(sameScreen(shown(), composition(40)));
}

TEST_F(MergeTest, OverlayIsHeldAtTheScreenHeight)
{
    SetButtonOverlayHeight(1000);
    EXPECT_EQ(GetButtonOverlayHeight(), static_cast<U32>(H));
    SetButtonOverlayHeight(UINT_MAX);
    EXPECT_EQ(GetButtonOverlayHeight(), static_cast<U32>(H));
    settle(0x3C3C);
    EXPECT_TRUE(sameScreen(shown(), composition(H)));
    EXPECT_EQ(shown()[0], rule(px(Layer1Buffer, 0, 0), px(Layer2Buffer, 0, H)));
}

TEST_F(MergeTest, WithoutTrackingTheWholeScreenIsComposed)
{
    settle(0x2222);
    DirtyRectEnable(FALSE);
    SetButtonOverlayHeight(17);
    for (S32 i = 0; i < W * 2 * H; ++i)
        Layer1Buffer[i] = static_cast<U16>(Layer1Buffer[i] + 1);
    merge_layers();
    EXPECT_TRUE(sameScreen(shown(), composition(17)));
    DirtyRectEnable(TRUE);
}

TEST_F(MergeTest, FlippedPictureIsRotated)
{
    settle(0x4321);
    vSetLcdFlipped(TRUE);
    EXPECT_TRUE(isLcdFlipped());
    SetButtonOverlayHeight(30);  // not composed in this mode
    DirtyRectAdd(0, 0, W - 1, H - 1);
    merge_layers();
    EXPECT_TRUE(sameScreen(shown(), composition(0, true)));
    // only what is marked: a pixel pair lands mirrored
    px(Layer2Buffer, 4, 3) = 0x0AAA;
    px(Layer2Buffer, 5, 3) = 0x0BBB;
    DirtyRectAdd(4, 3, 4, 3);
    merge_layers();
    merge_layers();
    merge_layers();
    const std::vector<U16> s = shown();
    EXPECT_EQ(s[static_cast<size_t>(H - 1 - 3) * W + (W - 1 - 4)], 0x0AAA);
    EXPECT_EQ(s[static_cast<size_t>(H - 1 - 3) * W + (W - 1 - 5)], 0x0BBB);
    vSetLcdFlipped(FALSE);
}

// Random drawing on both layers, the key-bar area and the overlay height,
// through direct layer writes marked with DirtyRectAdd and through elements;
// after every pass the buffer just shown equals a full composition.
TEST_F(MergeTest, EveryShownFrameIsTheFullComposition)
{
    const U16 palette[] = {0xFFFF, 0xFFFF, 0xFFFE, 0x0000, RED, GREEN, BLUE, 0x1234, 0x8410};
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        auto uniform = [&](S32 lo, S32 hi) { return std::uniform_int_distribution<S32>(lo, hi)(rng); };
        vLcdBlankerEx(0, 0xFFFF);
        SetButtonOverlayHeight(0);
        for (int i = 0; i < 3; ++i)
            merge_layers();
        U32 elements[4];
        for (U32 &e : elements)
            e = ElementGetNewId();

        for (int pass = 0; pass < 150; ++pass) {
            // rectangles on either layer, some reaching past the screen or
            // into the key-bar rows; the mark is the raw box, as a primitive
            // that clamps would mark it
            const int n = uniform(0, 6);
            for (int i = 0; i < n; ++i) {
                U16 *layer = uniform(0, 1) ? Layer1Buffer : Layer2Buffer;
                const S32 l = uniform(-20, W + 10), t = uniform(-20, 2 * H + 10);
                const S32 r = l + uniform(0, 80), b = t + uniform(0, 60);
                const U16 c = palette[uniform(0, 8)];
                for (S32 y = std::max(t, 0); y <= std::min(b, 2 * H - 1); ++y)
                    for (S32 x = std::max(l, 0); x <= std::min(r, W - 1); ++x)
                        px(layer, x, y) = c;
                DirtyRectAdd(l, t, r, b);
            }
            // live items: erase where they were, draw anew
            for (U32 e : elements) {
                if (uniform(0, 2) == 0)
                    continue;
                ElementFillPrevRect(e, 0xFFFF, LAYER2);
                const S32 l = uniform(0, W - 1), t = uniform(0, 2 * H - 1);
                const S32 r = std::min(l + uniform(0, 40), W - 1), b = std::min(t + uniform(0, 20), 2 * H - 1);
                for (S32 y = t; y <= b; ++y)
                    for (S32 x = l; x <= r; ++x)
                        px(Layer2Buffer, x, y) = palette[2 + (x + y) % 7];
                DirtyRectAdd(l, t, r, b);
                ElementUpdate(e, l, t, r, b);
            }
            const S32 event = uniform(0, 99);
            if (event < 12)
                SetButtonOverlayHeight(static_cast<U32>(uniform(0, H)));
            else if (event < 14)
                SetButtonOverlayHeight(0);
            else if (event < 16)
                fill_lcd_screen(palette[uniform(0, 8)], uniform(0, 1) ? LAYER1 : LAYER2);
            else if (event < 18) {
                // more changes than the pool holds, in one corner, then a
                // few elsewhere that no record is left for
                for (int i = 0; i < 7000; ++i) {
                    const S32 x = uniform(0, 99), y = uniform(0, 99);
                    px(Layer1Buffer, x, y) = static_cast<U16>(x ^ y ^ pass);
                    DirtyRectAdd(x, y, x, y);
                }
                for (int i = 0; i < 3; ++i) {
                    const S32 x = uniform(150, W - 1), y = uniform(120, H - 1);
                    px(Layer1Buffer, x, y) = static_cast<U16>(0x0F00 + pass);
                    DirtyRectAdd(x, y, x, y);
                }
            }
            merge_layers();
            ASSERT_TRUE(sameScreen(shown(), composition(GetButtonOverlayHeight()))) << "pass " << pass;
        }
    }
}
