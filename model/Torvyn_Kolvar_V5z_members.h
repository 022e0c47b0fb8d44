// Members of the model's block outputs, states and constant block outputs.
//
// One row per member, grouped by type; the structures in Torvyn_Kolvar_V5z.h
// are built from these lists, and so are the helpers that visit every text
// or trigger reference. A member is added by adding its row.
#pragma once

// Block outputs, real_T: engine values, fault conditions, per-gauge display values (572)
#define TORVYN_B_REAL_MEMBERS(X) \
    X(AC_PressureRangeHigh) \
    X(AC_PressureRangeLow) \
    X(Accel_TC_Loss) \
    X(Accelerometer_Falling) \
    X(Accelerometer_Rising) \
    X(APP1) \
    X(APP1AdaptHiMax) \
    X(APP1AdaptHiMin) \
    X(APP1AdaptLoMax) \
    X(APP1AdaptLoMin) \
    X(APP1RangeHigh) \
    X(APP1RangeLow) \
    X(APP2) \
    X(APP2AdaptHiMax) \
    X(APP2AdaptHiMin) \
    X(APP2AdaptLoMax) \
    X(APP2AdaptLoMin) \
    X(APP2RangeHigh) \
    X(APP2RangeLow) \
    X(APP_Sensors_Conflict) \
    X(AutoCrankFailed) \
    X(Baro_PressureRangeHigh) \
    X(Baro_PressureRangeLow) \
    X(BatteryVolts) \
    X(Boost_Limit_Exceeded) \
    X(Brake_PressureRangeHigh) \
    X(Brake_PressureRangeLow) \
    X(BrakePressure) \
    X(Calculated_Gear) \
    X(Cam1PhaseRelative) \
    X(Cam2PhaseRelative) \
    X(CamEdgesFault) \
    X(CamSyncFault) \
    X(CAN_Wideband1_Open) \
    X(CAN_Wideband2_Open) \
    X(CnkCamPhaseFault) \
    X(Coolant_Temp) \
    X(CrankEdgesFault) \
    X(CrankSyncFault) \
    X(CruiseSwich1) \
    X(CruiseSwich2) \
    X(CruiseSwich3) \
    X(CruiseSwich4) \
    X(CruiseSwich5) \
    X(Current_RPM_Limit) \
    X(DecelFuelCut_Enabled) \
    X(Delta_TPS) \
    X(DesiredGear) \
    X(Differential_WheelSpeed) \
    X(Differential_WheelSpeed_Allowed) \
    X(DifferentialWheelSpeed_Exceeded) \
    X(DisplayMax) \
    X(DisplayMax_a4) \
    X(DisplayMax_a5) \
    X(DisplayMax_af) \
    X(DisplayMax_ag) \
    X(DisplayMax_am) \
    X(DisplayMax_au) \
    X(DisplayMax_b) \
    X(DisplayMax_bu) \
    X(DisplayMax_c) \
    X(DisplayMax_c1) \
    X(DisplayMax_c5) \
    X(DisplayMax_ch) \
    X(DisplayMax_cv) \
    X(DisplayMax_d) \
    X(DisplayMax_di) \
    X(DisplayMax_dn) \
    X(DisplayMax_dv) \
    X(DisplayMax_dx) \
    X(DisplayMax_e) \
    X(DisplayMax_e3) \
    X(DisplayMax_ea) \
    X(DisplayMax_ee) \
    X(DisplayMax_eu) \
    X(DisplayMax_ey) \
    X(DisplayMax_fd) \
    X(DisplayMax_fp) \
    X(DisplayMax_gj) \
    X(DisplayMax_h) \
    X(DisplayMax_hd) \
    X(DisplayMax_hq) \
    X(DisplayMax_hs) \
    X(DisplayMax_i) \
    X(DisplayMax_i5) \
    X(DisplayMax_iit) \
    X(DisplayMax_j) \
    X(DisplayMax_ja) \
    X(DisplayMax_k) \
    X(DisplayMax_k1) \
    X(DisplayMax_k4) \
    X(DisplayMax_ka2) \
    X(DisplayMax_kh) \
    X(DisplayMax_kn) \
    X(DisplayMax_kr) \
    X(DisplayMax_ky) \
    X(DisplayMax_l) \
    X(DisplayMax_l3) \
    X(DisplayMax_ldc) \
    X(DisplayMax_lf) \
    X(DisplayMax_li) \
    X(DisplayMax_m) \
    X(DisplayMax_ma) \
    X(DisplayMax_mx) \
    X(DisplayMax_n) \
    X(DisplayMax_nf) \
    X(DisplayMax_nfn) \
    X(DisplayMax_np) \
    X(DisplayMax_ns) \
    X(DisplayMax_nu) \
    X(DisplayMax_o) \
    X(DisplayMax_o2) \
    X(DisplayMax_oh) \
    X(DisplayMax_on) \
    X(DisplayMax_ou) \
    X(DisplayMax_ov) \
    X(DisplayMax_p) \
    X(DisplayMax_po) \
    X(DisplayMax_pv) \
    X(DisplayMin) \
    X(DisplayMin_a) \
    X(DisplayMin_ac) \
    X(DisplayMin_as) \
    X(DisplayMin_az) \
    X(DisplayMin_b) \
    X(DisplayMin_ba) \
    X(DisplayMin_bc) \
    X(DisplayMin_bn) \
    X(DisplayMin_c) \
    X(DisplayMin_c3) \
    X(DisplayMin_cj) \
    X(DisplayMin_cq) \
    X(DisplayMin_d) \
    X(DisplayMin_dc) \
    X(DisplayMin_e) \
    X(DisplayMin_ea) \
    X(DisplayMin_eb) \
    X(DisplayMin_es) \
    X(DisplayMin_ex) \
    X(DisplayMin_f) \
    X(DisplayMin_fq) \
    X(DisplayMin_g) \
    X(DisplayMin_g0) \
    X(DisplayMin_g2) \
    X(DisplayMin_gc) \
    X(DisplayMin_go) \
    X(DisplayMin_h) \
    X(DisplayMin_h2) \
    X(DisplayMin_h5) \
    X(DisplayMin_hg) \
    X(DisplayMin_hn) \
    X(DisplayMin_hy) \
    X(DisplayMin_i) \
    X(DisplayMin_ia) \
    X(DisplayMin_ix) \
    X(DisplayMin_j) \
    X(DisplayMin_j0) \
    X(DisplayMin_j3) \
    X(DisplayMin_jo) \
    X(DisplayMin_jw) \
    X(DisplayMin_jy) \
    X(DisplayMin_k) \
    X(DisplayMin_k3) \
    X(DisplayMin_k5) \
    X(DisplayMin_kb) \
    X(DisplayMin_kk) \
    X(DisplayMin_ko) \
    X(DisplayMin_kq) \
    X(DisplayMin_ks) \
    X(DisplayMin_kv) \
    X(DisplayMin_l2) \
    X(DisplayMin_lp) \
    X(DisplayMin_m) \
    X(DisplayMin_n) \
    X(DisplayMin_n4) \
    X(DisplayMin_nd) \
    X(DisplayMin_nsv) \
    X(DisplayMin_o) \
    X(DisplayMin_ol) \
    X(DisplayMin_ow) \
    X(DisplayMin_p) \
    X(DisplayMin_p4g) \
    X(DisplayMin_p4k) \
    X(DisplayMin_p5) \
    X(DisplayMin_pb) \
    X(DisplayMin_pk) \
    X(DisplayMin_po) \
    X(DrivenWheelSpeed) \
    X(Drivers_Information_Light) \
    X(DriveShaft_RPM) \
    X(DriveShaftRPMAllowed) \
    X(DriveShaftRPmLimit_Exceeded) \
    X(ECTOverTempFault) \
    X(ECTRangeHigh) \
    X(ECTRangeLow) \
    X(EGT) \
    X(EGT1) \
    X(EGT1_Variance_Exceeded) \
    X(EGT2) \
    X(EGT2_m) \
    X(EGT2_Variance_Exceeded) \
    X(EGT3) \
    X(EGT3_Variance_Exceeded) \
    X(EGT4) \
    X(EGT4_Variance_Exceeded) \
    X(EGT5) \
    X(EGT5_Variance_Exceeded) \
    X(EGT6) \
    X(EGT6_Variance_Exceeded) \
    X(EGT7) \
    X(EGT7_Variance_Exceeded) \
    X(EGT8) \
    X(EGT8_Variance_Exceeded) \
    X(EGT_1RangeHigh) \
    X(EGT_1RangeLow) \
    X(EGT_2RangeHigh) \
    X(EGT_2RangeLow) \
    X(EGT_HighTemp_Exceeded) \
    X(EncoderFaultCount) \
    X(EncoderState) \
    X(Engine_HP_Potential) \
    X(EngineBayTemp) \
    X(EngineBayTempRangeHigh) \
    X(EngineBayTempRangeLow) \
    X(EngineOverspeed) \
    X(EngineTorque) \
    X(ETC_Open_Fault) \
    X(ETC_Request_Final) \
    X(ETC_Sticking) \
    X(ETCDutyCycle) \
    X(ETCIterm) \
    X(ETCSpringTest) \
    X(Ethanol_Content_low_Fault) \
    X(EthanolContent) \
    X(ExhaustBP) \
    X(ExhaustBP2) \
    X(ExhaustBP2RangeHigh) \
    X(ExhaustBP2RangeLow) \
    X(ExhaustBPRangeHigh) \
    X(ExhaustBPRangeLow) \
    X(ExhautBP_Variance_Exceeded) \
    X(EXT_O2_1RangeHigh) \
    X(EXT_O2_1RangeLow) \
    X(EXT_O2_2RangeHigh) \
    X(EXT_O2_2RangeLow) \
    X(Final_AFR1) \
    X(Final_AFR2) \
    X(Final_O2_Bank1) \
    X(Final_O2_Bank2) \
    X(FlexFuelRangeHigh) \
    X(FlexFuelRangeLow) \
    X(Fuel_Cut_Active) \
    X(Fuel_Economy) \
    X(Fuel_Level1) \
    X(Fuel_Level1RangeHigh) \
    X(Fuel_Level1RangeLow) \
    X(Fuel_Level2) \
    X(Fuel_Level2RangeHigh) \
    X(Fuel_Level2RangeLow) \
    X(Fuel_Tank_Purge_Active) \
    X(FuelTank_PressureRangeHigh) \
    X(FuelTank_PressureRangeLow) \
    X(HB1Fault_Stepper) \
    X(HB2Fault_Stepper) \
    X(HBridgeFault_ETC) \
    X(High_CAM_Active) \
    X(High_Low_Switch) \
    X(High_LowSwitch_Active) \
    X(I_BoostRangeHigh) \
    X(I_BoostRangeLow) \
    X(IAT_IR_Fault) \
    X(IATRangeHigh) \
    X(IATRangeLow) \
    X(IBoostPosition) \
    X(IncreasingFaultCounts) \
    X(InjectorTestTimeExceeded) \
    X(Inlet_Air_Temp) \
    X(Inlet_PressureRangeHigh) \
    X(Inlet_PressureRangeLow) \
    X(InletPressure) \
    X(Knock_Control_Active) \
    X(Knock_CYL1_RTD) \
    X(Knock_CYL2_RTD) \
    X(Knock_CYL3_RTD) \
    X(Knock_CYL4_RTD) \
    X(Knock_CYL5_RTD) \
    X(Knock_CYL6_RTD) \
    X(Knock_CYL7_RTD) \
    X(Knock_CYL8_RTD) \
    X(KnockSensorFault) \
    X(Launch_ApproachRTD) \
    X(Launch_ControlBeginRPM) \
    X(Launch_Time) \
    X(Maf_VoltsRangeHigh) \
    X(Maf_VoltsRangeLow) \
    X(MAFRangeHigh) \
    X(MAFRangeLow) \
    X(Manifold_Surface_Temp) \
    X(ManualMode) \
    X(MAP_IR_HI) \
    X(MAP_IR_LO) \
    X(MAP_STICKING) \
    X(MAPRangeHigh) \
    X(MAPRangeLow) \
    X(MAPTimeRangeHigh) \
    X(MAPTimeRangeLow) \
    X(MassAirFlow) \
    X(MSTRangeHigh) \
    X(MSTRangeLow) \
    X(N2O_Bottle1Pressure_LimitExceeded) \
    X(N2O_Bottle2Pressure_LimitExceeded) \
    X(N2O_Bottle3Pressure_LimitExceeded) \
    X(N2O_Bottle4Pressure_LimitExceeded) \
    X(N2O_Bottle_Pressure1RangeHigh) \
    X(N2O_Bottle_Pressure1RangeLow) \
    X(N2O_Bottle_Pressure2RangeHigh) \
    X(N2O_Bottle_Pressure2RangeLow) \
    X(N2O_Bottle_Pressure3RangeHigh) \
    X(N2O_Bottle_Pressure3RangeLow) \
    X(N2O_Bottle_Pressure4RangeHigh) \
    X(N2O_Bottle_Pressure4RangeLow) \
    X(Nitrous_Pressure1) \
    X(Nitrous_Pressure2) \
    X(Nitrous_Pressure3) \
    X(Nitrous_Pressure4) \
    X(NitrousArmed) \
    X(NitrousTriggered) \
    X(NonDrivenWheelSpeed) \
    X(O2_A_Target_Variance_EQ_Exceeded) \
    X(O2_B_Target_Variance_EQ_Exceeded) \
    X(O2_Lean_Limit_Exceeded) \
    X(O2FailedLeanA) \
    X(O2FailedLeanB) \
    X(O2FailedRichA) \
    X(O2FailedRichB) \
    X(O2Fuel_MultA) \
    X(O2Fuel_MultB) \
    X(Oil_Pressure) \
    X(Oil_Pressure_Low) \
    X(OilPressureRangeHigh) \
    X(OilPressureRangeLow) \
    X(OilTemp) \
    X(OilTempRangeHigh) \
    X(OilTempRangeLow) \
    X(OnIdle) \
    X(OverRevLimitAction) \
    X(Pressure_Ratio) \
    X(PressureRatio_PowerLimit_Exceeded) \
    X(Primary_Fuel_Pressure) \
    X(Primary_FuelPressure_Variance) \
    X(Primary_FuelPressureRangeHigh) \
    X(Primary_FuelPressureRangeLow) \
    X(Primary_Injector_Duty) \
    X(Primary_Injector_DutyLimit_Exceeded) \
    X(Primary_StoichSetpoint) \
    X(PrimaryCompensatedInjectorFlow) \
    X(Radiator_Pressure) \
    X(Radiator_Pressure_Limit_Exceeded) \
    X(Radiator_PressureRangeHigh) \
    X(Radiator_PressureRangeLow) \
    X(RevLimiterActive) \
    X(Rolling_Limiter_Active) \
    X(RPeakDouble) \
    X(RPeakDouble_a) \
    X(RPeakDouble_a4) \
    X(RPeakDouble_an) \
    X(RPeakDouble_b) \
    X(RPeakDouble_b5) \
    X(RPeakDouble_bd) \
    X(RPeakDouble_bw) \
    X(RPeakDouble_c) \
    X(RPeakDouble_d) \
    X(RPeakDouble_dk) \
    X(RPeakDouble_e) \
    X(RPeakDouble_e3) \
    X(RPeakDouble_ed) \
    X(RPeakDouble_ej) \
    X(RPeakDouble_el) \
    X(RPeakDouble_f) \
    X(RPeakDouble_g) \
    X(RPeakDouble_g1) \
    X(RPeakDouble_gc) \
    X(RPeakDouble_gcr) \
    X(RPeakDouble_gf) \
    X(RPeakDouble_gi) \
    X(RPeakDouble_gx) \
    X(RPeakDouble_gz) \
    X(RPeakDouble_hv) \
    X(RPeakDouble_i) \
    X(RPeakDouble_ij) \
    X(RPeakDouble_in) \
    X(RPeakDouble_it) \
    X(RPeakDouble_j) \
    X(RPeakDouble_j4) \
    X(RPeakDouble_jb) \
    X(RPeakDouble_ji) \
    X(RPeakDouble_l) \
    X(RPeakDouble_lt) \
    X(RPeakDouble_lw) \
    X(RPeakDouble_m) \
    X(RPeakDouble_m4) \
    X(RPeakDouble_mz) \
    X(RPeakDouble_n) \
    X(RPeakDouble_n3) \
    X(RPeakDouble_np) \
    X(RPeakDouble_o) \
    X(RPeakDouble_p) \
    X(RPeakDouble_po) \
    X(RPM) \
    X(Secondary_Fuel_Pressure) \
    X(Secondary_FuelPressure_Variance) \
    X(Secondary_FuelPressureRangeHigh) \
    X(Secondary_FuelPressureRangeLow) \
    X(Secondary_Injector_Duty) \
    X(Secondary_Injector_DutyLimit_Exceeded) \
    X(SecondaryCompensatedInjectorFlow) \
    X(SensVoltRangeHigh) \
    X(SensVoltRangeLow) \
    X(SetpointValueDouble) \
    X(SetpointValueDouble_c) \
    X(ShifterPosition) \
    X(SlipPercent) \
    X(Spark_Advance_Log) \
    X(Stage1_Armed) \
    X(Stage1_Engaged) \
    X(Stage2_Armed) \
    X(Stage2_Engaged) \
    X(Stage3_Armed) \
    X(Stage3_Engaged) \
    X(Stage4_Armed) \
    X(Stage4_Engaged) \
    X(StrainGaugeCut) \
    X(SysVoltRangeHigh) \
    X(SysVoltRangeLow) \
    X(Target_AFR) \
    X(Target_O2) \
    X(TargetPeakDouble) \
    X(TargetPeakDouble_b) \
    X(TC_AccelRising) \
    X(TC_Loss_Rate) \
    X(TCC) \
    X(TCS_SPark_RTD) \
    X(TimeSinceRun) \
    X(TPS1AdaptHiMax) \
    X(TPS1AdaptHiMin) \
    X(TPS1AdaptLoMax) \
    X(TPS1AdaptLoMin) \
    X(TPS1RangeHigh) \
    X(TPS1RangeLow) \
    X(TPS2) \
    X(TPS2AdaptHiMax) \
    X(TPS2AdaptHiMin) \
    X(TPS2AdaptLoMax) \
    X(TPS2AdaptLoMin) \
    X(TPS2RangeHigh) \
    X(TPS2RangeLow) \
    X(TractionControl_Switch) \
    X(TractionControlActive) \
    X(TractionControlEnabled) \
    X(Trans_Pump_PressureRangeHigh) \
    X(Trans_Pump_PressureRangeLow) \
    X(Transmission_Pressure) \
    X(TransmissionTempFault) \
    X(TransTemp) \
    X(TransTempRangeHigh) \
    X(TransTempRangeLow) \
    X(TTC_RangeHigh) \
    X(TTC_RangeLow) \
    X(Turbo_Speed1_Limit_Exceeded) \
    X(Turbo_Speed2_Limit_Exceeded) \
    X(TwoStep_ADC) \
    X(UEGO1_RangeHigh) \
    X(UEGO1_RangeLow) \
    X(UEGO1_UR_RangeHigh) \
    X(UEGO1_UR_RangeLow) \
    X(UEGO2_RangeHigh) \
    X(UEGO2_RangeLow) \
    X(UEGO2_UR_RangeHigh) \
    X(UEGO2_UR_RangeLow) \
    X(Valet_Mode) \
    X(Valet_Mode2) \
    X(Valet_Speed_Limit_Exceeded) \
    X(ValueDouble) \
    X(ValueDouble_a) \
    X(ValueDouble_a4) \
    X(ValueDouble_b) \
    X(ValueDouble_bs) \
    X(ValueDouble_c) \
    X(ValueDouble_cc) \
    X(ValueDouble_cg) \
    X(ValueDouble_ck) \
    X(ValueDouble_cy) \
    X(ValueDouble_d) \
    X(ValueDouble_dd) \
    X(ValueDouble_e) \
    X(ValueDouble_ej) \
    X(ValueDouble_el) \
    X(ValueDouble_en) \
    X(ValueDouble_eq) \
    X(ValueDouble_er) \
    X(ValueDouble_erq) \
    X(ValueDouble_es) \
    X(ValueDouble_f) \
    X(ValueDouble_f3) \
    X(ValueDouble_fg) \
    X(ValueDouble_fs) \
    X(ValueDouble_g) \
    X(ValueDouble_g5) \
    X(ValueDouble_gb) \
    X(ValueDouble_gc) \
    X(ValueDouble_gq) \
    X(ValueDouble_gt) \
    X(ValueDouble_gz) \
    X(ValueDouble_h) \
    X(ValueDouble_hp) \
    X(ValueDouble_i) \
    X(ValueDouble_i1) \
    X(ValueDouble_ik) \
    X(ValueDouble_is) \
    X(ValueDouble_j) \
    X(ValueDouble_k) \
    X(ValueDouble_k0) \
    X(ValueDouble_k4) \
    X(ValueDouble_kd) \
    X(ValueDouble_km) \
    X(ValueDouble_kz) \
    X(ValueDouble_l) \
    X(ValueDouble_l0) \
    X(ValueDouble_l4) \
    X(ValueDouble_la) \
    X(ValueDouble_lan) \
    X(ValueDouble_ld) \
    X(ValueDouble_le) \
    X(ValueDouble_lu) \
    X(ValueDouble_m) \
    X(ValueDouble_m5) \
    X(ValueDouble_me) \
    X(ValueDouble_n) \
    X(ValueDouble_n2) \
    X(ValueDouble_ne) \
    X(ValueDouble_nm) \
    X(ValueDouble_o) \
    X(ValueDouble_o0) \
    X(ValueDouble_o1) \
    X(ValueDouble_oa) \
    X(ValueDouble_of) \
    X(ValueDouble_oo) \
    X(ValueDouble_os) \
    X(ValueDouble_oz) \
    X(ValueDouble_p) \
    X(ValueDouble_pg) \
    X(ValueDouble_ph) \
    X(ValueDouble_ps) \
    X(ValueDouble_pz) \
    X(Vehicle_Speed_Limit_Exceeded) \
    X(VVT1_Setpoint) \
    X(VVT1NoRegionFound) \
    X(VVT2_Setpoint) \
    X(VVT2NoRegionFound) \
    X(WasteGate_Duty) \
    X(WasteGate_SetPoint) \
    X(WasteGateDecreaseDutyCycle) \
    X(WasteGatePressure) \
    X(WasteGatePressureRangeHigh) \
    X(WasteGatePressureRangeLow) \
    X(X_Axis_AccelG) \
    X(X_Axis_Degrees) \
    X(Y_Accel_ROC) \
    X(Y_Axis_AccelG) \
    X(Y_Axis_Degrees) \
    X(Y_AxisAccel_Exceeded) \
    X(Y_AxisLift_Exceeded) \
    /* end */

