// Rows of the XCP address maps, checked against their addresses at compile time.
#include "xcp_map.h"

#include <type_traits>

#include "data.h"

// Takes address and size from the variable itself, so only the XCP address is written by hand. The
// casts accept const and non-const variables alike, but dropping const grants no right to write: a
// const object must not be modified through its row. The trailing comma lets the rows follow one
// another in an initializer.
#define XCP_MAP_ROW(address, var) \
    { (address), (uint32_T)sizeof(var), const_cast<void *>(static_cast<const void *>(&(var))) },
// The same rows described: name, element type, element count.
#define XCP_MAP_INFO(address, var) XcpMapInfoOf<decltype(var)>(#var),
// A text is described as a whole, with its array size in bytes as the count, instead of as
// separate 8-bit numbers.
#define XCP_MAP_TEXT_INFO(address, var) XCP_MAP_INFO_T{#var, XCP_MAP_TEXT, (uint32_T)sizeof(var)},

namespace {

// Picks the description type from the C++ type. Types that match no earlier branch end up as
// 32-bit, so an 8-byte integer would be described with 4 bytes per element; _InfoFits then stops
// the build.
template <typename T>
constexpr XCP_MAP_TYPE_T XcpMapTypeOf()
{
    // The floating-point types must be tested before the sizes: real32_T is signed and would
    // otherwise be described as XCP_MAP_S32.
    if constexpr (std::is_same_v<T, real32_T>)
        return XCP_MAP_F32;
    else if constexpr (std::is_same_v<T, real_T>)
        return XCP_MAP_F64;
    else if constexpr (sizeof(T) == 1)
        return std::is_signed_v<T> ? XCP_MAP_S8 : XCP_MAP_U8;
    else if constexpr (sizeof(T) == 2)
        return std::is_signed_v<T> ? XCP_MAP_S16 : XCP_MAP_U16;
    else
        return std::is_signed_v<T> ? XCP_MAP_S32 : XCP_MAP_U32;
}

template <typename T>
constexpr XCP_MAP_INFO_T XcpMapInfoOf(const char *name)
{
    using E = std::remove_all_extents_t<T>;
    // All array dimensions are flattened into one count: a uint16_T [3][2] gives 12 / 2 = 6
    // elements, a scalar gives 1.
    return {name, XcpMapTypeOf<E>(), (uint32_T)(sizeof(T) / sizeof(E))};
}

}  // namespace

// The list is expanded twice, once into map rows and once into descriptions, so both tables keep
// the same order. X takes numeric rows and T takes texts. A new or resized variable shifts the
// address of every row after it, across the following maps too, and a new row also needs the row
// count raised; the static_asserts below check this.
#define XCP_CONST_ROWS(X, T) \
    X(0x000, CONSTVariables.PROFILE_DEFAULT) \
    X(0x078, CONSTVariables.X1) \
    X(0x07A, CONSTVariables.X2) \
    X(0x07C, CONSTVariables.Y1) \
    X(0x07E, CONSTVariables.Y2) \
    X(0x080, CONSTVariables.Xmax) \
    X(0x082, CONSTVariables.Ymax) \
    X(0x084, CONSTVariables.XC) \
    X(0x086, CONSTVariables.YC) \
    X(0x088, CONSTVariables.GaugeWidth) \
    X(0x08A, CONSTVariables.GaugeHeight) \
    T(0x08C, CONSTVariables.ModelName) \
    X(0x09D, CONSTVariables.BuildNumber) \
    T(0x0A1, CONSTVariables.TessorVersion) \
    T(0x0AE, CONSTVariables.VorlixVersion) \
    T(0x0BD, CONSTVariables.SwIdTxt) \
    T(0x0D2, CONSTVariables.CalIdTxt) \
    T(0x0EB, CONSTVariables.BuildUID) \
    X(0x100, CONSTVariables.IdTableRev) \
    X(0x102, CONSTVariables.HardwareType) \
    X(0x106, CONSTVariables.EcuAddr) \
    T(0x10A, CONSTVariables.DateStamp) \
    /* end */

constexpr Xcp_MemoryMap_t constMap[XCP_CONST_MAP_ROWS] = {XCP_CONST_ROWS(XCP_MAP_ROW, XCP_MAP_ROW)};
// Entry i describes row i of constMap; here T selects the text form, while for the map itself both
// parameters are XCP_MAP_ROW.
constexpr XCP_MAP_INFO_T constMapInfo[XCP_CONST_MAP_ROWS] = {XCP_CONST_ROWS(XCP_MAP_INFO, XCP_MAP_TEXT_INFO)};
constexpr uint32_T constMapSize = XCP_CONST_MAP_ROWS;
// The end is the first address after the range: DateStamp starts at 0x10A and takes 11 bytes,
// which gives 0x115.
constexpr Xcp_Addr_t constStart = 0x000, constEnd = 0x115;

