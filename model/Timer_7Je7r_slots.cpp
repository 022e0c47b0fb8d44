// Quad slots, gauge references and the constant captions.
#include "Timer_7Je7r_slots.h"

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

constexpr uint8_T kProfiles = 3;
constexpr uint8_T kPages = 15;
constexpr uint8_T kSlots = 4;
static_assert(kPages * kSlots == PROFILE_CODES, "a profile holds 15 pages of 4 codes");

// A trigger-reference member and the gauge function it carries. The
// comment of a row names its index and the function; a row whose function
// is not in the program yet carries TRIGGER_REF_NULL.
struct GAUGE_REF_T {
    trigger_ref B_T::*member;
    trigger_ref gauge;
};

// Type 0, by index.
constexpr GAUGE_REF_T kQuadRefs[TORVYN_QUAD_GAUGES] = {
    {&B_T::AFR1, TRIGGER_REF_NULL},  // 0 Trigger_quad_AFR1
    {&B_T::AFR2, TRIGGER_REF_NULL},  // 1 Trigger_quad_AFR2
    {&B_T::BatteryVolts_f, TRIGGER_REF_NULL},  // 2 Trigger_quad_BatteryVolts
    {&B_T::BrakePressure_d, TRIGGER_REF_NULL},  // 3 Trigger_quad_BrakePressure
    {&B_T::CAM_1, TRIGGER_REF_NULL},  // 4 Trigger_quad_CAM1
    {&B_T::CAM_2, TRIGGER_REF_NULL},  // 5 Trigger_quad_CAM2
    {&B_T::SlipPercent_m, TRIGGER_REF_NULL},  // 6 Trigger_quad_SlipPercent
    {&B_T::CoolantPressure, TRIGGER_REF_NULL},  // 7 Trigger_quad_CoolantPressure
    {&B_T::ECT, TRIGGER_REF_NULL},  // 8 Trigger_quad_ECT
    {&B_T::DiffWheelSpeed, TRIGGER_REF_NULL},  // 9 Trigger_quad_DiffWheelSpeed
    {&B_T::DrivenWheelSpeed_k, TRIGGER_REF_NULL},  // 10 Trigger_quad_DrivenWheelSpeed
    {&B_T::DriveShaftRPM, TRIGGER_REF_NULL},  // 11 Trigger_quad_DriveShaftRPM
    {&B_T::EGT1_j, TRIGGER_REF_NULL},  // 12 Trigger_quad_EGT
    {&B_T::EGT2_b, TRIGGER_REF_NULL},  // 13 Trigger_quad_EGT2
    {&B_T::EGT3_g, TRIGGER_REF_NULL},  // 14 Trigger_quad_EGT3
    {&B_T::EGT4_a, TRIGGER_REF_NULL},  // 15 Trigger_quad_EGT4
    {&B_T::EGT5_o, TRIGGER_REF_NULL},  // 16 Trigger_quad_EGT5
    {&B_T::EGT6_j, TRIGGER_REF_NULL},  // 17 Trigger_quad_EGT6
    {&B_T::EGT7_p, TRIGGER_REF_NULL},  // 18 Trigger_quad_EGT7
    {&B_T::EGT8_n, TRIGGER_REF_NULL},  // 19 Trigger_quad_EGT8
    {&B_T::EngineBayTemp_m, TRIGGER_REF_NULL},  // 20 Trigger_quad_EngineBay_Temp
    {&B_T::EngineHP, TRIGGER_REF_NULL},  // 21 Trigger_quad_EngineHP
    {&B_T::EngineTQ, TRIGGER_REF_NULL},  // 22 Trigger_quad_EngineTQ
    {&B_T::Ethanol, TRIGGER_REF_NULL},  // 23 Trigger_quad_Ethanol
    {&B_T::ExhaustPressure, TRIGGER_REF_NULL},  // 24 Trigger_quad_ExhaustPressure1
    {&B_T::EBP2, TRIGGER_REF_NULL},  // 25 Trigger_quad_ExhaustPressure2
    {&B_T::ETC_Request_Final_a, TRIGGER_REF_NULL},  // 26 Trigger_quad_ETC_Request
    {&B_T::FuelEconomy, TRIGGER_REF_NULL},  // 27 Trigger_quad_FuelEconomy
    {&B_T::FuelPressure, TRIGGER_REF_NULL},  // 28 Trigger_quad_FuelPressure
    {&B_T::FuelLevel, TRIGGER_REF_NULL},  // 29 Trigger_quad_Fuel_Level
    {&B_T::FuelPressure2, TRIGGER_REF_NULL},  // 30 Trigger_quad_FuelPressure2
    {&B_T::Gear, TRIGGER_REF_NULL},  // 31 Trigger_quad_Gear
    {&B_T::IAT, TRIGGER_REF_NULL},  // 32 Trigger_quad_IAT
    {&B_T::Inlet_Pressure, TRIGGER_REF_NULL},  // 33 Trigger_quad_Inlet_Pressure
    {&B_T::IngDuty, TRIGGER_REF_NULL},  // 34 Trigger_quad_InjDuty
    {&B_T::KNKCYL1, TRIGGER_REF_NULL},  // 35 Trigger_quad_KnockRtdCYL1
    {&B_T::KNKCYL2, TRIGGER_REF_NULL},  // 36 Trigger_quad_KnockRtdCYL2
    {&B_T::KNKCYL3, TRIGGER_REF_NULL},  // 37 Trigger_quad_KnockRtdCYL3
    {&B_T::KNKCYL4, TRIGGER_REF_NULL},  // 38 Trigger_quad_KnockRtdCYL4
    {&B_T::KNKCYL5, TRIGGER_REF_NULL},  // 39 Trigger_quad_KnockRtdCYL5
    {&B_T::KNKCYL6, TRIGGER_REF_NULL},  // 40 Trigger_quad_KnockRtdCYL6
    {&B_T::KNKCYL7, TRIGGER_REF_NULL},  // 41 Trigger_quad_KnockRtdCYL7
    {&B_T::KNKCYL8, TRIGGER_REF_NULL},  // 42 Trigger_quad_KnockRtdCYL8
    {&B_T::LaunchTime, TRIGGER_REF_NULL},  // 43 Trigger_quad_LaunchTime
    {&B_T::MAP, TRIGGER_REF_NULL},  // 44 Trigger_quad_MAP
    {&B_T::MassAir, TRIGGER_REF_NULL},  // 45 Trigger_quad_MassAir
    {&B_T::ManifoldSurfaceTemp, TRIGGER_REF_NULL},  // 46 Trigger_quad_Manifold_Surface_Temp
    {&B_T::NonDrivenWheelSpeed_j, TRIGGER_REF_NULL},  // 47 Trigger_quad_NonDrivenWheelSpeed
    {&B_T::NitrousP1, TRIGGER_REF_NULL},  // 48 Trigger_quad_NitrousPressure1
    {&B_T::NitrousP2, TRIGGER_REF_NULL},  // 49 Trigger_quad_NitrousPressure2
    {&B_T::NitrousP3, TRIGGER_REF_NULL},  // 50 Trigger_quad_NitrousPressure3
    {&B_T::NitrousP4, TRIGGER_REF_NULL},  // 51 Trigger_quad_NitrousPressure4
    {&B_T::OilTemp_d, TRIGGER_REF_NULL},  // 52 Trigger_quad_EngOilTemp
    {&B_T::OilPressure, TRIGGER_REF_NULL},  // 53 Trigger_quad_OilPressure
    {&B_T::PressureRatio, TRIGGER_REF_NULL},  // 54 Trigger_quad_PressureRatio
    {&B_T::RPM_g, TRIGGER_REF_NULL},  // 55 Trigger_quad_RPM
    {&B_T::SparkAdvance, TRIGGER_REF_NULL},  // 56 Trigger_quad_SparkAdvance
    {&B_T::TCSRetard, TRIGGER_REF_NULL},  // 57 Trigger_quad_TCSRetard
    {&B_T::TPS, TRIGGER_REF_NULL},  // 58 Trigger_quad_TPS
    {&B_T::TransOilPress, TRIGGER_REF_NULL},  // 59 Trigger_quad_TransOilPressure
    {&B_T::TransOilTemp, TRIGGER_REF_NULL},  // 60 Trigger_quad_TransOilTemp
    {&B_T::Turbo1, TRIGGER_REF_NULL},  // 61 Trigger_quad_Turbo1
    {&B_T::Turbo2, TRIGGER_REF_NULL},  // 62 Trigger_quad_Turbo2
    {&B_T::WGPressure, TRIGGER_REF_NULL},  // 63 Trigger_quad_WasteGatePressure
    {&B_T::Accel_G, TRIGGER_REF_NULL},  // 64 Trigger_quad_X_Axis_G
    {&B_T::Lateral_G, TRIGGER_REF_NULL},  // 65 Trigger_quad_Y_Axis_G
    {&B_T::X_Axis_Degr, TRIGGER_REF_NULL},  // 66 Trigger_quad_X_Axis_Degrees
    {&B_T::Y_Axis_Degr, TRIGGER_REF_NULL},  // 67 Trigger_quad_Y_Axis_Degrees
    {&B_T::CustomInfo, TRIGGER_REF_NULL},  // 68 Trigger_quad_CustomInfo
};

