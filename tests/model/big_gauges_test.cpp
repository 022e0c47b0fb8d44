// The large gauges and the double-size custom gauges on the started
// program: the block outputs are set directly, the quad screen selects the
// gauge by the slot's code and draws it, and the screenshot (the path of
// `unitsim screenshot`) is compared with tests/reference/biggauges_*.png
// (UPDATE_REFERENCE=1 rewrites them; look at them before checking them in).
// Beside the pictures: the needle geometry, the references and flags that
// initialize stores, the selection by code, the status texts and the light,
// the running minimum, the double-wide labels, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "Trigger_doubletall_custom.h"
#include "Trigger_doublewide_custom.h"
#include "Trigger_large_ACCEL.h"
#include "Trigger_large_AFR.h"
#include "Trigger_large_Boost.h"
#include "Trigger_large_FrontLift.h"
#include "Trigger_large_Lateral.h"
#include "Trigger_large_OilPress.h"
#include "Trigger_large_PFuelPress.h"
#include "Trigger_large_SideTilt.h"
#include "large_gauge.h"
#include "Trigger_large_Speedo.h"
#include "Trigger_large_rpm.h"
#include "data.h"
#include "dial_needle.h"
#include "dirtyrect.h"
#include "event_drv.h"
#include "eventhandler.h"
#include "gauges_recorder.h"
#include "gfxcore_screen.h"
#include "images.h"
#include "lcd_graphics.h"
#include "mmi.h"
#include "model_unit_fixture.h"
#include "ttfonts.h"
#include "layer_merger.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

constexpr U32 kQuadScreen = 0;
constexpr U16 kRed = 0xF800, kGreen = 0x07E0, kYellow = 0xFFE0, kTransparent = 0xFFFF;
constexpr U16 kKeyBarMark = 0x1234;
constexpr U16 kBackMark = 0x4208;  // the back layer under a gauge drawn alone

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The twelve gauges by code.
struct GAUGE_T {
    uint16_T code;
    trigger_ref trigger;
    trigger_ref B_T::*reference;
    boolean_T *enabled;
    const char *name;
};
const GAUGE_T kGauges[] = {
    {256, Trigger_doublewide_custom, &B_T::RPM_f, &Trigger_doublewide_custom_enabled, "doublewide"},
    {512, Trigger_doubletall_custom, &B_T::tall, &Trigger_doubletall_custom_enabled, "doubletall"},
    {768, Trigger_large_AFR, &B_T::AFR, &Trigger_large_AFR_enabled, "large_AFR"},
    {769, Trigger_large_Boost, &B_T::Boost, &Trigger_large_Boost_enabled, "large_Boost"},
    {770, Trigger_large_OilPress, &B_T::OilPress, &Trigger_large_OilPress_enabled, "large_OilPress"},
    {771, Trigger_large_PFuelPress, &B_T::Prim_FuelPress, &Trigger_large_PFuelPress_enabled, "large_PFuelPress"},
    {772, Trigger_large_Speedo, &B_T::SPeedo, &Trigger_large_Speedo_enabled, "large_Speedo"},
    {773, Trigger_large_rpm, &B_T::RPM_c, &Trigger_large_rpm_enabled, "large_rpm"},
    {774, Trigger_large_ACCEL, &B_T::ACCEL, &Trigger_large_ACCEL_enabled, "large_ACCEL"},
    {775, Trigger_large_Lateral, &B_T::Lateral, &Trigger_large_Lateral_enabled, "large_Lateral"},
    {776, Trigger_large_FrontLift, &B_T::FrontLift, &Trigger_large_FrontLift_enabled, "large_FrontLift"},
    {777, Trigger_large_SideTilt, &B_T::SideTilt, &Trigger_large_SideTilt_enabled, "large_SideTilt"},
};

// Every real, text and decimals member of the block outputs, and the real
// states, by name.
struct REAL_MEMBER_T {
    const char *name;
    real_T B_T::*member;
};
#define BIGGAUGES_REAL_ROW(name) {#name, &B_T::name},
const REAL_MEMBER_T kRealMembers[] = {TORVYN_B_REAL_MEMBERS(BIGGAUGES_REAL_ROW)};
#define BIGGAUGES_UINT8_ROW(name) &B_T::name,
uint8_T B_T::*const kUint8Members[] = {TORVYN_B_UINT8_MEMBERS(BIGGAUGES_UINT8_ROW)};
#define BIGGAUGES_DW_REAL_ROW(name) &D_Work_Torvyn_Kolvar_V5z::name,
real_T D_Work_Torvyn_Kolvar_V5z::*const kStateMembers[] = {TORVYN_DW_REAL_MEMBERS(BIGGAUGES_DW_REAL_ROW)};

S_String *m_longText;  // the text every member points at

class BigGauges : public ModelUnitTest {
  protected:
    void SetUp() override
    {
        ModelUnitTest::SetUp();
        Start();
        MMIScreenGoto(kQuadScreen);
        Passes(1);
    }

    // A text of its own buffer (size bytes, at least the text and two more),
    // as the 5 ms task points the text members at.
    S_String *Text(const char *text, uint32_T size = 0)
    {
        const uint32_T need = (uint32_T)strlen(text) + 2;
        m_buffers.emplace_back(size > need ? size : need, '\0');
        std::vector<char> &buf = m_buffers.back();
        snprintf(buf.data(), buf.size() - 1, "%s", text);
        m_texts.push_back(S_String{(uint32_T)buf.size(), buf.data()});
        return &m_texts.back();
    }
    void SetText(string B_T::*member, const char *text) { Torvyn_Kolvar_V5z_B.*member = Text(text); }
    // A display value text: "%*.*f" into an 11-byte buffer.
    void SetValue(string B_T::*member, int width, int precision, double value)
    {
        S_String *s = Text("", 11);
        Torvyn_Kolvar_V5z_UpdateDisplayValue250ms(1, 0, s, (uint8_T)width, (uint8_T)precision, value);
        Torvyn_Kolvar_V5z_B.*member = s;
    }

    // Slot codes of the current page, as the 5 ms task stores them; 200 is
    // no quad gauge, so such a slot stays empty.
    static void Page(uint16_T c1, uint16_T c2 = 200, uint16_T c3 = 200, uint16_T c4 = 200)
    {
        B_T &b = Torvyn_Kolvar_V5z_B;
        b.Type = c1 >> 8, b.ID = c1 & 0xFF;
        b.Type_j = c2 >> 8, b.ID_f = c2 & 0xFF;
        b.Type_j3 = c3 >> 8, b.ID_fr = c3 & 0xFF;
        b.Type_j3w = c4 >> 8, b.ID_frt = c4 & 0xFF;
    }

    // The gauge alone on cleared layers at the slot position.
    static void DrawAlone(trigger_ref trigger, uint16_T x = 0, uint16_T y = 0)
    {
        vLcdBlankerEx(kBackMark, 0xFFFF);
        Torvyn_Kolvar_V5z_SetXY(x, y);
        trigger();
    }

    static U16 Front(S32 x, S32 y) { return Layer2Buffer[y * SCREEN_WIDTH + x]; }
    static U16 Back(S32 x, S32 y) { return Layer1Buffer[y * SCREEN_WIDTH + x]; }
    static int CountFront(S32 l, S32 t, S32 r, S32 b, U16 colour)
    {
        int n = 0;
        for (S32 y = t; y <= b; ++y)
            for (S32 x = l; x <= r; ++x)
                n += Front(x, y) == colour;
        return n;
    }

    // The key bar's rows of the front layer, which no gauge may touch. (The
    // back layer's rows below the screen are never shown.)
    static void MarkKeyBarRows()
    {
        for (U32 i = SCREEN_WIDTH * SCREEN_HEIGHT; i < LAYER_SIZE_PIXELS; ++i)
            Layer2Buffer[i] = kKeyBarMark;
    }
    static ::testing::AssertionResult KeyBarRowsUntouched()
    {
        for (U32 i = SCREEN_WIDTH * SCREEN_HEIGHT; i < LAYER_SIZE_PIXELS; ++i)
            if (Layer2Buffer[i] != kKeyBarMark)
                return ::testing::AssertionFailure() << "pixel (" << i % SCREEN_WIDTH << ", " << i / SCREEN_WIDTH
                                                     << ") below the screen was drawn";
        return ::testing::AssertionSuccess();
    }

    void InsertStick()
    {
        root.Write("/media/stick0/.keep", "");
        root.Write("/media/usbinfo.txt", "stick0");
    }