#define XCP_RAMEDIT_ROWS(X, T) \
    X(0x115, RAMEditVariables.Abc) \
    /* end */

constexpr Xcp_MemoryMap_t ramEditMap[XCP_RAMEDIT_MAP_ROWS] = {XCP_RAMEDIT_ROWS(XCP_MAP_ROW, XCP_MAP_ROW)};
constexpr XCP_MAP_INFO_T ramEditMapInfo[XCP_RAMEDIT_MAP_ROWS] = {XCP_RAMEDIT_ROWS(XCP_MAP_INFO, XCP_MAP_TEXT_INFO)};
constexpr uint32_T ramEditMapSize = XCP_RAMEDIT_MAP_ROWS;
constexpr Xcp_Addr_t ramEditStart = 0x115, ramEditEnd = 0x117;

// Addresses are packed without padding, so they differ from the offsets in RAMVariables. The
// single byte at 0x117 is followed directly by the 4-byte SyncCount at 0x118, and
// InitScreenChg_Time sits at the odd address 0x125. Memory must be reached through the row's
// pointer, not by adding the XCP address to a base.
#define XCP_RAM_ROWS(X, T) \
    X(0x117, RAMVariables.FileOpen_Success) \
    X(0x118, RAMVariables.SyncCount) \
    X(0x11C, RAMVariables.SyncAttempts) \
    X(0x120, RAMVariables.FrameCnt) \
    X(0x124, RAMVariables.EditPage) \
    X(0x125, RAMVariables.InitScreenChg_Time) \
    X(0x129, RAMVariables.InitScreenChg_Screen) \
    X(0x12A, RAMVariables.LastSync) \
    X(0x12E, RAMVariables.LoggingActive) \
    X(0x12F, RAMVariables.FileOpen) \
    X(0x130, RAMVariables.FileEject) \
    X(0x131, RAMVariables.LoggBitActive) \
    X(0x132, RAMVariables.USER_Eject_Bool) \
    X(0x133, RAMVariables.ValetMode2) \
    X(0x134, RAMVariables.ValetMode) \
    X(0x135, RAMVariables.MAP) \
    X(0x137, RAMVariables.AFR1_Max) \
    X(0x13B, RAMVariables.AFR2_Max) \
    X(0x13F, RAMVariables.Map_Max) \
    X(0x143, RAMVariables.OilTemp_Max) \
    X(0x147, RAMVariables.MIL) \
    X(0x148, RAMVariables.TransTemp_Max) \
    X(0x14C, RAMVariables.EBP2_Max_PSI) \
    X(0x150, RAMVariables.OilPress_Max_PSI) \
    X(0x154, RAMVariables.WasteGatePressure_Max_PSI) \
    X(0x158, RAMVariables.Radiator_Max_PSI) \
    X(0x15C, RAMVariables.RightTilt_Max) \
    X(0x160, RAMVariables.LeftTilt_Max) \
    X(0x164, RAMVariables.Lift_Max) \
    X(0x168, RAMVariables.Lift_Min) \
    X(0x16C, RAMVariables.Accel_Max) \
    X(0x170, RAMVariables.Decel_Max) \
    X(0x174, RAMVariables.Right_Max) \
    X(0x178, RAMVariables.Left_Max) \
    X(0x17C, RAMVariables.EGT2_Max) \
    X(0x180, RAMVariables.PressureRatio_Min) \
    X(0x184, RAMVariables.MassAir_Max) \
    X(0x188, RAMVariables.EGT1_Max) \
    X(0x18C, RAMVariables.O2Percent2_Max) \
    X(0x190, RAMVariables.O2SensorTemp2_Max) \
    X(0x194, RAMVariables.AFRGas2_Max) \
    X(0x198, RAMVariables.AirTemp_Max) \
    X(0x19C, RAMVariables.BatteryVolts_Min) \
    X(0x1A0, RAMVariables.Coolant_Max) \
    X(0x1A4, RAMVariables.TPS) \
    X(0x1A5, RAMVariables.DiffWheelSpeed_Max) \
    X(0x1A9, RAMVariables.InjectorDuty_Max) \
    X(0x1AD, RAMVariables.BrakePressure_Max) \
    X(0x1B1, RAMVariables.EngineHP_Max) \
    X(0x1B5, RAMVariables.CAM2_Max) \
    X(0x1B9, RAMVariables.CAM1_Max) \
    X(0x1BD, RAMVariables.InletPressure_Min) \
    X(0x1C1, RAMVariables.Torque_Max) \
    X(0x1C5, RAMVariables.EBP2_Max) \
    X(0x1C9, RAMVariables.EBP1_Max) \
    X(0x1CD, RAMVariables.OilPress_Max) \
    X(0x1D1, RAMVariables.WasteGatePressure_Max) \
    X(0x1D5, RAMVariables.Radiator_Max) \
    X(0x1D9, RAMVariables.DesEQ1_Max) \
    X(0x1DD, RAMVariables.DesEQ2_Max) \
    X(0x1E1, RAMVariables.MST_Max) \
    X(0x1E5, RAMVariables.DrivenWheel_Max) \
    X(0x1E9, RAMVariables.NonDrivenWheel_Max) \
    X(0x1ED, RAMVariables.EBP1_Max_PSI) \
    X(0x1F1, RAMVariables.Time_Since_Run) \
    X(0x1F5, RAMVariables.TransPress_Max) \
    X(0x1F9, RAMVariables.BayTemp_Max) \
    X(0x1FD, RAMVariables.KnockRTD1_Max) \
    X(0x201, RAMVariables.KnockRTD2_Max) \
    X(0x205, RAMVariables.KnockRTD3_Max) \
    X(0x209, RAMVariables.KnockRTD4_Max) \
    X(0x20D, RAMVariables.KnockRTD5_Max) \
    X(0x211, RAMVariables.KnockRTD6_Max) \
    X(0x215, RAMVariables.KnockRTD7_Max) \
    X(0x219, RAMVariables.KnockRTD8_Max) \
    X(0x21D, RAMVariables.RPM) \
    X(0x221, RAMVariables.LaunchTime_Max) \
    X(0x225, RAMVariables.RPM_Max) \
    X(0x229, RAMVariables.EGT2CAN_Max) \
    X(0x22D, RAMVariables.EGT3CAN_Max) \
    X(0x231, RAMVariables.EGT4CAN_Max) \
    X(0x235, RAMVariables.EGT1CAN_Max) \
    X(0x239, RAMVariables.EGT6CAN_Max) \
    X(0x23D, RAMVariables.EGT7CAN_Max) \
    X(0x241, RAMVariables.EGT8CAN_Max) \
    X(0x245, RAMVariables.EGT5CAN_Max) \
    X(0x249, RAMVariables.Y_Accel_ROC) \
    X(0x24D, RAMVariables.TC_Loss_Rate) \
    X(0x251, RAMVariables.arg_x) \
    X(0x253, RAMVariables.arg_y) \
    X(0x255, RAMVariables.SelectedGaugeType) \
    X(0x256, RAMVariables.SelectedGaugeIndex) \
    X(0x257, RAMVariables.EditMode) \
    X(0x258, RAMVariables.START_SCREEN) \
    /* end */

