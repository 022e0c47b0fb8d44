// The gauges on the quad screen as a person sees them: the screen's update
// selects each slot's trigger by its code, the tiles draw into the layers,
// the merge composes the frame, and the screenshot is taken as `unitsim
// screenshot` takes it and compared with tests/reference/gauges_*.png
// (UPDATE_REFERENCE=1 rewrites them; look at them before checking them in).
// Beside the pictures: the selection of all 69 quad codes, and bad input in
// every bound member, in every slot, drawn into the real layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Screen_QuadScreen.h"
#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_triggers.h"
#include "Trigger_quad_tiles.h"
#include "buttonbar.h"
#include "data.h"
#include "dirtyrect.h"
#include "elements.h"
#include "eventhandler.h"
#include "gauges_codes.h"
#include "gauges_recorder.h"
#include "gfxcore_screen.h"
#include "images.h"
#include "layer_merger.h"
#include "lcd_graphics.h"
#include "mmi.h"
#include "ttfonts.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

constexpr U32 kQuad = 0;
constexpr real_T kNaN = std::numeric_limits<real_T>::quiet_NaN();
constexpr real_T kInf = std::numeric_limits<real_T>::infinity();
constexpr U16 kCanary = 0x5AC3;

// Text buffers that stay put while the block outputs point at them; a text
// fills its buffer up to the last byte (size 0: the text's own length + 1).
class Texts {
  public:
    string Make(const char *text, uint32_T size = 0)
    {
        const uint32_T n = size != 0 ? size : static_cast<uint32_T>(strlen(text)) + 1;
        m_buffers.push_back(std::make_unique<std::vector<char>>(n, 0));
        m_strings.push_back(std::make_unique<S_String>(S_String{n, m_buffers.back()->data()}));
        snprintf(m_strings.back()->string, n, "%s", text);
        return m_strings.back().get();
    }

  private:
    std::vector<std::unique_ptr<std::vector<char>>> m_buffers;
    std::vector<std::unique_ptr<S_String>> m_strings;
};

class GaugeScreens : public LcdScreenTest {
  protected:
    Texts texts;

    void SetUp() override
    {
        LcdScreenTest::SetUp();
        ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
        MMIInit(100, 100, 10);
        vLcdBlankerEx(0x0000, 0xFFFF);
        ButtonBarInit();
        EventHandlerInit();
        Torvyn_Kolvar_V5z_ResetB();
        Torvyn_Kolvar_V5z_ResetDWork();
        RAMVariables = RAMVariables_T{};
        RAMVariables.START_SCREEN = 255;
        EEVariables_RAMShadow = EEVariables_DEFAULT;
        D_Work_Torvyn_Kolvar_V5z &dw = Torvyn_Kolvar_V5z_DWork;
        dw.display_element_DWORK1_e = ElementGetNewId();
        dw.display_element_DWORK1_gp = ElementGetNewId();
        Torvyn_Kolvar_V5z_StoreGaugeTriggers();
        Torvyn_Kolvar_V5z_EnableGaugeTriggers();
        MMIRegisterScreen(kQuad, Screen_QuadScreen_Enter, Screen_QuadScreen_Create, Screen_QuadScreen_Update,
                          nullptr);
    }
    void TearDown() override
    {
        MMIDeInit();
        LcdScreenTest::TearDown();
    }

    // The page's four codes (type 0 unless given as type x 256 + index).
    static void Page(uint16_T c1, uint16_T c2, uint16_T c3, uint16_T c4)
    {
        B_T &b = Torvyn_Kolvar_V5z_B;
        const uint16_T codes[4] = {c1, c2, c3, c4};
        uint16_T *types[4] = {&b.Type, &b.Type_j, &b.Type_j3, &b.Type_j3w};
        uint16_T *ids[4] = {&b.ID, &b.ID_f, &b.ID_fr, &b.ID_frt};
        for (int k = 0; k < 4; ++k) {
            *types[k] = codes[k] >> 8;
            *ids[k] = codes[k] & 0xFF;
        }
    }
    static void Pass()
    {
        MMIProcess();
        merge_layers();
    }
    static void Show(int passes)
    {
        MMIScreenGoto(kQuad);
        for (int i = 0; i < passes; ++i)
            Pass();
    }

