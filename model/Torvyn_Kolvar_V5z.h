// The model's data: block outputs, states, edge states and constant blocks.
//
// Torvyn_Kolvar_V5z_B          block outputs (signals one block computes and others read)
// Torvyn_Kolvar_V5z_DWork      states kept from one run to the next
// Torvyn_Kolvar_V5z_PrevZCSigState  last level of each edge-triggered input
// Torvyn_Kolvar_V5z_ConstB     constant block outputs
// Torvyn_Kolvar_V5z_ConstP     constant parameters (the header lines of the data log)
//
// The members are listed in Torvyn_Kolvar_V5z_members.h. None of these
// structures has a lock: the 5 ms task writes them on the signal thread
// while screens and gauges read them on the main thread.
#pragma once

#include "Torvyn_Kolvar_V5z_members.h"
#include "Torvyn_Kolvar_V5z_types.h"

// Output of a constant sub-block.
struct rtB_u_Torvyn_Kolvar_V5z {
    real_T In1;
};

// Enable memory of a constant sub-block.
struct rtDW_u_Torvyn_Kolvar_V5z {
    boolean_T u_MODE;
};

// Edge state handed by address to Torvyn_Kolvar_V5z_QuadNext.
struct rtZCE_QuadNext_Torvyn_Kolvar_V5z {
    ZCSigState QuadNext_Trig_ZCE;
};

#define TORVYN_MEMBER(type, name) type name;
#define TORVYN_B_REAL(name) TORVYN_MEMBER(real_T, name)
// Texts start at the empty text, never null.
#define TORVYN_B_STRING(name) string name = &Torvyn_Kolvar_V5z_EmptyText;
#define TORVYN_B_IMAGE(name) TORVYN_MEMBER(image, name)
#define TORVYN_B_TRIGGER(name) trigger_ref name = TRIGGER_REF_NULL;
#define TORVYN_B_SCREEN(name) TORVYN_MEMBER(screen_ref, name)
#define TORVYN_B_FILE(name) TORVYN_MEMBER(file_type, name)
#define TORVYN_B_UINT32(name) TORVYN_MEMBER(uint32_T, name)
#define TORVYN_B_UINT16(name) TORVYN_MEMBER(uint16_T, name)
#define TORVYN_B_UINT8(name) TORVYN_MEMBER(uint8_T, name)
#define TORVYN_B_UINT8x8(name) uint8_T name[8];
#define TORVYN_B_BOOLEAN(name) TORVYN_MEMBER(boolean_T, name)
#define TORVYN_B_SUBBLOCK(name) TORVYN_MEMBER(rtB_u_Torvyn_Kolvar_V5z, name)

// Block outputs. A value-initialised object ({}) has every number 0, every
// text at the empty text and every trigger reference TRIGGER_REF_NULL.
struct BlockIO_Torvyn_Kolvar_V5z {
    TORVYN_B_REAL_MEMBERS(TORVYN_B_REAL)
    TORVYN_B_STRING_MEMBERS(TORVYN_B_STRING)
    TORVYN_B_IMAGE_MEMBERS(TORVYN_B_IMAGE)
    TORVYN_B_TRIGGER_MEMBERS(TORVYN_B_TRIGGER)
    TORVYN_B_SCREEN_MEMBERS(TORVYN_B_SCREEN)
    TORVYN_B_FILE_MEMBERS(TORVYN_B_FILE)
    TORVYN_B_UINT32_MEMBERS(TORVYN_B_UINT32)
    TORVYN_B_UINT16_MEMBERS(TORVYN_B_UINT16)
    TORVYN_B_UINT8_MEMBERS(TORVYN_B_UINT8)
    TORVYN_B_UINT8x8_MEMBERS(TORVYN_B_UINT8x8)
    TORVYN_B_BOOLEAN_MEMBERS(TORVYN_B_BOOLEAN)
    TORVYN_B_SUBBLOCK_MEMBERS(TORVYN_B_SUBBLOCK)
};

#define TORVYN_DW_REAL(name) TORVYN_MEMBER(real_T, name)
#define TORVYN_DW_UINT32(name) TORVYN_MEMBER(uint32_T, name)
// Element ids are the element registry's U32 ids.
#define TORVYN_DW_ELEMENT(name) TORVYN_MEMBER(uint32_T, name)
#define TORVYN_DW_UINT8(name) TORVYN_MEMBER(uint8_T, name)
#define TORVYN_DW_BOOLEAN(name) TORVYN_MEMBER(boolean_T, name)
#define TORVYN_DW_SUBBLOCK(name) TORVYN_MEMBER(rtDW_u_Torvyn_Kolvar_V5z, name)

