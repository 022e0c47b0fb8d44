// The model's structures, the variable blocks' start values and the XCP
// address maps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Torvyn_Kolvar_V5z.h"
#include "data.h"
#include "xcp_map.h"

namespace {

// Both counters sit at file level because the callbacks below receive only the member and a second
// argument they ignore, which leaves no way to hand them a context. The callbacks only ever add,
// so a test has to zero the counters before each walk.
int g_nullTexts = 0;
int g_badTriggers = 0;

void CountNullText(string *member, const char *)
{
    // The callback gets the address of the member, so it inspects the pointer stored in the block
    // and not the text behind it.
    if (*member == nullptr)
        g_nullTexts++;
}

void CountBadTrigger(trigger_ref *member, const char *)
{
    // The reference is held against TRIGGER_REF_NULL and not against nullptr, because an empty
    // reference must still be callable: the test below calls one without checking it first.
    if (*member != TRIGGER_REF_NULL)
        g_badTriggers++;
}

// Reads `n` bytes at XCP address `addr` through the maps, as a tool's upload
// does; false when any byte has no row.
bool MapRead(uint32_T addr, void *dst, uint32_T n)
{
    // Every byte is looked up afresh, so one transfer may run across rows and even from one map
    // into another. The maps are searched in this order and the first row that covers the address
    // wins. When a byte has no row, the bytes before it are already in dst.
    struct Map {
        const Xcp_MemoryMap_t *rows;
        uint32_T count;
    } maps[] = {{constMap, constMapSize}, {ramEditMap, ramEditMapSize}, {ramMap, ramMapSize}, {EEMap, EEMapSize}};
    for (uint32_T i = 0; i < n; i++) {
        const uint32_T a = addr + i;
        bool found = false;
        for (const Map &m : maps)
            for (uint32_T r = 0; r < m.count && !found; r++)
                if (m.rows[r].addr <= a && a < m.rows[r].addr + m.rows[r].size) {
                    // A row covers addr up to but not including addr + size. For a row of 2 bytes
                    // at 0x25D, address 0x25E gives index 1, and 0x25F belongs to the next row.
                    static_cast<uint8_T *>(dst)[i] = static_cast<const uint8_T *>(m.rows[r].data)[a - m.rows[r].addr];
                    // This ends the row loop; the maps still to come are entered but leave at once
                    // on the same flag.
                    found = true;
                }
        if (!found)
            return false;
    }
    return true;
}

}  // namespace

TEST(ModelStructures, EveryTextStartsAtTheEmptyTextAndEveryReferenceIsCallable)
{
    // Whatever was there before.
    Torvyn_Kolvar_V5z_B.Message_ogi = nullptr;
    // These members get values other than their start values, so the checks after the reset can't
    // pass on what was there by chance.
    Torvyn_Kolvar_V5z_B.ValueString_di = nullptr;
    Torvyn_Kolvar_V5z_B.AFR1 = nullptr;
    Torvyn_Kolvar_V5z_B.EGT1 = 12.5;
    // No file is opened here. The handle only has to be non-null, so that the nullptr check
    // further down proves the reset cleared it.
    Torvyn_Kolvar_V5z_B.Merge = reinterpret_cast<file_type>(0x1234);

    Torvyn_Kolvar_V5z_ResetB();
    g_nullTexts = g_badTriggers = 0;
    Torvyn_Kolvar_V5z_ForEachText(CountNullText);
    Torvyn_Kolvar_V5z_ForEachTrigger(CountBadTrigger);
    EXPECT_EQ(g_nullTexts, 0);
    EXPECT_EQ(g_badTriggers, 0);
    // The addresses are compared, not the characters: the member must point at the one empty text
    // object itself.
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Message_ogi, &Torvyn_Kolvar_V5z_EmptyText);
    EXPECT_STREQ(S_StringText(Torvyn_Kolvar_V5z_B.ValueString_di), "");
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.EGT1, 0.0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Merge, nullptr);
    EXPECT_EQ(Torvyn_Kolvar_V5z_B.Icon, nullptr);
    for (uint8_T b : Torvyn_Kolvar_V5z_B.vorlix_xcp_tx_o5)
        EXPECT_EQ(b, 0);

    // Calling the empty reference does nothing, and a writer that formats
    // into the empty text (limit size - 1 = 0) writes nothing.
    Torvyn_Kolvar_V5z_B.Merge_f();
    // With a limit of 0 snprintf stores nothing, not even a terminator, so the shared empty text
    // survives a writer that doesn't check for it. This relies on its size being 1; a size of 0
    // would make size - 1 wrap to a huge limit.
    S_String *s = Torvyn_Kolvar_V5z_B.RPeakValue_a;
    snprintf(s->string, s->size - 1, "%5.2f", 3.14159);
    EXPECT_STREQ(S_StringText(s), "");

    EXPECT_EQ(TORVYN_B_STRING_COUNT, 512u);
    EXPECT_EQ(TORVYN_B_TRIGGER_COUNT, 85u);
}