    // A needle tile's inputs as the 5 ms task leaves them.
    struct Needle {
        const char *tile;
        real_T m, M;
        uint8_T d;
        real_T v, peak, target, minimum;
        const char *title, *unit, *value, *rightPeak, *leftPeak, *rightLabel, *leftLabel;
        const void *icon;
    };
    void Fill(const Needle &n)
    {
        B_T &b = Torvyn_Kolvar_V5z_B;
        const QUAD_NEEDLE_T *t = nullptr;
        for (const QUAD_NEEDLE_T &row : kQuadNeedleTiles)
            if (strcmp(row.name, n.tile) == 0)
                t = &row;
        ASSERT_NE(t, nullptr) << n.tile;
        b.*t->minimum = n.m;
        b.*t->maximum = n.M;
        b.*t->decimals = n.d;
        b.*t->value = n.v;
        if (t->peak != nullptr)
            b.*t->peak = n.peak;
        if (t->target != nullptr)
            b.*t->target = n.target;
        Torvyn_Kolvar_V5z_DWork.*t->state = n.minimum;
        auto set = [&](string B_T::*member, const char *text) {
            if (member != nullptr && text != nullptr)
                b.*member = texts.Make(text);
        };
        set(t->title, n.title);
        set(t->unit, n.unit);
        set(t->valueText, n.value);
        set(t->rightPeak, n.rightPeak);
        set(t->leftPeak, n.leftPeak);
        set(t->rightLabel, n.rightLabel);
        set(t->leftLabel, n.leftLabel);
        if (t->icon != nullptr)
            b.*t->icon = n.icon;
    }
};

// ---------------------------------------------------------------------------
// Selection

TEST_F(GaugeScreens, EveryQuadCodeSelectsItsTrigger)
{
    GaugeRecorder rec;
    Page(200, 200, 200, 200);  // every selection empty
    Show(1);
    const B_T &b = Torvyn_Kolvar_V5z_B;
    for (uint16_T code = 0; code < TORVYN_QUAD_GAUGES; ++code) {
        Page(code, 0x0400, 0x0400, 0x0400);  // type 4 keeps the empty selection
        rec.Clear();
        Pass();
        EXPECT_EQ(b.Merge_f, kGaugesQuadTriggers[code]) << "code " << code;
        ASSERT_FALSE(rec.Calls().empty()) << "code " << code;
        // drawn in slot 1 and nowhere else
        for (const GaugeCall &c : rec.Calls()) {
            if (c.kind != GaugeCall::ERASE) {
                EXPECT_TRUE(c.x1 < 160 && c.y1 < 120) << "code " << code;
            }
        }
    }
    // the same code in slot 4
    Page(200, 200, 200, 44);
    rec.Clear();
    Pass();
    EXPECT_EQ(b.Merge_c, kGaugesQuadTriggers[44]);
    ASSERT_FALSE(rec.Calls().empty());
    EXPECT_EQ(rec.Calls()[0].x1, 164);
    EXPECT_EQ(rec.Calls()[0].y1, 122);
}

TEST_F(GaugeScreens, UnknownQuadCodesDrawNothing)
{
    GaugeRecorder rec;
    Show(1);
    for (uint16_T index : {69, 70, 100, 255}) {
        Page(index, index, index, index);
        rec.Clear();
        Pass();
        for (trigger_ref selected : {Torvyn_Kolvar_V5z_B.Merge_f, Torvyn_Kolvar_V5z_B.Merge_ks,
                                     Torvyn_Kolvar_V5z_B.Merge_d, Torvyn_Kolvar_V5z_B.Merge_c})
            EXPECT_TRUE(selected == nullptr || selected == TRIGGER_REF_NULL) << index;
        EXPECT_TRUE(rec.Calls().empty()) << index;
    }
}

// ---------------------------------------------------------------------------
// Reference pictures

