// Knock screen.
#include "Screen_Knock.h"

#include "Torvyn_Kolvar_V5z.h"
#include "buttonbar.h"
#include "elements.h"
#include "screen_common.h"
#include "ttfonts.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

constexpr uint8_T kRememberedNumber = 3;

// One line per cylinder: label and value share the colour.
struct KNOCK_LINE_T {
    S32 y;
    const char *label;
    // A pointer to member, so the table names a place in the block and Screen_Knock_Update reads
    // the reference held there at draw time.
    string B_T::*value;
    U16 colour;
};
// The member suffixes do not follow the cylinder order, so a pairing must be checked against the
// rows that fill the LPeakValue members. Lines stand 15 pixels apart: 47, 62 and so on to 152.
// kValueOrder indexes this table, so moving a row here changes the drawing order too.
const KNOCK_LINE_T kLines[8] = {
    {47, "KNOCK RETARD CYL1 (*BTDC):", &B_T::LPeakValue_l, 0xFFFD},
    {62, "KNOCK RETARD CYL2 (*BTDC):", &B_T::LPeakValue_o, 0xB63F},
    {77, "KNOCK RETARD CYL3 (*BTDC):", &B_T::LPeakValue_g, 0x07E0},
    {92, "KNOCK RETARD CYL4 (*BTDC):", &B_T::LPeakValue_i, 0x07FF},
    {107, "KNOCK RETARD CYL5 (*BTDC):", &B_T::LPeakValue_j, 0xFD8C},
    {122, "KNOCK RETARD CYL6 (*BTDC):", &B_T::LPeakValue_h, 0xBEF8},
    {137, "KNOCK RETARD CYL7 (*BTDC):", &B_T::LPeakValue_a, 0xBDE0},
    {152, "KNOCK RETARD CYL8 (*BTDC):", &B_T::LPeakValue, 0xFCD8},
};
// The values are drawn in the line order 2, 3, 4, 1, 6, 7, 8, 5.
constexpr unsigned kValueOrder[8] = {1, 2, 3, 0, 5, 6, 7, 4};

}  // namespace

void Screen_Knock_Enter(void)
{
    ScreenEnter(kRememberedNumber, BUTTONBARMODE_INVISIBLE);
}

void Screen_Knock_Create(void)
{
    ScreenTitledBackground("KNOCK SPARK RESULTS");
}

void Screen_Knock_Update(void)
{
    // The fill comes before the texts because both work on the same element and layer; run
    // afterwards it would cover what was just drawn.
    const U32 element = Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_g;
    ElementFillPrevRect(element, 0xFFFF, LAYER_FRONT);

    for (unsigned i : kValueOrder) {
        const KNOCK_LINE_T &line = kLines[i];
        outtextxyExEle(element, 310, line.y, S_StringText(Torvyn_Kolvar_V5z_B.*line.value), FONT_INDEX_TTPLAIN, 12,
                       HORIZONTAL_ALIGNMENT_RIGHT, VERTICAL_ALIGNMENT_TOP, 1, line.colour, 100, LAYER_FRONT);
    }
    for (const KNOCK_LINE_T &line : kLines)
        outtextxyExEle(element, 10, line.y, line.label, FONT_INDEX_TTPLAIN, 12, HORIZONTAL_ALIGNMENT_LEFT,
                       VERTICAL_ALIGNMENT_TOP, 1, line.colour, 100, LAYER_FRONT);
}
