// The engine simulator's model: one generator row per field, one row per
// fault bit that comes and goes, one rate per message.
#include "host/layer/ecu_sim.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Several blink and fault rows below use the same period of 40 s, which pins them to one point of
// the cycle; a change here alone would let them drift away from it.
constexpr double kDriveCycleS = 40.0;  // throttle 5 % -> 95 % -> 5 %
constexpr double kTwoPi = 6.283185307179586;

// The kind decides what a, b and c mean, as worked out in generate. A new kind needs a case there,
// or its fields read 0.
enum GEN_KIND_T : uint8_t {
    GEN_CONST,  // a
    GEN_DRIVE,  // a at the bottom of the drive cycle, b at its top
    GEN_WARM,   // from a towards b with time constant c seconds
    GEN_WAVE,   // slow sine between a and b, period c seconds
    GEN_GEAR,   // 1..6 with the drive cycle
    GEN_BLINK,  // 1 for the first a of every c seconds (a phase of b s), else 0
    GEN_CLOCK,  // a + t seconds
};

// Values are in the field's physical unit; EcuSimRaw applies offset and divisor later. The order
// of the rows is free, because kGeneratorOf finds them by name.
struct GEN_T {
    const char *name;  // the field's member
    GEN_KIND_T kind;
    double a, b, c;
};

