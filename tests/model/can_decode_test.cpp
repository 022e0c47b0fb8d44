// The CAN receive steps of the 5 ms task: every field of the 46 messages
// at its place with its sign and scale, the worked values, ages, peak
// holds and their gates, the fault rows and texts, the identity texts, the
// gear texts, and frames of any bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "Timer_7Je7r_rx.h"
#include "Timer_7Je7r_rx_layout.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "data.h"
#include "decode_fixture.h"
#include "images.h"
#include "timer_drv.h"

namespace {

using Getter = double (*)(const TIMER_7JE7R_LOCALS_T &);
// A lambda without a capture converts to the plain function pointer Getter, so each table row can
// carry its own accessor. This form ignores its argument and reads the global block outputs, which
// means the value is whatever the latest run left there. The cast to double lets byte, word and
// real members share one comparison.
#define RX_GET_B(member) [](const TIMER_7JE7R_LOCALS_T &) { return (double)Torvyn_Kolvar_V5z_B.member; }
// Counterpart for values that live in the per-run locals instead of the block outputs. A caller
// has to pass the same locals object it gave to run(), otherwise it reads a structure that no run
// has filled.
#define RX_GET_RUN(member) [](const TIMER_7JE7R_LOCALS_T &r) { return (double)r.member; }

// One row per field: a frame with only that field's bits set (its top bit
// among them, so signed fields come out negative) and the value expected.
// Written from the message layouts bit by bit, independently of the
// decoder's table.
struct FieldCase {
    // CAN identifier of the message that carries the field, and also the slot the frame is
    // delivered to.
    uint16_t id;
    // Payload in wire order, with byte 0 first. Bit positions in this document are written
    // byte.bit, bit 7 being the highest of its byte, so 0.7 is the first bit of the frame.
    uint8_t data[8];
    // Reads back the one destination that this row is about.
    Getter get;
    // The physical value, written as raw count, divisor and offset where there are any, so a
    // reader can see the scale: 42405 / 100.0 - 4.0 is raw 0xA5A5 in hundredths, shifted down by
    // 4.
    double expected;
};

// The pattern A5 tells sign and width apart: as a byte it is 165 unsigned or -91 signed, as two
// bytes 42405 or -23131. Fields across a byte border are packed by hand: 05 28 for EthanolContent
// puts 101 in 0.2..0.0 and 00101 in 1.7..1.3, together 10100101, or 165. The Ref_Win and Knk_Win
// rows send A5 A5 80 41 and expect 32833, the low 16 bits 0x8041. A5 A5 reads alike in both byte
// orders; WorkedValues has asymmetric bytes such as 00 01 for 0x130, which must give 256.
const FieldCase kFieldCases[] = {
    {0x109, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Start_Log), 1},
    {0x109, {0x05, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(EthanolContent), 165.0},
    {0x109, {0x00, 0x05, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(EncoderFaultCount), 165.0},
    {0x109, {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(MIL), 1},
    {0x109, {0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(DesiredGear), 5.0},
    {0x109, {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(ManualMode), 1.0},
    {0x109, {0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(ShifterPosition), 5.0},
    {0x109, {0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Calculated_Gear), 5.0},
    {0x109, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(OilTemp), -23131.0},
    {0x109, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(TransTemp), -23131.0},
    {0x151, {0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(EngineBayTemp), 165.0},
    {0x165, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(TC_Loss_Rate), -23131.0},
    {0x165, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Y_Accel_ROC), -23131 / 1000.0},
    {0x165, {0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00}, RX_GET_B(Accel_TC_Loss), 1.0},
    {0x165, {0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00}, RX_GET_B(Accelerometer_Rising), 1.0},
    {0x165, {0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00}, RX_GET_B(Accelerometer_Falling), 1.0},
    {0x165, {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00}, RX_GET_B(TC_AccelRising), 1.0},
    {0x165, {0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x00}, RX_GET_B(ETC_Request_Final), 165.0},
    {0x127, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(X_Axis_AccelG), 42405 / 100.0 - 4.0},
    {0x127, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Y_Axis_AccelG), 42405 / 100.0 - 4.0},
    {0x126, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(X_Axis_Degrees), 42405 / 500.0 - 64.0},
    {0x126, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Y_Axis_Degrees), 42405 / 500.0 - 64.0},
    {0x164, {0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Fuel_Level2), 165.0},
    {0x164, {0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Fuel_Level1), 165.0},
    {0x164, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Manifold_Surface_Temp), -23131.0},
    {0x164, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(Final_O2_Bank2), 42405 / 100.0},
    {0x164, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(Final_O2_Bank1), 42405 / 100.0},
    {0x163, {0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Launch_ApproachRTD), 165.0},
    {0x163, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Oil_Pressure), 42405.0},
    {0x163, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(Radiator_Pressure), 42405.0},
    {0x163, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(WasteGatePressure), 42405.0},
    {0x162, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Primary_Fuel_Pressure), 42405.0},
    {0x162, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Secondary_Fuel_Pressure), 42405.0},
    {0x162, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(ExhaustBP), 42405.0},
    {0x162, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(ExhaustBP2), 42405.0},
    {0x161, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(InletPressure), 42405.0},
    {0x161, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Launch_ControlBeginRPM), 42405.0},
    {0x161, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(EngineTorque), 42405.0},
    {0x161, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_RUN(rtb_CruiseSetPoint), 42405.0},
    {0x120, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(VVT2_Setpoint), -23131.0},
    {0x120, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(VVT1_Setpoint), -23131.0},
    {0x120, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(Cam2PhaseRelative), -23131.0},
    {0x120, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(Cam1PhaseRelative), -23131.0},
    {0x119, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(TCC), 1.0},
    {0x119, {0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Engine_HP_Potential), 42405.0},
    {0x119, {0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Fuel_Economy), 165.0},
    {0x119, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(BrakePressure), 42405.0},
    {0x119, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(Target_AFR), 42405 / 100.0},
    {0x118, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Primary_StoichSetpoint), 42405 / 100.0},
    {0x118, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(BatteryVolts), 42405 / 100.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00}, RX_GET_B(High_Low_Switch), 1.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x54, 0x00, 0x00, 0x00}, RX_GET_B(EncoderState), 21.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}, RX_GET_B(TractionControlEnabled), 1.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x01, 0x50, 0x00, 0x00}, RX_GET_B(IBoostPosition), 21.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00}, RX_GET_B(Stage1_Armed), 1.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00}, RX_GET_B(Stage2_Armed), 1.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00}, RX_GET_B(Stage3_Armed), 1.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, RX_GET_B(Stage4_Armed), 1.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00}, RX_GET_B(Coolant_Temp), 165.0},
    {0x118, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5}, RX_GET_B(Inlet_Air_Temp), 165.0},
    {0x112, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(EGT2_m), 42405.0},
    {0x112, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(EGT), 42405.0},
    {0x112, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(Pressure_Ratio), 42405 / 100.0},
    {0x112, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(MassAirFlow), 42405.0},
    {0x111, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(DriveShaftRPMAllowed), 42405.0},
    {0x111, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(PrimaryCompensatedInjectorFlow), 42405.0},
    {0x111, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(SecondaryCompensatedInjectorFlow), 42405.0},
    {0x111, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(DriveShaft_RPM), 42405.0},
    {0x110, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(RevLimiterActive), 1.0},
    {0x110, {0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(SlipPercent), 101.0},
    {0x110, {0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_RUN(rtb_WasteGatePressurePSI), 165.0},
    {0x110, {0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_RUN(rtb_ExhaustBP2PSI), 165.0},
    {0x110, {0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_RUN(rtb_RadiatorPressurePSI), 165.0},
    {0x110, {0x00, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00}, RX_GET_RUN(rtb_OilPressurePSI), 165.0},
    {0x110, {0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x00}, RX_GET_B(ETCDutyCycle), -91.0},
    {0x110, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00}, RX_GET_B(ETCIterm), -91.0},
    {0x110, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5}, RX_GET_B(WasteGateDecreaseDutyCycle), 165.0},
    {0x108, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(RPM), 42405.0},
    {0x108, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Launch_Time), 42405 / 100.0},
    {0x108, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(Delta_TPS), -23131 / 100.0},
    {0x108, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00}, RX_GET_B(O2Fuel_MultA), 165 / 100.0},
    {0x108, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5}, RX_GET_B(O2Fuel_MultB), 165 / 100.0},
    {0x107, {0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Knock_CYL1_RTD), -91.0},
    {0x107, {0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Knock_CYL2_RTD), -91.0},
    {0x107, {0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Knock_CYL3_RTD), -91.0},
    {0x107, {0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Knock_CYL4_RTD), -91.0},
    {0x107, {0x00, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00}, RX_GET_B(Knock_CYL5_RTD), -91.0},
    {0x107, {0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x00}, RX_GET_B(Knock_CYL6_RTD), -91.0},
    {0x107, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00}, RX_GET_B(Knock_CYL7_RTD), -91.0},
    {0x107, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5}, RX_GET_B(Knock_CYL8_RTD), -91.0},
    {0x106, {0xA5, 0xA5, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00}, RX_GET_RUN(rtb_TurboSpeed1), 2779086913.0},
    {0x106, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x80, 0x41}, RX_GET_RUN(rtb_TurboSpeed2), 2779086913.0},
    {0x105, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Nitrous_Pressure1), 42405.0},
    {0x105, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Nitrous_Pressure2), 42405.0},
    {0x105, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(Nitrous_Pressure3), 42405.0},
    {0x105, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(Nitrous_Pressure4), 42405.0},
    {0x104, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Target_O2), 42405 / 100.0},
    {0x104, {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(High_CAM_Active), 1.0},
    {0x104, {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(TractionControlActive), 1.0},
    {0x104, {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Drivers_Information_Light), 1.0},
    {0x104, {0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00}, RX_GET_B(Current_RPM_Limit), 42405.0},
    {0x104, {0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00}, RX_GET_B(TwoStep_ADC), 42405.0},
    {0x104, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5}, RX_GET_B(Secondary_Injector_Duty), 165.0},
    {0x103, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(TimeSinceRun), 42405.0},
    {0x103, {0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(TPS2), 165.0},
    {0x103, {0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(APP1), 165.0},
    {0x103, {0x00, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00}, RX_GET_B(APP2), 165.0},
    {0x103, {0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x00, 0x00}, RX_GET_B(OnIdle), 13.0},
    {0x103, {0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x5A, 0x50}, RX_GET_B(Transmission_Pressure), 42405.0},
    {0x103, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08}, RX_GET_B(Stage1_Engaged), 1.0},
    {0x103, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}, RX_GET_B(Stage2_Engaged), 1.0},
    {0x103, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}, RX_GET_B(Stage3_Engaged), 1.0},
    {0x103, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, RX_GET_B(Stage4_Engaged), 1.0},
    {0x102, {0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_RUN(rtb_ExhaustBP1PSI), 165.0},
    {0x102, {0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(DrivenWheelSpeed), 165.0},
    {0x102, {0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(NonDrivenWheelSpeed), 165.0},
    {0x102, {0x00, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00}, RX_GET_B(TCS_SPark_RTD), -91.0},
    {0x102, {0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00, 0x00}, RX_GET_B(WasteGate_Duty), 165.0},
    {0x102, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(WasteGate_SetPoint), 42405.0},
    {0x101, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Differential_WheelSpeed), -23131.0},
    {0x101, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Differential_WheelSpeed_Allowed), 42405.0},
    {0x101, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0x00}, RX_GET_B(TPS_g), 165},
    {0x101, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5}, RX_GET_B(Primary_Injector_Duty), 165.0},
    {0x125, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Spark_Advance_Log), -23131 / 100.0},
    {0x125, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Final_AFR1), 42405 / 100.0},
    {0x125, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(Final_AFR2), 42405 / 100.0},
    {0x125, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(MAP_p), 42405},
    {0x148, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(EGT1), 42405 / 10.0},
    {0x148, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(EGT2), 42405 / 10.0},
    {0x148, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(EGT3), 42405 / 10.0},
    {0x148, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(EGT4), 42405 / 10.0},
    {0x149, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(EGT5), 42405 / 10.0},
    {0x149, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(EGT6), 42405 / 10.0},
    {0x149, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(EGT7), 42405 / 10.0},
    {0x149, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(EGT8), 42405 / 10.0},
    {0x147, {0xA5, 0xA5, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Ref_Win_Int7), 32833},
    {0x147, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x80, 0x41}, RX_GET_B(Ref_Win_Int8), 32833},
    {0x146, {0xA5, 0xA5, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Ref_Win_Int5), 32833},
    {0x146, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x80, 0x41}, RX_GET_B(Ref_Win_Int6), 32833},
    {0x145, {0xA5, 0xA5, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Ref_Win_Int3), 32833},
    {0x145, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x80, 0x41}, RX_GET_B(Ref_Win_Int4), 32833},
    {0x144, {0xA5, 0xA5, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Ref_Win_Int1), 32833},
    {0x144, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x80, 0x41}, RX_GET_B(Ref_Win_Int2), 32833},
    {0x143, {0xA5, 0xA5, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Knk_Win_Int7), 32833},
    {0x143, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x80, 0x41}, RX_GET_B(Knk_Win_Int8), 32833},
    {0x142, {0xA5, 0xA5, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Knk_Win_Int5), 32833},
    {0x142, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x80, 0x41}, RX_GET_B(Knk_Win_Int6), 32833},
    {0x141, {0xA5, 0xA5, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Knk_Win_Int3), 32833},
    {0x141, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x80, 0x41}, RX_GET_B(Knk_Win_Int4), 32833},
    {0x140, {0xA5, 0xA5, 0x80, 0x41, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(Knk_Win_Int1), 32833},
    {0x140, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x80, 0x41}, RX_GET_B(Knk_Win_Int2), 32833},
    {0x117, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(KnockEnergyCyl5), 42405},
    {0x117, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(KnockEnergyCyl6), 42405},
    {0x117, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(KnockEnergyCyl7), 42405},
    {0x117, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(KnockEnergyCyl8), 42405},
    {0x116, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(KnockEnergyCyl1), 42405},
    {0x116, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(KnockEnergyCyl2), 42405},
    {0x116, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(KnockEnergyCyl3), 42405},
    {0x116, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(KnockEnergyCyl4), 42405},
    {0x115, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(InectorPW9), 42405},
    {0x115, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(InectorPW10), 42405},
    {0x115, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(InectorPW11), 42405},
    {0x115, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(InectorPW12), 42405},
    {0x114, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(InectorPW5), 42405},
    {0x114, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(InectorPW6), 42405},
    {0x114, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(InectorPW7), 42405},
    {0x114, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(InectorPW8), 42405},
    {0x113, {0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(InectorPW1), 42405},
    {0x113, {0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00, 0x00}, RX_GET_B(InectorPW2), 42405},
    {0x113, {0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00}, RX_GET_B(InectorPW3), 42405},
    {0x113, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5}, RX_GET_B(InectorPW4), 42405},
    {0x130, {0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00, 0x00, 0x00}, RX_GET_RUN(rtb_ExhaustBackPressure2), 42405 / 42.6657564638621},
    {0x130, {0x00, 0x00, 0x00, 0x00, 0x00, 0xA5, 0xA5, 0x00}, RX_GET_RUN(rtb_Lambda2), 42405 / 4098.360655737705},
};

