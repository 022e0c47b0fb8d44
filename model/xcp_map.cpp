// Rows of the XCP address maps, checked against their addresses at compile time.
#include "xcp_map.h"

#include "data.h"

#define XCP_MAP_ROW(address, var) \
    { (address), (uint32_T)sizeof(var), const_cast<void *>(static_cast<const void *>(&(var))) }

constexpr Xcp_MemoryMap_t constMap[XCP_CONST_MAP_ROWS] = {
    XCP_MAP_ROW(0x000, CONSTVariables.PROFILE_DEFAULT),
    XCP_MAP_ROW(0x078, CONSTVariables.X1),
    XCP_MAP_ROW(0x07A, CONSTVariables.X2),
    XCP_MAP_ROW(0x07C, CONSTVariables.Y1),
    XCP_MAP_ROW(0x07E, CONSTVariables.Y2),
    XCP_MAP_ROW(0x080, CONSTVariables.Xmax),
    XCP_MAP_ROW(0x082, CONSTVariables.Ymax),
    XCP_MAP_ROW(0x084, CONSTVariables.XC),
    XCP_MAP_ROW(0x086, CONSTVariables.YC),
    XCP_MAP_ROW(0x088, CONSTVariables.GaugeWidth),
    XCP_MAP_ROW(0x08A, CONSTVariables.GaugeHeight),
    XCP_MAP_ROW(0x08C, CONSTVariables.ModelName),
    XCP_MAP_ROW(0x09D, CONSTVariables.BuildNumber),
    XCP_MAP_ROW(0x0A1, CONSTVariables.TessorVersion),
    XCP_MAP_ROW(0x0AE, CONSTVariables.VorlixVersion),
    XCP_MAP_ROW(0x0BD, CONSTVariables.SwIdTxt),
    XCP_MAP_ROW(0x0D2, CONSTVariables.CalIdTxt),
    XCP_MAP_ROW(0x0EB, CONSTVariables.BuildUID),
    XCP_MAP_ROW(0x100, CONSTVariables.IdTableRev),
    XCP_MAP_ROW(0x102, CONSTVariables.HardwareType),
    XCP_MAP_ROW(0x106, CONSTVariables.EcuAddr),
    XCP_MAP_ROW(0x10A, CONSTVariables.DateStamp),
};
constexpr uint32_T constMapSize = XCP_CONST_MAP_ROWS;
constexpr Xcp_Addr_t constStart = 0x000, constEnd = 0x115;

constexpr Xcp_MemoryMap_t ramEditMap[XCP_RAMEDIT_MAP_ROWS] = {
    XCP_MAP_ROW(0x115, RAMEditVariables.Abc),
};
constexpr uint32_T ramEditMapSize = XCP_RAMEDIT_MAP_ROWS;
constexpr Xcp_Addr_t ramEditStart = 0x115, ramEditEnd = 0x117;