// Block outputs, string: texts: fault texts, value and peak texts, titles, unit captions, labels (512)
#define TORVYN_B_STRING_MEMBERS(X) \
    X(FuelUnits) \
    X(g_ACCEL_G) \
    X(g_Accel_Max) \
    X(g_AFR1) \
    X(g_AFR2) \
    X(g_BatteryVolts) \
    X(g_BrakePressure) \
    X(g_CALCULATEDGEAR) \
    X(g_CAM1_Phase) \
    X(g_CAM2_Phase) \
    X(g_CoolantPressure) \
    X(g_Decel_Max) \
    X(g_DIFF) \
    X(g_DRIVEN) \
    X(g_DriveShaftRPM) \
    X(g_ETCRequest) \
    X(g_Ethanol) \
    X(g_Exhaust_BP2) \
    X(g_ExhaustPressure) \
    X(g_Front_Lift_Degrees) \
    X(g_Fuel_Economy) \
    X(g_FuelLevel) \
    X(g_FuelPressure) \
    X(g_FuelPressure2) \
    X(g_HIOCTANE) \
    X(g_Horsepower) \
    X(g_IBOOST) \
    X(g_INJDUTY) \
    X(g_KNKCYL1) \
    X(g_KNKCYL2) \
    X(g_KNKCYL3) \
    X(g_KNKCYL4) \
    X(g_KNKCYL5) \
    X(g_KNKCYL6) \
    X(g_KNKCYL7) \
    X(g_KNKCYL8) \
    X(g_LATERAL_G) \
    X(g_LaunchTimer) \
    X(g_Left_Max) \
    X(g_LeftTilt_Max) \
    X(g_Lift_Max) \
    X(g_Lift_Min) \
    X(g_LOWOCTANE) \
    X(g_MAP) \
    X(g_MassAir) \
    X(g_NitrousPressure1) \
    X(g_NitrousPressure2) \
    X(g_NitrousPressure3) \
    X(g_NitrousPressure4) \
    X(g_NONDRIVEN) \
    X(g_OilPressure) \
    X(g_PRESSRATIO) \
    X(g_Right_Max) \
    X(g_RightTilt_Max) \
    X(g_Setpt) \
    X(g_Side_Tilt_Degrees) \
    X(g_SLIP) \
    X(g_SPARKADV) \
    X(g_Target) \
    X(g_TCSRetard) \
    X(g_Torque) \
    X(g_TPS) \
    X(g_TransOilPressure) \
    X(g_TURBO1) \
    X(g_TURBO2) \
    X(g_WasteGatePressure) \
    X(L_ETHANOLCONTENT) \
    X(L_O2FUELMULTA) \
    X(L_O2FUELMULTB) \
    X(L_TCCLOCKUP) \
    X(L_THROTTLEPOS) \
    X(L_VEHICLESPEED) \
    X(L_WasteGateDuty) \
    X(LPeakValue) \
    X(LPeakValue_a) \
    X(LPeakValue_e) \
    X(LPeakValue_f) \
    X(LPeakValue_g) \
    X(LPeakValue_h) \
    X(LPeakValue_i) \
    X(LPeakValue_j) \
    X(LPeakValue_k) \
    X(LPeakValue_l) \
    X(LPeakValue_m) \
    X(LPeakValue_o) \
    X(LPeakValue_p) \
    X(Merge_a) \
    X(Merge_e) \
    X(Merge_i) \
    X(Merge_k) \
    X(Merge_l) \
    X(Merge_m) \
    X(Message) \
    X(Message_a) \
    X(Message_a1) \
    X(Message_a4) \
    X(Message_af) \
    X(Message_ah) \
    X(Message_ahv) \
    X(Message_an) \
    X(Message_ao) \
    X(Message_as) \
    X(Message_au) \
    X(Message_b) \
    X(Message_b2) \
    X(Message_ba) \
    X(Message_bb) \
    X(Message_bf) \
    X(Message_bh) \
    X(Message_bj) \
    X(Message_bq) \
    X(Message_bv) \
    X(Message_bvn) \
    X(Message_c) \
    X(Message_c2) \
    X(Message_c4) \
    X(Message_c5) \
    X(Message_c5i) \
    X(Message_cg) \
    X(Message_cgr) \
    X(Message_ch) \
    X(Message_ci) \
    X(Message_cj) \
    X(Message_cjc) \
    X(Message_cm) \
    X(Message_cn) \
    X(Message_cno) \
    X(Message_cr) \
    X(Message_cry) \
    X(Message_cs) \
    X(Message_csa) \
    X(Message_ct) \
    X(Message_cv) \
    X(Message_cx) \
    X(Message_cxq) \
    X(Message_cy) \
    X(Message_cyv) \
    X(Message_d) \
    X(Message_d0) \
    X(Message_d5) \
    X(Message_dd) \
    X(Message_dg) \
    X(Message_di) \
    X(Message_di3) \
    X(Message_dm) \
    X(Message_dp) \
    X(Message_dpf) \
    X(Message_dq) \
    X(Message_ds) \
    X(Message_dt) \
    X(Message_e) \
    X(Message_e4) \
    X(Message_e5) \
    X(Message_ei) \
    X(Message_eis) \
    X(Message_em) \
    X(Message_er) \
    X(Message_es) \
    X(Message_esz) \
    X(Message_eu) \
    X(Message_f) \
    X(Message_f1) \
    X(Message_f3) \
    X(Message_fd) \
    X(Message_ff) \
    X(Message_fh) \
    X(Message_fi) \
    X(Message_fig) \
    X(Message_fk) \
    X(Message_fkr) \
    X(Message_fl) \
    X(Message_fm) \
    X(Message_fx) \
    X(Message_fy) \
    X(Message_fz) \
    X(Message_g) \
    X(Message_g3) \
    X(Message_ga) \
    X(Message_gb) \
    X(Message_gs) \
    X(Message_gt) \
    X(Message_gtv) \
    X(Message_gw) \
    X(Message_h) \
    X(Message_h3) \
    X(Message_ha) \
    X(Message_hc) \
    X(Message_he) \
    X(Message_hi) \
    X(Message_hk) \
    X(Message_hl) \
    X(Message_ho) \
    X(Message_hp) \
    X(Message_hq) \
    X(Message_hs) \
    X(Message_ht) \
    X(Message_hx) \
    X(Message_hx5) \
    X(Message_hy) \
    X(Message_i) \
    X(Message_ic) \
    X(Message_ie) \
    X(Message_ie5) \
    X(Message_if) \
    X(Message_ig) \
    X(Message_ih) \
    X(Message_ii) \
    X(Message_im) \
    X(Message_ip) \
    X(Message_ix) \
    X(Message_j) \
    X(Message_j3) \
    X(Message_j35) \
    X(Message_jk) \
    X(Message_jn) \
    X(Message_jq) \
    X(Message_jr) \
    X(Message_js) \
    X(Message_jw) \
    X(Message_k) \
    X(Message_ka) \
    X(Message_kb) \
    X(Message_kj) \
    X(Message_km) \
    X(Message_kq) \
    X(Message_kw) \
    X(Message_l) \
    X(Message_l1) \
    X(Message_l5) \
    X(Message_lb) \
    X(Message_lc) \
    X(Message_le) \
    X(Message_lo) \
    X(Message_m) \
    X(Message_mg) \
    X(Message_mh) \
    X(Message_mk) \
    X(Message_ml) \
    X(Message_mld) \
    X(Message_mo) \
    X(Message_mp) \
    X(Message_mpq) \
    X(Message_mq) \
    X(Message_mr) \
    X(Message_n) \
    X(Message_n1) \
    X(Message_n3) \
    X(Message_n5) \
    X(Message_na) \
    X(Message_nd) \
    X(Message_nd5) \
    X(Message_nda) \
    X(Message_ng) \
    X(Message_nl) \
    X(Message_nlc) \
    X(Message_nm) \
    X(Message_nn) \
    X(Message_np) \
    X(Message_nr) \
    X(Message_ns) \
    X(Message_nt) \
    X(Message_nw) \
    X(Message_o) \
    X(Message_ob) \
    X(Message_oc) \
    X(Message_og) \
    X(Message_ogi) \
    X(Message_oi) \
    X(Message_ov) \
    X(Message_ow) \
    X(Message_owp) \
    X(Message_ox) \
    X(Message_oz) \
    X(Message_p) \
    X(Message_p5) \
    X(Message_pc) \
    X(Message_pf) \
    X(Message_pj) \
    X(Message_pji) \
    X(Message_pn) \
    X(Message_pno) \
    X(Message_pp) \
    X(Message_pz) \
    X(PressureUnits) \
    X(RPeakValue) \
    X(RPeakValue_a) \
    X(RPeakValue_a1) \
    X(RPeakValue_a4) \
    X(RPeakValue_b) \
    X(RPeakValue_bf) \
    X(RPeakValue_bh) \
    X(RPeakValue_bx) \
    X(RPeakValue_c) \
    X(RPeakValue_ch) \
    X(RPeakValue_ck) \
    X(RPeakValue_d) \
    X(RPeakValue_dy) \
    X(RPeakValue_e) \
    X(RPeakValue_e3) \
    X(RPeakValue_eg) \
    X(RPeakValue_f) \
    X(RPeakValue_fa) \
    X(RPeakValue_fb) \
    X(RPeakValue_g) \
    X(RPeakValue_g4) \
    X(RPeakValue_h) \
    X(RPeakValue_h3) \
    X(RPeakValue_i) \
    X(RPeakValue_i1) \
    X(RPeakValue_i3) \
    X(RPeakValue_im) \
    X(RPeakValue_j) \
    X(RPeakValue_jg) \
    X(RPeakValue_k) \
    X(RPeakValue_ka) \
    X(RPeakValue_ke) \
    X(RPeakValue_kem) \
    X(RPeakValue_kq) \
    X(RPeakValue_kr) \
    X(RPeakValue_l) \
    X(RPeakValue_l4) \
    X(RPeakValue_m) \
    X(RPeakValue_mj) \
    X(RPeakValue_mk) \
    X(RPeakValue_n) \
    X(RPeakValue_nr) \
    X(RPeakValue_o) \
    X(RPeakValue_oy) \
    X(RPeakValue_p) \
    X(s_FAULTS) \
    X(s_NOFAULTS) \
    X(SpeedUnits) \
    X(TempUnits) \
    X(u_AFR) \
    X(u_bar) \
    X(u_BTDC) \
    X(u_C) \
    X(u_Degr) \
    X(u_DESEQ) \
    X(u_F) \
    X(u_FtLbs) \
    X(u_Gs) \
    X(u_HP) \
    X(u_kmph) \
    X(u_knots) \
    X(u_kPa) \
    X(u_LAMBDA) \
    X(u_MPG) \
    X(u_MPH) \
    X(u_NONE) \
    X(u_PCT) \
    X(u_PSI) \
    X(u_RPM) \
    X(ValueString) \
    X(ValueString_a) \
    X(ValueString_ac) \
    X(ValueString_ar) \
    X(ValueString_b) \
    X(ValueString_b1) \
    X(ValueString_bf) \
    X(ValueString_bn) \
    X(ValueString_br) \
    X(ValueString_brl) \
    X(ValueString_bv) \
    X(ValueString_bw) \
    X(ValueString_c) \
    X(ValueString_ch) \
    X(ValueString_cs) \
    X(ValueString_d) \
    X(ValueString_d1) \
    X(ValueString_d13) \
    X(ValueString_da) \
    X(ValueString_dh) \
    X(ValueString_di) \
    X(ValueString_di2) \
    X(ValueString_dm) \
    X(ValueString_do) \
    X(ValueString_dv) \
    X(ValueString_e) \
    X(ValueString_e3) \
    X(ValueString_em) \
    X(ValueString_f) \
    X(ValueString_f1) \
    X(ValueString_f3) \
    X(ValueString_fd) \
    X(ValueString_fh) \
    X(ValueString_g) \
    X(ValueString_gc) \
    X(ValueString_gd) \
    X(ValueString_gi) \
    X(ValueString_h) \
    X(ValueString_i) \
    X(ValueString_i2) \
    X(ValueString_ib) \
    X(ValueString_iz) \
    X(ValueString_j) \
    X(ValueString_jb) \
    X(ValueString_jbm) \
    X(ValueString_jd) \
    X(ValueString_jk) \
    X(ValueString_jo) \
    X(ValueString_jos) \
    X(ValueString_js) \
    X(ValueString_jsq) \
    X(ValueString_l) \
    X(ValueString_l0) \
    X(ValueString_l0e) \
    X(ValueString_l5) \
    X(ValueString_le) \
    X(ValueString_lh) \
    X(ValueString_li) \
    X(ValueString_lq) \
    X(ValueString_ls) \
    X(ValueString_lsk) \
    X(ValueString_m) \
    X(ValueString_m5) \
    X(ValueString_mv) \
    X(ValueString_mw) \
    X(ValueString_n) \
    X(ValueString_nl) \
    X(ValueString_nr) \
    X(ValueString_o) \
    X(ValueString_o1) \
    X(ValueString_og) \
    X(ValueString_ol) \
    X(ValueString_or) \
    X(ValueString_ou) \
    X(ValueString_p) \
    X(ValueString_p0) \
    X(ValueString_p5) \
    X(ValueString_pb) \
    X(ValueString_pc) \
    X(ValueString_pf) \
    X(ValueString_ps) \
    X(vorlix_string) \
    X(vorlix_string1) \
    X(vorlix_string2) \
    X(vorlix_string2_b) \
    X(vorlix_string2_c) \
    X(vorlix_string2_d) \
    X(vorlix_string2_e) \
    X(vorlix_string2_eb) \
    X(vorlix_string2_h) \
    X(vorlix_string2_i) \
    X(vorlix_string2_j) \
    X(vorlix_string2_ja) \
    X(vorlix_string2_k) \
    X(vorlix_string2_l) \
    X(vorlix_string2_m) \
    X(vorlix_string2_mz) \
    X(vorlix_string2_n) \
    X(vorlix_string2_o) \
    X(vorlix_string2_o0) \
    X(vorlix_string_a) \
    X(vorlix_string_b) \
    X(vorlix_string_bf) \
    X(vorlix_string_c) \
    X(vorlix_string_cb) \
    X(vorlix_string_ce) \
    X(vorlix_string_d) \
    X(vorlix_string_d4) \
    X(vorlix_string_e) \
    X(vorlix_string_eq) \
    X(vorlix_string_er) \
    X(vorlix_string_f) \
    X(vorlix_string_fs) \
    X(vorlix_string_g) \
    X(vorlix_string_gq) \
    X(vorlix_string_i) \
    X(vorlix_string_ib) \
    X(vorlix_string_if) \
    X(vorlix_string_j) \
    X(vorlix_string_k) \
    X(vorlix_string_ko) \
    X(vorlix_string_kq) \
    X(vorlix_string_kw) \
    X(vorlix_string_l) \
    X(vorlix_string_m) \
    X(vorlix_string_m3) \
    X(vorlix_string_m5) \
    X(vorlix_string_md) \
    X(vorlix_string_n) \
    X(vorlix_string_n0) \
    X(vorlix_string_ni) \
    X(vorlix_string_ns) \
    X(vorlix_string_o) \
    X(vorlix_string_o3) \
    X(vorlix_string_o4) \
    X(vorlix_string_oy) \
    X(vorlix_string_p) \
    X(vorlix_string_printf) \
    X(vorlix_string_printf_f) \
    X(vorlix_string_printf_j) \
    X(vorlix_string_printf_m) \
    X(w_COOLANTTEMP) \
    X(w_DESIREDGEAR) \
    X(w_EGT) \
    X(w_EGT2) \
    X(w_EGT3) \
    X(w_EGT4) \
    X(w_EGT5) \
    X(w_EGT6) \
    X(w_EGT7) \
    X(w_EGT8) \
    X(w_EngineBayTemp) \
    X(w_IAT) \
    X(w_InletPressure) \
    X(w_ManifoldSurfaceTemp) \
    X(w_MANUALMODE) \
    X(w_OIL) \
    X(w_SHIFTER) \
    X(w_TRANS) \
    /* end */