// Shared fixture. The decoder keeps its frames, block outputs, hold states and RAM copies in
// globals, which outlive a test, while the run's locals are a member of the fixture and are made
// new for each test.
class Decode : public ::testing::Test {
  protected:
    // Without this reset, frames and peaks of an earlier test would reach the next one, and the
    // results would depend on the order of the tests.
    void SetUp() override { DecodeReset(); }
    void run() { DecodeRun(&locals); }
    // One object serves all the runs of a test, so a getter called after run() sees what that run
    // wrote. The braces zero it before the first run.
    TIMER_7JE7R_LOCALS_T locals{};
};

// Turns a model string into a std::string, so that EXPECT_EQ compares characters with a literal,
// not addresses, and prints both texts when they differ.
std::string text(const S_String *s)
{
    return S_StringText(s);
}

}  // namespace

// Sends each row's frame alone and checks two things: the field itself takes the expected value,
// and the fields of all other rows keep their zero-frame value. The second check is what catches a
// decoder entry that is one bit too wide or overlaps its neighbour.
TEST_F(Decode, EveryFieldAtItsPlaceWithItsSignAndScale)
{
    // Ties this table to the decoder's own field count: a field added to the decoder stops the
    // test here until it has a row in this table too.
    ASSERT_EQ(std::size(kFieldCases), RX_FIELD_COUNT);
    // the zero-frame value of each case (an offset field reads minus its offset)
    std::vector<double> zero;
    // A run before any frame decodes zeros, which gives the baseline: 0.0 for a plain field, -4.0
    // for X_Axis_AccelG, -64.0 for X_Axis_Degrees.
    run();
    for (const FieldCase &c : kFieldCases)
        zero.push_back(c.get(locals));

    // Needs an index, since the inner loop has to skip the row under test and look up the baseline
    // by the same position.
    for (size_t i = 0; i < std::size(kFieldCases); i++) {
        const FieldCase &c = kFieldCases[i];
        // The trace adds row and identifier to failures inside the loop; the expectations
        // themselves only show values.
        SCOPED_TRACE(testing::Message() << "case " << i << " id 0x" << std::hex << c.id);
        DecodeFrame(c.id, c.data);
        run();
        // Allows a few units in the last place, because the decoder may reach a scaled value by
        // another order of arithmetic than the literal in the table.
        EXPECT_DOUBLE_EQ(c.get(locals), c.expected);
        // no other field of any message moved
        for (size_t k = 0; k < std::size(kFieldCases); k++) {
            // Compared exactly, unlike the row under test: an untouched field is decoded again
            // from the same zero bits and must give the identical double.
            if (k != i) {
                EXPECT_EQ(kFieldCases[k].get(locals), zero[k]) << "case " << k << " changed";
            }
        }
        // The slot keeps its last frame, so the pattern has to be overwritten with zeros before
        // the next row. No run is needed here, since the next row's run picks up both frames
        // together.
        const uint8_t zeros[8] = {};
        DecodeFrame(c.id, zeros);
    }
}