// One row per field of the layout tables, by member name.
constexpr GEN_T kGenerators[] = {
    // 0x109
    {"Start_Log", GEN_CONST, 0, 0, 0},  // no data log unless asked for
    {"EthanolContent", GEN_WAVE, 70, 85, 600},
    {"EncoderFaultCount", GEN_CONST, 0, 0, 0},
    {"MIL", GEN_BLINK, 8, 50, 90},
    {"DesiredGear", GEN_GEAR, 0, 0, 0},
    {"ManualMode", GEN_BLINK, 20, 0, 120},
    {"ShifterPosition", GEN_CONST, 4, 0, 0},
    {"Calculated_Gear", GEN_GEAR, 0, 0, 0},
    {"OilTemp", GEN_WARM, 20, 105, 240},
    {"TransTemp", GEN_WARM, 20, 85, 300},
    // 0x151
    {"EngineBayTemp", GEN_WARM, 25, 65, 400},
    // 0x165
    {"TC_Loss_Rate", GEN_WAVE, -20, 20, 13},
    {"Y_Accel_ROC", GEN_WAVE, -2, 2, 7},
    {"Accel_TC_Loss", GEN_BLINK, 1, 3, 17},
    {"Accelerometer_Rising", GEN_BLINK, 5, 0, 20},
    {"Accelerometer_Falling", GEN_BLINK, 5, 10, 20},
    {"TC_AccelRising", GEN_BLINK, 1, 5, 23},
    {"ETC_Request_Final", GEN_DRIVE, 5, 95, 0},
    // 0x148, 0x149 (C)
    {"EGT1", GEN_DRIVE, 350, 850, 0},
    {"EGT2", GEN_DRIVE, 355, 845, 0},
    {"EGT3", GEN_DRIVE, 345, 860, 0},
    {"EGT4", GEN_DRIVE, 352, 852, 0},
    {"EGT5", GEN_DRIVE, 348, 840, 0},
    {"EGT6", GEN_DRIVE, 351, 855, 0},
    {"EGT7", GEN_DRIVE, 346, 848, 0},
    {"EGT8", GEN_DRIVE, 353, 858, 0},
    // 0x147..0x140
    {"Ref_Win_Int1", GEN_WAVE, 800, 1200, 31},
    {"Ref_Win_Int2", GEN_WAVE, 810, 1190, 33},
    {"Ref_Win_Int3", GEN_WAVE, 790, 1210, 35},
    {"Ref_Win_Int4", GEN_WAVE, 805, 1195, 37},
    {"Ref_Win_Int5", GEN_WAVE, 800, 1180, 39},
    {"Ref_Win_Int6", GEN_WAVE, 795, 1205, 41},
    {"Ref_Win_Int7", GEN_WAVE, 815, 1185, 43},
    {"Ref_Win_Int8", GEN_WAVE, 800, 1200, 45},
    {"Knk_Win_Int1", GEN_WAVE, 100, 400, 11},
    {"Knk_Win_Int2", GEN_WAVE, 110, 390, 12},
    {"Knk_Win_Int3", GEN_WAVE, 90, 410, 13},
    {"Knk_Win_Int4", GEN_WAVE, 105, 395, 14},
    {"Knk_Win_Int5", GEN_WAVE, 100, 380, 15},
    {"Knk_Win_Int6", GEN_WAVE, 95, 405, 16},
    {"Knk_Win_Int7", GEN_WAVE, 115, 385, 17},
    {"Knk_Win_Int8", GEN_WAVE, 100, 400, 18},
    // 0x130 (kPa, lambda)
    {"rtb_ExhaustBackPressure2", GEN_DRIVE, 105, 260, 0},
    {"rtb_Lambda2", GEN_WAVE, 0.80, 1.02, 9},
    // 0x127 (g), 0x126 (degrees)
    {"X_Axis_AccelG", GEN_WAVE, -0.8, 0.8, 11},
    {"Y_Axis_AccelG", GEN_WAVE, -0.5, 1.2, 9},
    {"X_Axis_Degrees", GEN_WAVE, -5, 5, 17},
    {"Y_Axis_Degrees", GEN_WAVE, -3, 3, 19},
    // 0x164
    {"Fuel_Level2", GEN_WARM, 95, 10, 3600},
    {"Fuel_Level1", GEN_WARM, 92, 8, 3400},
    {"Manifold_Surface_Temp", GEN_WARM, 20, 70, 300},
    {"Final_O2_Bank2", GEN_WAVE, 0.86, 1.04, 7},
    {"Final_O2_Bank1", GEN_WAVE, 0.85, 1.05, 8},
    // 0x163 (kPa)
    {"Launch_ApproachRTD", GEN_CONST, 0, 0, 0},
    {"Oil_Pressure", GEN_DRIVE, 150, 550, 0},
    {"Radiator_Pressure", GEN_WARM, 0, 110, 300},
    {"WasteGatePressure", GEN_DRIVE, 20, 150, 0},
    // 0x162 (kPa)
    {"Primary_Fuel_Pressure", GEN_WAVE, 380, 420, 21},
    {"Secondary_Fuel_Pressure", GEN_WAVE, 375, 415, 23},
    {"ExhaustBP", GEN_DRIVE, 100, 250, 0},
    {"ExhaustBP2", GEN_DRIVE, 102, 255, 0},
    // 0x161
    {"InletPressure", GEN_DRIVE, 30, 200, 0},
    {"Launch_ControlBeginRPM", GEN_CONST, 4000, 0, 0},
    {"EngineTorque", GEN_DRIVE, 50, 550, 0},
    {"rtb_CruiseSetPoint", GEN_CONST, 0, 0, 0},
    // 0x120 (degrees)
    {"VVT2_Setpoint", GEN_DRIVE, 0, 40, 0},
    {"VVT1_Setpoint", GEN_DRIVE, 0, 42, 0},
    {"Cam2PhaseRelative", GEN_DRIVE, 0, 38, 0},
    {"Cam1PhaseRelative", GEN_DRIVE, 0, 40, 0},
    // 0x119
    {"TCC", GEN_BLINK, 15, 20, 40},
    {"Engine_HP_Potential", GEN_DRIVE, 100, 700, 0},
    {"Fuel_Economy", GEN_WAVE, 10, 30, 60},
    {"BrakePressure", GEN_WAVE, 0, 300, 40},
    {"Target_AFR", GEN_WAVE, 11.5, 14.7, 40},
    // 0x118
    {"Primary_StoichSetpoint", GEN_CONST, 14.7, 0, 0},
    {"BatteryVolts", GEN_WAVE, 13.6, 14.4, 50},
    {"High_Low_Switch", GEN_CONST, 0, 0, 0},
    {"EncoderState", GEN_CONST, 3, 0, 0},
    {"TractionControlEnabled", GEN_CONST, 1, 0, 0},
    {"IBoostPosition", GEN_CONST, 5, 0, 0},
    {"Stage1_Armed", GEN_BLINK, 30, 60, 120},
    {"Stage2_Armed", GEN_CONST, 0, 0, 0},
    {"Stage3_Armed", GEN_CONST, 0, 0, 0},
    {"Stage4_Armed", GEN_CONST, 0, 0, 0},
    {"Coolant_Temp", GEN_WARM, 20, 90, 200},
    {"Inlet_Air_Temp", GEN_WAVE, 25, 45, 80},
    // 0x117, 0x116
    {"KnockEnergyCyl1", GEN_WAVE, 0, 200, 5},
    {"KnockEnergyCyl2", GEN_WAVE, 0, 190, 6},
    {"KnockEnergyCyl3", GEN_WAVE, 0, 210, 7},
    {"KnockEnergyCyl4", GEN_WAVE, 0, 180, 8},
    {"KnockEnergyCyl5", GEN_WAVE, 0, 200, 9},
    {"KnockEnergyCyl6", GEN_WAVE, 0, 195, 10},
    {"KnockEnergyCyl7", GEN_WAVE, 0, 205, 11},
    {"KnockEnergyCyl8", GEN_WAVE, 0, 185, 12},
    // 0x115..0x113 (injector pulse widths)
    {"InectorPW1", GEN_DRIVE, 1500, 12000, 0},
    {"InectorPW2", GEN_DRIVE, 1510, 12050, 0},
    {"InectorPW3", GEN_DRIVE, 1490, 11950, 0},
    {"InectorPW4", GEN_DRIVE, 1505, 12010, 0},
    {"InectorPW5", GEN_DRIVE, 1495, 11990, 0},
    {"InectorPW6", GEN_DRIVE, 1500, 12020, 0},
    {"InectorPW7", GEN_DRIVE, 1515, 11980, 0},
    {"InectorPW8", GEN_DRIVE, 1485, 12030, 0},
    {"InectorPW9", GEN_CONST, 0, 0, 0},  // no secondary injectors
    {"InectorPW10", GEN_CONST, 0, 0, 0},
    {"InectorPW11", GEN_CONST, 0, 0, 0},
    {"InectorPW12", GEN_CONST, 0, 0, 0},
    // 0x112
    {"EGT2_m", GEN_DRIVE, 350, 840, 0},
    {"EGT", GEN_DRIVE, 350, 850, 0},
    {"Pressure_Ratio", GEN_DRIVE, 1.0, 2.5, 0},
    {"MassAirFlow", GEN_DRIVE, 20, 450, 0},
    // 0x111
    {"DriveShaftRPMAllowed", GEN_CONST, 6000, 0, 0},
    {"PrimaryCompensatedInjectorFlow", GEN_CONST, 1000, 0, 0},
    {"SecondaryCompensatedInjectorFlow", GEN_CONST, 1000, 0, 0},
    {"DriveShaft_RPM", GEN_DRIVE, 300, 4000, 0},
    // 0x110 (PSI bytes)
    {"RevLimiterActive", GEN_BLINK, 1, 19.5, 40},
    {"SlipPercent", GEN_WAVE, 0, 10, 13},
    {"rtb_WasteGatePressurePSI", GEN_DRIVE, 3, 22, 0},
    {"rtb_ExhaustBP2PSI", GEN_DRIVE, 1, 20, 0},
    {"rtb_RadiatorPressurePSI", GEN_WARM, 0, 16, 300},
    {"rtb_OilPressurePSI", GEN_DRIVE, 20, 80, 0},
    {"ETCDutyCycle", GEN_DRIVE, -20, 60, 0},
    {"ETCIterm", GEN_WAVE, -10, 10, 7},
    {"WasteGateDecreaseDutyCycle", GEN_DRIVE, 0, 60, 0},
    // 0x108
    {"RPM", GEN_DRIVE, 800, 7000, 0},
    {"Launch_Time", GEN_WAVE, 1, 3, 90},
    {"Delta_TPS", GEN_WAVE, -50, 50, 20},
    {"O2Fuel_MultA", GEN_WAVE, 0.9, 1.1, 15},
    {"O2Fuel_MultB", GEN_WAVE, 0.92, 1.08, 17},
    // 0x107 (degrees of retard, negative)
    {"Knock_CYL1_RTD", GEN_WAVE, -4, 0, 23},
    {"Knock_CYL2_RTD", GEN_WAVE, -3, 0, 29},
    {"Knock_CYL3_RTD", GEN_WAVE, -5, 0, 31},
    {"Knock_CYL4_RTD", GEN_WAVE, -2, 0, 37},
    {"Knock_CYL5_RTD", GEN_WAVE, -4, 0, 41},
    {"Knock_CYL6_RTD", GEN_WAVE, -3, 0, 43},
    {"Knock_CYL7_RTD", GEN_WAVE, -6, 0, 47},
    {"Knock_CYL8_RTD", GEN_WAVE, -2, 0, 53},
    // 0x106 (rpm)
    {"rtb_TurboSpeed1", GEN_DRIVE, 20000, 140000, 0},
    {"rtb_TurboSpeed2", GEN_DRIVE, 21000, 138000, 0},
    // 0x105 (PSI)
    {"Nitrous_Pressure1", GEN_WAVE, 850, 1000, 301},
    {"Nitrous_Pressure2", GEN_WAVE, 840, 990, 307},
    {"Nitrous_Pressure3", GEN_WAVE, 860, 1010, 311},
    {"Nitrous_Pressure4", GEN_WAVE, 845, 995, 313},
    // 0x104
    {"Target_O2", GEN_WAVE, 0.85, 1.0, 30},
    {"High_CAM_Active", GEN_BLINK, 12, 24, 40},
    {"TractionControlActive", GEN_BLINK, 2, 7, 29},
    {"Drivers_Information_Light", GEN_BLINK, 6, 40, 70},
    {"Current_RPM_Limit", GEN_CONST, 7200, 0, 0},
    {"TwoStep_ADC", GEN_WAVE, 0, 1023, 120},
    {"Secondary_Injector_Duty", GEN_DRIVE, 0, 60, 0},
    // 0x103
    {"TimeSinceRun", GEN_CLOCK, 0, 0, 0},
    {"TPS2", GEN_DRIVE, 5, 95, 0},
    {"APP1", GEN_DRIVE, 0, 100, 0},
    {"APP2", GEN_DRIVE, 0, 99, 0},
    {"OnIdle", GEN_BLINK, 2, 39, 40},
    {"Transmission_Pressure", GEN_DRIVE, 500, 1500, 0},
    {"Stage1_Engaged", GEN_CONST, 0, 0, 0},
    {"Stage2_Engaged", GEN_CONST, 0, 0, 0},
    {"Stage3_Engaged", GEN_CONST, 0, 0, 0},
    {"Stage4_Engaged", GEN_CONST, 0, 0, 0},
    // 0x102 (mph)
    {"rtb_ExhaustBP1PSI", GEN_DRIVE, 1, 20, 0},
    {"DrivenWheelSpeed", GEN_DRIVE, 10, 150, 0},
    {"NonDrivenWheelSpeed", GEN_DRIVE, 10, 146, 0},
    {"TCS_SPark_RTD", GEN_WAVE, -5, 0, 29},
    {"WasteGate_Duty", GEN_DRIVE, 0, 80, 0},
    {"WasteGate_SetPoint", GEN_DRIVE, 100, 250, 0},
    // 0x101
    {"Differential_WheelSpeed", GEN_WAVE, -3, 5, 19},
    {"Differential_WheelSpeed_Allowed", GEN_CONST, 8, 0, 0},
    {"TPS_g", GEN_DRIVE, 5, 95, 0},
    {"Primary_Injector_Duty", GEN_DRIVE, 5, 85, 0},
    // 0x125
    {"Spark_Advance_Log", GEN_DRIVE, 35, 15, 0},
    {"Final_AFR1", GEN_WAVE, 11.5, 14.7, 40},
    {"Final_AFR2", GEN_WAVE, 11.6, 14.6, 41},
    {"MAP_p", GEN_DRIVE, 30, 220, 0},
};