    // Figures and texts of every gauge, as the 5 ms task would leave them
    // with the first unit of every setting.
    void TypicalData()
    {
        B_T &b = Torvyn_Kolvar_V5z_B;
        SetText(&B_T::PressureUnits, "PSI");
        SetText(&B_T::FuelUnits, "AFR");

        // 0: air-fuel ratio 1
        b.ValueDouble = 13.2, b.DisplayMin = 8.0, b.DisplayMax = 18.0, b.NumDec_hn = 2;
        b.ValueDouble_oz = 14.7, b.RPeakDouble = 15.8;
        SetText(&B_T::vorlix_string_printf_m, "AFR1 (Target=14.70)");
        SetValue(&B_T::ValueString_jo, 5, 2, 1.02);
        SetValue(&B_T::ValueString_f, 5, 2, 13.2);
        // 1: manifold pressure
        b.ValueDouble_le = 12.5, b.DisplayMin_cj = -14.7, b.DisplayMax_h = 40.0, b.NumDec_p3 = 2;
        b.ValueDouble_os = 18.0, b.RPeakDouble_gcr = 22.4;
        SetText(&B_T::vorlix_string_printf_j, "MAP (Setpt = 18.00)");
        SetValue(&B_T::ValueString_brl, 5, 0, 31.0);
        SetValue(&B_T::RPeakValue_a, 5, 2, 22.4);
        SetValue(&B_T::ValueString_di, 5, 2, 12.5);
        // 2: main fuel pressure
        b.ValueDouble_i1 = 58.0, b.DisplayMin_jo = 0.0, b.DisplayMax_e3 = 150.0, b.NumDec_fu = 0;
        SetText(&B_T::g_FuelPressure, "FUEL PRESS MAIN");
        SetValue(&B_T::ValueString_n, 5, 0, 58.0);
        // 3: oil pressure
        b.ValueDouble_lu = 45.0, b.DisplayMin_m = 0.0, b.DisplayMax_k1 = 150.0, b.NumDec_fl = 0;
        b.RPeakDouble_ej = 72.0;
        SetText(&B_T::g_OilPressure, "OIL PRESSURE");
        SetValue(&B_T::RPeakValue_eg, 5, 0, 72.0);
        SetValue(&B_T::ValueString_ch, 5, 0, 45.0);
        // 4: speed
        b.ValueDouble_gq = 87.0, b.DisplayMin_nsv = 0.0, b.DisplayMax_c1 = 250.0;
        b.ValueDouble_f3 = 65.0, b.RPeakDouble_lw = 112.0;
        SetValue(&B_T::ValueString_e3, 5, 0, 87.0);
        SetValue(&B_T::ValueString_jb, 5, 0, 65.0);
        // 5: engine speed
        b.ValueDouble_km = 6250.0, b.ValueDouble_er = 7200.0, b.RPeakDouble_mz = 7850.0;
        SetValue(&B_T::ValueString_do, 5, 0, 6250.0);
        SetValue(&B_T::ValueString_cs, 5, 0, 0.0);
        SetValue(&B_T::ValueString_ar, 5, 0, 7200.0);
        // 6: longitudinal acceleration
        b.ValueDouble_o0 = 0.45, b.DisplayMin_d = -2.0, b.DisplayMax_mx = 2.0, b.NumDec_auv = 2;
        b.RPeakDouble_a4 = 0.92;
        SetText(&B_T::g_ACCEL_G, "ACCEL G");
        SetText(&B_T::u_Gs, "Gs");
        SetText(&B_T::g_Accel_Max, "Accel");
        SetText(&B_T::g_Decel_Max, "Decel");
        SetValue(&B_T::RPeakValue_g4, 3, 2, 0.92);
        SetValue(&B_T::LPeakValue_e, 3, 2, -0.35);
        SetValue(&B_T::ValueString_mv, 3, 2, 0.45);
        // 7: lateral acceleration
        b.ValueDouble_ej = -0.62, b.DisplayMin_pb = -2.0, b.DisplayMax_ag = 2.0, b.NumDec_ly = 2;
        b.RPeakDouble_g1 = 1.10;
        SetText(&B_T::g_LATERAL_G, "LATERAL G");
        SetText(&B_T::g_Right_Max, "Right");
        SetText(&B_T::g_Left_Max, "Left");
        SetValue(&B_T::RPeakValue_e3, 3, 2, 1.10);
        SetValue(&B_T::LPeakValue_m, 3, 2, -0.80);
        SetValue(&B_T::ValueString_ac, 3, 2, -0.62);
        // 8: side tilt
        b.ValueDouble_gb = 7.0, b.DisplayMin_dc = -30.0, b.DisplayMax_ja = 30.0, b.NumDec_ho = 0;
        b.RPeakDouble_m = 12.0;
        SetText(&B_T::g_Side_Tilt_Degrees, "Side_Tilt");
        SetText(&B_T::u_Degr, "Degr");
        SetText(&B_T::g_RightTilt_Max, "RightTilt");
        SetText(&B_T::g_LeftTilt_Max, "LeftTilt");
        SetValue(&B_T::RPeakValue_bx, 3, 2, 12.0);
        SetValue(&B_T::LPeakValue_k, 3, 2, -9.0);
        SetValue(&B_T::ValueString_jbm, 3, 0, 7.0);
        // 9: front lift
        b.ValueDouble_m5 = -4.0, b.DisplayMin_hn = -30.0, b.DisplayMax_kn = 30.0, b.NumDec_h4 = 0;
        b.RPeakDouble_lt = 15.0;
        SetText(&B_T::g_Front_Lift_Degrees, "Front_Lift");
        SetText(&B_T::g_Lift_Max, "Lift Max");
        SetText(&B_T::g_Lift_Min, "Lift Min");
        SetValue(&B_T::RPeakValue_kem, 3, 2, 15.0);
        SetValue(&B_T::LPeakValue_f, 3, 2, -11.0);
        SetValue(&B_T::ValueString_jd, 3, 0, -4.0);
        // double-tall: spark advance and the octane switch
        b.ValueDouble_bs = 22.5, b.DisplayMin_ea = -25.0, b.DisplayMax_ldc = 50.0, b.NumDec_eo = 2;
        b.Icon_ou = &image_DcMnh;
        SetText(&B_T::g_SPARKADV, "SPARK ADV");
        SetText(&B_T::u_BTDC, "*BTDC");
        SetValue(&B_T::ValueString_l0e, 5, 2, 22.5);
        SetText(&B_T::g_HIOCTANE, "HIGH OCTANE");
        SetText(&B_T::g_LOWOCTANE, "LOW OCTANE");
        b.High_Low_Switch = 1.0;
        // double-wide: the rows not set above
        SetText(&B_T::g_IBOOST, "IBOOST POS");
        SetText(&B_T::u_PCT, "%");
        SetText(&B_T::L_WasteGateDuty, "WASTEGATE DUTY");
        SetValue(&B_T::ValueString_br, 3, 0, 45.5);
        SetText(&B_T::L_O2FUELMULTA, "O2 FUEL MULT A");
        SetText(&B_T::L_O2FUELMULTB, "O2 FUEL MULT B");
        SetValue(&B_T::ValueString_da, 5, 2, 0.98);
        SetText(&B_T::L_ETHANOLCONTENT, "ETHANOL CONTENT");
        SetValue(&B_T::ValueString_bf, 3, 0, 85.0);
        // the receive age of the light's message: fresh, light off
        b.Age_f = 0;
        b.Drivers_Information_Light = 0.0;
    }

    std::deque<std::vector<char>> m_buffers;
    std::deque<S_String> m_texts;
};

// ---------------------------------------------------------------------------
// Needle geometry

TEST(DialNeedle, TipsOfTheWorkedPositions)
{
    struct Case {
        const DIAL_T *dial;
        real_T px, py, a;
        S32 x, y;
    };
    const Case cases[] = {
        // quad tile, relative to its origin
        {&DIAL_QUAD, 68.0, 105.0, 0.0, 5, 29},
        {&DIAL_QUAD, 68.0, 105.0, 4.0, 10, 25},
        {&DIAL_QUAD, 68.0, 105.0, 40.0, 68, 7},
        {&DIAL_QUAD, 68.0, 105.0, 76.0, 125, 25},
        {&DIAL_QUAD, 68.0, 105.0, 80.0, 131, 29},  // pi/180 would give 130
        // common dial: stops, scale ends and middle
        {&DIAL_LARGE, 160.0, 140.0, 0.0, 50, 79},
        {&DIAL_LARGE, 160.0, 140.0, 4.0, 55, 71},
        {&DIAL_LARGE, 160.0, 140.0, 60.5, 158, 15},
        {&DIAL_LARGE, 160.0, 140.0, 117.0, 263, 70},
        {&DIAL_LARGE, 160.0, 140.0, 121.0, 268, 77},
        // speedometer and tachometer
        {&DIAL_SPEEDO, 160.0, 120.0, 0.0, 86, 188},
        {&DIAL_SPEEDO, 160.0, 120.0, 266.0, 233, 188},
        {&DIAL_SPEEDO, 160.0, 120.0, 270.0, 228, 193},
        {&DIAL_TACHO, 151.0, 137.0, 0.0, 64, 239},
        {&DIAL_TACHO, 151.0, 137.0, 231.0, 284, 139},  // 1 degree below the horizontal
        {&DIAL_TACHO, 151.0, 137.0, 235.0, 284, 148},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.dial->radius << " a " << c.a);
        const DIAL_POINT_T t = DialTip(*c.dial, c.px, c.py, c.a);
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.y, c.y);
    }
}

