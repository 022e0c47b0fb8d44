// What the model's screens share.
#include "screen_common.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "images.h"
#include "layer_merger.h"
#include "outimage.h"
#include "ttfonts.h"

namespace {

constexpr U32 kBarHeight = 44;
constexpr U32 kKeyTextSize = 10;
constexpr U16 kKeyTextColour = 0x0000;
constexpr U32 kTitleSize = 22;
constexpr U16 kTitleWhite = 0xFFFD;  // white on the back layer

// The key images of every main screen.
constexpr SCREEN_KEY_T kMainKeys[] = {
    {KEYINDEX_1, &image_p3hkH}, {KEYINDEX_3, &image_7gUxs}, {KEYINDEX_4, &image_K4rdK},
    {KEYINDEX_2, &image_Y15qN}, {KEYINDEX_5, &image_xfAc6},
};

}  // namespace

void ScreenEnter(uint8_T rememberedNumber, BUTTONBARMODE_T mode)
{
    if (rememberedNumber != SCREEN_NOT_REMEMBERED) {
        // Read once before the two calls, so they get opposite flags even if the first one changes
        // START_SCREEN. On the first entry Torvyn_Kolvar_V5z_Subsystem gets true and
        // Torvyn_Kolvar_V5z_Subsystem1_k false.
        const boolean_T first = RAMVariables.START_SCREEN == 255;
        Torvyn_Kolvar_V5z_Subsystem(first);
        Torvyn_Kolvar_V5z_Subsystem1_k(!first, rememberedNumber);
    }
    ScreenKeyBar(mode, kMainKeys, sizeof kMainKeys / sizeof kMainKeys[0]);
}

void ScreenKeyBar(BUTTONBARMODE_T mode, const SCREEN_KEY_T *keys, size_t count)
{
    ButtonBarSetMode(mode);
    ButtonBarSetHeight(kBarHeight);
    // With count 0 the loop never reads keys, so mode and height can be set without a key table.
    for (size_t n = 0; n < count; n++)
        ScreenKeyImage(keys[n].key, keys[n].image, keys[n].image);
}

void ScreenKeyImage(KEYINDEX_T key, const void *up, const void *down)
{
    ButtonBarSetKeyImages(key, up, down);
    ButtonBarSetKeyText(key, FONT_INDEX_TTPLAIN, kKeyTextSize, kKeyTextColour, "", "");
}

void ScreenMenuStepKeys(void)
{
    ScreenKeyImage(KEYINDEX_3, &image_jp3T_, &image_yEuGP);  // minus
    ScreenKeyImage(KEYINDEX_4, &image_AAsFY, &image_9r_vl);  // plus, still the select key
}

void ScreenTitledBackground(const char *title)
{
    // The clear has to come first, as it would wipe the picture and title if it ran after them.
    vLcdBlankerEx(0x0000, 0xFFFF);
    outimageEx(0, 0, &image_xgAje, 100, ALPHA_OVERWRITE, LAYER_BACK);
    // Drawn after the picture, which overwrites the same layer and would cover the title. With
    // centre alignment, x 160 is the middle of the text, not its start.
    outtextxyExEle(ELEMENTID_INVALID, 160, 10, title, FONT_INDEX_TTPLAIN, kTitleSize, HORIZONTAL_ALIGNMENT_CENTRE,
                   VERTICAL_ALIGNMENT_TOP, 0, kTitleWhite, 100, LAYER_BACK);
}
