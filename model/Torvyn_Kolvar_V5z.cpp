// The model: initialize, step and terminate, and the small sub-blocks that
// the tasks, the screens and the triggers share.
#include "Torvyn_Kolvar_V5z.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Menu_CalMenu.h"
#include "Menu_GaugeMenu.h"
#include "Menu_Menu1.h"
#include "Screen_Faults.h"
#include "Screen_Knock.h"
#include "Screen_QuadScreen.h"
#include "Screen_Settings.h"
#include "Screen_Splash.h"
#include "Screen_SysInfo.h"
#include "Timer_7Je7r_log.h"
#include "Torvyn_Kolvar_V5z_triggers.h"
#include "Trigger_DefaultButtonHandler.h"
#include "Trigger_GoToNextScreen.h"
#include "Trigger_GoToPrevScreen.h"
#include "Trigger_GoToScreenNumber.h"
#include "Trigger_QuadNext.h"
#include "can_38652__0002.h"
#include "can_38653__0002.h"
#include "data.h"
#include "elements.h"
#include "ioboard_drv.h"
#include "images.h"
#include "menu.h"
#include "mmi.h"
#include "outimage.h"
#include "text_format.h"
#include "timer_drv.h"

// These hold 0 until Torvyn_Kolvar_V5z_initialize sets them in its first step, so nothing may use
// them before that.
real_T rtNaN, rtInf, rtMinusInf;
real32_T rtNaNF, rtInfF, rtMinusInfF;

namespace {

// Receive age from which a display text shows "---" (task runs).
constexpr uint16_T kSignalTimeoutAge = 300;

// Quad pages and slots of a profile.
constexpr uint8_T kPages = 15;
constexpr uint8_T kSlots = 4;

U32 newElementId(void)
{
    return ElementGetNewId();
}

// A text that can be written: a descriptor with a buffer of at least one byte.
bool writable(string s)
{
    // The size test matters because the writers below pass size - 1 on; for a size of 0 that would
    // wrap round to a huge unsigned length.
    return s != nullptr && s->string != nullptr && s->size >= 1;
}

// The code of the current page and selected slot of a profile, when both
// are in range.
void setProfileCode(uint16_T (&profile)[PROFILE_CODES], uint16_T code)
{
    // Page and slot both count from 1, so 0 is refused as well as a number too high, and the
    // profile then keeps its codes.
    const uint8_T page = EEVariables_RAMShadow.CURRENT_QUAD_SCREEN;
    const uint8_T slot = EEVariables_RAMShadow.SELECTED_QUAD;
    if (page < 1 || page > kPages || slot < 1 || slot > kSlots)
        return;
    // Page 2, slot 3 gives element 1 x 4 + 2 = 6, and the last one, page 15, slot 4, gives 14 x 4
    // + 3 = 59.
    profile[(page - 1) * kSlots + (slot - 1)] = code;
}

}  // namespace

// ---------------------------------------------------------------------------
// initialize, step, terminate

