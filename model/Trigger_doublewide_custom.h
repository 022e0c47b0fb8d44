// Double-wide custom gauge, code 256 (type 1, index 0): six labelled values
// across the full screen width at y = RAM.arg_y (0 or 120).
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// The trigger draws only while this is not 0 (0 at start; the model's
// initialize sets it to 1).
extern boolean_T Trigger_doublewide_custom_enabled;

// With y = arg_y + 1: a black panel 0 .. 319 x y .. y + 116 (back layer)
// and six rows at y, y + 19, ... y + 95 (front layer, size 14, 0xFFFE):
// the label "NAME (UNIT):", or "NAME:" when the unit text is empty, at
// x 8, and the value right-aligned at x 310. Each label is built in the
// shared 41-byte text s38609__0002 just before it is drawn (at most 39
// characters), and the row's label member B.Merge_i, _m, _l, _e, _k, _a
// then points at that text.
//   manifold pressure   B.vorlix_string_printf_j (B.PressureUnits)  B.ValueString_di
//   IBoost position     B.g_IBOOST                                  B.ValueString_brl
//   wastegate duty      B.L_WasteGateDuty (B.u_PCT)                 B.ValueString_br
//   O2 fuel mult. A     B.L_O2FUELMULTA                             B.ValueString_jo
//   O2 fuel mult. B     B.L_O2FUELMULTB                             B.ValueString_da
//   ethanol content     B.L_ETHANOLCONTENT (B.u_PCT)                B.ValueString_bf
void Trigger_doublewide_custom(void);