TEST(DialNeedle, PositionsAndColours)
{
    struct Case {
        const DIAL_T *dial;
        real_T x, m, M;
        real_T a;
        U16 colour;
    };
    const Case cases[] = {
        {&DIAL_LARGE, 8.0, 8.0, 18.0, 4.0, kYellow},      // V = m
        {&DIAL_LARGE, 18.0, 8.0, 18.0, 117.0, kYellow},   // V = M
        {&DIAL_LARGE, 13.0, 8.0, 18.0, 60.5, kYellow},    // middle
        {&DIAL_LARGE, 7.99, 8.0, 18.0, 4.0 - 0.01 * 113.0 / 10.0, kRed},
        {&DIAL_LARGE, 18.01, 8.0, 18.0, 4.0 + 10.01 * 113.0 / 10.0, kRed},
        {&DIAL_LARGE, 7.0, 8.0, 18.0, 0.0, kRed},          // below m by more than 4/113 of the range
        {&DIAL_LARGE, 19.0, 8.0, 18.0, 121.0, kRed},       // right stop
        {&DIAL_LARGE, kNaN, 8.0, 18.0, 0.0, kRed},
        {&DIAL_LARGE, kInf, 8.0, 18.0, 121.0, kRed},
        {&DIAL_LARGE, -kInf, 8.0, 18.0, 0.0, kRed},
        {&DIAL_LARGE, 5.0, 5.0, 5.0, 0.0, kYellow},        // m = M: equal to both: left stop
        {&DIAL_LARGE, 5.5, 5.0, 5.0, 121.0, kRed},         // above: right stop
        {&DIAL_LARGE, 4.5, 5.0, 5.0, 0.0, kRed},
        {&DIAL_LARGE, 0.0, 1.0, -1.0, 60.5, kRed},         // m > M: never in range
        {&DIAL_LARGE, 0.0, -kInf, kInf, 0.0, kYellow},     // inf / inf
        {&DIAL_LARGE, 1e300, -1e300, 1e300, 117.0, kYellow},
        {&DIAL_SPEEDO, 250.0, 0.0, 250.0, 266.0, kYellow},
        {&DIAL_TACHO, 9000.0, 0.0, 9000.0, 231.0, kYellow},
        {&DIAL_TACHO, 9001.0, 0.0, 9000.0, 4.0 + 227.0 * 9001.0 / 9000.0, kRed},
        {&DIAL_TACHO, 9000.0 * 231.0 / 227.0, 0.0, 9000.0, 235.0, kRed},
        {&DIAL_QUAD, 0.0, 6.0, 20.0, 0.0, kRed},           // 0.0 on a scale above 0: left stop
        {&DIAL_QUAD, 20.0 + 14.0 / 18.0 + 0.01, 6.0, 20.0, 80.0, kRed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " m " << c.m << " M " << c.M);
        EXPECT_NEAR(DialPosition(*c.dial, c.x, c.m, c.M), c.a, 1e-9);
        EXPECT_EQ(DialValueColour(c.x, c.m, c.M), c.colour);
    }
}

TEST(DialNeedle, RunningMinimumAndScaleTexts)
{
    EXPECT_EQ(DialRunningMinimum(3.0, 0.0), 0.0);
    EXPECT_EQ(DialRunningMinimum(-3.0, 0.0), -3.0);
    EXPECT_EQ(DialRunningMinimum(-3.0, -3.0), -3.0);
    EXPECT_EQ(DialRunningMinimum(kNaN, -1.0), -1.0);  // a NaN value keeps S
    EXPECT_EQ(DialRunningMinimum(2.0, kNaN), 2.0);

    struct Case {
        uint8_T d;
        real_T v;
        const char *text;
    };
    const Case cases[] = {
        {2, 8.0, "8.00"},           {0, 9000.0, "9000"},      {1, -14.7, "-14.7"},
        {0, -1e300, "-100000000"},  {2, 1e300, "1000000000"}, {3, 1234567.0, "1234567.00"},
        {255, 1.0, "1.00000000"},   {1, kNaN, "nan"},         {0, -kInf, "-inf"},
        {1, 0.05, "0.1"},           {0, 2.5, "2"},  // the C library's rounding
    };
    for (const Case &c : cases) {
        char buf[12];
        memset(buf, 'x', sizeof buf);
        S_String s = {sizeof buf, buf};
        DialFormatScale(&s, c.d, c.v);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(buf[11], 'x');  // the last byte is never written
    }
    S_String none = {0, nullptr};
    DialFormatScale(&none, 2, 1.0);  // left alone
    DialFormatScale(nullptr, 2, 1.0);
}

// ---------------------------------------------------------------------------
// References, flags and the selection by code

TEST_F(BigGauges, InitializeStoresEveryReferenceAndFlag)
{
    for (const GAUGE_T &g : kGauges) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(Torvyn_Kolvar_V5z_B.*g.reference, g.trigger);
        EXPECT_EQ(*g.enabled, 1);
    }
}

TEST_F(BigGauges, TheQuadScreenSelectsTheTriggerByCode)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    for (const GAUGE_T &g : kGauges) {
        SCOPED_TRACE(g.name);
        Page(g.code, g.code, g.code, 0);
        Passes(1);
        EXPECT_EQ(b.Merge_f, g.trigger);
        EXPECT_EQ(b.Merge_ks, g.trigger);
        EXPECT_EQ(b.Merge_d, g.trigger);
    }
    // codes of no gauge select nothing: index 1 of types 1 and 2, index 10
    // of type 3
    for (uint16_T code : {257, 513, 778, 1023}) {
        SCOPED_TRACE(code);
        Page(code);
        Passes(1);
        EXPECT_EQ(b.Merge_f, nullptr);
    }
}

// A code of no gauge draws nothing: the screen is the bare quad screen.
TEST_F(BigGauges, UnknownCodesDrawNothing)
{
    Page(200);
    Passes(1);
    const std::vector<U16> empty = ShownPixels(root.Path());
    for (uint16_T code : {257, 513, 778}) {
        Page(code);
        Passes(1);
        EXPECT_EQ(ShownPixels(root.Path()), empty) << code;
    }
}

// ---------------------------------------------------------------------------
// Reference pictures, through the quad screen

struct PICTURE_T {
    const char *name;
    uint16_T codes[4];
};
class BigGaugePictures : public BigGauges, public ::testing::WithParamInterface<PICTURE_T> {};

TEST_P(BigGaugePictures, MatchTheReference)
{
    const PICTURE_T &p = GetParam();
    TypicalData();
    // the minimum needles have seen a value below their current one
    Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_d3 = -0.35;
    Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_og = -0.80;
    Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_kg2 = -9.0;
    Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_mem = -11.0;
    Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_btl = -5.0;
    if (p.codes[0] == 773) {  // the tachometer with the light on, logging
        InsertStick();
        RAMVariables.LoggBitActive = 1;
        Torvyn_Kolvar_V5z_B.Drivers_Information_Light = 1.0;
    }
    Page(p.codes[0], p.codes[1], p.codes[2], p.codes[3]);
    MarkKeyBarRows();
    Passes(2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), std::string("biggauges_") + p.name));
    EXPECT_TRUE(KeyBarRowsUntouched());
}

INSTANTIATE_TEST_SUITE_P(, BigGaugePictures,
                         ::testing::Values(PICTURE_T{"large0_afr", {768}}, PICTURE_T{"large1_boost", {769}},
                                           PICTURE_T{"large2_fuelpress", {770}},
                                           PICTURE_T{"large3_oilpress", {771}}, PICTURE_T{"large4_speedo", {772}},
                                           PICTURE_T{"large5_rpm_light", {773}}, PICTURE_T{"large6_accel", {774}},
                                           PICTURE_T{"large7_lateral", {775}},
                                           PICTURE_T{"large8_sidetilt", {776}},
                                           PICTURE_T{"large9_frontlift", {777}},
                                           PICTURE_T{"doubletall_right", {200, 512, 200, 200}},
                                           PICTURE_T{"doublewide_bottom", {200, 200, 256, 200}},
                                           // pages 1 and 8 of the default profile, beside quad tiles
                                           PICTURE_T{"page1_doublewide_with_tiles", {0x0000, 0x0022, 0x0100, 0x0000}},
                                           PICTURE_T{"page8_doubletall_with_tiles", {0x0200, 0x0022, 0x0000, 0x002F}}),
                         [](const ::testing::TestParamInfo<PICTURE_T> &info) { return info.param.name; });

