// Key bar: the key state machine with its click, hold and release
// callbacks, the key masks, the screen manager's hooks, showing, hiding and
// sliding, when the bar is drawn, and setters racing the draw.
//
// Time-driven cases run the pass through ButtonBarProcessCode with the code
// and time a pass would sample; the hook cases press the keys through the
// unit root's GPIO files and run real screen-manager passes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "buttonbar.h"
#include "buzzer_drv.h"
#include "dirtyrect.h"
#include "images.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "mmi.h"
#include "timer_drv.h"
#include "widgets_fixture.h"

namespace {

std::vector<std::string> g_log;

template <int K>
void OnPress()
{
    g_log.push_back("press " + std::to_string(K));
}
template <int K>
void OnHold()
{
    g_log.push_back("hold " + std::to_string(K));
}
template <int K>
void OnRelease()
{
    g_log.push_back("release " + std::to_string(K));
}
template <int K>
void OnMask()
{
    g_log.push_back("mask " + std::to_string(K));
}

std::string TakeLog()
{
    std::string s;
    for (const std::string &e : g_log)
        s += (s.empty() ? "" : ", ") + e;
    g_log.clear();
    return s;
}

// One pass with the code at a time and what its callbacks logged.
struct Step {
    U32 code;
    U32 t;  // ms after the test's start
    const char *logged;
};

class ButtonBar : public WidgetsUnitTest {
  protected:
    void SetUp() override
    {
        WidgetsUnitTest::SetUp();
        g_log.clear();
        t0 = get_uptime_milliseconds();
    }
    void Run(const std::vector<Step> &steps)
    {
        for (const Step &s : steps) {
            ButtonBarProcessCode(s.code, t0 + s.t);
            EXPECT_EQ(TakeLog(), s.logged) << "code " << s.code << " at " << s.t << " ms";
        }
    }
    // The key-bar rows of layer 2, as drawn.
    static std::vector<U16> BarRows(U32 rows)
    {
        const U16 *start = Layer2Buffer + static_cast<size_t>(gScreenHeight) * gScreenWidth;
        return std::vector<U16>(start, start + static_cast<size_t>(rows) * gScreenWidth);
    }
    static U16 Bar(S32 x, S32 row) { return Layer2Buffer[(gScreenHeight + row) * gScreenWidth + x]; }

    U32 t0 = 0;
};

TEST_F(ButtonBar, PressHoldRepeatAndRelease)
{
    ButtonBarSetMode(BUTTONBARMODE_INVISIBLE);
    ButtonBarRegisterKeyPressCallback(KEYINDEX_1, OnPress<1>);
    ButtonBarRegisterKeyHoldCallback(KEYINDEX_1, OnHold<1>, 1000, 200);
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_1, OnRelease<1>);
    // no hold time: the key stays down, only press and release
    ButtonBarRegisterKeyPressCallback(KEYINDEX_2, OnPress<2>);
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_2, OnRelease<2>);
    Run({
        {0x01, 0, "press 1"},
        {0x01, 999, ""},
        {0x01, 1000, "hold 1"},
        {0x01, 1199, ""},
        {0x01, 1200, "hold 1"},
        {0x01, 1400, "hold 1"},
        {0x00, 1450, "release 1"},
        {0x00, 3000, ""},
        {0x02, 3010, "press 2"},
        {0x02, 9000, ""},
        {0x00, 9010, "release 2"},
        // both keys at once: callbacks in key order
        {0x03, 9020, "press 1, press 2"},
        {0x00, 9030, "release 1, release 2"},
    });
}

TEST_F(ButtonBar, KeyStatesAndTheClick)
{
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_1, OnRelease<1>);
    ButtonBarRegisterKeyHoldCallback(KEYINDEX_1, OnHold<1>, 100, 0);
    // a DISABLED bar calls nothing, but the keys click and their states follow
    EXPECT_EQ(Buzzer(), "0");
    Run({{0x01, 0, ""}});
    EXPECT_EQ(Buzzer(), "127");
    EXPECT_TRUE(ButtonBarIsKeyPressed(KEYINDEX_1));
    Run({{0x01, 100, ""}});  // held
    EXPECT_TRUE(ButtonBarIsKeyPressed(KEYINDEX_1));
    EXPECT_FALSE(ButtonBarIsKeyPressed(KEYINDEX_2));
    Run({{0x00, 110, ""}});
    EXPECT_FALSE(ButtonBarIsKeyPressed(KEYINDEX_1));
    for (int tick = 0; tick < 10; ++tick)  // the click lasts 100 ms
        timer_process();
    EXPECT_EQ(Buzzer(), "0");

    ButtonBarSetMode(BUTTONBARMODE_VISIBLE_ALWAYS);
    Run({{0x10, 200, ""}, {0x00, 210, ""}, {0x01, 220, ""}, {0x00, 230, "release 1"}});
    EXPECT_EQ(Buzzer(), "127");
}