// The reverse of the test above: it sets bits that belong to no field and expects neither a field
// nor a fault flag to react.
TEST_F(Decode, BitsNoFieldTakesChangeNothing)
{
    // Like FieldCase but without getter and expected value, because the result is the same for
    // every row: no change.
    struct UnreadCase {
        uint16_t id;
        uint8_t data[8];
    };
    // Each frame sets the gaps between the known fields and leaves the fields zero. For 0x109,
    // 0x78 is 01111000: bit 0.7 is Start_Log and 0.2..0.0 begin EthanolContent, so just the four
    // bits between them are on.
    const UnreadCase cases[] = {
        {0x109, {0x78}},                                   // 0.6..0.3
        {0x151, {0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x165, {0, 0, 0, 0, 0x0F, 0, 0xFF, 0xFF}},        // 4.3..4.0, bytes 6, 7
        {0x130, {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF}},
        {0x127, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},     // a third axis and bytes 6, 7
        {0x126, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x163, {0xFF}},
        {0x119, {0xFE}},                                   // 0.7..0.1
        {0x104, {0, 0, 0xF8}},                             // 2.7..2.3
        {0x102, {0, 0xFF}},                                // vehicle speed
        {0x101, {0, 0, 0, 0, 0xFF, 0xFF}},                 // fuel pressures
        {0x133, {0, 0, 0, 0, 0, 0x20}},                    // 5.5
    };
    // Again the baseline from a run without frames; offset fields are not zero, so comparing with
    // 0.0 would not do.
    run();
    std::vector<double> zero;
    for (const FieldCase &c : kFieldCases)
        zero.push_back(c.get(locals));
    // One message at a time, so that a change can be traced to the identifier in the message of
    // the failure.
    for (const UnreadCase &u : cases) {
        SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << u.id);
        DecodeFrame(u.id, u.data);
        run();
        // Goes through all rows, not only those of the message sent, so a stray write into another
        // message's field shows as well.
        for (size_t k = 0; k < std::size(kFieldCases); k++)
            EXPECT_EQ(kFieldCases[k].get(locals), zero[k]) << "case " << k;
        // 0x133 carries fault bits and has no row in kFieldCases, so only this loop can notice a
        // flag that wrongly answers to bit 5.5.
        for (const RX_FAULT_T &row : kRxFaults)
            EXPECT_EQ(Torvyn_Kolvar_V5z_B.*row.flag, 0.0) << row.flagName;
        // An empty list counts as a full frame of zeros and clears the slot for the next case.
        DecodeFrame(u.id, {});
    }
}

// The worked values of the message layouts.
struct WorkedCase {
    uint16_t id;
    // An initializer_list does not own its bytes. They live as long as the array it is initialised
    // in, so these rows may be used inside the test but must not be copied out of it. Bytes that
    // are left out are sent as zero.
    std::initializer_list<uint8_t> data;
    Getter get;
    // The same kind of value as in FieldCase; a row may share its frame with others and check one
    // field of it.
    double expected;
};