// Out of range: the boost value above its scale pins a red needle at the
// right stop; spark advance below its scale, in the double-tall gauge at
// the left, pins a red needle at the left stop, with LOW OCTANE.
TEST_F(BigGauges, OutOfRangePictures)
{
    TypicalData();
    B_T &b = Torvyn_Kolvar_V5z_B;
    b.ValueDouble_le = 48.0;
    SetValue(&B_T::ValueString_di, 5, 2, 48.0);
    Page(769);
    Passes(2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "biggauges_red_boost"));
    EXPECT_EQ(Front(268, 77), kRed);  // the tip at the right stop
    EXPECT_EQ(CountFront(0, 30, 319, 239, kYellow) > 0, true);  // the value text stays yellow

    b.ValueDouble_bs = -40.0;
    b.High_Low_Switch = 0.0;
    SetValue(&B_T::ValueString_l0e, 5, 2, -40.0);
    Page(512);
    Passes(2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "biggauges_red_doubletall"));
    // the left stop of the tile at origin (6, 50): tip (11, 79), only its
    // outer end above the band stays
    EXPECT_EQ(Front(6 + 5, 50 + 29 - 25), kTransparent);
}

// ---------------------------------------------------------------------------
// Behaviour

// The value needle's tip on the common dial, in both colours, through the
// gauge's own members.
TEST_F(BigGauges, CommonDialTipsAndColours)
{
    TypicalData();
    B_T &b = Torvyn_Kolvar_V5z_B;
    struct Case {
        real_T v;
        S32 x, y;
        U16 colour;
    };
    const Case cases[] = {
        {18.0, 263, 70, kYellow},  // V = M: a = 117
        {30.0, 268, 77, kRed},     // right stop
        {8.0, 55, 71, kYellow},    // V = m: a = 4
        {kNaN, 50, 79, kRed},      // left stop
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        b.ValueDouble = c.v;
        DrawAlone(Trigger_large_AFR);
        EXPECT_EQ(Front(c.x, c.y), c.colour);
    }
}

TEST_F(BigGauges, StatusTextsFollowTheStick)
{
    TypicalData();
    auto colours = [](S32 top) {
        return std::make_pair(CountFront(280, top, 319, top + 9, kGreen) > 0,
                              CountFront(280, top, 319, top + 9, kRed) > 0);
    };
    const auto green = std::make_pair(true, false), red = std::make_pair(false, true);
    for (const GAUGE_T &g : kGauges) {
        if (g.code < 768)
            continue;
        SCOPED_TRACE(g.name);
        RAMVariables.LoggBitActive = 1;
        DrawAlone(g.trigger);
        EXPECT_EQ(colours(1), red);
        EXPECT_EQ(colours(11), red);
        EXPECT_EQ(colours(21), red);
    }

    InsertStick();
    DrawAlone(Trigger_large_Speedo);
    EXPECT_EQ(colours(1), green);
    EXPECT_EQ(colours(11), green);
    EXPECT_EQ(colours(21), red);
    RAMVariables.LoggBitActive = 0;
    DrawAlone(Trigger_large_Speedo);
    EXPECT_EQ(colours(11), red);

    ASSERT_TRUE(EventHandlerIsUSBStickInserted());
    EventHandlerUSBStickEject();
    root.Write("/app/event/app_command", "USBSTICK_EJECTREADY");
    event_trigger(EVENTID_EVENT1);
    EventHandlerProcess();
    DrawAlone(Trigger_large_rpm);
    EXPECT_EQ(colours(1), red);
    EXPECT_EQ(colours(11), red);
    EXPECT_EQ(colours(21), green);
}

TEST_F(BigGauges, DriverInformationLight)
{
    TypicalData();
    B_T &b = Torvyn_Kolvar_V5z_B;
    // the overlay's own pixels (its 0xFFFF stays transparent) that no other
    // drawing of the gauge covers: count those that show on the front layer
    const U16 *overlay = BitmapPixels(&image_xwGco);
    auto shown = [&]() {
        int n = 0, of = 0;
        for (S32 y = 0; y < 238; ++y)
            for (S32 x = 0; x < 316; ++x)
                if (overlay[y * 320 + x] != 0xFFFF) {
                    ++of;
                    n += Front(x + 4, y + 2) == overlay[y * 320 + x];
                }
        return of > 0 ? (double)n / of : 0.0;
    };
    struct Case {
        uint16_T age;
        real_T light;
        bool lit;
    };
    const Case cases[] = {
        {0, 1.0, true}, {299, 1.0, true}, {300, 1.0, false}, {65535, 1.0, false},
        {0, 0.0, false}, {0, -1.0, true}, {0, kNaN, true},  // NaN is not 0.0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.age << " " << c.light);
        b.Age_f = c.age;
        b.Drivers_Information_Light = c.light;
        for (const GAUGE_T &g : kGauges) {
            if (g.code < 768)
                continue;
            SCOPED_TRACE(g.name);
            DrawAlone(g.trigger);
            if (c.lit) {
                EXPECT_GT(shown(), 0.8);
            } else {
                EXPECT_LT(shown(), 0.2);
            }
        }
    }
}

// The running minimum of the four gauges that have one: it starts at 0.0,
// holds the lowest value seen while its gauge is drawn, keeps S for a NaN,
// and changes only while its own gauge is drawn.
TEST_F(BigGauges, RunningMinimum)
{
    TypicalData();
    B_T &b = Torvyn_Kolvar_V5z_B;
    D_Work_Torvyn_Kolvar_V5z &dw = Torvyn_Kolvar_V5z_DWork;
    struct Case {
        trigger_ref trigger;
        real_T B_T::*value;
        real_T D_Work_Torvyn_Kolvar_V5z::*state;
    };
    const Case cases[] = {
        {Trigger_large_ACCEL, &B_T::ValueDouble_o0, &D_Work_Torvyn_Kolvar_V5z::UnitDelay1_DSTATE_d3},
        {Trigger_large_Lateral, &B_T::ValueDouble_ej, &D_Work_Torvyn_Kolvar_V5z::UnitDelay1_DSTATE_og},
        {Trigger_large_FrontLift, &B_T::ValueDouble_gb, &D_Work_Torvyn_Kolvar_V5z::UnitDelay1_DSTATE_kg2},
        {Trigger_large_SideTilt, &B_T::ValueDouble_m5, &D_Work_Torvyn_Kolvar_V5z::UnitDelay1_DSTATE_mem},
        {Trigger_doubletall_custom, &B_T::ValueDouble_bs, &D_Work_Torvyn_Kolvar_V5z::UnitDelay1_DSTATE_btl},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dw.*c.state, 0.0);
        b.*c.value = 1.5;
        DrawAlone(c.trigger);
        EXPECT_EQ(dw.*c.state, 0.0);  // above the starting 0.0
        b.*c.value = -0.5;
        DrawAlone(c.trigger);
        EXPECT_EQ(dw.*c.state, -0.5);
        b.*c.value = kNaN;
        DrawAlone(c.trigger);
        EXPECT_EQ(dw.*c.state, -0.5);
        b.*c.value = -1.0;
        DrawAlone(Trigger_large_AFR);  // another gauge: no change
        EXPECT_EQ(dw.*c.state, -0.5);
        dw.*c.state = kNaN;
        b.*c.value = 0.25;
        DrawAlone(c.trigger);
        EXPECT_EQ(dw.*c.state, 0.25);
    }
    // the flag off: nothing drawn, nothing kept
    Trigger_large_ACCEL_enabled = 0;
    b.ValueDouble_o0 = -1.75;
    DrawAlone(Trigger_large_ACCEL);
    Trigger_large_ACCEL_enabled = 1;
    EXPECT_EQ(dw.UnitDelay1_DSTATE_d3, 0.25);
    EXPECT_EQ(CountFront(0, 0, 319, 239, kTransparent), 320 * 240);
}

// The slot-relative dials (indices 6 and 7) move their face with the slot
// position; the others stay.
TEST_F(BigGauges, SlotRelativeDials)
{
    TypicalData();
    const U16 *face = BitmapPixels(&image_aFtdH);
    auto faceAt = [&](S32 x, S32 y) {
        int n = 0;
        for (S32 j = 0; j < 40; ++j)
            for (S32 i = 0; i < 40; ++i)
                n += Back(x + 100 + i, y + 100 + j) == face[(100 + j) * 320 + 100 + i];
        return n == 1600;
    };
    DrawAlone(Trigger_large_ACCEL, 10, 6);
    EXPECT_TRUE(faceAt(14, 8));
    DrawAlone(Trigger_large_Lateral, 10, 6);
    EXPECT_TRUE(faceAt(14, 8));
    DrawAlone(Trigger_large_FrontLift, 10, 6);
    EXPECT_TRUE(faceAt(4, 2));
}

