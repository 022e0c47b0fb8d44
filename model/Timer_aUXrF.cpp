// The 25 ms task body: the rows of the CSV data log. The log's column table
// lives here too, and the five header lines of the constant parameter block
// are built from it at compile time, so names, ranges, units and values
// cannot drift apart.
#include "Timer_aUXrF.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "Timer_7Je7r.h"
#include "Timer_7Je7r_log.h"
#include "data.h"

namespace {

// ---- types -----------------------------------------------------------------------

using B_T = BlockIO_Torvyn_Kolvar_V5z;

// One value column of the log.
struct LOG_COLUMN_T {
    // An entry holds both the header texts and the value's read function, so inserting or moving
    // an entry shifts the headings and the values of a row together.
    const char *name;   // header line 2
    const char *range;  // header line 3, "low high"
    const char *unit;   // header line 5
    // One function type for all columns lets real and integer members share the table. The
    // function gets the block outputs at the call, so a row shows their values at that moment.
    real_T (*value)(const B_T &b);
    size_t widest;  // characters of its widest "%0.2F" text
};

// The primary template has no definition, so anything but a pointer to a member of B_T stops the
// build. The specialisation takes the member's own type T out of T B_T::*.
template <class M>
struct MemberType;
template <class T>
struct MemberType<T B_T::*> {
    using type = T;
};

// The member pointer is a template argument, so each column gets its own small function with the
// one signature that LOG_COLUMN_T::value can point to.
template <auto member>
real_T ReadMember(const B_T &b)
{
    return static_cast<real_T>(b.*member);  // unsigned members exactly
}

// The widest "%0.2F" of a member type: a real -DBL_MAX, "-" and its 309
// integer digits; an unsigned integer its largest value; both with ".00".
template <class T>
constexpr size_t WidestField(void)
{
    // The branch not taken is discarded at compile time, so the assertion below is checked for
    // integer members only.
    if constexpr (std::is_floating_point_v<T>) {
        // For a real this is 1 for the sign, 309 digits and 3 for ".00", 313 in all. NAN, INF and
        // -INF are shorter and need no case of their own.
        return 1 + (DBL_MAX_10_EXP + 1) + 3;
    } else {
        // The digit count below has no place for a minus sign; a signed member would get a width
        // one character too small, and the row buffers with it.
        static_assert(std::is_unsigned_v<T>, "the log's integer members are unsigned");
        // Starts at 1 because the last digit is never divided away. 65535 is divided four times,
        // so it has 5 digits and a width of 8; 255 has 3 digits and a width of 6.
        size_t digits = 1;
        for (unsigned long long v = std::numeric_limits<T>::max(); v >= 10; v /= 10)
            ++digits;
        return digits + 3;
    }
}

// Takes the read function and the width from the same member name, so the two cannot describe
// different members. decltype(&B_T::member) has the form that MemberType matches.
#define LOG_COLUMN(member, name, range, unit)                                       \
    LOG_COLUMN_T{name, range, unit, &ReadMember<&B_T::member>,                     \
                 WidestField<MemberType<decltype(&B_T::member)>::type>()}

// ---- constants -------------------------------------------------------------------

// Columns 2 to 163 of a row in their order: the member written, its signal
// name, range and unit; the comment is the column number.
constexpr LOG_COLUMN_T kColumns[] = {
    LOG_COLUMN(RPM, "PCM1.P9.RPM", "0 10000", "RPM"),  // 2
    LOG_COLUMN(MAP_p, "PCM1.P1.MAP", "0 500", "KPA"),  // 3
    LOG_COLUMN(TPS_g, "PCM1.P2.TPS", "0 100", "%"),  // 4
    LOG_COLUMN(Final_AFR1, "PCM1.P1.Final_AFR1", "5 20", "AFR"),  // 5
    LOG_COLUMN(O2Fuel_MultA, "PCM1.P9.O2Fuel_MultA", "0 2", "Multiplier"),  // 6
    LOG_COLUMN(Final_AFR2, "PCM1.P1.Final_AFR2", "5 20", "AFR"),  // 7
    LOG_COLUMN(O2Fuel_MultB, "PCM1.P9.O2Fuel_MultB", "0 2", "Multiplier"),  // 8
    LOG_COLUMN(Target_O2, "PCM1.P5.Target_O2", "0 2", "EQ"),  // 9
    LOG_COLUMN(Spark_Advance_Log, "PCM1.P1.Spark_Advance_Log", "-20 50", "DegBTDC"),  // 10
    LOG_COLUMN(Primary_Injector_Duty, "PCM1.P2.Primary_Injector_Duty", "0 100", "%"),  // 11
    LOG_COLUMN(DrivenWheelSpeed, "PCM1.P3.DrivenWheelSpeed", "0 255", "MPH"),  // 12
    LOG_COLUMN(NonDrivenWheelSpeed, "PCM1.P3.NonDrivenWheelSpeed", "0 255", "MPH"),  // 13
    LOG_COLUMN(WasteGate_Duty, "PCM1.P3.WasteGate_Duty", "0 100", "%"),  // 14
    LOG_COLUMN(WasteGate_SetPoint, "PCM1.P3.WasteGate_SetPoint", "0 500", "KPA"),  // 15
    LOG_COLUMN(TimeSinceRun, "PCM1.P4.TimeSinceRun", "0 500", "Sec"),  // 16
    LOG_COLUMN(APP1, "PCM1.P4.APP1", "0 100", "%"),  // 17
    LOG_COLUMN(Current_RPM_Limit, "PCM1.P5.Current_RPM_Limit", "0 10000", "RPM"),  // 18
    LOG_COLUMN(Launch_Time, "PCM1.P9.Launch_Time", "0 20", "Sec"),  // 19
    LOG_COLUMN(Delta_TPS, "PCM1.P9.Delta_TPS", "-20 20", "Delta"),  // 20
    LOG_COLUMN(EthanolContent, "PCM1.P10.Ethanol_Content", "0 100", "%"),  // 21
    LOG_COLUMN(Radiator_Pressure, "PCM1.P11.Radiator_Pressure", "0 150", "KPA"),  // 22
    LOG_COLUMN(BatteryVolts, "PCM1.P19.BatteryVolts", "0 20", "Volts"),  // 23
    LOG_COLUMN(IBoostPosition, "PCM1.P19.IBoostPosition", "0 5", "Stage"),  // 24
    LOG_COLUMN(Coolant_Temp, "PCM1.P19.Coolant_Temp", "0 250", "C"),  // 25
    LOG_COLUMN(Inlet_Air_Temp, "PCM1.P19.Inlet_Air_Temp", "0 250", "C"),  // 26
    LOG_COLUMN(Cam1PhaseRelative, "PCM1.P21.Cam1PhaseRelative", "-10 50", "Degrees"),  // 27
    LOG_COLUMN(VVT1_Setpoint, "PCM1.P21.VVT1_Setpoint", "-10 50", "Degrees"),  // 28
    LOG_COLUMN(Cam2PhaseRelative, "PCM1.P21.Cam2PhaseRelative", "-10 50", "Degrees"),  // 29
    LOG_COLUMN(VVT2_Setpoint, "PCM1.P21.VVT2_Setpoint", "-10 50", "Degrees"),  // 30
    LOG_COLUMN(Y_Axis_Degrees, "PCM1.P126.Y_Axis_Degrees", "0 45", "Degrees"),  // 31
    LOG_COLUMN(X_Axis_Degrees, "PCM1.P126.X_Axis_Degrees", "0 45", "Degrees"),  // 32
    LOG_COLUMN(X_Axis_AccelG, "PCM1.P127.X_Axis_AccelG", "-4 4", "Degrees"),  // 33
    LOG_COLUMN(Y_Axis_AccelG, "PCM1.P127.Y_Axis_AccelG", "-4 4", "Degrees"),  // 34
    LOG_COLUMN(Differential_WheelSpeed, "PCM1.P2.Differential_WheelSpeed", "0 500", "%"),  // 35
    LOG_COLUMN(Differential_WheelSpeed_Allowed, "PCM1.P2.Differential_Wheelspeed_Allowed", "0 500", "MPH"),  // 36
    LOG_COLUMN(Primary_Fuel_Pressure, "PCM1.P2.Primary_Fuel_Pressure", "0 150", "KPA"),  // 37
    LOG_COLUMN(Secondary_Fuel_Pressure, "PCM1.P2.Secondary_FuelPressure", "0 150", "KPA"),  // 38
    LOG_COLUMN(ExhaustBP, "PCM1.P3.Exhaust_BackPressure", "0 75", "KPA"),  // 39
    LOG_COLUMN(TCS_SPark_RTD, "PCM1.P3.TCS_Spark_RTD", "-50 0", "Degrees"),  // 40
    LOG_COLUMN(TPS2, "PCM1.P4.TPS2", "0 100", "%"),  // 41
    LOG_COLUMN(APP2, "PCM1.P4.APP2", "0 100", "%"),  // 42
    LOG_COLUMN(OnIdle, "PCM1.P4.OnIdle", "0 2", "flag"),  // 43
    LOG_COLUMN(Transmission_Pressure, "PCM1.P4.Transmission_Pressure", "0 500", "KPA"),  // 44
    LOG_COLUMN(Stage1_Engaged, "PCM1.P4.Stage1_Engaged", "0 2", "On/Off"),  // 45
    LOG_COLUMN(Stage2_Engaged, "PCM1.P4.Stage2_Engaged", "0 2", "On/Off"),  // 46
    LOG_COLUMN(Stage3_Engaged, "PCM1.P4.Stage3_Engaged", "0 2", "On/Off"),  // 47
    LOG_COLUMN(Stage4_Engaged, "PCM1.P4.Stage4_Engaged", "0 2", "On/Off"),  // 48
    LOG_COLUMN(TractionControlActive, "PCM1.P5.TractionControlActive", "0 2", "flag"),  // 49
    LOG_COLUMN(Drivers_Information_Light, "PCM1.P5.Drivers_Information_Light", "0 2", "On/Off"),  // 50
    LOG_COLUMN(TwoStep_ADC, "PCM1.P5.TwoStep_ADC", "0 1050", "ADC"),  // 51
    LOG_COLUMN(Secondary_Injector_Duty, "PCM1.P5.Secondary_Injector_Duty", "0 100", "%"),  // 52
    LOG_COLUMN(Nitrous_Pressure1, "PCM1.P6.Nitrous_Pressure1", "0 2000", "KPA"),  // 53
    LOG_COLUMN(Nitrous_Pressure2, "PCM1.P6.Nitrous_Pressure2", "0 2000", "KPA"),  // 54
    LOG_COLUMN(Nitrous_Pressure3, "PCM1.P6.Nitrous_Pressure3", "0 2000", "KPA"),  // 55
    LOG_COLUMN(Nitrous_Pressure4, "PCM1.P6.Nitrous_Pressure4", "0 2000", "KPA"),  // 56
    LOG_COLUMN(Knock_CYL1_RTD, "PCM1.P8.Knock_CYL1_RTD", "-20 0", "DegBTDC"),  // 57
    LOG_COLUMN(Knock_CYL2_RTD, "PCM1.P8.Knock_CYL2_RTD", "-20 0", "DegBTDC"),  // 58
    LOG_COLUMN(Knock_CYL3_RTD, "PCM1.P8.Knock_CYL3_RTD", "-20 0", "DegBTDC"),  // 59
    LOG_COLUMN(Knock_CYL4_RTD, "PCM1.P8.Knock_CYL4_RTD", "-20 0", "DegBTDC"),  // 60
    LOG_COLUMN(Knock_CYL5_RTD, "PCM1.P8.Knock_CYL5_RTD", "-20 0", "DegBTDC"),  // 61
    LOG_COLUMN(Knock_CYL6_RTD, "PCM1.P8.Knock_CYL6_RTD", "-20 0", "DegBTDC"),  // 62
    LOG_COLUMN(Knock_CYL7_RTD, "PCM1.P8.Knock_CYL7_RTD", "-20 0", "DegBTDC"),  // 63
    LOG_COLUMN(Knock_CYL8_RTD, "PCM1.P8.Knock_CYL8_RTD", "-20 0", "DegBTDC"),  // 64
    LOG_COLUMN(EncoderFaultCount, "PCM1.P10.EncoderFaultCount", "0 50", "Num"),  // 65
    LOG_COLUMN(MIL, "PCM1.P10.MIL", "0 2", "On/Off"),  // 66
    LOG_COLUMN(DesiredGear, "PCM1.P10.DesiredGear", "0 10", "Gear"),  // 67
    LOG_COLUMN(ManualMode, "PCM1.P10.ManualMode", "0 2", "On/Off"),  // 68
    LOG_COLUMN(ShifterPosition, "PCM1.P10.ShifterPosition", "0 10", "Gear"),  // 69
    LOG_COLUMN(Calculated_Gear, "PCM1.P10.Calculated_Gear", "0 10", "Num"),  // 70
    LOG_COLUMN(OilTemp, "PCM1.P10.OilTemp", "0 350", "C"),  // 71
    LOG_COLUMN(TransTemp, "PCM1.P10.TransTemp", "0 350", "C"),  // 72
    LOG_COLUMN(RevLimiterActive, "PCM1.P11.RevLimiterActive", "0 2", "On/Off"),  // 73
    LOG_COLUMN(SlipPercent, "PCM1.P11.SlipPercent", "-100 100", "%"),  // 74
    LOG_COLUMN(WasteGatePressure, "PCM1.P11.WasteGatePressure", "0 100", "KPA"),  // 75
    LOG_COLUMN(ExhaustBP2, "PCM1.P11.ExhaustBackPressure2", "0 70", "KPA"),  // 76
    LOG_COLUMN(Oil_Pressure, "PCM1.P11.Oil_Pressure", "0 150", "KPA"),  // 77
    LOG_COLUMN(ETCDutyCycle, "PCM1.P11.ETCDutyCycle", "-100 100", "%"),  // 78
    LOG_COLUMN(ETCIterm, "PCM1.P11.ETCIterm", "-15 15", "Int"),  // 79
    LOG_COLUMN(DriveShaftRPMAllowed, "PCM1.P12.DriveShaftRPMAllowed", "0 10000", "RPM"),  // 80
    LOG_COLUMN(PrimaryCompensatedInjectorFlow, "PCM1.P12.PrimaryCompensatedInjectorFlow", "0 3000", "CC"),  // 81
    LOG_COLUMN(SecondaryCompensatedInjectorFlow, "PCM1.P12.SecondaryCompensatedInjectorFlow", "0 3000", "CC"),  // 82
    LOG_COLUMN(DriveShaft_RPM, "PCM1.P12.DriveShaft_RPM", "0 10000", "RPM"),  // 83
    LOG_COLUMN(EGT2_m, "PCM1.P13.EGT2", "0 2000", "C"),  // 84
    LOG_COLUMN(EGT, "PCM1.P13.EGT", "0 2000", "C"),  // 85
    LOG_COLUMN(Pressure_Ratio, "PCM1.P13.Pressure_Ratio", "0 5", "Ratio"),  // 86
    LOG_COLUMN(MassAirFlow, "PCM1.P13.MassAirFlow", "0 1000", "GM_SEC"),  // 87
    LOG_COLUMN(InectorPW1, "PCM1.P14.InjectorPW1", "0 50000", "MicroS"),  // 88
    LOG_COLUMN(InectorPW2, "PCM1.P14.InjectorPW2", "0 50000", "MicroS"),  // 89
    LOG_COLUMN(InectorPW3, "PCM1.P14.InjectorPW3", "0 50000", "MicroS"),  // 90
    LOG_COLUMN(InectorPW4, "PCM1.P14.InjectorPW4", "0 50000", "MicroS"),  // 91
    LOG_COLUMN(InectorPW5, "PCM1.P15.InjectorPW5", "0 50000", "MicroS"),  // 92
    LOG_COLUMN(InectorPW6, "PCM1.P15.InjectorPW6", "0 50000", "MicroS"),  // 93
    LOG_COLUMN(InectorPW7, "PCM1.P15.InjectorPW7", "0 50000", "MicroS"),  // 94
    LOG_COLUMN(InectorPW8, "PCM1.P15.InjectorPW8", "0 50000", "MicroS"),  // 95
    LOG_COLUMN(InectorPW9, "PCM1.P16.InjectorPW9", "0 50000", "MicroS"),  // 96
    LOG_COLUMN(InectorPW10, "PCM1.P16.InjectorPW10", "0 50000", "MicroS"),  // 97
    LOG_COLUMN(InectorPW11, "PCM1.P16.InjectorPW11", "0 50000", "MicroS"),  // 98
    LOG_COLUMN(InectorPW12, "PCM1.P16.InjectorPW12", "0 50000", "MicroS"),  // 99
    LOG_COLUMN(KnockEnergyCyl1, "PCM1.P17.KnockEnergyCyl1", "0 25000", "Energy"),  // 100
    LOG_COLUMN(KnockEnergyCyl2, "PCM1.P17.KnockEnergyCyl2", "0 25000", "Energy"),  // 101
    LOG_COLUMN(KnockEnergyCyl3, "PCM1.P17.KnockEnergyCyl3", "0 25000", "Energy"),  // 102
    LOG_COLUMN(KnockEnergyCyl4, "PCM1.P17.KnockEnergyCyl4", "0 25000", "Energy"),  // 103
    LOG_COLUMN(KnockEnergyCyl5, "PCM1.P18.KnockEnergyCyl5", "0 25000", "Energy"),  // 104
    LOG_COLUMN(KnockEnergyCyl6, "PCM1.P18.KnockEnergyCyl6", "0 25000", "Energy"),  // 105
    LOG_COLUMN(KnockEnergyCyl7, "PCM1.P18.KnockEnergyCyl7", "0 25000", "Energy"),  // 106
    LOG_COLUMN(KnockEnergyCyl8, "PCM1.P18.KnockEnergyCyl8", "0 25000", "Energy"),  // 107
    LOG_COLUMN(High_Low_Switch, "PCM1.P19.High_Low_Switch", "0 2", "On/Off"),  // 108
    LOG_COLUMN(EncoderState, "PCM1.P19.EncoderState", "0 10", "State"),  // 109
    LOG_COLUMN(TractionControlEnabled, "PCM1.P19.TractionControlEnabled", "0 2", "Enabled"),  // 110
    LOG_COLUMN(Stage1_Armed, "PCM1.P19.Stage1_Armed", "0 2", "On/Off"),  // 111
    LOG_COLUMN(Stage2_Armed, "PCM1.P19.Stage2_Armed", "0 2", "On/Off"),  // 112
    LOG_COLUMN(Stage3_Armed, "PCM1.P19.Stage3_Armed", "0 2", "On/Off"),  // 113
    LOG_COLUMN(Stage4_Armed, "PCM1.P19.Stage4_Armed", "0 2", "On/Off"),  // 114
    LOG_COLUMN(Primary_StoichSetpoint, "PCM1.P19.Primary_Stoich", "0 20", "AFR"),  // 115
    LOG_COLUMN(TCC, "PCM1.P20.TCC", "0 2", "On/Off"),  // 116
    LOG_COLUMN(Engine_HP_Potential, "PCM1.P20.Engine_HP_Potential", "0 1000", "HP"),  // 117
    LOG_COLUMN(EngineTorque, "PCM1.P22.EngineTorque", "0 1000", "FtLbs"),  // 118
    LOG_COLUMN(Fuel_Economy, "PCM1.P20.Fuel_Economy", "0 100", "MPG"),  // 119
    LOG_COLUMN(BrakePressure, "PCM1.P20.BrakePressure", "0 1500", "KPA"),  // 120
    LOG_COLUMN(Target_AFR, "PCM1.P20.Target_AFR", "0 20", "AFR"),  // 121
    LOG_COLUMN(High_CAM_Active, "PCM1.P5.High_CAM_Active", "0 1", "On/Off"),  // 122
    LOG_COLUMN(Knk_Win_Int1, "PCM1.P140.Knk_Win_Int1", "0 4294967295", "int"),  // 123
    LOG_COLUMN(Knk_Win_Int2, "PCM1.P140.Knk_Win_Int2", "0 4294967295", "int"),  // 124
    LOG_COLUMN(Knk_Win_Int3, "PCM1.P141.Knk_Win_Int3", "0 4294967295", "int"),  // 125
    LOG_COLUMN(Knk_Win_Int4, "PCM1.P141.Knk_Win_Int4", "0 4294967295", "int"),  // 126
    LOG_COLUMN(Knk_Win_Int5, "PCM1.P142.Knk_Win_Int5", "0 4294967295", "int"),  // 127
    LOG_COLUMN(Knk_Win_Int6, "PCM1.P142.Knk_Win_Int6", "0 4294967295", "int"),  // 128
    LOG_COLUMN(Knk_Win_Int7, "PCM1.P143.Knk_Win_Int7", "0 4294967295", "int"),  // 129
    LOG_COLUMN(Knk_Win_Int8, "PCM1.P143.Knk_Win_Int8", "0 4294967295", "int"),  // 130
    LOG_COLUMN(Ref_Win_Int1, "PCM1.P144.Ref_Win_Int1", "0 4294967295", "int"),  // 131
    LOG_COLUMN(Ref_Win_Int2, "PCM1.P144.Ref_Win_Int2", "0 4294967295", "int"),  // 132
    LOG_COLUMN(Ref_Win_Int3, "PCM2.P145.Ref_Win_Int3", "0 4294967295", "int"),  // 133
    LOG_COLUMN(Ref_Win_Int4, "PCM1.P145.Ref_Win_Int4", "0 4294967295", "int"),  // 134
    LOG_COLUMN(Ref_Win_Int5, "PCM1.P146.Ref_Win_Int5", "0 4294967295", "int"),  // 135
    LOG_COLUMN(Ref_Win_Int6, "PCM1.P146.Ref_Win_Int6", "0 4294967295", "int"),  // 136
    LOG_COLUMN(Ref_Win_Int7, "PCM1.P147.Ref_Win_Int7", "0 4294967295", "int"),  // 137
    LOG_COLUMN(Ref_Win_Int8, "PCM1.P147.Ref_Win_Int8", "0 4294967295", "int"),  // 138
    LOG_COLUMN(Launch_ControlBeginRPM, "PCM1.P22.Launch_ControlBeginRPM", "0 10000", "RPM"),  // 139
    LOG_COLUMN(Launch_ApproachRTD, "PCM1.P24.Launch_ApproachRTD", "-50 0", "Degrees"),  // 140
    LOG_COLUMN(Fuel_Level2, "PCM1.P25.FuelLevel_2", "0 100", "%"),  // 141
    LOG_COLUMN(Fuel_Level1, "PCM1.P25.FuelLevel_1", "0 100", "%"),  // 142
    LOG_COLUMN(Manifold_Surface_Temp, "PCM1.P25.Manifold_Surface_Temp", "0 300", "C"),  // 143
    LOG_COLUMN(Final_O2_Bank2, "PCM1.P25.Final_O2_Bank2", "0 2", "EQ"),  // 144
    LOG_COLUMN(Final_O2_Bank1, "PCM1.P25.Final_O2_Bank1", "0 2", "EQ"),  // 145
    LOG_COLUMN(EGT1, "PCM1.P148.EGT1_CAN", "0 2000", "C"),  // 146
    LOG_COLUMN(EGT2, "PCM1.P148.EGT2_CAN", "0 2000", "C"),  // 147
    LOG_COLUMN(EGT3, "PCM1.P148.EGT3_CAN", "0 2000", "C"),  // 148
    LOG_COLUMN(EGT4, "PCM1.P148.EGT4_CAN", "0 2000", "C"),  // 149
    LOG_COLUMN(EGT5, "PCM1.P149.EGT5_CAN", "0 2000", "C"),  // 150
    LOG_COLUMN(EGT6, "PCM1.P149.EGT6_CAN", "0 2000", "C"),  // 151
    LOG_COLUMN(EGT7, "PCM1.P149.EGT7_CAN", "0 2000", "C"),  // 152
    LOG_COLUMN(EGT8, "PCM1.P149.EGT8_CAN", "0 2000", "C"),  // 153
    LOG_COLUMN(InletPressure, "PCM1.P22.InletPressure", "0 200", "KPA"),  // 154
    LOG_COLUMN(WasteGateDecreaseDutyCycle, "PCM1.P11.WasteGateDecreaseDutyCycle", "0 100", "%"),  // 155
    LOG_COLUMN(TC_Loss_Rate, "PCM1.P26.TC_Loss_Rate", "-32767 32767", "Sec"),  // 156
    LOG_COLUMN(Y_Accel_ROC, "PCM1.P26.Y_Accel_ROC", "-32767 32767", "Sec"),  // 157
    LOG_COLUMN(Accel_TC_Loss, "PCM1.P26.Accel_TC_Loss", "0 1", "Bool"),  // 158
    LOG_COLUMN(Accelerometer_Rising, "PCM1.P26.Accelerometer_Rising", "0 1", "Bool"),  // 159
    LOG_COLUMN(Accelerometer_Falling, "PCM1.P26.Accelerometer_Falling", "0 1", "Bool"),  // 160
    LOG_COLUMN(TC_AccelRising, "PCM1.P26.TC_AccelRising", "0 1", "Bool"),  // 161
    LOG_COLUMN(EngineBayTemp, "PCM1.P51.EngineBayTemp", "0 150", "C"),  // 162
    LOG_COLUMN(ETC_Request_Final, "PCM1.P26.ETC_Request_Final", "0 100", "%"),  // 163
};
// Adding or removing an entry needs TIMER_AUXRF_COLUMNS changed too. The index tests in
// Timer_aUXrF_ColumnName and Timer_aUXrF_ColumnValue rely on this equality to stay inside the
// table.
static_assert(std::size(kColumns) == TIMER_AUXRF_COLUMNS);

// "2000-01-dd::hh:mm:ss.mmm": the day of a 32-bit uptime is at most 50.
constexpr size_t kStampChars = 24;

// The sum as it stands: 25 for the stamp and line end, 162 separators, 123 x 313 = 38499 for the
// reals, 37 x 8 = 296 for the uint16 columns and 2 x 6 = 12 for the one-byte ones, together 38994.
// The terminator is not counted.
constexpr size_t WidestRow(void)
{
    size_t n = kStampChars + 1;  // and the line end
    for (const LOG_COLUMN_T &c : kColumns)
        n += 1 + c.widest;  // the separator before it
    return n;
}
// A new column, or a member that changes its type, alters the sum and stops the build here until
// the header's constant is brought into line.
static_assert(WidestRow() == TIMER_AUXRF_ROW_CHARS, "the row buffers are sized for the widest row");
// Timer_aUXrF_FormatRow gives the stamp writer TIMER_AUXRF_STAMP_SIZE - 1 = 50 bytes, which hold
// 49 characters and the terminator, so the 24 of a stamp fit.
static_assert(TIMER_AUXRF_STAMP_SIZE - 2 >= kStampChars);

// The row text: the widest row and the terminator, plus the byte that the
// text writers' rule keeps 0.
constexpr size_t kRowSize = TIMER_AUXRF_ROW_CHARS + 2;

// ---- header lines ------------------------------------------------------------------

// Appends texts to a header line of the constant block; counts what would not
// fit, so that a line of the wrong length stops the build.
template <size_t N>
struct HEADER_LINE_T {
    // A reference to the array, not a pointer, keeps its length N in the type, where End can
    // compare against it. The text is stored without a terminator.
    uint8_T (&out)[N];
    // Counts the characters offered, not those stored, so it can pass N.
    size_t n = 0;

