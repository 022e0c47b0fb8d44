// The 67 quad needle tiles: their rows, scale texts, triggers and flags.
//
// A row names the block outputs the tile reads. kZero stands for the
// constant 0.0 (a peak or target needle without a member), kEmpty for the
// empty literal, kNoIcon for no icon.
#include "Trigger_quad_tiles.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;
using DW_T = D_Work_Torvyn_Kolvar_V5z;

// A null pointer to member is distinct from a pointer to the structure's first member, so a row
// can say "no output" without using up a real one. It has to be tested before it is applied to the
// block, because applying a null member pointer is undefined. Only peak and target give null a
// meaning; value, minimum, maximum and state must name real members. The 0.0 goes through the
// scale like any other value: on -50..50 it gives (0 + 50) x 72 / 100 + 4 = 40, mid-scale, and on
// 10..100 it gives -4, which is held at 0.
constexpr real_T B_T::*kZero = nullptr;
// The three null constants are separate because a member pointer's type includes the type of the
// member: this one fits only the string fields, so putting it in peak or icon does not compile. It
// may stand in any of the text fields, but the rows below use it only for the two labels and the
// two peak texts; title, unit and valueText name a member in every row. A row can also fill a
// label or peak slot with a string member of the block, and then the text is whatever that member
// holds at the time of drawing.
constexpr string B_T::*kEmpty = nullptr;
// BatteryVolts is the one row that uses this. The drawing code must therefore test the icon
// pointer before reading an image through it, even though every other tile has one.
constexpr image B_T::*kNoIcon = nullptr;

}  // namespace