TEST_F(BigGauges, DoubleTallColumnAndOctane)
{
    TypicalData();
    B_T &b = Torvyn_Kolvar_V5z_B;
    const U16 *face = BitmapPixels(&image_j3tYs);
    for (uint16_T x : {0, 160}) {
        SCOPED_TRACE(x);
        DrawAlone(Trigger_doubletall_custom, x, 0);
        // column edges, the face at xa + 4 = x + 6, row 50
        EXPECT_EQ(Back(x + 2, 1), 0x0000);
        EXPECT_EQ(Back(x + 159, 239), 0x0000);
        EXPECT_EQ(Back(x + 2, 0), kBackMark);  // row 0 is not the gauge's
        if (x > 0) {
            EXPECT_EQ(Back(x + 1, 100), kBackMark);
        }
        EXPECT_EQ(Back(x + 6, 50), face[0]);
        EXPECT_EQ(Back(x + 6 + 146, 50 + 114), face[147 * 115 - 1]);
        // header in yellow centred at xa + 79
        EXPECT_GT(CountFront(x + 81 - 60, 20, x + 81 + 60, 34, kYellow), 20);
    }
    struct Case {
        real_T sw;
        U16 colour;
    };
    for (const Case &c : {Case{0.0, kGreen}, Case{-1.0, kGreen}, Case{kNaN, kGreen}, Case{0.5, kRed}}) {
        SCOPED_TRACE(c.sw);
        b.High_Low_Switch = c.sw;
        DrawAlone(Trigger_doubletall_custom, 160, 0);
        const U16 other = c.colour == kRed ? kGreen : kRed;
        EXPECT_GT(CountFront(181, 210, 301, 226, c.colour), 20);
        EXPECT_EQ(CountFront(181, 210, 301, 226, other), 0);
    }
}