    constexpr void Put(const char *text)
    {
        // Storing stops when the array is full but counting goes on. If the count stopped at N as
        // well, a line that is too long would look like an exact fit in End.
        for (; *text != '\0'; ++text, ++n) {
            if (n < N)
                out[n] = static_cast<uint8_T>(*text);
        }
    }
    // Has to be the last call for a line, because it adds the line feed and then judges the final
    // length.
    constexpr void End(void)
    {
        Put("\n");
        // Reaching a throw during constant evaluation is a build error, so no exception can come
        // from here at run time. A short line fails too, as its array would otherwise end in zero
        // bytes.
        if (n != N)
            throw "a header line does not fill its array";
    }
};
// (spelled out: clang 14 deduces no aggregate's template arguments)
template <size_t N>
HEADER_LINE_T(uint8_T (&)[N]) -> HEADER_LINE_T<N>;

// Fills four lines side by side in one pass over kColumns, so that the same field position in
// every line belongs to the same value of a row.
constexpr ConstParam_Torvyn_Kolvar_V5z BuildHeader(void)
{
    // The braces give every byte a value before the lines are written; a constant initialiser may
    // not leave any indeterminate.
    ConstParam_Torvyn_Kolvar_V5z p{};
    HEADER_LINE_T interval{p.Constant2_Value_h};
    // 15 characters, and 16 with the line feed from End, which is the length the array must have.
    interval.Put("Interval (ms),1");
    interval.End();

    HEADER_LINE_T names{p.Constant6_Value_e};
    HEADER_LINE_T ranges{p.Constant6_Value_i};
    HEADER_LINE_T values{p.Constant7_Value_f};
    HEADER_LINE_T units{p.Constant7_Value_i};
    // The first field of a row is the time stamp. Only this line and the units line name it; the
    // names and ranges lines begin with the comma put by the loop, which leaves their first field
    // empty.
    values.Put("DateTime");
    units.Put("seconds");
    bool isFirst = true;
    for (const LOG_COLUMN_T &c : kColumns) {
        names.Put(",");
        names.Put(c.name);
        // The first range follows a bare comma, the others a comma and a blank: ",Range::0 10000"
        // for RPM, then ", Range::0 500" for MAP. These blanks count towards the length End
        // checks, so dropping one stops the build.
        ranges.Put(isFirst ? ",Range::" : ", Range::");
        ranges.Put(c.range);
        values.Put(",Value");
        units.Put(",");
        units.Put(c.unit);
        isFirst = false;
    }
    ranges.Put(" ");  // the last field ends with a blank too
    names.End();
    ranges.End();
    values.End();
    units.End();
    return p;
}

// ---- file-local state ------------------------------------------------------------

char m_stampText[TIMER_AUXRF_STAMP_SIZE];
// 38994 characters, the terminator and one more byte, 38996 in all. Being static, the array starts
// zeroed.
char m_rowText[kRowSize];
// Every call of Timer_aUXrF_FormatRow writes its stamp here, whichever row buffer it was given, so
// two calls must not overlap.
S_String m_stamp = {sizeof m_stampText, m_stampText};
// Written only by way of the task body; other users of Timer_aUXrF_FormatRow bring their own row
// buffer.
S_String m_row = {sizeof m_rowText, m_rowText};

// ---- file-local functions ----------------------------------------------------------

// Appends one formatted field at *n; false, and nothing appended, when it
// does not fit whole (the callers' buffers hold the widest row).
bool AppendField(char *row, size_t size, size_t *n, const char *format, real_T value)
{
    // Without this test size - *n would wrap round to a huge number once *n passed size, and
    // snprintf would be told of room that is not there.
    if (*n >= size)
        return false;
    // snprintf returns the length the whole text would have even when it could write only part of
    // it, which is what makes the fit test below possible.
    const int len = snprintf(row + *n, size - *n, format, value);
    // The test is strict because the terminator needs a byte as well: ",101.00" has 7 characters
    // and fits when 8 bytes are left, but not when 7 are. A negative result, an output error,
    // counts as no fit.
    if (len > 0 && static_cast<size_t>(len) < size - *n) {
        *n += static_cast<size_t>(len);
        return true;
    }
    // Cuts off whatever part of the field snprintf has already written. The index is inside the
    // buffer because *n < size was tested first.
    row[*n] = '\0';
    return false;
}

}  // namespace