// Checks hand-worked frames, several of which fill neighbouring fields at once. These show byte
// order, sign and field borders where a single pattern cannot.
TEST_F(Decode, WorkedValues)
{
    // FF F6 is 65526 and, being signed, -10. 07 FF FF FF fills the fields from EthanolContent to
    // Calculated_Gear but leaves 0.7 clear, so Start_Log stays 0. 01 90 is 400, and 400 / 100 - 4
    // gives exactly 0.0. A1 23 45 splits into OnIdle 10, pressure 0x1234 and a last nibble 0101,
    // whose lowest bit is Stage4_Engaged.
    const WorkedCase cases[] = {
        {0x109, {0, 0, 0, 0, 0xFF, 0xF6, 0, 0}, RX_GET_B(OilTemp), -10.0},
        {0x109, {0x80}, RX_GET_B(Start_Log), 1},
        {0x109, {0x80}, RX_GET_B(EthanolContent), 0},
        {0x109, {0x07, 0xFF, 0xFF, 0xFF}, RX_GET_B(Start_Log), 0},
        {0x109, {0x07, 0xFF, 0xFF, 0xFF}, RX_GET_B(EthanolContent), 255},
        {0x109, {0x07, 0xFF, 0xFF, 0xFF}, RX_GET_B(EncoderFaultCount), 255},
        {0x109, {0x07, 0xFF, 0xFF, 0xFF}, RX_GET_B(MIL), 1},
        {0x109, {0x07, 0xFF, 0xFF, 0xFF}, RX_GET_B(DesiredGear), 7},
        {0x109, {0x07, 0xFF, 0xFF, 0xFF}, RX_GET_B(ManualMode), 1},
        {0x109, {0x07, 0xFF, 0xFF, 0xFF}, RX_GET_B(ShifterPosition), 7},
        {0x109, {0x07, 0xFF, 0xFF, 0xFF}, RX_GET_B(Calculated_Gear), 7},
        {0x109, {0x07, 0xFF, 0xFF, 0xFF}, RX_GET_B(OilTemp), 0},
        {0x165, {0, 0, 0x80, 0x00}, RX_GET_B(Y_Accel_ROC), -32.768},
        {0x147, {0x00, 0x01, 0x00, 0x02}, RX_GET_B(Ref_Win_Int7), 2},
        {0x130, {0, 0, 0, 0x00, 0x01}, RX_GET_RUN(rtb_ExhaustBackPressure2), 256 / 42.6657564638621},
        {0x130, {0, 0, 0, 0, 0, 0x00, 0x10}, RX_GET_RUN(rtb_Lambda2), 4096 / 4098.360655737705},
        {0x127, {0x01, 0x90}, RX_GET_B(X_Axis_AccelG), 0.0},
        {0x127, {}, RX_GET_B(X_Axis_AccelG), -4.0},
        {0x126, {0x7D, 0x00}, RX_GET_B(X_Axis_Degrees), 0.0},  // 32000
        {0x126, {}, RX_GET_B(Y_Axis_Degrees), -64.0},
        {0x107, {0xF6}, RX_GET_B(Knock_CYL1_RTD), -10.0},
        {0x103, {0, 0, 0, 0, 0, 0xA1, 0x23, 0x45}, RX_GET_B(OnIdle), 10},
        {0x103, {0, 0, 0, 0, 0, 0xA1, 0x23, 0x45}, RX_GET_B(Transmission_Pressure), 0x1234},
        {0x103, {0, 0, 0, 0, 0, 0xA1, 0x23, 0x45}, RX_GET_B(Stage4_Engaged), 1},
        {0x118, {0, 0, 0, 0, 0x01, 0xF0}, RX_GET_B(IBoostPosition), 31},
        {0x118, {0, 0, 0, 0, 0x01, 0xF0}, RX_GET_B(Stage1_Armed), 0},
        {0x118, {0, 0, 0, 0, 0x80}, RX_GET_B(High_Low_Switch), 1},
        {0x118, {0, 0, 0, 0, 0x80}, RX_GET_B(EncoderState), 0},
        {0x104, {0, 0, 0x07, 0x12, 0x34, 0x56, 0x78, 0x9A}, RX_GET_B(Current_RPM_Limit), 0x1234},
        {0x104, {0, 0, 0x07, 0x12, 0x34, 0x56, 0x78, 0x9A}, RX_GET_B(TwoStep_ADC), 0x5678},
        {0x104, {0, 0, 0x07, 0x12, 0x34, 0x56, 0x78, 0x9A}, RX_GET_B(Drivers_Information_Light), 1},
        {0x106, {0xFF, 0xFF, 0xFF, 0xFF}, RX_GET_RUN(rtb_TurboSpeed1), 4294967295.0},
        {0x119, {0x01, 0x12, 0x34}, RX_GET_B(Engine_HP_Potential), 0x1234},
        {0x119, {0xFE}, RX_GET_B(TCC), 0},  // bits 0.7..0.1 are not read
        {0x110, {0, 0, 0, 0, 0, 0x80, 0x7F}, RX_GET_B(ETCDutyCycle), -128},
        {0x110, {0, 0, 0, 0, 0, 0x80, 0x7F}, RX_GET_B(ETCIterm), 127},
        {0x101, {0, 0, 0, 0, 0, 0, 0xC8}, RX_GET_B(TPS_g), 200},
        {0x125, {0xFF, 0x9C, 0, 0, 0, 0, 0x01, 0x2C}, RX_GET_B(Spark_Advance_Log), -1.0},
        {0x125, {0xFF, 0x9C, 0, 0, 0, 0, 0x01, 0x2C}, RX_GET_B(MAP_p), 300},
    };
    for (const WorkedCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << c.id << std::dec << " expected " << c.expected);
        // A full reset here rather than a zero frame: each row starts from the same state
        // whichever rows ran before it.
        DecodeReset();
        DecodeFrame(c.id, c.data);
        run();
        EXPECT_DOUBLE_EQ(c.get(locals), c.expected);
    }
}

// Fixes the start-up state: no message has arrived, yet the values are defined. A reader tells the
// two apart by the age, not by the value, since RPM 0.0 could also be a real reading.
TEST_F(Decode, BeforeTheFirstFrameEveryAgeIs65535AndValuesDecodeFromZeros)
{
    run();
    // Goes by the decoder's message table, so a message added there is covered without a change
    // here.
    for (const RX_MESSAGE_T &m : kRxMessages) {
        SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << m.id);
        // A message keeps its age either in the run's locals or in the block outputs. A null
        // runAge selects the second; following the wrong pointer to member would be undefined.
        const uint16_t age = m.runAge != nullptr ? locals.*m.runAge : Torvyn_Kolvar_V5z_B.*m.blockAge;
        // 65535 is the largest value of the 16-bit age and means that no frame has been received
        // yet.
        EXPECT_EQ(age, 65535);
    }
    // The two ages that the block outputs hold are also read by name, which checks the members
    // themselves and not just the table's pointers to them.
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Age, 65535);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Age_f, 65535);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.RPM, 0.0);
    // Raw 0 with the offset applied: 0 / 100 - 4.
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.X_Axis_AccelG, -4.0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Y_Axis_Degrees, -64.0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.EGT1, 0.0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_l, 0.0);  // EGT1 peak
}

// The age is 0 in the first run after a frame arrives and grows by one with each further run. It
// counts runs, not milliseconds, so the test needs no clock.
TEST_F(Decode, AgeCountsRunsSinceTheLastEightByteFrame)
{
    // 0x0BB8 is 3000; the six bytes not written are zero.
    const uint8_t f[8] = {0x0B, 0xB8};  // 3000 rpm
    DecodeFrame(0x108, f);
    // Five runs on one frame give ages 0 to 4. Expecting 3000 in each of them shows that a run
    // reads the slot without emptying it.
    for (uint16_t expected = 0; expected < 5; expected++) {
        run();
        EXPECT_EQ(locals.rtb_Age_bw, expected);
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.RPM, 3000.0);  // the frame is not consumed
    }
    // a 7-byte frame is no frame: the values stay, the age grows
    const uint8_t g[8] = {0x0F, 0xA0};
    // The same bytes are sent twice, first with length 7 and then with the full eight, so only the
    // length can explain the different outcome. After the short frame the age goes on from 4 to 5
    // and does not restart.
    DecodeFrame(0x108, g, 7);
    run();
    EXPECT_EQ(locals.rtb_Age_bw, 5);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.RPM, 3000.0);
    // Accepted this time: the age falls back to 0 and 0x0FA0, 4000, replaces the old value.
    DecodeFrame(0x108, g);
    run();
    EXPECT_EQ(locals.rtb_Age_bw, 0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.RPM, 4000.0);

    // the two ages the block outputs keep
    DecodeFrame(0x121, {});
    DecodeFrame(0x104, {});
    run();
    run();
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Age, 1);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Age_f, 1);
}

// A hold works in three places: the candidate in the locals, the state it is compared with, and
// the float copy in RAM. The test follows one maximum and one minimum through all three.
TEST_F(Decode, MaximumAndMinimumHoldsTakeTheirCandidatesAtTheEndOfTheRun)
{
    // A reference, not a copy, so that the test can also write a state further down and the
    // decoder will see it.
    D_Work_Torvyn_Kolvar_V5z &DW = Torvyn_Kolvar_V5z_DWork;
    // 0x108 RPM: a maximum, not gated
    for (uint16_t rpm : {2000, 6500, 3000}) {
        // High byte first: 6500 is 0x1964 and goes out as 19 64. The casts are needed because
        // narrowing an int inside braces does not compile.
        DecodeFrame(0x108, {(uint8_t)(rpm >> 8), (uint8_t)rpm});
        run();
    }
    // The last frame was 3000, below the peak, so candidate, state and copy all still show the
    // 6500 of the second frame.
    EXPECT_EQ(locals.rtb_MinMax_cvg, 6500.0);
    EXPECT_EQ(DW.UnitDelay_DSTATE_h3, 6500.0);
    EXPECT_EQ(RAMVariables.RPM_Max, 6500.0f);

    // 0x107 knock retard: minimum holds; -10 stays until a lower value
    DecodeFrame(0x107, {0xF6});
    run();
    EXPECT_EQ(locals.rtb_MinMax_jh, -10.0);
    // -5 is above the held -10 and must leave it alone.
    DecodeFrame(0x107, {0xFB});  // -5
    run();
    EXPECT_EQ(locals.rtb_MinMax_jh, -10.0);
    DecodeFrame(0x107, {0xEC});  // -20
    run();
    EXPECT_EQ(locals.rtb_MinMax_jh, -20.0);
    // Despite its name, this RAM member receives the minimum hold: retard is negative, so the
    // strongest retard is the lowest number.
    EXPECT_EQ(RAMVariables.KnockRTD1_Max, -20.0f);

    // 0x127 all zeros: -4.0 g is below the 0.0 the state starts at
    run();
    EXPECT_EQ(locals.rtb_MinMax1_pa, -4.0);  // X min
    EXPECT_EQ(locals.rtb_MinMax_cv, 0.0);    // X max stays at its start
    EXPECT_EQ(RAMVariables.Left_Max, -4.0f);

    // a state that is not a number takes the input
    DW.UnitDelay_DSTATE_h3 = NAN;
    run();
    EXPECT_EQ(locals.rtb_MinMax_cvg, 3000.0);
    EXPECT_EQ(DW.UnitDelay_DSTATE_h3, 3000.0);
}

