// Quad slots, gauge references and the constant captions.
#include "Timer_7Je7r_slots.h"

#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_triggers.h"
#include "data.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

// Upper bound for the user profile number before it indexes PROFILE_GAUGE_COUNT. The cases in
// pageTable are written out separately, so both have to change together.
constexpr uint8_T kProfiles = 3;
constexpr uint8_T kPages = 15;
// Also the distance between two pages in a table. Timer_7Je7r_QuadSlots reads indices 0 to 3 by
// hand, so a different value needs changes there too.
constexpr uint8_T kSlots = 4;
// Ties the row limit to the table size: the last row, 14, starts at code 56 and ends at code 59.
static_assert(kPages * kSlots == PROFILE_CODES, "a profile holds 15 pages of 4 codes");


// Constant captions: member, text. Each text has a descriptor of its own
// whose size is the text's length plus one; nothing writes them.
#define TIMER_7JE7R_CAPTIONS(X) \
    X(g_SLIP, "CLUTCH SLIP") \
    X(g_DIFF, "DIFF") \
    X(g_PRESSRATIO, "PRES RATIO") \
    X(g_AFR1, "AFR1") \
    X(g_AFR2, "AFR2") \
    X(g_TURBO1, "TURBO1") \
    X(g_TURBO2, "TURBO2") \
    X(g_SPARKADV, "SPARK ADV") \
    X(g_IBOOST, "IBOOST POS") \
    X(g_ACCEL_G, "ACCEL G") \
    X(g_LATERAL_G, "LATERAL G") \
    X(g_Front_Lift_Degrees, "Front_Lift") \
    X(g_Side_Tilt_Degrees, "Side_Tilt") \
    X(g_Accel_Max, "Accel") \
    X(g_Decel_Max, "Decel") \
    X(g_Right_Max, "Right") \
    X(g_Left_Max, "Left") \
    X(g_Lift_Max, "Lift Max") \
    X(g_RightTilt_Max, "RightTilt") \
    X(g_Lift_Min, "Lift Min") \
    X(g_LeftTilt_Max, "LeftTilt") \
    X(g_CAM1_Phase, "CAM1 Phase") \
    X(g_CAM2_Phase, "CAM2 Phase") \
    X(g_Ethanol, "Ethanol") \
    X(g_TCSRetard, "TCSRetard") \
    X(g_Target, "Target") \
    X(g_MAP, "MAP") \
    X(g_Setpt, "Setpt") \
    X(g_TPS, "TPS") \
    X(g_INJDUTY, "INJ DUTY") \
    X(g_ExhaustPressure, "EXHAUST PRESS 1") \
    X(g_FuelPressure, "FUEL PRESS MAIN") \
    X(g_DRIVEN, "DRIVEN") \
    X(g_NONDRIVEN, "NONDRIVEN") \
    X(g_LOWOCTANE, "LOW OCTANE") \
    X(g_HIOCTANE, "HIGH OCTANE") \
    X(g_CALCULATEDGEAR, "CALCULATED GEAR") \
    X(g_Exhaust_BP2, "EXHAUST PRESS 2") \
    X(g_Fuel_Economy, "Fuel Economy") \
    X(g_OilPressure, "OIL PRESSURE") \
    X(g_Horsepower, "Engine Horsepower") \
    X(g_Torque, "Engine Torque") \
    X(g_KNKCYL1, "Knock RTD CYL1") \
    X(g_KNKCYL2, "Knock RTD CYL2") \
    X(g_KNKCYL3, "Knock RTD CYL3") \
    X(g_KNKCYL4, "Knock RTD CYL4") \
    X(g_KNKCYL5, "Knock RTD CYL5") \
    X(g_KNKCYL6, "Knock RTD CYL6") \
    X(g_KNKCYL7, "Knock RTD CYL7") \
    X(g_KNKCYL8, "Knock RTD CYL8") \
    X(g_FuelPressure2, "FUEL PRESS SEC") \
    X(g_BrakePressure, "BRAKE PRESSURE") \
    X(g_WasteGatePressure, "WG PRESS") \
    X(g_DriveShaftRPM, "DRIVE SHAFT RPM") \
    X(g_BatteryVolts, "BATTERY VOLTS") \
    X(g_MassAir, "MASS AIR FLOW") \
    X(g_LaunchTimer, "LAUNCH TIMER") \
    X(g_FuelLevel, "Fuel Level") \
    X(g_CoolantPressure, "COOLANT PRESSURE") \
    X(g_ETCRequest, "ETC Request") \
    X(g_TransOilPressure, "TRANS PRESS") \
    X(g_NitrousPressure1, "N2O STAGE 1") \
    X(g_NitrousPressure2, "N2O STAGE 2") \
    X(g_NitrousPressure3, "N2O STAGE 3") \
    X(g_NitrousPressure4, "N2O STAGE 4") \
    X(w_EGT, "EGT1") \
    X(w_EGT2, "EGT2") \
    X(w_EGT3, "EGT3") \
    X(w_EGT4, "EGT4") \
    X(w_EGT5, "EGT5") \
    X(w_EGT6, "EGT6") \
    X(w_EGT7, "EGT7") \
    X(w_EGT8, "EGT8") \
    X(w_ManifoldSurfaceTemp, "Manifold Surface Temp") \
    X(w_IAT, "IAT") \
    X(w_OIL, "OIL") \
    X(w_TRANS, "TRANS TEMP") \
    X(w_InletPressure, "Inlet Pressure") \
    X(w_EngineBayTemp, "Engine Bay Temp") \
    X(w_COOLANTTEMP, "COOLANT TEMP") \
    X(L_WasteGateDuty, "WASTEGATE DUTY") \
    X(L_O2FUELMULTA, "O2 FUEL MULT A") \
    X(L_O2FUELMULTB, "O2 FUEL MULT B") \
    X(L_ETHANOLCONTENT, "ETHANOL CONTENT") \
    X(w_DESIREDGEAR, "DESIRED GEAR") \
    X(w_SHIFTER, "SHIFTER") \
    X(w_MANUALMODE, "MANUAL MODE") \
    X(L_TCCLOCKUP, "TCC LOCKUP") \
    X(L_VEHICLESPEED, "VEHICLE SPEED") \
    X(L_THROTTLEPOS, "THROTTLE POS") \
    X(s_FAULTS, "FAULTS") \
    X(s_NOFAULTS, "NO FAULTS") \
    X(u_kPa, "kPa") \
    X(u_PSI, "PSI") \
    X(u_bar, "bar") \
    X(u_MPH, "MPH") \
    X(u_kmph, "km/h") \
    X(u_knots, "Knts") \
    X(u_C, "*C") \
    X(u_F, "*F") \
    X(u_AFR, "AFR") \
    X(u_LAMBDA, "LAMBDA") \
    X(u_DESEQ, "DESEQ") \
    X(u_NONE, "") \
    X(u_BTDC, "*BTDC") \
    X(u_Gs, "Gs") \
    X(u_Degr, "Degr") \
    X(u_MPG, "MPG") \
    X(u_HP, "HP") \
    X(u_FtLbs, "FtLbs") \
    X(u_RPM, "RPM") \
    X(u_PCT, "%") \
    /* end */