// ---- public data ---------------------------------------------------------------------

extern constinit const ConstParam_Torvyn_Kolvar_V5z Torvyn_Kolvar_V5z_ConstP = BuildHeader();

// ---- public functions ----------------------------------------------------------------

void Timer_aUXrF_FormatStamp(uint32_T uptimeMs, char *text, size_t size)
{
    // The factor is 2^38 / 1000 rounded up, and the quotient is exact for every 32-bit uptime. The
    // largest, 4294967295 ms, gives s 4294967, m 71582, h 1193 and d 49, so the stamp reads
    // 2000-01-50::17:02:47.295.
    const uint32_T s = mul_u32_u32_u32_sr38(0x10624DD3U, uptimeMs);  // / 1000
    // 2^37 / 60 rounded up. The next line uses the same factor, since minutes go into hours by 60
    // too.
    const uint32_T m = mul_u32_u32_u32_sr37(0x88888889U, s);         // / 60
    const uint32_T h = mul_u32_u32_u32_sr37(0x88888889U, m);
    // 2^36 / 24 rounded up, hence the helper with the shift of 36.
    const uint32_T d = mul_u32_u32_u32_sr36(0xAAAAAAABU, h);         // / 24
    // s, m, h and d are running totals, so each field takes off the whole of the next larger unit,
    // as in 1193 - 49 x 24 = 17 hours. The month is fixed text: day 32 follows day 31.
    snprintf(text, size, "2000-01-%02u::%02u:%02u:%02u.%03u", d + 1, h - d * 24, m - h * 60, s - m * 60,
             uptimeMs - s * 1000);
}

