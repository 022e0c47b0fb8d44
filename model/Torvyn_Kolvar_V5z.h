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
// Defined with the data log, which owns the header texts.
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