TEST_F(GaugeScreens, FourNeedleTiles)
{
    // coolant 90 *C with its peak; manifold pressure against the waste-gate
    // set point; the wheel-speed difference with a negative minimum; lateral
    // acceleration with its side labels and both peaks
    Fill({"ECT", 40, 120, 0, 90, 104, 0, 0, "COOLANT TEMP", "*C", "   90", "  104", "", "", "", &image_Wk3UG});
    Fill({"MAP", -14.7, 40, 2, 12.4, 21.75, 8.0, -12.1, "MAP (Setpt= 8.00)", "PSI", "12.40", "21.75", nullptr, nullptr,
          nullptr, &image_Al_r6});
    Fill({"DiffWheelSpeed", -50, 50, 0, 7, 31, 0, -18, "DIFF", "%", " 7", "31", "", "", "", &image_bjR_U});
    Fill({"X_Axis_G", -2, 2, 2, 0.62, 1.18, 0, -0.95, "LATERAL G", "Gs", "0.62", "1.18", "-0.95", "Right", "Left",
          &image_Al_r6});
    Page(8, 44, 9, 64);
    Show(2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gauges_quad_needles"));
}

TEST_F(GaugeScreens, GearAndCustomInformationTiles)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    b.g_CALCULATEDGEAR = texts.Make("CALCULATED GEAR", 16);
    b.ValueString_dm = texts.Make(" 3", 11);
    b.Icon = &image_UQpk2;
    b.w_DESIREDGEAR = texts.Make("DESIRED GEAR");
    b.w_SHIFTER = texts.Make("SHIFTER");
    b.w_MANUALMODE = texts.Make("MANUAL MODE");
    b.L_TCCLOCKUP = texts.Make("TCC LOCKUP");
    b.L_VEHICLESPEED = texts.Make("VEHICLE SPEED");
    b.L_THROTTLEPOS = texts.Make("THROTTLE POS");
    b.ValueString_di2 = texts.Make(" 4", 11);
    b.ValueString_lq = texts.Make(" 3", 11);
    b.vorlix_string_o = texts.Make("OFF", 11);
    b.vorlix_string = texts.Make("ON", 11);
    b.ValueString_d = texts.Make("  62", 11);
    b.SpeedUnits = texts.Make("MPH");
    b.ValueString_bw = texts.Make(" 23", 11);
    // an unknown code in slots 2 and 3 draws nothing there
    Page(31, 200, 200, 68);
    Show(3);  // each text tile erases what it drew in the pass before
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gauges_quad_text_tiles"));
}