// Block outputs, image: icons and pictures (67)
#define TORVYN_B_IMAGE_MEMBERS(X) \
    X(Icon) \
    X(Icon_a) \
    X(Icon_c) \
    X(Icon_cg) \
    X(Icon_cs) \
    X(Icon_cy) \
    X(Icon_d) \
    X(Icon_e) \
    X(Icon_et) \
    X(Icon_ev) \
    X(Icon_f) \
    X(Icon_fe) \
    X(Icon_g) \
    X(Icon_g5) \
    X(Icon_i) \
    X(Icon_ie) \
    X(Icon_ij) \
    X(Icon_iy) \
    X(Icon_iyo) \
    X(Icon_j) \
    X(Icon_jt) \
    X(Icon_k) \
    X(Icon_kq) \
    X(Icon_l) \
    X(Icon_l3) \
    X(Icon_le) \
    X(Icon_ll) \
    X(Icon_lt) \
    X(Icon_m) \
    X(Icon_mb) \
    X(Icon_mr) \
    X(Icon_n) \
    X(Icon_nc) \
    X(Icon_np) \
    X(Icon_nt) \
    X(Icon_nz) \
    X(Icon_o) \
    X(Icon_oa) \
    X(Icon_ou) \
    X(Icon_p) \
    X(vorlix_hmi_image3) \
    X(vorlix_hmi_image3_a) \
    X(vorlix_hmi_image3_b) \
    X(vorlix_hmi_image3_c) \
    X(vorlix_hmi_image3_d) \
    X(vorlix_hmi_image3_d3) \
    X(vorlix_hmi_image3_dl) \
    X(vorlix_hmi_image3_e) \
    X(vorlix_hmi_image3_f) \
    X(vorlix_hmi_image3_g) \
    X(vorlix_hmi_image3_g4) \
    X(vorlix_hmi_image3_gg) \
    X(vorlix_hmi_image3_gl) \
    X(vorlix_hmi_image3_h) \
    X(vorlix_hmi_image3_j) \
    X(vorlix_hmi_image3_jc) \
    X(vorlix_hmi_image3_jd) \
    X(vorlix_hmi_image3_jf) \
    X(vorlix_hmi_image3_jx) \
    X(vorlix_hmi_image3_l) \
    X(vorlix_hmi_image3_m) \
    X(vorlix_hmi_image3_mk) \
    X(vorlix_hmi_image3_mz) \
    X(vorlix_hmi_image3_n) \
    X(vorlix_hmi_image3_p) \
    X(vorlix_hmi_image3_pg) \
    X(vorlix_hmi_image3_pv) \
    /* end */

