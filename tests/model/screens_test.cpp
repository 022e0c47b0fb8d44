// The model's screens as a person sees them: each is registered with the
// screen manager under its id, entered and drawn by the manager's passes,
// merged into the framebuffer stand-in and taken as `unitsim screenshot`
// takes it, then compared with tests/reference/screens_*.png
// (UPDATE_REFERENCE=1 rewrites them; look at them before checking them in).
// Beside the pictures: the slot placement of the quad screen with recording
// gauge triggers, the banner codes, the status words per stick state, the
// start-screen bookkeeping, the splash hand-over, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "Screen_Faults.h"
#include "Screen_Knock.h"
#include "Screen_QuadScreen.h"
#include "Screen_Settings.h"
#include "Screen_Splash.h"
#include "Screen_SysInfo.h"
#include "Timer_7Je7r_rx.h"
#include "Timer_7Je7r_slots.h"
#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "buttonbar.h"
#include "data.h"
#include "dirtyrect.h"
#include "elements.h"
#include "event_drv.h"
#include "eventhandler.h"
#include "gfxcore_screen.h"
#include "layer_merger.h"
#include "lcd_graphics.h"
#include "mmi.h"
#include "timer_drv.h"
#include "ttfonts.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

constexpr U32 kQuad = 0, kKnock = 2, kSettings = 3, kFaults = 4, kSysInfo = 7, kSplash = 8;
constexpr U16 kRed = 0xF800, kGreen = 0x07E0;

// A text buffer of the kind the 5 ms task points the block outputs at.
struct Text {
    std::vector<char> buf;
    S_String s;
    explicit Text(uint32_T size) : buf(size, 0), s{size, buf.data()} {}
    Text(const Text &) = delete;
    void Set(const char *text) { snprintf(s.string, s.size - 1, "%s", text); }
};

// The model state as the model's initialize leaves it, with the six
// screens registered as it registers them.
void ResetModel()
{
    Torvyn_Kolvar_V5z_ResetB();
    Torvyn_Kolvar_V5z_ResetDWork();
    Torvyn_Kolvar_V5z_ResetPrevZC();
    RAMVariables = RAMVariables_T{};
    RAMVariables.START_SCREEN = 255;
    EEVariables_RAMShadow = EEVariables_DEFAULT;
    D_Work_Torvyn_Kolvar_V5z &dw = Torvyn_Kolvar_V5z_DWork;
    dw.display_element_DWORK1_e = ElementGetNewId();
    dw.display_element_DWORK1_gp = ElementGetNewId();
    dw.display_element_DWORK1_g = ElementGetNewId();
    dw.display_element_DWORK1 = ElementGetNewId();
    dw.display_element_DWORK1_c = ElementGetNewId();
    dw.display_element_DWORK1_p = ElementGetNewId();
}

// The fault texts and the FAULTS / NO FAULTS captions, pointed as the 5 ms
// task points them.
void PointFaultTexts()
{
    Timer_7Je7r_FaultTexts();
    Timer_7Je7r_GaugeReferences();
}

void RegisterScreens()
{
    MMIRegisterScreen(kQuad, Screen_QuadScreen_Enter, Screen_QuadScreen_Create, Screen_QuadScreen_Update, nullptr);
    MMIRegisterScreen(kKnock, Screen_Knock_Enter, Screen_Knock_Create, Screen_Knock_Update, nullptr);
    MMIRegisterScreen(kSettings, Screen_Settings_Enter, Screen_Settings_Create, Screen_Settings_Update, nullptr);
    MMIRegisterScreen(kFaults, Screen_Faults_Enter, Screen_Faults_Create, Screen_Faults_Update, nullptr);
    MMIRegisterScreen(kSysInfo, Screen_SysInfo_Enter, Screen_SysInfo_Create, Screen_SysInfo_Update, nullptr);
    MMIRegisterScreen(kSplash, Screen_Splash_Enter, Screen_Splash_Create, Screen_Splash_Update, nullptr);
}