// States.
struct D_Work_Torvyn_Kolvar_V5z {
    TORVYN_DW_REAL_MEMBERS(TORVYN_DW_REAL)
    TORVYN_DW_UINT32_MEMBERS(TORVYN_DW_UINT32)
    TORVYN_DW_ELEMENT_MEMBERS(TORVYN_DW_ELEMENT)
    TORVYN_DW_UINT8_MEMBERS(TORVYN_DW_UINT8)
    TORVYN_DW_BOOLEAN_MEMBERS(TORVYN_DW_BOOLEAN)
    TORVYN_DW_SUBBLOCK_MEMBERS(TORVYN_DW_SUBBLOCK)
};

// Edge states, in this order, with their start values.
struct PrevZCSigStates_Torvyn_Kolvar_V5z {
    ZCSigState SettingsScreen2_Trig_ZCE;                // 0, falling
    ZCSigState GotoPrevScreen_Trig_ZCE;                 // 0, falling
    ZCSigState GotoNextScreen1_Trig_ZCE;                // 0, falling
    ZCSigState GotoScreen_Trig_ZCE;                     // 0, falling
    ZCSigState Increment_Trig_ZCE;                      // 0, falling
    ZCSigState Decrement_Trig_ZCE;                      // 0, falling
    ZCSigState Increment_Trig_ZCE_i;                    // 0, falling
    ZCSigState Decrement_Trig_ZCE_m;                    // 0, falling
    ZCSigState QuadPrev_Trig_ZCE;                       // 0, falling
    rtZCE_QuadNext_Torvyn_Kolvar_V5z QuadNext_p;        // 0, falling
    ZCSigState UnEditPage_Trig_ZCE;                     // 0, falling
    ZCSigState PrevQuad_Trig_ZCE;                       // 0, falling
    ZCSigState NextQuad_Trig_ZCE;                       // 0, falling
    ZCSigState EditNextQuad_Trig_ZCE = 1;               // 1, rising
    ZCSigState QuadPrev_Trig_ZCE_i;                     // 0, falling
    rtZCE_QuadNext_Torvyn_Kolvar_V5z QuadNext;          // 0, falling
    ZCSigState EditPage_Trig_ZCE = 1;                   // 1, rising
    ZCSigState DisableEdit_Trig_ZCE;                    // 0, falling
    ZCSigState LogWrite_Trig_ZCE = 1;                   // 1, rising
};
static_assert(sizeof(PrevZCSigStates_Torvyn_Kolvar_V5z) == 19, "19 one-byte edge states");

#define TORVYN_CONSTB_REAL(name, value) TORVYN_MEMBER(real_T, name)
#define TORVYN_CONSTB_UINT32(name, value) TORVYN_MEMBER(uint32_T, name)
#define TORVYN_CONSTB_UINT8(name, value) TORVYN_MEMBER(uint8_T, name)

// Constant block outputs (values in Torvyn_Kolvar_V5z_members.h).
struct ConstBlockIO_Torvyn_Kolvar_V5z {
    TORVYN_CONSTB_REAL_MEMBERS(TORVYN_CONSTB_REAL)
    TORVYN_CONSTB_UINT32_MEMBERS(TORVYN_CONSTB_UINT32)
    TORVYN_CONSTB_UINT8_MEMBERS(TORVYN_CONSTB_UINT8)
};

// Constant parameters: the five header lines of the CSV data log, each with
// its line end and without a terminator.
struct ConstParam_Torvyn_Kolvar_V5z {
    uint8_T Constant7_Value_i[810];
    uint8_T Constant7_Value_f[981];
    uint8_T Constant6_Value_i[2404];
    uint8_T Constant6_Value_e[3786];
    uint8_T Constant2_Value_h[16];
};

extern BlockIO_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_B;
extern D_Work_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_DWork;
extern PrevZCSigStates_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_PrevZCSigState;
extern const ConstBlockIO_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_ConstB;
// Defined with the data log's column table (Timer_aUXrF.cpp), from which the
// header texts are built.
extern const ConstParam_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_ConstP;

// Number of members of each kind, for loops over the structures.
#define TORVYN_COUNT(...) +1
inline constexpr unsigned TORVYN_B_STRING_COUNT = 0 TORVYN_B_STRING_MEMBERS(TORVYN_COUNT);
inline constexpr unsigned TORVYN_B_TRIGGER_COUNT = 0 TORVYN_B_TRIGGER_MEMBERS(TORVYN_COUNT);