// Block outputs, trigger_ref: gauge triggers and the four slot selections (85)
#define TORVYN_B_TRIGGER_MEMBERS(X) \
    X(ACCEL) \
    X(Accel_G) \
    X(AFR) \
    X(AFR1) \
    X(AFR2) \
    X(BatteryVolts_f) \
    X(Boost) \
    X(BrakePressure_d) \
    X(CAM_1) \
    X(CAM_2) \
    X(CoolantPressure) \
    X(CustomInfo) \
    X(DiffWheelSpeed) \
    X(DrivenWheelSpeed_k) \
    X(DriveShaftRPM) \
    X(EBP2) \
    X(ECT) \
    X(EGT1_j) \
    X(EGT2_b) \
    X(EGT3_g) \
    X(EGT4_a) \
    X(EGT5_o) \
    X(EGT6_j) \
    X(EGT7_p) \
    X(EGT8_n) \
    X(EngineBayTemp_m) \
    X(EngineHP) \
    X(EngineTQ) \
    X(ETC_Request_Final_a) \
    X(Ethanol) \
    X(ExhaustPressure) \
    X(FrontLift) \
    X(FuelEconomy) \
    X(FuelLevel) \
    X(FuelPressure) \
    X(FuelPressure2) \
    X(Gear) \
    X(IAT) \
    X(IngDuty) \
    X(Inlet_Pressure) \
    X(KNKCYL1) \
    X(KNKCYL2) \
    X(KNKCYL3) \
    X(KNKCYL4) \
    X(KNKCYL5) \
    X(KNKCYL6) \
    X(KNKCYL7) \
    X(KNKCYL8) \
    X(Lateral) \
    X(Lateral_G) \
    X(LaunchTime) \
    X(ManifoldSurfaceTemp) \
    X(MAP) \
    X(MassAir) \
    X(Merge_c) \
    X(Merge_d) \
    X(Merge_f) \
    X(Merge_ks) \
    X(NitrousP1) \
    X(NitrousP2) \
    X(NitrousP3) \
    X(NitrousP4) \
    X(NonDrivenWheelSpeed_j) \
    X(OilPress) \
    X(OilPressure) \
    X(OilTemp_d) \
    X(PressureRatio) \
    X(Prim_FuelPress) \
    X(RPM_c) \
    X(RPM_f) \
    X(RPM_g) \
    X(SideTilt) \
    X(SlipPercent_m) \
    X(SparkAdvance) \
    X(SPeedo) \
    X(tall) \
    X(TCSRetard) \
    X(TPS) \
    X(TransOilPress) \
    X(TransOilTemp) \
    X(Turbo1) \
    X(Turbo2) \
    X(WGPressure) \
    X(X_Axis_Degr) \
    X(Y_Axis_Degr) \
    /* end */