// The fault bits that come and go: on for `on` of every `period` seconds,
// from `phase` on; every other bit stays 0.
struct FAULT_GEN_T {
    // Must be spelled as flagName in kRxFaults. The static_assert below covers the field rows
    // only; a name that matches no fault here simply has no effect.
    const char *flag;
    // In seconds: on 3, phase 37, period 40 sets the bit from 37 to 40 s, from 77 to 80 s and so
    // on.
    double on, phase, period;
};

constexpr FAULT_GEN_T kFaultGenerators[] = {
    {"Knock_Control_Active", 6, 20, 40},   // at the top of the drive cycle
    {"Fuel_Cut_Active", 3, 37, 40},        // on the overrun
    {"Rolling_Limiter_Active", 4, 90, 180},
    {"TransmissionTempFault", 12, 150, 300},
    {"O2FailedLeanB", 10, 45, 120},
};

// Rows are needed only for messages that differ from kDefaultHz; EcuSimRateHz takes the first row
// that matches.
struct RATE_T {
    RXMSG_T msg;
    unsigned hz;
};

// Fast values 50 to 100 Hz, temperatures, levels, faults and texts 10 Hz;
// the rest 20 Hz.
constexpr RATE_T kRates[] = {
    {M_108, 100}, {M_101, 50}, {M_102, 50}, {M_103, 50}, {M_104, 50}, {M_107, 50},
    {M_125, 50},  {M_130, 50}, {M_127, 50}, {M_126, 20}, {M_109, 20}, {M_151, 10},
    {M_164, 10},  {M_118, 10}, {M_121, 10}, {M_132, 10}, {M_133, 10}, {M_122, 10},
    {M_123, 10},  {M_124, 10}, {M_105, 10}, {M_111, 10},
};
constexpr unsigned kDefaultHz = 20;

