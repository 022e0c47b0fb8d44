// Quad slots and gauge references of the 5 ms task: what the quad screen
// needs to choose and draw the gauges of the page shown.
//
// A gauge code is type x 256 + index: type 0 a quad gauge or text tile
// (index 0..68), 1 the double-wide gauge, 2 the double-tall gauge (index 0
// each), 3 a large gauge (index 0..9). A profile's page p (1..15), slot k
// (1..4) is element 4 x (p - 1) + (k - 1) of its 60 codes.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// Number of gauge references of the block outputs: 69 quad, the double-wide,
// the double-tall and 10 large.
inline constexpr unsigned TIMER_7JE7R_GAUGE_REFS = 81;

// Stores each gauge function in its trigger-reference member (a function
// not yet in the program stays TRIGGER_REF_NULL, which draws nothing).
void Timer_7Je7r_StoreGaugeReferences(void);

// Step 11: the gauge references; B.CURRENT_QUAD_SCREEN and B.ID_j copied
// from the settings' page and profile; B.ProfileGaugeCount from the
// profile's page count when the profile is 1..3 (else it keeps its value);
// every caption member pointed at its constant text.
//   USER_PROFILE 2, PROFILE_GAUGE_COUNT {3, 7, 9} -> ID_j 2, ProfileGaugeCount 7
//   USER_PROFILE 0 or 4                           -> ProfileGaugeCount unchanged
void Timer_7Je7r_GaugeReferences(void);

// Step 15: the codes of the page shown into the slot members (index = code
// & 0xFF, type = code >> 8; the four indices first, then the four types).
// The page table is the settings' profile B.ID_j (1..3), else the default
// profile; the page EE CURRENT_QUAD_SCREEN, where 0 shows page 1 and pages
// above 15 show page 15.
//   profile 1, page 3, codes {0x0000, 0x0101, 0x0203, 0x0945}
//     -> ID 0, ID_f 1, ID_fr 3, ID_frt 0x45; Type 0, Type_j 1, Type_j3 2, Type_j3w 9
void Timer_7Je7r_QuadSlots(void);