// Block outputs, screen_ref: screen ids (4)
#define TORVYN_B_SCREEN_MEMBERS(X) \
    X(Faults) \
    X(Knock) \
    X(QuadsScreen) \
    X(SysInfo) \
    /* end */

// Block outputs, file_type: the open data-log file (1)
#define TORVYN_B_FILE_MEMBERS(X) \
    X(Merge) \
    /* end */

// Block outputs, uint32_T: XCP transmit identifier and menu cursors (4)
#define TORVYN_B_UINT32_MEMBERS(X) \
    X(vorlix_sfun_screen_def_o2) \
    X(vorlix_sfun_screen_def_o2_f) \
    X(vorlix_sfun_screen_def_o2_o) \
    X(vorlix_xcp_tx_o3) \
    /* end */

// Block outputs, uint16_T: raw CAN words, receive ages, quad slots (47)
#define TORVYN_B_UINT16_MEMBERS(X) \
    X(Age) \
    X(Age_f) \
    X(ID) \
    X(ID_f) \
    X(ID_fr) \
    X(ID_frt) \
    X(InectorPW1) \
    X(InectorPW10) \
    X(InectorPW11) \
    X(InectorPW12) \
    X(InectorPW2) \
    X(InectorPW3) \
    X(InectorPW4) \
    X(InectorPW5) \
    X(InectorPW6) \
    X(InectorPW7) \
    X(InectorPW8) \
    X(InectorPW9) \
    X(Knk_Win_Int1) \
    X(Knk_Win_Int2) \
    X(Knk_Win_Int3) \
    X(Knk_Win_Int4) \
    X(Knk_Win_Int5) \
    X(Knk_Win_Int6) \
    X(Knk_Win_Int7) \
    X(Knk_Win_Int8) \
    X(KnockEnergyCyl1) \
    X(KnockEnergyCyl2) \
    X(KnockEnergyCyl3) \
    X(KnockEnergyCyl4) \
    X(KnockEnergyCyl5) \
    X(KnockEnergyCyl6) \
    X(KnockEnergyCyl7) \
    X(KnockEnergyCyl8) \
    X(MAP_p) \
    X(Ref_Win_Int1) \
    X(Ref_Win_Int2) \
    X(Ref_Win_Int3) \
    X(Ref_Win_Int4) \
    X(Ref_Win_Int5) \
    X(Ref_Win_Int6) \
    X(Ref_Win_Int7) \
    X(Ref_Win_Int8) \
    X(Type) \
    X(Type_j) \
    X(Type_j3) \
    X(Type_j3w) \
    /* end */

// Block outputs, uint8_T: small values and the decimals of the gauge texts (73)
#define TORVYN_B_UINT8_MEMBERS(X) \
    X(CURRENT_QUAD_SCREEN) \
    X(ID_j) \
    X(NumDec) \
    X(NumDec_a) \
    X(NumDec_ai) \
    X(NumDec_al) \
    X(NumDec_alg) \
    X(NumDec_an) \
    X(NumDec_ana) \
    X(NumDec_at) \
    X(NumDec_au) \
    X(NumDec_auv) \
    X(NumDec_b) \
    X(NumDec_bh) \
    X(NumDec_br) \
    X(NumDec_br4) \
    X(NumDec_bt) \
    X(NumDec_c) \
    X(NumDec_c4) \
    X(NumDec_cd) \
    X(NumDec_cn) \
    X(NumDec_cp) \
    X(NumDec_cu) \
    X(NumDec_cw) \
    X(NumDec_d) \
    X(NumDec_e) \
    X(NumDec_eo) \
    X(NumDec_ez) \
    X(NumDec_f) \
    X(NumDec_f1) \
    X(NumDec_fl) \
    X(NumDec_fq) \
    X(NumDec_fu) \
    X(NumDec_g) \
    X(NumDec_g1) \
    X(NumDec_gc) \
    X(NumDec_gs) \
    X(NumDec_h) \
    X(NumDec_h4) \
    X(NumDec_ha) \
    X(NumDec_hb) \
    X(NumDec_hn) \
    X(NumDec_ho) \
    X(NumDec_hw) \
    X(NumDec_i) \
    X(NumDec_i4) \
    X(NumDec_ij) \
    X(NumDec_iv) \
    X(NumDec_j) \
    X(NumDec_jd) \
    X(NumDec_jq) \
    X(NumDec_jw) \
    X(NumDec_jy) \
    X(NumDec_k) \
    X(NumDec_lh) \
    X(NumDec_lo) \
    X(NumDec_lt) \
    X(NumDec_ly) \
    X(NumDec_m4) \
    X(NumDec_md) \
    X(NumDec_ml) \
    X(NumDec_mp) \
    X(NumDec_ni) \
    X(NumDec_np) \
    X(NumDec_o) \
    X(NumDec_p) \
    X(NumDec_p3) \
    X(NumDec_p4) \
    X(NumDec_ph) \
    X(NumDec_pi) \
    X(ProfileGaugeCount) \
    X(TPS_g) \
    X(vorlix_xcp_tx_o4) \
    /* end */

// Block outputs, boolean_T: flags (4)
#define TORVYN_B_BOOLEAN_MEMBERS(X) \
    X(LogicalOperator) \
    X(MIL) \
    X(Start_Log) \
    X(vorlix_xcp_tx_o2) \
    /* end */

// Block outputs, rtB_u: outputs of the constant sub-blocks (6)
#define TORVYN_B_SUBBLOCK_MEMBERS(X) \
    X(u) \
    X(u_a) \
    X(u_g) \
    X(u_j) \
    X(u_n) \
    X(u_o) \
    /* end */

// Block outputs, uint8_T[8]: data of the XCP frame being sent
#define TORVYN_B_UINT8x8_MEMBERS(X) \
    X(vorlix_xcp_tx_o5) \
    /* end */

