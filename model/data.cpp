// The variable blocks, the settings defaults and the settings image's
// restore and store.
#include "data.h"

#include <bit>
#include <cstddef>
#include <cstdio>

#include "XcpDriver/xcp.h"
#include "crc.h"
#include "eeprom.h"

// The settings image is its stored format: little-endian, 400 bytes, every
// member at its stored offset.
static_assert(std::endian::native == std::endian::little, "the stored image is little-endian");
// The last member, EEPROM_State at 399, is one byte long, so 400 means the compiler added no tail
// padding. A member added, moved or resized fails the build here instead of misreading images
// already stored.
static_assert(sizeof(EEVariables_T) == EEVARIABLES_SIZE, "settings image of 400 bytes");
static_assert(offsetof(EEVariables_T, uiCRC) == 0);
static_assert(offsetof(EEVariables_T, ulEECounter) == 4);
static_assert(offsetof(EEVariables_T, EE_UniqID) == 8);
static_assert(offsetof(EEVariables_T, LogNumber) == 12);
static_assert(offsetof(EEVariables_T, AN1_Voffset) == 16);
static_assert(offsetof(EEVariables_T, CurrentSensorAmpHigh) == 18);
static_assert(offsetof(EEVariables_T, CurrentSensorAmpLow) == 20);
static_assert(offsetof(EEVariables_T, PRESSURE_UNITS) == 22);
static_assert(offsetof(EEVariables_T, CURRENT_QUAD_SCREEN) == 23);
static_assert(offsetof(EEVariables_T, SELECTED_QUAD) == 24);
static_assert(offsetof(EEVariables_T, AF_UNITS) == 25);
static_assert(offsetof(EEVariables_T, SPEED_UNITS) == 26);
static_assert(offsetof(EEVariables_T, TEMP_UNITS) == 27);
static_assert(offsetof(EEVariables_T, LANGUAGE) == 28);
static_assert(offsetof(EEVariables_T, USER_PROFILE) == 29);
static_assert(offsetof(EEVariables_T, PROFILE_GAUGE_COUNT) == 30);
// pad fills byte 33 so that the 16-bit page codes start on an even offset, 34.
static_assert(offsetof(EEVariables_T, pad) == 33);
static_assert(offsetof(EEVariables_T, PROFILE_1) == 34);
// Each profile takes 60 codes of 2 bytes, 120 bytes: 34 + 120 = 154, 154 + 120 = 274, 274 + 120 =
// 394.
static_assert(offsetof(EEVariables_T, PROFILE_2) == 154);
static_assert(offsetof(EEVariables_T, PROFILE_3) == 274);
static_assert(offsetof(EEVariables_T, CURRENT_SCREEN) == 394);
static_assert(offsetof(EEVariables_T, BoostControl) == 395);
static_assert(offsetof(EEVariables_T, TractionControl) == 396);
static_assert(offsetof(EEVariables_T, HighOctane) == 397);
static_assert(offsetof(EEVariables_T, ALT_TIRE) == 398);
static_assert(offsetof(EEVariables_T, EEPROM_State) == 399);