// A constexpr comparison, because strcmp cannot be relied on in a constant expression:
// kGeneratorOf is filled at compile time. EcuSimFaultBit uses it at run time as well.
constexpr bool sameName(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        a++;
        b++;
    }
    // The loop stops at the first difference or at the end of a, so this is true only when both
    // names end together: for "EGT" and "EGT1" it compares the NUL with '1'.
    return *a == *b;
}

// The generator row of each field, by its member name; -1 when none.
constexpr std::array<int, RX_FIELD_COUNT> kGeneratorOf = [] {
    std::array<int, RX_FIELD_COUNT> of{};
    for (size_t f = 0; f < RX_FIELD_COUNT; f++) {
        // Marks a field without a row; everyFieldGenerated looks for it.
        of[f] = -1;
        for (size_t g = 0; g < std::size(kGenerators); g++)
            if (sameName(kRxFields[f].dest.name, kGenerators[g].name))
                of[f] = (int)g;
    }
    return of;
}();

constexpr bool everyFieldGenerated()
{
    for (int g : kGeneratorOf)
        if (g < 0)
            return false;
    // The loop finds a field without a row. The count catches the reverse, a row too many, such as
    // one left behind by a removed field.
    return std::size(kGenerators) == RX_FIELD_COUNT;
}
// EcuSimFieldValue relies on this: it indexes kGenerators without testing for -1.
static_assert(everyFieldGenerated(), "one generator row per field, named as its member");

