// The application's variable blocks: the settings image with its defaults,
// the RAM block, the constant block and the editable block.
//
// The settings image EEVariables_RAMShadow is the 400-byte block that the
// settings store keeps at the start of the EEPROM image (stored format,
// little-endian). Menus, keys, the tasks and XCP change it in place; the
// 1 s task stores it when its CRC changed.
#pragma once

#include "Torvyn_Kolvar_V5z_types.h"

// Layout identifier of the settings image; another value is another layout.
#define EEVARIABLES_UNIQID 0x3048483Cu
#define EEVARIABLES_SIZE 400u

// Gauge code: type x 256 + index. A profile holds 15 pages of 4 codes; the
// code of page p (1..15), slot s (1..4) is element (p - 1) x 4 + (s - 1).
#define PROFILE_CODES 60

struct EEVariables_T {
    uint32_T uiCRC;                   //   0 CRC-16/XMODEM over bytes 4..399, low half
    uint32_T ulEECounter;             //   4 write counter of the settings store
    uint32_T EE_UniqID;               //   8 layout identifier, EEVARIABLES_UNIQID
    uint32_T LogNumber;               //  12 number of the last data log
    int16_T AN1_Voffset;              //  16
    int16_T CurrentSensorAmpHigh;     //  18
    int16_T CurrentSensorAmpLow;      //  20
    uint8_T PRESSURE_UNITS;           //  22 1 PSI, 2 kPa, 3 bar
    uint8_T CURRENT_QUAD_SCREEN;      //  23 quad page 1..15
    uint8_T SELECTED_QUAD;            //  24 slot 1..4 being edited
    uint8_T AF_UNITS;                 //  25 1 AFR, 2 LAMBDA, 3 DESEQ
    uint8_T SPEED_UNITS;              //  26 1 MPH, 2 km/h, 3 Knts
    uint8_T TEMP_UNITS;               //  27 1 *C, 2 *F
    uint8_T LANGUAGE;                 //  28
    uint8_T USER_PROFILE;             //  29 active profile 1..3
    uint8_T PROFILE_GAUGE_COUNT[3];   //  30 pages in use of profiles 1..3
    uint8_T pad;                      //  33 padding, 0, not mapped
    uint16_T PROFILE_1[PROFILE_CODES];  //  34
    uint16_T PROFILE_2[PROFILE_CODES];  // 154
    uint16_T PROFILE_3[PROFILE_CODES];  // 274
    uint8_T CURRENT_SCREEN;           // 394 1 quad, 2 faults, 3 knock, 4 system information
    uint8_T BoostControl;             // 395 calibration choice 1..5
    uint8_T TractionControl;          // 396 0 or 1
    uint8_T HighOctane;               // 397 0 or 1
    uint8_T ALT_TIRE;                 // 398 0 or 1
    uint8_T EEPROM_State;             // 399
};

