// Shared Enter of the main screens.
#include "screen_enter.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "images.h"
#include "ttfonts.h"

namespace {

constexpr U32 kBarHeight = 44;
constexpr U32 kKeyTextSize = 10;
constexpr U16 kKeyTextColour = 0x0000;

// One image pointer per key is enough, because the loop in ScreenEnter passes it for both the up
// and the down state.
struct KEY_IMAGE_T {
    KEYINDEX_T key;
    const void *image;
};
// The key images of every main screen.
constexpr KEY_IMAGE_T kKeyImages[] = {
    {KEYINDEX_1, &image_p3hkH}, {KEYINDEX_3, &image_7gUxs}, {KEYINDEX_4, &image_K4rdK},
    {KEYINDEX_2, &image_Y15qN}, {KEYINDEX_5, &image_xfAc6},
};

}  // namespace

void ScreenEnter(uint8_T rememberedNumber, BUTTONBARMODE_T mode)
{
    // A screen that is not remembered skips both calls. If settings is entered while START_SCREEN
    // is 255, this function leaves the 255 alone and the next remembered screen still counts as
    // the first.
    if (rememberedNumber != SCREEN_NOT_REMEMBERED) {
        const boolean_T first = RAMVariables.START_SCREEN == 255;
        Torvyn_Kolvar_V5z_Subsystem(first);
        Torvyn_Kolvar_V5z_Subsystem1_k(!first, rememberedNumber);
    }

    ButtonBarSetMode(mode);
    ButtonBarSetHeight(kBarHeight);
    for (const KEY_IMAGE_T &k : kKeyImages) {
        ButtonBarSetKeyImages(k.key, k.image, k.image);
        ButtonBarSetKeyText(k.key, FONT_INDEX_TTPLAIN, kKeyTextSize, kKeyTextColour, "", "");
    }
}