// Without the unit: a death test's child leaves no root behind.
TEST(ButtonBarIndex, OutOfRangeStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ButtonBarIsKeyPressed(static_cast<KEYINDEX_T>(5)), "keyIndex is not valid!");
    EXPECT_DEATH(ButtonBarSetKeyImages(static_cast<KEYINDEX_T>(-1), &up, &up_s), "keyIndex is not valid!");
}

// Screens of the hook cases: 1 switches to 2 on the press of key 1; 2 logs
// releases of keys 1 and 2; 3 sets nothing up.
void Screen1Create()
{
    ButtonBarSetMode(BUTTONBARMODE_VISIBLE_ALWAYS);
    ButtonBarRegisterKeyPressCallback(KEYINDEX_1, [] { MMIScreenGoto(2); });
}
void Screen2Create()
{
    ButtonBarSetMode(BUTTONBARMODE_VISIBLE_ALWAYS);
    ButtonBarSetHeight(48);
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_1, OnRelease<1>);
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_2, OnRelease<2>);
}

TEST_F(ButtonBar, ScreenSwitchSilencesKeysUntilAllAreUp)
{
    ASSERT_TRUE(MMIRegisterScreen(1, nullptr, Screen1Create, nullptr, nullptr));
    ASSERT_TRUE(MMIRegisterScreen(2, nullptr, Screen2Create, nullptr, nullptr));
    ASSERT_TRUE(MMIRegisterScreen(3, nullptr, nullptr, nullptr, nullptr));
    MMIScreenGoto(1);
    Pass();
    Pass();
    Key(0, true);  // switches to screen 2 while key 1 is down
    Pass();
    EXPECT_EQ(MMIGetScreenIdCurrent(), 2u);
    Pass();  // screen 2 created, key 1 still down
    Key(1, true);
    Pass();
    Key(1, false);
    Pass();
    Key(0, false);
    Pass();
    EXPECT_EQ(TakeLog(), "") << "keys held across the switch act on the new screen";
    Tap(1);
    EXPECT_EQ(TakeLog(), "release 2");
    EXPECT_EQ(GetButtonOverlayHeight(), 48u);

    // a screen that sets no bar up gets a clean one: no callbacks, no overlay
    MMIScreenGoto(3);
    Pass();
    Pass();
    Tap(0);
    Tap(1);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(GetButtonOverlayHeight(), 0u);
    Key(1, true);
    Pass();
    EXPECT_TRUE(ButtonBarIsKeyPressed(KEYINDEX_2));
    Key(1, false);
}

TEST_F(ButtonBar, KeyMasks)
{
    ButtonBarSetMode(BUTTONBARMODE_INVISIBLE);
    ASSERT_TRUE(ButtonBarRegisterKeyMaskCallback(KEYMASK_1 | KEYMASK_2, 0, OnMask<1>));
    ASSERT_TRUE(ButtonBarRegisterKeyMaskCallback(KEYMASK_1 | KEYMASK_2, 2000, OnMask<2>));
    ASSERT_TRUE(ButtonBarRegisterKeyMaskCallback(KEYMASK_5, 0, OnMask<3>));
    ASSERT_TRUE(ButtonBarRegisterKeyMaskCallback(KEYMASK_4, 0, nullptr));  // a slot without callback
    ASSERT_TRUE(ButtonBarRegisterKeyMaskCallback(KEYMASK_3, 0, OnMask<5>));
    EXPECT_FALSE(ButtonBarRegisterKeyMaskCallback(KEYMASK_3, 0, OnMask<6>)) << "a sixth slot";
    Run({
        {0x01, 0, ""},
        {0x03, 10, "mask 1"},  // the chord forms
        {0x03, 20, ""},
        {0x03, 2009, ""},
        {0x03, 2010, "mask 2"},  // held 2000 ms
        {0x03, 9000, ""},        // once only
        {0x01, 9010, ""},
        {0x03, 9020, "mask 1"},
        {0x03, 11020, "mask 2"},  // again after the chord changed
        {0x00, 11030, ""},
        {0x10, 11040, "mask 3"},
        {0x08, 11050, ""},
        {0x04, 11060, "mask 5"},
        {0x00, 11070, ""},
    });
    // masks ignore the disable flag of a screen switch ...
    ASSERT_TRUE(MMIRegisterScreen(7, nullptr, nullptr, nullptr, nullptr));
    MMIScreenGoto(7);  // ENTER hook; the screen's creation would reset the bar
    Run({{0x10, 12000, "mask 3"}, {0x00, 12010, ""}});
    // ... but not a DISABLED bar
    ButtonBarSetMode(BUTTONBARMODE_DISABLED);
    Run({{0x10, 12020, ""}, {0x00, 12030, ""}});

    EXPECT_TRUE(ButtonBarDeregisterKeyMaskCallback(OnMask<3>));
    EXPECT_FALSE(ButtonBarDeregisterKeyMaskCallback(OnMask<3>));
    EXPECT_TRUE(ButtonBarRegisterKeyMaskCallback(KEYMASK_5, 0, OnMask<6>)) << "the freed slot";
}