// RAM block members in the order of their XCP addresses: X(type, name).
#define TORVYN_RAM_MEMBERS(X) \
    X(boolean_T, FileOpen_Success) \
    X(uint32_T, SyncCount) \
    X(uint32_T, SyncAttempts) \
    X(uint32_T, FrameCnt) \
    X(uint8_T, EditPage) \
    X(uint32_T, InitScreenChg_Time) \
    X(uint8_T, InitScreenChg_Screen) \
    X(uint32_T, LastSync) \
    X(boolean_T, LoggingActive) \
    X(boolean_T, FileOpen) \
    X(boolean_T, FileEject) \
    X(boolean_T, LoggBitActive) \
    X(boolean_T, USER_Eject_Bool) \
    X(boolean_T, ValetMode2) \
    X(boolean_T, ValetMode) \
    X(uint16_T, MAP) \
    X(real32_T, AFR1_Max) \
    X(real32_T, AFR2_Max) \
    X(real32_T, Map_Max) \
    X(real32_T, OilTemp_Max) \
    X(boolean_T, MIL) \
    X(real32_T, TransTemp_Max) \
    X(real32_T, EBP2_Max_PSI) \
    X(real32_T, OilPress_Max_PSI) \
    X(real32_T, WasteGatePressure_Max_PSI) \
    X(real32_T, Radiator_Max_PSI) \
    X(real32_T, RightTilt_Max) \
    X(real32_T, LeftTilt_Max) \
    X(real32_T, Lift_Max) \
    X(real32_T, Lift_Min) \
    X(real32_T, Accel_Max) \
    X(real32_T, Decel_Max) \
    X(real32_T, Right_Max) \
    X(real32_T, Left_Max) \
    X(real32_T, EGT2_Max) \
    X(real32_T, PressureRatio_Min) \
    X(real32_T, MassAir_Max) \
    X(real32_T, EGT1_Max) \
    X(real32_T, O2Percent2_Max) \
    X(real32_T, O2SensorTemp2_Max) \
    X(real32_T, AFRGas2_Max) \
    X(real32_T, AirTemp_Max) \
    X(real32_T, BatteryVolts_Min) \
    X(real32_T, Coolant_Max) \
    X(uint8_T, TPS) \
    X(real32_T, DiffWheelSpeed_Max) \
    X(real32_T, InjectorDuty_Max) \
    X(real32_T, BrakePressure_Max) \
    X(real32_T, EngineHP_Max) \
    X(real32_T, CAM2_Max) \
    X(real32_T, CAM1_Max) \
    X(real32_T, InletPressure_Min) \
    X(real32_T, Torque_Max) \
    X(real32_T, EBP2_Max) \
    X(real32_T, EBP1_Max) \
    X(real32_T, OilPress_Max) \
    X(real32_T, WasteGatePressure_Max) \
    X(real32_T, Radiator_Max) \
    X(real32_T, DesEQ1_Max) \
    X(real32_T, DesEQ2_Max) \
    X(real32_T, MST_Max) \
    X(real32_T, DrivenWheel_Max) \
    X(real32_T, NonDrivenWheel_Max) \
    X(real32_T, EBP1_Max_PSI) \
    X(real32_T, Time_Since_Run) \
    X(real32_T, TransPress_Max) \
    X(real32_T, BayTemp_Max) \
    X(real32_T, KnockRTD1_Max) \
    X(real32_T, KnockRTD2_Max) \
    X(real32_T, KnockRTD3_Max) \
    X(real32_T, KnockRTD4_Max) \
    X(real32_T, KnockRTD5_Max) \
    X(real32_T, KnockRTD6_Max) \
    X(real32_T, KnockRTD7_Max) \
    X(real32_T, KnockRTD8_Max) \
    X(real32_T, RPM) \
    X(real32_T, LaunchTime_Max) \
    X(real32_T, RPM_Max) \
    X(real32_T, EGT2CAN_Max) \
    X(real32_T, EGT3CAN_Max) \
    X(real32_T, EGT4CAN_Max) \
    X(real32_T, EGT1CAN_Max) \
    X(real32_T, EGT6CAN_Max) \
    X(real32_T, EGT7CAN_Max) \
    X(real32_T, EGT8CAN_Max) \
    X(real32_T, EGT5CAN_Max) \
    X(real32_T, Y_Accel_ROC) \
    X(real32_T, TC_Loss_Rate) \
    X(uint16_T, arg_x) \
    X(uint16_T, arg_y) \
    X(uint8_T, SelectedGaugeType) \
    X(uint8_T, SelectedGaugeIndex) \
    X(boolean_T, EditMode) \
    X(uint8_T, START_SCREEN) \
    /* end */

struct RAMVariables_T {
#define TORVYN_RAM_MEMBER(type, name) type name;
    TORVYN_RAM_MEMBERS(TORVYN_RAM_MEMBER)
#undef TORVYN_RAM_MEMBER
};

// The constant block: identification data and the default gauge pages.
// Texts have no terminating NUL.
struct CONSTVariables_T {
    uint16_T PROFILE_DEFAULT[PROFILE_CODES];  // pages used when USER_PROFILE is not 1..3
    uint16_T X1, X2, Y1, Y2;                  // quad slot corners: columns 0, 160; rows 0, 120
    uint16_T Xmax, Ymax;
    uint16_T XC, YC;
    uint16_T GaugeWidth, GaugeHeight;
    uint8_T ModelName[17];
    uint32_T BuildNumber;
    uint8_T TessorVersion[13];
    uint8_T VorlixVersion[15];
    uint8_T SwIdTxt[21];
    uint8_T CalIdTxt[25];
    uint8_T BuildUID[21];
    uint16_T IdTableRev;
    uint32_T HardwareType;
    uint32_T EcuAddr;
    uint8_T DateStamp[11];
};

// The editable block; only Abc has an XCP address.
struct RAMEditVariables_T {
    uint8_T INIT_RAM_Variables;
    int16_T Abc;
};

