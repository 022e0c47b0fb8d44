// The quad needle tiles: 67 gauge triggers over one table, each drawing the
// needle template (Trigger_quad_template.h) with the members of its row.
//
// A trigger draws nothing while its flag (its name followed by _enabled) is
// 0; the model's initialize sets every flag to 1. The rows are in gauge-code
// order; codes 31 (gear) and 68 (custom information) are the text tiles,
// Trigger_quad_Gear and Trigger_quad_CustomInfo.
#pragma once

#include "Trigger_quad_template.h"
#include "Torvyn_Kolvar_V5z_types.h"

#define QUAD_NEEDLE_DECLARE(name)                   \
    extern boolean_T Trigger_quad_##name##_enabled; \
    void Trigger_quad_##name(void);

QUAD_NEEDLE_DECLARE(AFR1)
QUAD_NEEDLE_DECLARE(AFR2)
QUAD_NEEDLE_DECLARE(BatteryVolts)
QUAD_NEEDLE_DECLARE(BrakePressure)
QUAD_NEEDLE_DECLARE(CAM1)
QUAD_NEEDLE_DECLARE(CAM2)
QUAD_NEEDLE_DECLARE(SlipPercent)
QUAD_NEEDLE_DECLARE(CoolantPressure)
QUAD_NEEDLE_DECLARE(ECT)
QUAD_NEEDLE_DECLARE(DiffWheelSpeed)
QUAD_NEEDLE_DECLARE(DrivenWheelSpeed)
QUAD_NEEDLE_DECLARE(DriveShaftRPM)
QUAD_NEEDLE_DECLARE(EGT)
QUAD_NEEDLE_DECLARE(EGT2)
QUAD_NEEDLE_DECLARE(EGT3)
QUAD_NEEDLE_DECLARE(EGT4)
QUAD_NEEDLE_DECLARE(EGT5)
QUAD_NEEDLE_DECLARE(EGT6)
QUAD_NEEDLE_DECLARE(EGT7)
QUAD_NEEDLE_DECLARE(EGT8)
QUAD_NEEDLE_DECLARE(EngineBay_Temp)
QUAD_NEEDLE_DECLARE(EngineHP)
QUAD_NEEDLE_DECLARE(EngineTQ)
QUAD_NEEDLE_DECLARE(Ethanol)
QUAD_NEEDLE_DECLARE(ExhaustPressure1)
QUAD_NEEDLE_DECLARE(ExhaustPressure2)
QUAD_NEEDLE_DECLARE(ETC_Request)
QUAD_NEEDLE_DECLARE(FuelEconomy)
QUAD_NEEDLE_DECLARE(FuelPressure)
QUAD_NEEDLE_DECLARE(Fuel_Level)
QUAD_NEEDLE_DECLARE(FuelPressure2)
QUAD_NEEDLE_DECLARE(IAT)
QUAD_NEEDLE_DECLARE(Inlet_Pressure)
QUAD_NEEDLE_DECLARE(InjDuty)
QUAD_NEEDLE_DECLARE(KnockRtdCYL1)
QUAD_NEEDLE_DECLARE(KnockRtdCYL2)
QUAD_NEEDLE_DECLARE(KnockRtdCYL3)
QUAD_NEEDLE_DECLARE(KnockRtdCYL4)
QUAD_NEEDLE_DECLARE(KnockRtdCYL5)
QUAD_NEEDLE_DECLARE(KnockRtdCYL6)
QUAD_NEEDLE_DECLARE(KnockRtdCYL7)
QUAD_NEEDLE_DECLARE(KnockRtdCYL8)
QUAD_NEEDLE_DECLARE(LaunchTime)
QUAD_NEEDLE_DECLARE(MAP)
QUAD_NEEDLE_DECLARE(MassAir)
QUAD_NEEDLE_DECLARE(Manifold_Surface_Temp)
QUAD_NEEDLE_DECLARE(NonDrivenWheelSpeed)
QUAD_NEEDLE_DECLARE(NitrousPressure1)
QUAD_NEEDLE_DECLARE(NitrousPressure2)
QUAD_NEEDLE_DECLARE(NitrousPressure3)
QUAD_NEEDLE_DECLARE(NitrousPressure4)
QUAD_NEEDLE_DECLARE(EngOilTemp)
QUAD_NEEDLE_DECLARE(OilPressure)
QUAD_NEEDLE_DECLARE(PressureRatio)
QUAD_NEEDLE_DECLARE(RPM)
QUAD_NEEDLE_DECLARE(SparkAdvance)
QUAD_NEEDLE_DECLARE(TCSRetard)
QUAD_NEEDLE_DECLARE(TPS)
QUAD_NEEDLE_DECLARE(TransOilPressure)
QUAD_NEEDLE_DECLARE(TransOilTemp)
QUAD_NEEDLE_DECLARE(Turbo1)
QUAD_NEEDLE_DECLARE(Turbo2)
QUAD_NEEDLE_DECLARE(WasteGatePressure)
QUAD_NEEDLE_DECLARE(X_Axis_G)
QUAD_NEEDLE_DECLARE(Y_Axis_G)
QUAD_NEEDLE_DECLARE(X_Axis_Degrees)
QUAD_NEEDLE_DECLARE(Y_Axis_Degrees)

constexpr unsigned QUAD_NEEDLE_TILES = 67;

// One row per needle tile, in gauge-code order.
extern const QUAD_NEEDLE_T kQuadNeedleTiles[QUAD_NEEDLE_TILES];