// Calls two steps of the task directly instead of the whole run, since the difference between
// candidate and state can only be seen between them.
TEST_F(Decode, CandidatesAreShownBeforeTheStateTakesThem)
{
    DecodeFrame(0x151, {0, 0, 0, 90});
    // The receive step works out the candidate, the larger of state 0 and byte 3, 90, and leaves
    // the state as it was.
    Timer_7Je7r_ReceiveExhaustKnock(&locals);
    EXPECT_EQ(locals.rtb_MinMax_n, 90.0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE, 0.0);
    // Only this step moves candidates into the states. If it ran before the receive steps, it
    // would store the candidates of the run before.
    Timer_7Je7r_StorePeaks(&locals);
    EXPECT_EQ(Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE, 90.0);
}

// Steps through the gates run by run. The throttle value they test is the RAM copy, which is
// written after the holds, so a new TPS takes effect one run later. Both limits are strict: TPS
// above 70 and MAP above 140.
TEST_F(Decode, ThrottleGatesReadThePreviousRunsCopies)
{
    // 0x130: open from RAM TPS 71 on; 0x164: RAM MAP > 140 too; 0x125: MAP_p
    // of this run and RAM TPS
    DecodeFrame(0x130, {0, 0, 0, 0x00, 0x01, 0x00, 0x10});
    DecodeFrame(0x164, {0, 0, 0, 0, 0x05, 0xDC, 0x04, 0xB0});             // bank 2 15.00, bank 1 12.00
    DecodeFrame(0x125, {0, 0, 0x05, 0x78, 0x05, 0xDC, 0x00, 0x96});       // AFR 14.00, 15.00, MAP 150
    // 70 is chosen because it is the last value that keeps the gates shut.
    DecodeFrame(0x101, {0, 0, 0, 0, 0, 0, 70});                           // TPS 70
    run();  // copies from before this run are 0: every gate is shut
    // A shut gate offers a maximum hold 0.0, so the candidate stays at the starting 0.0. MAP_p is
    // already 150 in this run, yet the 0x125 hold stays shut too, as its TPS condition reads the
    // old copy.
    EXPECT_EQ(locals.rtb_MinMax_ny, 0.0);
    EXPECT_EQ(locals.rtb_MinMax_af, 0.0);
    EXPECT_EQ(locals.rtb_MinMax_ag, 0.0);
    // By the end of the run the copies are in place, so the next run is the first one to judge TPS
    // 70 itself.
    EXPECT_EQ(RAMVariables.TPS, 70);
    EXPECT_EQ(RAMVariables.MAP, 150);
    run();  // TPS 70 is not above 70
    EXPECT_EQ(locals.rtb_MinMax_ny, 0.0);
    EXPECT_EQ(locals.rtb_MinMax_pb, 0.0);
    EXPECT_EQ(locals.rtb_MinMax_af, 0.0);
    EXPECT_EQ(locals.rtb_MinMax_jc, 0.0);

    // One count higher opens the gates, but only in the second run from here: the first still
    // compares the copied 70 and then stores 71.
    DecodeFrame(0x101, {0, 0, 0, 0, 0, 0, 71});
    run();  // the copy of 71 is made after the holds of this run
    EXPECT_EQ(locals.rtb_MinMax_ny, 0.0);
    run();
    // All six holds now take their inputs at once, and since the states were 0.0 the candidates
    // equal the decoded values.
    EXPECT_DOUBLE_EQ(locals.rtb_MinMax_ny, 256 / 42.6657564638621);
    EXPECT_DOUBLE_EQ(locals.rtb_MinMax_pb, 4096 / 4098.360655737705 * 14.6);
    EXPECT_DOUBLE_EQ(locals.rtb_MinMax_af, 12.0);
    EXPECT_DOUBLE_EQ(locals.rtb_MinMax_po, 15.0);
    EXPECT_DOUBLE_EQ(locals.rtb_MinMax_ag, 14.0);
    EXPECT_DOUBLE_EQ(locals.rtb_MinMax_jc, 15.0);
    EXPECT_FLOAT_EQ(RAMVariables.AFRGas2_Max, (float)(4096 / 4098.360655737705 * 14.6));

    // the 0x125 gate follows MAP_p at once, the 0x164 gate one run later
    DecodeFrame(0x125, {0, 0, 0x07, 0xD0, 0x07, 0xD0, 0x00, 0x8C});  // AFR 20.00, MAP 140
    DecodeFrame(0x164, {0, 0, 0, 0, 0x07, 0xD0, 0x07, 0xD0});
    run();
    EXPECT_DOUBLE_EQ(locals.rtb_MinMax_ag, 14.0);  // gate shut: 0.0 does not beat 14
    EXPECT_DOUBLE_EQ(locals.rtb_MinMax_af, 20.0);  // RAM MAP was still 150
    // The MAP peak keeps 150 although the present value has fallen to 140.
    EXPECT_EQ(RAMVariables.Map_Max, 150.0f);
}

// A shut gate cannot offer a minimum hold 0.0 as it does a maximum, because 0.0 would beat a
// positive minimum at once and destroy it. Here the state itself has to pass through unchanged.
TEST_F(Decode, AGatedMinimumKeepsItsStateWhileItsGateIsShut)
{
    D_Work_Torvyn_Kolvar_V5z &DW = Torvyn_Kolvar_V5z_DWork;
    // The states are set by hand, as a minimum that starts at 0.0 could not be moved by positive
    // pressures and the test would prove nothing.
    DW.UnitDelay_DSTATE_gv = 80.0;  // inlet pressure minimum, open above TPS 90
    DW.UnitDelay_DSTATE_nz = 1.5;   // pressure ratio minimum, open above TPS 80
    DecodeFrame(0x161, {0x00, 0x64});                   // 100 kPa
    // 0x78 is 120, a ratio of 1.20. It is below the held 1.5, so the hold would drop right away if
    // its gate were open.
    DecodeFrame(0x112, {0, 0, 0, 0, 0x00, 0x78});       // 1.20
    DecodeFrame(0x101, {0, 0, 0, 0, 0, 0, 50});
    // The first run copies TPS to RAM and the second one uses the copy; a single run would test
    // the gate against the TPS from before the frame.
    run();
    run();
    EXPECT_EQ(locals.rtb_MinMax_jj, 80.0);
    EXPECT_EQ(locals.rtb_MinMax_lg, 1.5);
    DecodeFrame(0x101, {0, 0, 0, 0, 0, 0, 95});
    // 95 is above both limits, so after two runs both gates are open. The ratio falls to 1.2,
    // while the inlet pressure stays at 80 because its input of 100 is higher, not because of the
    // gate.
    run();
    run();
    EXPECT_EQ(locals.rtb_MinMax_jj, 80.0);  // 100 is not below 80
    EXPECT_EQ(locals.rtb_MinMax_lg, 1.2);
    EXPECT_EQ(RAMVariables.PressureRatio_Min, 1.2f);
}