extern EEVariables_T EEVariables_RAMShadow;      // the live settings image
extern EEVariables_T EEVariables_RAMShadowCopy;  // filled by every store; nothing reads it
extern const EEVariables_T EEVariables_DEFAULT;  // uiCRC and ulEECounter 0
extern RAMVariables_T RAMVariables;              // all 0 at start but START_SCREEN, 255
extern const CONSTVariables_T CONSTVariables;
extern RAMEditVariables_T RAMEditVariables;
extern const RAMEditVariables_T RAMEditVariables_DEFAULT;  // 55, -20

// Restores the settings image at start-up: from the EEPROM image, or the
// defaults when its CRC or its layout identifier is wrong (then stored by
// the next App_EE_Store).
void App_EE_Init(void);
// Loads the defaults into the settings image and requests a store. The write
// counter becomes 0 when it was 0xFFFFFFFF, 1000 when it was above 500000,
// else the default's 0.
void App_EE_Defaults(void);
// Requests a store when the image changed since the last one, then stores.
void App_EE_Store(void);

// Copies RAMEditVariables_DEFAULT into RAMEditVariables (the argument is not used).
void initRAMEditVariables(RAMEditVariables_T *vars);
// Nothing: the constant block is static data.
void initCONSTVariables(const CONSTVariables_T *vars);
// Nothing: the RAM block starts from its static values.
void initRAMVariables(RAMVariables_T *vars);

// Accessors of every variable: NAME_Data() the member, NAME_Ptr() its
// address, NAME_ELEMENTS() its element count (rows x columns: 1 x 1 for
// scalars, 1 x n for texts, 4 x 15 for the page tables).
#define TORVYN_ACCESSORS(block, name, rows, cols)                       \
    inline auto &name##_Data() { return block.name; }                   \
    inline auto *name##_Ptr() { return &block.name; }                   \
    inline constexpr uint32_T name##_ELEMENTS() { return (rows) * (cols); }

#define TORVYN_RAM_ACCESSORS(type, name) TORVYN_ACCESSORS(RAMVariables, name, 1, 1)
TORVYN_RAM_MEMBERS(TORVYN_RAM_ACCESSORS)
#undef TORVYN_RAM_ACCESSORS

TORVYN_ACCESSORS(EEVariables_RAMShadow, uiCRC, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, ulEECounter, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, EE_UniqID, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, LogNumber, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, AN1_Voffset, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, CurrentSensorAmpHigh, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, CurrentSensorAmpLow, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, PRESSURE_UNITS, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, CURRENT_QUAD_SCREEN, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, SELECTED_QUAD, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, AF_UNITS, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, SPEED_UNITS, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, TEMP_UNITS, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, LANGUAGE, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, USER_PROFILE, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, PROFILE_GAUGE_COUNT, 1, 3)
TORVYN_ACCESSORS(EEVariables_RAMShadow, PROFILE_1, 4, 15)
TORVYN_ACCESSORS(EEVariables_RAMShadow, PROFILE_2, 4, 15)
TORVYN_ACCESSORS(EEVariables_RAMShadow, PROFILE_3, 4, 15)
TORVYN_ACCESSORS(EEVariables_RAMShadow, CURRENT_SCREEN, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, BoostControl, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, TractionControl, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, HighOctane, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, ALT_TIRE, 1, 1)
TORVYN_ACCESSORS(EEVariables_RAMShadow, EEPROM_State, 1, 1)

TORVYN_ACCESSORS(CONSTVariables, PROFILE_DEFAULT, 4, 15)
TORVYN_ACCESSORS(CONSTVariables, X1, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, X2, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, Y1, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, Y2, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, Xmax, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, Ymax, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, XC, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, YC, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, GaugeWidth, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, GaugeHeight, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, ModelName, 1, 17)
TORVYN_ACCESSORS(CONSTVariables, BuildNumber, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, TessorVersion, 1, 13)
TORVYN_ACCESSORS(CONSTVariables, VorlixVersion, 1, 15)
TORVYN_ACCESSORS(CONSTVariables, SwIdTxt, 1, 21)
TORVYN_ACCESSORS(CONSTVariables, CalIdTxt, 1, 25)
TORVYN_ACCESSORS(CONSTVariables, BuildUID, 1, 21)
TORVYN_ACCESSORS(CONSTVariables, IdTableRev, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, HardwareType, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, EcuAddr, 1, 1)
TORVYN_ACCESSORS(CONSTVariables, DateStamp, 1, 11)

TORVYN_ACCESSORS(RAMEditVariables, INIT_RAM_Variables, 1, 1)
TORVYN_ACCESSORS(RAMEditVariables, Abc, 1, 1)

#undef TORVYN_ACCESSORS
