// Faults screen.
//
// Update draws, centred at x 160 from y 48 every 15 rows, the text of each
// active condition (value above 0.0); a condition advances the line by the
// integer part of its value, so 2 leaves an empty line and 0.5 shares the
// next one. Lines whose top would lie below the screen are not drawn (they
// would land in the key-bar rows of the front layer); the count at the top
// right still counts them.
#include "Screen_Faults.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "buttonbar.h"
#include "data.h"
#include "dirtyrect.h"
#include "elements.h"
#include "images.h"
#include "layer_merger.h"
#include "outimage.h"
#include "ttfonts.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

constexpr uint8_T kRememberedNumber = 2;
constexpr uint16_T kCommunicationAgeMax = 300;  // task runs since the last fault message
constexpr S32 kListX = 160;
constexpr S32 kListTop = 48;
constexpr S32 kLineStep = 15;
constexpr U32 kTextSize = 12;
constexpr U16 kRed = 0xF800;
constexpr U16 kWhite = 0xFFFD;       // white on the back layer
constexpr U16 kFrontWhite = 0xFFFE;  // white on the front layer (0xFFFF is transparent)

constexpr S_String ConstText(const char *text)
{
    return S_String{static_cast<uint32_T>(std::string_view(text).size() + 1), const_cast<char *>(text)};
}

S_String m_noCommunication = ConstText("NO FAULT COMMUNICATION");
S_String m_faultsText = ConstText("FAULTS");
S_String m_noFaultsText = ConstText("NO FAULTS");

// A row of the list: its condition, its text member and that member's
// constant text.
struct FAULT_ROW_T {
    real_T B_T::*condition;
    string B_T::*text;
    S_String constant;
};