TEST(ModelStructures, ANullTextReadsEmpty)
{
    // The array has no terminator on purpose. A text of size 0 must read as empty without its
    // buffer being looked at, or the string comparison would run past the end of the array.
    char buf[5] = {'a', 'b', 'c', 'd', 'e'};
    S_String noBuffer = {5, nullptr};
    S_String noSize = {0, buf};
    EXPECT_STREQ(S_StringText(nullptr), "");
    EXPECT_STREQ(S_StringText(&noBuffer), "");
    EXPECT_STREQ(S_StringText(&noSize), "");
}

TEST(ModelStructures, StatesAndEdgeStatesStartValues)
{
    Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_nf = 1;
    Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_e = 9;
    Torvyn_Kolvar_V5z_ResetDWork();
    EXPECT_EQ(Torvyn_Kolvar_V5z_DWork.UnitDelay_DSTATE_nf, 0);
    EXPECT_EQ(Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_e, 0);

    // The edge states are filled byte by byte with 0x55, which is neither of the two start values,
    // so a state the reset skips shows up. Indexing by byte works because each state takes one
    // byte.
    uint8_T *z = reinterpret_cast<uint8_T *>(&Torvyn_Kolvar_V5z_PrevZCSigState);
    for (size_t i = 0; i < sizeof Torvyn_Kolvar_V5z_PrevZCSigState; i++)
        z[i] = 0x55;
    Torvyn_Kolvar_V5z_ResetPrevZC();
    // In member order: EditNextQuad (13), EditPage (16) and LogWrite (18) start at 1.
    for (int i = 0; i < 19; i++)
        EXPECT_EQ(z[i], (i == 13 || i == 16 || i == 18) ? 1 : 0) << "edge state " << i;
    // These two offsets tie the bare indexes above to member names. A member inserted before them
    // shifts the numbers, and the list 13, 16, 18 then has to follow.
    EXPECT_EQ(offsetof(PrevZCSigStates_Torvyn_Kolvar_V5z, LogWrite_Trig_ZCE), 18u);
    EXPECT_EQ(offsetof(PrevZCSigStates_Torvyn_Kolvar_V5z, QuadNext), 15u);
}