TEST_F(ButtonBar, TimedBarHidesAndShows)
{
    ButtonBarSetHeight(44);
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_1, OnRelease<1>);
    for (BUTTONBARANIMATION_T animation : {BUTTONBARANIMATION_SLIDE, BUTTONBARANIMATION_NONE}) {
        SCOPED_TRACE(animation == BUTTONBARANIMATION_SLIDE ? "slide" : "no animation");
        const U32 base = animation == BUTTONBARANIMATION_SLIDE ? 0 : 100000;
        ButtonBarProcessCode(0x02, t0 + base);
        ButtonBarProcessCode(0x00, t0 + base + 10);  // the last key change
        ButtonBarSetAnimation(animation);
        ButtonBarSetMode(BUTTONBARMODE_VISIBLE_WITH_TIMEOUT);
        std::vector<U32> overlay;
        U32 t = base + 10 + 4999;
        for (int pass = 0; pass < 25; ++pass, ++t) {
            ButtonBarProcessCode(0x00, t0 + t);
            overlay.push_back(GetButtonOverlayHeight());
        }
        std::vector<U32> hiding = {44, 44};  // 4999 and 5000 ms after the change
        if (animation == BUTTONBARANIMATION_SLIDE) {
            for (U32 h = 42; h >= 2; h -= 2)
                hiding.push_back(h);
        }
        while (hiding.size() < overlay.size())
            hiding.push_back(0);
        EXPECT_EQ(overlay, hiding);

        // a press on the hidden bar calls nothing; the bar shows from the pass after
        overlay.clear();
        for (U32 code : {0x01u, 0x00u}) {
            ButtonBarProcessCode(code, t0 + t++);
            overlay.push_back(GetButtonOverlayHeight());
        }
        for (int pass = 0; pass < 24; ++pass) {
            ButtonBarProcessCode(0x00, t0 + t++);
            overlay.push_back(GetButtonOverlayHeight());
        }
        std::vector<U32> showing = {0, 0};  // the press, then the pass that starts the showing
        if (animation == BUTTONBARANIMATION_SLIDE) {
            for (U32 h = 2; h <= 42; h += 2)
                showing.push_back(h);
        }
        while (showing.size() < overlay.size())
            showing.push_back(44);
        EXPECT_EQ(overlay, showing);
        EXPECT_EQ(TakeLog(), "");
        Run({{0x01, t++, ""}, {0x00, t++, "release 1"}});  // shown: the keys act
    }
    ButtonBarSetMode(BUTTONBARMODE_VISIBLE_ALWAYS);
    ButtonBarProcessCode(0, t0 + 500000);
    EXPECT_EQ(GetButtonOverlayHeight(), 44u);
    ButtonBarSetMode(BUTTONBARMODE_INVISIBLE);
    ButtonBarProcessCode(0, t0 + 500010);
    EXPECT_EQ(GetButtonOverlayHeight(), 0u);
}

TEST_F(ButtonBar, DrawnOnlyWhenChangedOrKeysChange)
{
    const S32 H = static_cast<S32>(gScreenHeight);
    ButtonBarSetMode(BUTTONBARMODE_INVISIBLE);
    ButtonBarSetHeight(48);
    ButtonBarSetKeyImages(KEYINDEX_1, &up, &up_s);
    ButtonBarProcessCode(0, t0);
    EXPECT_EQ(BarRows(48), std::vector<U16>(48 * gScreenWidth, 0xFFFF)) << "an invisible bar is drawn";

    ButtonBarSetMode(BUTTONBARMODE_VISIBLE_ALWAYS);
    ButtonBarProcessCode(0, t0 + 10);
    const U16 *upPixels = BitmapPixels(&up);
    const U16 *downPixels = BitmapPixels(&up_s);
    S32 px = -1, py = -1;  // a pixel where the two images differ and neither is the key
    for (S32 y = 0; y < 48 && px < 0; ++y)
        for (S32 x = 0; x < 64 && px < 0; ++x)
            if (upPixels[y * 64 + x] != downPixels[y * 64 + x] && upPixels[y * 64 + x] != 0xFFFF &&
                downPixels[y * 64 + x] != 0xFFFF)
                px = x, py = y;
    ASSERT_GE(px, 0);
    EXPECT_EQ(Bar(px, py), upPixels[py * 64 + px]);

    Layer2Buffer[(H + 47) * gScreenWidth + 300] = 0x1234;  // a mark in the bar
    ButtonBarProcessCode(0, t0 + 20);
    EXPECT_EQ(Bar(300, 47), 0x1234) << "redrawn without a change";
    ButtonBarProcessCode(0x01, t0 + 30);
    EXPECT_EQ(Bar(px, py), downPixels[py * 64 + px]);
    EXPECT_EQ(Bar(300, 47), 0xFFFF);

    // an overlong caption is cut, drawn, and nothing past it is touched
    std::string caption(300, 'W');
    ButtonBarSetKeyText(KEYINDEX_5, FONT_INDEX_TTPLAIN, 12, 0xF800, caption.c_str(), nullptr);
    ButtonBarProcessCode(0x01, t0 + 40);
    bool isCaptionDrawn = false;
    for (S32 y = 0; y < 48; ++y)
        for (S32 x = 256; x < 320; ++x)
            isCaptionDrawn = isCaptionDrawn || Bar(x, y) != 0xFFFF;
    EXPECT_TRUE(isCaptionDrawn);
}