void Torvyn_Kolvar_V5z_initialize(void)
{
    // 1. non-finite constants
    rtNaN = std::numeric_limits<real_T>::quiet_NaN();
    rtInf = std::numeric_limits<real_T>::infinity();
    rtMinusInf = -std::numeric_limits<real_T>::infinity();
    rtNaNF = std::numeric_limits<real32_T>::quiet_NaN();
    rtInfF = std::numeric_limits<real32_T>::infinity();
    rtMinusInfF = -std::numeric_limits<real32_T>::infinity();

    // 2. block outputs (every trigger reference TRIGGER_REF_NULL, the
    // constant sub-block outputs 0) and states
    Torvyn_Kolvar_V5z_ResetB();
    // Has to stay ahead of step 6, which stores element ids and start times in these same states.
    Torvyn_Kolvar_V5z_ResetDWork();
    Timer_7Je7r_LogInit();

    // 3. analogue input 1 of the I/O board in low-gain voltage mode, filter
    // rate 0.75 (the board's open later sets every rate back to 0.5)
    bSetANVoltageLowGainMode(ANALOG_CHANNEL_1);
    bSetANFilterRate(ANALOG_CHANNEL_1, 0.75f);

    // 4. screen ids
    Torvyn_Kolvar_V5z_StoreScreenIds();

    // 5. the gauge trigger references (Torvyn_Kolvar_V5z_triggers.h); the
    // four slot references keep TRIGGER_REF_NULL
    Torvyn_Kolvar_V5z_StoreGaugeTriggers();

    // 6. screens; each MMIScreenGoto runs the screen's Enter at once
    D_Work_Torvyn_Kolvar_V5z &dw = Torvyn_Kolvar_V5z_DWork;
    // The ids are taken before the screen is entered, since MMIScreenGoto runs its Enter function
    // straight away.
    dw.display_element_DWORK1_e = newElementId();
    dw.display_element_DWORK1_gp = newElementId();
    MMIRegisterScreen(TORVYN_SCREEN_QUAD, Screen_QuadScreen_Enter, Screen_QuadScreen_Create, Screen_QuadScreen_Update,
                      nullptr);
    // A screen is registered before it is gone to; keep that order when adding one.
    MMIScreenGoto(TORVYN_SCREEN_QUAD);
    // Starting from the present uptime instead of 0 keeps the time since power-up out of the first
    // difference taken from this value.
    dw.vorlix_delta_time_DWORK1_i = get_uptime_milliseconds();
    dw.UnitDelay_DSTATE_fm = 0;
    dw.vorlix_delta_time_DWORK1 = get_uptime_milliseconds();
    dw.UnitDelay_DSTATE_oq = 0;
    Torvyn_Kolvar_V5z_GotoNextScreen_Start();
    Torvyn_Kolvar_V5z_QuadNext_Start();
    // The three menu screens are only registered during start-up; unlike the other screens they
    // are not entered here.
    MMIRegisterScreen(TORVYN_SCREEN_GAUGE_MENU, Menu_GaugeMenu_Enter, MenuScreenCreate, Menu_GaugeMenu_Update,
                      MenuScreenExit);
    dw.display_element_DWORK1_g = newElementId();
    MMIRegisterScreen(TORVYN_SCREEN_KNOCK, Screen_Knock_Enter, Screen_Knock_Create, Screen_Knock_Update, nullptr);
    MMIScreenGoto(TORVYN_SCREEN_KNOCK);
    Torvyn_Kolvar_V5z_DefaultButtonHandler_Start();
    dw.display_element_DWORK1 = newElementId();
    MMIRegisterScreen(TORVYN_SCREEN_SETTINGS, Screen_Settings_Enter, Screen_Settings_Create, Screen_Settings_Update,
                      nullptr);
    MMIScreenGoto(TORVYN_SCREEN_SETTINGS);
    dw.display_element_DWORK1_c = newElementId();
    MMIRegisterScreen(TORVYN_SCREEN_FAULTS, Screen_Faults_Enter, Screen_Faults_Create, Screen_Faults_Update, nullptr);
    MMIScreenGoto(TORVYN_SCREEN_FAULTS);
    MMIRegisterScreen(TORVYN_SCREEN_MAIN_MENU, Menu_Menu1_Enter, MenuScreenCreate, Menu_Menu1_Update, MenuScreenExit);
    MMIRegisterScreen(TORVYN_SCREEN_CAL_MENU, Menu_CalMenu_Enter, MenuScreenCreate, Menu_CalMenu_Update,
                      MenuScreenExit);
    dw.display_element_DWORK1_p = newElementId();
    MMIRegisterScreen(TORVYN_SCREEN_SYSINFO, Screen_SysInfo_Enter, Screen_SysInfo_Create, Screen_SysInfo_Update,
                      nullptr);
    MMIScreenGoto(TORVYN_SCREEN_SYSINFO);
    MMIRegisterScreen(TORVYN_SCREEN_SPLASH, Screen_Splash_Enter, Screen_Splash_Create, Screen_Splash_Update, nullptr);
    // Has to stay the last screen change of the sequence, so that the splash screen is the one
    // left selected when initialization ends.
    MMIScreenGoto(TORVYN_SCREEN_SPLASH);

    // 7. CAN ports 0 and 1 with their receive tables
    start_CAN_38652__0002();
    start_CAN_38653__0002();

    // 8. edge states: all 0 but the three rising-edge inputs, which start at
    // 1 so that an input already high makes no edge
    Torvyn_Kolvar_V5z_ResetPrevZC();

    // 9. trigger flags; the quad-navigation flags stay 0
    Torvyn_Kolvar_V5z_EnableGaugeTriggers();
    Trigger_DefaultButtonHandler_enabled = 1;
    Trigger_GoToNextScreen_enabled = 1;
    Trigger_GoToPrevScreen_enabled = 1;
    Trigger_GoToScreenNumber_enabled = 1;

    // 10. the calibration-choice message stays at 100 ms
    can_set_period_3019__0004(100);
}