constexpr Xcp_MemoryMap_t ramMap[XCP_RAM_MAP_ROWS] = {XCP_RAM_ROWS(XCP_MAP_ROW, XCP_MAP_ROW)};
constexpr XCP_MAP_INFO_T ramMapInfo[XCP_RAM_MAP_ROWS] = {XCP_RAM_ROWS(XCP_MAP_INFO, XCP_MAP_TEXT_INFO)};
constexpr uint32_T ramMapSize = XCP_RAM_MAP_ROWS;
constexpr Xcp_Addr_t ramStart = 0x117, ramEnd = 0x259;

// The rows point into the RAM shadow of the settings. Each profile takes 0x78 = 120 bytes, which
// is why PROFILE_2 follows PROFILE_1 at 0x26E + 0x78 = 0x2E6.
#define XCP_EE_ROWS(X, T) \
    X(0x259, EEVariables_RAMShadow.LogNumber) \
    X(0x25D, EEVariables_RAMShadow.AN1_Voffset) \
    X(0x25F, EEVariables_RAMShadow.CurrentSensorAmpHigh) \
    X(0x261, EEVariables_RAMShadow.CurrentSensorAmpLow) \
    X(0x263, EEVariables_RAMShadow.PRESSURE_UNITS) \
    X(0x264, EEVariables_RAMShadow.CURRENT_QUAD_SCREEN) \
    X(0x265, EEVariables_RAMShadow.SELECTED_QUAD) \
    X(0x266, EEVariables_RAMShadow.AF_UNITS) \
    X(0x267, EEVariables_RAMShadow.SPEED_UNITS) \
    X(0x268, EEVariables_RAMShadow.TEMP_UNITS) \
    X(0x269, EEVariables_RAMShadow.LANGUAGE) \
    X(0x26A, EEVariables_RAMShadow.USER_PROFILE) \
    X(0x26B, EEVariables_RAMShadow.PROFILE_GAUGE_COUNT) \
    X(0x26E, EEVariables_RAMShadow.PROFILE_1) \
    X(0x2E6, EEVariables_RAMShadow.PROFILE_2) \
    X(0x35E, EEVariables_RAMShadow.PROFILE_3) \
    X(0x3D6, EEVariables_RAMShadow.CURRENT_SCREEN) \
    X(0x3D7, EEVariables_RAMShadow.BoostControl) \
    X(0x3D8, EEVariables_RAMShadow.TractionControl) \
    X(0x3D9, EEVariables_RAMShadow.HighOctane) \
    X(0x3DA, EEVariables_RAMShadow.ALT_TIRE) \
    X(0x3DB, EEVariables_RAMShadow.EEPROM_State) \
    /* end */