// A pixel where two images differ and neither is the key colour.
bool DifferingPixel(const void *a, const void *b, S32 *px, S32 *py)
{
    const U16 *pa = BitmapPixels(a);
    const U16 *pb = BitmapPixels(b);
    for (S32 y = 0; y < 48; ++y)
        for (S32 x = 0; x < 64; ++x)
            if (pa[y * 64 + x] != pb[y * 64 + x] && pa[y * 64 + x] != 0xFFFF && pb[y * 64 + x] != 0xFFFF) {
                *px = x;
                *py = y;
                return true;
            }
    return false;
}

TEST_F(ButtonBar, ChangesFromAnotherThreadAreNeverLost)
{
    // Each round the other thread changes the bar once while this one draws
    // pass after pass; the pass after the change must show it.
    ButtonBarSetMode(BUTTONBARMODE_VISIBLE_ALWAYS);
    ButtonBarSetHeight(48);
    S32 px = 0, py = 0;
    ASSERT_TRUE(DifferingPixel(&up, &down, &px, &py));
    std::atomic<int> round{-1};
    std::atomic<int> changed{-1};
    std::thread writer([&] {
        for (int k = 0; k < 400; ++k) {
            while (round.load() != k)
                std::this_thread::yield();
            ButtonBarSetKeyText(KEYINDEX_2, FONT_INDEX_TTPLAIN, 10 + k % 8, static_cast<U16>(k), "ab", "cd");
            ButtonBarSetKeyImages(KEYINDEX_1, k % 2 ? &down : &up, &up_s);
            changed = k;
        }
    });
    int lost = 0;
    U32 t = 0;
    for (int k = 0; k < 400; ++k) {
        round = k;
        while (changed.load() != k)
            ButtonBarProcessCode(0, t0 + t++);
        ButtonBarProcessCode(0, t0 + t++);
        const U16 want = BitmapPixels(k % 2 ? static_cast<const void *>(&down) : &up)[py * 64 + px];
        lost += Bar(px, py) != want;
    }
    writer.join();
    EXPECT_EQ(lost, 0) << "rounds whose change the bar did not show";
}

}  // namespace

namespace {

TEST_F(ButtonBar, ReferenceScreenCaptions)
{
    // a bar over a screen with a grey backdrop: images, one- and two-line
    // captions, a caption without image, a background colour; key 2 held
    for (size_t i = 0; i < gScreenWidth * gScreenHeight; ++i)
        Layer1Buffer[i] = 0x4208;
    DirtyRectAdd(0, 0, static_cast<S32>(gScreenWidth) - 1, static_cast<S32>(gScreenHeight) - 1);
    ButtonBarSetMode(BUTTONBARMODE_VISIBLE_ALWAYS);
    ButtonBarSetHeight(44);
    ButtonBarSetBackgroundColour(0x0010);
    ButtonBarSetKeyImages(KEYINDEX_1, &left, &left_s);
    ButtonBarSetKeyImages(KEYINDEX_2, &right, &right_s);
    ButtonBarSetKeyText(KEYINDEX_3, FONT_INDEX_TTPLAIN, 14, 0xFFFE, "Page", nullptr);
    ButtonBarSetKeyText(KEYINDEX_4, FONT_INDEX_TTPLAIN, 14, 0xFFE0, "Peak", "reset");
    ButtonBarSetKeyImages(KEYINDEX_5, &blank, &blank_s);
    ButtonBarSetKeyText(KEYINDEX_5, FONT_INDEX_TTWIDER, 12, 0xF800, "OK", nullptr);
    Key(1, true);
    Pass();
    Pass();
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "widgets_keybar_captions"));
    Key(1, false);
}

}  // namespace