TEST_F(BigGauges, DoubleWideLabelsShareOneText)
{
    TypicalData();
    B_T &b = Torvyn_Kolvar_V5z_B;
    DrawAlone(Trigger_doublewide_custom, 0, 120);
    for (string B_T::*label : {&B_T::Merge_i, &B_T::Merge_m, &B_T::Merge_l, &B_T::Merge_e, &B_T::Merge_k,
                               &B_T::Merge_a})
        EXPECT_EQ(b.*label, &s38609__0002);
    EXPECT_STREQ(s38609__0002.string, "ETHANOL CONTENT (%):");  // the last row's

    // the panel: rows 121 to 237, and text in each of the six rows
    EXPECT_EQ(Back(0, 121), 0x0000);
    EXPECT_EQ(Back(319, 237), 0x0000);
    EXPECT_EQ(Back(0, 120), kBackMark);
    EXPECT_EQ(Back(319, 238), kBackMark);
    for (S32 row = 0; row < 6; ++row) {
        const S32 y = 121 + 19 * row;
        SCOPED_TRACE(y);
        EXPECT_LT(CountFront(8, y, 150, y + 14, kTransparent), 141 * 15 - 20);  // label
        EXPECT_LT(CountFront(230, y, 310, y + 14, kTransparent), 81 * 15 - 10); // value
        EXPECT_EQ(CountFront(312, y, 319, y + 14, kTransparent), 8 * 15);       // ends at 310
        EXPECT_EQ(CountFront(0, y, 6, y + 14, kTransparent), 7 * 15);           // starts at 8
    }

    // row 0 as a person reads it: the gauge's pixels left of the values
    // against the label drawn alone at (8, 1)
    auto strip = [](S32 top) {
        std::vector<U16> px;
        for (S32 y = top; y < top + 19; ++y)
            for (S32 x = 0; x < 220; ++x)
                px.push_back(Front(x, y));
        return px;
    };
    struct Case {
        const char *name, *unit;
        const char *label;
    };
    const Case cases[] = {
        {"MAP (Setpt = 18.00)", "PSI", "MAP (Setpt = 18.00) (PSI):"},
        {"MAP (Setpt = 18.00)", "", "MAP (Setpt = 18.00):"},  // no pressure caption
        {"0123456789012345678901234567890123456789", "kPa", "012345678901234567890123456789012345678"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SetText(&B_T::vorlix_string_printf_j, c.name);
        SetText(&B_T::PressureUnits, c.unit);
        DrawAlone(Trigger_doublewide_custom, 0, 0);
        const std::vector<U16> gauge = strip(1);
        vLcdBlankerEx(0x0000, 0xFFFF);  // the text blends over the black panel
        outtextxyExEle(ELEMENTID_INVALID, 8, 1, c.label, FONT_INDEX_TTPLAIN, 14, HORIZONTAL_ALIGNMENT_LEFT,
                       VERTICAL_ALIGNMENT_TOP, 1, 0xFFFE, 100, LAYER2);
        EXPECT_EQ(gauge, strip(1));
    }
    // the last row alike, whose label stays in the shared text
    SetText(&B_T::u_PCT, "");
    DrawAlone(Trigger_doublewide_custom, 0, 0);
    EXPECT_STREQ(s38609__0002.string, "ETHANOL CONTENT:");
    SetText(&B_T::L_ETHANOLCONTENT, std::string(100, 'E').c_str());
    SetText(&B_T::u_PCT, "%");
    DrawAlone(Trigger_doublewide_custom, 0, 0);
    EXPECT_EQ(std::string(s38609__0002.string), std::string(39, 'E'));

    // nothing while the flag is 0
    Trigger_doublewide_custom_enabled = 0;
    DrawAlone(Trigger_doublewide_custom);
    Trigger_doublewide_custom_enabled = 1;
    EXPECT_EQ(CountFront(0, 0, 319, 239, kTransparent), 320 * 240);
}

// ---------------------------------------------------------------------------
// The drawing calls of every gauge against its table: each reads its own
// members (every other real is NaN, every text shows its member's name) and
// draws each text where, as large and in the colour and layer its table
// gives.

// A text call: a member's name, or "=" and a fixed text.
struct TEXT_CALL_T {
    const char *text;
    S32 x, y;
    U32 size;
    U32 hAlign;
    U16 colour;
    U32 layer;
};
struct NEEDLE_CALL_T {
    const char *input;  // a member, "MIN" (the running minimum) or "" (0.0)
    U16 colour;
};
struct LARGE_WIRING_T {
    uint16_T code;
    trigger_ref trigger;
    const char *value, *min, *max, *dec;  // min, max "" for the fixed 0 .. 9000
    const DIAL_T *dial;
    real_T px, py;
    unsigned needleCount;
    NEEDLE_CALL_T needles[2];
    const char *state;
    bool relative;  // indices 6 and 7
    std::vector<TEXT_CALL_T> texts;  // the scale's first when it has one
};

constexpr U16 kWhite = 0xFFFF, kCaption = 0xFFFE, kGrey = 0x8410;
constexpr U32 L = HORIZONTAL_ALIGNMENT_LEFT, C = HORIZONTAL_ALIGNMENT_CENTRE, R = HORIZONTAL_ALIGNMENT_RIGHT;

std::vector<TEXT_CALL_T> Scale(U32 size = 14, U32 align = C)
{
    return {{"=0.0", 54, 82, size, align, kWhite, 1},
            {"=100.0", 279, 82, size, align, kWhite, 1},
            {"=50.0", 164, 42, size, align, kWhite, 1}};
}
std::vector<TEXT_CALL_T> operator+(std::vector<TEXT_CALL_T> a, const std::vector<TEXT_CALL_T> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
TEXT_CALL_T Value(const char *member)
{
    return {member, 265, 174, 60, R, kYellow, 2};
}

const std::vector<LARGE_WIRING_T> &LargeWiring()
{
    static const std::vector<LARGE_WIRING_T> rows = {
        {768, Trigger_large_AFR, "ValueDouble", "DisplayMin", "DisplayMax", "NumDec_hn", &DIAL_LARGE, 160, 140, 2,
         {{"ValueDouble_oz", kGrey}, {"RPeakDouble", kGreen}}, "", false,
         Scale() + std::vector<TEXT_CALL_T>{{"vorlix_string_printf_m", 34, 152, 18, L, kWhite, 1},
                                            {"FuelUnits", 224, 152, 18, L, kWhite, 1},
                                            {"=O2 Mult A", 6, 4, 16, L, kCaption, 1},
                                            {"ValueString_jo", 2, 25, 18, L, kCaption, 2},
                                            Value("ValueString_f")}},
        {769, Trigger_large_Boost, "ValueDouble_le", "DisplayMin_cj", "DisplayMax_h", "NumDec_p3", &DIAL_LARGE, 160,
         140, 2, {{"ValueDouble_os", kGrey}, {"RPeakDouble_gcr", kGreen}}, "", false,
         Scale() + std::vector<TEXT_CALL_T>{{"vorlix_string_printf_j", 34, 152, 18, L, kWhite, 1},
                                            {"PressureUnits", 224, 152, 18, L, kWhite, 1},  // moved from 199
                                            {"=IBOOST", 6, 4, 18, L, kCaption, 1},
                                            {"ValueString_brl", 2, 25, 18, L, kCaption, 2},
                                            {"RPeakValue_a", 318, 140, 20, R, kGreen, 2},  // moved from 270, left
                                            Value("ValueString_di")}},
        {770, Trigger_large_OilPress, "ValueDouble_i1", "DisplayMin_jo", "DisplayMax_e3", "NumDec_fu", &DIAL_LARGE,
         160, 140, 1, {{"", kGreen}}, "", false,
         Scale() + std::vector<TEXT_CALL_T>{{"g_FuelPressure", 34, 152, 18, L, kWhite, 1},
                                            {"PressureUnits", 199, 152, 18, L, kWhite, 1},
                                            Value("ValueString_n")}},
        {771, Trigger_large_PFuelPress, "ValueDouble_lu", "DisplayMin_m", "DisplayMax_k1", "NumDec_fl", &DIAL_LARGE,
         160, 140, 1, {{"RPeakDouble_ej", kGreen}}, "", false,
         Scale() + std::vector<TEXT_CALL_T>{{"g_OilPressure", 34, 152, 18, L, kWhite, 1},
                                            {"PressureUnits", 199, 152, 18, L, kWhite, 1},
                                            {"RPeakValue_eg", 270, 140, 20, L, kGreen, 2},
                                            Value("ValueString_ch")}},
        {772, Trigger_large_Speedo, "ValueDouble_gq", "DisplayMin_nsv", "DisplayMax_c1", "", &DIAL_SPEEDO, 160, 120, 2,
         {{"ValueDouble_f3", 0xFCC6}, {"RPeakDouble_lw", 0xFCC6}}, "", false,
         {{"ValueString_e3", 185, 183, 40, R, kYellow, 2}, {"ValueString_jb", 150, 155, 16, L, kCaption, 2}}},
        {773, Trigger_large_rpm, "ValueDouble_km", "", "", "", &DIAL_TACHO, 151, 137, 2,
         {{"ValueDouble_er", 0x37E0}, {"RPeakDouble_mz", 0x37E0}}, "", false,
         {Value("ValueString_do"), {"ValueString_cs", 2, 45, 12, L, kCaption, 2},
          {"ValueString_ar", 245, 155, 12, L, kCaption, 2}}},
        {774, Trigger_large_ACCEL, "ValueDouble_o0", "DisplayMin_d", "DisplayMax_mx", "NumDec_auv", &DIAL_LARGE, 160,
         140, 2, {{"MIN", kGreen}, {"RPeakDouble_a4", kGreen}}, "UnitDelay1_DSTATE_d3", true,
         Scale() + std::vector<TEXT_CALL_T>{{"g_ACCEL_G", 34, 152, 20, L, kWhite, 1},
                                            {"u_Gs", 199, 152, 20, L, kWhite, 1},
                                            {"g_Accel_Max", 274, 132, 14, L, kGreen, 2},
                                            {"g_Decel_Max", 6, 132, 14, L, kGreen, 2},
                                            {"RPeakValue_g4", 318, 110, 17, R, kGreen, 2},  // moved from 289, left
                                            {"LPeakValue_e", 10, 110, 17, L, kGreen, 2},
                                            Value("ValueString_mv")}},
        {775, Trigger_large_Lateral, "ValueDouble_ej", "DisplayMin_pb", "DisplayMax_ag", "NumDec_ly", &DIAL_LARGE, 160,
         140, 2, {{"MIN", kGreen}, {"RPeakDouble_g1", kGreen}}, "UnitDelay1_DSTATE_og", true,
         Scale() + std::vector<TEXT_CALL_T>{{"g_LATERAL_G", 34, 152, 20, L, kWhite, 1},
                                            {"u_Gs", 199, 152, 20, L, kWhite, 1},
                                            {"g_Right_Max", 274, 132, 14, L, kGreen, 2},
                                            {"g_Left_Max", 6, 132, 14, L, kGreen, 2},
                                            {"RPeakValue_e3", 318, 110, 17, R, kGreen, 2},  // moved from 289, left
                                            {"LPeakValue_m", 10, 110, 17, L, kGreen, 2},
                                            Value("ValueString_ac")}},
        {776, Trigger_large_FrontLift, "ValueDouble_gb", "DisplayMin_dc", "DisplayMax_ja", "NumDec_ho", &DIAL_LARGE,
         160, 140, 2, {{"MIN", kGreen}, {"RPeakDouble_m", kGreen}}, "UnitDelay1_DSTATE_kg2", false,
         Scale() + std::vector<TEXT_CALL_T>{{"g_Side_Tilt_Degrees", 34, 152, 20, L, kWhite, 1},
                                            {"u_Degr", 199, 152, 20, L, kWhite, 1},
                                            {"g_RightTilt_Max", 261, 132, 14, L, kGreen, 2},
                                            {"g_LeftTilt_Max", 6, 132, 14, L, kGreen, 2},
                                            {"RPeakValue_bx", 318, 110, 17, R, kGreen, 2},  // the member name is too wide for 289 left
                                            {"LPeakValue_k", 10, 110, 17, L, kGreen, 2},
                                            Value("ValueString_jbm")}},
        {777, Trigger_large_SideTilt, "ValueDouble_m5", "DisplayMin_hn", "DisplayMax_kn", "NumDec_h4", &DIAL_LARGE,
         160, 140, 2, {{"MIN", kGreen}, {"RPeakDouble_lt", kGreen}}, "UnitDelay1_DSTATE_mem", false,
         Scale(10, L) + std::vector<TEXT_CALL_T>{{"g_Front_Lift_Degrees", 34, 152, 20, L, kWhite, 1},
                                                 {"u_Degr", 199, 152, 20, L, kWhite, 1},
                                                 {"g_Lift_Max", 261, 132, 14, L, kGreen, 2},
                                                 {"g_Lift_Min", 6, 132, 14, L, kGreen, 2},
                                                 {"RPeakValue_kem", 318, 110, 17, R, kGreen, 2},  // as above
                                                 {"LPeakValue_f", 10, 110, 17, L, kGreen, 2},
                                                 Value("ValueString_jd")}},
    };
    return rows;
}

#define BIGGAUGES_MEMBER(name) {#name, &Torvyn_Kolvar_V5z_B.name},
#define BIGGAUGES_STATE(name) {#name, &Torvyn_Kolvar_V5z_DWork.name},

class BigGaugeCalls : public BigGauges {
  protected:
    void SetUp() override
    {
        BigGauges::SetUp();
        // every text shows its member's name, every real is NaN
        for (const auto &[name, member] : texts)
            *member = Text(name.c_str());
        for (const auto &[name, member] : reals)
            *member = kNaN;
        for (const auto &[name, member] : bytes)
            *member = 9;
        for (const auto &[name, member] : states)
            *member = kNaN;
    }
    real_T &Real(const char *name)
    {
        auto it = reals.find(name);
        if (it != reals.end())
            return *it->second;
        auto st = states.find(name);
        EXPECT_NE(st, states.end()) << name;
        return st != states.end() ? *st->second : m_dummy;
    }
    uint8_T &Byte(const char *name)
    {
        auto it = bytes.find(name);
        EXPECT_NE(it, bytes.end()) << name;
        return it != bytes.end() ? *it->second : m_byte;
    }
    static std::string Expected(const char *text) { return text[0] == '=' ? text + 1 : text; }
    // The status texts that end every large gauge, without a stick.
    static std::vector<TEXT_CALL_T> Status()
    {
        return {{"=USB", 318, 1, 8, R, kRed, 2},
                {"=Logging", 318, 11, 8, R, kRed, 2},
                {"=Eject", 318, 21, 8, R, kRed, 2}};
    }
    // The texts drawn against the table; those marked moved are expected
    // shifted by (dx, dy).
    static void ExpectTexts(const std::vector<GaugeCall> &drawn, const std::vector<TEXT_CALL_T> &want, S32 dx = 0,
                            S32 dy = 0, const std::vector<bool> &moved = {})
    {
        ASSERT_EQ(drawn.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "text " << i << " " << want[i].text);
            const bool shift = i < moved.size() && moved[i];
            const GaugeCall &c = drawn[i];
            EXPECT_EQ(c.text, Expected(want[i].text));
            EXPECT_EQ(c.x1, want[i].x + (shift ? dx : 0));
            EXPECT_EQ(c.y1, want[i].y + (shift ? dy : 0));
            EXPECT_EQ(c.size, want[i].size);
            EXPECT_EQ(c.hAlign, want[i].hAlign);
            EXPECT_EQ(c.vAlign, (U32)VERTICAL_ALIGNMENT_TOP);
            EXPECT_EQ(c.colour, want[i].colour);
            EXPECT_EQ(c.layer, want[i].layer);
            EXPECT_EQ(c.font, 0u);
            EXPECT_EQ(c.spacing, 0u);
            EXPECT_EQ(c.opacity, 100u);
            EXPECT_EQ(c.element, ELEMENTID_INVALID);
        }
    }

    const std::map<std::string, real_T *> reals = {TORVYN_B_REAL_MEMBERS(BIGGAUGES_MEMBER)};
    const std::map<std::string, uint8_T *> bytes = {TORVYN_B_UINT8_MEMBERS(BIGGAUGES_MEMBER)};
    const std::map<std::string, string *> texts = {TORVYN_B_STRING_MEMBERS(BIGGAUGES_MEMBER)};
    const std::map<std::string, real_T *> states = {TORVYN_DW_REAL_MEMBERS(BIGGAUGES_STATE)};
    real_T m_dummy = 0.0;
    uint8_T m_byte = 0;
};

TEST_F(BigGaugeCalls, EveryLargeGaugeReadsItsOwnMembers)
{
    for (const LARGE_WIRING_T &w : LargeWiring()) {
        SCOPED_TRACE(w.code);
        const bool fixedScale = w.min[0] == '\0';
        const real_T m = 0.0, M = fixedScale ? 9000.0 : 100.0;
        if (!fixedScale) {
            Real(w.min) = m;
            Real(w.max) = M;
        }
        if (w.dec[0] != '\0')
            Byte(w.dec) = 1;
        const real_T v = M / 2.0;
        Real(w.value) = v;
        real_T inputs[2];
        for (unsigned i = 0; i < w.needleCount; ++i) {
            const NEEDLE_CALL_T &n = w.needles[i];
            if (strcmp(n.input, "MIN") == 0) {
                Real(w.state) = M * 0.05;  // below the value: shown, and kept
                inputs[i] = M * 0.05;
            } else if (n.input[0] != '\0') {
                inputs[i] = M * 0.1 * (i + 1);
                Real(n.input) = inputs[i];
            } else {
                inputs[i] = 0.0;
            }
        }

        GaugeRecorder rec;
        Torvyn_Kolvar_V5z_SetXY(0, 0);
        w.trigger();

        // the needles from the pivot, the value last in yellow
        const std::vector<GaugeCall> lines = rec.Lines();
        ASSERT_EQ(lines.size(), w.needleCount + 1);
        for (unsigned i = 0; i <= w.needleCount; ++i) {
            SCOPED_TRACE(testing::Message() << "needle " << i);
            const real_T q = i < w.needleCount ? inputs[i] : v;
            const DIAL_POINT_T tip = DialNeedleTip(*w.dial, w.px, w.py, q, m, M);
            EXPECT_EQ(lines[i].x1, (S32)w.px);
            EXPECT_EQ(lines[i].y1, (S32)w.py);
            EXPECT_EQ(lines[i].x2, tip.x);
            EXPECT_EQ(lines[i].y2, tip.y);
            EXPECT_EQ(lines[i].colour, i < w.needleCount ? w.needles[i].colour : kYellow);
            EXPECT_EQ(lines[i].thickness, (U32)VERY_THICK);
            EXPECT_EQ(lines[i].style, (U32)SOLID);
            EXPECT_EQ(lines[i].layer, 2u);
        }
        // the face first; a clear right after a minimum needle
        const std::vector<GaugeCall> images = rec.Of(GaugeCall::IMAGE);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(rec.Calls()[0].kind, GaugeCall::IMAGE);
        EXPECT_EQ(images[0].alpha, (U32)ALPHA_OVERWRITE);
        EXPECT_EQ(images[0].layer, 1u);
        const void *face = w.code == 772 ? (const void *)&image_5qU4m
                           : w.code == 773 ? (const void *)&image_rb5k_
                                           : (const void *)&image_aFtdH;
        EXPECT_EQ(images[0].image, face);
        EXPECT_EQ(images[0].x1, w.code == 772 ? 40 : w.code == 773 ? 0 : 4);
        EXPECT_EQ(images[0].y1, w.code >= 772 && w.code <= 773 ? 0 : 2);
        std::string kinds;
        for (const GaugeCall &c : rec.Calls())
            kinds += "ILFTEB"[c.kind];
        const bool minimum = w.state[0] != '\0';
        EXPECT_NE(kinds.find(minimum ? "LFL" : "LL"), std::string::npos) << kinds;
        EXPECT_EQ(kinds.find('F') != std::string::npos, minimum) << kinds;
        if (minimum) {
            const GaugeCall fill = rec.Of(GaugeCall::FILL)[0];
            EXPECT_EQ((std::vector<S32>{fill.x1, fill.y1, fill.x2, fill.y2}), (std::vector<S32>{4, 57, 144, 118}));
            EXPECT_EQ(fill.colour, kTransparent);
            EXPECT_EQ(fill.layer, 2u);
            EXPECT_EQ(Real(w.state), M * 0.05);
        }

        ExpectTexts(rec.Texts(), w.texts + Status());

        // back to NaN for the next row
        for (const auto &[name, member] : reals)
            *member = kNaN;
        for (const auto &[name, member] : bytes)
            *member = 9;
    }
}

// Indices 6 and 7 draw face, scale, clear, title, unit and labels from the
// slot position; needles, peaks and the value text stay; index 8 does not
// move at all.
TEST_F(BigGaugeCalls, SlotRelativeItemsMoveWithTheSlot)
{
    for (const LARGE_WIRING_T &w : LargeWiring()) {
        if (w.code < 774 || w.code > 776)
            continue;
        SCOPED_TRACE(w.code);
        Real(w.min) = 0.0;
        Real(w.max) = 100.0;
        Byte(w.dec) = 1;
        GaugeRecorder rec;
        Torvyn_Kolvar_V5z_SetXY(10, 6);
        w.trigger();
        const S32 dx = w.relative ? 10 : 0, dy = w.relative ? 6 : 0;
        const GaugeCall face = rec.Of(GaugeCall::IMAGE)[0];
        EXPECT_EQ(face.x1, 4 + dx);
        EXPECT_EQ(face.y1, 2 + dy);
        const GaugeCall fill = rec.Of(GaugeCall::FILL)[0];
        EXPECT_EQ((std::vector<S32>{fill.x1, fill.y1, fill.x2, fill.y2}),
                  (std::vector<S32>{4 + dx, 57 + dy, 144 + dx, 118 + dy}));
        for (const GaugeCall &line : rec.Lines())
            EXPECT_EQ((std::vector<S32>{line.x1, line.y1}), (std::vector<S32>{160, 140}));
        // scale, title, unit, labels move; peaks, value and status stay
        const std::vector<bool> moved = {true, true, true, true, true, true, true, false, false, false};
        ExpectTexts(rec.Texts(), w.texts + Status(), dx, dy, moved);
    }
}

// The right peaks of the tilt gauges stay left-aligned at x 289 while they
// end at x 318 or before, and end at x 318 when they are wider: the peaks
// as the 5 ms task writes them ("%3.2f") are all wider than 29 pixels.
TEST_F(BigGaugeCalls, TiltPeaksEndAtTheScreenEdge)
{
    struct {
        void (*trigger)(void);
        string B_T::*peak;
    } const gauges[] = {{Trigger_large_FrontLift, &B_T::RPeakValue_bx}, {Trigger_large_SideTilt, &B_T::RPeakValue_kem}};
    struct {
        const char *text;
        bool fits;
    } const cases[] = {{"", true}, {"1", true}, {"-1", true}, {"0.00", false}, {"12.00", false}, {"-12.00", false}};
    for (const auto &g : gauges) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.text);
            Torvyn_Kolvar_V5z_B.*g.peak = Text(c.text);
            const long long width = LargeGaugeTextWidth(Torvyn_Kolvar_V5z_B.*g.peak, 17);
            EXPECT_EQ(289 + width <= 318, c.fits) << "width " << width;
            GaugeRecorder rec;
            Torvyn_Kolvar_V5z_SetXY(0, 0);
            g.trigger();
            const std::vector<GaugeCall> texts = rec.Texts();
            auto it = std::find_if(texts.begin(), texts.end(), [&](const GaugeCall &t) { return t.text == c.text && t.y1 == 110 && t.x1 > 200; });
            ASSERT_NE(it, texts.end());
            EXPECT_EQ(it->x1, c.fits ? 289 : 318);
            EXPECT_EQ(it->hAlign, (U32)(c.fits ? L : R));
        }
    }
}