TEST(ModelStructures, ConstantBlockOutputs)
{
    const ConstBlockIO_Torvyn_Kolvar_V5z &c = Torvyn_Kolvar_V5z_ConstB;
    EXPECT_EQ(c.Width, 191u);
    EXPECT_EQ(c.Width_j, 69u);
    EXPECT_EQ(c.Width_k, 69u);
    // Only the total is checked here, so a failure doesn't tell which of the four widths is off.
    EXPECT_EQ(c.Width1 + c.Width1_g + c.Width2 + c.Width2_c, 4u);
    EXPECT_EQ(c.Width3, 10u);
    EXPECT_EQ(c.Width3_k, 10u);
    EXPECT_EQ(c.Width_ir, 4);
    // Header lengths of the data log match its arrays.
    EXPECT_EQ(c.Width_i, sizeof Torvyn_Kolvar_V5z_ConstP.Constant2_Value_h);
    EXPECT_EQ(c.Width2_m, sizeof Torvyn_Kolvar_V5z_ConstP.Constant6_Value_e);
    EXPECT_EQ(c.Width2_e, sizeof Torvyn_Kolvar_V5z_ConstP.Constant6_Value_i);
    EXPECT_EQ(c.Width3_g, sizeof Torvyn_Kolvar_V5z_ConstP.Constant7_Value_f);
    EXPECT_EQ(c.Width3_o, sizeof Torvyn_Kolvar_V5z_ConstP.Constant7_Value_i);
    EXPECT_EQ(c.Product_o, 19.0);
    EXPECT_EQ(c.Product_cv, 95.0);
    EXPECT_EQ(c.Sum, 0.0);
    // The macro is expanded once for each real member, and the preprocessor can't filter by name,
    // so the prefix is tested at run time: rfind with position 0 is a "starts with" test. The
    // count guards against a prefix that matches nothing, which would let the whole check pass
    // without comparing a value.
    int sweeps = 0;
#define CHECK_SWEEP(name, value)                                    \
    if (std::string(#name).rfind("Sum1_", 0) == 0) {                \
        EXPECT_EQ(c.name, 72.0) << #name;                           \
        sweeps++;                                                   \
    }
    TORVYN_CONSTB_REAL_MEMBERS(CHECK_SWEEP)
#undef CHECK_SWEEP
    EXPECT_GT(sweeps, 100);
}

// ---------------------------------------------------------------------------

TEST(VariableBlocks, StartValues)
{
    // These values are read from the live block without a reset first, so they hold only while no
    // earlier test in the same process leaves them changed.
    EXPECT_EQ(RAMVariables.START_SCREEN, 255);
    EXPECT_EQ(RAMVariables.arg_x, 0);
    EXPECT_EQ(RAMVariables.EditMode, 0);

    RAMEditVariables.Abc = 5;
    initRAMEditVariables(&RAMEditVariables);
    EXPECT_EQ(RAMEditVariables.INIT_RAM_Variables, 55);
    EXPECT_EQ(RAMEditVariables.Abc, -20);

    const EEVariables_T &d = EEVariables_DEFAULT;
    EXPECT_EQ(d.uiCRC, 0u);
    EXPECT_EQ(d.ulEECounter, 0u);
    EXPECT_EQ(d.EE_UniqID, 0x3048483Cu);
    EXPECT_EQ(d.AN1_Voffset, -20);
    EXPECT_EQ(d.CurrentSensorAmpHigh, 200);
    EXPECT_EQ(d.CurrentSensorAmpLow, -200);
    EXPECT_EQ(d.USER_PROFILE, 1);
    EXPECT_EQ(d.CURRENT_SCREEN, 1);
    // The sum tells how many of these switches are on by default, not which.
    EXPECT_EQ(d.BoostControl + d.TractionControl + d.HighOctane + d.ALT_TIRE, 2);
    for (uint8_T n : d.PROFILE_GAUGE_COUNT)
        EXPECT_EQ(n, 15);

    // Page 3, slot 2 of profile 2 is the code at image offset 154 + 2 x 9.
    const uint8_T *bytes = reinterpret_cast<const uint8_T *>(&d);
    // Page 3, slot 2 gives index (3 - 1) x 4 + (2 - 1) = 9, so the word lies at byte 172. Reading
    // it both by raw offset and by member pins the layout of the block as well as the index
    // formula.
    uint16_T code;
    memcpy(&code, bytes + 154 + 2 * 9, 2);
    EXPECT_EQ(code, 0x000F);
    EXPECT_EQ(d.PROFILE_2[(3 - 1) * 4 + (2 - 1)], 0x000F);
    EXPECT_EQ(d.PROFILE_1[(8 - 1) * 4], 0x0200);   // page 8: the double-tall gauge
    EXPECT_EQ(d.PROFILE_3[(15 - 1) * 4], 0x0304);  // page 15: a large gauge
    EXPECT_EQ(memcmp(d.PROFILE_1, d.PROFILE_3, sizeof d.PROFILE_1), 0);

    const CONSTVariables_T &k = CONSTVariables;
    EXPECT_EQ(k.PROFILE_DEFAULT[(3 - 1) * 4 + 3], 0x003A);
    EXPECT_EQ(k.PROFILE_DEFAULT[(6 - 1) * 4 + 1], 0x001A);
    // Page 7 starts at index (7 - 1) x 4 = 24, and the remaining 9 pages of 4 codes make 36 codes
    // of 2 bytes each.
    EXPECT_EQ(memcmp(k.PROFILE_DEFAULT + 24, d.PROFILE_1 + 24, 36 * 2), 0);  // pages 7 to 15
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(k.ModelName), 17), "Torvyn_Kolvar_V5z");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(k.CalIdTxt), 25), "Torvyn_Kolvar_V5z_667_000");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(k.DateStamp), 11), "27-May-2019");
    EXPECT_EQ(k.BuildNumber, 667u);
    EXPECT_EQ(k.Xmax, 319);
    EXPECT_EQ(k.GaugeHeight, 117);

    EXPECT_EQ(PROFILE_1_ELEMENTS(), 60u);
    EXPECT_EQ(SwIdTxt_ELEMENTS(), 21u);
    EXPECT_EQ(START_SCREEN_Ptr(), &RAMVariables.START_SCREEN);
    // Comparing addresses shows that the accessor yields the live setting itself and not a copy or
    // the default.
    EXPECT_EQ(&SPEED_UNITS_Data(), &EEVariables_RAMShadow.SPEED_UNITS);
}