// States, real_T: peak and minimum holds, refresh times of the display texts, work values (383)
#define TORVYN_DW_REAL_MEMBERS(X) \
    X(Sum_DWORK1) \
    X(UnitDelay1_DSTATE) \
    X(UnitDelay1_DSTATE_LPeakValue) \
    X(UnitDelay1_DSTATE_LPeakValue_a) \
    X(UnitDelay1_DSTATE_LPeakValue_e) \
    X(UnitDelay1_DSTATE_LPeakValue_f) \
    X(UnitDelay1_DSTATE_LPeakValue_g) \
    X(UnitDelay1_DSTATE_LPeakValue_h) \
    X(UnitDelay1_DSTATE_LPeakValue_i) \
    X(UnitDelay1_DSTATE_LPeakValue_j) \
    X(UnitDelay1_DSTATE_LPeakValue_k) \
    X(UnitDelay1_DSTATE_LPeakValue_l) \
    X(UnitDelay1_DSTATE_LPeakValue_m) \
    X(UnitDelay1_DSTATE_LPeakValue_o) \
    X(UnitDelay1_DSTATE_LPeakValue_p) \
    X(UnitDelay1_DSTATE_RPeakValue_AFR) \
    X(UnitDelay1_DSTATE_RPeakValue_DESEQ) \
    X(UnitDelay1_DSTATE_RPeakValue_LAMBDA) \
    X(UnitDelay1_DSTATE_RPeakValue_a1) \
    X(UnitDelay1_DSTATE_RPeakValue_a_PSI) \
    X(UnitDelay1_DSTATE_RPeakValue_a_bar) \
    X(UnitDelay1_DSTATE_RPeakValue_a_kPa) \
    X(UnitDelay1_DSTATE_RPeakValue_b_C) \
    X(UnitDelay1_DSTATE_RPeakValue_b_F) \
    X(UnitDelay1_DSTATE_RPeakValue_bf) \
    X(UnitDelay1_DSTATE_RPeakValue_bh_PSI) \
    X(UnitDelay1_DSTATE_RPeakValue_bh_bar) \
    X(UnitDelay1_DSTATE_RPeakValue_bh_kPa) \
    X(UnitDelay1_DSTATE_RPeakValue_bx) \
    X(UnitDelay1_DSTATE_RPeakValue_c_C) \
    X(UnitDelay1_DSTATE_RPeakValue_c_F) \
    X(UnitDelay1_DSTATE_RPeakValue_ck) \
    X(UnitDelay1_DSTATE_RPeakValue_d_C) \
    X(UnitDelay1_DSTATE_RPeakValue_d_F) \
    X(UnitDelay1_DSTATE_RPeakValue_e3) \
    X(UnitDelay1_DSTATE_RPeakValue_e_C) \
    X(UnitDelay1_DSTATE_RPeakValue_e_F) \
    X(UnitDelay1_DSTATE_RPeakValue_f_PSI) \
    X(UnitDelay1_DSTATE_RPeakValue_f_bar) \
    X(UnitDelay1_DSTATE_RPeakValue_f_kPa) \
    X(UnitDelay1_DSTATE_RPeakValue_g4) \
    X(UnitDelay1_DSTATE_RPeakValue_g_C) \
    X(UnitDelay1_DSTATE_RPeakValue_g_F) \
    X(UnitDelay1_DSTATE_RPeakValue_h3) \
    X(UnitDelay1_DSTATE_RPeakValue_h_C) \
    X(UnitDelay1_DSTATE_RPeakValue_h_F) \
    X(UnitDelay1_DSTATE_RPeakValue_i1) \
    X(UnitDelay1_DSTATE_RPeakValue_i3_PSI) \
    X(UnitDelay1_DSTATE_RPeakValue_i3_bar) \
    X(UnitDelay1_DSTATE_RPeakValue_i3_kPa) \
    X(UnitDelay1_DSTATE_RPeakValue_i_C) \
    X(UnitDelay1_DSTATE_RPeakValue_i_F) \
    X(UnitDelay1_DSTATE_RPeakValue_im) \
    X(UnitDelay1_DSTATE_RPeakValue_j_C) \
    X(UnitDelay1_DSTATE_RPeakValue_j_F) \
    X(UnitDelay1_DSTATE_RPeakValue_k_C) \
    X(UnitDelay1_DSTATE_RPeakValue_k_F) \
    X(UnitDelay1_DSTATE_RPeakValue_ka_PSI) \
    X(UnitDelay1_DSTATE_RPeakValue_ka_bar) \
    X(UnitDelay1_DSTATE_RPeakValue_ka_kPa) \
    X(UnitDelay1_DSTATE_RPeakValue_kem) \
    X(UnitDelay1_DSTATE_RPeakValue_kq_C) \
    X(UnitDelay1_DSTATE_RPeakValue_kq_F) \
    X(UnitDelay1_DSTATE_RPeakValue_kr) \
    X(UnitDelay1_DSTATE_RPeakValue_l4) \
    X(UnitDelay1_DSTATE_RPeakValue_l_C) \
    X(UnitDelay1_DSTATE_RPeakValue_l_F) \
    X(UnitDelay1_DSTATE_RPeakValue_m_C) \
    X(UnitDelay1_DSTATE_RPeakValue_m_F) \
    X(UnitDelay1_DSTATE_RPeakValue_mj_Knts) \
    X(UnitDelay1_DSTATE_RPeakValue_mj_MPH) \
    X(UnitDelay1_DSTATE_RPeakValue_mj_kmh) \
    X(UnitDelay1_DSTATE_RPeakValue_mk) \
    X(UnitDelay1_DSTATE_RPeakValue_n_AFR) \
    X(UnitDelay1_DSTATE_RPeakValue_n_DESEQ) \
    X(UnitDelay1_DSTATE_RPeakValue_n_LAMBDA) \
    X(UnitDelay1_DSTATE_RPeakValue_oy) \
    X(UnitDelay1_DSTATE_ValueString_PSI) \
    X(UnitDelay1_DSTATE_ValueString_ac) \
    X(UnitDelay1_DSTATE_ValueString_ar) \
    X(UnitDelay1_DSTATE_ValueString_b1) \
    X(UnitDelay1_DSTATE_ValueString_bar) \
    X(UnitDelay1_DSTATE_ValueString_bf) \
    X(UnitDelay1_DSTATE_ValueString_bn) \
    X(UnitDelay1_DSTATE_ValueString_br) \
    X(UnitDelay1_DSTATE_ValueString_brl) \
    X(UnitDelay1_DSTATE_ValueString_bv) \
    X(UnitDelay1_DSTATE_ValueString_bw) \
    X(UnitDelay1_DSTATE_ValueString_c_PSI) \
    X(UnitDelay1_DSTATE_ValueString_c_bar) \
    X(UnitDelay1_DSTATE_ValueString_c_kPa) \
    X(UnitDelay1_DSTATE_ValueString_cs) \
    X(UnitDelay1_DSTATE_ValueString_d1) \
    X(UnitDelay1_DSTATE_ValueString_d13) \
    X(UnitDelay1_DSTATE_ValueString_d_Knts) \
    X(UnitDelay1_DSTATE_ValueString_d_MPH) \
    X(UnitDelay1_DSTATE_ValueString_d_kmh) \
    X(UnitDelay1_DSTATE_ValueString_da) \
    X(UnitDelay1_DSTATE_ValueString_dh) \
    X(UnitDelay1_DSTATE_ValueString_di_PSI) \
    X(UnitDelay1_DSTATE_ValueString_di_bar) \
    X(UnitDelay1_DSTATE_ValueString_di_kPa) \
    X(UnitDelay1_DSTATE_ValueString_do) \
    X(UnitDelay1_DSTATE_ValueString_dv_C) \
    X(UnitDelay1_DSTATE_ValueString_dv_F) \
    X(UnitDelay1_DSTATE_ValueString_e) \
    X(UnitDelay1_DSTATE_ValueString_e3) \
    X(UnitDelay1_DSTATE_ValueString_em) \
    X(UnitDelay1_DSTATE_ValueString_f1) \
    X(UnitDelay1_DSTATE_ValueString_f3_C) \
    X(UnitDelay1_DSTATE_ValueString_f3_F) \
    X(UnitDelay1_DSTATE_ValueString_f_AFR) \
    X(UnitDelay1_DSTATE_ValueString_f_DESEQ) \
    X(UnitDelay1_DSTATE_ValueString_f_LAMBDA) \
    X(UnitDelay1_DSTATE_ValueString_fd) \
    X(UnitDelay1_DSTATE_ValueString_fh_C) \
    X(UnitDelay1_DSTATE_ValueString_fh_F) \
    X(UnitDelay1_DSTATE_ValueString_g_AFR) \
    X(UnitDelay1_DSTATE_ValueString_g_DESEQ) \
    X(UnitDelay1_DSTATE_ValueString_g_LAMBDA) \
    X(UnitDelay1_DSTATE_ValueString_gc) \
    X(UnitDelay1_DSTATE_ValueString_gd_C) \
    X(UnitDelay1_DSTATE_ValueString_gd_F) \
    X(UnitDelay1_DSTATE_ValueString_h_C) \
    X(UnitDelay1_DSTATE_ValueString_h_F) \
    X(UnitDelay1_DSTATE_ValueString_i2_C) \
    X(UnitDelay1_DSTATE_ValueString_i2_F) \
    X(UnitDelay1_DSTATE_ValueString_i_C) \
    X(UnitDelay1_DSTATE_ValueString_i_F) \
    X(UnitDelay1_DSTATE_ValueString_iz) \
    X(UnitDelay1_DSTATE_ValueString_j_AFR) \
    X(UnitDelay1_DSTATE_ValueString_j_DESEQ) \
    X(UnitDelay1_DSTATE_ValueString_j_LAMBDA) \
    X(UnitDelay1_DSTATE_ValueString_jb) \
    X(UnitDelay1_DSTATE_ValueString_jbm) \
    X(UnitDelay1_DSTATE_ValueString_jd) \
    X(UnitDelay1_DSTATE_ValueString_jk) \
    X(UnitDelay1_DSTATE_ValueString_jo) \
    X(UnitDelay1_DSTATE_ValueString_jos) \
    X(UnitDelay1_DSTATE_ValueString_js) \
    X(UnitDelay1_DSTATE_ValueString_jsq) \
    X(UnitDelay1_DSTATE_ValueString_kPa) \
    X(UnitDelay1_DSTATE_ValueString_l0_C) \
    X(UnitDelay1_DSTATE_ValueString_l0_F) \
    X(UnitDelay1_DSTATE_ValueString_l0e) \
    X(UnitDelay1_DSTATE_ValueString_l5) \
    X(UnitDelay1_DSTATE_ValueString_l_C) \
    X(UnitDelay1_DSTATE_ValueString_l_F) \
    X(UnitDelay1_DSTATE_ValueString_le) \
    X(UnitDelay1_DSTATE_ValueString_lh) \
    X(UnitDelay1_DSTATE_ValueString_ls_PSI) \
    X(UnitDelay1_DSTATE_ValueString_ls_bar) \
    X(UnitDelay1_DSTATE_ValueString_ls_kPa) \
    X(UnitDelay1_DSTATE_ValueString_m5) \
    X(UnitDelay1_DSTATE_ValueString_m_PSI) \
    X(UnitDelay1_DSTATE_ValueString_m_bar) \
    X(UnitDelay1_DSTATE_ValueString_m_kPa) \
    X(UnitDelay1_DSTATE_ValueString_mv) \
    X(UnitDelay1_DSTATE_ValueString_mw) \
    X(UnitDelay1_DSTATE_ValueString_n_PSI) \
    X(UnitDelay1_DSTATE_ValueString_n_bar) \
    X(UnitDelay1_DSTATE_ValueString_n_kPa) \
    X(UnitDelay1_DSTATE_ValueString_nl) \
    X(UnitDelay1_DSTATE_ValueString_nr) \
    X(UnitDelay1_DSTATE_ValueString_o1) \
    X(UnitDelay1_DSTATE_ValueString_o_C) \
    X(UnitDelay1_DSTATE_ValueString_o_F) \
    X(UnitDelay1_DSTATE_ValueString_og_PSI) \
    X(UnitDelay1_DSTATE_ValueString_og_bar) \
    X(UnitDelay1_DSTATE_ValueString_og_kPa) \
    X(UnitDelay1_DSTATE_ValueString_ol_PSI) \
    X(UnitDelay1_DSTATE_ValueString_ol_bar) \
    X(UnitDelay1_DSTATE_ValueString_ol_kPa) \
    X(UnitDelay1_DSTATE_ValueString_ou) \
    X(UnitDelay1_DSTATE_ValueString_p5) \
    X(UnitDelay1_DSTATE_ValueString_p_C) \
    X(UnitDelay1_DSTATE_ValueString_p_F) \
    X(UnitDelay1_DSTATE_ValueString_pb) \
    X(UnitDelay1_DSTATE_ValueString_pf_C) \
    X(UnitDelay1_DSTATE_ValueString_pf_F) \
    X(UnitDelay1_DSTATE_aa) \
    X(UnitDelay1_DSTATE_ab2) \
    X(UnitDelay1_DSTATE_ac) \
    X(UnitDelay1_DSTATE_ag) \
    X(UnitDelay1_DSTATE_aj) \
    X(UnitDelay1_DSTATE_aj5) \
    X(UnitDelay1_DSTATE_atz) \
    X(UnitDelay1_DSTATE_au) \
    X(UnitDelay1_DSTATE_ax) \
    X(UnitDelay1_DSTATE_b2) \
    X(UnitDelay1_DSTATE_bbo) \
    X(UnitDelay1_DSTATE_be) \
    X(UnitDelay1_DSTATE_bi) \
    X(UnitDelay1_DSTATE_bpx) \
    X(UnitDelay1_DSTATE_btl) \
    X(UnitDelay1_DSTATE_c) \
    X(UnitDelay1_DSTATE_c4) \
    X(UnitDelay1_DSTATE_ce) \
    X(UnitDelay1_DSTATE_cv) \
    X(UnitDelay1_DSTATE_d) \
    X(UnitDelay1_DSTATE_d0) \
    X(UnitDelay1_DSTATE_d3) \
    X(UnitDelay1_DSTATE_db) \
    X(UnitDelay1_DSTATE_dbn) \
    X(UnitDelay1_DSTATE_de) \
    X(UnitDelay1_DSTATE_dec) \
    X(UnitDelay1_DSTATE_dk) \
    X(UnitDelay1_DSTATE_dks) \
    X(UnitDelay1_DSTATE_dm) \
    X(UnitDelay1_DSTATE_doy) \
    X(UnitDelay1_DSTATE_du) \
    X(UnitDelay1_DSTATE_dv) \
    X(UnitDelay1_DSTATE_dw) \
    X(UnitDelay1_DSTATE_ea) \
    X(UnitDelay1_DSTATE_eb) \
    X(UnitDelay1_DSTATE_ei) \
    X(UnitDelay1_DSTATE_eio) \
    X(UnitDelay1_DSTATE_ek) \
    X(UnitDelay1_DSTATE_er) \
    X(UnitDelay1_DSTATE_ex) \
    X(UnitDelay1_DSTATE_ey) \
    X(UnitDelay1_DSTATE_f) \
    X(UnitDelay1_DSTATE_f4) \
    X(UnitDelay1_DSTATE_fg) \
    X(UnitDelay1_DSTATE_fk) \
    X(UnitDelay1_DSTATE_fl) \
    X(UnitDelay1_DSTATE_fq) \
    X(UnitDelay1_DSTATE_fs) \
    X(UnitDelay1_DSTATE_ft) \
    X(UnitDelay1_DSTATE_fy) \
    X(UnitDelay1_DSTATE_g4) \
    X(UnitDelay1_DSTATE_gat) \
    X(UnitDelay1_DSTATE_gc) \
    X(UnitDelay1_DSTATE_gk) \
    X(UnitDelay1_DSTATE_go) \
    X(UnitDelay1_DSTATE_gs2) \
    X(UnitDelay1_DSTATE_gv) \
    X(UnitDelay1_DSTATE_h) \
    X(UnitDelay1_DSTATE_h1) \
    X(UnitDelay1_DSTATE_h5) \
    X(UnitDelay1_DSTATE_hd) \
    X(UnitDelay1_DSTATE_hg) \
    X(UnitDelay1_DSTATE_hn) \
    X(UnitDelay1_DSTATE_ho) \
    X(UnitDelay1_DSTATE_hu) \
    X(UnitDelay1_DSTATE_hx) \
    X(UnitDelay1_DSTATE_hz) \
    X(UnitDelay1_DSTATE_i) \
    X(UnitDelay1_DSTATE_ic) \
    X(UnitDelay1_DSTATE_ig) \
    X(UnitDelay1_DSTATE_im) \
    X(UnitDelay1_DSTATE_ir) \
    X(UnitDelay1_DSTATE_is) \
    X(UnitDelay1_DSTATE_iu) \
    X(UnitDelay1_DSTATE_iu2) \
    X(UnitDelay1_DSTATE_iw) \
    X(UnitDelay1_DSTATE_j) \
    X(UnitDelay1_DSTATE_j1) \
    X(UnitDelay1_DSTATE_ja) \
    X(UnitDelay1_DSTATE_jc) \
    X(UnitDelay1_DSTATE_jct) \
    X(UnitDelay1_DSTATE_jd) \
    X(UnitDelay1_DSTATE_jk) \
    X(UnitDelay1_DSTATE_jp) \
    X(UnitDelay1_DSTATE_jp0) \
    X(UnitDelay1_DSTATE_js) \
    X(UnitDelay1_DSTATE_jx) \
    X(UnitDelay1_DSTATE_k3) \
    X(UnitDelay1_DSTATE_k4) \
    X(UnitDelay1_DSTATE_kg) \
    X(UnitDelay1_DSTATE_kg2) \
    X(UnitDelay1_DSTATE_ki) \
    X(UnitDelay1_DSTATE_kj) \
    X(UnitDelay1_DSTATE_ku3) \
    X(UnitDelay1_DSTATE_ld) \
    X(UnitDelay1_DSTATE_li) \
    X(UnitDelay1_DSTATE_lk) \
    X(UnitDelay1_DSTATE_los) \
    X(UnitDelay1_DSTATE_ls) \
    X(UnitDelay1_DSTATE_lt) \
    X(UnitDelay1_DSTATE_ly) \
    X(UnitDelay1_DSTATE_m) \
    X(UnitDelay1_DSTATE_mem) \
    X(UnitDelay1_DSTATE_meq) \
    X(UnitDelay1_DSTATE_mja) \
    X(UnitDelay1_DSTATE_mjv) \
    X(UnitDelay1_DSTATE_ml) \
    X(UnitDelay1_DSTATE_mm2) \
    X(UnitDelay1_DSTATE_ms) \
    X(UnitDelay1_DSTATE_mv) \
    X(UnitDelay1_DSTATE_mx) \
    X(UnitDelay1_DSTATE_myg) \
    X(UnitDelay1_DSTATE_n0) \
    X(UnitDelay1_DSTATE_na) \
    X(UnitDelay1_DSTATE_nab) \
    X(UnitDelay1_DSTATE_naf) \
    X(UnitDelay1_DSTATE_nc) \
    X(UnitDelay1_DSTATE_nj) \
    X(UnitDelay1_DSTATE_no) \
    X(UnitDelay1_DSTATE_nq) \
    X(UnitDelay1_DSTATE_nv) \
    X(UnitDelay1_DSTATE_nw) \
    X(UnitDelay1_DSTATE_nz) \
    X(UnitDelay1_DSTATE_o) \
    X(UnitDelay1_DSTATE_o2) \
    X(UnitDelay1_DSTATE_oc) \
    X(UnitDelay1_DSTATE_og) \
    X(UnitDelay1_DSTATE_ol) \
    X(UnitDelay1_DSTATE_on) \
    X(UnitDelay1_DSTATE_or) \
    X(UnitDelay1_DSTATE_ot) \
    X(UnitDelay1_DSTATE_oy) \
    X(UnitDelay1_DSTATE_p2) \
    X(UnitDelay1_DSTATE_pf) \
    X(UnitDelay1_DSTATE_pg) \
    X(UnitDelay1_DSTATE_pgq) \
    X(UnitDelay1_DSTATE_pj) \
    X(UnitDelay1_DSTATE_pk) \
    X(UnitDelay1_DSTATE_pl) \
    X(UnitDelay1_DSTATE_pu) \
    X(UnitDelay1_DSTATE_pv) \
    X(UnitDelay1_DSTATE_px) \
    X(UnitDelay_DSTATE) \
    X(UnitDelay_DSTATE_a) \
    X(UnitDelay_DSTATE_ar) \
    X(UnitDelay_DSTATE_az) \
    X(UnitDelay_DSTATE_b) \
    X(UnitDelay_DSTATE_c) \
    X(UnitDelay_DSTATE_cf) \
    X(UnitDelay_DSTATE_d) \
    X(UnitDelay_DSTATE_dc) \
    X(UnitDelay_DSTATE_e) \
    X(UnitDelay_DSTATE_e2) \
    X(UnitDelay_DSTATE_el) \
    X(UnitDelay_DSTATE_eo) \
    X(UnitDelay_DSTATE_ey) \
    X(UnitDelay_DSTATE_eyv) \
    X(UnitDelay_DSTATE_f) \
    X(UnitDelay_DSTATE_fc) \
    X(UnitDelay_DSTATE_fj) \
    X(UnitDelay_DSTATE_g) \
    X(UnitDelay_DSTATE_g5) \
    X(UnitDelay_DSTATE_gh) \
    X(UnitDelay_DSTATE_ghs) \
    X(UnitDelay_DSTATE_gv) \
    X(UnitDelay_DSTATE_h) \
    X(UnitDelay_DSTATE_h2) \
    X(UnitDelay_DSTATE_h3) \
    X(UnitDelay_DSTATE_hg) \
    X(UnitDelay_DSTATE_hj) \
    X(UnitDelay_DSTATE_hk) \
    X(UnitDelay_DSTATE_hv) \
    X(UnitDelay_DSTATE_i) \
    X(UnitDelay_DSTATE_i5) \
    X(UnitDelay_DSTATE_ie) \
    X(UnitDelay_DSTATE_iq) \
    X(UnitDelay_DSTATE_it) \
    X(UnitDelay_DSTATE_iv) \
    X(UnitDelay_DSTATE_iw) \
    X(UnitDelay_DSTATE_j) \
    X(UnitDelay_DSTATE_jb) \
    X(UnitDelay_DSTATE_jc) \
    X(UnitDelay_DSTATE_jm) \
    X(UnitDelay_DSTATE_jmp) \
    X(UnitDelay_DSTATE_k) \
    X(UnitDelay_DSTATE_kd) \
    X(UnitDelay_DSTATE_kw) \
    X(UnitDelay_DSTATE_l) \
    X(UnitDelay_DSTATE_lc) \
    X(UnitDelay_DSTATE_le) \
    X(UnitDelay_DSTATE_ll) \
    X(UnitDelay_DSTATE_m) \
    X(UnitDelay_DSTATE_n) \
    X(UnitDelay_DSTATE_nh) \
    X(UnitDelay_DSTATE_nq) \
    X(UnitDelay_DSTATE_nu) \
    X(UnitDelay_DSTATE_nz) \
    X(UnitDelay_DSTATE_o) \
    X(UnitDelay_DSTATE_p) \
    X(UnitDelay_DSTATE_pc) \
    X(UnitDelay_DSTATE_pd) \
    X(UnitDelay_DSTATE_pp) \
    X(UnitDelay_DSTATE_ps) \
    /* end */

