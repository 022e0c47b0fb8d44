// Settings screen.
#include "Screen_Settings.h"

#include "Torvyn_Kolvar_V5z.h"
#include "buttonbar.h"
#include "elements.h"
#include "images.h"

namespace {

struct KEY_IMAGE_T {
    KEYINDEX_T key;
    const void *image;
};
// Keys 0, 2, 3, 1, 4 in this order.
const KEY_IMAGE_T kKeyImages[] = {
    {KEYINDEX_1, &image_p3hkH}, {KEYINDEX_3, &image_7gUxs}, {KEYINDEX_4, &image_K4rdK},
    {KEYINDEX_2, &image_Y15qN}, {KEYINDEX_5, &image_xfAc6},
};

}  // namespace

void Screen_Settings_Enter(void)
{
    ButtonBarSetMode(BUTTONBARMODE_VISIBLE_WITH_TIMEOUT);
    ButtonBarSetAnimation(BUTTONBARANIMATION_SLIDE);
    ButtonBarSetHeight(44);
    for (const KEY_IMAGE_T &k : kKeyImages) {
        ButtonBarSetKeyImages(k.key, k.image, k.image);
        ButtonBarSetKeyText(k.key, FONT_INDEX_TTPLAIN, 10, 0x0000, "", "");
    }
}

void Screen_Settings_Create(void) {}

void Screen_Settings_Update(void)
{
    ElementFillPrevRect(Torvyn_Kolvar_V5z_DWork.display_element_DWORK1, 0x0000, LAYER_FRONT);
}