TEST_F(BigGaugeCalls, DoubleTallCalls)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    b.DisplayMin_ea = 0.0, b.DisplayMax_ldc = 100.0, b.NumDec_eo = 1, b.ValueDouble_bs = 50.0;
    Torvyn_Kolvar_V5z_DWork.UnitDelay1_DSTATE_btl = 0.0;
    b.Icon_ou = &image_DcMnh;
    b.High_Low_Switch = 0.0;
    GaugeRecorder rec;
    Torvyn_Kolvar_V5z_SetXY(160, 0);
    Trigger_doubletall_custom();
    const S32 xa = 162, x0 = 166, y0 = 50;

    const std::vector<GaugeCall> &calls = rec.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, GaugeCall::FILL);
    EXPECT_EQ((std::vector<S32>{calls[0].x1, calls[0].y1, calls[0].x2, calls[0].y2}),
              (std::vector<S32>{xa, 1, xa + 157, 239}));
    EXPECT_EQ(calls[0].colour, 0x0000);
    EXPECT_EQ(calls[0].layer, 1u);

    const std::vector<GaugeCall> images = rec.Of(GaugeCall::IMAGE);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].image, (const void *)&image_j3tYs);
    EXPECT_EQ((std::vector<S32>{images[0].x1, images[0].y1}), (std::vector<S32>{x0, y0}));
    EXPECT_EQ(images[1].image, (const void *)&image_DcMnh);
    EXPECT_EQ((std::vector<S32>{images[1].x1, images[1].y1}), (std::vector<S32>{x0 + 45, y0 + 27}));
    EXPECT_EQ(images[1].alpha, (U32)ALPHA_INVARIANT);

    // pivot (x0 + 68, 155); minimum (0.0 -> a 4), peak and target at 0.0, value
    const std::vector<GaugeCall> lines = rec.Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (const GaugeCall &l : lines)
        EXPECT_EQ((std::vector<S32>{l.x1, l.y1}), (std::vector<S32>{x0 + 68, 155}));
    EXPECT_EQ((std::vector<S32>{lines[3].x2, lines[3].y2}), (std::vector<S32>{x0 + 68, y0 + 7}));  // a = 40
    EXPECT_EQ((std::vector<S32>{lines[0].x2, lines[0].y2}), (std::vector<S32>{x0 + 10, y0 + 25}));  // a = 4
    EXPECT_EQ(lines[3].colour, kYellow);

    const std::vector<GaugeCall> t = rec.Texts();
    ASSERT_EQ(t.size(), 12u);
    auto expect = [&](size_t i, const char *text, S32 x, S32 y, U32 size, U32 h, U32 v, U16 colour, U32 layer) {
        SCOPED_TRACE(testing::Message() << "text " << i << " " << text);
        EXPECT_EQ(t[i].text, text);
        EXPECT_EQ((std::vector<S32>{t[i].x1, t[i].y1}), (std::vector<S32>{x, y}));
        EXPECT_EQ(t[i].size, size);
        EXPECT_EQ(t[i].hAlign, h);
        EXPECT_EQ(t[i].vAlign, v);
        EXPECT_EQ(t[i].colour, colour);
        EXPECT_EQ(t[i].layer, layer);
    };
    const U32 TOP = VERTICAL_ALIGNMENT_TOP, MID = VERTICAL_ALIGNMENT_CENTRE;
    expect(0, "SPARK ADVANCE", xa + 79, 20, 14, C, TOP, kYellow, 2);
    expect(1, "g_LOWOCTANE", xa + 79, 210, 14, C, TOP, kGreen, 2);
    expect(2, "0.0", x0 + 18, y0 + 33, 10, L, TOP, kWhite, 1);
    expect(3, "100.0", x0 + 117, y0 + 33, 10, L, TOP, kWhite, 1);
    expect(4, "50.0", x0 + 68, y0 + 18, 10, L, TOP, kWhite, 1);
    expect(5, "g_SPARKADV", x0 + 68, y0 + 58, 12, C, TOP, kCaption, 2);
    expect(6, "u_BTDC", x0 + 142, y0 + 95, 14, R, MID, kCaption, 2);
    expect(7, "", x0 + 105, y0 + 67, 10, L, MID, kGreen, 2);
    expect(8, "", x0 + 2, y0 + 67, 10, L, MID, kGreen, 2);
    expect(9, "", x0 + 130, y0 + 53, 10, L, TOP, kGreen, 2);
    expect(10, "", x0 + 3, y0 + 53, 10, L, TOP, kGreen, 2);
    expect(11, "ValueString_l0e", x0 + 88, y0 + 85, 24, R, TOP, kYellow, 2);

    rec.Clear();
    b.High_Low_Switch = 0.5;
    Trigger_doubletall_custom();
    EXPECT_EQ(rec.Texts()[1].text, "g_HIOCTANE");
    EXPECT_EQ(rec.Texts()[1].colour, kRed);
}