// Two rounds with the same inputs for the holds; between them only the time since start and the
// engine speed change, each by one count.
TEST_F(Decode, GatesOnEngineSpeedAndTimeSinceStart)
{
    DecodeFrame(0x161, {0, 0, 0, 0, 0x01, 0x90});        // torque 400
    DecodeFrame(0x120, {0, 0, 0, 0, 0x00, 0x0A, 0x00, 0x14});  // cam 2 10, cam 1 20
    DecodeFrame(0x101, {0x00, 0x32});                    // differential wheel speed 50
    DecodeFrame(0x103, {0x00, 0x05});                    // 5 s since start
    // 0x03E8 is 1000 rpm. Together with the 5 seconds above, this is the last combination that
    // keeps the checked holds at 0.0.
    DecodeFrame(0x108, {0x03, 0xE8});                    // 1000 rpm
    run();
    run();
    EXPECT_EQ(locals.rtb_MinMax_he, 0.0);
    EXPECT_EQ(locals.rtb_MinMax_p3, 0.0);
    EXPECT_EQ(locals.rtb_MinMax_eq, 0.0);
    // 6 seconds and, in the next line, 0x03E9 or 1001 rpm. The torque, cam and wheel speed frames
    // are not sent again, since their slots still hold them.
    DecodeFrame(0x103, {0x00, 0x06});
    DecodeFrame(0x108, {0x03, 0xE9});
    run();
    run();
    EXPECT_EQ(locals.rtb_MinMax_he, 400.0);
    // Cam 1 is in the last two bytes of 0x120 and cam 2 in the two before them, so the different
    // values 20 and 10 would reveal swapped holds.
    EXPECT_EQ(locals.rtb_MinMax_p3, 20.0);
    EXPECT_EQ(locals.rtb_MinMax_g1, 10.0);
    EXPECT_EQ(locals.rtb_MinMax_eq, 50.0);
}

// The bytes 1 to 4 of 0x110 and byte 0 of 0x102 are decoded into the run's locals and not into
// block outputs; here their peaks are checked.
TEST_F(Decode, PeakOnlyBytesAndTemperatureHoldsOf0x110)
{
    // Every byte has a different value, so two holds fed from each other's byte cannot pass by
    // chance.
    DecodeFrame(0x110, {0, 11, 22, 33, 44});
    DecodeFrame(0x102, {55});
    DecodeFrame(0x109, {0, 0, 0, 0, 0x00, 0x78, 0x00, 0x50});  // oil 120, transmission 80
    run();
    EXPECT_EQ(locals.rtb_MinMax_bc, 11.0);
    EXPECT_EQ(locals.rtb_MinMax_d, 22.0);
    EXPECT_EQ(locals.rtb_MinMax_b, 33.0);
    EXPECT_EQ(locals.rtb_MinMax_k2, 44.0);
    EXPECT_EQ(locals.rtb_MinMax_eg, 55.0);
    EXPECT_EQ(locals.rtb_MinMax_c0, 120.0);
    EXPECT_EQ(locals.rtb_MinMax_lx, 80.0);
    // The RAM names are checked as well: 44 comes from byte 4 of 0x110, 55 from 0x102.
    EXPECT_EQ(RAMVariables.OilPress_Max_PSI, 44.0f);
    EXPECT_EQ(RAMVariables.EBP1_Max_PSI, 55.0f);
    EXPECT_EQ(RAMVariables.OilTemp_Max, 120.0f);
}

// Checks the hold table as a whole: first that no two rows share a member, then that each state
// reaches the RAM member of its own row.
TEST_F(Decode, EveryHoldIsCopiedToItsRamMemberAndEveryStateIsItsOwn)
{
    // Sets of addresses: two rows that point at the same member collapse into one entry and make
    // the size too small. A shared state would mix two peaks without any other sign.
    std::set<const void *> states, candidates, copies;
    for (const RX_HOLD_T &h : kRxHolds) {
        states.insert(&(Torvyn_Kolvar_V5z_DWork.*h.state));
        candidates.insert(&(locals.*h.candidate));
        copies.insert(&(RAMVariables.*h.ram));
    }
    EXPECT_EQ(states.size(), 65u);
    EXPECT_EQ(candidates.size(), 65u);
    EXPECT_EQ(copies.size(), 65u);
    size_t minimums = 0;
    for (const RX_HOLD_T &h : kRxHolds)
        minimums += h.kind == RX_MIN;
    // 15 minimums, which leaves 50 maximums. A row changed from one kind to the other alters this
    // number.
    EXPECT_EQ(minimums, 15u);

    // each candidate lands in its RAM member: give every state a mark
    double mark = 1.0;
    // Marks run 1001, -1002 and so on by row, maximums positive and minimums negative. Decoded
    // zero frames stay between -64 and 0 and cannot beat them, so the marks survive the run. Each
    // mark is different, so a copy into the wrong member shows. Only one branch of the conditional
    // is evaluated, so mark grows once per row.
    for (const RX_HOLD_T &h : kRxHolds)
        Torvyn_Kolvar_V5z_DWork.*h.state = h.kind == RX_MAX ? 1000.0 + mark++ : -1000.0 - mark++;
    run();
    // Whole numbers of this size fit a float exactly, so the comparison needs no tolerance.
    for (const RX_HOLD_T &h : kRxHolds)
        EXPECT_EQ(RAMVariables.*h.ram, (float)(Torvyn_Kolvar_V5z_DWork.*h.state));
}

// Besides the peaks, some present values are copied to RAM. Each frame here carries one or two of
// them.
TEST_F(Decode, RamCopiesOfValues)
{
    DecodeFrame(0x125, {0, 0, 0, 0, 0, 0, 0x01, 0x2C});
    DecodeFrame(0x101, {0, 0, 0, 0, 0, 0, 0xC8});
    DecodeFrame(0x109, {0, 0, 0x04});
    DecodeFrame(0x103, {0x01, 0x00});
    DecodeFrame(0x108, {0x1F, 0x40});
    // FF FE is -2 in signed form and goes through unscaled; 03 E8 is 1000, divided by 1000 for
    // Y_Accel_ROC.
    DecodeFrame(0x165, {0xFF, 0xFE, 0x03, 0xE8});
    run();
    EXPECT_EQ(RAMVariables.MAP, 300);
    EXPECT_EQ(RAMVariables.TPS, 200);
    EXPECT_EQ(RAMVariables.MIL, 1);
    EXPECT_EQ(RAMVariables.Time_Since_Run, 256.0f);
    EXPECT_EQ(RAMVariables.RPM, 8000.0f);
    EXPECT_EQ(RAMVariables.TC_Loss_Rate, -2.0f);
    EXPECT_EQ(RAMVariables.Y_Accel_ROC, 1.0f);
    EXPECT_EQ(RAMVariables.O2Percent2_Max, 0.0f);  // written by no step
}

// Sends the three fault messages one bit at a time and expects exactly one flag, at the row the
// bit belongs to. The row order matters because flags and texts are both found by row number.
TEST_F(Decode, FaultBitsInRowOrder)
{
    // Three messages of 64 bits are 192, less bit 5.5 of 0x133, which has no fault.
    ASSERT_EQ(RX_FAULT_COUNT, 191u);
    // rows 0..167: 0x121, 0x132, 0x133 bytes 0..4 in wire order
    auto flagsOn = [](std::vector<size_t> *rows) {
        rows->clear();
        for (size_t r = 0; r < RX_FAULT_COUNT; r++) {
            const double v = Torvyn_Kolvar_V5z_B.*kRxFaults[r].flag;
            EXPECT_TRUE(v == 0.0 || v == 1.0);
            if (v > 0.0)
                rows->push_back(r);
        }
    };
    // the rows of 0x133 bytes 5..7, bit by bit from 5.7 (-1: no fault)
    const int kHighRows[24] = {174, 175, -1, 176, 177, 178, 179, 180,   // byte 5
                               181, 182, 183, 173, 184, 185, 186, 187,  // byte 6
                               188, 189, 190, 168, 169, 170, 171, 172}; // byte 7
    const uint16_t ids[3] = {0x121, 0x132, 0x133};
    std::vector<size_t> on;
    for (int m = 0; m < 3; m++)
        for (int byte = 0; byte < 8; byte++)
            for (int bit = 7; bit >= 0; bit--) {
                SCOPED_TRACE(testing::Message() << std::hex << "0x" << ids[m] << std::dec << " " << byte << "." << bit);
                uint8_t data[8] = {};
                // One bit in an otherwise empty frame, from the highest bit down, to match the
                // order of the rows.
                data[byte] = (uint8_t)(1u << bit);
                DecodeFrame(ids[m], data);
                run();
                flagsOn(&on);
                // For example 0x132 byte 4 bit 3: 1 * 64 + 4 * 8 + 4 is row 100.
                int row = m * 64 + byte * 8 + (7 - bit);
                if (m == 2 && byte >= 5)
                    row = kHighRows[(byte - 5) * 8 + (7 - bit)];
                // The unused bit must leave all flags off, not merely some of them.
                if (row < 0) {
                    EXPECT_TRUE(on.empty());
                } else {
                    // Has to be an assertion that stops the test: with an empty vector the next
                    // line would read past its end.
                    ASSERT_EQ(on.size(), 1u);
                    EXPECT_EQ(on[0], (size_t)row);
                }
                // The frame of the next bit replaces this one anyway, but when the loop moves to
                // the next identifier a bit left here would keep a second flag on.
                DecodeFrame(ids[m], {});
            }
}