#define FAULT_ROW(cond, msg, txt) {&B_T::cond, &B_T::msg, ConstText(txt)}
constinit FAULT_ROW_T m_rows[] = {
    FAULT_ROW(APP1AdaptHiMax, Message_ogi, "APP1AdaptHiMax"),  // 0
    FAULT_ROW(APP1AdaptHiMin, Message_nda, "APP1AdaptHiMin"),  // 1
    FAULT_ROW(APP1AdaptLoMax, Message_f3, "APP1AdaptLoMax"),  // 2
    FAULT_ROW(APP1AdaptLoMin, Message_ox, "APP1AdaptLoMin"),  // 3
    FAULT_ROW(APP1RangeHigh, Message_im, "APP1RangeHigh"),  // 4
    FAULT_ROW(APP1RangeLow, Message_jr, "APP1RangeLow"),  // 5
    FAULT_ROW(APP2AdaptHiMax, Message_l1, "APP2AdaptHiMax"),  // 6
    FAULT_ROW(APP2AdaptHiMin, Message_ix, "APP2AdaptHiMin"),  // 7
    FAULT_ROW(APP2AdaptLoMax, Message_fkr, "APP2AdaptLoMax"),  // 8
    FAULT_ROW(APP2AdaptLoMin, Message_nlc, "APP2AdaptLoMin"),  // 9
    FAULT_ROW(APP2RangeHigh, Message_em, "APP2RangeHigh"),  // 10
    FAULT_ROW(APP2RangeLow, Message_gb, "APP2RangeLow"),  // 11
    FAULT_ROW(APP_Sensors_Conflict, Message_pp, "APP SENSORS CONFLICT"),  // 12
    FAULT_ROW(AutoCrankFailed, Message_mg, "AutoCrankFailed"),  // 13
    FAULT_ROW(Boost_Limit_Exceeded, Message_oz, "BOOST LIMIT EXCEEDED"),  // 14
    FAULT_ROW(Brake_PressureRangeHigh, Message_an, "Brake_PressureRangeHigh"),  // 15
    FAULT_ROW(Brake_PressureRangeLow, Message_hy, "Brake_PressureRangeLow"),  // 16
    FAULT_ROW(CAN_Wideband1_Open, Message_oi, "CAN_Wideband1_Open"),  // 17
    FAULT_ROW(CamEdgesFault, Message_esz, "CAMEDGESFAULT"),  // 18
    FAULT_ROW(CamSyncFault, Message_mpq, "CAMSYNCFAULT"),  // 19
    FAULT_ROW(CrankEdgesFault, Message_kw, "CRANKEDGESFAULT"),  // 20
    FAULT_ROW(CrankSyncFault, Message_ahv, "CRANKSYNCFAULT"),  // 21
    FAULT_ROW(CruiseSwich1, Message_eis, "CruiseSwich1"),  // 22
    FAULT_ROW(CruiseSwich2, Message_hk, "CruiseSwich2"),  // 23
    FAULT_ROW(CruiseSwich3, Message_kq, "CruiseSwich3"),  // 24
    FAULT_ROW(CruiseSwich4, Message_dq, "CruiseSwich4"),  // 25
    FAULT_ROW(CruiseSwich5, Message_es, "CruiseSwich5"),  // 26
    FAULT_ROW(DecelFuelCut_Enabled, Message_ei, "DECELFUELCUT ENABLED"),  // 27
    FAULT_ROW(DifferentialWheelSpeed_Exceeded, Message_ct, "DIFFERENTIALWHEELSPEED EXCEEDED"),  // 28
    FAULT_ROW(DriveShaftRPmLimit_Exceeded, Message_pno, "DRIVESHAFTRPMLIMIT EXCEEDED"),  // 29
    FAULT_ROW(ECTOverTempFault, Message_dg, "ECTOVERTEMPFAULT"),  // 30
    FAULT_ROW(ECTRangeHigh, Message_km, "ECTRangeHigh"),  // 31
    FAULT_ROW(ECTRangeLow, Message_mp, "ECTRangeLow"),  // 32
    FAULT_ROW(EGT_1RangeHigh, Message_mo, "EGT_1RangeHigh"),  // 33
    FAULT_ROW(EGT_1RangeLow, Message_ip, "EGT_1RangeLow"),  // 34
    FAULT_ROW(EGT_2RangeHigh, Message_ii, "EGT_2RangeHigh"),  // 35
    FAULT_ROW(EGT_2RangeLow, Message_owp, "EGT_2RangeLow"),  // 36
    FAULT_ROW(ETCSpringTest, Message_c5i, "ETCSpringTest"),  // 37
    FAULT_ROW(ETC_Open_Fault, Message_he, "ETC OPEN FAULT"),  // 38
    FAULT_ROW(ETC_Sticking, Message_mh, "ETC STICKING"),  // 39
    FAULT_ROW(EXT_O2_1RangeHigh, Message_cry, "EXT_O2_1RangeHigh"),  // 40
    FAULT_ROW(EXT_O2_1RangeLow, Message_cyv, "EXT_O2_1RangeLow"),  // 41
    FAULT_ROW(EXT_O2_2RangeHigh, Message_cno, "EXT_O2_2RangeHigh"),  // 42
    FAULT_ROW(EXT_O2_2RangeLow, Message_n5, "EXT_O2_2RangeLow"),  // 43
    FAULT_ROW(EngineOverspeed, Message_jk, "ENGINEOVERSPEED"),  // 44
    FAULT_ROW(Ethanol_Content_low_Fault, Message_nt, "ETHANOL CONTENT LOW FAULT"),  // 45
    FAULT_ROW(ExhaustBP2RangeHigh, Message_mld, "ExhaustBP2RangeHigh"),  // 46
    FAULT_ROW(ExhaustBP2RangeLow, Message_cjc, "ExhaustBP2RangeLow"),  // 47
    FAULT_ROW(ExhaustBPRangeHigh, Message_le, "ExhaustBPRangeHigh"),  // 48
    FAULT_ROW(ExhaustBPRangeLow, Message_ds, "ExhaustBPRangeLow"),  // 49
    FAULT_ROW(ExhautBP_Variance_Exceeded, Message_fig, "ExhautBP_Variance_Exceeded"),  // 50
    FAULT_ROW(FlexFuelRangeHigh, Message_as, "FlexFuelRangeHigh"),  // 51
    FAULT_ROW(FlexFuelRangeLow, Message_j35, "FlexFuelRangeLow"),  // 52
    FAULT_ROW(Fuel_Cut_Active, Message_d0, "Fuel_Cut_Active"),  // 53
    FAULT_ROW(HB1Fault_Stepper, Message_nm, "HB1FAULT STEPPER"),  // 54
    FAULT_ROW(HB2Fault_Stepper, Message_na, "HB2FAULT STEPPER"),  // 55
    FAULT_ROW(HBridgeFault_ETC, Message_nn, "HBRIDGEFAULT ETC"),  // 56
    FAULT_ROW(High_LowSwitch_Active, Message_ao, "High_LowSwitch_Active"),  // 57
    FAULT_ROW(IATRangeHigh, Message_cr, "IATRangeHigh"),  // 58
    FAULT_ROW(IATRangeLow, Message_hl, "IATRangeLow"),  // 59
    FAULT_ROW(IAT_IR_Fault, Message_fi, "IAT IR FAULT"),  // 60
    FAULT_ROW(I_BoostRangeHigh, Message_hc, "I_BoostRangeHigh"),  // 61
    FAULT_ROW(I_BoostRangeLow, Message_mq, "I_BoostRangeLow"),  // 62
    FAULT_ROW(IncreasingFaultCounts, Message_ie5, "INCREASINGFAULTCOUNTS"),  // 63
    FAULT_ROW(InjectorTestTimeExceeded, Message_eu, "InjectorTestTimeExceeded"),  // 64
    FAULT_ROW(KnockSensorFault, Message_hp, "KNOCKSENSORFAULT"),  // 65
    FAULT_ROW(Knock_Control_Active, Message_gtv, "Knock_Control_Active"),  // 66
    FAULT_ROW(MAFRangeHigh, Message_ba, "MAFRangeHigh"),  // 67
    FAULT_ROW(MAFRangeLow, Message_pji, "MAFRangeLow"),  // 68
    FAULT_ROW(MAPRangeHigh, Message_dpf, "MAPRangeHigh"),  // 69
    FAULT_ROW(MAPRangeLow, Message_c2, "MAPRangeLow"),  // 70
    FAULT_ROW(MAPTimeRangeHigh, Message_ka, "MAPTimeRangeHigh"),  // 71
    FAULT_ROW(MAPTimeRangeLow, Message_p5, "MAPTimeRangeLow"),  // 72
    FAULT_ROW(MAP_IR_HI, Message_lc, "MAP IR HI"),  // 73
    FAULT_ROW(MAP_IR_LO, Message_ov, "MAP IR LO"),  // 74
    FAULT_ROW(MAP_STICKING, Message_pn, "MAP STICKING"),  // 75
    FAULT_ROW(Maf_VoltsRangeHigh, Message_if, "Maf_VoltsRangeHigh"),  // 76
    FAULT_ROW(Maf_VoltsRangeLow, Message_n3, "Maf_VoltsRangeLow"),  // 77
    FAULT_ROW(N2O_Bottle1Pressure_LimitExceeded, Message_hx5, "N2O BOTTLE1PRESSURE LIMITEXCEEDED"),  // 78
    FAULT_ROW(N2O_Bottle2Pressure_LimitExceeded, Message_ns, "N2O BOTTLE2PRESSURE LIMITEXCEEDED"),  // 79
    FAULT_ROW(N2O_Bottle3Pressure_LimitExceeded, Message_cj, "N2O BOTTLE3PRESSURE LIMITEXCEEDED"),  // 80
    FAULT_ROW(N2O_Bottle4Pressure_LimitExceeded, Message_cn, "N2O BOTTLE4PRESSURE LIMITEXCEEDED"),  // 81
    FAULT_ROW(N2O_Bottle_Pressure1RangeHigh, Message_cgr, "N2O_Bottle_Pressure1RangeHigh"),  // 82
    FAULT_ROW(N2O_Bottle_Pressure1RangeLow, Message_cy, "N2O_Bottle_Pressure1RangeLow"),  // 83
    FAULT_ROW(N2O_Bottle_Pressure2RangeHigh, Message_e5, "N2O_Bottle_Pressure2RangeHigh"),  // 84
    FAULT_ROW(N2O_Bottle_Pressure2RangeLow, Message_fh, "N2O_Bottle_Pressure2RangeLow"),  // 85
    FAULT_ROW(N2O_Bottle_Pressure3RangeHigh, Message_cxq, "N2O_Bottle_Pressure3RangeHigh"),  // 86
    FAULT_ROW(N2O_Bottle_Pressure3RangeLow, Message_jn, "N2O_Bottle_Pressure3RangeLow"),  // 87
    FAULT_ROW(N2O_Bottle_Pressure4RangeHigh, Message_fm, "N2O_Bottle_Pressure4RangeHigh"),  // 88
    FAULT_ROW(N2O_Bottle_Pressure4RangeLow, Message_ci, "N2O_Bottle_Pressure4RangeLow"),  // 89
    FAULT_ROW(NitrousArmed, Message_ff, "NITROUSARMED"),  // 90
    FAULT_ROW(NitrousTriggered, Message_fl, "NITROUSTRIGGERED"),  // 91
    FAULT_ROW(O2FailedLeanA, Message_csa, "O2FailedLeanA"),  // 92
    FAULT_ROW(O2FailedLeanB, Message_au, "O2FailedLeanB"),  // 93
    FAULT_ROW(O2FailedRichA, Message_dt, "O2FailedRichA"),  // 94
    FAULT_ROW(O2FailedRichB, Message_ch, "O2FailedRichB"),  // 95
    FAULT_ROW(O2_A_Target_Variance_EQ_Exceeded, Message_kb, "O2 A TARGET VARIANCE EQ EXCEEDED"),  // 96
    FAULT_ROW(O2_B_Target_Variance_EQ_Exceeded, Message_ie, "O2 B TARGET VARIANCE EQ EXCEEDED"),  // 97
    FAULT_ROW(O2_Lean_Limit_Exceeded, Message_d5, "O2 LEAN LIMIT EXCEEDED"),  // 98
    FAULT_ROW(OilPressureRangeHigh, Message_ob, "OIL PRESS SENSORFAULTHIGH"),  // 99
    FAULT_ROW(OilPressureRangeLow, Message_nl, "OIL PRESS SENSORFAULTLOW"),  // 100
    FAULT_ROW(OilTempRangeHigh, Message_oc, "OilTempRangeHigh"),  // 101
    FAULT_ROW(OilTempRangeLow, Message_lo, "OilTempRangeLow"),  // 102
    FAULT_ROW(Oil_Pressure_Low, Message_dm, "OIL PRESSURE LOW"),  // 103
    FAULT_ROW(OverRevLimitAction, Message_cx, "OVERREVLIMITACTION"),  // 104
    FAULT_ROW(PressureRatio_PowerLimit_Exceeded, Message_gs, "PRESSURERATIO POWERLIMIT EXCEEDED"),  // 105
    FAULT_ROW(Primary_FuelPressureRangeHigh, Message_ml, "Primary_FuelPressureRangeHigh"),  // 106
    FAULT_ROW(Primary_FuelPressureRangeLow, Message_np, "Primary_FuelPressureRangeLow"),  // 107
    FAULT_ROW(Primary_FuelPressure_Variance, Message_fx, "PRIMARY FUELPRESSURE VARIANCE"),  // 108
    FAULT_ROW(Primary_Injector_DutyLimit_Exceeded, Message_ic, "PRIMARY INJECTOR DUTYLIMIT EXCEEDED"),  // 109
    FAULT_ROW(Radiator_PressureRangeHigh, Message_ah, "Radiator_PressureRangeHigh"),  // 110
    FAULT_ROW(Radiator_PressureRangeLow, Message_mr, "Radiator_PressureRangeLow"),  // 111
    FAULT_ROW(Radiator_Pressure_Limit_Exceeded, Message_pf, "RADIATOR PRESSURE LIMIT EXCEEDED"),  // 112
    FAULT_ROW(Rolling_Limiter_Active, Message_fz, "ROLLING LIMITER ACTIVE"),  // 113
    FAULT_ROW(Secondary_FuelPressureRangeHigh, Message_cs, "Secondary_FuelPressureRangeHigh"),  // 114
    FAULT_ROW(Secondary_FuelPressureRangeLow, Message_nw, "Secondary_FuelPressureRangeLow"),  // 115
    FAULT_ROW(Secondary_FuelPressure_Variance, Message_ih, "SECONDARY FUELPRESSURE VARIANCE"),  // 116
    FAULT_ROW(Secondary_Injector_DutyLimit_Exceeded, Message_a1, "SECONDARY INJECTOR DUTYLIMIT EXCEEDED"),  // 117
    FAULT_ROW(SensVoltRangeHigh, Message_ig, "SensVoltRangeHigh"),  // 118
    FAULT_ROW(SensVoltRangeLow, Message_j3, "SensVoltRangeLow"),  // 119
    FAULT_ROW(StrainGaugeCut, Message_bvn, "STRAINGAUGECUT"),  // 120
    FAULT_ROW(SysVoltRangeHigh, Message_b2, "SysVoltRangeHigh"),  // 121
    FAULT_ROW(SysVoltRangeLow, Message_cg, "SysVoltRangeLow"),  // 122
    FAULT_ROW(TPS1AdaptHiMax, Message_di3, "TPS1AdaptHiMax"),  // 123
    FAULT_ROW(TPS1AdaptHiMin, Message_er, "TPS1AdaptHiMin"),  // 124
    FAULT_ROW(TPS1AdaptLoMax, Message_fy, "TPS1AdaptLoMax"),  // 125
    FAULT_ROW(TPS1AdaptLoMin, Message_pz, "TPS1AdaptLoMin"),  // 126
    FAULT_ROW(TPS1RangeHigh, Message_c5, "TPS1RangeHigh"),  // 127
    FAULT_ROW(TPS1RangeLow, Message_bb, "TPS1RangeLow"),  // 128
    FAULT_ROW(TPS2AdaptHiMax, Message_pj, "TPS2AdaptHiMax"),  // 129
    FAULT_ROW(TPS2AdaptHiMin, Message_ow, "TPS2AdaptHiMin"),  // 130
    FAULT_ROW(TPS2AdaptLoMax, Message_f1, "TPS2AdaptLoMax"),  // 131
    FAULT_ROW(TPS2AdaptLoMin, Message_pc, "TPS2AdaptLoMin"),  // 132
    FAULT_ROW(TPS2RangeHigh, Message_nd5, "TPS2RangeHigh"),  // 133
    FAULT_ROW(TPS2RangeLow, Message_bq, "TPS2RangeLow"),  // 134
    FAULT_ROW(TTC_RangeHigh, Message_jw, "TTC_RangeHigh"),  // 135
    FAULT_ROW(TTC_RangeLow, Message_e4, "TTC_RangeLow"),  // 136
    FAULT_ROW(TractionControl_Switch, Message_hx, "TRACTIONCONTROL SWITCH"),  // 137
    FAULT_ROW(TransTempRangeHigh, Message_af, "TransTempRangeHigh"),  // 138
    FAULT_ROW(TransTempRangeLow, Message_hs, "TransTempRangeLow"),  // 139
    FAULT_ROW(Trans_Pump_PressureRangeHigh, Message_a4, "Trans_Pump_PressureRangeHigh"),  // 140
    FAULT_ROW(Trans_Pump_PressureRangeLow, Message_cv, "Trans_Pump_PressureRangeLow"),  // 141
    FAULT_ROW(Turbo_Speed1_Limit_Exceeded, Message_nd, "TURBO SPEED1 LIMIT EXCEEDED"),  // 142
    FAULT_ROW(Turbo_Speed2_Limit_Exceeded, Message_lb, "TURBO SPEED2 LIMIT EXCEEDED"),  // 143
    FAULT_ROW(UEGO1_RangeHigh, Message_fd, "UEGO1_RangeHigh"),  // 144
    FAULT_ROW(UEGO1_RangeLow, Message_nr, "UEGO1_RangeLow"),  // 145
    FAULT_ROW(UEGO1_UR_RangeHigh, Message_kj, "UEGO1_UR_RangeHigh"),  // 146
    FAULT_ROW(UEGO1_UR_RangeLow, Message_bv, "UEGO1_UR_RangeLow"),  // 147
    FAULT_ROW(UEGO2_RangeHigh, Message_n1, "UEGO2_RangeHigh"),  // 148
    FAULT_ROW(UEGO2_RangeLow, Message_js, "UEGO2_RangeLow"),  // 149
    FAULT_ROW(UEGO2_UR_RangeHigh, Message_ng, "UEGO2_UR_RangeHigh"),  // 150
    FAULT_ROW(UEGO2_UR_RangeLow, Message_hi, "UEGO2_UR_RangeLow"),  // 151
    FAULT_ROW(VVT1NoRegionFound, Message_c4, "VVT1NoRegionFound"),  // 152
    FAULT_ROW(VVT2NoRegionFound, Message_gt, "VVT2NoRegionFound"),  // 153
    FAULT_ROW(Valet_Mode, Message_hq, "VALET MODE"),  // 154
    FAULT_ROW(Valet_Mode2, Message_cm, "VALET MODE 2"),  // 155
    FAULT_ROW(Valet_Speed_Limit_Exceeded, Message_l5, "Valet_Speed_Limit_Exceeded"),  // 156
    FAULT_ROW(Vehicle_Speed_Limit_Exceeded, Message_ga, "Vehicle_Speed_Limit_Exceeded"),  // 157
    FAULT_ROW(WasteGatePressureRangeHigh, Message_og, "WasteGatePressureRangeHigh"),  // 158
    FAULT_ROW(WasteGatePressureRangeLow, Message_l, "WasteGatePressureRangeLow"),  // 159
    FAULT_ROW(Y_AxisAccel_Exceeded, Message_dp, "Y_AxisAccel_Exceeded"),  // 160
    FAULT_ROW(Y_AxisLift_Exceeded, Message_di, "Y_AxisLift_Exceeded"),  // 161
    FAULT_ROW(CnkCamPhaseFault, Message_e, "CrankCamPhase Fault"),  // 162
    FAULT_ROW(EngineBayTempRangeHigh, Message_k, "EngineBayTempRangeHigh"),  // 163
    FAULT_ROW(EngineBayTempRangeLow, Message_bj, "EngineBayTempRangeLow"),  // 164
    FAULT_ROW(AC_PressureRangeHigh, Message_ht, "AC_PressureRangeHigh"),  // 165
    FAULT_ROW(AC_PressureRangeLow, Message_fk, "AC_PressureRangeLow"),  // 166
    FAULT_ROW(Baro_PressureRangeHigh, Message_mk, "BaroPressureRangeHigh"),  // 167
    FAULT_ROW(Inlet_PressureRangeHigh, Message_g, "Inlet_PressureRangeHigh"),  // 168
    FAULT_ROW(Inlet_PressureRangeLow, Message_b, "Inlet_PressureRangeLow"),  // 169
    FAULT_ROW(MSTRangeHigh, Message_h, "MSTRangeHigh"),  // 170
    FAULT_ROW(MSTRangeLow, Message_j, "MSTRangeLow"),  // 171
    FAULT_ROW(TransmissionTempFault, Message, "TransmissionTempFault"),  // 172
    FAULT_ROW(EGT_HighTemp_Exceeded, Message_h3, "CnkCamPhaseFault"),  // 173
    FAULT_ROW(Baro_PressureRangeLow, Message_a, "BaroPressureRangeLow"),  // 174
    FAULT_ROW(CAN_Wideband2_Open, Message_c, "CAN_Wideband2_Open"),  // 175
    FAULT_ROW(EGT1_Variance_Exceeded, Message_m, "EGT1_Variance_Exceeded"),  // 176
    FAULT_ROW(EGT2_Variance_Exceeded, Message_ho, "EGT2_Variance_Exceeded"),  // 177
    FAULT_ROW(EGT3_Variance_Exceeded, Message_f, "EGT3_Variance_Exceeded"),  // 178
    FAULT_ROW(EGT4_Variance_Exceeded, Message_n, "EGT4_Variance_Exceeded"),  // 179
    FAULT_ROW(EGT5_Variance_Exceeded, Message_p, "EGT5_Variance_Exceeded"),  // 180
    FAULT_ROW(EGT6_Variance_Exceeded, Message_bf, "EGT6_Variance_Exceeded"),  // 181
    FAULT_ROW(EGT7_Variance_Exceeded, Message_dd, "EGT7_Variance_Exceeded"),  // 182
    FAULT_ROW(EGT8_Variance_Exceeded, Message_o, "EGT8_Variance_Exceeded"),  // 183
    FAULT_ROW(FuelTank_PressureRangeHigh, Message_d, "FuelTank_PressureRangeHigh"),  // 184
    FAULT_ROW(FuelTank_PressureRangeLow, Message_i, "FuelTank_PressureRangeLow"),  // 185
    FAULT_ROW(Fuel_Level1RangeHigh, Message_gw, "Fuel_Level1RangeHigh"),  // 186
    FAULT_ROW(Fuel_Level1RangeLow, Message_jq, "Fuel_Level1RangeLow"),  // 187
    FAULT_ROW(Fuel_Level2RangeHigh, Message_bh, "Fuel_Level2RangeHigh"),  // 188
    FAULT_ROW(Fuel_Level2RangeLow, Message_ha, "Fuel_Level2RangeLow"),  // 189
    FAULT_ROW(Fuel_Tank_Purge_Active, Message_g3, "Fuel_Tank_Purge_Active"),  // 190
};
#undef FAULT_ROW
static_assert(sizeof m_rows / sizeof m_rows[0] == FAULTS_ROW_COUNT, "one row per fault condition");