TEST(XcpMaps, TheToolReadsTheIdentificationAndTheSettings)
{
    // The identification fills all 21 bytes and leaves no room for a terminator, so the string
    // below is built with an explicit length. MapRead writes idStringLen bytes, which therefore
    // must not exceed this array.
    char id[21];
    ASSERT_TRUE(MapRead(Xcp_SlaveIds[0].idString, id, Xcp_SlaveIds[0].idStringLen));
    EXPECT_EQ(std::string(id, 21), "Torvyn_Kolvar_V5z_667");
    uint32_T hw = 0, ecu = 0;
    uint16_T rev = 0;
    ASSERT_TRUE(MapRead(Xcp_SlaveIds[0].hardwareType, &hw, 4));
    ASSERT_TRUE(MapRead(Xcp_SlaveIds[0].ecuAddr, &ecu, 4));
    ASSERT_TRUE(MapRead(Xcp_IdTableRevPtr, &rev, 2));
    EXPECT_EQ(hw, 320u);
    EXPECT_EQ(ecu, 253u);
    EXPECT_EQ(rev, 2);

    // A transfer across rows reads the next member by XCP address.
    EEVariables_RAMShadow.LogNumber = 0x11223344;
    EEVariables_RAMShadow.AN1_Voffset = -2;
    uint8_T six[6];
    ASSERT_TRUE(MapRead(0x259, six, 6));
    // The maps hand out memory as it lies, so the expected bytes are little-endian: 0x11223344
    // gives 44 33 22 11 at 0x259 to 0x25C, and -2 (0xFFFE) gives FE FF at 0x25D.
    const uint8_T expect[6] = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF};
    EXPECT_EQ(memcmp(six, expect, 6), 0);

    RAMEditVariables.Abc = 0x1234;
    uint16_T abc = 0;
    ASSERT_TRUE(MapRead(0x115, &abc, 2));
    EXPECT_EQ(abc, 0x1234);
    ASSERT_TRUE(MapRead(0x3DB, six, 1));
    EXPECT_FALSE(MapRead(0x3DB, six, 2));  // past the last mapped byte
}

TEST(XcpMaps, RowsPointIntoTheirBlocksAndSkipThePadding)
{
    struct Block {
        const Xcp_MemoryMap_t *rows;
        uint32_T count;
        const void *base;
        size_t size;
    } blocks[] = {{constMap, constMapSize, &CONSTVariables, sizeof CONSTVariables},
                  {ramEditMap, ramEditMapSize, &RAMEditVariables, sizeof RAMEditVariables},
                  {ramMap, ramMapSize, &RAMVariables, sizeof RAMVariables},
                  {EEMap, EEMapSize, &EEVariables_RAMShadow, sizeof EEVariables_RAMShadow}};
    // A set of the settings offsets covered by some row. It holds each offset once however many
    // rows cover it, so it shows gaps but not overlaps.
    std::set<size_t> eeBytes;
    for (const Block &b : blocks) {
        std::set<const void *> seen;
        for (uint32_T r = 0; r < b.count; r++) {
            const Xcp_MemoryMap_t &row = b.rows[r];
            size_t off = (size_t)(static_cast<const char *>(row.data) - static_cast<const char *>(b.base));
            EXPECT_LE(off + row.size, b.size) << "row at 0x" << std::hex << row.addr;
            // insert reports false when the address is already in the set. This finds two rows
            // with the same start address, not rows that overlap only in part.
            EXPECT_TRUE(seen.insert(row.data).second) << "a variable mapped twice at 0x" << std::hex << row.addr;
            if (b.base == &EEVariables_RAMShadow)
                for (size_t i = 0; i < row.size; i++)
                    eeBytes.insert(off + i);
        }
    }
    EXPECT_EQ(ramMapSize, 94u);
    // Settings bytes 12..399 are mapped except the padding byte 33.
    for (size_t i = 0; i < EEVARIABLES_SIZE; i++)
        EXPECT_EQ(eeBytes.count(i), (i >= 12 && i != 33) ? 1u : 0u) << "settings byte " << i;
}