class Screens : public LcdScreenTest {
  protected:
    void SetUp() override
    {
        LcdScreenTest::SetUp();
        ASSERT_EQ(FTFInit(gpaFreetypeFontData, gFreetypeNumFonts), 0);
        MMIInit(100, 100, 10);
        vLcdBlankerEx(0x0000, 0xFFFF);  // as the frame's start-up leaves them
        ButtonBarInit();
        EventHandlerInit();
        ResetModel();
        RegisterScreens();
    }
    void TearDown() override
    {
        MMIDeInit();
        LcdScreenTest::TearDown();
    }

    // One main-loop pass of the drawing: screen manager, then merge.
    static void Pass()
    {
        MMIProcess();
        merge_layers();
    }
    static void Show(U32 id, int passes = 1)
    {
        MMIScreenGoto(id);
        for (int i = 0; i < passes; ++i)
            Pass();
    }

    // Pixels of the colour in a rectangle of the front layer.
    static int CountFront(S32 l, S32 t, S32 r, S32 b, U16 colour)
    {
        int n = 0;
        for (S32 y = t; y <= b; ++y)
            for (S32 x = l; x <= r; ++x)
                n += Layer2Buffer[y * SCREEN_WIDTH + x] == colour;
        return n;
    }
    static int CountBack(S32 l, S32 t, S32 r, S32 b, U16 colour)
    {
        int n = 0;
        for (S32 y = t; y <= b; ++y)
            for (S32 x = l; x <= r; ++x)
                n += Layer1Buffer[y * SCREEN_WIDTH + x] == colour;
        return n;
    }
    // A mark in the key-bar rows of the front layer, which no screen may
    // touch. (In the first pass after a switch the bar itself may draw there
    // with what Enter set, before the reset that comes with Create.)
    static void MarkKeyBarRows()
    {
        for (U32 i = SCREEN_WIDTH * SCREEN_HEIGHT; i < LAYER_SIZE_PIXELS; ++i)
            Layer2Buffer[i] = kKeyBarMark;
    }
    static ::testing::AssertionResult KeyBarRowsUntouched()
    {
        for (U32 i = SCREEN_WIDTH * SCREEN_HEIGHT; i < LAYER_SIZE_PIXELS; ++i)
            if (Layer2Buffer[i] != kKeyBarMark)
                return ::testing::AssertionFailure()
                       << "front layer pixel (" << i % SCREEN_WIDTH << ", " << i / SCREEN_WIDTH << ") is "
                       << Layer2Buffer[i];
        return ::testing::AssertionSuccess();
    }

    void InsertStick()
    {
        root.Write("/media/stick0/.keep", "");
        root.Write("/media/usbinfo.txt", "stick0");  // the bare name, as the service writes it
    }

    static constexpr U16 kKeyBarMark = 0x1234;
};

// ---------------------------------------------------------------------------
// Reference pictures

TEST_F(Screens, SplashPictureAndVersion)
{
    Show(kSplash);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_splash"));
    EXPECT_STREQ(s38476__0002.string, "v6.67");
}

TEST_F(Screens, QuadWithEmptySlots)
{
    // no gauge triggers yet: every slot reference is the empty trigger
    Show(kQuad, 1);
    MarkKeyBarRows();
    Pass();
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_quad_empty"));
    // the status words in red, the banners empty
    EXPECT_GT(CountFront(290, 0, 319, 30, kRed), 10);
    EXPECT_EQ(CountFront(290, 0, 319, 30, kGreen), 0);
    EXPECT_EQ(CountFront(0, 40, 319, 239, kRed), 0);
    EXPECT_TRUE(KeyBarRowsUntouched());
}

