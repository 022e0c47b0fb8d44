// Display values of the 5 ms task: every engine value turned into the text,
// the number, the scale ends and the decimals that its gauges draw, in the
// units chosen in the settings.
//
// Each display stanza owns an 11-byte text buffer and a refresh time in DW.
// Its text is rewritten at most once per 250 ms of the millisecond clock, as
// "%*.*f" with the stanza's width and precision, or as "---" once the
// stanza's message is 300 runs old; its numbers are written on every run.
// A value in a selectable unit has one stanza per unit code; only the
// stanza of the code set now runs, and a code outside the unit's range runs
// none (the members keep what the last valid code wrote).
//
// The calls of one run, in the task's order:
//   step 11  Timer_7Je7r_StoreOnOffTexts       (with the caption pointers)
//   step 14  Timer_7Je7r_DisplayValues         (I, II, III, IV, V in turn)
//   step 16  Timer_7Je7r_UnitCaptions, then Timer_7Je7r_OnOffStrings
#pragma once

#include "Timer_7Je7r_locals.h"
#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_types.h"

// Buffer size of every display text: 9 characters, the terminator and a last
// byte that no writer touches.
inline constexpr uint32_T TIMER_7JE7R_TEXT_SIZE = 11;

// One display stanza: when more than 250 ms have passed since *refresh was
// last set (it holds the time of the last rewrite plus 500 ms, 0.0 before
// the first), writes value into text ("%*.*f", or "---" when age is 300 or
// more) and sets *refresh to now + 500 ms. The clock is compared modulo
// 2^32, so texts keep refreshing across its wrap after 49.7 days.
//   refresh 0.0                         -> due
//   rewritten at t: at t + 250 not due, at t + 251 due
// Returns whether it was due. A null text or refresh does nothing.
bool Timer_7Je7r_DisplayStanza(S_String *text, real_T *refresh, uint16_T age, uint8_T width,
                               uint8_T precision, real_T value);

// The display values of step 14, in this order: mass air flow to pressure
// ratio; wastegate set point and air-fuel values; temperatures, radiator
// pressure, driven wheel speed, EGTs; exhaust, fuel, inlet and manifold
// pressures and manifold temperature; nitrous, wheel speed, oil,
// transmission, wastegate and brake values. With them the label and icon
// references of the gauges and the four titles that carry a live value.
void Timer_7Je7r_DisplayValuesI(const TIMER_7JE7R_LOCALS_T *run);
void Timer_7Je7r_DisplayValuesII(const TIMER_7JE7R_LOCALS_T *run);
void Timer_7Je7r_DisplayValuesIII(const TIMER_7JE7R_LOCALS_T *run);
void Timer_7Je7r_DisplayValuesIV(const TIMER_7JE7R_LOCALS_T *run);
void Timer_7Je7r_DisplayValuesV(const TIMER_7JE7R_LOCALS_T *run);
// All five in order: step 14.
void Timer_7Je7r_DisplayValues(const TIMER_7JE7R_LOCALS_T *run);

// The chosen unit captions B.PressureUnits, B.SpeedUnits, B.TempUnits and
// B.FuelUnits from the caption members of the unit codes set now; a code
// outside its range leaves its caption as it was.
void Timer_7Je7r_UnitCaptions(void);

// The two on/off texts: "ON" when the value is above 0.0, else "OFF", "---"
// when stale; manual mode (0x109) and torque-converter lock-up (0x119).
void Timer_7Je7r_OnOffStrings(const TIMER_7JE7R_LOCALS_T *run);
// Points B.vorlix_string_o (manual mode) and B.vorlix_string (lock-up) at
// the two on/off buffers.
void Timer_7Je7r_StoreOnOffTexts(void);

// The unit a received value is in, as the display takes it: the unit of
// the branch of its unit setting that shows it unconverted ("kPa" for
// pressures, "degC" for temperatures, "MPH" for speeds); nullptr for a
// value that no row converts by a unit setting. The value is a block output
// (real or 16-bit) or a run local of the task; the other two are null.
//   (&B::OilTemp, nullptr, nullptr) -> "degC";  (&B::RPM, ...) -> nullptr
const char *Timer_7Je7r_ReceivedUnit(real_T BlockIO_Torvyn_Kolvar_V5z::*b, uint16_T BlockIO_Torvyn_Kolvar_V5z::*b16,
                                     real_T TIMER_7JE7R_LOCALS_T::*local);

// Every display buffer empty, as at start (the model's initialize clears B
// and DW, which hold the references and the refresh times).
void Timer_7Je7r_DisplayInit(void);