// 0 at the bottom, 1 at the top of the drive cycle (a triangle).
double drive(double t)
{
    // Expects t of 0 or more, since fmod keeps the sign of its first argument. At 10 s x is 0.25
    // and the result 0.5, at 20 s it is 1, and at 30 s it is 0.5 again on the way down.
    const double x = std::fmod(t, kDriveCycleS) / kDriveCycleS;
    return x < 0.5 ? 2.0 * x : 2.0 * (1.0 - x);
}

// True during the first `on` seconds of each period, counted from phase. An `on` as long as the
// period would never go off.
bool blinking(double t, double on, double phase, double period)
{
    double x = std::fmod(t - phase, period);
    // Before the phase is reached fmod gives a negative rest; adding the period extends the
    // pattern backwards. With on 2, phase 39, period 40 the time 0 gives -39, then 1, which is on:
    // the window from 39 to 41 s also covers the start.
    if (x < 0.0)
        x += period;
    return x < on;
}

// Depends on nothing but the row and t, so the same time gives the same value again and messages
// can be built in whatever order.
double generate(const GEN_T &g, double t)
{
    switch (g.kind) {
    case GEN_CONST:
        return g.a;
    case GEN_DRIVE:
        return g.a + (g.b - g.a) * drive(t);
    case GEN_WARM:
        // Starts at a and covers about 63 % of the way in c seconds: 20 to 105 with c 240 is near
        // 74 after 240 s. It works downwards too, as for the fuel levels.
        return g.b - (g.b - g.a) * std::exp(-t / g.c);
    case GEN_WAVE:
        // Half a cosine swing keeps the value between a and b: it is a at time 0, b at c / 2 and a
        // again at c. BatteryVolts goes from 13.6 to 14.4 in 25 s.
        return g.a + (g.b - g.a) * (0.5 - 0.5 * std::cos(kTwoPi * t / g.c));
    case GEN_GEAR:
        // The factor stays just below 6 so that the very top of the cycle, where drive is 1, gives
        // floor(5.999) + 1 = 6 and not a seventh gear. Halfway up it gives 3.
        return 1.0 + std::floor(drive(t) * 5.999);
    case GEN_BLINK:
        return blinking(t, g.a, g.b, g.c) ? 1.0 : 0.0;
    case GEN_CLOCK:
        return g.a + std::floor(t);
    }
    // Reached only by a kind that has no case above.
    return 0.0;
}