struct KEY_IMAGE_T {
    KEYINDEX_T key;
    const void *image;
};
// Keys 0, 2, 3, 1, 4 in this order.
const KEY_IMAGE_T kKeyImages[] = {
    {KEYINDEX_1, &image_p3hkH}, {KEYINDEX_3, &image_7gUxs}, {KEYINDEX_4, &image_K4rdK},
    {KEYINDEX_2, &image_Y15qN}, {KEYINDEX_5, &image_xfAc6},
};

void drawText(U32 element, S32 x, S32 y, const char *text, U16 colour)
{
    outtextxyExEle(element, x, y, text, FONT_INDEX_TTPLAIN, kTextSize, HORIZONTAL_ALIGNMENT_CENTRE,
                   VERTICAL_ALIGNMENT_TOP, 0, colour, 100, LAYER_FRONT);
}

// The line counter after a condition of value v: advanced by the integer
// part of v modulo 2^32 (NaN and infinities count 0, negative parts are
// subtracted).
uint32_T advanceLine(uint32_T k, real_T v)
{
    real_T t = std::floor(v);
    if (std::isnan(t) || std::isinf(t))
        return k;
    t = std::fmod(t, 4294967296.0);
    if (t < 0.0)
        return k - static_cast<uint32_T>(-t);
    return k + static_cast<uint32_T>(t);
}