// With all bits set at once, a flag that depends on a neighbouring bit or message would show,
// which the single-bit test cannot reveal.
TEST_F(Decode, AllOnesOf0x121And0x133)
{
    std::vector<uint8_t> ones(8, 0xFF);
    DecodeFrame(0x121, ones.data());
    run();
    // 0x121 owns rows 0 to 63 and may not touch any other.
    for (size_t r = 0; r < RX_FAULT_COUNT; r++)
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.*kRxFaults[r].flag, r < 64 ? 1.0 : 0.0) << "row " << r;
    // Cleared first, so that the flags seen after the next frame come from 0x133 alone, rows 128
    // to 190.
    DecodeFrame(0x121, {});
    DecodeFrame(0x133, ones.data());
    run();
    for (size_t r = 0; r < RX_FAULT_COUNT; r++)
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.*kRxFaults[r].flag, r >= 128 ? 1.0 : 0.0) << "row " << r;
    // a fault the engine control unit clears goes with the next frame
    DecodeFrame(0x133, {});
    run();
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.TransmissionTempFault, 0.0);
}

// Checks that a fault bit, its flag and its text belong together, first for chosen rows from the
// bit on, then for the whole table.
TEST_F(Decode, FaultTexts)
{
    struct TextCase {
        uint16_t id;
        int byte, bit;
        // Row number worked out from the layout by hand and not taken from the table, so a shifted
        // table is noticed.
        size_t row;
        const char *text;
    };
    const TextCase cases[] = {
        {0x133, 7, 0, 172, "TransmissionTempFault"},
        {0x133, 4, 5, 162, "CrankCamPhase Fault"},
        {0x132, 4, 3, 100, "OIL PRESS SENSORFAULTLOW"},
        {0x121, 0, 7, 0, "APP1AdaptHiMax"},
        {0x132, 1, 5, 74, "MAP IR LO"},
        {0x132, 6, 2, 117, "SECONDARY INJECTOR DUTYLIMIT EXCEEDED"},
        {0x133, 6, 4, 173, "CnkCamPhaseFault"},
        {0x133, 7, 5, 190, "Fuel_Tank_Purge_Active"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.text);
        DecodeReset();
        uint8_t data[8] = {};
        data[c.byte] = (uint8_t)(1u << c.bit);
        DecodeFrame(c.id, data);
        run();
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.*kRxFaults[c.row].flag, 1.0);
        const S_String *s = Torvyn_Kolvar_V5z_B.*kRxFaults[c.row].textMember;
        // Stops here on a null pointer, because the next lines read through it.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(text(s), c.text);
        // The size counts the terminating zero: "MAP IR LO" has 9 characters and a size of 10.
        EXPECT_EQ(s->size, strlen(c.text) + 1);
    }
    // every text member points at a text of its own, the named members too
    std::set<const S_String *> texts;
    std::set<string BlockIO_Torvyn_Kolvar_V5z::*> members;
    for (const RX_FAULT_T &row : kRxFaults) {
        texts.insert(Torvyn_Kolvar_V5z_B.*row.textMember);
        EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.*row.textMember), row.text);
    }
    EXPECT_EQ(texts.size(), 191u);
    // Three members read by name, to confirm that the table's pointers lead to the members other
    // code refers to.
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.Message), "TransmissionTempFault");
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.Message_ogi), "APP1AdaptHiMax");
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.Message_h3), "CnkCamPhaseFault");
}

// The texts are built from raw message bytes: one in two parts over several frames, two from a
// single frame each.
TEST_F(Decode, IdentityTexts)
{
    run();  // before any frame: empty texts
    EXPECT_EQ(text(&s1177__0004), "");
    EXPECT_EQ(text(&s2705__0004), "");
    EXPECT_EQ(text(&s2896__0004), "");

    // Byte 0 says which part the other seven characters are: 0 the first seven, while 1 and the
    // later 7 both fill the part behind them.
    DecodeFrame(0x122, {0, 'A', 'B', 'C', 'D', 'E', 'F', 'G'});
    run();
    EXPECT_EQ(text(&s1177__0004), "ABCDEFG");
    // This frame replaces the first in the slot, yet its characters must remain, so the text is
    // kept from run to run and only the addressed part is rewritten. The 14th character, N, is cut
    // off.
    DecodeFrame(0x122, {1, 'H', 'I', 'J', 'K', 'L', 'M', 'N'});
    run();
    EXPECT_EQ(text(&s1177__0004), "ABCDEFGHIJKLM");  // 13 of the 14 characters fit
    // A zero byte ends the text: the x characters behind it do not appear, and nothing of the
    // earlier HIJKLM is left after v2.
    DecodeFrame(0x122, {7, 'v', '2', 0, 'x', 'x', 'x', 'x'});
    run();
    EXPECT_EQ(text(&s1177__0004), "ABCDEFGv2");

    // One text ends early at its zero byte. The other uses all eight bytes and brings no
    // terminator, so the decoder has to supply it.
    DecodeFrame(0x124, {'P', 'N', '4', 0, '5', '6', '7', '8'});
    DecodeFrame(0x123, {'1', '2', '3', '4', '5', '6', '7', '8'});
    run();
    EXPECT_EQ(text(&s2705__0004), "PN4");
    EXPECT_EQ(text(&s2896__0004), "12345678");
    // Read directly in the buffer: the ninth byte must be the terminator that the frame did not
    // contain.
    EXPECT_EQ(s2896__0004.string[8], '\0');
}

// The gear texts are refreshed by the clock and not in each run, so the test sets the stored
// refresh times itself and does not wait.
TEST_F(Decode, GearTexts)
{
    D_Work_Torvyn_Kolvar_V5z &DW = Torvyn_Kolvar_V5z_DWork;
    // After the reset the refresh is due at once, and the missing 0x109 gives dashes instead of a
    // gear of 0.
    run();  // first run: due, and 0x109 has not arrived
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_lq), "---");
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_dm), "---");
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_di2), "---");
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Icon, (image)&image_UQpk2);

    // shifter 5, calculated 3, desired 4
    DecodeFrame(0x109, {0, 0, 0x02, 0x2B});
    run();  // within 250 ms of the first: the texts stay
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_lq), "---");
    // last refreshed 251 ms ago
    const uint32_t now = get_uptime_milliseconds();
    // A state holds the time of the last refresh plus 500. The subtraction is done in 32-bit
    // unsigned arithmetic before it becomes a double. 251 ms is one more than the interval; the
    // clock can only add to that before the run.
    DW.UnitDelay1_DSTATE_o = DW.UnitDelay1_DSTATE_c = DW.UnitDelay1_DSTATE_j = (double)(now - 251) + 500.0;
    run();
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_lq), " 5");
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_dm), " 3");
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_di2), " 4");
    // The refresh must also store its own time, otherwise the texts would be due again in every
    // run. At-least is used because the clock may have moved since it was read.
    EXPECT_GE(DW.UnitDelay1_DSTATE_o, now + 500.0);

    // the refresh test runs on the unsigned clock difference: a refresh
    // 100 ms or 300 ms before now, now being a few seconds after start, lies
    // before the clock's wrap
    DecodeFrame(0x109, {0, 0, 0x02, 0x2C});  // calculated 4
    // Now only the calculated gear's state is moved, which shows that this text has a timer of its
    // own.
    const uint32_t t = get_uptime_milliseconds();
    // 100 ms ago is within the interval. Shortly after start the difference can go below zero and
    // wrap: with t at 50 it becomes 4294967246, and elapsed time must still come out as 100.
    DW.UnitDelay1_DSTATE_c = (double)(uint32_t)(t - 100u) + 500.0;
    run();
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_dm), " 3");
    // Same frame, only the stored time is older, so the change from 3 to 4 is due to the interval
    // alone.
    DW.UnitDelay1_DSTATE_c = (double)(uint32_t)(t - 300u) + 500.0;
    run();
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_dm), " 4");
}