namespace {

// Default pages of every profile, four codes per page, pages 1 to 15.
constexpr uint16_T kProfileDefaults[PROFILE_CODES] = {
    0x0000, 0x0022, 0x0100, 0x0000,  //  1
    0x0300, 0x0000, 0x0000, 0x0000,  //  2
    0x000E, 0x000F, 0x002C, 0x0022,  //  3
    0x0008, 0x0017, 0x0029, 0x0031,  //  4
    0x0024, 0x000A, 0x0009, 0x0006,  //  5
    0x000C, 0x000D, 0x0011, 0x0012,  //  6
    0x0000, 0x0022, 0x0013, 0x002F,  //  7
    0x0200, 0x0022, 0x0000, 0x002F,  //  8
    0x0014, 0x0015, 0x0010, 0x0018,  //  9
    0x0301, 0x0000, 0x0000, 0x0000,  // 10
    0x0019, 0x001A, 0x001B, 0x001C,  // 11
    0x001D, 0x001E, 0x001F, 0x0020,  // 12
    0x0025, 0x0026, 0x0027, 0x0028,  // 13
    0x0023, 0x0021, 0x000B, 0x0002,  // 14
    0x0304, 0x0000, 0x0000, 0x0000,  // 15
};

// The pages of the constant block: its own first six, then the defaults.
constexpr uint16_T kProfileConstFirst[24] = {
    0x0000, 0x0001, 0x0100, 0x0000,  // 1
    0x0300, 0x0000, 0x0000, 0x0000,  // 2
    0x001E, 0x002C, 0x0032, 0x003A,  // 3
    0x000C, 0x000D, 0x000E, 0x000F,  // 4
    0x0010, 0x0011, 0x0012, 0x0013,  // 5
    0x0003, 0x001A, 0x001F, 0x0007,  // 6
};

// Being constexpr, it lets both the constant defaults and the live image be filled at compile time
// from one set of values.
constexpr EEVariables_T _MakeDefaults()
{
    EEVariables_T d{};
    // The CRC word stays 0 and is not computed here, so App_EE_Store compares it with the real CRC
    // of the image and asks for a store.
    d.uiCRC = 0;
    d.ulEECounter = 0;
    d.EE_UniqID = EEVARIABLES_UNIQID;
    d.LogNumber = 0;
    d.AN1_Voffset = -20;
    d.CurrentSensorAmpHigh = 200;
    d.CurrentSensorAmpLow = -200;
    d.PRESSURE_UNITS = 1;
    d.CURRENT_QUAD_SCREEN = 1;
    d.SELECTED_QUAD = 1;
    d.AF_UNITS = 1;
    d.SPEED_UNITS = 1;
    d.TEMP_UNITS = 1;
    d.LANGUAGE = 0;
    d.USER_PROFILE = 1;
    for (auto &count : d.PROFILE_GAUGE_COUNT)
        count = 15;
    d.pad = 0;
    // All three profiles start with the same pages. Element 9 is page 3, slot 2, as (3 - 1) x 4 +
    // (2 - 1) = 9, and gets 0x000F: type 0, index 15.
    for (int i = 0; i < PROFILE_CODES; i++)
        d.PROFILE_1[i] = d.PROFILE_2[i] = d.PROFILE_3[i] = kProfileDefaults[i];
    d.CURRENT_SCREEN = 1;
    d.BoostControl = 1;
    d.TractionControl = 1;
    d.HighOctane = 0;
    d.ALT_TIRE = 0;
    d.EEPROM_State = 0;
    return d;
}

// Copies a text into a byte array without its NUL; the lengths must match.
template <size_t N, size_t M>
constexpr void _SetText(uint8_T (&dst)[N], const char (&src)[M])
{
    // M counts the literal's NUL, N does not: "27-May-2019" has M = 12 and needs an array of 11. A
    // text of another length stops the build, so changing one means resizing its array in
    // CONSTVariables_T and its element count in the accessors.
    static_assert(M == N + 1, "text fills its array exactly");
    for (size_t i = 0; i < N; i++)
        dst[i] = (uint8_T)src[i];
}

constexpr CONSTVariables_T _MakeConst()
{
    CONSTVariables_T c{};
    // 24 codes are 6 pages of 4. Element 23 is the last code of page 6 from the block's own table;
    // element 24 is the first of page 7 and comes from the shared defaults.
    for (int i = 0; i < PROFILE_CODES; i++)
        c.PROFILE_DEFAULT[i] = i < 24 ? kProfileConstFirst[i] : kProfileDefaults[i];
    c.X1 = 0;
    c.X2 = 160;
    c.Y1 = 0;
    c.Y2 = 120;
    // Last column and row counted from 0: two slots of 160 columns end at 319, two of 120 rows at
    // 239.
    c.Xmax = 319;
    c.Ymax = 239;
    c.XC = 160;
    c.YC = 120;
    c.GaugeWidth = 152;
    c.GaugeHeight = 117;
    _SetText(c.ModelName, "Torvyn_Kolvar_V5z");
    // The number is also spelled out in SwIdTxt, CalIdTxt and BuildUID below; nothing derives one
    // from the other, so they have to be changed together.
    c.BuildNumber = 667;
    _SetText(c.TessorVersion, "Tessor 4.2.11");
    _SetText(c.VorlixVersion, "Vorlix 2.14.305");
    _SetText(c.SwIdTxt, "Torvyn_Kolvar_V5z_667");
    _SetText(c.CalIdTxt, "Torvyn_Kolvar_V5z_667_000");
    _SetText(c.BuildUID, "B667_20190527_1432_Q7");
    c.IdTableRev = 2;
    c.HardwareType = 320;
    c.EcuAddr = 253;
    _SetText(c.DateStamp, "27-May-2019");
    return c;
}

constexpr RAMVariables_T _MakeRam()
{
    RAMVariables_T r{};
    r.START_SCREEN = 255;  // no start screen taken yet
    return r;
}

// The CRC covers 396 bytes, 4 to 399. The CRC word itself is left out, since storing the result in
// it would otherwise change the result.
uint32_T _ImageCrc(const EEVariables_T &image)
{
    const U8 *bytes = reinterpret_cast<const U8 *>(&image);
    return uiCrcCalculation(bytes + 4, EEVARIABLES_SIZE - 4);
}

}  // namespace