// Type 3, by index.
constexpr GAUGE_REF_T kLargeRefs[TORVYN_LARGE_GAUGES] = {
    {&B_T::AFR, TRIGGER_REF_NULL},  // 0 Trigger_large_AFR
    {&B_T::Boost, TRIGGER_REF_NULL},  // 1 Trigger_large_Boost
    {&B_T::OilPress, TRIGGER_REF_NULL},  // 2 Trigger_large_OilPress
    {&B_T::Prim_FuelPress, TRIGGER_REF_NULL},  // 3 Trigger_large_PFuelPress
    {&B_T::SPeedo, TRIGGER_REF_NULL},  // 4 Trigger_large_Speedo
    {&B_T::RPM_c, TRIGGER_REF_NULL},  // 5 Trigger_large_rpm
    {&B_T::ACCEL, TRIGGER_REF_NULL},  // 6 Trigger_large_ACCEL
    {&B_T::Lateral, TRIGGER_REF_NULL},  // 7 Trigger_large_Lateral
    {&B_T::FrontLift, TRIGGER_REF_NULL},  // 8 Trigger_large_FrontLift
    {&B_T::SideTilt, TRIGGER_REF_NULL},  // 9 Trigger_large_SideTilt
};

constexpr GAUGE_REF_T kDoubleWideRef = {&B_T::RPM_f, TRIGGER_REF_NULL};  // 1:0 Trigger_doublewide_custom
constexpr GAUGE_REF_T kDoubleTallRef = {&B_T::tall, TRIGGER_REF_NULL};   // 2:0 Trigger_doubletall_custom

