// The graphics test screen: lines, fills, outlines, a built-in image and text
// in each of the six fonts, drawn only with the system's own calls on both
// layers, merged and taken as `unitsim screenshot` takes it, compared pixel
// for pixel with tests/reference/gfx_test_screen.png. A regression in any
// primitive shows up here.
#include <gtest/gtest.h>

#include "b_fill.h"
#include "gfxcore_screen.h"
#include "images.h"
#include "layer_merger.h"
#include "line.h"
#include "outimage.h"
#include "rectangl.h"
#include "ttfonts.h"

namespace {

void DrawTestScreen()
{
    vLcdBlankerEx(0x0000, ALPHA_COLOR);

    // back layer: a face, a frame and a grid of thin, thick and dotted lines
    outimageEx(0, 0, &image_j3tYs, 100, ALPHA_INVARIANT, LAYER1);
    rectangleEx(150, 2, 317, 116, NORMAL, SOLID, WHITE_TEXT, 100, LAYER1);
    lineEx(152, 10, 315, 10, NORMAL, SOLID, CYAN, 100, LAYER1);
    lineEx(152, 20, 315, 40, THICK, SOLID, YELLOW, 100, LAYER1);
    lineEx(152, 50, 315, 50, VERY_THICK, DOTTED, GREEN, 100, LAYER1);
    lineEx(160, 112, 310, 60, NORMAL, DOTTED, MAGENTA, 100, LAYER1);
    blockfillEx(0, 120, 159, 239, DARK_GREEN, 100, LAYER1);
    blockfillEx(160, 120, 319, 239, RED, 60, LAYER1);

    // front layer: a needle-like line, a half-transparent block, the keyed hub
    lineEx(73, 90, 120, 40, THICK, SOLID, RED, 100, LAYER2);
    blockfillEx(100, 100, 220, 140, 0x001F, 50, LAYER2);
    outimageEx(63, 80, &needle_boss, 100, ALPHA_INVARIANT, LAYER2);

    // one line of text per font
    static const char *const kTexts[FONT_INDEX_END] = {"Plain 12.5\xC2\xB0" "C", "Typer 0O1l", "-88.8",
                                                       "Future AV", "Scribe kPa", "WIDER"};
    for (int f = 0; f < FONT_INDEX_END; ++f)
        outtextxyEx(f < 3 ? 6 : 166, 146 + (f % 3) * 30, kTexts[f], static_cast<FONT_INDEX_T>(f), FONT14, LEFT_TXT,
                    VERTICAL_ALIGNMENT_TOP, 0, f % 2 ? YELLOW : WHITE_TEXT, 100, LAYER2);
}

class GfxTestScreen : public LcdScreenTest {};

TEST_F(GfxTestScreen, MatchesTheReferencePicture)
{
    ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
    DrawTestScreen();
    merge_layers();
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gfx_test_screen"));
}

}  // namespace