// Writes the stamp, then the columns in table order, then the line end. The outputs are read one
// after another without a snapshot, so a row shows a single moment only if nothing changes them
// during the call.
size_t Timer_aUXrF_FormatRow(uint32_T uptimeMs, char *row, size_t size)
{
    // Two bytes are the least that hold a line end and a terminator. Below that the buffer is left
    // untouched, without even a terminator.
    if (size < 2)
        return 0;
    Timer_aUXrF_FormatStamp(uptimeMs, m_stamp.string, m_stamp.size - 1);
    // the fields leave room for the line end: a row always ends with it
    const size_t fieldsSize = size - 1;
    const int len = snprintf(row, fieldsSize, "%s", m_stamp.string);
    // A stamp that does not fit whole counts as length 0, so that no part of one stays in the row.
    size_t n = len > 0 && static_cast<size_t>(len) < fieldsSize ? static_cast<size_t>(len) : 0;
    row[n] = '\0';
    const B_T &b = Torvyn_Kolvar_V5z_B;
    // Ends at the first field that does not fit; going on could put a shorter, later value
    // directly behind the last one, under the wrong heading.
    for (const LOG_COLUMN_T &c : kColumns) {
        if (!AppendField(row, fieldsSize, &n, ",%0.2F", c.value(b)))
            break;  // whole fields only, in their columns
    }
    // n is at most fieldsSize - 1 = size - 2 here, because AppendField keeps a byte for its
    // terminator. The line feed replaces that terminator, and the new one lands on the last byte
    // of the buffer at the latest.
    row[n++] = '\n';
    row[n] = '\0';
    // The length includes the line feed but not the terminator.
    return n;
}