constexpr Xcp_MemoryMap_t ramMap[XCP_RAM_MAP_ROWS] = {
    XCP_MAP_ROW(0x117, RAMVariables.FileOpen_Success),
    XCP_MAP_ROW(0x118, RAMVariables.SyncCount),
    XCP_MAP_ROW(0x11C, RAMVariables.SyncAttempts),
    XCP_MAP_ROW(0x120, RAMVariables.FrameCnt),
    XCP_MAP_ROW(0x124, RAMVariables.EditPage),
    XCP_MAP_ROW(0x125, RAMVariables.InitScreenChg_Time),
    XCP_MAP_ROW(0x129, RAMVariables.InitScreenChg_Screen),
    XCP_MAP_ROW(0x12A, RAMVariables.LastSync),
    XCP_MAP_ROW(0x12E, RAMVariables.LoggingActive),
    XCP_MAP_ROW(0x12F, RAMVariables.FileOpen),
    XCP_MAP_ROW(0x130, RAMVariables.FileEject),
    XCP_MAP_ROW(0x131, RAMVariables.LoggBitActive),
    XCP_MAP_ROW(0x132, RAMVariables.USER_Eject_Bool),
    XCP_MAP_ROW(0x133, RAMVariables.ValetMode2),
    XCP_MAP_ROW(0x134, RAMVariables.ValetMode),
    XCP_MAP_ROW(0x135, RAMVariables.MAP),
    XCP_MAP_ROW(0x137, RAMVariables.AFR1_Max),
    XCP_MAP_ROW(0x13B, RAMVariables.AFR2_Max),
    XCP_MAP_ROW(0x13F, RAMVariables.Map_Max),
    XCP_MAP_ROW(0x143, RAMVariables.OilTemp_Max),
    XCP_MAP_ROW(0x147, RAMVariables.MIL),
    XCP_MAP_ROW(0x148, RAMVariables.TransTemp_Max),
    XCP_MAP_ROW(0x14C, RAMVariables.EBP2_Max_PSI),
    XCP_MAP_ROW(0x150, RAMVariables.OilPress_Max_PSI),
    XCP_MAP_ROW(0x154, RAMVariables.WasteGatePressure_Max_PSI),
    XCP_MAP_ROW(0x158, RAMVariables.Radiator_Max_PSI),
    XCP_MAP_ROW(0x15C, RAMVariables.RightTilt_Max),
    XCP_MAP_ROW(0x160, RAMVariables.LeftTilt_Max),
    XCP_MAP_ROW(0x164, RAMVariables.Lift_Max),
    XCP_MAP_ROW(0x168, RAMVariables.Lift_Min),
    XCP_MAP_ROW(0x16C, RAMVariables.Accel_Max),
    XCP_MAP_ROW(0x170, RAMVariables.Decel_Max),
    XCP_MAP_ROW(0x174, RAMVariables.Right_Max),
    XCP_MAP_ROW(0x178, RAMVariables.Left_Max),
    XCP_MAP_ROW(0x17C, RAMVariables.EGT2_Max),
    XCP_MAP_ROW(0x180, RAMVariables.PressureRatio_Min),
    XCP_MAP_ROW(0x184, RAMVariables.MassAir_Max),
    XCP_MAP_ROW(0x188, RAMVariables.EGT1_Max),
    XCP_MAP_ROW(0x18C, RAMVariables.O2Percent2_Max),
    XCP_MAP_ROW(0x190, RAMVariables.O2SensorTemp2_Max),
    XCP_MAP_ROW(0x194, RAMVariables.AFRGas2_Max),
    XCP_MAP_ROW(0x198, RAMVariables.AirTemp_Max),
    XCP_MAP_ROW(0x19C, RAMVariables.BatteryVolts_Min),
    XCP_MAP_ROW(0x1A0, RAMVariables.Coolant_Max),
    XCP_MAP_ROW(0x1A4, RAMVariables.TPS),
    XCP_MAP_ROW(0x1A5, RAMVariables.DiffWheelSpeed_Max),
    XCP_MAP_ROW(0x1A9, RAMVariables.InjectorDuty_Max),
    XCP_MAP_ROW(0x1AD, RAMVariables.BrakePressure_Max),
    XCP_MAP_ROW(0x1B1, RAMVariables.EngineHP_Max),
    XCP_MAP_ROW(0x1B5, RAMVariables.CAM2_Max),
    XCP_MAP_ROW(0x1B9, RAMVariables.CAM1_Max),
    XCP_MAP_ROW(0x1BD, RAMVariables.InletPressure_Min),
    XCP_MAP_ROW(0x1C1, RAMVariables.Torque_Max),
    XCP_MAP_ROW(0x1C5, RAMVariables.EBP2_Max),
    XCP_MAP_ROW(0x1C9, RAMVariables.EBP1_Max),
    XCP_MAP_ROW(0x1CD, RAMVariables.OilPress_Max),
    XCP_MAP_ROW(0x1D1, RAMVariables.WasteGatePressure_Max),
    XCP_MAP_ROW(0x1D5, RAMVariables.Radiator_Max),
    XCP_MAP_ROW(0x1D9, RAMVariables.DesEQ1_Max),
    XCP_MAP_ROW(0x1DD, RAMVariables.DesEQ2_Max),
    XCP_MAP_ROW(0x1E1, RAMVariables.MST_Max),
    XCP_MAP_ROW(0x1E5, RAMVariables.DrivenWheel_Max),
    XCP_MAP_ROW(0x1E9, RAMVariables.NonDrivenWheel_Max),
    XCP_MAP_ROW(0x1ED, RAMVariables.EBP1_Max_PSI),
    XCP_MAP_ROW(0x1F1, RAMVariables.Time_Since_Run),
    XCP_MAP_ROW(0x1F5, RAMVariables.TransPress_Max),
    XCP_MAP_ROW(0x1F9, RAMVariables.BayTemp_Max),
    XCP_MAP_ROW(0x1FD, RAMVariables.KnockRTD1_Max),
    XCP_MAP_ROW(0x201, RAMVariables.KnockRTD2_Max),
    XCP_MAP_ROW(0x205, RAMVariables.KnockRTD3_Max),
    XCP_MAP_ROW(0x209, RAMVariables.KnockRTD4_Max),
    XCP_MAP_ROW(0x20D, RAMVariables.KnockRTD5_Max),
    XCP_MAP_ROW(0x211, RAMVariables.KnockRTD6_Max),
    XCP_MAP_ROW(0x215, RAMVariables.KnockRTD7_Max),
    XCP_MAP_ROW(0x219, RAMVariables.KnockRTD8_Max),
    XCP_MAP_ROW(0x21D, RAMVariables.RPM),
    XCP_MAP_ROW(0x221, RAMVariables.LaunchTime_Max),
    XCP_MAP_ROW(0x225, RAMVariables.RPM_Max),
    XCP_MAP_ROW(0x229, RAMVariables.EGT2CAN_Max),
    XCP_MAP_ROW(0x22D, RAMVariables.EGT3CAN_Max),
    XCP_MAP_ROW(0x231, RAMVariables.EGT4CAN_Max),
    XCP_MAP_ROW(0x235, RAMVariables.EGT1CAN_Max),
    XCP_MAP_ROW(0x239, RAMVariables.EGT6CAN_Max),
    XCP_MAP_ROW(0x23D, RAMVariables.EGT7CAN_Max),
    XCP_MAP_ROW(0x241, RAMVariables.EGT8CAN_Max),
    XCP_MAP_ROW(0x245, RAMVariables.EGT5CAN_Max),
    XCP_MAP_ROW(0x249, RAMVariables.Y_Accel_ROC),
    XCP_MAP_ROW(0x24D, RAMVariables.TC_Loss_Rate),
    XCP_MAP_ROW(0x251, RAMVariables.arg_x),
    XCP_MAP_ROW(0x253, RAMVariables.arg_y),
    XCP_MAP_ROW(0x255, RAMVariables.SelectedGaugeType),
    XCP_MAP_ROW(0x256, RAMVariables.SelectedGaugeIndex),
    XCP_MAP_ROW(0x257, RAMVariables.EditMode),
    XCP_MAP_ROW(0x258, RAMVariables.START_SCREEN),
};
constexpr uint32_T ramMapSize = XCP_RAM_MAP_ROWS;
constexpr Xcp_Addr_t ramStart = 0x117, ramEnd = 0x259;