constexpr Xcp_MemoryMap_t EEMap[XCP_EE_MAP_ROWS] = {XCP_EE_ROWS(XCP_MAP_ROW, XCP_MAP_ROW)};
constexpr XCP_MAP_INFO_T EEMapInfo[XCP_EE_MAP_ROWS] = {XCP_EE_ROWS(XCP_MAP_INFO, XCP_MAP_TEXT_INFO)};
constexpr uint32_T EEMapSize = XCP_EE_MAP_ROWS;
constexpr Xcp_Addr_t EEStart = 0x259, EEEnd = 0x3DC;

// 21 is the length of SwIdTxt and 0x0BD its address; 0x102 and 0x106 are the addresses of
// HardwareType and EcuAddr. They are plain numbers, so they have to be changed together with the
// rows in XCP_CONST_ROWS.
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
        // A row count set too high leaves rows with address 0 and size 0 at the end of the array,
        // and those fail here.
        if (map[i].addr != next || map[i].size == 0)
            return false;
        // For ramEditMap, next starts at 0x115 and the 2 bytes of Abc move it to 0x117, which
        // equals the end.
        next += map[i].size;
    }
    return next == end;
}

// The row at `addr` maps `var` and has `size` bytes.
template <size_t N>
constexpr bool _MapHas(const Xcp_MemoryMap_t (&map)[N], Xcp_Addr_t addr, const void *var, uint32_T size)
{
    // The first row with the address decides. Packed maps hold each address once, so no later row
    // could match.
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
// The four ranges adjoin, so addresses 0x000 to 0x3DB are covered without a gap or an overlap, and
// each address belongs to one map.
static_assert(constEnd == ramEditStart && ramEditEnd == ramStart && ramEnd == EEStart && EEEnd == 0x3DC);
// 22 constant rows, 1 edit row, 94 RAM rows and 22 settings rows.
static_assert(XCP_CONST_MAP_ROWS + XCP_RAMEDIT_MAP_ROWS + XCP_RAM_MAP_ROWS + XCP_EE_MAP_ROWS == 139);

// What GET_ID points at.
static_assert(_MapHas(constMap, 0x0BD, &CONSTVariables.SwIdTxt, 21));
// Ties the literal in Xcp_IdTableRevPtr to its variable: if a row is moved, the build stops
// instead of the pointer naming other data.
static_assert(_MapHas(constMap, 0x100, &CONSTVariables.IdTableRev, 2));
static_assert(_MapHas(constMap, 0x102, &CONSTVariables.HardwareType, 4));
static_assert(_MapHas(constMap, 0x106, &CONSTVariables.EcuAddr, 4));

// The settings image is mapped from LogNumber to its last byte, the padding
// byte skipped: 4 + 6 + 8 + 3 + 360 + 6 bytes.
static_assert(EEEnd - EEStart == EEVARIABLES_SIZE - 12 - 1);

namespace {

// The default covers the 8-bit types and XCP_MAP_TEXT, whose count is already in bytes. A new
// wider type needs its own case, or its rows fail _InfoFits.
constexpr uint32_T _InfoElementBytes(XCP_MAP_TYPE_T type)
{
    switch (type) {
    case XCP_MAP_U16:
    case XCP_MAP_S16:
        return 2;
    case XCP_MAP_U32:
    case XCP_MAP_S32:
    case XCP_MAP_F32:
        return 4;
    case XCP_MAP_F64:
        return 8;
    default:
        return 1;
    }
}

// Every description covers its row's bytes.
template <size_t N>
constexpr bool _InfoFits(const Xcp_MemoryMap_t (&map)[N], const XCP_MAP_INFO_T (&info)[N])
{
    // Both arrays share N, so tables of different length do not compile. BuildUID, for example, is
    // a text of 21 elements of 1 byte, which matches its 0x100 - 0x0EB = 21 bytes.
    for (size_t i = 0; i < N; i++)
        if (_InfoElementBytes(info[i].type) * info[i].count != map[i].size)
            return false;
    return true;
}

}  // namespace

static_assert(_InfoFits(constMap, constMapInfo) && _InfoFits(ramEditMap, ramEditMapInfo) &&
              _InfoFits(ramMap, ramMapInfo) && _InfoFits(EEMap, EEMapInfo));
