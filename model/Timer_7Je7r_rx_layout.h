// Wire layouts of the engine control unit's 46 messages as the 5 ms task
// decodes them, one row per message, field, peak hold and fault bit. The
// decoder (Timer_7Je7r_rx.cpp), the engine simulator (unitsim ecu) and the
// tests all read these tables, so encoder and decoder cannot drift apart.
//
// Field notation: bytes 0..7 in wire order, bit 7 the most significant.
// A big-endian field (CAN port 0) is given by its most significant bit
// (byte, bit) and its length; it continues at bit 7 of the next byte:
//   0x109 ethanol content: byte 0 bit 2, 8 bits = bits 0.2..0.0, 1.7..1.3
//   0x103 transmission pressure: byte 5 bit 3, 16 bits = 5.3..7.4
// A little-endian field (the one message of CAN port 1) is given by its
// least significant byte and whole bytes (0x130: bytes 3 and 4).
// A signed field is two's complement of its own length (16 or 8 bits).
// The stored value is raw / divisor - offset (divisor 1, offset 0: raw
// unchanged); an integer destination keeps the raw value's low bits.
//   0x109 bytes 4, 5 = FF F6, signed 16       -> OilTemp -10.0
//   0x127 bytes 0, 1 = 01 90, / 100 - 4       -> X_Axis_AccelG 0.0
//   0x147 bytes 0..3 = 00 01 00 02 into U16   -> Ref_Win_Int7 2
#pragma once

#include <array>
#include <cstddef>

#include "Timer_7Je7r_locals.h"
#include "Torvyn_Kolvar_V5z.h"
#include "can_38652__0002.h"
#include "can_38653__0002.h"
#include "data.h"

// The messages in the order the task reads them.
enum RXMSG_T : uint8_T {
    M_109,  // status, gear, oil and transmission temperatures
    M_151,  // engine-bay temperature
    M_165,  // traction and acceleration
    M_148,  // EGT1-4
    M_149,  // EGT5-8
    M_147,  // knock windows, 0x147 down to 0x140
    M_146,
    M_145,
    M_144,
    M_143,
    M_142,
    M_141,
    M_140,
    M_130,  // CAN port 1: exhaust back pressure 2, lambda 2
    M_133,  // fault bits
    M_132,
    M_121,
    M_127,  // acceleration
    M_126,  // angles
    M_164,
    M_163,
    M_162,
    M_161,
    M_120,
    M_119,
    M_118,
    M_117,
    M_116,
    M_115,
    M_114,
    M_113,
    M_112,
    M_111,
    M_110,
    M_108,
    M_107,
    M_106,
    M_105,
    M_104,
    M_103,
    M_102,
    M_101,
    M_125,
    M_122,  // firmware version halves
    M_124,  // part number
    M_123,  // serial number
    RXMSG_COUNT,
};

enum RX_BUS_T : uint8_T {
    RX_CAN0,  // big-endian fields
    RX_CAN1,  // little-endian fields
};

typedef uint8_T (*RX_READER_T)(uint16_T *age, uint32_T *id, uint8_T *extended, uint8_T *data, uint8_T length);

struct RX_MESSAGE_T {
    uint16_T id;
    RX_BUS_T bus;
    RX_READER_T reader;
    // where the reader's age goes: a run local, or else a block output
    uint16_T TIMER_7JE7R_LOCALS_T::*runAge;
    uint16_T BlockIO_Torvyn_Kolvar_V5z::*blockAge;
};

enum RX_SIGN_T : uint8_T { RX_UNSIGNED, RX_SIGNED };

enum RX_DEST_KIND_T : uint8_T {
    RX_TO_B_REAL,    // real_T block output: the converted value
    RX_TO_B_U16,     // uint16_T block output: the raw value's low 16 bits
    RX_TO_B_U8,      // uint8_T / boolean_T block output: the raw value's low 8 bits
    RX_TO_RUN_REAL,  // real_T run local: the converted value
};

// Where a field's value goes; exactly one pointer is set.
struct RX_DEST_T {
    RX_DEST_KIND_T kind;
    real_T BlockIO_Torvyn_Kolvar_V5z::*bReal;
    uint16_T BlockIO_Torvyn_Kolvar_V5z::*bU16;
    uint8_T BlockIO_Torvyn_Kolvar_V5z::*bU8;
    real_T TIMER_7JE7R_LOCALS_T::*run;
    const char *name;  // the member's name, e.g. "OilTemp"
};

struct RX_FIELD_T {
    RXMSG_T msg;
    uint8_T byte;    // big-endian: byte of the most significant bit; little-endian: lowest byte
    uint8_T bit;     // big-endian: the most significant bit, 7..0
    uint8_T length;  // 1..32 bits
    RX_SIGN_T sign;
    RX_DEST_T dest;
    real_T divisor;
    real_T offset;
};

enum RX_HOLD_KIND_T : uint8_T { RX_MAX, RX_MIN };

// Gates of the gated holds. They read the RAM copies of the previous run,
// except that the 0x125 gate reads MAP_p of this run.
enum RX_GATE_T : uint8_T {
    RX_GATE_NONE,
    RX_GATE_TPS70,          // RAM TPS > 70
    RX_GATE_TPS80,          // RAM TPS > 80
    RX_GATE_TPS90,          // RAM TPS > 90
    RX_GATE_MAP140_TPS70,   // RAM MAP > 140 and RAM TPS > 70
    RX_GATE_MAPP140_TPS70,  // B MAP_p > 140 and RAM TPS > 70
    RX_GATE_RPM1000,        // RAM RPM > 1000.0
    RX_GATE_RUN5S,          // RAM Time_Since_Run > 5.0
};

// A hold's input: a block output or a run local, times factor.
struct RX_INPUT_T {
    real_T BlockIO_Torvyn_Kolvar_V5z::*bReal;
    uint16_T BlockIO_Torvyn_Kolvar_V5z::*bU16;
    real_T TIMER_7JE7R_LOCALS_T::*run;
    real_T factor;
};

// A peak hold, evaluated after the fields of its message:
//   max: candidate = u when u >= state or state is NaN, else state
//   min: the same with u <= state
// A closed gate feeds 0.0 to a maximum; a gated minimum keeps its state.
// The state takes the candidate at the end of the run; the RAM member
// takes it (as a float) in the copy step.
struct RX_HOLD_T {
    RXMSG_T msg;
    RX_HOLD_KIND_T kind;
    RX_INPUT_T input;
    RX_GATE_T gate;
    real_T D_Work_Torvyn_Kolvar_V5z::*state;
    real_T TIMER_7JE7R_LOCALS_T::*candidate;
    real32_T RAMVariables_T::*ram;
};

// A row of the fault table: one bit of 0x121, 0x132 or 0x133, its flag
// (0.0 or 1.0) and its text.
struct RX_FAULT_T {
    RXMSG_T msg;
    uint8_T byte;
    uint8_T bit;
    real_T BlockIO_Torvyn_Kolvar_V5z::*flag;
    string BlockIO_Torvyn_Kolvar_V5z::*textMember;
    const char *text;
    const char *flagName;
};

constexpr RX_DEST_T rxDest(real_T BlockIO_Torvyn_Kolvar_V5z::*m, const char *name)
{
    return {RX_TO_B_REAL, m, nullptr, nullptr, nullptr, name};
}
constexpr RX_DEST_T rxDest(uint16_T BlockIO_Torvyn_Kolvar_V5z::*m, const char *name)
{
    return {RX_TO_B_U16, nullptr, m, nullptr, nullptr, name};
}
constexpr RX_DEST_T rxDest(uint8_T BlockIO_Torvyn_Kolvar_V5z::*m, const char *name)
{
    return {RX_TO_B_U8, nullptr, nullptr, m, nullptr, name};
}
constexpr RX_DEST_T rxDest(real_T TIMER_7JE7R_LOCALS_T::*m, const char *name)
{
    return {RX_TO_RUN_REAL, nullptr, nullptr, nullptr, m, name};
}
constexpr RX_INPUT_T rxInput(real_T BlockIO_Torvyn_Kolvar_V5z::*m, real_T factor = 1.0)
{
    return {m, nullptr, nullptr, factor};
}
constexpr RX_INPUT_T rxInput(uint16_T BlockIO_Torvyn_Kolvar_V5z::*m, real_T factor = 1.0)
{
    return {nullptr, m, nullptr, factor};
}
constexpr RX_INPUT_T rxInput(real_T TIMER_7JE7R_LOCALS_T::*m, real_T factor = 1.0)
{
    return {nullptr, nullptr, m, factor};
}

#define RX_MSG(id, bus, reader, age) {id, bus, reader, age}
#define RX_AGE_RUN(name) &TIMER_7JE7R_LOCALS_T::name, nullptr
#define RX_AGE_B(name) nullptr, &BlockIO_Torvyn_Kolvar_V5z::name