constexpr Xcp_MemoryMap_t EEMap[XCP_EE_MAP_ROWS] = {
    XCP_MAP_ROW(0x259, EEVariables_RAMShadow.LogNumber),
    XCP_MAP_ROW(0x25D, EEVariables_RAMShadow.AN1_Voffset),
    XCP_MAP_ROW(0x25F, EEVariables_RAMShadow.CurrentSensorAmpHigh),
    XCP_MAP_ROW(0x261, EEVariables_RAMShadow.CurrentSensorAmpLow),
    XCP_MAP_ROW(0x263, EEVariables_RAMShadow.PRESSURE_UNITS),
    XCP_MAP_ROW(0x264, EEVariables_RAMShadow.CURRENT_QUAD_SCREEN),
    XCP_MAP_ROW(0x265, EEVariables_RAMShadow.SELECTED_QUAD),
    XCP_MAP_ROW(0x266, EEVariables_RAMShadow.AF_UNITS),
    XCP_MAP_ROW(0x267, EEVariables_RAMShadow.SPEED_UNITS),
    XCP_MAP_ROW(0x268, EEVariables_RAMShadow.TEMP_UNITS),
    XCP_MAP_ROW(0x269, EEVariables_RAMShadow.LANGUAGE),
    XCP_MAP_ROW(0x26A, EEVariables_RAMShadow.USER_PROFILE),
    XCP_MAP_ROW(0x26B, EEVariables_RAMShadow.PROFILE_GAUGE_COUNT),
    XCP_MAP_ROW(0x26E, EEVariables_RAMShadow.PROFILE_1),
    XCP_MAP_ROW(0x2E6, EEVariables_RAMShadow.PROFILE_2),
    XCP_MAP_ROW(0x35E, EEVariables_RAMShadow.PROFILE_3),
    XCP_MAP_ROW(0x3D6, EEVariables_RAMShadow.CURRENT_SCREEN),
    XCP_MAP_ROW(0x3D7, EEVariables_RAMShadow.BoostControl),
    XCP_MAP_ROW(0x3D8, EEVariables_RAMShadow.TractionControl),
    XCP_MAP_ROW(0x3D9, EEVariables_RAMShadow.HighOctane),
    XCP_MAP_ROW(0x3DA, EEVariables_RAMShadow.ALT_TIRE),
    XCP_MAP_ROW(0x3DB, EEVariables_RAMShadow.EEPROM_State),
};
constexpr uint32_T EEMapSize = XCP_EE_MAP_ROWS;
constexpr Xcp_Addr_t EEStart = 0x259, EEEnd = 0x3DC;

