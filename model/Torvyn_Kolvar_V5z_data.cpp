// The model's structures and constant block outputs.
#include "Torvyn_Kolvar_V5z.h"

namespace {
char m_emptyText[1] = "";
}  // namespace

// Writers format with a limit of size - 1 = 0 bytes, so nothing is ever
// written into it.
S_String Torvyn_Kolvar_V5z_EmptyText = {1, m_emptyText};

// The initialiser must stay a constant expression: constinit rejects the build otherwise, so other
// files' start-up code already finds the texts pointing at the empty text.
constinit BlockIO_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_B{};
constinit D_Work_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_DWork{};
constinit PrevZCSigStates_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_PrevZCSigState{};

// A row X(Width, 191) becomes .Width = 191, and designators must follow member order, so the three
// lists below stay in the structure's order.
#define TORVYN_CONSTB_VALUE(name, value) .name = value,
const ConstBlockIO_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_ConstB = {
    TORVYN_CONSTB_REAL_MEMBERS(TORVYN_CONSTB_VALUE)
    TORVYN_CONSTB_UINT32_MEMBERS(TORVYN_CONSTB_VALUE)
    TORVYN_CONSTB_UINT8_MEMBERS(TORVYN_CONSTB_VALUE)
};

void Torvyn_Kolvar_V5z_ResetB(void)
{
    Torvyn_Kolvar_V5z_B = BlockIO_Torvyn_Kolvar_V5z{};
}

void Torvyn_Kolvar_V5z_ResetDWork(void)
{
    Torvyn_Kolvar_V5z_DWork = D_Work_Torvyn_Kolvar_V5z{};
}

void Torvyn_Kolvar_V5z_ResetPrevZC(void)
{
    // The braces reapply the member defaults; zeroing the bytes instead would lose the three
    // levels that start at 1.
    Torvyn_Kolvar_V5z_PrevZCSigState = PrevZCSigStates_Torvyn_Kolvar_V5z{};
}

void Torvyn_Kolvar_V5z_ForEachText(void (*fn)(string *member, const char *name))
{
// X(FuelUnits) passes the live member's address and "FuelUnits", so fn can also change the text
// reference.
#define TORVYN_VISIT(name) fn(&Torvyn_Kolvar_V5z_B.name, #name);
    TORVYN_B_STRING_MEMBERS(TORVYN_VISIT)
#undef TORVYN_VISIT
}

void Torvyn_Kolvar_V5z_ForEachTrigger(void (*fn)(trigger_ref *member, const char *name))
{
#define TORVYN_VISIT(name) fn(&Torvyn_Kolvar_V5z_B.name, #name);
    TORVYN_B_TRIGGER_MEMBERS(TORVYN_VISIT)
#undef TORVYN_VISIT
}