inline constexpr RX_MESSAGE_T kRxMessages[RXMSG_COUNT] = {
    RX_MSG(0x109, RX_CAN0, can_get_1336__0006, RX_AGE_RUN(rtb_Age)),
    RX_MSG(0x151, RX_CAN0, can_get_2473__0004, RX_AGE_RUN(rtb_Age_l)),
    RX_MSG(0x165, RX_CAN0, can_get_2873__0004, RX_AGE_RUN(rtb_Age_a)),
    RX_MSG(0x148, RX_CAN0, can_get_2773__0006, RX_AGE_RUN(rtb_Age_f)),
    RX_MSG(0x149, RX_CAN0, can_get_2847__0006, RX_AGE_RUN(rtb_Age_c)),
    RX_MSG(0x147, RX_CAN0, can_get_1811__0004, RX_AGE_RUN(rtb_Age_e)),
    RX_MSG(0x146, RX_CAN0, can_get_1803__0004, RX_AGE_RUN(rtb_Age_h)),
    RX_MSG(0x145, RX_CAN0, can_get_1795__0004, RX_AGE_RUN(rtb_Age_p)),
    RX_MSG(0x144, RX_CAN0, can_get_1787__0004, RX_AGE_RUN(rtb_Age_k)),
    RX_MSG(0x143, RX_CAN0, can_get_1779__0004, RX_AGE_RUN(rtb_Age_ha)),
    RX_MSG(0x142, RX_CAN0, can_get_1771__0004, RX_AGE_RUN(rtb_Age_pq)),
    RX_MSG(0x141, RX_CAN0, can_get_1763__0004, RX_AGE_RUN(rtb_Age_o)),
    RX_MSG(0x140, RX_CAN0, can_get_1755__0004, RX_AGE_RUN(rtb_Age_n)),
    RX_MSG(0x130, RX_CAN1, can_get_1727__0005, RX_AGE_RUN(rtb_Age_ff)),
    RX_MSG(0x133, RX_CAN0, can_get_942__0004, RX_AGE_RUN(rtb_Age_cz)),
    RX_MSG(0x132, RX_CAN0, can_get_941__0004, RX_AGE_RUN(rtb_Age_lv)),
    RX_MSG(0x121, RX_CAN0, can_get_940__0004, RX_AGE_B(Age)),
    RX_MSG(0x127, RX_CAN0, can_get_1570__0006, RX_AGE_RUN(rtb_Age_m)),
    RX_MSG(0x126, RX_CAN0, can_get_1501__0006, RX_AGE_RUN(rtb_Age_f1)),
    RX_MSG(0x164, RX_CAN0, can_get_2322__0006, RX_AGE_RUN(rtb_Age_lb)),
    RX_MSG(0x163, RX_CAN0, can_get_2228__0006, RX_AGE_RUN(rtb_Age_ez)),
    RX_MSG(0x162, RX_CAN0, can_get_2174__0006, RX_AGE_RUN(rtb_Age_fo)),
    RX_MSG(0x161, RX_CAN0, can_get_2132__0006, RX_AGE_RUN(rtb_Age_ky)),
    RX_MSG(0x120, RX_CAN0, can_get_2070__0006, RX_AGE_RUN(rtb_Age_am)),
    RX_MSG(0x119, RX_CAN0, can_get_2007__0005, RX_AGE_RUN(rtb_Age_d)),
    RX_MSG(0x118, RX_CAN0, can_get_1895__0005, RX_AGE_RUN(rtb_Age_ph)),
    RX_MSG(0x117, RX_CAN0, can_get_1849__0002, RX_AGE_RUN(rtb_Age_k2)),
    RX_MSG(0x116, RX_CAN0, can_get_1839__0002, RX_AGE_RUN(rtb_Age_b)),
    RX_MSG(0x115, RX_CAN0, can_get_1829__0002, RX_AGE_RUN(rtb_Age_hm)),
    RX_MSG(0x114, RX_CAN0, can_get_1819__0002, RX_AGE_RUN(rtb_Age_f2)),
    RX_MSG(0x113, RX_CAN0, can_get_1745__0002, RX_AGE_RUN(rtb_Age_bq)),
    RX_MSG(0x112, RX_CAN0, can_get_1649__0005, RX_AGE_RUN(rtb_Age_d3)),
    RX_MSG(0x111, RX_CAN0, can_get_1443__0004, RX_AGE_RUN(rtb_Age_n0)),
    RX_MSG(0x110, RX_CAN0, can_get_1412__0006, RX_AGE_RUN(rtb_Age_hf)),
    RX_MSG(0x108, RX_CAN0, can_get_2681__0006, RX_AGE_RUN(rtb_Age_bw)),
    RX_MSG(0x107, RX_CAN0, can_get_2601__0006, RX_AGE_RUN(rtb_Age_bh)),
    RX_MSG(0x106, RX_CAN0, can_get_2497__0005, RX_AGE_RUN(rtb_Age_c1)),
    RX_MSG(0x105, RX_CAN0, can_get_2487__0004, RX_AGE_RUN(rtb_Age_cd)),
    RX_MSG(0x104, RX_CAN0, can_get_2445__0004, RX_AGE_B(Age_f)),
    RX_MSG(0x103, RX_CAN0, can_get_2421__0006, RX_AGE_RUN(rtb_Age_ca)),
    RX_MSG(0x102, RX_CAN0, can_get_2385__0006, RX_AGE_RUN(rtb_Age_hfj)),
    RX_MSG(0x101, RX_CAN0, can_get_1959__0005, RX_AGE_RUN(rtb_Age_bd)),
    RX_MSG(0x125, RX_CAN0, can_get_1283__0006, RX_AGE_RUN(rtb_Age_e0)),
    RX_MSG(0x122, RX_CAN0, can_get_1174__0006, RX_AGE_RUN(rtb_Age_lm)),
    RX_MSG(0x124, RX_CAN0, can_get_2704__0004, RX_AGE_RUN(rtb_Age_fu)),
    RX_MSG(0x123, RX_CAN0, can_get_2895__0004, RX_AGE_RUN(rtb_Age_mg)),
};

#define RX_B(member) rxDest(&BlockIO_Torvyn_Kolvar_V5z::member, #member)
#define RX_RUN(member) rxDest(&TIMER_7JE7R_LOCALS_T::member, #member)
// message, byte, bit, length, sign, destination [, divisor [, offset]]
#define RX_FIELD(msg, byte, bit, length, sign, dest, ...) rxField(msg, byte, bit, length, sign, dest, ##__VA_ARGS__)

constexpr RX_FIELD_T rxField(RXMSG_T msg, uint8_T byte, uint8_T bit, uint8_T length, RX_SIGN_T sign, RX_DEST_T dest,
                             real_T divisor = 1.0, real_T offset = 0.0)
{
    return {msg, byte, bit, length, sign, dest, divisor, offset};
}