constexpr Xcp_SlaveId_t Xcp_SlaveIds[XCP_NUM_SESSIONS] = {{21, 0x0BD, 0x102, 0x106, 0, 0}};
constexpr Xcp_Addr_t Xcp_IdTableRevPtr = 0x100;

namespace {

// The first row starts the range, every row starts where the one before
// ended, the last ends the range: each row's address above is right.
template <size_t N>
constexpr bool _MapPacked(const Xcp_MemoryMap_t (&map)[N], Xcp_Addr_t start, Xcp_Addr_t end)
{
    Xcp_Addr_t next = start;
    for (size_t i = 0; i < N; i++) {
        if (map[i].addr != next || map[i].size == 0)
            return false;
        next += map[i].size;
    }
    return next == end;
}

// The row at `addr` maps `var` and has `size` bytes.
template <size_t N>
constexpr bool _MapHas(const Xcp_MemoryMap_t (&map)[N], Xcp_Addr_t addr, const void *var, uint32_T size)
{
    for (size_t i = 0; i < N; i++)
        if (map[i].addr == addr)
            return map[i].data == var && map[i].size == size;
    return false;
}

}  // namespace

static_assert(_MapPacked(constMap, constStart, constEnd));
static_assert(_MapPacked(ramEditMap, ramEditStart, ramEditEnd));
static_assert(_MapPacked(ramMap, ramStart, ramEnd));
static_assert(_MapPacked(EEMap, EEStart, EEEnd));
static_assert(constEnd == ramEditStart && ramEditEnd == ramStart && ramEnd == EEStart && EEEnd == 0x3DC);
static_assert(XCP_CONST_MAP_ROWS + XCP_RAMEDIT_MAP_ROWS + XCP_RAM_MAP_ROWS + XCP_EE_MAP_ROWS == 139);

// What GET_ID points at.
static_assert(_MapHas(constMap, 0x0BD, &CONSTVariables.SwIdTxt, 21));
static_assert(_MapHas(constMap, 0x100, &CONSTVariables.IdTableRev, 2));
static_assert(_MapHas(constMap, 0x102, &CONSTVariables.HardwareType, 4));
static_assert(_MapHas(constMap, 0x106, &CONSTVariables.EcuAddr, 4));

// The settings image is mapped from LogNumber to its last byte, the padding
// byte skipped: 4 + 6 + 8 + 3 + 360 + 6 bytes.
static_assert(EEEnd - EEStart == EEVARIABLES_SIZE - 12 - 1);
