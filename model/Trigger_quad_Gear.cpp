// The gear tile (see Trigger_quad_Gear.h).
#include "Trigger_quad_Gear.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "gauge_draw.h"

namespace {

// Redraws the gear tile as a whole on the front layer: it erases the element's previous rectangle,
// then draws caption, gear and icon under that same element. The erase has to stay first, or old
// glyphs would remain beside a narrower new gear.
constexpr U16 kTransparent = 0xFFFF;
constexpr U16 kWhiteText = 0xFFFE;
constexpr U16 kYellow = 0xFFE0;

}  // namespace

boolean_T Trigger_quad_Gear_enabled;

void Trigger_quad_Gear(void)
{
    if (!Trigger_quad_Gear_enabled)
        return;
    const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    const GAUGE_DRAW_T &draw = GaugeDraw();
    const U32 element = Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_gp;
    const S32 x = RAMVariables.arg_x;
    const S32 y = RAMVariables.arg_y;

    draw.ElementFillPrevRect(element, kTransparent, LAYER2);
    draw.outtextxyExEle(element, x + 80, y + 5, GaugeText(b.g_CALCULATEDGEAR).c_str(), FONT_INDEX_TTPLAIN, 12,
                        HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP, 0, kWhiteText, 100, LAYER2);
    draw.outtextxyExEle(element, x + 50, y + 7, GaugeText(b.ValueString_dm).c_str(), FONT_INDEX_TTPLAIN, 110,
                        HORIZONTAL_ALIGNMENT_CENTRE, VERTICAL_ALIGNMENT_TOP, 0, kYellow, 100, LAYER2);
    // In the slot at (160, 120) the icon starts at (260, 188).
    draw.outimageExEle(element, x + 100, y + 68, b.Icon, 100, ALPHA_OVERWRITE, LAYER2);
}