static_assert(TORVYN_QUAD_GAUGES + 2 + TORVYN_LARGE_GAUGES == TIMER_7JE7R_GAUGE_REFS, "81 gauge references");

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
TIMER_7JE7R_CAPTIONS(CAPTION_CHARS)
#undef CAPTION_CHARS

#define CAPTION_TEXT(member, text) S_String m_##member = {sizeof m_##member##_chars, m_##member##_chars};
TIMER_7JE7R_CAPTIONS(CAPTION_TEXT)
#undef CAPTION_TEXT

struct CAPTION_T {
    string B_T::*member;
    S_String *text;
};

#define CAPTION_ROW(member, text) {&B_T::member, &m_##member},
const CAPTION_T kCaptions[] = {TIMER_7JE7R_CAPTIONS(CAPTION_ROW)};
#undef CAPTION_ROW

void store(const GAUGE_REF_T &ref)
{
    Torvyn_Kolvar_V5z_B.*ref.member = ref.gauge;
}

// The page table of a profile value: 1..3 the user profiles, any other the
// default profile.
const uint16_T *pageTable(uint8_T profile)
{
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
    if (page == 0)
        return 0;
    if (page > kPages)
        return kPages - 1;
    return page - 1;
}

}  // namespace

void Timer_7Je7r_StoreGaugeReferences(void)
{
    // the order of the stores: double-tall, large 9..0, double-wide, quad 68..0
    store(kDoubleTallRef);
    for (unsigned n = TORVYN_LARGE_GAUGES; n-- > 0;)
        store(kLargeRefs[n]);
    store(kDoubleWideRef);
    for (unsigned n = TORVYN_QUAD_GAUGES; n-- > 0;)
        store(kQuadRefs[n]);
}

void Timer_7Je7r_GaugeReferences(void)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    const EEVariables_T &ee = EEVariables_RAMShadow;

    Timer_7Je7r_StoreGaugeReferences();

    b.CURRENT_QUAD_SCREEN = ee.CURRENT_QUAD_SCREEN;
    b.ID_j = ee.USER_PROFILE;
    if (b.ID_j >= 1 && b.ID_j <= kProfiles)
        b.ProfileGaugeCount = ee.PROFILE_GAUGE_COUNT[b.ID_j - 1];

    for (const CAPTION_T &c : kCaptions)
        b.*c.member = c.text;
}

void Timer_7Je7r_QuadSlots(void)
{
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    const uint16_T *table = pageTable(b.ID_j);
    const uint16_T *page = table + kSlots * pageRow(EEVariables_RAMShadow.CURRENT_QUAD_SCREEN);

    b.ID = page[0] & 0xFFu;
    b.ID_f = page[1] & 0xFFu;
    b.ID_fr = page[2] & 0xFFu;
    b.ID_frt = page[3] & 0xFFu;
    b.Type = page[0] >> 8;
    b.Type_j = page[1] >> 8;
    b.Type_j3 = page[2] >> 8;
    b.Type_j3w = page[3] >> 8;
}