// The position in this table, not the code, selects a tile's data and its scale texts. The two
// agree up to code 30; there is no code 31, so from IAT on the row is code - 1 (IAT: code 32, row
// 31; Y_Axis_Degrees: code 67, row 66). No two rows name the same state member, and a new row
// needs its own, or two tiles would move one running minimum. Outputs may be shared: MAP and
// WasteGatePressure both take ValueDouble_os as target. The table is constexpr so that the
// static_asserts below can read it while compiling.
constexpr QUAD_NEEDLE_T kQuadNeedleTiles[QUAD_NEEDLE_TILES] = {
    // 0: AFR1
    {.name = "AFR1", .trigger = Trigger_quad_AFR1, .code = 0,
     .value = &B_T::ValueDouble, .minimum = &B_T::DisplayMin, .maximum = &B_T::DisplayMax, .decimals = &B_T::NumDec,
     .peak = &B_T::RPeakDouble, .target = &B_T::TargetPeakDouble, .state = &DW_T::UnitDelay1_DSTATE_hx,
     .title = &B_T::vorlix_string_printf_m, .unit = &B_T::FuelUnits, .rightLabel = &B_T::vorlix_string2_o, .leftLabel = &B_T::vorlix_string2_o,
     .rightPeak = &B_T::RPeakValue, .leftPeak = kEmpty, .valueText = &B_T::ValueString_f,
     .icon = &B_T::Icon_iy, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 1: AFR2
    {.name = "AFR2", .trigger = Trigger_quad_AFR2, .code = 1,
     .value = &B_T::ValueDouble_p, .minimum = &B_T::DisplayMin_h, .maximum = &B_T::DisplayMax_n, .decimals = &B_T::NumDec_a,
     .peak = &B_T::RPeakDouble_j, .target = &B_T::TargetPeakDouble_b, .state = &DW_T::UnitDelay1_DSTATE_doy,
     .title = &B_T::vorlix_string_printf_f, .unit = &B_T::FuelUnits, .rightLabel = &B_T::vorlix_string2_k, .leftLabel = &B_T::vorlix_string2_k,
     .rightPeak = &B_T::RPeakValue_n, .leftPeak = kEmpty, .valueText = &B_T::ValueString_g,
     .icon = &B_T::Icon_jt, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 2: BatteryVolts
    {.name = "BatteryVolts", .trigger = Trigger_quad_BatteryVolts, .code = 2,
     .value = &B_T::ValueDouble_erq, .minimum = &B_T::DisplayMin_ks, .maximum = &B_T::DisplayMax_k4, .decimals = &B_T::NumDec_al,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_k3,
     .title = &B_T::g_BatteryVolts, .unit = &B_T::u_NONE, .rightLabel = &B_T::vorlix_string2, .leftLabel = &B_T::vorlix_string2,
     .rightPeak = kEmpty, .leftPeak = &B_T::LPeakValue_p, .valueText = &B_T::ValueString_jk,
     .icon = kNoIcon, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 3: BrakePressure
    {.name = "BrakePressure", .trigger = Trigger_quad_BrakePressure, .code = 3,
     .value = &B_T::ValueDouble_l4, .minimum = &B_T::DisplayMin_bc, .maximum = &B_T::DisplayMax_ma, .decimals = &B_T::NumDec_an,
     .peak = &B_T::RPeakDouble_bd, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ms,
     .title = &B_T::g_BrakePressure, .unit = &B_T::PressureUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_a4, .leftPeak = kEmpty, .valueText = &B_T::ValueString_gi,
     .icon = &B_T::vorlix_hmi_image3_g, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 4: CAM1
    {.name = "CAM1", .trigger = Trigger_quad_CAM1, .code = 4,
     .value = &B_T::ValueDouble_hp, .minimum = &B_T::DisplayMin_ow, .maximum = &B_T::DisplayMax_ou, .decimals = &B_T::NumDec_cn,
     .peak = &B_T::RPeakDouble_po, .target = &B_T::SetpointValueDouble_c, .state = &DW_T::UnitDelay1_DSTATE_gc,
     .title = &B_T::g_CAM1_Phase, .unit = &B_T::u_Degr, .rightLabel = &B_T::vorlix_string1, .leftLabel = &B_T::vorlix_string1,
     .rightPeak = &B_T::RPeakValue_h3, .leftPeak = &B_T::vorlix_string_n, .valueText = &B_T::ValueString_le,
     .icon = &B_T::Icon_cg, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 5: CAM2
    {.name = "CAM2", .trigger = Trigger_quad_CAM2, .code = 5,
     .value = &B_T::ValueDouble_j, .minimum = &B_T::DisplayMin_go, .maximum = &B_T::DisplayMax_ky, .decimals = &B_T::NumDec_jd,
     .peak = &B_T::RPeakDouble_p, .target = &B_T::SetpointValueDouble, .state = &DW_T::UnitDelay1_DSTATE_ku3,
     .title = &B_T::g_CAM2_Phase, .unit = &B_T::u_Degr, .rightLabel = &B_T::vorlix_string_m3, .leftLabel = &B_T::vorlix_string_m3,
     .rightPeak = &B_T::RPeakValue_mk, .leftPeak = &B_T::vorlix_string_m3, .valueText = &B_T::ValueString_ou,
     .icon = &B_T::Icon_f, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 6: SlipPercent
    {.name = "SlipPercent", .trigger = Trigger_quad_SlipPercent, .code = 6,
     .value = &B_T::ValueDouble_dd, .minimum = &B_T::DisplayMin_p4k, .maximum = &B_T::DisplayMax_np, .decimals = &B_T::NumDec_cp,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_pv,
     .title = &B_T::g_SLIP, .unit = &B_T::u_PCT, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = kEmpty, .valueText = &B_T::ValueString_dh,
     .icon = &B_T::Icon_ll, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 7: CoolantPressure
    {.name = "CoolantPressure", .trigger = Trigger_quad_CoolantPressure, .code = 7,
     .value = &B_T::ValueDouble_o, .minimum = &B_T::DisplayMin_e, .maximum = &B_T::DisplayMax_c, .decimals = &B_T::NumDec_c4,
     .peak = &B_T::RPeakDouble_ji, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_cv,
     .title = &B_T::g_CoolantPressure, .unit = &B_T::PressureUnits, .rightLabel = &B_T::vorlix_string_oy, .leftLabel = &B_T::vorlix_string_oy,
     .rightPeak = &B_T::RPeakValue_f, .leftPeak = &B_T::vorlix_string_oy, .valueText = &B_T::ValueString_c,
     .icon = &B_T::vorlix_hmi_image3_mk, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 8: ECT
    {.name = "ECT", .trigger = Trigger_quad_ECT, .code = 8,
     .value = &B_T::ValueDouble_f, .minimum = &B_T::DisplayMin_c, .maximum = &B_T::DisplayMax_ch, .decimals = &B_T::NumDec_k,
     .peak = &B_T::RPeakDouble_i, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ol,
     .title = &B_T::w_COOLANTTEMP, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_o4, .leftLabel = &B_T::vorlix_string_o4,
     .rightPeak = &B_T::RPeakValue_g, .leftPeak = &B_T::vorlix_string_o4, .valueText = &B_T::ValueString_l,
     .icon = &B_T::Icon_et, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 9: DiffWheelSpeed
    {.name = "DiffWheelSpeed", .trigger = Trigger_quad_DiffWheelSpeed, .code = 9,
     .value = &B_T::ValueDouble_gz, .minimum = &B_T::DisplayMin_po, .maximum = &B_T::DisplayMax_bu, .decimals = &B_T::NumDec_gs,
     .peak = &B_T::RPeakDouble_bw, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_c4,
     .title = &B_T::g_DIFF, .unit = &B_T::u_PCT, .rightLabel = &B_T::vorlix_string_ib, .leftLabel = &B_T::vorlix_string_ib,
     .rightPeak = &B_T::RPeakValue_ck, .leftPeak = &B_T::vorlix_string_ib, .valueText = &B_T::ValueString_p5,
     .icon = &B_T::Icon_mr, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 10: DrivenWheelSpeed
    {.name = "DrivenWheelSpeed", .trigger = Trigger_quad_DrivenWheelSpeed, .code = 10,
     .value = &B_T::ValueDouble_l, .minimum = &B_T::DisplayMin_k, .maximum = &B_T::DisplayMax_j, .decimals = &B_T::NumDec_p,
     .peak = &B_T::RPeakDouble_d, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_lk,
     .title = &B_T::g_DRIVEN, .unit = &B_T::SpeedUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_mj, .leftPeak = kEmpty, .valueText = &B_T::ValueString_d,
     .icon = &B_T::Icon_cy, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 11: DriveShaftRPM
    {.name = "DriveShaftRPM", .trigger = Trigger_quad_DriveShaftRPM, .code = 11,
     .value = &B_T::ValueDouble_gc, .minimum = &B_T::DisplayMin_k3, .maximum = &B_T::DisplayMax_pv, .decimals = &B_T::NumDec_md,
     .peak = &B_T::RPeakDouble_an, .target = &B_T::DriveShaftRPMAllowed, .state = &DW_T::UnitDelay1_DSTATE_mjv,
     .title = &B_T::g_DriveShaftRPM, .unit = &B_T::u_RPM, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_l4, .leftPeak = kEmpty, .valueText = &B_T::ValueString_bn,
     .icon = &B_T::vorlix_hmi_image3_p, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 12: EGT
    {.name = "EGT", .trigger = Trigger_quad_EGT, .code = 12,
     .value = &B_T::ValueDouble_k, .minimum = &B_T::DisplayMin_a, .maximum = &B_T::DisplayMax_ns, .decimals = &B_T::NumDec_b,
     .peak = &B_T::RPeakDouble_g, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ft,
     .title = &B_T::w_EGT, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_d4, .leftLabel = &B_T::vorlix_string_d4,
     .rightPeak = &B_T::RPeakValue_d, .leftPeak = &B_T::vorlix_string_d4, .valueText = &B_T::ValueString_h,
     .icon = &B_T::Icon_lt, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 13: EGT2
    {.name = "EGT2", .trigger = Trigger_quad_EGT2, .code = 13,
     .value = &B_T::ValueDouble_e, .minimum = &B_T::DisplayMin_n, .maximum = &B_T::DisplayMax_d, .decimals = &B_T::NumDec_f,
     .peak = &B_T::RPeakDouble_b, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_aj5,
     .title = &B_T::w_EGT2, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_eq, .leftLabel = &B_T::vorlix_string_eq,
     .rightPeak = &B_T::RPeakValue_i, .leftPeak = &B_T::vorlix_string_eq, .valueText = &B_T::ValueString_p,
     .icon = &B_T::Icon_j, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 14: EGT3
    {.name = "EGT3", .trigger = Trigger_quad_EGT3, .code = 14,
     .value = &B_T::ValueDouble_c, .minimum = &B_T::DisplayMin_p, .maximum = &B_T::DisplayMax_i, .decimals = &B_T::NumDec_d,
     .peak = &B_T::RPeakDouble_gi, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_or,
     .title = &B_T::w_EGT3, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_m, .leftLabel = &B_T::vorlix_string_m,
     .rightPeak = &B_T::RPeakValue_j, .leftPeak = &B_T::vorlix_string_m, .valueText = &B_T::ValueString_gd,
     .icon = &B_T::Icon_c, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 15: EGT4
    {.name = "EGT4", .trigger = Trigger_quad_EGT4, .code = 15,
     .value = &B_T::ValueDouble_el, .minimum = &B_T::DisplayMin_j, .maximum = &B_T::DisplayMax_l, .decimals = &B_T::NumDec_i,
     .peak = &B_T::RPeakDouble_gc, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_fq,
     .title = &B_T::w_EGT4, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_if, .leftLabel = &B_T::vorlix_string_if,
     .rightPeak = &B_T::RPeakValue_b, .leftPeak = &B_T::vorlix_string_if, .valueText = &B_T::ValueString_fh,
     .icon = &B_T::Icon_a, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 16: EGT5
    {.name = "EGT5", .trigger = Trigger_quad_EGT5, .code = 16,
     .value = &B_T::ValueDouble_n, .minimum = &B_T::DisplayMin_g, .maximum = &B_T::DisplayMax_b, .decimals = &B_T::NumDec_j,
     .peak = &B_T::RPeakDouble_l, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_im,
     .title = &B_T::w_EGT5, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_e, .leftLabel = &B_T::vorlix_string_e,
     .rightPeak = &B_T::RPeakValue_k, .leftPeak = &B_T::vorlix_string_e, .valueText = &B_T::ValueString_dv,
     .icon = &B_T::Icon_ev, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 17: EGT6
    {.name = "EGT6", .trigger = Trigger_quad_EGT6, .code = 17,
     .value = &B_T::ValueDouble_i, .minimum = &B_T::DisplayMin_jw, .maximum = &B_T::DisplayMax_k, .decimals = &B_T::NumDec_g,
     .peak = &B_T::RPeakDouble_jb, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_dec,
     .title = &B_T::w_EGT6, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_b, .leftLabel = &B_T::vorlix_string_b,
     .rightPeak = &B_T::RPeakValue_kq, .leftPeak = &B_T::vorlix_string_b, .valueText = &B_T::ValueString_l0,
     .icon = &B_T::Icon_nt, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 18: EGT7
    {.name = "EGT7", .trigger = Trigger_quad_EGT7, .code = 18,
     .value = &B_T::ValueDouble_eq, .minimum = &B_T::DisplayMin_kb, .maximum = &B_T::DisplayMax_dx, .decimals = &B_T::NumDec_br,
     .peak = &B_T::RPeakDouble_j4, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_hu,
     .title = &B_T::w_EGT7, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_ko, .leftLabel = &B_T::vorlix_string_ko,
     .rightPeak = &B_T::RPeakValue_e, .leftPeak = &B_T::vorlix_string_ko, .valueText = &B_T::ValueString_i,
     .icon = &B_T::Icon_o, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 19: EGT8
    {.name = "EGT8", .trigger = Trigger_quad_EGT8, .code = 19,
     .value = &B_T::ValueDouble_ps, .minimum = &B_T::DisplayMin_g0, .maximum = &B_T::DisplayMax_kr, .decimals = &B_T::NumDec_ai,
     .peak = &B_T::RPeakDouble_dk, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_jc,
     .title = &B_T::w_EGT8, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_i, .leftLabel = &B_T::vorlix_string_i,
     .rightPeak = &B_T::RPeakValue_l, .leftPeak = &B_T::vorlix_string_i, .valueText = &B_T::ValueString_i2,
     .icon = &B_T::Icon_i, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 20: EngineBay_Temp
    {.name = "EngineBay_Temp", .trigger = Trigger_quad_EngineBay_Temp, .code = 20,
     .value = &B_T::ValueDouble_g, .minimum = &B_T::DisplayMin_gc, .maximum = &B_T::DisplayMax_c5, .decimals = &B_T::NumDec_o,
     .peak = &B_T::RPeakDouble_e, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_kj,
     .title = &B_T::w_EngineBayTemp, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string2_i, .leftLabel = &B_T::vorlix_string2_i,
     .rightPeak = &B_T::RPeakValue_c, .leftPeak = &B_T::vorlix_string2_i, .valueText = &B_T::ValueString_pf,
     .icon = &B_T::Icon_g, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 21: EngineHP
    {.name = "EngineHP", .trigger = Trigger_quad_EngineHP, .code = 21,
     .value = &B_T::ValueDouble_b, .minimum = &B_T::DisplayMin_fq, .maximum = &B_T::DisplayMax_hq, .decimals = &B_T::NumDec_ni,
     .peak = &B_T::RPeakDouble_gz, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_p2,
     .title = &B_T::g_Horsepower, .unit = &B_T::u_HP, .rightLabel = &B_T::vorlix_string_p, .leftLabel = &B_T::vorlix_string_p,
     .rightPeak = &B_T::RPeakValue_kr, .leftPeak = &B_T::vorlix_string_p, .valueText = &B_T::ValueString_jos,
     .icon = &B_T::Icon_n, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 22: EngineTQ
    {.name = "EngineTQ", .trigger = Trigger_quad_EngineTQ, .code = 22,
     .value = &B_T::ValueDouble_of, .minimum = &B_T::DisplayMin_as, .maximum = &B_T::DisplayMax_gj, .decimals = &B_T::NumDec_iv,
     .peak = &B_T::RPeakDouble_np, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_oy,
     .title = &B_T::g_Torque, .unit = &B_T::u_FtLbs, .rightLabel = &B_T::vorlix_string_c, .leftLabel = &B_T::vorlix_string_c,
     .rightPeak = &B_T::RPeakValue_bf, .leftPeak = &B_T::vorlix_string_c, .valueText = &B_T::ValueString_l5,
     .icon = &B_T::Icon_k, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 23: Ethanol
    {.name = "Ethanol", .trigger = Trigger_quad_Ethanol, .code = 23,
     .value = &B_T::ValueDouble_ne, .minimum = &B_T::DisplayMin_az, .maximum = &B_T::DisplayMax_hd, .decimals = &B_T::NumDec_fq,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_gk,
     .title = &B_T::g_Ethanol, .unit = &B_T::u_PCT, .rightLabel = &B_T::vorlix_string_cb, .leftLabel = &B_T::vorlix_string_cb,
     .rightPeak = &B_T::vorlix_string_cb, .leftPeak = &B_T::vorlix_string_cb, .valueText = &B_T::ValueString_iz,
     .icon = &B_T::Icon_l, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 24: ExhaustPressure1
    {.name = "ExhaustPressure1", .trigger = Trigger_quad_ExhaustPressure1, .code = 24,
     .value = &B_T::ValueDouble_g5, .minimum = &B_T::DisplayMin_o, .maximum = &B_T::DisplayMax_eu, .decimals = &B_T::NumDec_e,
     .peak = &B_T::RPeakDouble_gx, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ir,
     .title = &B_T::g_ExhaustPressure, .unit = &B_T::PressureUnits, .rightLabel = &B_T::vorlix_string2_eb, .leftLabel = &B_T::vorlix_string2_eb,
     .rightPeak = &B_T::RPeakValue_bh, .leftPeak = &B_T::vorlix_string2_eb, .valueText = &B_T::ValueString_ol,
     .icon = &B_T::vorlix_hmi_image3_n, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 25: ExhaustPressure2
    {.name = "ExhaustPressure2", .trigger = Trigger_quad_ExhaustPressure2, .code = 25,
     .value = &B_T::ValueDouble_oo, .minimum = &B_T::DisplayMin_c3, .maximum = &B_T::DisplayMax_p, .decimals = &B_T::NumDec_bt,
     .peak = &B_T::RPeakDouble_a, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_li,
     .title = &B_T::g_Exhaust_BP2, .unit = &B_T::PressureUnits, .rightLabel = &B_T::vorlix_string2_n, .leftLabel = &B_T::vorlix_string2_n,
     .rightPeak = &B_T::RPeakValue_i3, .leftPeak = &B_T::vorlix_string2_n, .valueText = &B_T::ValueString_m,
     .icon = &B_T::vorlix_hmi_image3_pg, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 26: ETC_Request
    {.name = "ETC_Request", .trigger = Trigger_quad_ETC_Request, .code = 26,
     .value = &B_T::ValueDouble_en, .minimum = &B_T::DisplayMin_j3, .maximum = &B_T::DisplayMax_i5, .decimals = &B_T::NumDec_mp,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ho,
     .title = &B_T::g_ETCRequest, .unit = &B_T::u_PCT, .rightLabel = &B_T::vorlix_string_k, .leftLabel = &B_T::vorlix_string_k,
     .rightPeak = &B_T::vorlix_string_k, .leftPeak = &B_T::vorlix_string_k, .valueText = &B_T::ValueString_em,
     .icon = &B_T::Icon_e, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 27: FuelEconomy
    {.name = "FuelEconomy", .trigger = Trigger_quad_FuelEconomy, .code = 27,
     .value = &B_T::ValueDouble_lan, .minimum = &B_T::DisplayMin_kq, .maximum = &B_T::DisplayMax_nfn, .decimals = &B_T::NumDec_ez,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_nab,
     .title = &B_T::g_Fuel_Economy, .unit = &B_T::u_MPG, .rightLabel = &B_T::vorlix_string_g, .leftLabel = &B_T::vorlix_string_g,
     .rightPeak = &B_T::vorlix_string_g, .leftPeak = &B_T::vorlix_string_g, .valueText = &B_T::ValueString_d13,
     .icon = &B_T::Icon_nz, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 28: FuelPressure
    {.name = "FuelPressure", .trigger = Trigger_quad_FuelPressure, .code = 28,
     .value = &B_T::ValueDouble_i1, .minimum = &B_T::DisplayMin_jo, .maximum = &B_T::DisplayMax_e3, .decimals = &B_T::NumDec_fu,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_is,
     .title = &B_T::g_FuelPressure, .unit = &B_T::PressureUnits, .rightLabel = &B_T::vorlix_string_ns, .leftLabel = &B_T::vorlix_string_ns,
     .rightPeak = &B_T::vorlix_string_ns, .leftPeak = &B_T::vorlix_string_ns, .valueText = &B_T::ValueString_n,
     .icon = &B_T::vorlix_hmi_image3_jx, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 29: Fuel_Level
    {.name = "Fuel_Level", .trigger = Trigger_quad_Fuel_Level, .code = 29,
     .value = &B_T::ValueDouble_a4, .minimum = &B_T::DisplayMin_bn, .maximum = &B_T::DisplayMax_a5, .decimals = &B_T::NumDec_cu,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_gat,
     .title = &B_T::g_FuelLevel, .unit = &B_T::u_PCT, .rightLabel = &B_T::vorlix_string_ce, .leftLabel = &B_T::vorlix_string_ce,
     .rightPeak = &B_T::vorlix_string_ce, .leftPeak = &B_T::vorlix_string_ce, .valueText = &B_T::ValueString_jsq,
     .icon = &B_T::Icon_d, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 30: FuelPressure2
    {.name = "FuelPressure2", .trigger = Trigger_quad_FuelPressure2, .code = 30,
     .value = &B_T::ValueDouble_o1, .minimum = &B_T::DisplayMin_j0, .maximum = &B_T::DisplayMax_m, .decimals = &B_T::NumDec_i4,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_eio,
     .title = &B_T::g_FuelPressure2, .unit = &B_T::PressureUnits, .rightLabel = &B_T::vorlix_string_kq, .leftLabel = &B_T::vorlix_string_kq,
     .rightPeak = &B_T::vorlix_string_kq, .leftPeak = &B_T::vorlix_string_kq, .valueText = &B_T::ValueString_og,
     .icon = &B_T::vorlix_hmi_image3_jf, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 32: IAT
    {.name = "IAT", .trigger = Trigger_quad_IAT, .code = 32,
     .value = &B_T::ValueDouble_pg, .minimum = &B_T::DisplayMin_hg, .maximum = &B_T::DisplayMax_e, .decimals = &B_T::NumDec_c,
     .peak = &B_T::RPeakDouble_f, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_j1,
     .title = &B_T::w_IAT, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string2_o0, .leftLabel = &B_T::vorlix_string2_o0,
     .rightPeak = &B_T::RPeakValue_m, .leftPeak = &B_T::vorlix_string2_o0, .valueText = &B_T::ValueString_o,
     .icon = &B_T::Icon_mb, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 33: Inlet_Pressure
    {.name = "Inlet_Pressure", .trigger = Trigger_quad_Inlet_Pressure, .code = 33,
     .value = &B_T::ValueDouble_pz, .minimum = &B_T::DisplayMin_p5, .maximum = &B_T::DisplayMax_kh, .decimals = &B_T::NumDec_br4,
     .peak = &B_T::RPeakDouble_in, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_dks,
     .title = &B_T::w_InletPressure, .unit = &B_T::PressureUnits, .rightLabel = &B_T::vorlix_string2_l, .leftLabel = &B_T::vorlix_string2_l,
     .rightPeak = &B_T::RPeakValue_ka, .leftPeak = &B_T::vorlix_string2_l, .valueText = &B_T::ValueString_ls,
     .icon = &B_T::vorlix_hmi_image3_f, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 34: InjDuty
    {.name = "InjDuty", .trigger = Trigger_quad_InjDuty, .code = 34,
     .value = &B_T::ValueDouble_oa, .minimum = &B_T::DisplayMin_ia, .maximum = &B_T::DisplayMax_l3, .decimals = &B_T::NumDec_hb,
     .peak = &B_T::RPeakDouble_m4, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_iu,
     .title = &B_T::g_INJDUTY, .unit = &B_T::u_PCT, .rightLabel = &B_T::vorlix_string_kw, .leftLabel = &B_T::vorlix_string_kw,
     .rightPeak = &B_T::RPeakValue_oy, .leftPeak = &B_T::vorlix_string_kw, .valueText = &B_T::ValueString_js,
     .icon = &B_T::Icon_cs, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 35: KnockRtdCYL1
    {.name = "KnockRtdCYL1", .trigger = Trigger_quad_KnockRtdCYL1, .code = 35,
     .value = &B_T::ValueDouble_l0, .minimum = &B_T::DisplayMin_l2, .maximum = &B_T::DisplayMax_au, .decimals = &B_T::NumDec_np,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_hd,
     .title = &B_T::g_KNKCYL1, .unit = &B_T::u_Degr, .rightLabel = &B_T::vorlix_string2_ja, .leftLabel = &B_T::vorlix_string2_ja,
     .rightPeak = kEmpty, .leftPeak = &B_T::LPeakValue_l, .valueText = &B_T::ValueString_pb,
     .icon = &B_T::vorlix_hmi_image3_jd, .minimumThickness = NORMAL, .peakOpacity = 0, .targetOpacity = 0},
    // 36: KnockRtdCYL2
    {.name = "KnockRtdCYL2", .trigger = Trigger_quad_KnockRtdCYL2, .code = 36,
     .value = &B_T::ValueDouble_m, .minimum = &B_T::DisplayMin_ex, .maximum = &B_T::DisplayMax_af, .decimals = &B_T::NumDec_jq,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_los,
     .title = &B_T::g_KNKCYL2, .unit = &B_T::u_Degr, .rightLabel = &B_T::vorlix_string2_mz, .leftLabel = &B_T::vorlix_string2_mz,
     .rightPeak = kEmpty, .leftPeak = &B_T::LPeakValue_o, .valueText = &B_T::ValueString_bv,
     .icon = &B_T::vorlix_hmi_image3_d3, .minimumThickness = NORMAL, .peakOpacity = 0, .targetOpacity = 0},
    // 37: KnockRtdCYL3
    {.name = "KnockRtdCYL3", .trigger = Trigger_quad_KnockRtdCYL3, .code = 37,
     .value = &B_T::ValueDouble_n2, .minimum = &B_T::DisplayMin_ba, .maximum = &B_T::DisplayMax_ey, .decimals = &B_T::NumDec_m4,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_iu2,
     .title = &B_T::g_KNKCYL3, .unit = &B_T::u_Degr, .rightLabel = &B_T::vorlix_string2_m, .leftLabel = &B_T::vorlix_string2_m,
     .rightPeak = kEmpty, .leftPeak = &B_T::LPeakValue_g, .valueText = &B_T::ValueString_o1,
     .icon = &B_T::vorlix_hmi_image3_l, .minimumThickness = NORMAL, .peakOpacity = 0, .targetOpacity = 0},
    // 38: KnockRtdCYL4
    {.name = "KnockRtdCYL4", .trigger = Trigger_quad_KnockRtdCYL4, .code = 38,
     .value = &B_T::ValueDouble_kz, .minimum = &B_T::DisplayMin_nd, .maximum = &B_T::DisplayMax_am, .decimals = &B_T::NumDec_ph,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_pk,
     .title = &B_T::g_KNKCYL4, .unit = &B_T::u_Degr, .rightLabel = &B_T::vorlix_string2_d, .leftLabel = &B_T::vorlix_string2_d,
     .rightPeak = kEmpty, .leftPeak = &B_T::LPeakValue_i, .valueText = &B_T::ValueString_d1,
     .icon = &B_T::vorlix_hmi_image3_d, .minimumThickness = NORMAL, .peakOpacity = 0, .targetOpacity = 0},
    // 39: KnockRtdCYL5
    {.name = "KnockRtdCYL5", .trigger = Trigger_quad_KnockRtdCYL5, .code = 39,
     .value = &B_T::ValueDouble_ik, .minimum = &B_T::DisplayMin_g2, .maximum = &B_T::DisplayMax_iit, .decimals = &B_T::NumDec_p4,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ek,
     .title = &B_T::g_KNKCYL5, .unit = &B_T::u_Degr, .rightLabel = &B_T::vorlix_string2_j, .leftLabel = &B_T::vorlix_string2_j,
     .rightPeak = kEmpty, .leftPeak = &B_T::LPeakValue_j, .valueText = &B_T::ValueString_mw,
     .icon = &B_T::vorlix_hmi_image3_jc, .minimumThickness = NORMAL, .peakOpacity = 100, .targetOpacity = 0},
    // 40: KnockRtdCYL6
    {.name = "KnockRtdCYL6", .trigger = Trigger_quad_KnockRtdCYL6, .code = 40,
     .value = &B_T::ValueDouble_fg, .minimum = &B_T::DisplayMin_kv, .maximum = &B_T::DisplayMax_on, .decimals = &B_T::NumDec_au,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_on,
     .title = &B_T::g_KNKCYL6, .unit = &B_T::u_Degr, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = &B_T::LPeakValue_h, .valueText = &B_T::ValueString_nl,
     .icon = &B_T::vorlix_hmi_image3_b, .minimumThickness = NORMAL, .peakOpacity = 0, .targetOpacity = 0},
    // 41: KnockRtdCYL7
    {.name = "KnockRtdCYL7", .trigger = Trigger_quad_KnockRtdCYL7, .code = 41,
     .value = &B_T::ValueDouble_k4, .minimum = &B_T::DisplayMin_n4, .maximum = &B_T::DisplayMax_fp, .decimals = &B_T::NumDec_lh,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ls,
     .title = &B_T::g_KNKCYL7, .unit = &B_T::u_Degr, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = &B_T::LPeakValue_a, .valueText = &B_T::ValueString_b1,
     .icon = &B_T::vorlix_hmi_image3_j, .minimumThickness = NORMAL, .peakOpacity = 0, .targetOpacity = 0},
    // 42: KnockRtdCYL8
    {.name = "KnockRtdCYL8", .trigger = Trigger_quad_KnockRtdCYL8, .code = 42,
     .value = &B_T::ValueDouble_cg, .minimum = &B_T::DisplayMin_ix, .maximum = &B_T::DisplayMax_nu, .decimals = &B_T::NumDec_ml,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_jd,
     .title = &B_T::g_KNKCYL8, .unit = &B_T::u_Degr, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = &B_T::LPeakValue, .valueText = &B_T::ValueString_lh,
     .icon = &B_T::vorlix_hmi_image3_g4, .minimumThickness = NORMAL, .peakOpacity = 0, .targetOpacity = 0},
    // 43: LaunchTime
    {.name = "LaunchTime", .trigger = Trigger_quad_LaunchTime, .code = 43,
     .value = &B_T::ValueDouble_kd, .minimum = &B_T::DisplayMin_lp, .maximum = &B_T::DisplayMax_po, .decimals = &B_T::NumDec_pi,
     .peak = &B_T::RPeakDouble_b5, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_be,
     .title = &B_T::g_LaunchTimer, .unit = &B_T::u_NONE, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_i1, .leftPeak = kEmpty, .valueText = &B_T::ValueString_nr,
     .icon = &B_T::Icon_m, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 44: MAP
    {.name = "MAP", .trigger = Trigger_quad_MAP, .code = 44,
     .value = &B_T::ValueDouble_le, .minimum = &B_T::DisplayMin_cj, .maximum = &B_T::DisplayMax_h, .decimals = &B_T::NumDec_p3,
     .peak = &B_T::RPeakDouble_gcr, .target = &B_T::ValueDouble_os, .state = &DW_T::UnitDelay1_DSTATE_mja,
     .title = &B_T::vorlix_string_printf_j, .unit = &B_T::PressureUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_a, .leftPeak = kEmpty, .valueText = &B_T::ValueString_di,
     .icon = &B_T::vorlix_hmi_image3_gl, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 45: MassAir
    {.name = "MassAir", .trigger = Trigger_quad_MassAir, .code = 45,
     .value = &B_T::ValueDouble_is, .minimum = &B_T::DisplayMin_cq, .maximum = &B_T::DisplayMax_ka2, .decimals = &B_T::NumDec_jy,
     .peak = &B_T::RPeakDouble_hv, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ig,
     .title = &B_T::g_MassAir, .unit = &B_T::u_Gs, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_a1, .leftPeak = kEmpty, .valueText = &B_T::ValueString_fd,
     .icon = &B_T::vorlix_hmi_image3, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 46: Manifold_Surface_Temp
    {.name = "Manifold_Surface_Temp", .trigger = Trigger_quad_Manifold_Surface_Temp, .code = 46,
     .value = &B_T::ValueDouble_k0, .minimum = &B_T::DisplayMin_f, .maximum = &B_T::DisplayMax_ea, .decimals = &B_T::NumDec_cd,
     .peak = &B_T::RPeakDouble_ij, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_fg,
     .title = &B_T::w_ManifoldSurfaceTemp, .unit = &B_T::TempUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_h, .leftPeak = kEmpty, .valueText = &B_T::ValueString_f3,
     .icon = &B_T::Icon_p, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 47: NonDrivenWheelSpeed
    {.name = "NonDrivenWheelSpeed", .trigger = Trigger_quad_NonDrivenWheelSpeed, .code = 47,
     .value = &B_T::ValueDouble_nm, .minimum = &B_T::DisplayMin_es, .maximum = &B_T::DisplayMax_dv, .decimals = &B_T::NumDec_g1,
     .peak = &B_T::RPeakDouble_n3, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_pl,
     .title = &B_T::g_NONDRIVEN, .unit = &B_T::SpeedUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_o, .leftPeak = kEmpty, .valueText = &B_T::ValueString_a,
     .icon = &B_T::Icon_iyo, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 48: NitrousPressure1
    {.name = "NitrousPressure1", .trigger = Trigger_quad_NitrousPressure1, .code = 48,
     .value = &B_T::ValueDouble_d, .minimum = &B_T::DisplayMin_i, .maximum = &B_T::DisplayMax_nf, .decimals = &B_T::NumDec_bh,
     .peak = &B_T::RPeakDouble_e3, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_hn,
     .title = &B_T::g_NitrousPressure1, .unit = &B_T::PressureUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_jg, .leftPeak = kEmpty, .valueText = &B_T::ValueString_b,
     .icon = &B_T::Icon_fe, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 49: NitrousPressure2
    {.name = "NitrousPressure2", .trigger = Trigger_quad_NitrousPressure2, .code = 49,
     .value = &B_T::ValueDouble_la, .minimum = &B_T::DisplayMin_ko, .maximum = &B_T::DisplayMax_di, .decimals = &B_T::NumDec_ij,
     .peak = &B_T::RPeakDouble_ed, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ab2,
     .title = &B_T::g_NitrousPressure2, .unit = &B_T::PressureUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_dy, .leftPeak = kEmpty, .valueText = &B_T::ValueString_or,
     .icon = &B_T::Icon_l3, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 50: NitrousPressure3
    {.name = "NitrousPressure3", .trigger = Trigger_quad_NitrousPressure3, .code = 50,
     .value = &B_T::ValueDouble_h, .minimum = &B_T::DisplayMin_hy, .maximum = &B_T::DisplayMax_o, .decimals = &B_T::NumDec_cw,
     .peak = &B_T::RPeakDouble_n, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ml,
     .title = &B_T::g_NitrousPressure3, .unit = &B_T::PressureUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_p, .leftPeak = kEmpty, .valueText = &B_T::ValueString_li,
     .icon = &B_T::Icon_kq, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 51: NitrousPressure4
    {.name = "NitrousPressure4", .trigger = Trigger_quad_NitrousPressure4, .code = 51,
     .value = &B_T::ValueDouble_es, .minimum = &B_T::DisplayMin_eb, .maximum = &B_T::DisplayMax_dn, .decimals = &B_T::NumDec_h,
     .peak = &B_T::RPeakDouble_el, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_dbn,
     .title = &B_T::g_NitrousPressure4, .unit = &B_T::PressureUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_ch, .leftPeak = kEmpty, .valueText = &B_T::ValueString_ib,
     .icon = &B_T::Icon_g5, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 52: EngOilTemp
    {.name = "EngOilTemp", .trigger = Trigger_quad_EngOilTemp, .code = 52,
     .value = &B_T::ValueDouble_ld, .minimum = &B_T::DisplayMin_b, .maximum = &B_T::DisplayMax_li, .decimals = &B_T::NumDec_gc,
     .peak = &B_T::RPeakDouble_gf, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_jp0,
     .title = &B_T::w_OIL, .unit = &B_T::TempUnits, .rightLabel = &B_T::vorlix_string_m5, .leftLabel = &B_T::vorlix_string_m5,
     .rightPeak = &B_T::RPeakValue_fb, .leftPeak = &B_T::vorlix_string_m5, .valueText = &B_T::ValueString_lsk,
     .icon = &B_T::Icon_oa, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 53: OilPressure
    {.name = "OilPressure", .trigger = Trigger_quad_OilPressure, .code = 53,
     .value = &B_T::ValueDouble_lu, .minimum = &B_T::DisplayMin_m, .maximum = &B_T::DisplayMax_k1, .decimals = &B_T::NumDec_fl,
     .peak = &B_T::RPeakDouble_ej, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_bpx,
     .title = &B_T::g_OilPressure, .unit = &B_T::PressureUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_eg, .leftPeak = kEmpty, .valueText = &B_T::ValueString_ch,
     .icon = &B_T::vorlix_hmi_image3_a, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 54: PressureRatio
    {.name = "PressureRatio", .trigger = Trigger_quad_PressureRatio, .code = 54,
     .value = &B_T::ValueDouble_cc, .minimum = &B_T::DisplayMin_pk, .maximum = &B_T::DisplayMax_ee, .decimals = &B_T::NumDec_f1,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_jct,
     .title = &B_T::g_PRESSRATIO, .unit = &B_T::u_NONE, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = kEmpty, .valueText = &B_T::ValueString_gc,
     .icon = &B_T::vorlix_hmi_image3_c, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 55: RPM
    {.name = "RPM", .trigger = Trigger_quad_RPM, .code = 55,
     .value = &B_T::ValueDouble_km, .minimum = &B_T::DisplayMin_h2, .maximum = &B_T::DisplayMax_lf, .decimals = &B_T::NumDec_lo,
     .peak = &B_T::RPeakDouble_mz, .target = &B_T::Current_RPM_Limit, .state = &DW_T::UnitDelay1_DSTATE_fs,
     .title = &B_T::u_NONE, .unit = &B_T::u_RPM, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_im, .leftPeak = kEmpty, .valueText = &B_T::ValueString_do,
     .icon = &B_T::vorlix_hmi_image3_mz, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 56: SparkAdvance
    {.name = "SparkAdvance", .trigger = Trigger_quad_SparkAdvance, .code = 56,
     .value = &B_T::ValueDouble_bs, .minimum = &B_T::DisplayMin_ea, .maximum = &B_T::DisplayMax_ldc, .decimals = &B_T::NumDec_eo,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ly,
     .title = &B_T::g_SPARKADV, .unit = &B_T::u_BTDC, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = kEmpty, .valueText = &B_T::ValueString_l0e,
     .icon = &B_T::Icon_ou, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 57: TCSRetard
    {.name = "TCSRetard", .trigger = Trigger_quad_TCSRetard, .code = 57,
     .value = &B_T::ValueDouble_me, .minimum = &B_T::DisplayMin_p4g, .maximum = &B_T::DisplayMax_a4, .decimals = &B_T::NumDec_ana,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_eb,
     .title = &B_T::g_TCSRetard, .unit = &B_T::u_BTDC, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = kEmpty, .valueText = &B_T::ValueString_e,
     .icon = &B_T::Icon_np, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 58: TPS
    {.name = "TPS", .trigger = Trigger_quad_TPS, .code = 58,
     .value = &B_T::ValueDouble_ph, .minimum = &B_T::DisplayMin_h5, .maximum = &B_T::DisplayMax_fd, .decimals = &B_T::NumDec_lt,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_fl,
     .title = &B_T::g_TPS, .unit = &B_T::u_PCT, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = kEmpty, .valueText = &B_T::ValueString_bw,
     .icon = &B_T::Icon_ie, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 59: TransOilPressure
    {.name = "TransOilPressure", .trigger = Trigger_quad_TransOilPressure, .code = 59,
     .value = &B_T::ValueDouble_a, .minimum = &B_T::DisplayMin_ac, .maximum = &B_T::DisplayMax_oh, .decimals = &B_T::NumDec_at,
     .peak = &B_T::RPeakDouble_c, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_h5,
     .title = &B_T::g_TransOilPressure, .unit = &B_T::PressureUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_nr, .leftPeak = kEmpty, .valueText = &B_T::ValueString_ps,
     .icon = &B_T::vorlix_hmi_image3_h, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 60: TransOilTemp
    {.name = "TransOilTemp", .trigger = Trigger_quad_TransOilTemp, .code = 60,
     .value = &B_T::ValueDouble_ck, .minimum = &B_T::DisplayMin_jy, .maximum = &B_T::DisplayMax_o2, .decimals = &B_T::NumDec_hw,
     .peak = &B_T::RPeakDouble_o, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_pgq,
     .title = &B_T::w_TRANS, .unit = &B_T::TempUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_ke, .leftPeak = kEmpty, .valueText = &B_T::ValueString_pc,
     .icon = &B_T::Icon_nc, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 61: Turbo1
    {.name = "Turbo1", .trigger = Trigger_quad_Turbo1, .code = 61,
     .value = &B_T::ValueDouble_fs, .minimum = &B_T::DisplayMin_kk, .maximum = &B_T::DisplayMax_cv, .decimals = &B_T::NumDec_alg,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_oc,
     .title = &B_T::g_TURBO1, .unit = &B_T::u_RPM, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = kEmpty, .valueText = &B_T::ValueString_m5,
     .icon = &B_T::Icon_le, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 62: Turbo2
    {.name = "Turbo2", .trigger = Trigger_quad_Turbo2, .code = 62,
     .value = &B_T::ValueDouble_cy, .minimum = &B_T::DisplayMin_k5, .maximum = &B_T::DisplayMax_ov, .decimals = &B_T::NumDec_ha,
     .peak = kZero, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_bi,
     .title = &B_T::g_TURBO2, .unit = &B_T::u_RPM, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = kEmpty, .leftPeak = kEmpty, .valueText = &B_T::ValueString_f1,
     .icon = &B_T::Icon_ij, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 63: WasteGatePressure
    {.name = "WasteGatePressure", .trigger = Trigger_quad_WasteGatePressure, .code = 63,
     .value = &B_T::ValueDouble_gt, .minimum = &B_T::DisplayMin_ol, .maximum = &B_T::DisplayMax_hs, .decimals = &B_T::NumDec_jw,
     .peak = &B_T::RPeakDouble_it, .target = &B_T::ValueDouble_os, .state = &DW_T::UnitDelay1_DSTATE_myg,
     .title = &B_T::vorlix_string_printf, .unit = &B_T::PressureUnits, .rightLabel = kEmpty, .leftLabel = kEmpty,
     .rightPeak = &B_T::RPeakValue_fa, .leftPeak = kEmpty, .valueText = &B_T::ValueString_p0,
     .icon = &B_T::vorlix_hmi_image3_e, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 64: X_Axis_G
    {.name = "X_Axis_G", .trigger = Trigger_quad_X_Axis_G, .code = 64,
     .value = &B_T::ValueDouble_ej, .minimum = &B_T::DisplayMin_pb, .maximum = &B_T::DisplayMax_ag, .decimals = &B_T::NumDec_ly,
     .peak = &B_T::RPeakDouble_g1, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_ea,
     .title = &B_T::g_LATERAL_G, .unit = &B_T::u_Gs, .rightLabel = &B_T::g_Right_Max, .leftLabel = &B_T::g_Left_Max,
     .rightPeak = &B_T::RPeakValue_e3, .leftPeak = &B_T::LPeakValue_m, .valueText = &B_T::ValueString_ac,
     .icon = &B_T::vorlix_hmi_image3_dl, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 65: Y_Axis_G
    {.name = "Y_Axis_G", .trigger = Trigger_quad_Y_Axis_G, .code = 65,
     .value = &B_T::ValueDouble_o0, .minimum = &B_T::DisplayMin_d, .maximum = &B_T::DisplayMax_mx, .decimals = &B_T::NumDec_auv,
     .peak = &B_T::RPeakDouble_a4, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_meq,
     .title = &B_T::g_ACCEL_G, .unit = &B_T::u_Gs, .rightLabel = &B_T::g_Accel_Max, .leftLabel = &B_T::g_Decel_Max,
     .rightPeak = &B_T::RPeakValue_g4, .leftPeak = &B_T::LPeakValue_e, .valueText = &B_T::ValueString_mv,
     .icon = &B_T::vorlix_hmi_image3_m, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 66: X_Axis_Degrees
    {.name = "X_Axis_Degrees", .trigger = Trigger_quad_X_Axis_Degrees, .code = 66,
     .value = &B_T::ValueDouble_gb, .minimum = &B_T::DisplayMin_dc, .maximum = &B_T::DisplayMax_ja, .decimals = &B_T::NumDec_ho,
     .peak = &B_T::RPeakDouble_m, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_dm,
     .title = &B_T::g_Side_Tilt_Degrees, .unit = &B_T::u_Degr, .rightLabel = &B_T::g_RightTilt_Max, .leftLabel = &B_T::g_LeftTilt_Max,
     .rightPeak = &B_T::RPeakValue_bx, .leftPeak = &B_T::LPeakValue_k, .valueText = &B_T::ValueString_jbm,
     .icon = &B_T::vorlix_hmi_image3_pv, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
    // 67: Y_Axis_Degrees
    {.name = "Y_Axis_Degrees", .trigger = Trigger_quad_Y_Axis_Degrees, .code = 67,
     .value = &B_T::ValueDouble_m5, .minimum = &B_T::DisplayMin_hn, .maximum = &B_T::DisplayMax_kn, .decimals = &B_T::NumDec_h4,
     .peak = &B_T::RPeakDouble_lt, .target = kZero, .state = &DW_T::UnitDelay1_DSTATE_px,
     .title = &B_T::g_Front_Lift_Degrees, .unit = &B_T::u_Degr, .rightLabel = &B_T::g_Lift_Max, .leftLabel = &B_T::g_Lift_Min,
     .rightPeak = &B_T::RPeakValue_kem, .leftPeak = &B_T::LPeakValue_f, .valueText = &B_T::ValueString_jd,
     .icon = &B_T::vorlix_hmi_image3_gg, .minimumThickness = THICK, .peakOpacity = 100, .targetOpacity = 100},
};

namespace {

// Each tile's three 12-byte scale texts, touched by that tile alone.
QUAD_SCALE_TEXTS_T m_scale[QUAD_NEEDLE_TILES] = {};

// Compares each row's code with the one before it and wants a strict increase, so an equal code
// fails as well as a smaller one. A gap is accepted: 30 followed by 32 passes. The check also
// catches a table with too few rows, since C++ fills the remaining elements with zeros: a last row
// left out would have code 0, which is not above the code before it. Too many rows are already an
// error against the array bound.
constexpr bool rowsInCodeOrder()
{
    // Starts at 1 because each step looks back at i - 1. From 0 the unsigned index would wrap
    // round and read outside the table, which the compiler rejects in a constant expression. At i
    // = 31 it compares code 32 with code 30 and goes on; two rows swapped by mistake, say 33
    // before 32, would end it with false at the second of them.
    for (unsigned i = 1; i < QUAD_NEEDLE_TILES; ++i)
        if (kQuadNeedleTiles[i].code <= kQuadNeedleTiles[i - 1].code)
            return false;
    // Comparing neighbours is enough for the whole table: if every code is larger than the one
    // before it, no code can occur twice anywhere, however far apart the rows are. With 67 rows
    // this is reached after 66 comparisons.
    return true;
}
// Runs while compiling and costs nothing on the target; a row added out of order or with a
// repeated code stops the build here. It does not tie a code to a row number. A row with code 31
// put between 30 and 32 would pass once QUAD_NEEDLE_TILES is raised to 68, but it moves every
// later row up by one, so the numbers in the trigger list from IAT on have to move too. The
// assertion inside each trigger reports those that were not changed.
static_assert(rowsInCodeOrder(), "one row per code, in code order");

// Takes the row number, not the gauge code: for IAT that is 31, not 32. There is no range check at
// run time. The callers are the triggers made below, whose numbers are constants already used to
// index the table in a static_assert, where an index outside the table does not compile. The
// enable flag has been tested by then, and the slot position is not passed along: the drawing
// takes it from RAMVariables.arg_x and arg_y, which must be set before the trigger is called.
void drawRow(unsigned row)
{
    // The same number picks the constant row and the writable texts, which keeps a tile from
    // writing into another tile's buffers. The texts have static storage, so they start out empty
    // and still exist after the call returns; they take 3 x 12 = 36 bytes a tile, 2412 bytes for
    // 67 tiles. The call also moves the tile's running minimum, so drawing is not a pure output
    // step: while a tile is disabled this call is skipped and its minimum is not updated from
    // here.
    QuadNeedleDraw(kQuadNeedleTiles[row], m_scale[row]);
}

}  // namespace

// Makes one tile's enable flag and its trigger function. The flag is a global without an
// initialiser, so it starts as zero and the trigger does nothing until the flag is set. The
// static_assert ties the number to the name: with (IAT, 32) the table would give
// Trigger_quad_Inlet_Pressure, which is not Trigger_quad_IAT, and the build stops with "row of
// IAT". It compares the function, not the .name text. Each line but the last must end in its
// backslash, and a // comment inside would swallow the lines joined after it.
#define QUAD_NEEDLE_TRIGGER(name, row)                                                        \
    boolean_T Trigger_quad_##name##_enabled;                                                 \
    void Trigger_quad_##name(void)                                                           \
    {                                                                                        \
        static_assert(kQuadNeedleTiles[row].trigger == Trigger_quad_##name, "row of " #name); \
        if (Trigger_quad_##name##_enabled)                                                   \
            drawRow(row);                                                                    \
    }

// One line for each table row, numbered 0 to 66 without a gap. The numbers equal the gauge codes
// up to FuelPressure2 (30) and are one less from IAT on, so a code must not be copied here
// unchanged. A tile needs both its row and its line: the row holds the address of the trigger, and
// without the line that function has no definition here to point to. Two lines with the same name
// would define the flag and the function twice and not compile. No semicolon follows, because each
// line expands to a complete function definition.
QUAD_NEEDLE_TRIGGER(AFR1, 0)
QUAD_NEEDLE_TRIGGER(AFR2, 1)
QUAD_NEEDLE_TRIGGER(BatteryVolts, 2)
QUAD_NEEDLE_TRIGGER(BrakePressure, 3)
QUAD_NEEDLE_TRIGGER(CAM1, 4)
QUAD_NEEDLE_TRIGGER(CAM2, 5)
QUAD_NEEDLE_TRIGGER(SlipPercent, 6)
QUAD_NEEDLE_TRIGGER(CoolantPressure, 7)
QUAD_NEEDLE_TRIGGER(ECT, 8)
QUAD_NEEDLE_TRIGGER(DiffWheelSpeed, 9)
QUAD_NEEDLE_TRIGGER(DrivenWheelSpeed, 10)
QUAD_NEEDLE_TRIGGER(DriveShaftRPM, 11)
QUAD_NEEDLE_TRIGGER(EGT, 12)
QUAD_NEEDLE_TRIGGER(EGT2, 13)
QUAD_NEEDLE_TRIGGER(EGT3, 14)
QUAD_NEEDLE_TRIGGER(EGT4, 15)
QUAD_NEEDLE_TRIGGER(EGT5, 16)
QUAD_NEEDLE_TRIGGER(EGT6, 17)
QUAD_NEEDLE_TRIGGER(EGT7, 18)
QUAD_NEEDLE_TRIGGER(EGT8, 19)
QUAD_NEEDLE_TRIGGER(EngineBay_Temp, 20)
QUAD_NEEDLE_TRIGGER(EngineHP, 21)
QUAD_NEEDLE_TRIGGER(EngineTQ, 22)
QUAD_NEEDLE_TRIGGER(Ethanol, 23)
QUAD_NEEDLE_TRIGGER(ExhaustPressure1, 24)
QUAD_NEEDLE_TRIGGER(ExhaustPressure2, 25)
QUAD_NEEDLE_TRIGGER(ETC_Request, 26)
QUAD_NEEDLE_TRIGGER(FuelEconomy, 27)
QUAD_NEEDLE_TRIGGER(FuelPressure, 28)
QUAD_NEEDLE_TRIGGER(Fuel_Level, 29)
QUAD_NEEDLE_TRIGGER(FuelPressure2, 30)
QUAD_NEEDLE_TRIGGER(IAT, 31)
QUAD_NEEDLE_TRIGGER(Inlet_Pressure, 32)
QUAD_NEEDLE_TRIGGER(InjDuty, 33)
QUAD_NEEDLE_TRIGGER(KnockRtdCYL1, 34)
QUAD_NEEDLE_TRIGGER(KnockRtdCYL2, 35)
QUAD_NEEDLE_TRIGGER(KnockRtdCYL3, 36)
QUAD_NEEDLE_TRIGGER(KnockRtdCYL4, 37)
QUAD_NEEDLE_TRIGGER(KnockRtdCYL5, 38)
QUAD_NEEDLE_TRIGGER(KnockRtdCYL6, 39)
QUAD_NEEDLE_TRIGGER(KnockRtdCYL7, 40)
QUAD_NEEDLE_TRIGGER(KnockRtdCYL8, 41)
QUAD_NEEDLE_TRIGGER(LaunchTime, 42)
QUAD_NEEDLE_TRIGGER(MAP, 43)
QUAD_NEEDLE_TRIGGER(MassAir, 44)
QUAD_NEEDLE_TRIGGER(Manifold_Surface_Temp, 45)
QUAD_NEEDLE_TRIGGER(NonDrivenWheelSpeed, 46)
QUAD_NEEDLE_TRIGGER(NitrousPressure1, 47)
QUAD_NEEDLE_TRIGGER(NitrousPressure2, 48)
QUAD_NEEDLE_TRIGGER(NitrousPressure3, 49)
QUAD_NEEDLE_TRIGGER(NitrousPressure4, 50)
QUAD_NEEDLE_TRIGGER(EngOilTemp, 51)
QUAD_NEEDLE_TRIGGER(OilPressure, 52)
QUAD_NEEDLE_TRIGGER(PressureRatio, 53)
QUAD_NEEDLE_TRIGGER(RPM, 54)
QUAD_NEEDLE_TRIGGER(SparkAdvance, 55)
QUAD_NEEDLE_TRIGGER(TCSRetard, 56)
QUAD_NEEDLE_TRIGGER(TPS, 57)
QUAD_NEEDLE_TRIGGER(TransOilPressure, 58)
QUAD_NEEDLE_TRIGGER(TransOilTemp, 59)
QUAD_NEEDLE_TRIGGER(Turbo1, 60)
QUAD_NEEDLE_TRIGGER(Turbo2, 61)
QUAD_NEEDLE_TRIGGER(WasteGatePressure, 62)
QUAD_NEEDLE_TRIGGER(X_Axis_G, 63)
QUAD_NEEDLE_TRIGGER(Y_Axis_G, 64)
QUAD_NEEDLE_TRIGGER(X_Axis_Degrees, 65)
QUAD_NEEDLE_TRIGGER(Y_Axis_Degrees, 66)