boolean_T rtIsNaN(real_T value)
{
    // A NaN compares unequal even to itself, so a comparison with rtNaN could not find one; the
    // library test can. The result is exactly 0 or 1.
    return std::isnan(value) ? 1 : 0;
}

// Does nothing: the periodic work sits in the timer task bodies, such as Timer_aUXrF for the log
// rows.
void Torvyn_Kolvar_V5z_step(void) {}

void trigger_ground(void) {}

void Torvyn_Kolvar_V5z_terminate(void) {}

void Torvyn_Kolvar_V5z_StoreScreenIds(void)
{
    // Initialization calls this after the block outputs are reset; the other way round the reset
    // would wipe the ids.
    Torvyn_Kolvar_V5z_B.SysInfo = TORVYN_SCREEN_SYSINFO;
    Torvyn_Kolvar_V5z_B.Faults = TORVYN_SCREEN_FAULTS;
    Torvyn_Kolvar_V5z_B.Knock = TORVYN_SCREEN_KNOCK;
    Torvyn_Kolvar_V5z_B.QuadsScreen = TORVYN_SCREEN_QUAD;
}

// Returns the time since the previous call with the same *last and moves *last on. Each user needs
// its own variable, as a shared one would split the elapsed time between them.
uint32_T GetDeltaTime_ms(uint32_T *last)
{
    if (last == nullptr)
        return 0;
    // The clock is read once and used for both the difference and the new *last, so no millisecond
    // is lost between two calls.
    const uint32_T now = get_uptime_milliseconds();
    // Unsigned subtraction stays right when the uptime wraps: from 0xFFFFFFF0 to 0x00000010 gives
    // 0x20, 32 ms. Gaps of 2^32 ms or more, about 49.7 days, cannot be told from shorter ones.
    const uint32_T delta = now - *last;  // modulo 2^32
    *last = now;
    return delta;
}

// ---------------------------------------------------------------------------
// Sub-blocks

void mul_wide_u32(uint32_T in0, uint32_T in1, uint32_T *ptrOutBitsHi, uint32_T *ptrOutBitsLo)
{
    // Splits both factors into 16-bit halves, so that each of the four partial products fits 32
    // bits; the largest is 0xFFFF x 0xFFFF = 0xFFFE0001.
    const uint32_T aH = in0 >> 16, aL = in0 & 0xFFFFu;
    const uint32_T bH = in1 >> 16, bL = in1 & 0xFFFFu;
    const uint32_T p1 = bH * aL;
    const uint32_T p0 = bL * aL;
    const uint32_T lo1 = (p1 << 16) + p0;
    const uint32_T p2 = bL * aH;
    const uint32_T lo = lo1 + (p2 << 16);
    // A sum smaller than one of its terms has wrapped, which gives the two carries. For 0xFFFFFFFF
    // x 0xFFFFFFFF, lo1 is 0xFFFF0001 without a carry, lo wraps to 1 with one, and hi becomes
    // 0xFFFFFFFE.
    const uint32_T hi = (p1 >> 16) + (p2 >> 16) + bH * aH + (lo < (p2 << 16) ? 1u : 0u) + (lo1 < p0 ? 1u : 0u);
    *ptrOutBitsHi = hi;
    *ptrOutBitsLo = lo;
}

