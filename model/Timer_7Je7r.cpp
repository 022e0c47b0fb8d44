// The 5 ms task body.
#include "Timer_7Je7r.h"

#include "Timer_7Je7r_cal.h"
#include "Timer_7Je7r_display.h"
#include "Timer_7Je7r_keys.h"
#include "Timer_7Je7r_log.h"
#include "Timer_7Je7r_locals.h"
#include "Timer_7Je7r_rx.h"
#include "Timer_7Je7r_slots.h"
#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "ioboard_drv.h"
#include "mmi.h"
#include "timer_drv.h"

namespace {

// Step 9: the readings (unused) and relay output 1 off, 2 on.
void ioBoard(TIMER_7JE7R_LOCALS_T *run)
{
    run->rtb_SupplyVoltage = fGetIOSupplyVoltage();
    run->rtb_AN1Count = Timer_7Je7r_CountOf(fGetANValue(ANALOG_CHANNEL_1), 409.6);
    bSetIODigOutput(DIG_OUT_CHANNEL_1, FALSE);
    bSetIODigOutput(DIG_OUT_CHANNEL_2, TRUE);
}

// Step 10.
void screenReferences(void)
{
    Torvyn_Kolvar_V5z_StoreScreenIds();
    // Timer_7Je7r sets this state to 1 at the end of a run, so the first run, which finds 0, is
    // the one that enters the splash screen.
    if (Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_nf == 0)
        MMIScreenGoto(TORVYN_SCREEN_SPLASH);
}

}  // namespace

void Timer_7Je7r_StatusCopies(void)
{
    const BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    RAMVariables.LoggBitActive = b.Start_Log;
    RAMVariables.ValetMode = b.Valet_Mode != 0.0 ? 1 : 0;  // a NaN counts as set
    RAMVariables.ValetMode2 = b.Valet_Mode2 != 0.0 ? 1 : 0;
}

void Timer_7Je7r(void)
{
    TIMER_7JE7R_LOCALS_T run{};  // every step that hands a value on writes it first

    Timer_7Je7r_ReceiveStatus(&run);                      // 1
    Timer_7Je7r_LogControl();                             // 2
    Timer_7Je7r_ReceiveExhaustKnock(&run);                // 3
    Timer_7Je7r_ReceivePort1(&run);                       // 4
    Timer_7Je7r_ReceiveFaults(&run);                      // 5
    Timer_7Je7r_ReceiveEngine(&run);                      // 6

    // Read once for both uses: LogSync gets it beside the reading of the previous run, and the end
    // of the run stores it for the next. A second reading there would lose the time the steps
    // between take.
    const uint32_T now = Timer_7Je7r_Now();               // 7
    Timer_7Je7r_LogSync(now, Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_e2c);
    Timer_7Je7r_StatusCopies();

    Timer_7Je7r_ReceiveIdentity(&run);                    // 8
    ioBoard(&run);                                        // 9
    screenReferences();                                   // 10

    Timer_7Je7r_GaugeReferences();                        // 11
    // References come before contents: this stores where the on/off texts live, and
    // Timer_7Je7r_OnOffStrings writes the characters into those same buffers later in the run.
    Timer_7Je7r_StoreOnOffTexts();
    Timer_7Je7r_GearTexts(&run);                          // 12
    Timer_7Je7r_FaultTexts();                             // 13
    Timer_7Je7r_DisplayValues(&run);                      // 14
    Timer_7Je7r_QuadSlots();                              // 15
    Timer_7Je7r_UnitCaptions();                           // 16
    Timer_7Je7r_OnOffStrings(&run);                       //    (stores their refresh times too)
    Timer_7Je7r_Keys();                                   // 17
    Timer_7Je7r_CalibrationMessage();                     // 18

    Timer_7Je7r_StorePeaks(&run);                         // 19
    Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_e2c = now;
    // Set last, so that screenReferences in step 10 still sees 0 during the first run.
    Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_nf = 1;
}

namespace {
// Never null: it starts with get_uptime_milliseconds and Timer_7Je7r_SetClock swaps a null for it,
// so Timer_7Je7r_Now calls it unchecked. It is a plain variable without a lock, shared by the
// timers that read the clock through Timer_7Je7r_Now.
uint32_T (*m_clock)(void) = get_uptime_milliseconds;
}  // namespace

void Timer_7Je7r_SetClock(uint32_T (*clock)(void))
{
    m_clock = clock != nullptr ? clock : get_uptime_milliseconds;
}

uint32_T Timer_7Je7r_Now(void)
{
    return m_clock();
}
