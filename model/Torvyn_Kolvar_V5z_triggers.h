// The gauge triggers of the model: one row per trigger,
//   X(trigger-reference member of the block outputs, trigger function)
// The function's enable flag is its name followed by _enabled. The model's
// initialize stores every function in its reference and sets every flag;
// the 5 ms task stores the references again on every run.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// Quad tiles, in code order (codes 0..68): the quad screen's selection
// candidates.
#define TORVYN_QUAD_TRIGGERS(X) \
    X(AFR1, Trigger_quad_AFR1) \
    X(AFR2, Trigger_quad_AFR2) \
    X(BatteryVolts_f, Trigger_quad_BatteryVolts) \
    X(BrakePressure_d, Trigger_quad_BrakePressure) \
    X(CAM_1, Trigger_quad_CAM1) \
    X(CAM_2, Trigger_quad_CAM2) \
    X(SlipPercent_m, Trigger_quad_SlipPercent) \
    X(CoolantPressure, Trigger_quad_CoolantPressure) \
    X(ECT, Trigger_quad_ECT) \
    X(DiffWheelSpeed, Trigger_quad_DiffWheelSpeed) \
    X(DrivenWheelSpeed_k, Trigger_quad_DrivenWheelSpeed) \
    X(DriveShaftRPM, Trigger_quad_DriveShaftRPM) \
    X(EGT1_j, Trigger_quad_EGT) \
    X(EGT2_b, Trigger_quad_EGT2) \
    X(EGT3_g, Trigger_quad_EGT3) \
    X(EGT4_a, Trigger_quad_EGT4) \
    X(EGT5_o, Trigger_quad_EGT5) \
    X(EGT6_j, Trigger_quad_EGT6) \
    X(EGT7_p, Trigger_quad_EGT7) \
    X(EGT8_n, Trigger_quad_EGT8) \
    X(EngineBayTemp_m, Trigger_quad_EngineBay_Temp) \
    X(EngineHP, Trigger_quad_EngineHP) \
    X(EngineTQ, Trigger_quad_EngineTQ) \
    X(Ethanol, Trigger_quad_Ethanol) \
    X(ExhaustPressure, Trigger_quad_ExhaustPressure1) \
    X(EBP2, Trigger_quad_ExhaustPressure2) \
    X(ETC_Request_Final_a, Trigger_quad_ETC_Request) \
    X(FuelEconomy, Trigger_quad_FuelEconomy) \
    X(FuelPressure, Trigger_quad_FuelPressure) \
    X(FuelLevel, Trigger_quad_Fuel_Level) \
    X(FuelPressure2, Trigger_quad_FuelPressure2) \
    X(Gear, Trigger_quad_Gear) \
    X(IAT, Trigger_quad_IAT) \
    X(Inlet_Pressure, Trigger_quad_Inlet_Pressure) \
    X(IngDuty, Trigger_quad_InjDuty) \
    X(KNKCYL1, Trigger_quad_KnockRtdCYL1) \
    X(KNKCYL2, Trigger_quad_KnockRtdCYL2) \
    X(KNKCYL3, Trigger_quad_KnockRtdCYL3) \
    X(KNKCYL4, Trigger_quad_KnockRtdCYL4) \
    X(KNKCYL5, Trigger_quad_KnockRtdCYL5) \
    X(KNKCYL6, Trigger_quad_KnockRtdCYL6) \
    X(KNKCYL7, Trigger_quad_KnockRtdCYL7) \
    X(KNKCYL8, Trigger_quad_KnockRtdCYL8) \
    X(LaunchTime, Trigger_quad_LaunchTime) \
    X(MAP, Trigger_quad_MAP) \
    X(MassAir, Trigger_quad_MassAir) \
    X(ManifoldSurfaceTemp, Trigger_quad_Manifold_Surface_Temp) \
    X(NonDrivenWheelSpeed_j, Trigger_quad_NonDrivenWheelSpeed) \
    X(NitrousP1, Trigger_quad_NitrousPressure1) \
    X(NitrousP2, Trigger_quad_NitrousPressure2) \
    X(NitrousP3, Trigger_quad_NitrousPressure3) \
    X(NitrousP4, Trigger_quad_NitrousPressure4) \
    X(OilTemp_d, Trigger_quad_EngOilTemp) \
    X(OilPressure, Trigger_quad_OilPressure) \
    X(PressureRatio, Trigger_quad_PressureRatio) \
    X(RPM_g, Trigger_quad_RPM) \
    X(SparkAdvance, Trigger_quad_SparkAdvance) \
    X(TCSRetard, Trigger_quad_TCSRetard) \
    X(TPS, Trigger_quad_TPS) \
    X(TransOilPress, Trigger_quad_TransOilPressure) \
    X(TransOilTemp, Trigger_quad_TransOilTemp) \
    X(Turbo1, Trigger_quad_Turbo1) \
    X(Turbo2, Trigger_quad_Turbo2) \
    X(WGPressure, Trigger_quad_WasteGatePressure) \
    X(Accel_G, Trigger_quad_X_Axis_G) \
    X(Lateral_G, Trigger_quad_Y_Axis_G) \
    X(X_Axis_Degr, Trigger_quad_X_Axis_Degrees) \
    X(Y_Axis_Degr, Trigger_quad_Y_Axis_Degrees) \
    X(CustomInfo, Trigger_quad_CustomInfo) \
    /* end */

// Double-wide (256), double-tall (512) and large gauges (768..777).
#define TORVYN_BIG_TRIGGERS(X) \
    X(RPM_f, Trigger_doublewide_custom) \
    X(tall, Trigger_doubletall_custom) \
    X(AFR, Trigger_large_AFR) \
    X(Boost, Trigger_large_Boost) \
    X(OilPress, Trigger_large_OilPress) \
    X(Prim_FuelPress, Trigger_large_PFuelPress) \
    X(SPeedo, Trigger_large_Speedo) \
    X(RPM_c, Trigger_large_rpm) \
    X(ACCEL, Trigger_large_ACCEL) \
    X(Lateral, Trigger_large_Lateral) \
    X(FrontLift, Trigger_large_FrontLift) \
    X(SideTilt, Trigger_large_SideTilt) \
    /* end */

#define TORVYN_GAUGE_TRIGGERS(X) TORVYN_QUAD_TRIGGERS(X) TORVYN_BIG_TRIGGERS(X)

#define TORVYN_TRIGGER_DECLARE(member, fn) \
    extern boolean_T fn##_enabled;         \
    void fn(void);
TORVYN_GAUGE_TRIGGERS(TORVYN_TRIGGER_DECLARE)
#undef TORVYN_TRIGGER_DECLARE

// Every gauge function into its trigger reference.
void Torvyn_Kolvar_V5z_StoreGaugeTriggers(void);
// Every gauge trigger's enable flag to 1.
void Torvyn_Kolvar_V5z_EnableGaugeTriggers(void);