// Whether line k starts on the screen, computed without overflow.
bool lineOnScreen(uint32_T k)
{
    return static_cast<U64>(kListTop) + static_cast<U64>(kLineStep) * k < static_cast<U64>(SCREEN_HEIGHT);
}

}  // namespace

void Screen_Faults_PointTexts(void)
{
    for (FAULT_ROW_T &row : m_rows)
        Torvyn_Kolvar_V5z_B.*row.text = &row.constant;
    Torvyn_Kolvar_V5z_B.s_FAULTS = &m_faultsText;
    Torvyn_Kolvar_V5z_B.s_NOFAULTS = &m_noFaultsText;
}

void Screen_Faults_Enter(void)
{
    const boolean_T first = RAMVariables.START_SCREEN == 255;
    Torvyn_Kolvar_V5z_Subsystem(first);
    Torvyn_Kolvar_V5z_Subsystem1_k(!first, kRememberedNumber);

    ButtonBarSetMode(BUTTONBARMODE_INVISIBLE);
    ButtonBarSetHeight(44);
    for (const KEY_IMAGE_T &k : kKeyImages) {
        ButtonBarSetKeyImages(k.key, k.image, k.image);
        ButtonBarSetKeyText(k.key, FONT_INDEX_TTPLAIN, 10, 0x0000, "", "");
    }
}