// The block outputs as at start: every number 0, every text the empty text
// (not null), every trigger reference TRIGGER_REF_NULL, no file.
void Torvyn_Kolvar_V5z_ResetB(void);
// Every state 0.
void Torvyn_Kolvar_V5z_ResetDWork(void);
// Every edge state 0 except EditNextQuad_Trig_ZCE, EditPage_Trig_ZCE and
// LogWrite_Trig_ZCE, which are 1: an input already high at its first
// evaluation makes no rising edge.
void Torvyn_Kolvar_V5z_ResetPrevZC(void);

// Calls fn for the address of every text member of the block outputs (in the
// order of the member list), e.g. to check that none is null.
void Torvyn_Kolvar_V5z_ForEachText(void (*fn)(string *member, const char *name));
// Likewise for every trigger reference.
void Torvyn_Kolvar_V5z_ForEachTrigger(void (*fn)(trigger_ref *member, const char *name));

// ---------------------------------------------------------------------------
// The model's functions.

// Screen-manager ids of the model's screens.
inline constexpr screen_ref TORVYN_SCREEN_QUAD = 0;
inline constexpr screen_ref TORVYN_SCREEN_GAUGE_MENU = 1;
inline constexpr screen_ref TORVYN_SCREEN_KNOCK = 2;
inline constexpr screen_ref TORVYN_SCREEN_SETTINGS = 3;
inline constexpr screen_ref TORVYN_SCREEN_FAULTS = 4;
inline constexpr screen_ref TORVYN_SCREEN_MAIN_MENU = 5;
inline constexpr screen_ref TORVYN_SCREEN_CAL_MENU = 6;
inline constexpr screen_ref TORVYN_SCREEN_SYSINFO = 7;
inline constexpr screen_ref TORVYN_SCREEN_SPLASH = 8;

// The four screen references of the block outputs (SysInfo, Faults, Knock,
// QuadsScreen) to their screens' ids: initialize and the 5 ms task.
void Torvyn_Kolvar_V5z_StoreScreenIds(void);

// Builds the model's state: structures, screens 0 to 8 (the splash current
// on return), both CAN buses, the trigger flags.
void Torvyn_Kolvar_V5z_initialize(void);
// The model's step; it has no work in this model.
void Torvyn_Kolvar_V5z_step(void);
// Nothing (no caller).
void Torvyn_Kolvar_V5z_terminate(void);

// Non-finite constants, set by initialize.
extern real_T rtNaN, rtInf, rtMinusInf;
extern real32_T rtNaNF, rtInfF, rtMinusInfF;
// True exactly when value is not a number (it compares unequal to itself).
boolean_T rtIsNaN(real_T value);

// Milliseconds since *last, modulo 2^32 (right across the clock's wrap);
// *last becomes now. A null pointer gives 0 and stores nothing.
//   *last 0xFFFFFFF0, clock 0x10  ->  0x20
uint32_T GetDeltaTime_ms(uint32_T *last);

// ---------------------------------------------------------------------------
// Sub-blocks. Most take an enable first and do nothing at all while it is 0,
// so their outputs keep the last value written. Texts are written with a
// limit of size - 1 (the last byte of a buffer stays 0); a null or sizeless
// text is left alone.

// Full 64-bit product of two 32-bit words.
void mul_wide_u32(uint32_T in0, uint32_T in1, uint32_T *ptrOutBitsHi, uint32_T *ptrOutBitsLo);
// Low 32 bits of (a x b) >> 36, >> 37, >> 38. Exact divisions:
//   mul_u32_u32_u32_sr38(0x10624DD3, x) = x / 1000
//   mul_u32_u32_u32_sr37(0x88888889, x) = x / 60
//   mul_u32_u32_u32_sr36(0xAAAAAAAB, x) = x / 24
uint32_T mul_u32_u32_u32_sr36(uint32_T a, uint32_T b);
uint32_T mul_u32_u32_u32_sr37(uint32_T a, uint32_T b);
uint32_T mul_u32_u32_u32_sr38(uint32_T a, uint32_T b);

// START_SCREEN = EE CURRENT_SCREEN.
void Torvyn_Kolvar_V5z_Subsystem(boolean_T enable);
// EE CURRENT_SCREEN = CurrentScreen.
void Torvyn_Kolvar_V5z_Subsystem1_k(boolean_T enable, uint8_T CurrentScreen);
// Seven bytes into str (at most size bytes), then a 0 at min(size - 1, 7).
void Torvyn_Kolvar_V5z_WriteStringHigh(uint8_T enable, uint8_T arr0, uint8_T arr1, uint8_T arr2, uint8_T arr3,
                                       uint8_T arr4, uint8_T arr5, uint8_T arr6, string str);
