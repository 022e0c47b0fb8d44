// The 5 ms task body (runs every 10 ms on the signal thread, from
// Thread_Foreground).
//
// One run, always all of these steps in this order; only the work inside a
// step is conditional. Values handed from step to step live in the run's
// locals (Timer_7Je7r_locals.h):
//    1  receive 0x109                        (Timer_7Je7r_rx.h)
//    2  data log: start and eject            (Timer_7Je7r_log.h)
//    3  receive 0x151, 0x165, 0x148, 0x149, 0x147..0x140
//    4  receive 0x130 on CAN port 1
//    5  receive the fault messages 0x133, 0x132, 0x121
//    6  receive 0x127 .. 0x101, 0x125
//    7  data log sync (Timer_7Je7r_log.h); copies of the logging bit and
//       the valet modes into the RAM block
//    8  receive 0x122, 0x124, 0x123; copies into the RAM block
//    9  I/O board (with the I/O board data interface)
//   10  screen references; the first run enters the splash screen again
//   11  gauge references, profile, captions (Timer_7Je7r_slots.h)
//   12  gear texts
//   13  fault texts
//   14  display values                       (Timer_7Je7r_display.h)
//   15  quad slots
//   16  unit captions and the on/off texts
//   17  keys of the current screen           (Timer_7Je7r_keys.h)
//   18  calibration-choice message 0x131     (Timer_7Je7r_cal.h)
//   19  end of run: peak states, the clock reading of step 7, first-run flag
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

void Timer_7Je7r(void);

// Step 7's copies: RAM LoggBitActive = B.Start_Log; RAM ValetMode = 1
// unless B.Valet_Mode is 0.0 (a NaN counts as set); ValetMode2 likewise
// from B.Valet_Mode2.
void Timer_7Je7r_StatusCopies(void);

// The millisecond clock the task's timers read (display refreshes, key
// holds, the data log's syncs and row time stamps); null restores
// get_uptime_milliseconds. For tests and benchmarks.
void Timer_7Je7r_SetClock(uint32_T (*clock)(void));
uint32_T Timer_7Je7r_Now(void);
