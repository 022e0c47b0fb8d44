// Double-wide custom gauge: six labelled values in a black panel.
#include "Trigger_doublewide_custom.h"

#include <cmath>

#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "data.h"
#include "dial_needle.h"
#include "elements.h"
#include "gauge_draw.h"

// Draws a six-row text panel in a loop over a table of pointers to members. For each row it builds
// the label in one shared buffer, then draws the value and the label at once, because the next row
// overwrites that buffer. The panel goes on the back layer and the texts on the front layer. After
// the loop the buffer holds the last row's label, so the label members cannot serve later as six
// separate texts.
boolean_T Trigger_doublewide_custom_enabled = 0;

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;
using ConstB_T = ConstBlockIO_Torvyn_Kolvar_V5z;

// Holds pointers to members, not values, so the table can be constexpr while each draw reads the
// current texts.
struct ROW_T {
    string B_T::*name;
    string B_T::*unit;
    string B_T::*value;
    string B_T::*label;      // points at the shared text once built
    real_T ConstB_T::*offset;  // 0, 19, 38, 57, 76, 95
};

constexpr ROW_T kRows[] = {
    {&B_T::vorlix_string_printf_j, &B_T::PressureUnits, &B_T::ValueString_di, &B_T::Merge_i, &ConstB_T::Product_cn},
    {&B_T::g_IBOOST, &B_T::u_NONE, &B_T::ValueString_brl, &B_T::Merge_m, &ConstB_T::Product_o},
    {&B_T::L_WasteGateDuty, &B_T::u_PCT, &B_T::ValueString_br, &B_T::Merge_l, &ConstB_T::Product_cl},
    {&B_T::L_O2FUELMULTA, &B_T::u_NONE, &B_T::ValueString_jo, &B_T::Merge_e, &ConstB_T::Product_b},
    {&B_T::L_O2FUELMULTB, &B_T::u_NONE, &B_T::ValueString_da, &B_T::Merge_k, &ConstB_T::Product_f},
    {&B_T::L_ETHANOLCONTENT, &B_T::u_PCT, &B_T::ValueString_bf, &B_T::Merge_a, &ConstB_T::Product_cv},
};

constexpr S32 kLabelX = 8, kValueX = 310;
constexpr S32 kPanelRight = 319;   // columns 0 .. 319
constexpr S32 kPanelHeight = 116;  // rows y .. y + 116
constexpr U32 kTextSize = 14;
constexpr U32 kSpacing = 1;
constexpr U16 kTextColour = 0xFFFE;

// Not empty: a first character inside the buffer that is not the end.
bool hasText(const S_String *s)
{
    // The order matters: the pointers and the size are checked before string[0] is read.
    return s != nullptr && s->string != nullptr && s->size > 0 && s->string[0] != '\0';
}

void text(S32 x, S32 y, const S_String *s, FTF_HORIZONTAL_ALIGNMENT_T align)
{
    GaugeDraw().outtextxyExEle(ELEMENTID_INVALID, x, y, GaugeText(s).c_str(), FONT_INDEX_TTPLAIN, kTextSize, align,
                               VERTICAL_ALIGNMENT_TOP, kSpacing, kTextColour, 100, LAYER2);
}

}  // namespace

void Trigger_doublewide_custom(void)
{
    if (!Trigger_doublewide_custom_enabled)
        return;
    B_T &b = Torvyn_Kolvar_V5z_B;
    const S32 y = (S32)RAMVariables.arg_y + 1;

    for (unsigned k = 0; k < sizeof kRows / sizeof kRows[0]; ++k) {
        const ROW_T &row = kRows[k];
        // With arg_y 120, y is 121, so the offsets 0 to 95 put the rows at 121 to 216, inside the
        // panel's rows 121 to 237.
        const S32 yk = DialToS32(std::floor((real_T)y + Torvyn_Kolvar_V5z_ConstB.*row.offset));

        // the label, built just before it is drawn: the rows share the text
        const bool withUnit = hasText(b.*row.unit);
        // The two flags are opposites, so one call of the pair builds the label, with or without
        // the unit.
        Torvyn_Kolvar_V5z_Subsystem_m(withUnit, &s38609__0002, b.*row.name, b.*row.unit, &(b.*row.label));
        Torvyn_Kolvar_V5z_Subsystem1(!withUnit, &s38609__0002, b.*row.name, &(b.*row.label));

        if (k == 0)
            GaugeDraw().blockfillExEle(ELEMENTID_INVALID, 0, y, kPanelRight, y + kPanelHeight, 0x0000, 100, LAYER1);

        text(kValueX, yk, b.*row.value, HORIZONTAL_ALIGNMENT_RIGHT);
        text(kLabelX, yk, b.*row.label, HORIZONTAL_ALIGNMENT_LEFT);
    }
}