// Every decoded field, grouped by message in reading order; within a
// message in the order the values are stored.
inline constexpr RX_FIELD_T kRxFields[] = {
    // 0x109
    RX_FIELD(M_109, 0, 7, 1, RX_UNSIGNED, RX_B(Start_Log)),  // logging request
    RX_FIELD(M_109, 0, 2, 8, RX_UNSIGNED, RX_B(EthanolContent)),  // ethanol content
    RX_FIELD(M_109, 1, 2, 8, RX_UNSIGNED, RX_B(EncoderFaultCount)),  // encoder fault count
    RX_FIELD(M_109, 2, 2, 1, RX_UNSIGNED, RX_B(MIL)),  // malfunction indicator
    RX_FIELD(M_109, 2, 1, 3, RX_UNSIGNED, RX_B(DesiredGear)),  // desired gear
    RX_FIELD(M_109, 3, 6, 1, RX_UNSIGNED, RX_B(ManualMode)),  // manual mode
    RX_FIELD(M_109, 3, 5, 3, RX_UNSIGNED, RX_B(ShifterPosition)),  // shifter position
    RX_FIELD(M_109, 3, 2, 3, RX_UNSIGNED, RX_B(Calculated_Gear)),  // calculated gear
    RX_FIELD(M_109, 4, 7, 16, RX_SIGNED, RX_B(OilTemp)),  // oil temperature
    RX_FIELD(M_109, 6, 7, 16, RX_SIGNED, RX_B(TransTemp)),  // transmission temperature
    // 0x151
    RX_FIELD(M_151, 3, 7, 8, RX_UNSIGNED, RX_B(EngineBayTemp)),  // engine-bay temperature
    // 0x165
    RX_FIELD(M_165, 0, 7, 16, RX_SIGNED, RX_B(TC_Loss_Rate)),  // traction-control loss rate
    RX_FIELD(M_165, 2, 7, 16, RX_SIGNED, RX_B(Y_Accel_ROC), 1000.0),  // Y-axis acceleration rate of change
    RX_FIELD(M_165, 4, 7, 1, RX_UNSIGNED, RX_B(Accel_TC_Loss)),  // acceleration traction loss
    RX_FIELD(M_165, 4, 6, 1, RX_UNSIGNED, RX_B(Accelerometer_Rising)),  // accelerometer rising
    RX_FIELD(M_165, 4, 5, 1, RX_UNSIGNED, RX_B(Accelerometer_Falling)),  // accelerometer falling
    RX_FIELD(M_165, 4, 4, 1, RX_UNSIGNED, RX_B(TC_AccelRising)),  // traction control on rising acceleration
    RX_FIELD(M_165, 5, 7, 8, RX_UNSIGNED, RX_B(ETC_Request_Final)),  // final throttle request
    // 0x148
    RX_FIELD(M_148, 6, 7, 16, RX_UNSIGNED, RX_B(EGT4), 10.0),
    RX_FIELD(M_148, 4, 7, 16, RX_UNSIGNED, RX_B(EGT3), 10.0),
    RX_FIELD(M_148, 2, 7, 16, RX_UNSIGNED, RX_B(EGT2), 10.0),
    RX_FIELD(M_148, 0, 7, 16, RX_UNSIGNED, RX_B(EGT1), 10.0),
    // 0x149
    RX_FIELD(M_149, 6, 7, 16, RX_UNSIGNED, RX_B(EGT8), 10.0),
    RX_FIELD(M_149, 4, 7, 16, RX_UNSIGNED, RX_B(EGT7), 10.0),
    RX_FIELD(M_149, 2, 7, 16, RX_UNSIGNED, RX_B(EGT6), 10.0),
    RX_FIELD(M_149, 0, 7, 16, RX_UNSIGNED, RX_B(EGT5), 10.0),
    // 0x147
    RX_FIELD(M_147, 0, 7, 32, RX_UNSIGNED, RX_B(Ref_Win_Int7)),  // low 16 bits kept
    RX_FIELD(M_147, 4, 7, 32, RX_UNSIGNED, RX_B(Ref_Win_Int8)),
    // 0x146
    RX_FIELD(M_146, 0, 7, 32, RX_UNSIGNED, RX_B(Ref_Win_Int5)),  // low 16 bits kept
    RX_FIELD(M_146, 4, 7, 32, RX_UNSIGNED, RX_B(Ref_Win_Int6)),
    // 0x145
    RX_FIELD(M_145, 0, 7, 32, RX_UNSIGNED, RX_B(Ref_Win_Int3)),  // low 16 bits kept
    RX_FIELD(M_145, 4, 7, 32, RX_UNSIGNED, RX_B(Ref_Win_Int4)),
    // 0x144
    RX_FIELD(M_144, 0, 7, 32, RX_UNSIGNED, RX_B(Ref_Win_Int1)),  // low 16 bits kept
    RX_FIELD(M_144, 4, 7, 32, RX_UNSIGNED, RX_B(Ref_Win_Int2)),
    // 0x143
    RX_FIELD(M_143, 0, 7, 32, RX_UNSIGNED, RX_B(Knk_Win_Int7)),  // low 16 bits kept
    RX_FIELD(M_143, 4, 7, 32, RX_UNSIGNED, RX_B(Knk_Win_Int8)),
    // 0x142
    RX_FIELD(M_142, 0, 7, 32, RX_UNSIGNED, RX_B(Knk_Win_Int5)),  // low 16 bits kept
    RX_FIELD(M_142, 4, 7, 32, RX_UNSIGNED, RX_B(Knk_Win_Int6)),
    // 0x141
    RX_FIELD(M_141, 0, 7, 32, RX_UNSIGNED, RX_B(Knk_Win_Int3)),  // low 16 bits kept
    RX_FIELD(M_141, 4, 7, 32, RX_UNSIGNED, RX_B(Knk_Win_Int4)),
    // 0x140
    RX_FIELD(M_140, 0, 7, 32, RX_UNSIGNED, RX_B(Knk_Win_Int1)),  // low 16 bits kept
    RX_FIELD(M_140, 4, 7, 32, RX_UNSIGNED, RX_B(Knk_Win_Int2)),
    // 0x130
    RX_FIELD(M_130, 3, 7, 16, RX_UNSIGNED, RX_RUN(rtb_ExhaustBackPressure2), 42.6657564638621),  // bytes 3 (low), 4
    RX_FIELD(M_130, 5, 7, 16, RX_UNSIGNED, RX_RUN(rtb_Lambda2), 4098.360655737705),  // bytes 5 (low), 6
    // 0x127
    RX_FIELD(M_127, 0, 7, 16, RX_UNSIGNED, RX_B(X_Axis_AccelG), 100.0, 4.0),  // X-axis acceleration
    RX_FIELD(M_127, 2, 7, 16, RX_UNSIGNED, RX_B(Y_Axis_AccelG), 100.0, 4.0),  // Y-axis acceleration
    // 0x126
    RX_FIELD(M_126, 0, 7, 16, RX_UNSIGNED, RX_B(X_Axis_Degrees), 500.0, 64.0),  // X-axis angle
    RX_FIELD(M_126, 2, 7, 16, RX_UNSIGNED, RX_B(Y_Axis_Degrees), 500.0, 64.0),  // Y-axis angle
    // 0x164
    RX_FIELD(M_164, 0, 7, 8, RX_UNSIGNED, RX_B(Fuel_Level2)),  // fuel level 2
    RX_FIELD(M_164, 1, 7, 8, RX_UNSIGNED, RX_B(Fuel_Level1)),  // fuel level 1
    RX_FIELD(M_164, 2, 7, 16, RX_SIGNED, RX_B(Manifold_Surface_Temp)),  // manifold surface temperature
    RX_FIELD(M_164, 4, 7, 16, RX_UNSIGNED, RX_B(Final_O2_Bank2), 100.0),  // final O2 bank 2
    RX_FIELD(M_164, 6, 7, 16, RX_UNSIGNED, RX_B(Final_O2_Bank1), 100.0),  // final O2 bank 1
    // 0x163
    RX_FIELD(M_163, 1, 7, 8, RX_UNSIGNED, RX_B(Launch_ApproachRTD)),  // launch approach retard
    RX_FIELD(M_163, 2, 7, 16, RX_UNSIGNED, RX_B(Oil_Pressure)),  // oil pressure
    RX_FIELD(M_163, 4, 7, 16, RX_UNSIGNED, RX_B(Radiator_Pressure)),  // radiator pressure
    RX_FIELD(M_163, 6, 7, 16, RX_UNSIGNED, RX_B(WasteGatePressure)),  // wastegate pressure
    // 0x162
    RX_FIELD(M_162, 0, 7, 16, RX_UNSIGNED, RX_B(Primary_Fuel_Pressure)),  // primary fuel pressure
    RX_FIELD(M_162, 2, 7, 16, RX_UNSIGNED, RX_B(Secondary_Fuel_Pressure)),  // secondary fuel pressure
    RX_FIELD(M_162, 4, 7, 16, RX_UNSIGNED, RX_B(ExhaustBP)),  // exhaust back pressure 1
    RX_FIELD(M_162, 6, 7, 16, RX_UNSIGNED, RX_B(ExhaustBP2)),  // exhaust back pressure 2
    // 0x161
    RX_FIELD(M_161, 0, 7, 16, RX_UNSIGNED, RX_B(InletPressure)),  // inlet pressure
    RX_FIELD(M_161, 2, 7, 16, RX_UNSIGNED, RX_B(Launch_ControlBeginRPM)),  // launch control begin RPM
    RX_FIELD(M_161, 4, 7, 16, RX_UNSIGNED, RX_B(EngineTorque)),  // engine torque
    RX_FIELD(M_161, 6, 7, 16, RX_UNSIGNED, RX_RUN(rtb_CruiseSetPoint)),  // cruise set point
    // 0x120
    RX_FIELD(M_120, 0, 7, 16, RX_SIGNED, RX_B(VVT2_Setpoint)),  // VVT 2 set point
    RX_FIELD(M_120, 2, 7, 16, RX_SIGNED, RX_B(VVT1_Setpoint)),  // VVT 1 set point
    RX_FIELD(M_120, 4, 7, 16, RX_SIGNED, RX_B(Cam2PhaseRelative)),  // cam 2 phase
    RX_FIELD(M_120, 6, 7, 16, RX_SIGNED, RX_B(Cam1PhaseRelative)),  // cam 1 phase
    // 0x119
    RX_FIELD(M_119, 0, 0, 1, RX_UNSIGNED, RX_B(TCC)),  // torque-converter clutch
    RX_FIELD(M_119, 1, 7, 16, RX_UNSIGNED, RX_B(Engine_HP_Potential)),  // engine horsepower potential
    RX_FIELD(M_119, 3, 7, 8, RX_UNSIGNED, RX_B(Fuel_Economy)),  // fuel economy
    RX_FIELD(M_119, 4, 7, 16, RX_UNSIGNED, RX_B(BrakePressure)),  // brake pressure
    RX_FIELD(M_119, 6, 7, 16, RX_UNSIGNED, RX_B(Target_AFR), 100.0),  // target air-fuel ratio
    // 0x118
    RX_FIELD(M_118, 0, 7, 16, RX_UNSIGNED, RX_B(Primary_StoichSetpoint), 100.0),  // primary stoichiometric set point
    RX_FIELD(M_118, 2, 7, 16, RX_UNSIGNED, RX_B(BatteryVolts), 100.0),  // battery voltage
    RX_FIELD(M_118, 4, 7, 1, RX_UNSIGNED, RX_B(High_Low_Switch)),  // high/low octane switch
    RX_FIELD(M_118, 4, 6, 5, RX_UNSIGNED, RX_B(EncoderState)),  // encoder state
    RX_FIELD(M_118, 4, 1, 1, RX_UNSIGNED, RX_B(TractionControlEnabled)),  // traction control enabled
    RX_FIELD(M_118, 4, 0, 5, RX_UNSIGNED, RX_B(IBoostPosition)),  // IBoost position
    RX_FIELD(M_118, 5, 3, 1, RX_UNSIGNED, RX_B(Stage1_Armed)),  // stage 1 armed
    RX_FIELD(M_118, 5, 2, 1, RX_UNSIGNED, RX_B(Stage2_Armed)),  // stage 2 armed
    RX_FIELD(M_118, 5, 1, 1, RX_UNSIGNED, RX_B(Stage3_Armed)),  // stage 3 armed
    RX_FIELD(M_118, 5, 0, 1, RX_UNSIGNED, RX_B(Stage4_Armed)),  // stage 4 armed
    RX_FIELD(M_118, 6, 7, 8, RX_UNSIGNED, RX_B(Coolant_Temp)),  // coolant temperature
    RX_FIELD(M_118, 7, 7, 8, RX_UNSIGNED, RX_B(Inlet_Air_Temp)),  // inlet air temperature
    // 0x117
    RX_FIELD(M_117, 0, 7, 16, RX_UNSIGNED, RX_B(KnockEnergyCyl5)),
    RX_FIELD(M_117, 2, 7, 16, RX_UNSIGNED, RX_B(KnockEnergyCyl6)),
    RX_FIELD(M_117, 4, 7, 16, RX_UNSIGNED, RX_B(KnockEnergyCyl7)),
    RX_FIELD(M_117, 6, 7, 16, RX_UNSIGNED, RX_B(KnockEnergyCyl8)),
    // 0x116
    RX_FIELD(M_116, 0, 7, 16, RX_UNSIGNED, RX_B(KnockEnergyCyl1)),
    RX_FIELD(M_116, 2, 7, 16, RX_UNSIGNED, RX_B(KnockEnergyCyl2)),
    RX_FIELD(M_116, 4, 7, 16, RX_UNSIGNED, RX_B(KnockEnergyCyl3)),
    RX_FIELD(M_116, 6, 7, 16, RX_UNSIGNED, RX_B(KnockEnergyCyl4)),
    // 0x115
    RX_FIELD(M_115, 0, 7, 16, RX_UNSIGNED, RX_B(InectorPW9)),
    RX_FIELD(M_115, 2, 7, 16, RX_UNSIGNED, RX_B(InectorPW10)),
    RX_FIELD(M_115, 4, 7, 16, RX_UNSIGNED, RX_B(InectorPW11)),
    RX_FIELD(M_115, 6, 7, 16, RX_UNSIGNED, RX_B(InectorPW12)),
    // 0x114
    RX_FIELD(M_114, 0, 7, 16, RX_UNSIGNED, RX_B(InectorPW5)),
    RX_FIELD(M_114, 2, 7, 16, RX_UNSIGNED, RX_B(InectorPW6)),
    RX_FIELD(M_114, 4, 7, 16, RX_UNSIGNED, RX_B(InectorPW7)),
    RX_FIELD(M_114, 6, 7, 16, RX_UNSIGNED, RX_B(InectorPW8)),
    // 0x113
    RX_FIELD(M_113, 0, 7, 16, RX_UNSIGNED, RX_B(InectorPW1)),
    RX_FIELD(M_113, 2, 7, 16, RX_UNSIGNED, RX_B(InectorPW2)),
    RX_FIELD(M_113, 4, 7, 16, RX_UNSIGNED, RX_B(InectorPW3)),
    RX_FIELD(M_113, 6, 7, 16, RX_UNSIGNED, RX_B(InectorPW4)),
    // 0x112
    RX_FIELD(M_112, 0, 7, 16, RX_UNSIGNED, RX_B(EGT2_m)),  // EGT 2
    RX_FIELD(M_112, 2, 7, 16, RX_UNSIGNED, RX_B(EGT)),  // EGT
    RX_FIELD(M_112, 4, 7, 16, RX_UNSIGNED, RX_B(Pressure_Ratio), 100.0),  // pressure ratio
    RX_FIELD(M_112, 6, 7, 16, RX_UNSIGNED, RX_B(MassAirFlow)),  // mass air flow
    // 0x111
    RX_FIELD(M_111, 0, 7, 16, RX_UNSIGNED, RX_B(DriveShaftRPMAllowed)),  // drive-shaft RPM allowed
    RX_FIELD(M_111, 2, 7, 16, RX_UNSIGNED, RX_B(PrimaryCompensatedInjectorFlow)),  // primary compensated injector flow
    RX_FIELD(M_111, 4, 7, 16, RX_UNSIGNED, RX_B(SecondaryCompensatedInjectorFlow)),  // secondary compensated injector flow
    RX_FIELD(M_111, 6, 7, 16, RX_UNSIGNED, RX_B(DriveShaft_RPM)),  // drive-shaft RPM
    // 0x110
    RX_FIELD(M_110, 0, 7, 1, RX_UNSIGNED, RX_B(RevLimiterActive)),  // rev limiter active
    RX_FIELD(M_110, 0, 6, 7, RX_UNSIGNED, RX_B(SlipPercent)),  // slip percent
    RX_FIELD(M_110, 1, 7, 8, RX_UNSIGNED, RX_RUN(rtb_WasteGatePressurePSI)),  // wastegate pressure (PSI)
    RX_FIELD(M_110, 2, 7, 8, RX_UNSIGNED, RX_RUN(rtb_ExhaustBP2PSI)),  // exhaust back pressure 2 (PSI)
    RX_FIELD(M_110, 3, 7, 8, RX_UNSIGNED, RX_RUN(rtb_RadiatorPressurePSI)),  // radiator pressure (PSI)
    RX_FIELD(M_110, 4, 7, 8, RX_UNSIGNED, RX_RUN(rtb_OilPressurePSI)),  // oil pressure (PSI)
    RX_FIELD(M_110, 5, 7, 8, RX_SIGNED, RX_B(ETCDutyCycle)),  // throttle duty cycle
    RX_FIELD(M_110, 6, 7, 8, RX_SIGNED, RX_B(ETCIterm)),  // throttle integral term
    RX_FIELD(M_110, 7, 7, 8, RX_UNSIGNED, RX_B(WasteGateDecreaseDutyCycle)),  // wastegate decrease duty cycle
    // 0x108
    RX_FIELD(M_108, 0, 7, 16, RX_UNSIGNED, RX_B(RPM)),  // engine speed
    RX_FIELD(M_108, 2, 7, 16, RX_UNSIGNED, RX_B(Launch_Time), 100.0),  // launch time
    RX_FIELD(M_108, 4, 7, 16, RX_SIGNED, RX_B(Delta_TPS), 100.0),  // throttle change
    RX_FIELD(M_108, 6, 7, 8, RX_UNSIGNED, RX_B(O2Fuel_MultA), 100.0),  // O2 fuel multiplier A
    RX_FIELD(M_108, 7, 7, 8, RX_UNSIGNED, RX_B(O2Fuel_MultB), 100.0),  // O2 fuel multiplier B
    // 0x107
    RX_FIELD(M_107, 0, 7, 8, RX_SIGNED, RX_B(Knock_CYL1_RTD)),  // knock retard, cylinder 1
    RX_FIELD(M_107, 1, 7, 8, RX_SIGNED, RX_B(Knock_CYL2_RTD)),  // knock retard, cylinder 2
    RX_FIELD(M_107, 2, 7, 8, RX_SIGNED, RX_B(Knock_CYL3_RTD)),  // knock retard, cylinder 3
    RX_FIELD(M_107, 3, 7, 8, RX_SIGNED, RX_B(Knock_CYL4_RTD)),  // knock retard, cylinder 4
    RX_FIELD(M_107, 4, 7, 8, RX_SIGNED, RX_B(Knock_CYL5_RTD)),  // knock retard, cylinder 5
    RX_FIELD(M_107, 5, 7, 8, RX_SIGNED, RX_B(Knock_CYL6_RTD)),  // knock retard, cylinder 6
    RX_FIELD(M_107, 6, 7, 8, RX_SIGNED, RX_B(Knock_CYL7_RTD)),  // knock retard, cylinder 7
    RX_FIELD(M_107, 7, 7, 8, RX_SIGNED, RX_B(Knock_CYL8_RTD)),  // knock retard, cylinder 8
    // 0x106
    RX_FIELD(M_106, 0, 7, 32, RX_UNSIGNED, RX_RUN(rtb_TurboSpeed1)),  // turbo speed 1
    RX_FIELD(M_106, 4, 7, 32, RX_UNSIGNED, RX_RUN(rtb_TurboSpeed2)),  // turbo speed 2
    // 0x105
    RX_FIELD(M_105, 0, 7, 16, RX_UNSIGNED, RX_B(Nitrous_Pressure1)),  // nitrous pressure 1
    RX_FIELD(M_105, 2, 7, 16, RX_UNSIGNED, RX_B(Nitrous_Pressure2)),  // nitrous pressure 2
    RX_FIELD(M_105, 4, 7, 16, RX_UNSIGNED, RX_B(Nitrous_Pressure3)),  // nitrous pressure 3
    RX_FIELD(M_105, 6, 7, 16, RX_UNSIGNED, RX_B(Nitrous_Pressure4)),  // nitrous pressure 4
    // 0x104
    RX_FIELD(M_104, 0, 7, 16, RX_UNSIGNED, RX_B(Target_O2), 100.0),  // target O2
    RX_FIELD(M_104, 2, 2, 1, RX_UNSIGNED, RX_B(High_CAM_Active)),  // high cam active
    RX_FIELD(M_104, 2, 1, 1, RX_UNSIGNED, RX_B(TractionControlActive)),  // traction control active
    RX_FIELD(M_104, 2, 0, 1, RX_UNSIGNED, RX_B(Drivers_Information_Light)),  // driver's information light
    RX_FIELD(M_104, 3, 7, 16, RX_UNSIGNED, RX_B(Current_RPM_Limit)),  // current RPM limit
    RX_FIELD(M_104, 5, 7, 16, RX_UNSIGNED, RX_B(TwoStep_ADC)),  // two-step ADC
    RX_FIELD(M_104, 7, 7, 8, RX_UNSIGNED, RX_B(Secondary_Injector_Duty)),  // secondary injector duty
    // 0x103
    RX_FIELD(M_103, 0, 7, 16, RX_UNSIGNED, RX_B(TimeSinceRun)),  // time since run
    RX_FIELD(M_103, 2, 7, 8, RX_UNSIGNED, RX_B(TPS2)),  // throttle position 2
    RX_FIELD(M_103, 3, 7, 8, RX_UNSIGNED, RX_B(APP1)),  // accelerator pedal 1
    RX_FIELD(M_103, 4, 7, 8, RX_UNSIGNED, RX_B(APP2)),  // accelerator pedal 2
    RX_FIELD(M_103, 5, 7, 4, RX_UNSIGNED, RX_B(OnIdle)),  // on idle
    RX_FIELD(M_103, 5, 3, 16, RX_UNSIGNED, RX_B(Transmission_Pressure)),  // transmission pressure
    RX_FIELD(M_103, 7, 3, 1, RX_UNSIGNED, RX_B(Stage1_Engaged)),  // stage 1 engaged
    RX_FIELD(M_103, 7, 2, 1, RX_UNSIGNED, RX_B(Stage2_Engaged)),  // stage 2 engaged
    RX_FIELD(M_103, 7, 1, 1, RX_UNSIGNED, RX_B(Stage3_Engaged)),  // stage 3 engaged
    RX_FIELD(M_103, 7, 0, 1, RX_UNSIGNED, RX_B(Stage4_Engaged)),  // stage 4 engaged
    // 0x102
    RX_FIELD(M_102, 0, 7, 8, RX_UNSIGNED, RX_RUN(rtb_ExhaustBP1PSI)),  // exhaust back pressure 1 (PSI)
    RX_FIELD(M_102, 2, 7, 8, RX_UNSIGNED, RX_B(DrivenWheelSpeed)),  // driven wheel speed
    RX_FIELD(M_102, 3, 7, 8, RX_UNSIGNED, RX_B(NonDrivenWheelSpeed)),  // non-driven wheel speed
    RX_FIELD(M_102, 4, 7, 8, RX_SIGNED, RX_B(TCS_SPark_RTD)),  // traction-control spark retard
    RX_FIELD(M_102, 5, 7, 8, RX_UNSIGNED, RX_B(WasteGate_Duty)),  // wastegate duty
    RX_FIELD(M_102, 6, 7, 16, RX_UNSIGNED, RX_B(WasteGate_SetPoint)),  // wastegate set point
    // 0x101
    RX_FIELD(M_101, 0, 7, 16, RX_SIGNED, RX_B(Differential_WheelSpeed)),  // differential wheel speed
    RX_FIELD(M_101, 2, 7, 16, RX_UNSIGNED, RX_B(Differential_WheelSpeed_Allowed)),  // differential wheel speed allowed
    RX_FIELD(M_101, 6, 7, 8, RX_UNSIGNED, RX_B(TPS_g)),  // throttle position
    RX_FIELD(M_101, 7, 7, 8, RX_UNSIGNED, RX_B(Primary_Injector_Duty)),  // primary injector duty
    // 0x125
    RX_FIELD(M_125, 0, 7, 16, RX_SIGNED, RX_B(Spark_Advance_Log), 100.0),  // spark advance
    RX_FIELD(M_125, 2, 7, 16, RX_UNSIGNED, RX_B(Final_AFR1), 100.0),  // final air-fuel ratio 1
    RX_FIELD(M_125, 4, 7, 16, RX_UNSIGNED, RX_B(Final_AFR2), 100.0),  // final air-fuel ratio 2
    RX_FIELD(M_125, 6, 7, 16, RX_UNSIGNED, RX_B(MAP_p)),  // manifold absolute pressure
};