// States, uint32_T: clock readings and key-hold timers (5)
#define TORVYN_DW_UINT32_MEMBERS(X) \
    X(UnitDelay_DSTATE_e2c) \
    X(UnitDelay_DSTATE_fm) \
    X(UnitDelay_DSTATE_oq) \
    X(vorlix_delta_time_DWORK1) \
    X(vorlix_delta_time_DWORK1_i) \
    /* end */

// States, element ids (U32 ids of the element registry) of the screens and text tiles (6)
#define TORVYN_DW_ELEMENT_MEMBERS(X) \
    X(display_element_DWORK1) \
    X(display_element_DWORK1_c) \
    X(display_element_DWORK1_e) \
    X(display_element_DWORK1_g) \
    X(display_element_DWORK1_gp) \
    X(display_element_DWORK1_p) \
    /* end */

// States, uint8_T: first-run flag (1)
#define TORVYN_DW_UINT8_MEMBERS(X) \
    X(UnitDelay_DSTATE_nf) \
    /* end */

// States, boolean_T: modes of the enabled sub-systems (5)
#define TORVYN_DW_BOOLEAN_MEMBERS(X) \
    X(ButtonHandler_MODE) \
    X(EditPage1_MODE) \
    X(EditPage_MODE) \
    X(NoEdit_MODE) \
    X(ShowFaults_MODE) \
    /* end */

