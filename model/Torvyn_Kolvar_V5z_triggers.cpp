// The gauge triggers' references and flags (see Torvyn_Kolvar_V5z_triggers.h).
#include "Torvyn_Kolvar_V5z_triggers.h"

#include "Torvyn_Kolvar_V5z.h"

// Both functions expand the same trigger list, so a row added there gets its reference stored and
// its enable flag set with no change here.
void Torvyn_Kolvar_V5z_StoreGaugeTriggers(void)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
#define TORVYN_TRIGGER_STORE(member, fn) b.member = fn;
    TORVYN_GAUGE_TRIGGERS(TORVYN_TRIGGER_STORE)
#undef TORVYN_TRIGGER_STORE
}

void Torvyn_Kolvar_V5z_EnableGaugeTriggers(void)
{
#define TORVYN_TRIGGER_ENABLE(member, fn) fn##_enabled = 1;
    TORVYN_GAUGE_TRIGGERS(TORVYN_TRIGGER_ENABLE)
#undef TORVYN_TRIGGER_ENABLE
}