TEST_F(GaugeScreens, KnockFamilies)
{
    // cylinders 1 to 4 hide the fixed peak needle, cylinder 5 shows it at
    // 0; cylinders 6 to 8 hide peak and target; each with its deepest
    // retard as the thin minimum needle and the left peak text
    Fill({"KnockRtdCYL1", -30, 0, 0, -4, 0, 0, -12, "Knock RTD CYL1", "Degr", " -4", "", "-12.00", "", "",
          &image_DcMnh});
    Fill({"KnockRtdCYL5", -30, 0, 0, -9, 0, 0, -9, "Knock RTD CYL5", "Degr", " -9", "", " -9.00", "", "",
          &image_DcMnh});
    Fill({"KnockRtdCYL6", -30, 0, 0, 0, 0, 0, 0, "Knock RTD CYL6", "Degr", "  0", "", "0.00", "", "", &image_DcMnh});
    Fill({"KnockRtdCYL8", -30, 0, 0, -22, 0, 0, -27, "Knock RTD CYL8", "Degr", "-22", "", "-27.00", "", "",
          &image_DcMnh});
    Page(35, 39, 40, 42);
    Show(2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gauges_quad_knock"));
}

TEST_F(GaugeScreens, LaunchTimer)
{
    // the launch timer beside the engine-speed tile (no title, limit
    // needle), the pressure ratio (no unit) and the inlet pressure, whose
    // peak is a running minimum
    Fill({"LaunchTime", 0, 15, 2, 4.87, 6.12, 0, 0, "LAUNCH TIMER", "", "4.87", "6.12", nullptr, nullptr, nullptr,
          &image_Al_r6});
    Fill({"RPM", 0, 9000, 0, 6240, 7810, 7200, 0, "", "RPM", " 6240", " 7810", nullptr, nullptr, nullptr,
          &image_Al_r6});
    Fill({"PressureRatio", 0, 4, 1, 1.8, 0, 0, 0, "PRES RATIO", "", "  1.8", nullptr, nullptr, nullptr, nullptr,
          &image_Al_r6});
    Fill({"Inlet_Pressure", -14.7, 3.62, 2, -3.1, -11.2, 0, -11.9, "Inlet Pressure", "PSI", "-3.10", "-11.20", "", "",
          "", &image_Al_r6});
    Page(43, 55, 54, 33);
    Show(2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gauges_quad_launch"));
}

TEST_F(GaugeScreens, OutOfRangeValuesAreRed)
{
    // above the scale, below it, not a number, and one inside for comparison
    Fill({"ECT", 40, 120, 0, 131, 131, 0, 0, "COOLANT TEMP", "*C", "  131", "  131", "", "", "", &image_Wk3UG});
    Fill({"Turbo1", 0, 150000, 0, kNaN, 0, 0, 0, "TURBO1", "RPM", "   nan", nullptr, nullptr, nullptr, nullptr,
          &image_YZOSc});
    Fill({"KnockRtdCYL2", -30, 0, 0, -35, 0, 0, -35, "Knock RTD CYL2", "Degr", "-35", "", "-35.00", "", "",
          &image_DcMnh});
    Fill({"BatteryVolts", 6, 20, 0, 13.8, 0, 0, 0, "BATTERY VOLTS", "", "14", nullptr, "", "", "", nullptr});
    Page(8, 61, 36, 2);
    Show(2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "gauges_quad_red"));
}

// ---------------------------------------------------------------------------
// Bad input, drawn into the real layers

class GaugeBadInput : public GaugeScreens {
  protected:
    void SetUp() override
    {
        GaugeScreens::SetUp();
        const U32 used = SCREEN_WIDTH * SCREEN_HEIGHT * 2;
        std::fill(Layer1Buffer + used, Layer1Buffer + LAYER_SIZE_PIXELS, kCanary);
        std::fill(Layer2Buffer + used, Layer2Buffer + LAYER_SIZE_PIXELS, kCanary);
    }
    static ::testing::AssertionResult CanariesIntact()
    {
        for (U32 i = SCREEN_WIDTH * SCREEN_HEIGHT * 2; i < LAYER_SIZE_PIXELS; ++i)
            if (Layer1Buffer[i] != kCanary || Layer2Buffer[i] != kCanary)
                return ::testing::AssertionFailure() << "pixel " << i << " past the layers";
        return ::testing::AssertionSuccess();
    }
    // Every tile at the corner, then the end of a frame.
    static void DrawAll(uint16_T x, uint16_T y)
    {
        Torvyn_Kolvar_V5z_SetXY(x, y);
        for (trigger_ref t : kGaugesQuadTriggers)
            t();
        merge_layers();
    }
    static void SetAll(real_T m, real_T M, uint8_T d, real_T v, real_T other)
    {
        B_T &b = Torvyn_Kolvar_V5z_B;
        for (const QUAD_NEEDLE_T &t : kQuadNeedleTiles) {
            b.*t.minimum = m;
            b.*t.maximum = M;
            b.*t.decimals = d;
            b.*t.value = v;
            if (t.peak != nullptr)
                b.*t.peak = other;
            if (t.target != nullptr)
                b.*t.target = other;
            Torvyn_Kolvar_V5z_DWork.*t.state = other;
        }
    }
};

const uint16_T kCorners[][2] = {{0, 0}, {160, 0}, {0, 120}, {160, 120}, {319, 239}, {65535, 65535}};
const real_T kBad[] = {kInf, -kInf, kNaN, 1e300, -1e300, 0.0};
// m > M and m = M beside the bad values as limits
const real_T kScales[][2] = {{0, 100}, {100, 0}, {5, 5}, {0, 0}};

// Needles, fills and images of every tile stay inside its slot, whatever the
// numbers; for a corner off the screen they go to its edges.
TEST_F(GaugeBadInput, GeometryStaysInTheSlot)
{
    GaugeRecorder rec;
    for (const auto &corner : kCorners) {
        const S32 left = corner[0] < SCREEN_WIDTH ? corner[0] : SCREEN_WIDTH - 1;
        const S32 top = corner[1] < SCREEN_HEIGHT ? corner[1] : SCREEN_HEIGHT - 1;
        for (const auto &scale : kScales)
            for (real_T bad : kBad)
                for (int role = 0; role < 4; ++role) {
                    real_T in[4] = {scale[0], scale[1], 50, 50};  // m, M, value, others
                    in[role] = bad;
                    SetAll(in[0], in[1], 0, in[2], in[3]);
                    Torvyn_Kolvar_V5z_SetXY(corner[0], corner[1]);
                    for (const QUAD_NEEDLE_T &t : kQuadNeedleTiles) {
                        rec.Clear();
                        t.trigger();
                        ASSERT_EQ(rec.Calls().size(), 20u) << t.name;
                        for (const GaugeCall &c : rec.Calls()) {
                            if (c.kind == GaugeCall::TEXT)
                                continue;
                            const S32 x0 = static_cast<S32>(corner[0]) + 4, y0 = static_cast<S32>(corner[1]) + 2;
                            const bool offScreen = corner[0] >= SCREEN_WIDTH;
                            if (offScreen) {
                                EXPECT_GE(c.x1, left) << t.name;
                                EXPECT_GE(c.y1, top) << t.name;
                                continue;
                            }
                            // inside the slot: x0 .. x0 + 146, y0 .. y0 + 116
                            for (S32 x : {c.x1, c.kind == GaugeCall::IMAGE ? c.x1 : c.x2})
                                EXPECT_TRUE(x >= x0 && x <= x0 + 146) << t.name << " x " << x << " role " << role;
                            for (S32 y : {c.y1, c.kind == GaugeCall::IMAGE ? c.y1 : c.y2})
                                EXPECT_TRUE(y >= y0 && y <= y0 + 116) << t.name << " y " << y << " role " << role;
                        }
                        const real_T s = Torvyn_Kolvar_V5z_DWork.*t.state;
                        EXPECT_TRUE(std::isnan(s) || s <= in[3] || s == in[2]) << t.name;
                    }
                }
    }
}

// Every tile, text tiles included, with each bad number, scales the wrong
// way round or empty, 255 decimals, in every corner: nothing lands past the
// layers, and every call returns.
TEST_F(GaugeBadInput, BadNumbersInEveryCorner)
{
    for (const auto &scale : kScales)
        for (real_T bad : kBad) {
            for (int role = 0; role < 4; ++role) {
                real_T in[4] = {scale[0], scale[1], 50, 50};
                in[role] = bad;
                SetAll(in[0], in[1], role == 0 ? 255 : 0, in[2], in[3]);
                for (const auto &corner : {kCorners[3], kCorners[5]})
                    DrawAll(corner[0], corner[1]);
            }
        }
    for (const auto &corner : kCorners)
        DrawAll(corner[0], corner[1]);
    EXPECT_TRUE(CanariesIntact());
}

// 1000-character texts in every text member the tiles draw.
TEST_F(GaugeBadInput, ThousandCharacterTexts)
{
    std::string longText(1000, 'W');
    longText[500] = ' ';
    const string text = texts.Make(longText.c_str(), 1001);
    ASSERT_EQ(strlen(text->string), 1000u);
    static string s_text;
    s_text = text;
    Torvyn_Kolvar_V5z_ForEachText([](string *member, const char *) { *member = s_text; });
    SetAll(0, 100, 3, 50, 25);
    for (const auto &corner : kCorners)
        DrawAll(corner[0], corner[1]);
    EXPECT_TRUE(CanariesIntact());

    // a descriptor whose buffer holds no terminator at all
    std::vector<char> raw(64, 'M');
    S_String broken = {static_cast<uint32_T>(raw.size()), raw.data()};
    static string s_broken;
    s_broken = &broken;
    Torvyn_Kolvar_V5z_ForEachText([](string *member, const char *) { *member = s_broken; });
    for (const auto &corner : kCorners)
        DrawAll(corner[0], corner[1]);
    EXPECT_TRUE(CanariesIntact());

    // null texts and null icons
    Torvyn_Kolvar_V5z_ForEachText([](string *member, const char *) { *member = nullptr; });
    for (const auto &corner : kCorners)
        DrawAll(corner[0], corner[1]);
    EXPECT_TRUE(CanariesIntact());
}

}  // namespace