// Writes exactly n bytes. The pointer stops on the NUL, so a shorter text is filled up with zero
// bytes; a longer one is cut, and no terminator is added for it.
void putText(uint8_t *to, const char *text, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        to[i] = (uint8_t)*text;
        if (*text != '\0')
            text++;
    }
}

}  // namespace

// Must run before EcuSimSet and EcuSimStop. Clearing the flags means that each value comes from
// its generator and no message is stopped.
void EcuSimInit(ECU_SIM_T *sim)
{
    memset(sim, 0, sizeof *sim);
}

// Takes "NAME=VALUE" and pins a field or a fault bit to that value. Setting a name again replaces
// the value; a refused text changes nothing in sim.
bool EcuSimSet(ECU_SIM_T *sim, const char *assignment)
{
    // Both sides of the first '=' must be present: "=5" and "RPM=" are refused.
    const char *eq = strchr(assignment, '=');
    if (eq == nullptr || eq == assignment || eq[1] == '\0')
        return false;
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an older error would otherwise
    // be taken for this one.
    errno = 0;
    const double v = strtod(eq + 1, &end);
    // The whole rest must be a number, which refuses "12x". strtod also accepts "inf" and "nan";
    // isfinite keeps them out of the model.
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return false;
    const size_t n = (size_t)(eq - assignment);
    for (size_t f = 0; f < RX_FIELD_COUNT; f++) {
        const char *name = kRxFields[f].dest.name;
        // The name ends at '=' and not at a NUL, hence strncmp. The length test stops a prefix
        // from matching: "EGT=400" must not set EGT1.
        if (strlen(name) == n && strncmp(name, assignment, n) == 0) {
            sim->fieldSet[f] = true;
            sim->fieldValue[f] = v;
            return true;
        }
    }
    // Fields are searched first, so a name found in both tables would set the field.
    for (size_t r = 0; r < RX_FAULT_COUNT; r++) {
        const char *name = kRxFaults[r].flagName;
        if (strlen(name) == n && strncmp(name, assignment, n) == 0) {
            sim->faultSet[r] = true;
            // A fault is one bit: 0 clears it, and a value other than 0 sets it.
            sim->faultValue[r] = v != 0.0;
            return true;
        }
    }
    return false;
}

// Marks one message as silent by its hexadecimal identifier; "108" and "0x108" both work, as
// strtoul accepts the prefix in base 16. No function here starts it again short of EcuSimInit.
bool EcuSimStop(ECU_SIM_T *sim, const char *id)
{
    char *end = nullptr;
    errno = 0;
    const unsigned long v = strtoul(id, &end, 16);
    // end == id means that no digit was read, as with an empty text.
    if (errno != 0 || end == id || *end != '\0')
        return false;
    for (unsigned m = 0; m < RXMSG_COUNT; m++)
        if (kRxMessages[m].id == v) {
            // The row in kRxMessages is the same number that EcuSimFrame uses as its RXMSG_T, so
            // the two orders must agree.
            sim->stopped[m] = true;
            return true;
        }
    return false;
}

// field must be below RX_FIELD_COUNT; it is not checked. A value from EcuSimSet wins and no longer
// moves with t.
double EcuSimFieldValue(const ECU_SIM_T *sim, size_t field, double t)
{
    if (sim->fieldSet[field])
        return sim->fieldValue[field];
    return generate(kGenerators[kGeneratorOf[field]], t);
}

// A bit set by hand wins over its generator; a fault with neither is 0. row must be below
// RX_FAULT_COUNT.
bool EcuSimFaultBit(const ECU_SIM_T *sim, size_t row, double t)
{
    if (sim->faultSet[row])
        return sim->faultValue[row];
    for (const FAULT_GEN_T &g : kFaultGenerators)
        if (sameName(g.flag, kRxFaults[row].flagName))
            return blinking(t, g.on, g.phase, g.period);
    return false;
}