// States, rtDW_u: enable memories of the constant sub-blocks (6)
#define TORVYN_DW_SUBBLOCK_MEMBERS(X) \
    X(u) \
    X(u_a) \
    X(u_g) \
    X(u_j) \
    X(u_n) \
    X(u_o) \
    /* end */

// Constant block outputs, real_T: needle sweeps (72.0), row offsets, constant 0.0 inputs (154)
#define TORVYN_CONSTB_REAL_MEMBERS(X) \
    X(Gain_d, 0.0) \
    X(Gain_dp, 0.0) \
    X(Gain_h, 0.0) \
    X(Gain_i, 0.0) \
    X(Gain_ld, 0.0) \
    X(Gain_ly, 0.0) \
    X(Gain_n, 0.0) \
    X(Gain_nu, 0.0) \
    X(Product_b, 57.0) \
    X(Product_cl, 38.0) \
    X(Product_cn, 0.0) \
    X(Product_cv, 95.0) \
    X(Product_f, 76.0) \
    X(Product_o, 19.0) \
    X(Sum, 0.0) \
    X(Sum1_a, 72.0) \
    X(Sum1_aa, 72.0) \
    X(Sum1_an, 72.0) \
    X(Sum1_av, 72.0) \
    X(Sum1_b, 72.0) \
    X(Sum1_b3, 72.0) \
    X(Sum1_b3q, 72.0) \
    X(Sum1_b5, 72.0) \
    X(Sum1_ba, 72.0) \
    X(Sum1_bd3, 72.0) \
    X(Sum1_bn, 72.0) \
    X(Sum1_bp, 72.0) \
    X(Sum1_br, 72.0) \
    X(Sum1_c, 72.0) \
    X(Sum1_c1, 72.0) \
    X(Sum1_cb, 72.0) \
    X(Sum1_ch, 72.0) \
    X(Sum1_cj, 72.0) \
    X(Sum1_ct, 72.0) \
    X(Sum1_cw, 72.0) \
    X(Sum1_cz, 72.0) \
    X(Sum1_d, 72.0) \
    X(Sum1_d4, 72.0) \
    X(Sum1_d5, 72.0) \
    X(Sum1_db, 72.0) \
    X(Sum1_dg, 72.0) \
    X(Sum1_di, 72.0) \
    X(Sum1_do, 72.0) \
    X(Sum1_dq, 72.0) \
    X(Sum1_dvk, 72.0) \
    X(Sum1_dw, 72.0) \
    X(Sum1_e, 72.0) \
    X(Sum1_ee, 72.0) \
    X(Sum1_eg, 72.0) \
    X(Sum1_egz, 72.0) \
    X(Sum1_eht, 72.0) \
    X(Sum1_es, 72.0) \
    X(Sum1_et, 72.0) \
    X(Sum1_ey, 72.0) \
    X(Sum1_eyx, 72.0) \
    X(Sum1_eyy, 72.0) \
    X(Sum1_f, 72.0) \
    X(Sum1_f3, 72.0) \
    X(Sum1_f32, 72.0) \
    X(Sum1_fi, 72.0) \
    X(Sum1_fos, 72.0) \
    X(Sum1_fr, 72.0) \
    X(Sum1_ft, 72.0) \
    X(Sum1_ftj, 72.0) \
    X(Sum1_ftw, 72.0) \
    X(Sum1_fwn, 72.0) \
    X(Sum1_fx, 72.0) \
    X(Sum1_g, 72.0) \
    X(Sum1_g1, 72.0) \
    X(Sum1_gf, 72.0) \
    X(Sum1_gj, 72.0) \
    X(Sum1_go, 72.0) \
    X(Sum1_gz, 72.0) \
    X(Sum1_h04, 72.0) \
    X(Sum1_h4, 72.0) \
    X(Sum1_hiv, 72.0) \
    X(Sum1_hj, 72.0) \
    X(Sum1_hr, 72.0) \
    X(Sum1_i, 72.0) \
    X(Sum1_id, 72.0) \
    X(Sum1_ida, 72.0) \
    X(Sum1_ig, 72.0) \
    X(Sum1_iga, 72.0) \
    X(Sum1_ih, 72.0) \
    X(Sum1_il, 72.0) \
    X(Sum1_im, 72.0) \
    X(Sum1_im3, 72.0) \
    X(Sum1_ip, 72.0) \
    X(Sum1_ix, 72.0) \
    X(Sum1_iy, 72.0) \
    X(Sum1_j, 72.0) \
    X(Sum1_j5, 72.0) \
    X(Sum1_jb, 72.0) \
    X(Sum1_jp, 72.0) \
    X(Sum1_jp0, 72.0) \
    X(Sum1_jr, 72.0) \
    X(Sum1_jx, 72.0) \
    X(Sum1_jz, 72.0) \
    X(Sum1_k, 72.0) \
    X(Sum1_k1, 72.0) \
    X(Sum1_k5f, 72.0) \
    X(Sum1_ke, 72.0) \
    X(Sum1_kf, 72.0) \
    X(Sum1_kfu, 72.0) \
    X(Sum1_kj, 72.0) \
    X(Sum1_kn, 72.0) \
    X(Sum1_ks, 72.0) \
    X(Sum1_lc, 72.0) \
    X(Sum1_lh, 72.0) \
    X(Sum1_li, 72.0) \
    X(Sum1_liv, 72.0) \
    X(Sum1_lo, 72.0) \
    X(Sum1_lx, 72.0) \
    X(Sum1_m, 72.0) \
    X(Sum1_m0, 72.0) \
    X(Sum1_m4, 72.0) \
    X(Sum1_m4a, 72.0) \
    X(Sum1_me, 72.0) \
    X(Sum1_mf, 72.0) \
    X(Sum1_mfp, 72.0) \
    X(Sum1_mg, 72.0) \
    X(Sum1_mi, 72.0) \
    X(Sum1_mig, 72.0) \
    X(Sum1_ms, 72.0) \
    X(Sum1_mx, 72.0) \
    X(Sum1_mxu, 72.0) \
    X(Sum1_n0, 72.0) \
    X(Sum1_n0b, 72.0) \
    X(Sum1_n1, 72.0) \
    X(Sum1_ni, 72.0) \
    X(Sum1_no, 72.0) \
    X(Sum1_nq, 72.0) \
    X(Sum1_nqt, 72.0) \
    X(Sum1_ns, 72.0) \
    X(Sum1_nv, 72.0) \
    X(Sum1_nvl, 72.0) \
    X(Sum1_o, 72.0) \
    X(Sum1_od, 72.0) \
    X(Sum1_od0, 72.0) \
    X(Sum1_om, 72.0) \
    X(Sum1_ov, 72.0) \
    X(Sum1_ow, 72.0) \
    X(Sum1_p, 72.0) \
    X(Sum1_pf, 72.0) \
    X(Sum1_pi, 72.0) \
    X(Sum1_pj, 72.0) \
    X(Sum1_pjs, 72.0) \
    X(Sum1_pk, 72.0) \
    X(Sum1_pq, 72.0) \
    X(Sum1_px, 72.0) \
    X(Sum_cs, 0.0) \
    X(Sum_er, 0.0) \
    X(Sum_h, 0.0) \
    X(Sum_ne, 0.0) \
    /* end */

// Constant block outputs, uint32_T: fault-row count, gauge counts per type, header lengths of the data log (14)
#define TORVYN_CONSTB_UINT32_MEMBERS(X) \
    X(Width, 191) \
    X(Width1, 1) \
    X(Width1_g, 1) \
    X(Width2, 1) \
    X(Width2_c, 1) \
    X(Width2_e, 2404) \
    X(Width2_m, 3786) \
    X(Width3, 10) \
    X(Width3_g, 981) \
    X(Width3_k, 10) \
    X(Width3_o, 810) \
    X(Width_i, 16) \
    X(Width_j, 69) \
    X(Width_k, 69) \
    /* end */

// Constant block outputs, uint8_T: number of screens in the rotation (1)
#define TORVYN_CONSTB_UINT8_MEMBERS(X) \
    X(Width_ir, 4) \
    /* end */