uint32_T mul_u32_u32_u32_sr36(uint32_T a, uint32_T b)
{
    uint32_T hi, lo;
    mul_wide_u32(a, b, &hi, &lo);
    // The high word is already the product shifted by 32, so 4 more make 36. With the factor
    // 0xAAAAAAAB and 25 the high word is 16, and the result 1 = 25 / 24.
    return hi >> 4;
}

uint32_T mul_u32_u32_u32_sr37(uint32_T a, uint32_T b)
{
    uint32_T hi, lo;
    mul_wide_u32(a, b, &hi, &lo);
    // 32 + 5 = 37 bits in all. With 0x88888889 and 125 the high word is 66, and the result 2 = 125
    // / 60.
    return hi >> 5;
}

uint32_T mul_u32_u32_u32_sr38(uint32_T a, uint32_T b)
{
    uint32_T hi, lo;
    mul_wide_u32(a, b, &hi, &lo);
    // 32 + 6 = 38 bits in all. With 0x10624DD3 and 5000 the high word is 320, and the result 5 =
    // 5000 / 1000.
    return hi >> 6;
}

void Torvyn_Kolvar_V5z_Subsystem(boolean_T enable)
{
    if (enable)
        RAMVariables.START_SCREEN = EEVariables_RAMShadow.CURRENT_SCREEN;
}

void Torvyn_Kolvar_V5z_Subsystem1_k(boolean_T enable, uint8_T CurrentScreen)
{
    // Changes only the settings image in RAM; storing it is left to App_EE_Store, which the 1 s
    // task calls.
    if (enable)
        EEVariables_RAMShadow.CURRENT_SCREEN = CurrentScreen;
}

void Torvyn_Kolvar_V5z_WriteStringHigh(uint8_T enable, uint8_T arr0, uint8_T arr1, uint8_T arr2, uint8_T arr3,
                                       uint8_T arr4, uint8_T arr5, uint8_T arr6, string str)
{
    if (!enable || !writable(str))
        return;
    const uint8_T bytes[7] = {arr0, arr1, arr2, arr3, arr4, arr5, arr6};
    // Copies no more than the buffer holds, up to all seven bytes.
    const uint32_T n = str->size < 7 ? str->size : 7;
    memcpy(str->string, bytes, n);
    // The terminator goes behind the seventh byte or, in a shorter buffer, onto its last byte. A
    // size of 8 keeps all seven characters; a size of 5 copies five and then overwrites the fifth,
    // leaving four.
    str->string[str->size - 1 < 7 ? str->size - 1 : 7] = '\0';
}

void Torvyn_Kolvar_V5z_ShowDriverInfoLight(boolean_T enable, boolean_T prev)
{
    (void)prev;
    if (enable)
        outimageEx(4, 2, &image_xwGco, 100, ALPHA_INVARIANT, LAYER2);
}

void Torvyn_Kolvar_V5z_Subsystem_m(uint8_T enable, string buffer, string name, string units, string *string_out)
{
    if (!enable)
        return;
    // The output is the buffer's own descriptor, not a copy, and is set even when the buffer
    // cannot be written; the text then stays as it was.
    if (string_out != nullptr)
        *string_out = buffer;
    // The name "Boost" with the units "KPA" gives "Boost (KPA):".
    if (writable(buffer))
        TextJoin(buffer->string, buffer->size - 1, {S_StringText(name), " (", S_StringText(units), "):"});
}