TEST_F(BigGaugeCalls, DoubleWideCalls)
{
    SetText(&B_T::u_NONE, "");
    GaugeRecorder rec;
    Torvyn_Kolvar_V5z_SetXY(0, 120);
    Trigger_doublewide_custom();
    const std::vector<GaugeCall> &calls = rec.Calls();
    ASSERT_EQ(calls.size(), 13u);
    // row 0's label is built first, then the panel, then the row's texts
    EXPECT_EQ(calls[0].kind, GaugeCall::BLEND);
    EXPECT_EQ((std::vector<S32>{calls[0].x1, calls[0].y1, calls[0].x2, calls[0].y2}),
              (std::vector<S32>{0, 121, 319, 237}));
    EXPECT_EQ(calls[0].colour, 0x0000);
    EXPECT_EQ(calls[0].opacity, 100u);
    EXPECT_EQ(calls[0].layer, 1u);
    const char *const rows[6][2] = {
        {"ValueString_di", "vorlix_string_printf_j (PressureUnits):"},
        {"ValueString_brl", "g_IBOOST:"},
        {"ValueString_br", "L_WasteGateDuty (u_PCT):"},
        {"ValueString_jo", "L_O2FUELMULTA:"},
        {"ValueString_da", "L_O2FUELMULTB:"},
        {"ValueString_bf", "L_ETHANOLCONTENT (u_PCT):"},
    };
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const GaugeCall &value = calls[1 + 2 * k], &label = calls[2 + 2 * k];
        EXPECT_EQ(value.text, rows[k][0]);
        EXPECT_EQ(label.text, rows[k][1]);
        EXPECT_EQ((std::vector<S32>{value.x1, value.y1}), (std::vector<S32>{310, 121 + 19 * k}));
        EXPECT_EQ((std::vector<S32>{label.x1, label.y1}), (std::vector<S32>{8, 121 + 19 * k}));
        EXPECT_EQ(value.hAlign, (U32)R);
        EXPECT_EQ(label.hAlign, (U32)L);
        for (const GaugeCall *c : {&value, &label}) {
            EXPECT_EQ(c->size, 14u);
            EXPECT_EQ(c->spacing, 1u);
            EXPECT_EQ(c->colour, kCaption);
            EXPECT_EQ(c->layer, 2u);
            EXPECT_EQ(c->vAlign, (U32)VERTICAL_ALIGNMENT_TOP);
        }
    }
}

// ---------------------------------------------------------------------------
// Bad input

// Every real block output and state at one bad value (so m = M), then
// scales with m > M, decimals 0 and 255, texts of 1000 characters, and the
// slot at the screen edges: every gauge draws inside the screen rows of
// both layers and returns.
TEST_F(BigGauges, BadInputStaysInsideTheLayers)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    const std::string longText(1000, 'W');
    S_String *text = Text(longText.c_str());
    Torvyn_Kolvar_V5z_ForEachText([](string *member, const char *) { *member = nullptr; });
    const double bad[] = {kInf, -kInf, kNaN, 1e300, -1e300, 0.0};
    struct Slot {
        uint16_T x, y;
    };
    int draws = 0;
    for (int variant = 0; variant < 3; ++variant) {
        for (double v : bad) {
            for (const REAL_MEMBER_T &r : kRealMembers) {
                b.*r.member = v;
                // variant 1: every scale upside down around v
                if (variant == 1 && strncmp(r.name, "DisplayMin", 10) == 0)
                    b.*r.member = std::isfinite(v) ? v + 1.0 : 1.0;
                if (variant == 1 && strncmp(r.name, "DisplayMax", 10) == 0)
                    b.*r.member = std::isfinite(v) ? v - 1.0 : -1.0;
            }
            for (real_T D_Work_Torvyn_Kolvar_V5z::*s : kStateMembers)
                Torvyn_Kolvar_V5z_DWork.*s = v;
            for (uint8_T B_T::*d : kUint8Members)
                b.*d = variant == 2 ? 255 : 0;
            if (variant == 2) {
                m_longText = text;
                Torvyn_Kolvar_V5z_ForEachText([](string *member, const char *) { *member = m_longText; });
            }
            b.Icon_ou = variant == 2 ? nullptr : &image_DcMnh;
            b.Age_f = 0;
            for (const GAUGE_T &g : kGauges) {
                // the positions the quad screen gives it: a large gauge only
                // (0, 0), the double-tall x 0 or 160, the double-wide y 0 or 120
                const Slot reachable[2] = {Slot{0, 0}, g.code == 512   ? Slot{160, 0}
                                                       : g.code == 256 ? Slot{0, 120}
                                                                       : Slot{0, 0}};
                for (Slot s : reachable) {
                    SCOPED_TRACE(testing::Message() << g.name << " variant " << variant << " value " << v << " at "
                                                    << s.x << "," << s.y);
                    MarkKeyBarRows();
                    DrawAlone(g.trigger, s.x, s.y);
                    ASSERT_TRUE(KeyBarRowsUntouched());
                    ++draws;
                }
                // elsewhere the drawing is still held inside the layers (the
                // key bar's rows may be reached)
                DrawAlone(g.trigger, 160, 120);
                DrawAlone(g.trigger, 65535, 65535);
            }
            EXPECT_LE(strlen(s38609__0002.string), 39u);
        }
    }
    EXPECT_EQ(draws, 3 * 6 * 12 * 2);

    // and through the quad screen, once per gauge
    for (const GAUGE_T &g : kGauges) {
        Page(g.code);
        Passes(1);
    }
}

}  // namespace