// i counts the value columns from 0: 0 is RPM, column 2 of the log, and 161 is ETC_Request_Final,
// column 163. Past the end the result is an empty text, not a null pointer.
const char *Timer_aUXrF_ColumnName(unsigned i)
{
    return i < TIMER_AUXRF_COLUMNS ? kColumns[i].name : "";
}

// Uses the row's own read function but returns the value before it is rounded to two decimals. An
// index past the end gives 0.0, which cannot be told from a reading of zero, so a caller has to
// check i itself.
real_T Timer_aUXrF_ColumnValue(unsigned i)
{
    return i < TIMER_AUXRF_COLUMNS ? kColumns[i].value(Torvyn_Kolvar_V5z_B) : 0.0;
}

// The conditions are tested anew on each run, so clearing one stops the rows from the next run on.
// A row is built in m_row, copied to a local buffer and handed from there to the log's writer.
void Timer_aUXrF(void)
{
    RAMVariables_T &ram = RAMVariables;
    const B_T &b = Torvyn_Kolvar_V5z_B;
    // the log's own state decides whether a file is open, not the flags a
    // calibration tool can write
    if (!ram.LoggingActive || !b.LogicalOperator || !b.Start_Log || !Timer_7Je7r_LogIsOpen())
        return;
    // m_row.size - 1 is 38995, exactly the widest row and its terminator, so no column is dropped
    // and the last byte of m_rowText stays 0.
    Timer_aUXrF_FormatRow(Timer_7Je7r_Now(), m_row.string, m_row.size - 1);

    // Takes 38995 bytes of the calling thread's stack, and more with each column added to the
    // table; the thread's stack size has to allow for it.
    char row[TIMER_AUXRF_ROW_CHARS + 1];
    // The bound keeps the search inside m_rowText even if it held no terminator.
    const size_t len = strnlen(m_row.string, m_row.size);
    // The widest row has 38994 characters and the local buffer 38995 bytes, so a whole row is
    // copied uncut; the limit keeps the last byte for the terminator.
    const size_t copied = len < sizeof row ? len : sizeof row - 1;
    memcpy(row, m_row.string, copied);
    row[copied] = '\0';
    // a full stick loses rows, never a part of one
    Timer_7Je7r_LogRow(row, static_cast<U32>(copied < TIMER_AUXRF_ROW_CHARS ? copied : TIMER_AUXRF_ROW_CHARS));
    // No result of the writer is looked at, so this counts rows handed over, not rows known to be
    // on the stick.
    ram.FrameCnt += 1;
}