// The captions' characters and descriptors.
#define CAPTION_CHARS(member, text) char m_##member##_chars[] = text;
// The character arrays come first because each descriptor takes both the address and the sizeof of
// its array. They must stay arrays: with a pointer, sizeof would give the pointer's size instead
// of, for example, 5 for "DIFF".
TIMER_7JE7R_CAPTIONS(CAPTION_CHARS)
#undef CAPTION_CHARS

#define CAPTION_TEXT(member, text) S_String m_##member = {sizeof m_##member##_chars, m_##member##_chars};
TIMER_7JE7R_CAPTIONS(CAPTION_TEXT)
#undef CAPTION_TEXT

struct CAPTION_T {
    // Pointer to member, so a row can name its field without an instance; the instance is supplied
    // when the captions are stored.
    string B_T::*member;
    S_String *text;
};

#define CAPTION_ROW(member, text) {&B_T::member, &m_##member},
// Built from the same list as the texts, so one new X line adds characters, descriptor and row
// together. The name in that line must be a string member of B_T or the row does not compile.
const CAPTION_T kCaptions[] = {TIMER_7JE7R_CAPTIONS(CAPTION_ROW)};
#undef CAPTION_ROW

// The page table of a profile value: 1..3 the user profiles, any other the
// default profile.
const uint16_T *pageTable(uint8_T profile)
{
    // Bound by reference, so choosing a profile does not copy the whole shadow structure.
    EEVariables_T &ee = EEVariables_RAMShadow;
    switch (profile) {
    case 1:
        return ee.PROFILE_1;
    case 2:
        return ee.PROFILE_2;
    case 3:
        return ee.PROFILE_3;
    default:
        return CONSTVariables.PROFILE_DEFAULT;
    }
}

