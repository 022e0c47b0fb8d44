// System information screen.
#include "Screen_SysInfo.h"

#include <cstdio>

#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "buttonbar.h"
#include "elements.h"
#include "screen_common.h"
#include "ttfonts.h"

namespace {

constexpr uint8_T kRememberedNumber = 4;
constexpr U16 kWhite = 0xFFFD;

struct LABEL_T {
    S32 y;
    const char *text;
    U32 spacing;
    // Labels are drawn only by Screen_SysInfo_Create, so the one on the front layer, FIRMWARE
    // VERSION, is not redrawn by an update.
    LAYER_T layer;
};
const LABEL_T kLabels[] = {
    {47, "ECU SERIAL NUMBER", 1, LAYER_BACK},
    {64, "FIRMWARE VERSION", 0, LAYER_FRONT},
    {81, "PART NUMBER", 1, LAYER_BACK},
    {98, "DISPLAY SW VERSION", 1, LAYER_BACK},
};

// Right-aligned at x 310, so a longer value grows leftwards, towards the label that starts at x 8.
void drawValue(U32 element, S32 y, const char *text)
{
    outtextxyExEle(element, 310, y, text, FONT_INDEX_TTPLAIN, 12, HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP,
                   1, kWhite, 100, LAYER_FRONT);
}

}  // namespace

void Screen_SysInfo_Enter(void)
{
    ScreenEnter(kRememberedNumber, BUTTONBARMODE_VISIBLE_ALWAYS);
}

void Screen_SysInfo_Create(void)
{
    ScreenTitledBackground("SYSTEM INFO");
    for (const LABEL_T &label : kLabels)
        outtextxyExEle(ELEMENTID_INVALID, 8, label.y, label.text, FONT_INDEX_TTPLAIN, 12, HORIZONTAL_ALIGNMENT_LEFT,
                       VERTICAL_ALIGNMENT_TOP, label.spacing, kWhite, 100, label.layer);
}

void Screen_SysInfo_Update(void)
{
    const U32 element = Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_p;
    // Fills what the element covered last time, before the new values are drawn with it; the
    // labels use ELEMENTID_INVALID and do not belong to this element.
    ElementFillPrevRect(element, 0xFFFF, LAYER_FRONT);

    S_String &version = s37146__0004;
    snprintf(version.string, version.size - 1, "v%02.2f", TORVYN_DISPLAY_SW_VERSION);
    // Each y here must equal the y of its label in kLabels, as nothing else ties a value to its
    // caption.
    drawValue(element, 98, version.string);
    drawValue(element, 64, S_StringText(&s1177__0004));
    drawValue(element, 81, S_StringText(&s2705__0004));
    drawValue(element, 47, S_StringText(&s2896__0004));
}