constinit const EEVariables_T EEVariables_DEFAULT = _MakeDefaults();
// The live image holds the defaults from static initialisation on, so code that reads a setting
// before App_EE_Init finds usable values.
constinit EEVariables_T EEVariables_RAMShadow = _MakeDefaults();
constinit EEVariables_T EEVariables_RAMShadowCopy{};
constinit RAMVariables_T RAMVariables = _MakeRam();
constinit const CONSTVariables_T CONSTVariables = _MakeConst();
constinit RAMEditVariables_T RAMEditVariables = {55, -20};
constinit const RAMEditVariables_T RAMEditVariables_DEFAULT = {55, -20};

void App_EE_Init(void)
{
    // an XCP download writes the image under the XCP lock: the store
    // copies it under that lock, so each command's bytes are stored whole
    Store_eeprom_set_lock(Xcp_Lock, Xcp_Unlock);
    Restore_eeprom(&EEVariables_RAMShadow, &EEVariables_RAMShadowCopy, EEVARIABLES_SIZE);
    // The layout is checked before the CRC: a matching CRC only shows that the bytes are intact,
    // not that they mean what this struct says.
    if (EEVariables_RAMShadow.EE_UniqID != EEVARIABLES_UNIQID) {
        printf("Settings: stored layout 0x%08X is not 0x%08X, defaults loaded\n",
               (unsigned)EEVariables_RAMShadow.EE_UniqID, (unsigned)EEVARIABLES_UNIQID);
        App_EE_Defaults();
        return;
    }
    // The defaults carry the CRC word 0, so an image that failed its CRC in
    // the restore is defaulted here once more (which leaves its counter 0).
    if (EEVariables_RAMShadow.uiCRC != _ImageCrc(EEVariables_RAMShadow))
        App_EE_Defaults();
}

// Works on the live image only; the EEPROM is written by a later App_EE_Store.
void App_EE_Defaults(void)
{
    // Taken before the assignment below overwrites it with the default's 0.
    uint32_T counter = EEVariables_RAMShadow.ulEECounter;
    EEVariables_RAMShadow = EEVariables_DEFAULT;
    // 0xFFFFFFFF is tested first because it is also above 500000 and would otherwise give 1000. A
    // counter of 500001 gives 1000, one of 500000 leaves the 0.
    if (counter == 0xFFFFFFFFu)
        EEVariables_RAMShadow.ulEECounter = 0;
    else if (counter > 500000u)
        EEVariables_RAMShadow.ulEECounter = 1000;
    gucStoreEepromRequired = 1;
}

// Code that changes a setting need not report it: the fresh CRC no longer matches the one kept in
// uiCRC. The flag is only raised here, so a request made by App_EE_Defaults stands even when the
// CRCs agree.
void App_EE_Store(void)
{
    if (EEVariables_RAMShadow.uiCRC != _ImageCrc(EEVariables_RAMShadow))
        gucStoreEepromRequired = 1;
    Store_eeprom(&EEVariables_RAMShadow, &EEVariables_RAMShadowCopy, EEVARIABLES_SIZE);
}

void initRAMEditVariables(RAMEditVariables_T *)
{
    RAMEditVariables = RAMEditVariables_DEFAULT;
}

void initCONSTVariables(const CONSTVariables_T *) {}

// Zeroing the block here would lose the 255 in START_SCREEN that AppTrigger_FGND_DJRWa tests.
void initRAMVariables(RAMVariables_T *) {}