#define RX_IN_B(member) rxInput(&BlockIO_Torvyn_Kolvar_V5z::member)
#define RX_IN_RUN(member) rxInput(&TIMER_7JE7R_LOCALS_T::member)
#define RX_IN_RUN_X(member, factor) rxInput(&TIMER_7JE7R_LOCALS_T::member, factor)
#define RX_HOLD(msg, kind, input, gate, state, candidate, ram)                                         \
    RX_HOLD_T{msg, kind, input, gate, &D_Work_Torvyn_Kolvar_V5z::state, &TIMER_7JE7R_LOCALS_T::candidate, \
              &RAMVariables_T::ram}

// The 65 peak holds, grouped by message in reading order; within a
// message in the order they are evaluated.
inline constexpr RX_HOLD_T kRxHolds[] = {
    // 0x151
    RX_HOLD(M_151, RX_MAX, RX_IN_B(EngineBayTemp), RX_GATE_NONE, UnitDelay_DSTATE, rtb_MinMax_n, BayTemp_Max),
    // 0x148
    RX_HOLD(M_148, RX_MAX, RX_IN_B(EGT1), RX_GATE_NONE, UnitDelay_DSTATE_l, rtb_MinMax_c, EGT1CAN_Max),
    RX_HOLD(M_148, RX_MAX, RX_IN_B(EGT2), RX_GATE_NONE, UnitDelay_DSTATE_b, rtb_MinMax_a, EGT2CAN_Max),
    RX_HOLD(M_148, RX_MAX, RX_IN_B(EGT3), RX_GATE_NONE, UnitDelay_DSTATE_ll, rtb_MinMax_g, EGT3CAN_Max),
    RX_HOLD(M_148, RX_MAX, RX_IN_B(EGT4), RX_GATE_NONE, UnitDelay_DSTATE_k, rtb_MinMax_j, EGT4CAN_Max),
    // 0x149
    RX_HOLD(M_149, RX_MAX, RX_IN_B(EGT5), RX_GATE_NONE, UnitDelay_DSTATE_h, rtb_MinMax_l, EGT5CAN_Max),
    RX_HOLD(M_149, RX_MAX, RX_IN_B(EGT6), RX_GATE_NONE, UnitDelay_DSTATE_i, rtb_MinMax_h, EGT6CAN_Max),
    RX_HOLD(M_149, RX_MAX, RX_IN_B(EGT7), RX_GATE_NONE, UnitDelay_DSTATE_e, rtb_MinMax_e, EGT7CAN_Max),
    RX_HOLD(M_149, RX_MAX, RX_IN_B(EGT8), RX_GATE_NONE, UnitDelay_DSTATE_m, rtb_MinMax_cz, EGT8CAN_Max),
    // 0x130
    RX_HOLD(M_130, RX_MAX, RX_IN_RUN(rtb_ExhaustBackPressure2), RX_GATE_TPS70, UnitDelay_DSTATE_g, rtb_MinMax_ny, O2SensorTemp2_Max),
    RX_HOLD(M_130, RX_MAX, RX_IN_RUN_X(rtb_Lambda2, 14.6), RX_GATE_TPS70, UnitDelay_DSTATE_el, rtb_MinMax_pb, AFRGas2_Max),
    // 0x127
RX_HOLD(M_127, RX_MIN, RX_IN_B(Y_Axis_AccelG), RX_GATE_NONE, UnitDelay1_DSTATE, rtb_MinMax1_is, Decel_Max),
    RX_HOLD(M_127, RX_MAX, RX_IN_B(Y_Axis_AccelG), RX_GATE_NONE, UnitDelay_DSTATE_ey, rtb_MinMax_m, Accel_Max),
    RX_HOLD(M_127, RX_MIN, RX_IN_B(X_Axis_AccelG), RX_GATE_NONE, UnitDelay1_DSTATE_d, rtb_MinMax1_pa, Left_Max),
    RX_HOLD(M_127, RX_MAX, RX_IN_B(X_Axis_AccelG), RX_GATE_NONE, UnitDelay_DSTATE_g5, rtb_MinMax_cv, Right_Max),
    // 0x126
    RX_HOLD(M_126, RX_MIN, RX_IN_B(Y_Axis_Degrees), RX_GATE_NONE, UnitDelay1_DSTATE_m, rtb_MinMax1_hb, Lift_Min),
    RX_HOLD(M_126, RX_MAX, RX_IN_B(Y_Axis_Degrees), RX_GATE_NONE, UnitDelay_DSTATE_n, rtb_MinMax_jy, Lift_Max),
    RX_HOLD(M_126, RX_MIN, RX_IN_B(X_Axis_Degrees), RX_GATE_NONE, UnitDelay1_DSTATE_i, rtb_MinMax1_ou, LeftTilt_Max),
    RX_HOLD(M_126, RX_MAX, RX_IN_B(X_Axis_Degrees), RX_GATE_NONE, UnitDelay_DSTATE_iw, rtb_MinMax_f, RightTilt_Max),
    // 0x164
    RX_HOLD(M_164, RX_MAX, RX_IN_B(Final_O2_Bank1), RX_GATE_MAP140_TPS70, UnitDelay_DSTATE_d, rtb_MinMax_af, DesEQ1_Max),
    RX_HOLD(M_164, RX_MAX, RX_IN_B(Final_O2_Bank2), RX_GATE_MAP140_TPS70, UnitDelay_DSTATE_hk, rtb_MinMax_po, DesEQ2_Max),
    RX_HOLD(M_164, RX_MAX, RX_IN_B(Manifold_Surface_Temp), RX_GATE_NONE, UnitDelay_DSTATE_hj, rtb_MinMax_hg, MST_Max),
    // 0x163
    RX_HOLD(M_163, RX_MAX, RX_IN_B(WasteGatePressure), RX_GATE_NONE, UnitDelay_DSTATE_p, rtb_MinMax_pd, WasteGatePressure_Max),
    RX_HOLD(M_163, RX_MAX, RX_IN_B(Radiator_Pressure), RX_GATE_NONE, UnitDelay_DSTATE_ps, rtb_MinMax_i, Radiator_Max),
    RX_HOLD(M_163, RX_MAX, RX_IN_B(Oil_Pressure), RX_GATE_NONE, UnitDelay_DSTATE_lc, rtb_MinMax_hd, OilPress_Max),
    // 0x162
    RX_HOLD(M_162, RX_MAX, RX_IN_B(ExhaustBP2), RX_GATE_NONE, UnitDelay_DSTATE_kd, rtb_MinMax_p2, EBP2_Max),
    RX_HOLD(M_162, RX_MAX, RX_IN_B(ExhaustBP), RX_GATE_NONE, UnitDelay_DSTATE_j, rtb_MinMax_o, EBP1_Max),
    // 0x161
    RX_HOLD(M_161, RX_MIN, RX_IN_B(InletPressure), RX_GATE_TPS90, UnitDelay_DSTATE_gv, rtb_MinMax_jj, InletPressure_Min),
    RX_HOLD(M_161, RX_MAX, RX_IN_B(EngineTorque), RX_GATE_RPM1000, UnitDelay_DSTATE_gh, rtb_MinMax_he, Torque_Max),
    // 0x120
    RX_HOLD(M_120, RX_MAX, RX_IN_B(Cam1PhaseRelative), RX_GATE_RPM1000, UnitDelay_DSTATE_e2, rtb_MinMax_p3, CAM1_Max),
    RX_HOLD(M_120, RX_MAX, RX_IN_B(Cam2PhaseRelative), RX_GATE_RPM1000, UnitDelay_DSTATE_eyv, rtb_MinMax_g1, CAM2_Max),
    // 0x119
    RX_HOLD(M_119, RX_MAX, RX_IN_B(BrakePressure), RX_GATE_NONE, UnitDelay_DSTATE_pd, rtb_MinMax_je, BrakePressure_Max),
    RX_HOLD(M_119, RX_MAX, RX_IN_B(Engine_HP_Potential), RX_GATE_NONE, UnitDelay_DSTATE_le, rtb_MinMax_m5, EngineHP_Max),
    // 0x118
    RX_HOLD(M_118, RX_MAX, RX_IN_B(Inlet_Air_Temp), RX_GATE_NONE, UnitDelay_DSTATE_i5, rtb_MinMax_nc, AirTemp_Max),
    RX_HOLD(M_118, RX_MAX, RX_IN_B(Coolant_Temp), RX_GATE_NONE, UnitDelay_DSTATE_iv, rtb_MinMax_ej, Coolant_Max),
    RX_HOLD(M_118, RX_MIN, RX_IN_B(BatteryVolts), RX_GATE_NONE, UnitDelay_DSTATE_jc, rtb_MinMax_gs, BatteryVolts_Min),
    // 0x112
    RX_HOLD(M_112, RX_MAX, RX_IN_B(MassAirFlow), RX_GATE_NONE, UnitDelay_DSTATE_nq, rtb_MinMax_iw, MassAir_Max),
    RX_HOLD(M_112, RX_MIN, RX_IN_B(Pressure_Ratio), RX_GATE_TPS80, UnitDelay_DSTATE_nz, rtb_MinMax_lg, PressureRatio_Min),
    RX_HOLD(M_112, RX_MAX, RX_IN_B(EGT), RX_GATE_NONE, UnitDelay_DSTATE_f, rtb_MinMax_ms, EGT1_Max),
    RX_HOLD(M_112, RX_MAX, RX_IN_B(EGT2_m), RX_GATE_NONE, UnitDelay_DSTATE_jm, rtb_MinMax_k, EGT2_Max),
    // 0x110
    RX_HOLD(M_110, RX_MAX, RX_IN_RUN(rtb_OilPressurePSI), RX_GATE_NONE, UnitDelay_DSTATE_o, rtb_MinMax_k2, OilPress_Max_PSI),
    RX_HOLD(M_110, RX_MAX, RX_IN_RUN(rtb_RadiatorPressurePSI), RX_GATE_NONE, UnitDelay_DSTATE_pc, rtb_MinMax_b, Radiator_Max_PSI),
    RX_HOLD(M_110, RX_MAX, RX_IN_RUN(rtb_ExhaustBP2PSI), RX_GATE_NONE, UnitDelay_DSTATE_jb, rtb_MinMax_d, EBP2_Max_PSI),
    RX_HOLD(M_110, RX_MAX, RX_IN_RUN(rtb_WasteGatePressurePSI), RX_GATE_NONE, UnitDelay_DSTATE_fj, rtb_MinMax_bc, WasteGatePressure_Max_PSI),
    RX_HOLD(M_110, RX_MAX, RX_IN_B(TransTemp), RX_GATE_NONE, UnitDelay_DSTATE_kw, rtb_MinMax_lx, TransTemp_Max),
    RX_HOLD(M_110, RX_MAX, RX_IN_B(OilTemp), RX_GATE_NONE, UnitDelay_DSTATE_hg, rtb_MinMax_c0, OilTemp_Max),
    // 0x108
    RX_HOLD(M_108, RX_MAX, RX_IN_B(Launch_Time), RX_GATE_TPS80, UnitDelay_DSTATE_nu, rtb_MinMax_g4, LaunchTime_Max),
    RX_HOLD(M_108, RX_MAX, RX_IN_B(RPM), RX_GATE_NONE, UnitDelay_DSTATE_h3, rtb_MinMax_cvg, RPM_Max),
    // 0x107
    RX_HOLD(M_107, RX_MIN, RX_IN_B(Knock_CYL8_RTD), RX_GATE_NONE, UnitDelay_DSTATE_c, rtb_MinMax_is, KnockRTD8_Max),
    RX_HOLD(M_107, RX_MIN, RX_IN_B(Knock_CYL7_RTD), RX_GATE_NONE, UnitDelay_DSTATE_eo, rtb_MinMax_cj, KnockRTD7_Max),
    RX_HOLD(M_107, RX_MIN, RX_IN_B(Knock_CYL6_RTD), RX_GATE_NONE, UnitDelay_DSTATE_it, rtb_MinMax_av, KnockRTD6_Max),
    RX_HOLD(M_107, RX_MIN, RX_IN_B(Knock_CYL5_RTD), RX_GATE_NONE, UnitDelay_DSTATE_cf, rtb_MinMax_on, KnockRTD5_Max),
    RX_HOLD(M_107, RX_MIN, RX_IN_B(Knock_CYL4_RTD), RX_GATE_NONE, UnitDelay_DSTATE_ghs, rtb_MinMax_gk, KnockRTD4_Max),
    RX_HOLD(M_107, RX_MIN, RX_IN_B(Knock_CYL3_RTD), RX_GATE_NONE, UnitDelay_DSTATE_h2, rtb_MinMax_ly, KnockRTD3_Max),
    RX_HOLD(M_107, RX_MIN, RX_IN_B(Knock_CYL2_RTD), RX_GATE_NONE, UnitDelay_DSTATE_a, rtb_MinMax_ds, KnockRTD2_Max),
    RX_HOLD(M_107, RX_MIN, RX_IN_B(Knock_CYL1_RTD), RX_GATE_NONE, UnitDelay_DSTATE_fc, rtb_MinMax_jh, KnockRTD1_Max),
    // 0x103
    RX_HOLD(M_103, RX_MAX, RX_IN_B(Transmission_Pressure), RX_GATE_NONE, UnitDelay_DSTATE_nh, rtb_MinMax_f4, TransPress_Max),
    // 0x102
    RX_HOLD(M_102, RX_MAX, RX_IN_B(NonDrivenWheelSpeed), RX_GATE_NONE, UnitDelay_DSTATE_hv, rtb_MinMax_bn, NonDrivenWheel_Max),
    RX_HOLD(M_102, RX_MAX, RX_IN_B(DrivenWheelSpeed), RX_GATE_NONE, UnitDelay_DSTATE_pp, rtb_MinMax_bi, DrivenWheel_Max),
    RX_HOLD(M_102, RX_MAX, RX_IN_RUN(rtb_ExhaustBP1PSI), RX_GATE_NONE, UnitDelay_DSTATE_jmp, rtb_MinMax_eg, EBP1_Max_PSI),
    // 0x101
    RX_HOLD(M_101, RX_MAX, RX_IN_B(Primary_Injector_Duty), RX_GATE_NONE, UnitDelay_DSTATE_dc, rtb_MinMax_gl, InjectorDuty_Max),
    RX_HOLD(M_101, RX_MAX, RX_IN_B(Differential_WheelSpeed), RX_GATE_RUN5S, UnitDelay_DSTATE_az, rtb_MinMax_eq, DiffWheelSpeed_Max),
    // 0x125
    RX_HOLD(M_125, RX_MAX, RX_IN_B(MAP_p), RX_GATE_NONE, UnitDelay_DSTATE_iq, rtb_MinMax_jn, Map_Max),
    RX_HOLD(M_125, RX_MAX, RX_IN_B(Final_AFR2), RX_GATE_MAPP140_TPS70, UnitDelay_DSTATE_ar, rtb_MinMax_jc, AFR2_Max),
    RX_HOLD(M_125, RX_MAX, RX_IN_B(Final_AFR1), RX_GATE_MAPP140_TPS70, UnitDelay_DSTATE_ie, rtb_MinMax_ag, AFR1_Max),
};