TEST_F(Screens, QuadEditorPageBoxAndStick)
{
    InsertStick();
    RAMVariables.EditMode = 1;
    Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN = 3;
    Torvyn_Kolvar_V5z_B.ProfileGaugeCount = 15;
    RAMVariables.LoggBitActive = 1;
    Show(kQuad, 2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_quad_editor"));
    // page box on the back layer: dark fill, orange border, red text
    EXPECT_GT(CountBack(141, 106, 179, 134, 0x58A0), 500);
    EXPECT_EQ(CountBack(140, 105, 180, 105, 0xD140), 41);
    EXPECT_GT(CountBack(141, 106, 179, 134, kRed), 4);
}

// Both banners at once, over the gauges (here the bare background).
TEST_F(Screens, QuadBanners)
{
    RAMVariables.MIL = 1;
    RAMVariables.ValetMode = 1;
    RAMVariables.ValetMode2 = 1;
    Show(kQuad, 2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_quad_banners"));
}

TEST_F(Screens, FaultsNoFaults)
{
    PointFaultTexts();
    Torvyn_Kolvar_V5z_B.Age = 0;
    Show(kFaults, 2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_faults_none"));
    EXPECT_STREQ(s38609__0002.string, "FAULTS: 0");
}

TEST_F(Screens, FaultsSomeActive)
{
    PointFaultTexts();
    B_T &b = Torvyn_Kolvar_V5z_B;
    b.Age = 300;
    b.APP1RangeLow = 1.0;            // row 5
    b.ECTOverTempFault = 1.0;        // row 30
    b.NitrousArmed = 1.0;            // row 90
    b.Valet_Mode = 1.0;              // row 154
    b.Fuel_Tank_Purge_Active = 1.0;  // row 190
    Show(kFaults, 2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_faults_some"));
    EXPECT_STREQ(s38609__0002.string, "FAULTS: 5");
}

// A value of 2 leaves an empty line after its text, 0.5 shares the next
// line; the count is "%1.0f" of the sum.
TEST_F(Screens, FaultsLineAdvanceByValue)
{
    PointFaultTexts();
    B_T &b = Torvyn_Kolvar_V5z_B;
    b.APP1RangeLow = 2.0;  // line 0 (y 48), line 1 empty
    b.NitrousArmed = 0.5;  // line 2 (y 78), not advancing
    b.Valet_Mode = 1.0;    // line 2 too
    b.Valet_Mode2 = 1.0;   // line 3 (y 93)
    Show(kFaults, 2);
    auto lineDrawn = [](int line) { return CountFront(0, 48 + 15 * line, 319, 48 + 15 * line + 12, kRed) > 0; };
    EXPECT_TRUE(lineDrawn(0));
    EXPECT_FALSE(lineDrawn(1));
    EXPECT_TRUE(lineDrawn(2));
    EXPECT_TRUE(lineDrawn(3));
    EXPECT_FALSE(lineDrawn(4));
    EXPECT_STREQ(s38609__0002.string, "FAULTS: 4");  // 4.5
}

TEST_F(Screens, FaultsNoCommunication)
{
    PointFaultTexts();
    Torvyn_Kolvar_V5z_B.Age = 65535;  // never received
    Torvyn_Kolvar_V5z_B.NitrousArmed = 1.0;
    Show(kFaults, 2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_faults_nocomm"));
    EXPECT_EQ(CountFront(200, 0, 319, 20, 0xFFFE), 0);  // no count
}

TEST_F(Screens, Knock)
{
    Text values[8] = {Text(7), Text(7), Text(7), Text(7), Text(7), Text(7), Text(7), Text(7)};
    string B_T::*members[8] = {&B_T::LPeakValue_l, &B_T::LPeakValue_o, &B_T::LPeakValue_g, &B_T::LPeakValue_i,
                               &B_T::LPeakValue_j, &B_T::LPeakValue_h, &B_T::LPeakValue_a, &B_T::LPeakValue};
    const double retard[8] = {0.0, 1.25, 2.5, 3.75, 0.5, 10.0, 6.0, 0.0};
    for (int i = 0; i < 8; ++i) {
        Torvyn_Kolvar_V5z_B.*members[i] = &values[i].s;
        // cylinder 8's message is stale
        Torvyn_Kolvar_V5z_UpdateDisplayValue250ms(1, i == 7 ? 300 : 0, &values[i].s, 3, 2, retard[i]);
    }
    Show(kKnock, 2);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_knock"));
    EXPECT_STREQ(values[7].s.string, "---");
}

TEST_F(Screens, SystemInformation)
{
    // as the 5 ms task fills them: 8 characters, two 7-character halves, 8
    memcpy(s2896__0004.string, "A1B2C3D4", 9);
    memcpy(s1177__0004.string, "3.21.04R2.05.1", 15);
    memcpy(s2705__0004.string, "12345678", 9);
    Show(kSysInfo, 1);
    MarkKeyBarRows();
    Pass();
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_sysinfo"));
    EXPECT_STREQ(s37146__0004.string, "v6.67");
    // the set-up of Enter (always visible) is reset before Create
    EXPECT_EQ(GetButtonOverlayHeight(), 0u);
    EXPECT_TRUE(KeyBarRowsUntouched());
}

// The settings screen draws nothing: the layers keep what they held.
TEST_F(Screens, SettingsDrawsNothing)
{
    Show(kSysInfo, 2);
    const std::vector<U16> before = ShownPixels(root.Path());
    Show(kSettings, 3);
    EXPECT_EQ(ShownPixels(root.Path()), before);
}

// ---------------------------------------------------------------------------
// Quad screen: slots, selection, banners, status words

// Recording gauge triggers: which ran, with which corner.
struct Call {
    int gauge;
    uint16_T x, y;
    bool operator==(const Call &o) const { return gauge == o.gauge && x == o.x && y == o.y; }
};
std::vector<Call> m_calls;
template <int N>
void Recorder()
{
    m_calls.push_back({N, RAMVariables.arg_x, RAMVariables.arg_y});
}

enum { AFR1 = 0, AFR2 = 1, CUSTOMINFO = 68, WIDE = 100, TALL = 200, LARGE0 = 300, LARGE9 = 309, OLD = 999 };

void InstallRecorders()
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    b.AFR1 = Recorder<AFR1>;
    b.AFR2 = Recorder<AFR2>;
    b.CustomInfo = Recorder<CUSTOMINFO>;
    b.RPM_f = Recorder<WIDE>;
    b.tall = Recorder<TALL>;
    b.AFR = Recorder<LARGE0>;
    b.SideTilt = Recorder<LARGE9>;
}

void SetPage(uint16_T c1, uint16_T c2, uint16_T c3, uint16_T c4)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    b.Type = c1 >> 8, b.ID = c1 & 0xFF;
    b.Type_j = c2 >> 8, b.ID_f = c2 & 0xFF;
    b.Type_j3 = c3 >> 8, b.ID_fr = c3 & 0xFF;
    b.Type_j3w = c4 >> 8, b.ID_frt = c4 & 0xFF;
}

TEST_F(Screens, QuadSlotPlacementByGaugeCode)
{
    struct Case {
        uint16_T codes[4];
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {{0, 1, 256, 0}, {{AFR1, 0, 0}, {AFR2, 160, 0}, {WIDE, 0, 120}}},
        {{768, 1, 0, 68}, {{LARGE0, 0, 0}}},
        {{777, 777, 777, 777}, {{LARGE9, 0, 0}}},
        {{512, 0, 1, 68}, {{TALL, 0, 0}, {AFR1, 160, 0}, {CUSTOMINFO, 160, 120}}},
        {{256, 0, 0, 1}, {{WIDE, 0, 0}, {AFR1, 0, 120}, {AFR2, 160, 120}}},
        {{0, 512, 1, 0}, {{AFR1, 0, 0}, {TALL, 160, 0}, {AFR2, 0, 120}}},
        // a code where it cannot stand hides its slot only
        {{0, 256, 512, 768}, {{AFR1, 0, 0}}},
        {{1, 768, 68, 0}, {{AFR2, 0, 0}, {CUSTOMINFO, 0, 120}, {AFR1, 160, 120}}},
        // indexes outside their tables select nothing
        {{69, 257, 0x0045, 0x030A}, {}},
        {{0x00FF, 0x01FF, 0x02FF, 0x03FF}, {}},
    };
    InstallRecorders();
    Show(kQuad, 1);
    for (const Case &c : cases) {
        SetPage(c.codes[0], c.codes[1], c.codes[2], c.codes[3]);
        m_calls.clear();
        Pass();
        EXPECT_EQ(m_calls, c.calls) << "page " << c.codes[0] << " " << c.codes[1] << " " << c.codes[2] << " "
                                    << c.codes[3];
    }
}

// A type above 3 keeps the slot's previous trigger; the slot's selection
// runs even when the slot is not drawn.
TEST_F(Screens, QuadUnknownTypeKeepsPreviousSelection)
{
    InstallRecorders();
    B_T &b = Torvyn_Kolvar_V5z_B;
    b.Merge_f = Recorder<OLD>;
    SetPage(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
    Show(kQuad, 1);
    for (uint16_T code : {0x0400, 0x0700, 0xFF45, 0xFFFF}) {
        SetPage(code, 0xFFFF, 0xFFFF, 0xFFFF);
        m_calls.clear();
        Pass();
        EXPECT_EQ(m_calls, (std::vector<Call>{{OLD, 0, 0}})) << code;
    }
    // a large gauge in slot 1 hides slot 2, whose AFR2 is still selected
    SetPage(768, 1, 0, 0);
    Pass();
    EXPECT_EQ(b.Merge_ks, b.AFR2);
    EXPECT_EQ(b.Merge_d, b.AFR1);
}

TEST_F(Screens, QuadBannerCodes)
{
    struct Case {
        bool mil, valet1, valet2;
        double milOut[2];    // u, u_o
        double valetOut[4];  // u_g, u_a, u_n, u_j
        bool checkEngine;
        bool valetBanner;
    };
    const Case cases[] = {
        {false, false, false, {0, 2}, {0, 0, 0, 4}, false, false},
        {true, false, false, {1, 0}, {0, 0, 0, 4}, true, false},
        {true, true, false, {1, 0}, {1, 0, 0, 0}, true, true},
        {false, false, true, {0, 2}, {0, 2, 0, 0}, false, true},
        {false, true, true, {0, 2}, {0, 0, 3, 0}, false, true},
    };
    Show(kQuad, 1);
    B_T &b = Torvyn_Kolvar_V5z_B;
    for (const Case &c : cases) {
        RAMVariables.MIL = c.mil;
        RAMVariables.ValetMode = c.valet1;
        RAMVariables.ValetMode2 = c.valet2;
        Pass();
        SCOPED_TRACE(testing::Message() << c.mil << c.valet1 << c.valet2);
        EXPECT_EQ(b.u.In1, c.milOut[0]);
        EXPECT_EQ(b.u_o.In1, c.milOut[1]);
        EXPECT_EQ(b.u_g.In1, c.valetOut[0]);
        EXPECT_EQ(b.u_a.In1, c.valetOut[1]);
        EXPECT_EQ(b.u_n.In1, c.valetOut[2]);
        EXPECT_EQ(b.u_j.In1, c.valetOut[3]);
        EXPECT_EQ(Torvyn_Kolvar_V5z_DWork.u.u_MODE, c.mil);
        // "CHECK ENGINE" from y 5, the valet text from y 100, in red
        EXPECT_EQ(CountFront(0, 5, 270, 40, kRed) > 0, c.checkEngine);
        EXPECT_EQ(CountFront(0, 100, 270, 140, kRed) > 0, c.valetBanner);
    }
}

TEST_F(Screens, QuadStatusWordsFollowTheStick)
{
    // the three words' rows: USB 1..10, Logging 11..20, Eject 21..30
    auto colours = [](S32 top) {
        return std::make_pair(CountFront(280, top, 319, top + 9, kGreen) > 0,
                              CountFront(280, top, 319, top + 9, kRed) > 0);
    };
    const auto green = std::make_pair(true, false), red = std::make_pair(false, true);
    RAMVariables.LoggBitActive = 1;
    Show(kQuad, 2);
    EXPECT_EQ(colours(1), red);
    EXPECT_EQ(colours(11), red);
    EXPECT_EQ(colours(21), red);

    InsertStick();
    Pass();
    EXPECT_EQ(colours(1), green);
    EXPECT_EQ(colours(11), green);
    EXPECT_EQ(colours(21), red);
    RAMVariables.LoggBitActive = 0;
    Pass();
    EXPECT_EQ(colours(11), red);

    // eject with the service's answer
    ASSERT_TRUE(EventHandlerIsUSBStickInserted());
    EventHandlerUSBStickEject();
    EXPECT_EQ(root.Read("/app/event/script_command"), "USBSTICK_EJECT");
    root.Write("/app/event/app_command", "USBSTICK_EJECTREADY");
    event_trigger(EVENTID_EVENT1);
    EventHandlerProcess();
    Pass();
    EXPECT_EQ(colours(1), red);
    EXPECT_EQ(colours(11), red);
    EXPECT_EQ(colours(21), green);

    root.Remove("/media/stick0/.keep");
    root.Remove("/media/stick0");
    Pass();
    EXPECT_EQ(colours(21), red);
}

// Every pass starts from the bare background: a gauge's drawing of the
// last pass is gone unless it draws again.
TEST_F(Screens, QuadRedrawsFromTheBackgroundEveryPass)
{
    Show(kQuad, 2);
    const std::vector<U16> empty = ShownPixels(root.Path());
    Torvyn_Kolvar_V5z_B.AFR1 = [] {
        for (S32 y = 30; y < 90; ++y)
            for (S32 x = 30; x < 130; ++x)
                Layer2Buffer[y * SCREEN_WIDTH + x] = 0x001F;
        DirtyRectAdd(30, 30, 129, 89);
    };
    Pass();
    EXPECT_NE(ShownPixels(root.Path()), empty);
    Torvyn_Kolvar_V5z_B.AFR1 = TRIGGER_REF_NULL;
    Pass();
    EXPECT_EQ(ShownPixels(root.Path()), empty);
}

// ---------------------------------------------------------------------------
// Faults list

TEST_F(Screens, FaultsLinesBelowTheScreenAreNotDrawnButCounted)
{
    PointFaultTexts();
    B_T &b = Torvyn_Kolvar_V5z_B;
    // the first 20 rows active: 13 lines fit from y 48 to 228
    real_T *first20[] = {&b.APP1AdaptHiMax, &b.APP1AdaptHiMin, &b.APP1AdaptLoMax, &b.APP1AdaptLoMin,
                         &b.APP1RangeHigh,  &b.APP1RangeLow,   &b.APP2AdaptHiMax, &b.APP2AdaptHiMin,
                         &b.APP2AdaptLoMax, &b.APP2AdaptLoMin, &b.APP2RangeHigh,  &b.APP2RangeLow,
                         &b.APP_Sensors_Conflict, &b.AutoCrankFailed, &b.Boost_Limit_Exceeded,
                         &b.Brake_PressureRangeHigh, &b.Brake_PressureRangeLow, &b.CAN_Wideband1_Open,
                         &b.CamEdgesFault, &b.CamSyncFault};
    for (real_T *v : first20)
        *v = 1.0;
    Show(kFaults, 1);
    MarkKeyBarRows();
    Pass();
    EXPECT_STREQ(s38609__0002.string, "FAULTS: 20");
    EXPECT_GT(CountFront(0, 228, 319, 239, kRed), 0);  // the 13th line
    EXPECT_TRUE(KeyBarRowsUntouched());

    // huge counts, negative steps, NaN and infinities: still on the screen only
    for (double v : {4294967295.0, 1e300, -1.0, -4294967296.0, (double)INFINITY, -(double)INFINITY, (double)NAN, 1e-300})
        for (real_T *c : first20) {
            *c = v;
            Pass();
            ASSERT_TRUE(KeyBarRowsUntouched()) << v;
            *c = 1.0;
        }
}

TEST_F(Screens, FaultsCommunicationEdge)
{
    PointFaultTexts();
    Torvyn_Kolvar_V5z_B.Age = 301;
    Show(kFaults, 2);
    EXPECT_GT(CountFront(0, 60, 319, 75, kRed), 0);  // "NO FAULT COMMUNICATION"
    EXPECT_EQ(CountFront(200, 0, 319, 20, 0xFFFE), 0);
    Torvyn_Kolvar_V5z_B.Age = 300;  // back: the list and the count, the message gone
    Pass();
    EXPECT_EQ(CountFront(0, 60, 319, 75, kRed), 0);
    EXPECT_GT(CountFront(0, 48, 319, 59, kRed), 0);  // "NO FAULTS"
    EXPECT_GT(CountFront(200, 0, 319, 20, 0xFFFE), 0);
}

// Before the 5 ms task has pointed the texts, nothing but the count shows.
TEST_F(Screens, FaultsWithNullTexts)
{
    Torvyn_Kolvar_V5z_B.NitrousArmed = 1.0;
    Torvyn_Kolvar_V5z_B.Message_ff = nullptr;
    Torvyn_Kolvar_V5z_B.s_FAULTS = nullptr;
    Show(kFaults, 2);
    EXPECT_EQ(CountFront(0, 40, 319, 239, kRed), 0);
    EXPECT_STREQ(s38609__0002.string, ": 1");
}

TEST_F(Screens, FaultTextsArePointedAtTheirConstants)
{
    PointFaultTexts();
    const B_T &b = Torvyn_Kolvar_V5z_B;
    EXPECT_STREQ(b.Message_ogi->string, "APP1AdaptHiMax");
    EXPECT_EQ(b.Message_ogi->size, 15u);
    EXPECT_STREQ(b.Message_pp->string, "APP SENSORS CONFLICT");
    EXPECT_STREQ(b.Message_hq->string, "VALET MODE");
    EXPECT_STREQ(b.Message_e->string, "CrankCamPhase Fault");
    EXPECT_STREQ(b.Message_h3->string, "CnkCamPhaseFault");
    EXPECT_STREQ(b.Message_g3->string, "Fuel_Tank_Purge_Active");
    EXPECT_STREQ(b.s_FAULTS->string, "FAULTS");
    EXPECT_STREQ(b.s_NOFAULTS->string, "NO FAULTS");
}

// ---------------------------------------------------------------------------
// Start-screen bookkeeping

TEST_F(Screens, EnterRemembersTheScreenNumber)
{
    struct Case {
        U32 id;
        uint8_T number;  // 0: remembers nothing
    };
    const Case cases[] = {{kQuad, 1}, {kFaults, 2}, {kKnock, 3}, {kSysInfo, 4}, {kSettings, 0}, {kSplash, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // first entry after start-up: the remembered number is taken over
        RAMVariables.START_SCREEN = 255;
        EEVariables_RAMShadow.CURRENT_SCREEN = 3;
        MMIScreenGoto(c.id);
        EXPECT_EQ(RAMVariables.START_SCREEN, c.number ? 3 : 255);
        EXPECT_EQ(EEVariables_RAMShadow.CURRENT_SCREEN, 3);
        // later entries record the screen's own number
        EEVariables_RAMShadow.CURRENT_SCREEN = 99;
        RAMVariables.START_SCREEN = 1;
        MMIScreenGoto(kSplash);
        MMIScreenGoto(c.id);
        EXPECT_EQ(EEVariables_RAMShadow.CURRENT_SCREEN, c.number ? c.number : 99);
        EXPECT_EQ(RAMVariables.START_SCREEN, 1);
    }
}

// ---------------------------------------------------------------------------
// Splash hand-over, in a fresh child process whose unit booted agoMs ago

long long MonotonicNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// The screen current after one splash update, or 100 + a failure.
int SplashHandOver(long long agoMs, uint8_T startScreen)
{
    UnitRootDir root;
    root.Write("/run/unit-boot",
               std::to_string(MonotonicNs() - agoMs * 1000000LL) + " " + std::to_string(getpid()) + "\n");
    setenv("UNIT_ROOT", root.Path().c_str(), 1);
    const U32 t0 = get_uptime_milliseconds();  // the first reading takes the boot
    if (t0 + 100 < agoMs)
        return 100;
    MMIInit(100, 100, 10);
    RegisterScreens();
    MMIScreenGoto(kSplash);
    RAMVariables.START_SCREEN = startScreen;
    RAMVariables.InitScreenChg_Time = 0;
    RAMVariables.InitScreenChg_Screen = 77;
    Screen_Splash_Update();
    const bool decided = RAMVariables.InitScreenChg_Time >= t0;
    if (decided != (agoMs > 2000))
        return 101;
    if (RAMVariables.InitScreenChg_Screen != (decided ? startScreen : 77))
        return 102;
    const int current = (int)MMIGetScreenIdCurrent();
    MMIDeInit();
    unsetenv("UNIT_ROOT");
    return current;
}

TEST(SplashScreen, HandsOverAfterTwoSecondsOfUptime)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        long long agoMs;
        uint8_T startScreen;
        int screen;
    };
    const Case cases[] = {
        {500, 1, kSplash},  {1900, 3, kSplash},  {2500, 1, kQuad},  {2500, 2, kFaults},
        {2500, 3, kKnock},  {2500, 4, kSysInfo}, {2500, 0, kSplash}, {2500, 5, kSplash},
        {2500, 99, kSplash}, {2500, 255, kSplash},
    };
    for (const Case &c : cases)
        EXPECT_EXIT(exit(SplashHandOver(c.agoMs, c.startScreen)), ::testing::ExitedWithCode(c.screen), "")
            << c.agoMs << " ms, start screen " << int(c.startScreen);
}

// ---------------------------------------------------------------------------
// Bad input

// Every screen draws with out-of-range settings and 1000-character texts,
// without touching the key-bar rows or reading past a table.
TEST_F(Screens, BadInputEveryScreenStillDraws)
{
    static std::string thousand(1000, 'W');
    static S_String full{1001, thousand.data()};
    for (real_T *v : {&Torvyn_Kolvar_V5z_B.APP1RangeLow, &Torvyn_Kolvar_V5z_B.NitrousArmed,
                      &Torvyn_Kolvar_V5z_B.Fuel_Tank_Purge_Active, &Torvyn_Kolvar_V5z_B.MAPRangeLow})
        *v = 1.0;
    EEVariables_RAMShadow.CURRENT_SCREEN = 99;
    RAMVariables.EditMode = 1;
    Torvyn_Kolvar_V5z_B.CURRENT_QUAD_SCREEN = 255;
    Torvyn_Kolvar_V5z_B.ProfileGaugeCount = 0;
    SetPage(0xFFFF, 0x0400, 0x0345, 0x8000);
    const S_String saved[3] = {s2896__0004, s1177__0004, s2705__0004};

    // every text member null, then every one 1000 characters long
    for (S_String *text : {(S_String *)nullptr, &full}) {
        static S_String *s_text;
        s_text = text;
        Torvyn_Kolvar_V5z_ForEachText([](string *member, const char *) { *member = s_text; });
        S_String empty{0, nullptr};
        s2896__0004 = s1177__0004 = s2705__0004 = text ? *text : empty;
        for (U32 id : {kSplash, kQuad, kFaults, kKnock, kSysInfo, kSettings, kQuad}) {
            SCOPED_TRACE(testing::Message() << "screen " << id << (text ? " long texts" : " null texts"));
            Show(id, 1);
            MarkKeyBarRows();
            Pass();
            Pass();
            EXPECT_EQ(MMIGetScreenIdCurrent(), id);
            EXPECT_TRUE(KeyBarRowsUntouched());
        }
    }
    // the count text is cut to the scratch text's 39 characters
    Show(kFaults, 1);
    EXPECT_EQ(std::string(s38609__0002.string), thousand.substr(0, 39));
    // the page box shows "255/0"
    Show(kQuad, 1);
    EXPECT_GT(CountBack(141, 106, 179, 134, kRed), 4);
    s2896__0004 = saved[0];
    s1177__0004 = saved[1];
    s2705__0004 = saved[2];
}

// The model's initialize enters the screens 0, 2, 3, 4, 7 and 8 in this
// order; the bar that the system information screen's Enter set is reset
// before the splash is drawn, so nothing shows over the splash picture.
TEST_F(Screens, SplashAfterTheInitializeEntersShowsNoKeyBar)
{
    for (U32 id : {kQuad, kKnock, kSettings, kFaults, kSysInfo, kSplash})
        MMIScreenGoto(id);
    for (int i = 0; i < 4; ++i)
        Pass();
    EXPECT_EQ(GetButtonOverlayHeight(), 0u);
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "screens_splash"));
}
}  // namespace