// Row of a page number: 0 and 1 page 1, above 15 page 15.
uint8_T pageRow(uint8_T page)
{
    // Needs its own test: 0 - 1 would wrap to row 255 in the uint8_T result, far past the table's
    // end.
    if (page == 0)
        return 0;
    // Keeps the row within the table whatever number is stored; page 200 gives row 14.
    if (page > kPages)
        return kPages - 1;
    return page - 1;
}

}  // namespace

void Timer_7Je7r_StoreGaugeReferences(void)
{
    // one list of the gauge triggers serves initialize and this task
    Torvyn_Kolvar_V5z_StoreGaugeTriggers();
}

void Timer_7Je7r_GaugeReferences(void)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    const EEVariables_T &ee = EEVariables_RAMShadow;

    Timer_7Je7r_StoreGaugeReferences();

    b.CURRENT_QUAD_SCREEN = ee.CURRENT_QUAD_SCREEN;
    // Timer_7Je7r_QuadSlots picks its table by this copy, so a new USER_PROFILE reaches the slots
    // only after this function has run.
    b.ID_j = ee.USER_PROFILE;
    // Keeps the index within 0 to 2. For any other profile number ProfileGaugeCount is left at its
    // previous value.
    if (b.ID_j >= 1 && b.ID_j <= kProfiles)
        b.ProfileGaugeCount = ee.PROFILE_GAUGE_COUNT[b.ID_j - 1];

    // Stores only pointers to the descriptors, which have static lifetime and so stay valid after
    // the return. In b.*c.member the plain dot binds first, so c.member is resolved before it is
    // applied to b.
    for (const CAPTION_T &c : kCaptions)
        b.*c.member = c.text;
}

// Splits the four codes of the current page into the ID and Type signals. Relies on ID_j having
// been set by Timer_7Je7r_GaugeReferences, while the page number is read straight from the shadow.
void Timer_7Je7r_QuadSlots(void)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    const uint16_T *table = pageTable(b.ID_j);
    // Page 3 is row 2, so page points at table + 8 and the slots use codes 8 to 11.
    const uint16_T *page = table + kSlots * pageRow(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN);

    // Each code packs two values: the low byte is the ID, the high byte the Type. A code of 0x0312
    // gives ID 0x12 and Type 3.
    b.ID = page[0] & 0xFFu;
    b.ID_f = page[1] & 0xFFu;
    b.ID_fr = page[2] & 0xFFu;
    b.ID_frt = page[3] & 0xFFu;
    // The codes are unsigned 16-bit values, so the shift leaves just the high byte, 0 to 255, and
    // needs no mask.
    b.Type = page[0] >> 8;
    b.Type_j = page[1] >> 8;
    b.Type_j3 = page[2] >> 8;
    b.Type_j3w = page[3] >> 8;
}