#define RX_FAULT(msg, byte, bit, flag, text, words)                                                       \
    RX_FAULT_T{msg, byte, bit, &BlockIO_Torvyn_Kolvar_V5z::flag, &BlockIO_Torvyn_Kolvar_V5z::text, words, \
               #flag}

// The fault table in row order (the faults screen lists active rows in
// this order). Rows 0..167 follow the wire order of 0x121, 0x132 and 0x133
// bytes 0..4; rows 168..190 hold 0x133 bytes 5..7. Bit 5.5 of 0x133 is no
// fault. Row 173 has no text of its own and shows the one spare text.
inline constexpr RX_FAULT_T kRxFaults[] = {
    RX_FAULT(M_121, 0, 7, APP1AdaptHiMax, Message_ogi, "APP1AdaptHiMax"),  // 0
    RX_FAULT(M_121, 0, 6, APP1AdaptHiMin, Message_nda, "APP1AdaptHiMin"),  // 1
    RX_FAULT(M_121, 0, 5, APP1AdaptLoMax, Message_f3, "APP1AdaptLoMax"),  // 2
    RX_FAULT(M_121, 0, 4, APP1AdaptLoMin, Message_ox, "APP1AdaptLoMin"),  // 3
    RX_FAULT(M_121, 0, 3, APP1RangeHigh, Message_im, "APP1RangeHigh"),  // 4
    RX_FAULT(M_121, 0, 2, APP1RangeLow, Message_jr, "APP1RangeLow"),  // 5
    RX_FAULT(M_121, 0, 1, APP2AdaptHiMax, Message_l1, "APP2AdaptHiMax"),  // 6
    RX_FAULT(M_121, 0, 0, APP2AdaptHiMin, Message_ix, "APP2AdaptHiMin"),  // 7
    RX_FAULT(M_121, 1, 7, APP2AdaptLoMax, Message_fkr, "APP2AdaptLoMax"),  // 8
    RX_FAULT(M_121, 1, 6, APP2AdaptLoMin, Message_nlc, "APP2AdaptLoMin"),  // 9
    RX_FAULT(M_121, 1, 5, APP2RangeHigh, Message_em, "APP2RangeHigh"),  // 10
    RX_FAULT(M_121, 1, 4, APP2RangeLow, Message_gb, "APP2RangeLow"),  // 11
    RX_FAULT(M_121, 1, 3, APP_Sensors_Conflict, Message_pp, "APP SENSORS CONFLICT"),  // 12
    RX_FAULT(M_121, 1, 2, AutoCrankFailed, Message_mg, "AutoCrankFailed"),  // 13
    RX_FAULT(M_121, 1, 1, Boost_Limit_Exceeded, Message_oz, "BOOST LIMIT EXCEEDED"),  // 14
    RX_FAULT(M_121, 1, 0, Brake_PressureRangeHigh, Message_an, "Brake_PressureRangeHigh"),  // 15
    RX_FAULT(M_121, 2, 7, Brake_PressureRangeLow, Message_hy, "Brake_PressureRangeLow"),  // 16
    RX_FAULT(M_121, 2, 6, CAN_Wideband1_Open, Message_oi, "CAN_Wideband1_Open"),  // 17
    RX_FAULT(M_121, 2, 5, CamEdgesFault, Message_esz, "CAMEDGESFAULT"),  // 18
    RX_FAULT(M_121, 2, 4, CamSyncFault, Message_mpq, "CAMSYNCFAULT"),  // 19
    RX_FAULT(M_121, 2, 3, CrankEdgesFault, Message_kw, "CRANKEDGESFAULT"),  // 20
    RX_FAULT(M_121, 2, 2, CrankSyncFault, Message_ahv, "CRANKSYNCFAULT"),  // 21
    RX_FAULT(M_121, 2, 1, CruiseSwich1, Message_eis, "CruiseSwich1"),  // 22
    RX_FAULT(M_121, 2, 0, CruiseSwich2, Message_hk, "CruiseSwich2"),  // 23
    RX_FAULT(M_121, 3, 7, CruiseSwich3, Message_kq, "CruiseSwich3"),  // 24
    RX_FAULT(M_121, 3, 6, CruiseSwich4, Message_dq, "CruiseSwich4"),  // 25
    RX_FAULT(M_121, 3, 5, CruiseSwich5, Message_es, "CruiseSwich5"),  // 26
    RX_FAULT(M_121, 3, 4, DecelFuelCut_Enabled, Message_ei, "DECELFUELCUT ENABLED"),  // 27
    RX_FAULT(M_121, 3, 3, DifferentialWheelSpeed_Exceeded, Message_ct, "DIFFERENTIALWHEELSPEED EXCEEDED"),  // 28
    RX_FAULT(M_121, 3, 2, DriveShaftRPmLimit_Exceeded, Message_pno, "DRIVESHAFTRPMLIMIT EXCEEDED"),  // 29
    RX_FAULT(M_121, 3, 1, ECTOverTempFault, Message_dg, "ECTOVERTEMPFAULT"),  // 30
    RX_FAULT(M_121, 3, 0, ECTRangeHigh, Message_km, "ECTRangeHigh"),  // 31
    RX_FAULT(M_121, 4, 7, ECTRangeLow, Message_mp, "ECTRangeLow"),  // 32
    RX_FAULT(M_121, 4, 6, EGT_1RangeHigh, Message_mo, "EGT_1RangeHigh"),  // 33
    RX_FAULT(M_121, 4, 5, EGT_1RangeLow, Message_ip, "EGT_1RangeLow"),  // 34
    RX_FAULT(M_121, 4, 4, EGT_2RangeHigh, Message_ii, "EGT_2RangeHigh"),  // 35
    RX_FAULT(M_121, 4, 3, EGT_2RangeLow, Message_owp, "EGT_2RangeLow"),  // 36
    RX_FAULT(M_121, 4, 2, ETCSpringTest, Message_c5i, "ETCSpringTest"),  // 37
    RX_FAULT(M_121, 4, 1, ETC_Open_Fault, Message_he, "ETC OPEN FAULT"),  // 38
    RX_FAULT(M_121, 4, 0, ETC_Sticking, Message_mh, "ETC STICKING"),  // 39
    RX_FAULT(M_121, 5, 7, EXT_O2_1RangeHigh, Message_cry, "EXT_O2_1RangeHigh"),  // 40
    RX_FAULT(M_121, 5, 6, EXT_O2_1RangeLow, Message_cyv, "EXT_O2_1RangeLow"),  // 41
    RX_FAULT(M_121, 5, 5, EXT_O2_2RangeHigh, Message_cno, "EXT_O2_2RangeHigh"),  // 42
    RX_FAULT(M_121, 5, 4, EXT_O2_2RangeLow, Message_n5, "EXT_O2_2RangeLow"),  // 43
    RX_FAULT(M_121, 5, 3, EngineOverspeed, Message_jk, "ENGINEOVERSPEED"),  // 44
    RX_FAULT(M_121, 5, 2, Ethanol_Content_low_Fault, Message_nt, "ETHANOL CONTENT LOW FAULT"),  // 45
    RX_FAULT(M_121, 5, 1, ExhaustBP2RangeHigh, Message_mld, "ExhaustBP2RangeHigh"),  // 46
    RX_FAULT(M_121, 5, 0, ExhaustBP2RangeLow, Message_cjc, "ExhaustBP2RangeLow"),  // 47
    RX_FAULT(M_121, 6, 7, ExhaustBPRangeHigh, Message_le, "ExhaustBPRangeHigh"),  // 48
    RX_FAULT(M_121, 6, 6, ExhaustBPRangeLow, Message_ds, "ExhaustBPRangeLow"),  // 49
    RX_FAULT(M_121, 6, 5, ExhautBP_Variance_Exceeded, Message_fig, "ExhautBP_Variance_Exceeded"),  // 50
    RX_FAULT(M_121, 6, 4, FlexFuelRangeHigh, Message_as, "FlexFuelRangeHigh"),  // 51
    RX_FAULT(M_121, 6, 3, FlexFuelRangeLow, Message_j35, "FlexFuelRangeLow"),  // 52
    RX_FAULT(M_121, 6, 2, Fuel_Cut_Active, Message_d0, "Fuel_Cut_Active"),  // 53
    RX_FAULT(M_121, 6, 1, HB1Fault_Stepper, Message_nm, "HB1FAULT STEPPER"),  // 54
    RX_FAULT(M_121, 6, 0, HB2Fault_Stepper, Message_na, "HB2FAULT STEPPER"),  // 55
    RX_FAULT(M_121, 7, 7, HBridgeFault_ETC, Message_nn, "HBRIDGEFAULT ETC"),  // 56
    RX_FAULT(M_121, 7, 6, High_LowSwitch_Active, Message_ao, "High_LowSwitch_Active"),  // 57
    RX_FAULT(M_121, 7, 5, IATRangeHigh, Message_cr, "IATRangeHigh"),  // 58
    RX_FAULT(M_121, 7, 4, IATRangeLow, Message_hl, "IATRangeLow"),  // 59
    RX_FAULT(M_121, 7, 3, IAT_IR_Fault, Message_fi, "IAT IR FAULT"),  // 60
    RX_FAULT(M_121, 7, 2, I_BoostRangeHigh, Message_hc, "I_BoostRangeHigh"),  // 61
    RX_FAULT(M_121, 7, 1, I_BoostRangeLow, Message_mq, "I_BoostRangeLow"),  // 62
    RX_FAULT(M_121, 7, 0, IncreasingFaultCounts, Message_ie5, "INCREASINGFAULTCOUNTS"),  // 63
    RX_FAULT(M_132, 0, 7, InjectorTestTimeExceeded, Message_eu, "InjectorTestTimeExceeded"),  // 64
    RX_FAULT(M_132, 0, 6, KnockSensorFault, Message_hp, "KNOCKSENSORFAULT"),  // 65
    RX_FAULT(M_132, 0, 5, Knock_Control_Active, Message_gtv, "Knock_Control_Active"),  // 66
    RX_FAULT(M_132, 0, 4, MAFRangeHigh, Message_ba, "MAFRangeHigh"),  // 67
    RX_FAULT(M_132, 0, 3, MAFRangeLow, Message_pji, "MAFRangeLow"),  // 68
    RX_FAULT(M_132, 0, 2, MAPRangeHigh, Message_dpf, "MAPRangeHigh"),  // 69
    RX_FAULT(M_132, 0, 1, MAPRangeLow, Message_c2, "MAPRangeLow"),  // 70
    RX_FAULT(M_132, 0, 0, MAPTimeRangeHigh, Message_ka, "MAPTimeRangeHigh"),  // 71
    RX_FAULT(M_132, 1, 7, MAPTimeRangeLow, Message_p5, "MAPTimeRangeLow"),  // 72
    RX_FAULT(M_132, 1, 6, MAP_IR_HI, Message_lc, "MAP IR HI"),  // 73
    RX_FAULT(M_132, 1, 5, MAP_IR_LO, Message_ov, "MAP IR LO"),  // 74
    RX_FAULT(M_132, 1, 4, MAP_STICKING, Message_pn, "MAP STICKING"),  // 75
    RX_FAULT(M_132, 1, 3, Maf_VoltsRangeHigh, Message_if, "Maf_VoltsRangeHigh"),  // 76
    RX_FAULT(M_132, 1, 2, Maf_VoltsRangeLow, Message_n3, "Maf_VoltsRangeLow"),  // 77
    RX_FAULT(M_132, 1, 1, N2O_Bottle1Pressure_LimitExceeded, Message_hx5, "N2O BOTTLE1PRESSURE LIMITEXCEEDED"),  // 78
    RX_FAULT(M_132, 1, 0, N2O_Bottle2Pressure_LimitExceeded, Message_ns, "N2O BOTTLE2PRESSURE LIMITEXCEEDED"),  // 79
    RX_FAULT(M_132, 2, 7, N2O_Bottle3Pressure_LimitExceeded, Message_cj, "N2O BOTTLE3PRESSURE LIMITEXCEEDED"),  // 80
    RX_FAULT(M_132, 2, 6, N2O_Bottle4Pressure_LimitExceeded, Message_cn, "N2O BOTTLE4PRESSURE LIMITEXCEEDED"),  // 81
    RX_FAULT(M_132, 2, 5, N2O_Bottle_Pressure1RangeHigh, Message_cgr, "N2O_Bottle_Pressure1RangeHigh"),  // 82
    RX_FAULT(M_132, 2, 4, N2O_Bottle_Pressure1RangeLow, Message_cy, "N2O_Bottle_Pressure1RangeLow"),  // 83
    RX_FAULT(M_132, 2, 3, N2O_Bottle_Pressure2RangeHigh, Message_e5, "N2O_Bottle_Pressure2RangeHigh"),  // 84
    RX_FAULT(M_132, 2, 2, N2O_Bottle_Pressure2RangeLow, Message_fh, "N2O_Bottle_Pressure2RangeLow"),  // 85
    RX_FAULT(M_132, 2, 1, N2O_Bottle_Pressure3RangeHigh, Message_cxq, "N2O_Bottle_Pressure3RangeHigh"),  // 86
    RX_FAULT(M_132, 2, 0, N2O_Bottle_Pressure3RangeLow, Message_jn, "N2O_Bottle_Pressure3RangeLow"),  // 87
    RX_FAULT(M_132, 3, 7, N2O_Bottle_Pressure4RangeHigh, Message_fm, "N2O_Bottle_Pressure4RangeHigh"),  // 88
    RX_FAULT(M_132, 3, 6, N2O_Bottle_Pressure4RangeLow, Message_ci, "N2O_Bottle_Pressure4RangeLow"),  // 89
    RX_FAULT(M_132, 3, 5, NitrousArmed, Message_ff, "NITROUSARMED"),  // 90
    RX_FAULT(M_132, 3, 4, NitrousTriggered, Message_fl, "NITROUSTRIGGERED"),  // 91
    RX_FAULT(M_132, 3, 3, O2FailedLeanA, Message_csa, "O2FailedLeanA"),  // 92
    RX_FAULT(M_132, 3, 2, O2FailedLeanB, Message_au, "O2FailedLeanB"),  // 93
    RX_FAULT(M_132, 3, 1, O2FailedRichA, Message_dt, "O2FailedRichA"),  // 94
    RX_FAULT(M_132, 3, 0, O2FailedRichB, Message_ch, "O2FailedRichB"),  // 95
    RX_FAULT(M_132, 4, 7, O2_A_Target_Variance_EQ_Exceeded, Message_kb, "O2 A TARGET VARIANCE EQ EXCEEDED"),  // 96
    RX_FAULT(M_132, 4, 6, O2_B_Target_Variance_EQ_Exceeded, Message_ie, "O2 B TARGET VARIANCE EQ EXCEEDED"),  // 97
    RX_FAULT(M_132, 4, 5, O2_Lean_Limit_Exceeded, Message_d5, "O2 LEAN LIMIT EXCEEDED"),  // 98
    RX_FAULT(M_132, 4, 4, OilPressureRangeHigh, Message_ob, "OIL PRESS SENSORFAULTHIGH"),  // 99
    RX_FAULT(M_132, 4, 3, OilPressureRangeLow, Message_nl, "OIL PRESS SENSORFAULTLOW"),  // 100
    RX_FAULT(M_132, 4, 2, OilTempRangeHigh, Message_oc, "OilTempRangeHigh"),  // 101
    RX_FAULT(M_132, 4, 1, OilTempRangeLow, Message_lo, "OilTempRangeLow"),  // 102
    RX_FAULT(M_132, 4, 0, Oil_Pressure_Low, Message_dm, "OIL PRESSURE LOW"),  // 103
    RX_FAULT(M_132, 5, 7, OverRevLimitAction, Message_cx, "OVERREVLIMITACTION"),  // 104
    RX_FAULT(M_132, 5, 6, PressureRatio_PowerLimit_Exceeded, Message_gs, "PRESSURERATIO POWERLIMIT EXCEEDED"),  // 105
    RX_FAULT(M_132, 5, 5, Primary_FuelPressureRangeHigh, Message_ml, "Primary_FuelPressureRangeHigh"),  // 106
    RX_FAULT(M_132, 5, 4, Primary_FuelPressureRangeLow, Message_np, "Primary_FuelPressureRangeLow"),  // 107
    RX_FAULT(M_132, 5, 3, Primary_FuelPressure_Variance, Message_fx, "PRIMARY FUELPRESSURE VARIANCE"),  // 108
    RX_FAULT(M_132, 5, 2, Primary_Injector_DutyLimit_Exceeded, Message_ic, "PRIMARY INJECTOR DUTYLIMIT EXCEEDED"),  // 109
    RX_FAULT(M_132, 5, 1, Radiator_PressureRangeHigh, Message_ah, "Radiator_PressureRangeHigh"),  // 110
    RX_FAULT(M_132, 5, 0, Radiator_PressureRangeLow, Message_mr, "Radiator_PressureRangeLow"),  // 111
    RX_FAULT(M_132, 6, 7, Radiator_Pressure_Limit_Exceeded, Message_pf, "RADIATOR PRESSURE LIMIT EXCEEDED"),  // 112
    RX_FAULT(M_132, 6, 6, Rolling_Limiter_Active, Message_fz, "ROLLING LIMITER ACTIVE"),  // 113
    RX_FAULT(M_132, 6, 5, Secondary_FuelPressureRangeHigh, Message_cs, "Secondary_FuelPressureRangeHigh"),  // 114
    RX_FAULT(M_132, 6, 4, Secondary_FuelPressureRangeLow, Message_nw, "Secondary_FuelPressureRangeLow"),  // 115
    RX_FAULT(M_132, 6, 3, Secondary_FuelPressure_Variance, Message_ih, "SECONDARY FUELPRESSURE VARIANCE"),  // 116
    RX_FAULT(M_132, 6, 2, Secondary_Injector_DutyLimit_Exceeded, Message_a1, "SECONDARY INJECTOR DUTYLIMIT EXCEEDED"),  // 117
    RX_FAULT(M_132, 6, 1, SensVoltRangeHigh, Message_ig, "SensVoltRangeHigh"),  // 118
    RX_FAULT(M_132, 6, 0, SensVoltRangeLow, Message_j3, "SensVoltRangeLow"),  // 119
    RX_FAULT(M_132, 7, 7, StrainGaugeCut, Message_bvn, "STRAINGAUGECUT"),  // 120
    RX_FAULT(M_132, 7, 6, SysVoltRangeHigh, Message_b2, "SysVoltRangeHigh"),  // 121
    RX_FAULT(M_132, 7, 5, SysVoltRangeLow, Message_cg, "SysVoltRangeLow"),  // 122
    RX_FAULT(M_132, 7, 4, TPS1AdaptHiMax, Message_di3, "TPS1AdaptHiMax"),  // 123
    RX_FAULT(M_132, 7, 3, TPS1AdaptHiMin, Message_er, "TPS1AdaptHiMin"),  // 124
    RX_FAULT(M_132, 7, 2, TPS1AdaptLoMax, Message_fy, "TPS1AdaptLoMax"),  // 125
    RX_FAULT(M_132, 7, 1, TPS1AdaptLoMin, Message_pz, "TPS1AdaptLoMin"),  // 126
    RX_FAULT(M_132, 7, 0, TPS1RangeHigh, Message_c5, "TPS1RangeHigh"),  // 127
    RX_FAULT(M_133, 0, 7, TPS1RangeLow, Message_bb, "TPS1RangeLow"),  // 128
    RX_FAULT(M_133, 0, 6, TPS2AdaptHiMax, Message_pj, "TPS2AdaptHiMax"),  // 129
    RX_FAULT(M_133, 0, 5, TPS2AdaptHiMin, Message_ow, "TPS2AdaptHiMin"),  // 130
    RX_FAULT(M_133, 0, 4, TPS2AdaptLoMax, Message_f1, "TPS2AdaptLoMax"),  // 131
    RX_FAULT(M_133, 0, 3, TPS2AdaptLoMin, Message_pc, "TPS2AdaptLoMin"),  // 132
    RX_FAULT(M_133, 0, 2, TPS2RangeHigh, Message_nd5, "TPS2RangeHigh"),  // 133
    RX_FAULT(M_133, 0, 1, TPS2RangeLow, Message_bq, "TPS2RangeLow"),  // 134
    RX_FAULT(M_133, 0, 0, TTC_RangeHigh, Message_jw, "TTC_RangeHigh"),  // 135
    RX_FAULT(M_133, 1, 7, TTC_RangeLow, Message_e4, "TTC_RangeLow"),  // 136
    RX_FAULT(M_133, 1, 6, TractionControl_Switch, Message_hx, "TRACTIONCONTROL SWITCH"),  // 137
    RX_FAULT(M_133, 1, 5, TransTempRangeHigh, Message_af, "TransTempRangeHigh"),  // 138
    RX_FAULT(M_133, 1, 4, TransTempRangeLow, Message_hs, "TransTempRangeLow"),  // 139
    RX_FAULT(M_133, 1, 3, Trans_Pump_PressureRangeHigh, Message_a4, "Trans_Pump_PressureRangeHigh"),  // 140
    RX_FAULT(M_133, 1, 2, Trans_Pump_PressureRangeLow, Message_cv, "Trans_Pump_PressureRangeLow"),  // 141
    RX_FAULT(M_133, 1, 1, Turbo_Speed1_Limit_Exceeded, Message_nd, "TURBO SPEED1 LIMIT EXCEEDED"),  // 142
    RX_FAULT(M_133, 1, 0, Turbo_Speed2_Limit_Exceeded, Message_lb, "TURBO SPEED2 LIMIT EXCEEDED"),  // 143
    RX_FAULT(M_133, 2, 7, UEGO1_RangeHigh, Message_fd, "UEGO1_RangeHigh"),  // 144
    RX_FAULT(M_133, 2, 6, UEGO1_RangeLow, Message_nr, "UEGO1_RangeLow"),  // 145
    RX_FAULT(M_133, 2, 5, UEGO1_UR_RangeHigh, Message_kj, "UEGO1_UR_RangeHigh"),  // 146
    RX_FAULT(M_133, 2, 4, UEGO1_UR_RangeLow, Message_bv, "UEGO1_UR_RangeLow"),  // 147
    RX_FAULT(M_133, 2, 3, UEGO2_RangeHigh, Message_n1, "UEGO2_RangeHigh"),  // 148
    RX_FAULT(M_133, 2, 2, UEGO2_RangeLow, Message_js, "UEGO2_RangeLow"),  // 149
    RX_FAULT(M_133, 2, 1, UEGO2_UR_RangeHigh, Message_ng, "UEGO2_UR_RangeHigh"),  // 150
    RX_FAULT(M_133, 2, 0, UEGO2_UR_RangeLow, Message_hi, "UEGO2_UR_RangeLow"),  // 151
    RX_FAULT(M_133, 3, 7, VVT1NoRegionFound, Message_c4, "VVT1NoRegionFound"),  // 152
    RX_FAULT(M_133, 3, 6, VVT2NoRegionFound, Message_gt, "VVT2NoRegionFound"),  // 153
    RX_FAULT(M_133, 3, 5, Valet_Mode, Message_hq, "VALET MODE"),  // 154
    RX_FAULT(M_133, 3, 4, Valet_Mode2, Message_cm, "VALET MODE 2"),  // 155
    RX_FAULT(M_133, 3, 3, Valet_Speed_Limit_Exceeded, Message_l5, "Valet_Speed_Limit_Exceeded"),  // 156
    RX_FAULT(M_133, 3, 2, Vehicle_Speed_Limit_Exceeded, Message_ga, "Vehicle_Speed_Limit_Exceeded"),  // 157
    RX_FAULT(M_133, 3, 1, WasteGatePressureRangeHigh, Message_og, "WasteGatePressureRangeHigh"),  // 158
    RX_FAULT(M_133, 3, 0, WasteGatePressureRangeLow, Message_l, "WasteGatePressureRangeLow"),  // 159
    RX_FAULT(M_133, 4, 7, Y_AxisAccel_Exceeded, Message_dp, "Y_AxisAccel_Exceeded"),  // 160
    RX_FAULT(M_133, 4, 6, Y_AxisLift_Exceeded, Message_di, "Y_AxisLift_Exceeded"),  // 161
    RX_FAULT(M_133, 4, 5, CnkCamPhaseFault, Message_e, "CrankCamPhase Fault"),  // 162
    RX_FAULT(M_133, 4, 4, EngineBayTempRangeHigh, Message_k, "EngineBayTempRangeHigh"),  // 163
    RX_FAULT(M_133, 4, 3, EngineBayTempRangeLow, Message_bj, "EngineBayTempRangeLow"),  // 164
    RX_FAULT(M_133, 4, 2, AC_PressureRangeHigh, Message_ht, "AC_PressureRangeHigh"),  // 165
    RX_FAULT(M_133, 4, 1, AC_PressureRangeLow, Message_fk, "AC_PressureRangeLow"),  // 166
    RX_FAULT(M_133, 4, 0, Baro_PressureRangeHigh, Message_mk, "BaroPressureRangeHigh"),  // 167
    RX_FAULT(M_133, 7, 4, Inlet_PressureRangeHigh, Message_g, "Inlet_PressureRangeHigh"),  // 168
    RX_FAULT(M_133, 7, 3, Inlet_PressureRangeLow, Message_b, "Inlet_PressureRangeLow"),  // 169
    RX_FAULT(M_133, 7, 2, MSTRangeHigh, Message_h, "MSTRangeHigh"),  // 170
    RX_FAULT(M_133, 7, 1, MSTRangeLow, Message_j, "MSTRangeLow"),  // 171
    RX_FAULT(M_133, 7, 0, TransmissionTempFault, Message, "TransmissionTempFault"),  // 172
    RX_FAULT(M_133, 6, 4, EGT_HighTemp_Exceeded, Message_h3, "CnkCamPhaseFault"),  // 173
    RX_FAULT(M_133, 5, 7, Baro_PressureRangeLow, Message_a, "BaroPressureRangeLow"),  // 174
    RX_FAULT(M_133, 5, 6, CAN_Wideband2_Open, Message_c, "CAN_Wideband2_Open"),  // 175
    RX_FAULT(M_133, 5, 4, EGT1_Variance_Exceeded, Message_m, "EGT1_Variance_Exceeded"),  // 176
    RX_FAULT(M_133, 5, 3, EGT2_Variance_Exceeded, Message_ho, "EGT2_Variance_Exceeded"),  // 177
    RX_FAULT(M_133, 5, 2, EGT3_Variance_Exceeded, Message_f, "EGT3_Variance_Exceeded"),  // 178
    RX_FAULT(M_133, 5, 1, EGT4_Variance_Exceeded, Message_n, "EGT4_Variance_Exceeded"),  // 179
    RX_FAULT(M_133, 5, 0, EGT5_Variance_Exceeded, Message_p, "EGT5_Variance_Exceeded"),  // 180
    RX_FAULT(M_133, 6, 7, EGT6_Variance_Exceeded, Message_bf, "EGT6_Variance_Exceeded"),  // 181
    RX_FAULT(M_133, 6, 6, EGT7_Variance_Exceeded, Message_dd, "EGT7_Variance_Exceeded"),  // 182
    RX_FAULT(M_133, 6, 5, EGT8_Variance_Exceeded, Message_o, "EGT8_Variance_Exceeded"),  // 183
    RX_FAULT(M_133, 6, 3, FuelTank_PressureRangeHigh, Message_d, "FuelTank_PressureRangeHigh"),  // 184
    RX_FAULT(M_133, 6, 2, FuelTank_PressureRangeLow, Message_i, "FuelTank_PressureRangeLow"),  // 185
    RX_FAULT(M_133, 6, 1, Fuel_Level1RangeHigh, Message_gw, "Fuel_Level1RangeHigh"),  // 186
    RX_FAULT(M_133, 6, 0, Fuel_Level1RangeLow, Message_jq, "Fuel_Level1RangeLow"),  // 187
    RX_FAULT(M_133, 7, 7, Fuel_Level2RangeHigh, Message_bh, "Fuel_Level2RangeHigh"),  // 188
    RX_FAULT(M_133, 7, 6, Fuel_Level2RangeLow, Message_ha, "Fuel_Level2RangeLow"),  // 189
    RX_FAULT(M_133, 7, 5, Fuel_Tank_Purge_Active, Message_g3, "Fuel_Tank_Purge_Active"),  // 190
};

inline constexpr size_t RX_FIELD_COUNT = std::size(kRxFields);
inline constexpr size_t RX_HOLD_COUNT = std::size(kRxHolds);
inline constexpr size_t RX_FAULT_COUNT = std::size(kRxFaults);
static_assert(RX_HOLD_COUNT == 65, "50 maximum and 15 minimum holds");
static_assert(RX_FAULT_COUNT == 191, "191 fault rows");

// First row and number of rows of one message in a table.
struct RX_RANGE_T {
    uint16_T first;
    uint16_T count;
};

template <typename ROW, size_t N>
constexpr std::array<RX_RANGE_T, RXMSG_COUNT> rxRanges(const ROW (&rows)[N])
{
    std::array<RX_RANGE_T, RXMSG_COUNT> r{};
    for (size_t i = N; i-- > 0;) {
        r[rows[i].msg].first = (uint16_T)i;
        r[rows[i].msg].count++;
    }
    return r;
}

// The rows of each message must be contiguous.
template <typename ROW, size_t N>
constexpr bool rxGrouped(const ROW (&rows)[N])
{
    std::array<bool, RXMSG_COUNT> seen{};
    for (size_t i = 0; i < N; i++) {
        if (i > 0 && rows[i].msg != rows[i - 1].msg && seen[rows[i].msg])
            return false;
        seen[rows[i].msg] = true;
    }
    return true;
}

inline constexpr std::array<RX_RANGE_T, RXMSG_COUNT> kRxFieldRanges = rxRanges(kRxFields);
inline constexpr std::array<RX_RANGE_T, RXMSG_COUNT> kRxHoldRanges = rxRanges(kRxHolds);
inline constexpr std::array<RX_RANGE_T, RXMSG_COUNT> kRxFaultRanges = rxRanges(kRxFaults);

// The big-endian bit index of a field's most significant bit: 0 for 0.7,
// 63 for 7.0.
constexpr unsigned rxBitIndex(const RX_FIELD_T &f)
{
    return f.byte * 8u + (7u - f.bit);
}

constexpr bool rxFieldFits(const RX_FIELD_T &f)
{
    if (f.length < 1 || f.length > 32 || f.byte > 7 || f.bit > 7)
        return false;
    if (f.sign == RX_SIGNED && f.length != 8 && f.length != 16)
        return false;
    if (kRxMessages[f.msg].bus == RX_CAN1)
        return f.length % 8 == 0 && f.byte + f.length / 8 <= 8;
    return rxBitIndex(f) + f.length <= 64;
}

constexpr bool rxFieldsValid()
{
    for (const RX_FIELD_T &f : kRxFields) {
        if (!rxFieldFits(f))
            return false;
        // an integer member takes the raw value unconverted
        if (f.dest.kind != RX_TO_B_REAL && f.dest.kind != RX_TO_RUN_REAL &&
            (f.divisor != 1.0 || f.offset != 0.0 || f.sign == RX_SIGNED))
            return false;
        if (f.divisor == 0.0)
            return false;
    }
    return true;
}

static_assert(rxGrouped(kRxFields) && rxGrouped(kRxHolds) && rxGrouped(kRxFaults), "rows grouped by message");
static_assert(rxFieldsValid(), "every field inside its 8 bytes, integer members unconverted");

// The raw value of a field: its bits as an unsigned number.
//   big-endian 4.7 length 16, bytes 4, 5 = FF F6 -> 0xFFF6
//   little-endian byte 3 length 16, bytes 3, 4 = 00 01 -> 256
constexpr uint32_T RxFieldRaw(const RX_FIELD_T &f, const uint8_T data[8])
{
    if (kRxMessages[f.msg].bus == RX_CAN1) {
        uint32_T raw = 0;
        for (unsigned k = 0; k < f.length / 8u; k++)
            raw |= (uint32_T)data[f.byte + k] << (8u * k);
        return raw;
    }
    uint64_t word = 0;
    for (unsigned k = 0; k < 8; k++)
        word = (word << 8) | data[k];
    const unsigned shift = 64u - rxBitIndex(f) - f.length;
    return (uint32_T)((word >> shift) & ((1ull << f.length) - 1u));
}

// Writes raw (its low `length` bits) into the field's place, leaving the
// other bits of data as they are.
constexpr void RxFieldInsert(const RX_FIELD_T &f, uint32_T raw, uint8_T data[8])
{
    const uint64_t mask = (1ull << f.length) - 1u;
    if (kRxMessages[f.msg].bus == RX_CAN1) {
        for (unsigned k = 0; k < f.length / 8u; k++)
            data[f.byte + k] = (uint8_T)(raw >> (8u * k));
        return;
    }
    uint64_t word = 0;
    for (unsigned k = 0; k < 8; k++)
        word = (word << 8) | data[k];
    const unsigned shift = 64u - rxBitIndex(f) - f.length;
    word = (word & ~(mask << shift)) | (((uint64_t)raw & mask) << shift);
    for (unsigned k = 8; k-- > 0;) {
        data[k] = (uint8_T)word;
        word >>= 8;
    }
}

// The raw value as the field's number: two's complement of its length
// when signed. 0xFFF6 signed 16 -> -10; 0xF6 signed 8 -> -10.
constexpr int64_t RxFieldNumber(const RX_FIELD_T &f, uint32_T raw)
{
    if (f.sign == RX_SIGNED && (raw >> (f.length - 1u)) & 1u)
        return (int64_t)raw - ((int64_t)1 << f.length);
    return (int64_t)raw;
}

// The value stored in a real_T destination: number / divisor - offset.
constexpr real_T RxFieldValue(const RX_FIELD_T &f, uint32_T raw)
{
    const real_T x = (real_T)RxFieldNumber(f, raw);
    if (f.divisor == 1.0 && f.offset == 0.0)
        return x;
    return x / f.divisor - f.offset;
}
