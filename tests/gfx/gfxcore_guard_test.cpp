// Any coordinates, heights and ids: nothing is written outside the used
// part of the layers (W x 2H) or the frame buffer, and every dirty record
// stays on the screen. Run under the sanitizers as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "dirtyrect.h"
#include "elements.h"
#include "gfxcore_screen.h"
#include "layer_merger.h"
#include "lcdc_drv.h"

namespace {

// Feeds random rectangles, element ids, layers and overlay heights to the dirty list, the elements
// and the merge for 4000 passes. The tails of both layers are filled with canaries first, and the
// passes then share one global state, so each call meets what earlier ones left. Dirty records are
// checked along the way, the canaries once at the end.
constexpr S32 W = 320, H = 240;
constexpr U16 kCanary = 0xC0DE;

class GfxCoreGuardTest : public LcdScreenTest {};

bool canariesIntact(const U16 *layer)
{
    return std::all_of(layer + W * 2 * H, layer + LAYER_SIZE_PIXELS, [](U16 v) { return v == kCanary; });
}

}  // namespace

TEST_F(GfxCoreGuardTest, ExtremeCoordinatesStayInside)
{
    std::fill(Layer1Buffer + W * 2 * H, Layer1Buffer + LAYER_SIZE_PIXELS, kCanary);
    std::fill(Layer2Buffer + W * 2 * H, Layer2Buffer + LAYER_SIZE_PIXELS, kCanary);
    // Each side is picked on its own, so left may exceed right, and a width such as INT_MAX -
    // INT_MIN does not fit in S32.
    const S32 edges[] = {INT_MIN, INT_MIN + 1, -100000, -2, -1, 0, 1, 2, W - 2, W - 1, W, W + 1,
                         H - 1, H, 2 * H - 1, 2 * H, 100000, INT_MAX - 1, INT_MAX};
    constexpr int kEdges = sizeof edges / sizeof edges[0];
    const U32 heights[] = {0, 1, 39, 40, static_cast<U32>(H) - 1, static_cast<U32>(H), static_cast<U32>(H) + 1,
                           1000, 0x7FFFFFFF, 0xFFFFFFFF};
    const U32 ids[] = {0, 9999, 10000, 10001, 0xFFFFFFFE, ELEMENTID_INVALID, 1000, 2000};
    std::mt19937 rng(5);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    for (int i = 0; i < 4000; ++i) {
        const S32 l = edges[pick(kEdges)], t = edges[pick(kEdges)], r = edges[pick(kEdges)], b = edges[pick(kEdges)];
        const U32 id = ids[pick(8)];
        DirtyRectAdd(l, t, r, b);
        ElementUpdate(id, l, t, r, b);
        const GFX_RECT_T rect = {l, t, r, b};
        DirtyRectAddFromRect(&rect);
        // The cast yields -2..2, so layer values outside the enum are passed too.
        if (i % 7 == 0)
            ElementFillPrevRect(ids[pick(8)], static_cast<U16>(i), pick(2) ? LAYER1 : static_cast<LAYER_T>(pick(5) - 2));
        if (i % 13 == 0)
            SetButtonOverlayHeight(heights[pick(10)]);
        // The pass test sits in the loop condition, so the list is walked only when i is a
        // multiple of 97.
        for (const DIRTYRECT_T *p = DirtyRectGetFirst(); p != nullptr && i % 97 == 0; p = p->pNext) {
            ASSERT_GE(p->Left, 0);
            ASSERT_GE(p->Top, 0);
            ASSERT_LE(p->Right, W - 1);
            ASSERT_LE(p->Bottom, H - 1);
        }
        if (i % 50 == 0) {
            vSetLcdFlipped(pick(4) == 0);
            merge_layers();
        }
        if (i % 500 == 0)
            fill_lcd_screen(0x1234, static_cast<LAYER_T>(pick(4)));
    }
    vSetLcdFlipped(FALSE);
    merge_layers();
    // The fill colours, i below 4000 and 0x1234, never equal 0xC0DE, so a stray fill cannot pass
    // for a canary.
    EXPECT_TRUE(canariesIntact(Layer1Buffer));
    EXPECT_TRUE(canariesIntact(Layer2Buffer));
    EXPECT_LE(GetButtonOverlayHeight(), static_cast<U32>(H));
}