// Turns a physical value into the bits of the field, limited to what the field can show;
// RxFieldInsert then places them in the frame.
uint32_t EcuSimRaw(const RX_FIELD_T &f, double value)
{
    // With offset 0 and divisor 10, a value of 13.6 becomes 136. Rounding matters because a cast
    // would cut off the fraction and turn 135.99 into 135.
    const double x = std::nearbyint((value + f.offset) * f.divisor);
    // NaN would pass both comparisons of the limit below and reach the integer cast, where its
    // result is undefined.
    if (std::isnan(x))
        return 0;
    // an integer member keeps 16 (or 8) bits: stay within what it shows
    unsigned bits = f.length;
    // A longer field that ends up in a 16-bit member is limited to 16 bits: unsigned it stops at
    // 65535 instead of losing its upper bits in the member.
    if (f.dest.kind == RX_TO_B_U16 && bits > 16)
        bits = 16;
    double lo = 0.0, hi = std::ldexp(1.0, (int)bits) - 1.0;
    // For 8 bits the range is -128 to 127 when signed, against 0 to 255 when unsigned.
    if (f.sign == RX_SIGNED) {
        lo = -std::ldexp(1.0, (int)bits - 1);
        hi = std::ldexp(1.0, (int)bits - 1) - 1.0;
    }
    // Limiting comes before the cast, so a value out of range sticks at the end and does not wrap:
    // 300 in 8 unsigned bits is sent as 255, not 44.
    const double c = x < lo ? lo : (x > hi ? hi : x);
    const int64_t n = (int64_t)c;
    // Uses the full length even where bits was cut to 16, so a negative number keeps its sign bits
    // up to the top: -2 is FE in 8 bits and FFFFFFFE in 32. The 64-bit constant keeps the shift
    // defined for a length of 32.
    const uint64_t mask = (1ull << f.length) - 1u;
    return (uint32_t)((uint64_t)n & mask);  // two's complement of its length
}

// Builds the eight data bytes of message m at time t. False means that the message is stopped and
// must not be sent; data is then all zero.
bool EcuSimFrame(const ECU_SIM_T *sim, RXMSG_T m, double t, uint32_t frameCount, uint8_t data[8])
{
    // Clearing comes first because the fault bits are only ever ORed in, and bytes that no field
    // covers have to be 0.
    memset(data, 0, 8);
    if (sim->stopped[m])
        return false;
    // Three messages carry text instead of scaled values, so they are filled here and return
    // before the field and fault tables are used.
    switch (m) {
    case M_122:
        // The text is too long for one frame. Byte 0 says which part follows: an even frameCount
        // sends part 0, an odd one part 1. The count therefore has to go up by one from frame to
        // frame, or a part may never be sent.
        data[0] = (uint8_t)(frameCount & 1u);
        putText(data + 1, data[0] == 0 ? ECU_SIM_FIRMWARE_1 : ECU_SIM_FIRMWARE_2, 7);
        return true;
    case M_124:
        putText(data, ECU_SIM_PART_NUMBER, 8);
        return true;
    case M_123:
        putText(data, ECU_SIM_SERIAL_NUMBER, 8);
        return true;
    default:
        break;
    }
    const RX_RANGE_T fields = kRxFieldRanges[m];
    // Each field goes from override or generator to raw bits and then into data. first and count
    // select this message's rows in kRxFields; a count of 0 skips the loop.
    for (unsigned i = fields.first; i < fields.first + fields.count; i++)
        RxFieldInsert(kRxFields[i], EcuSimRaw(kRxFields[i], EcuSimFieldValue(sim, i, t)), data);
    const RX_RANGE_T rows = kRxFaultRanges[m];
    // Several faults can share a byte, so each bit is ORed in and leaves its neighbours as they
    // are.
    for (unsigned r = rows.first; r < rows.first + rows.count; r++)
        if (EcuSimFaultBit(sim, r, t))
            data[kRxFaults[r].byte] |= (uint8_t)(1u << kRxFaults[r].bit);
    return true;
}

// Frames per second for m, kDefaultHz when kRates has no row for it. The result is never 0 with
// the rates above, so a caller may divide by it to get the period: 50 Hz is 20 ms.
unsigned EcuSimRateHz(RXMSG_T m)
{
    for (const RATE_T &r : kRates)
        if (r.msg == m)
            return r.hz;
    return kDefaultHz;
}
