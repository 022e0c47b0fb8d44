// The quad codes' triggers (see gauges_codes.h).
#include "gauges_codes.h"

#include "Torvyn_Kolvar_V5z_triggers.h"

// The position in the list is the gauge code, so the order is the contract: AFR1 is code 0, MAP is
// code 44, RPM is code 55 and CustomInfo closes the list at code 68. A trigger added or moved in
// the middle shifts the code of each one behind it. The array takes its length from
// TORVYN_QUAD_GAUGES: one entry too many does not compile, while one too few compiles and leaves a
// zero entry at the end. The header's extern declaration gives this const array external linkage,
// which a namespace-scope const otherwise lacks.
const trigger_ref kGaugesQuadTriggers[TORVYN_QUAD_GAUGES] = {
    Trigger_quad_AFR1, Trigger_quad_AFR2, Trigger_quad_BatteryVolts, Trigger_quad_BrakePressure,
    Trigger_quad_CAM1, Trigger_quad_CAM2, Trigger_quad_SlipPercent, Trigger_quad_CoolantPressure,
    Trigger_quad_ECT, Trigger_quad_DiffWheelSpeed, Trigger_quad_DrivenWheelSpeed, Trigger_quad_DriveShaftRPM,
    Trigger_quad_EGT, Trigger_quad_EGT2, Trigger_quad_EGT3, Trigger_quad_EGT4,
    Trigger_quad_EGT5, Trigger_quad_EGT6, Trigger_quad_EGT7, Trigger_quad_EGT8,
    Trigger_quad_EngineBay_Temp, Trigger_quad_EngineHP, Trigger_quad_EngineTQ, Trigger_quad_Ethanol,
    Trigger_quad_ExhaustPressure1, Trigger_quad_ExhaustPressure2, Trigger_quad_ETC_Request,
    Trigger_quad_FuelEconomy, Trigger_quad_FuelPressure, Trigger_quad_Fuel_Level, Trigger_quad_FuelPressure2,
    Trigger_quad_Gear, Trigger_quad_IAT, Trigger_quad_Inlet_Pressure, Trigger_quad_InjDuty,
    Trigger_quad_KnockRtdCYL1, Trigger_quad_KnockRtdCYL2, Trigger_quad_KnockRtdCYL3, Trigger_quad_KnockRtdCYL4,
    Trigger_quad_KnockRtdCYL5, Trigger_quad_KnockRtdCYL6, Trigger_quad_KnockRtdCYL7, Trigger_quad_KnockRtdCYL8,
    Trigger_quad_LaunchTime, Trigger_quad_MAP, Trigger_quad_MassAir, Trigger_quad_Manifold_Surface_Temp,
    Trigger_quad_NonDrivenWheelSpeed, Trigger_quad_NitrousPressure1, Trigger_quad_NitrousPressure2,
    Trigger_quad_NitrousPressure3, Trigger_quad_NitrousPressure4, Trigger_quad_EngOilTemp,
    Trigger_quad_OilPressure, Trigger_quad_PressureRatio, Trigger_quad_RPM, Trigger_quad_SparkAdvance,
    Trigger_quad_TCSRetard, Trigger_quad_TPS, Trigger_quad_TransOilPressure, Trigger_quad_TransOilTemp,
    Trigger_quad_Turbo1, Trigger_quad_Turbo2, Trigger_quad_WasteGatePressure, Trigger_quad_X_Axis_G,
    Trigger_quad_Y_Axis_G, Trigger_quad_X_Axis_Degrees, Trigger_quad_Y_Axis_Degrees, Trigger_quad_CustomInfo,
};
