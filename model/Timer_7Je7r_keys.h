// Keys per screen of the 5 ms task: presses, releases and 3 s holds of the
// five keys turned into settings, edit flags and screen changes.
//
// A release acts in the run that reads the key up after a run of the same
// handler that read it down; a press in the run that reads it down after one
// that read it up; each handler keeps its own edge state in the ZC block,
// updated only in the runs in which the handler runs. A hold acts in every
// run in which the key has been down for more than 2999 ms (summed over the
// runs of its handler).
//
// Screens are handled in the order of their ids, the current id asked
// afresh before each, so a change made by one handler is seen by the later
// ones of the same run:
//   0 quad        normal: 1 release next page (past the last, next screen),
//                 0 release previous page, 2 hold the gauge editor, 4 hold
//                 the main menu; key bar invisible.
//                 editor: 4 release ends it, 2 press opens the slot editor,
//                 1/0 release next/previous page; key bar shown.
//                 slot editor: 2 press next slot, 1/0 release next/previous
//                 gauge in the slot, 4 release closes it; key bar shown.
//   1 gauge menu  keys 2 (minus) and 3 (plus) on the row last selected:
//                 PROFILE 1..3, GAUGE SCREEN COUNT 1..15, EDIT GAUGES.
//   2, 3, 4, 7    the default handler (1 next screen, 0 previous, 3 main
//                 menu); on 4 also the key bar shown.
//   6 calibration menu  keys 2 and 3 on the row last selected: BOOST
//                 CONTROL 1..5, the three switches toggled.
//   8 splash      0 release opens the quad screen.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// Hold time after which a held key acts: more than this many milliseconds.
inline constexpr uint32_T TIMER_7JE7R_HOLD_MS = 2999;

// Step 17 of the 5 ms task.
void Timer_7Je7r_Keys(void);