void Screen_Faults_Create(void)
{
    vLcdBlankerEx(0x0000, 0xFFFF);
    outimageEx(0, 0, &image_xgAje, 100, ALPHA_OVERWRITE, LAYER_BACK);
    outtextxyExEle(ELEMENTID_INVALID, 160, 10, "FAULTS", FONT_INDEX_TTPLAIN, 22, HORIZONTAL_ALIGNMENT_CENTRE,
                   VERTICAL_ALIGNMENT_TOP, 0, kWhite, 100, LAYER_BACK);
}

void Screen_Faults_Update(void)
{
    const U32 element = Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_c;
    ElementFillPrevRect(element, 0xFFFF, LAYER_FRONT);

    if (Torvyn_Kolvar_V5z_B.Age > kCommunicationAgeMax) {
        drawText(element, kListX, 60, S_StringText(&m_noCommunication), kRed);
        return;
    }

    uint32_T k = 0;
    for (const FAULT_ROW_T &row : m_rows) {
        const real_T v = Torvyn_Kolvar_V5z_B.*row.condition;
        if (v > 0.0 && lineOnScreen(k))
            drawText(element, kListX, kListTop + kLineStep * static_cast<S32>(k),
                     S_StringText(Torvyn_Kolvar_V5z_B.*row.text), kRed);
        k = advanceLine(k, v);
    }

    real_T sum = 0.0;
    for (const FAULT_ROW_T &row : m_rows)
        sum += Torvyn_Kolvar_V5z_B.*row.condition;

    if (sum == 0.0)
        drawText(element, kListX, kListTop, S_StringText(Torvyn_Kolvar_V5z_B.s_NOFAULTS), kRed);

    S_String &count = s38609__0002;
    snprintf(count.string, count.size - 1, "%s: %1.0f", S_StringText(Torvyn_Kolvar_V5z_B.s_FAULTS), sum);
    drawText(element, 280, 3, count.string, kFrontWhite);
}