// Tests the age limit from both sides: 299 still shows the gear, 300 shows dashes.
TEST_F(Decode, GearTextsShowDashesFromAge300)
{
    DecodeFrame(0x109, {0, 0, 0, 0x07});
    // The first of these 300 runs has age 0, so the last has 299.
    for (int i = 0; i < 300; i++)
        run();
    EXPECT_EQ(locals.rtb_Age, 299);
    D_Work_Torvyn_Kolvar_V5z &DW = Torvyn_Kolvar_V5z_DWork;
    // The runs take far less real time than the refresh interval, so the text could still be an
    // old one. Making it due forces this run to write it by the present age.
    DW.UnitDelay1_DSTATE_j = 0.0;  // due
    run();                         // age 300
    EXPECT_EQ(locals.rtb_Age, 300);
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_di2), "---");
    // age 299 still shows the number
    DecodeFrame(0x109, {0, 0, 0, 0x07});
    // One run fewer than above, so that the checked run itself has age 299.
    for (int i = 0; i < 299; i++)
        run();
    DW.UnitDelay1_DSTATE_j = 0.0;
    run();  // age 299
    EXPECT_EQ(locals.rtb_Age, 299);
    // 0x07 sets only the calculated gear, so the desired gear reads 0. It is shown as a number,
    // padded to two characters, unlike the dashes of a missing message.
    EXPECT_EQ(text(Torvyn_Kolvar_V5z_B.ValueString_di2), " 0");
}

// Converting a NaN or an out-of-range floating value to an integer is undefined in C++, so the
// function has to limit the product before the cast. It needs no decoder state and therefore no
// fixture.
TEST(DecodeCount, IoBoardReadingsBecomeCountsWithoutUndefinedConversions)
{
    // 1.0 * 409.6 is 409.6; the fraction is cut off, not rounded.
    EXPECT_EQ(Timer_7Je7r_CountOf(1.0f, 409.6), 409);
    EXPECT_EQ(Timer_7Je7r_CountOf(-1.0f, 409.6), 0);
    EXPECT_EQ(Timer_7Je7r_CountOf(NAN, 409.6), 0);
    EXPECT_EQ(Timer_7Je7r_CountOf(INFINITY, 409.6), 65535);
    EXPECT_EQ(Timer_7Je7r_CountOf(-INFINITY, 409.6), 0);
    // 160 * 409.6 is 65536, one more than 16 bits can hold, and a plain conversion could wrap it
    // to 0. 159.99 gives about 65531.9 and is the ordinary case just below the limit.
    EXPECT_EQ(Timer_7Je7r_CountOf(160.0f, 409.6), 65535);
    EXPECT_EQ(Timer_7Je7r_CountOf(159.99f, 409.6), 65531);
}

namespace {

// Every decoded value, candidate, state and RAM copy is a finite number,
// every flag 0 or 1, and every identity and gear text ends inside its
// buffer.
void expectSane(const TIMER_7JE7R_LOCALS_T &locals)
{
    // Integer destinations cannot hold NaN or infinity, so for them v keeps its 0.0 and passes;
    // the real ones are read through the pointer that matches their kind.
    for (const RX_FIELD_T &f : kRxFields) {
        double v = 0.0;
        if (f.dest.kind == RX_TO_B_REAL)
            v = Torvyn_Kolvar_V5z_B.*f.dest.bReal;
        else if (f.dest.kind == RX_TO_RUN_REAL)
            v = locals.*f.dest.run;
        // A failed assertion leaves only this function, not the test that called it. A caller that
        // loops has to ask HasFatalFailure() itself.
        ASSERT_TRUE(std::isfinite(v)) << f.dest.name;
        // A one-bit field stored in a byte can only be 0 or 1; anything more means that
        // neighbouring bits were not masked off.
        if (f.dest.kind == RX_TO_B_U8 && f.length == 1) {
            ASSERT_LE(Torvyn_Kolvar_V5z_B.*f.dest.bU8, 1) << f.dest.name;
        }
    }
    // One NaN in a hold would spread from the candidate to the state and on to the RAM copy, so
    // all three are looked at.
    for (const RX_HOLD_T &h : kRxHolds) {
        ASSERT_TRUE(std::isfinite(locals.*h.candidate));
        ASSERT_TRUE(std::isfinite(Torvyn_Kolvar_V5z_DWork.*h.state));
        ASSERT_TRUE(std::isfinite(RAMVariables.*h.ram));
    }
    for (const RX_FAULT_T &row : kRxFaults) {
        const double v = Torvyn_Kolvar_V5z_B.*row.flag;
        ASSERT_TRUE(v == 0.0 || v == 1.0) << row.flagName;
    }
    // The identity texts take their characters straight from the bus, so arbitrary bytes reach
    // them.
    for (const S_String *s : {&s1177__0004, &s2705__0004, &s2896__0004, Torvyn_Kolvar_V5z_B.ValueString_lq,
                              Torvyn_Kolvar_V5z_B.ValueString_dm, Torvyn_Kolvar_V5z_B.ValueString_di2}) {
        // Comes before strlen on purpose: with a zero in the last byte of the buffer, strlen
        // cannot run past its end.
        ASSERT_EQ(s->string[s->size - 1], '\0');
        ASSERT_LE(strlen(s->string), s->size - 1);
    }
}

}  // namespace

// Feeds all messages with extreme and then random bytes. It checks general rules rather than
// single values, as the right result for each random frame is not worked out here.
TEST_F(Decode, FramesOfAnyBytesInEveryField)
{
    // All zeros and all ones reach the smallest and largest raw values of unsigned fields, and -1
    // for signed ones.
    const uint8_t patterns[2] = {0x00, 0xFF};
    for (uint8_t p : patterns) {
        uint8_t data[8];
        memset(data, p, sizeof data);
        for (const RX_MESSAGE_T &m : kRxMessages)
            DecodeFrame(m.id, data);
        Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_o = 0.0;  // gear texts due
        run();
        expectSane(locals);
        // The second run matters: gates that read RAM copies see the values of this pattern only
        // now, so holds that were shut in the first run take their inputs here.
        run();
        expectSane(locals);
    }
    // 10,000 random frames into every slot, a run after each round
    std::mt19937 rng(20261219);
    for (int i = 0; i < 10000; i++) {
        for (const RX_MESSAGE_T &m : kRxMessages) {
            uint8_t data[8];
            // A new draw for each byte, of which the cast keeps the low 8 bits.
            for (uint8_t &b : data)
                b = (uint8_t)rng();
            DecodeFrame(m.id, data);
        }
        // Makes the gear texts due every 97th round, starting with round 0. Otherwise it would
        // depend on the speed of the machine how often they are rewritten.
        if (i % 97 == 0)
            Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_o = Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_c =
                Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_j = 0.0;
        run();
        expectSane(locals);
        // Ends the test with the first bad round; going on would repeat the same report up to
        // thousands of times.
        if (HasFatalFailure())
            return;
    }
    // the peaks of the random frames hold the extremes the fields can carry
    EXPECT_EQ(locals.rtb_MinMax_cvg, 65535.0);    // RPM
    EXPECT_EQ(locals.rtb_MinMax_jh, -128.0);      // knock retard cylinder 1
    EXPECT_EQ(locals.rtb_MinMax1_pa, -4.0);       // X acceleration minimum
}
