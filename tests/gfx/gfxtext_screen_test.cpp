// A screen of text in each of the six built-in fonts, drawn with the text
// output calls, composed by the merge into the framebuffer stand-in and
// taken as `unitsim screenshot` takes it, compared pixel for pixel with
// tests/reference/gfxtext_fonts.png (UPDATE_REFERENCE=1 rewrites it; look at
// it before checking it in).
#include <gtest/gtest.h>

#include "b_fill.h"
#include "gfxcore_screen.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "ttfonts.h"

namespace {

void DrawScene()
{
    vLcdBlankerEx(0x0000, ALPHA_COLOR);
    blockclearEx(0, 0, 319, 17, MENU_COLOR, LAYER1);
    blockclearEx(170, 150, 319, 239, DARK_GREEN, LAYER1);

    // a title centred in the bar, one line per font role, numbers on the right
    outtextxyEx(160, 1, "FONTS 12.5\xC2\xB0" "C", FONT_INDEX_TTPLAIN, FONT12, CENTER_TXT, VERTICAL_ALIGNMENT_TOP, 0,
                WHITE_TEXT, 100, LAYER2);
    static const char *const kRoles[FONT_INDEX_END] = {"Plain Wg", "Typer 0O1l", "88.8", "Future AV", "Scribe!",
                                                       "WIDER"};
    for (int f = 0; f < FONT_INDEX_END; ++f) {
        const S32 y = 22 + f * 21;
        outtextxyEx(4, y, kRoles[f], static_cast<FONT_INDEX_T>(f), FONT14, LEFT_TXT, VERTICAL_ALIGNMENT_TOP, 0,
                    f % 2 ? YELLOW : WHITE_TEXT, 100, LAYER2);
        NumSetFont(static_cast<FONT_INDEX_T>(f), NUM12, RIGHT_TXT, 1);
        outnumxyftEx(316, y, "-1234.5", CYAN, 100, LAYER2);
    }

    // opacities over the green block, a vertically centred and a bottom
    // aligned text, spacing, and a text cut at its box
    static const char *const kBlends[4] = {"Blend 25%", "Blend 50%", "Blend 75%", "Blend 100%"};
    for (int i = 0; i < 4; ++i) {
        outtextxyEx(176, 154 + i * 16, kBlends[i], FONT_INDEX_TTWIDER, FONT10, LEFT_TXT, VERTICAL_ALIGNMENT_TOP, 0,
                    WHITE_TEXT, 25 + i * 25, LAYER2);
    }
    outtextxyEx(90, 170, "centre", FONT_INDEX_TTFUTURE, NUM19, CENTER_TXT, VERTICAL_ALIGNMENT_CENTRE, 3, MAGENTA, 100,
                LAYER2);
    outtextxyEx(4, 235, "bottom", FONT_INDEX_TTSCRIBE, FONT12, LEFT_TXT, VERTICAL_ALIGNMENT_BOTTOM, -1, GREEN, 100,
                LAYER1);
    DrawTextBoxEx(84, 194, 80, 40, THICK, RED, NUM32, FONT_INDEX_TTTYPERBDNUM, RED, "98765", 100, LAYER2);
}

class GfxTextScreen : public LcdScreenTest {};

TEST_F(GfxTextScreen, MatchesTheReferencePicture)
{
    ASSERT_EQ(gScreenWidth, 320u);
    ASSERT_EQ(gScreenHeight, 240u);
    ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
    TextSetFont(FONT_INDEX_TTPLAIN, FONT7, LEFT_TXT, 0);
    DrawScene();
    merge_layers();
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gfxtext_fonts"));
}

}  // namespace