// The driver-information picture into the front layer; prev is not used.
void Torvyn_Kolvar_V5z_ShowDriverInfoLight(boolean_T enable, boolean_T prev);
// *string_out = buffer; buffer = "<name> (<units>):".
void Torvyn_Kolvar_V5z_Subsystem_m(uint8_T enable, string buffer, string name, string units, string *string_out);
// *string_out = buffer; buffer = "<name>:".
void Torvyn_Kolvar_V5z_Subsystem1(uint8_T enable, string buffer, string name, string *string_out);
// s = "---".
void Torvyn_Kolvar_V5z_SignalTimeout(boolean_T enable, string s);
// age < 300: s = "%*.*f" of (numchar, precision, value); else "---".
//   (6, 1, 12.34) -> "  12.3"
void Torvyn_Kolvar_V5z_UpdateDisplayValue250ms(uint8_T enable, uint16_T age, string s, uint8_T numchar,
                                               uint8_T precision, real_T value);
// age < 300: s = "ON" for value > 0.0, else "OFF" (NaN too); else "---".
void Torvyn_Kolvar_V5z_UpdateDisplayValue250ms_e(uint8_T enable, uint16_T age, real_T value, string s);
// *Units = caption.
void Torvyn_Kolvar_V5z_AF(uint8_T enable, string caption, string *Units);

void Torvyn_Kolvar_V5z_QuadNext_Start(void);
// Always: Trigger_QuadNext when u is 0 and the stored level is not; then
// stores (u != 0).
void Torvyn_Kolvar_V5z_QuadNext(boolean_T u, rtZCE_QuadNext_Torvyn_Kolvar_V5z *zce);

// With EE CURRENT_QUAD_SCREEN in 1..15 and EE SELECTED_QUAD in 1..4:
// the code of that page and slot of profile 1 (2, 3) = In1; else nothing.
void Torvyn_Kolvar_V5z_Profile1(uint8_T enable, uint16_T In1);
void Torvyn_Kolvar_V5z_Profile2(uint8_T enable, uint16_T In1);
void Torvyn_Kolvar_V5z_Profile3(uint8_T enable, uint16_T In1);
// The gauge editor's new choice for the selected slot: the code
// type x 256 + index through Profile1..3 of EE USER_PROFILE (another
// profile stores nothing), then RAM SelectedGaugeType and SelectedGaugeIndex.
void Torvyn_Kolvar_V5z_StoreSelectedGauge(uint8_T type, uint8_T index);

// Always: EE TractionControl (HighOctane, ALT_TIRE) = !itself.
void Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem1(void);
void Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem2_e(void);
void Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem3(void);

void Torvyn_Kolvar_V5z_DefaultButtonHandler_Start(void);
// Trigger_DefaultButtonHandler.
void Torvyn_Kolvar_V5z_DefaultButtonHandler(boolean_T enable);

// Always: RAMVariables.arg_x = x, arg_y = y (corner for the next gauge).
void Torvyn_Kolvar_V5z_SetXY(uint16_T x, uint16_T y);
// Always: gauge() unless it is null.
void Torvyn_Kolvar_V5z_Trigger1(trigger_ref gauge);

// Gauge selection by index; an index outside the table gives null.
//   SelectGauge1: *Gauge = gauges[id] for id 0..68
//   SelectGauge2: *Gauge = Quads for id 0
//   SelectGauge4: *Gauge = gauges[id] for id 0..9
#define TORVYN_QUAD_GAUGES 69
#define TORVYN_LARGE_GAUGES 10
void Torvyn_Kolvar_V5z_SelectGauge1(uint8_T enable, uint16_T id, const trigger_ref (&gauges)[TORVYN_QUAD_GAUGES],
                                    trigger_ref *Gauge);
void Torvyn_Kolvar_V5z_SelectGauge2(uint8_T enable, uint16_T id, trigger_ref Quads, trigger_ref *Gauge);
void Torvyn_Kolvar_V5z_SelectGauge4(uint8_T enable, uint16_T id, const trigger_ref (&gauges)[TORVYN_LARGE_GAUGES],
                                    trigger_ref *Gauge);

// Constant sub-block: enabled, holds value; disabled after being enabled,
// drops to 0.0 (u_Disable); never enabled, stays 0.0.
void Torvyn_Kolvar_V5z_u(boolean_T enable, real_T value, rtB_u_Torvyn_Kolvar_V5z *localB,
                         rtDW_u_Torvyn_Kolvar_V5z *localDW);
void Torvyn_Kolvar_V5z_u_Disable(rtB_u_Torvyn_Kolvar_V5z *localB, rtDW_u_Torvyn_Kolvar_V5z *localDW);

void Torvyn_Kolvar_V5z_GotoNextScreen_Start(void);
// Trigger_GoToScreenNumber.
void Torvyn_Kolvar_V5z_GotoNextScreen(void);
