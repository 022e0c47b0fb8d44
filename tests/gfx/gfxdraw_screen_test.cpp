// A screen drawn with the line, fill and image calls, composed by the merge
// into the framebuffer stand-in and taken as `unitsim screenshot` takes it,
// compared pixel for pixel with tests/reference/gfxdraw_primitives.png
// (UPDATE_REFERENCE=1 rewrites it; look at it before checking it in).
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "b_fill.h"
#include "elements.h"
#include "gfxcore_screen.h"
#include "lcd_graphics.h"
#include "lcdc_drv.h"
#include "layer_merger.h"
#include "line.h"
#include "outimage.h"
#include "rectangl.h"

namespace {

// A 48 x 36 badge: rings around the centre, the corners the key colour.
std::vector<U32> Badge()
{
    constexpr U32 w = 48, h = 36;
    std::vector<U32> words(3 + w * h / 2);
    const BITMAPA header{0, {0, 0, 0}, w, h};
    std::memcpy(words.data(), &header, sizeof header);
    U16 *pixels = reinterpret_cast<U16 *>(reinterpret_cast<unsigned char *>(words.data()) + sizeof header);
    static const U16 rings[] = {0xFFE0, 0xFD20, 0xF800, 0x8000, 0x07FF, 0x0010};
    for (U32 y = 0; y < h; ++y)
        for (U32 x = 0; x < w; ++x) {
            const double dx = x - 23.5, dy = (y - 17.5) * 4.0 / 3.0;
            const int ring = static_cast<int>(std::sqrt(dx * dx + dy * dy) / 4.0);
            pixels[y * w + x] = ring < 6 ? rings[ring] : ALPHA_COLOR;
        }
    return words;
}

void DrawScene()
{
    vLcdBlankerEx(0x0000, ALPHA_COLOR);

    // back layer: a title bar, an opacity scale, a background block
    blockclearEx(0, 0, 319, 17, MENU_COLOR, LAYER1);
    for (S32 i = 0; i < 10; ++i)
        blockfillEx(8 + i * 23, 24, 28 + i * 23, 44, RED, 10 + i * 10, LAYER1);
    blockclearEx(200, 150, 319, 239, DARK_GREEN, LAYER1);
    drawrectangleEle(ELEMENTID_INVALID, 240, 160, 60, 20, DARK_CYAN, LAYER1);

    // front layer: lines in each width and style, a fan, clamped lines
    for (S32 i = 0; i <= 8; ++i)
        lineEx(20, 200, 20 + i * 12, 200 - (8 - i) * 12, NORMAL, SOLID, YELLOW, 100, LAYER2);
    lineEx(130, 60, 190, 120, THICK, SOLID, WHITE_TEXT, 100, LAYER2);
    lineEx(130, 120, 190, 60, VERY_THICK, SOLID, CYAN, 100, LAYER2);
    lineEx(130, 130, 190, 145, NORMAL, DOTTED, WHITE_TEXT, 100, LAYER2);
    lineEx(130, 150, 190, 160, NORMAL, SOLID, WHITE_TEXT, 100, LAYER2);
    lineEx(-40, 230, 110, 210, THICK, SOLID, MAGENTA, 100, LAYER2);
    lineEx(100, 50, 100, 50, VERY_THICK, SOLID, GREEN, 100, LAYER2);

    // outlines and a window whose transparent inside shows the back layer
    rectangleEx(8, 54, 60, 80, NORMAL, SOLID, WHITE_TEXT, 100, LAYER2);
    rectangleEx(70, 54, 120, 80, THICK, SOLID, GREEN, 100, LAYER2);
    rectangleEx(8, 90, 60, 116, VERY_THICK, SOLID, LIGHT_GRAY, 100, LAYER2);
    rectangleEx(70, 90, 120, 116, THICK, DOTTED, YELLOW, 100, LAYER2);
    draw_windowEle(ELEMENTID_INVALID, 226, 150, 88, 40, 3, MAKERGB565(255, 128, 0), LAYER2);

    // a half-transparent block over both layers
    blockfillEx(180, 200, 300, 235, BLUE, 50, LAYER2);

    // images: keyed, blended, a part, cut at the left edge, turned
    const std::vector<U32> badge = Badge();
    outimageEx(200, 60, badge.data(), 100, ALPHA_INVARIANT, LAYER2);
    outimageEx(260, 60, badge.data(), 50, ALPHA_INVARIANT, LAYER2);
    outimageEx(200, 100, badge.data(), 100, ALPHA_OVERWRITE, LAYER1);
    outimageareaEle(ELEMENTID_INVALID, 260, 100, badge.data(), 0, 0, 23, 17, 100, ALPHA_INVARIANT, LAYER2);
    outimageEx(-24, 130, badge.data(), 100, ALPHA_INVARIANT, LAYER2);
    const S32 pivot[2] = {24, 18}, dest[2] = {160, 190};
    outimagerotateExEle(ELEMENTID_INVALID, pivot, badge.data(), 30, dest, nullptr, ALPHA_INVARIANT, LAYER2);
}

class GfxDrawScreen : public LcdScreenTest {};

TEST_F(GfxDrawScreen, MatchesTheReferencePicture)
{
    ASSERT_EQ(gScreenWidth, 320u);
    ASSERT_EQ(gScreenHeight, 240u);
    DrawScene();
    merge_layers();
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gfxdraw_primitives"));
}

}  // namespace