void Torvyn_Kolvar_V5z_Subsystem1(uint8_T enable, string buffer, string name, string *string_out)
{
    if (!enable)
        return;
    if (string_out != nullptr)
        *string_out = buffer;
    if (writable(buffer))
        TextJoin(buffer->string, buffer->size - 1, {S_StringText(name), ":"});
}

void Torvyn_Kolvar_V5z_SignalTimeout(boolean_T enable, string s)
{
    if (enable && writable(s))
        TextJoin(s->string, s->size - 1, {"---"});
}

void Torvyn_Kolvar_V5z_UpdateDisplayValue250ms(uint8_T enable, uint16_T age, string s, uint8_T numchar,
                                               uint8_T precision, real_T value)
{
    if (!enable)
        return;
    // The age is tested before the value, so an old value is never shown as current: at 299 runs
    // the number still appears, at 300 the dashes do.
    if (age >= kSignalTimeoutAge) {
        Torvyn_Kolvar_V5z_SignalTimeout(1, s);
        return;
    }
    if (writable(s))
        TextFormatFixed(s->string, s->size - 1, (int)numchar, (int)precision, value);
}

void Torvyn_Kolvar_V5z_UpdateDisplayValue250ms_e(uint8_T enable, uint16_T age, real_T value, string s)
{
    if (!enable || !writable(s))
        return;
    // Only a value above 0 reads ON. Zero, negative values and NaN read OFF, as a comparison with
    // NaN is false.
    const char *text = age >= kSignalTimeoutAge ? "---" : (value > 0.0 ? "ON" : "OFF");
    TextJoin(s->string, s->size - 1, {text});
}

void Torvyn_Kolvar_V5z_AF(uint8_T enable, string caption, string *Units)
{
    // Hands on the pointer, not the characters, so the caption has to outlive every use of *Units.
    if (enable && Units != nullptr)
        *Units = caption;
}

void Torvyn_Kolvar_V5z_QuadNext_Start(void) {}

void Torvyn_Kolvar_V5z_QuadNext(boolean_T u, rtZCE_QuadNext_Torvyn_Kolvar_V5z *zce)
{
    // Acts on the falling edge, when u returns to 0 after being set. For u = 1, 1, 0, 0 the
    // trigger runs once, on the third call.
    if (u == 0 && zce->QuadNext_Trig_ZCE != 0)
        Trigger_QuadNext();
    // Updated on every call, with or without an edge; otherwise the trigger would run again on
    // each call while u stays 0.
    zce->QuadNext_Trig_ZCE = u != 0 ? 1 : 0;
}

void Torvyn_Kolvar_V5z_Profile1(uint8_T enable, uint16_T In1)
{
    if (enable)
        setProfileCode(EEVariables_RAMShadow.PROFILE_1, In1);
}

void Torvyn_Kolvar_V5z_Profile2(uint8_T enable, uint16_T In1)
{
    if (enable)
        setProfileCode(EEVariables_RAMShadow.PROFILE_2, In1);
}

void Torvyn_Kolvar_V5z_Profile3(uint8_T enable, uint16_T In1)
{
    if (enable)
        setProfileCode(EEVariables_RAMShadow.PROFILE_3, In1);
}

void Torvyn_Kolvar_V5z_StoreSelectedGauge(uint8_T type, uint8_T index)
{
    // The type goes into the high byte and the index into the low one: type 3, index 5 gives 773 =
    // 0x0305.
    const uint16_T code = (uint16_T)(type * 256 + index);
    const uint8_T profile = EEVariables_RAMShadow.USER_PROFILE;
    // At most one of the three calls is enabled. With a profile other than 1 to 3 no code is
    // stored, yet the selection in RAMVariables below is still updated.
    Torvyn_Kolvar_V5z_Profile1(profile == 1, code);
    Torvyn_Kolvar_V5z_Profile2(profile == 2, code);
    Torvyn_Kolvar_V5z_Profile3(profile == 3, code);
    RAMVariables.SelectedGaugeType = type;
    RAMVariables.SelectedGaugeIndex = index;
}

void Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem1(void)
{
    // The negation leaves exactly 0 or 1, so any nonzero setting turns to 0 at the first toggle.
    EEVariables_RAMShadow.TractionControl = !EEVariables_RAMShadow.TractionControl;
}

void Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem2_e(void)
{
    EEVariables_RAMShadow.HighOctane = !EEVariables_RAMShadow.HighOctane;
}

void Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem3(void)
{
    EEVariables_RAMShadow.ALT_TIRE = !EEVariables_RAMShadow.ALT_TIRE;
}

void Torvyn_Kolvar_V5z_DefaultButtonHandler_Start(void) {}

void Torvyn_Kolvar_V5z_DefaultButtonHandler(boolean_T enable)
{
    if (enable)
        Trigger_DefaultButtonHandler();
}

void Torvyn_Kolvar_V5z_SetXY(uint16_T x, uint16_T y)
{
    // Gauge functions are called without arguments, so a position goes through these shared
    // variables and has to be set before the gauge runs.
    RAMVariables.arg_x = x;
    RAMVariables.arg_y = y;
}

void Torvyn_Kolvar_V5z_Trigger1(trigger_ref gauge)
{
    // A null reference draws nothing; the SelectGauge functions rely on this when an id is out of
    // range.
    if (gauge != nullptr)
        gauge();
}

void Torvyn_Kolvar_V5z_SelectGauge1(uint8_T enable, uint16_T id, const trigger_ref (&gauges)[TORVYN_QUAD_GAUGES],
                                    trigger_ref *Gauge)
{
    // An id past the table gives null instead of reading beyond it. When not enabled, *Gauge keeps
    // its earlier value, so of several selectors sharing one output only the enabled one decides.
    if (enable)
        *Gauge = id < TORVYN_QUAD_GAUGES ? gauges[id] : nullptr;
}

void Torvyn_Kolvar_V5z_SelectGauge2(uint8_T enable, uint16_T id, trigger_ref Quads, trigger_ref *Gauge)
{
    // There is a single gauge of this kind, so index 0 is the only one that selects it.
    if (enable)
        *Gauge = id == 0 ? Quads : nullptr;
}

void Torvyn_Kolvar_V5z_SelectGauge4(uint8_T enable, uint16_T id, const trigger_ref (&gauges)[TORVYN_LARGE_GAUGES],
                                    trigger_ref *Gauge)
{
    if (enable)
        *Gauge = id < TORVYN_LARGE_GAUGES ? gauges[id] : nullptr;
}

void Torvyn_Kolvar_V5z_u(boolean_T enable, real_T value, rtB_u_Torvyn_Kolvar_V5z *localB,
                         rtDW_u_Torvyn_Kolvar_V5z *localDW)
{
    // u_MODE remembers that the block was enabled, so the reset runs once, on the change to
    // disabled. Enabled with 5, In1 is 5; the first disabled call sets it to 0, and further ones
    // touch nothing.
    if (enable) {
        localDW->u_MODE = 1;
        localB->In1 = value;
    } else if (localDW->u_MODE) {
        Torvyn_Kolvar_V5z_u_Disable(localB, localDW);
    }
}

void Torvyn_Kolvar_V5z_u_Disable(rtB_u_Torvyn_Kolvar_V5z *localB, rtDW_u_Torvyn_Kolvar_V5z *localDW)
{
    localB->In1 = 0.0;
    localDW->u_MODE = 0;
}

void Torvyn_Kolvar_V5z_GotoNextScreen_Start(void) {}

void Torvyn_Kolvar_V5z_GotoNextScreen(void)
{
    // In spite of the function's name this runs Trigger_GoToScreenNumber, not
    // Trigger_GoToNextScreen.
    Trigger_GoToScreenNumber();
}
