// Touch buttons on a touch unit: hot areas from the image, the callbacks as
// the panel is touched, drawing while released and pressed, the texts and
// what bad handles and a full table do.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "button.h"
#include "dirtyrect.h"
#include "images.h"
#include "mmi.h"
#include "touch_fixture.h"

namespace {

std::vector<std::string> g_log;
int g_creates = 0;

void Log(const char *what) { g_log.push_back(what); }

class ButtonTest : public TouchUnitTest {
  protected:
    void SetUp() override
    {
        TouchUnitTest::SetUp();
        g_log.clear();
        g_creates = 0;
        ButtonInit();
        MMIRegisterScreen(1, nullptr, [] { ++g_creates; }, nullptr, nullptr);
        MMIScreenGoto(1);
        Pass();
    }
    std::string Buzzer() { return root.ReadAttribute("/sys/class/leds/buzzer-pwm/brightness"); }
    U16 Front(S32 x, S32 y) { return Layer2Buffer[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)]; }
};

}  // namespace

TEST_F(ButtonTest, HotAreaOfTheImage)
{
    BUTTONHANDLE_T b = ButtonCreate(100, 200, &blank, nullptr);
    ASSERT_GE(b, 0);
    const BUTTON_T *p = ButtonGet(b);
    ASSERT_NE(p, nullptr);
    GFX_RECT_T r;
    HotAreaGet(p->handleHotArea, &r);
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Top, 200);
    EXPECT_EQ(r.Right, 163);
    EXPECT_EQ(r.Bottom, 247);
    EXPECT_EQ(p->opacity, 100u);
    EXPECT_EQ(p->pressedTextColour, 0x07E0);
    EXPECT_EQ(ButtonCreate(0, 0, nullptr, nullptr), -1);
}

// Press, release and click callbacks follow the panel; the click beeps
// first. A button without a press image vanishes while it is held.
TEST_F(ButtonTest, CallbacksAndDrawingFollowTheTouches)
{
    BUTTONHANDLE_T b = ButtonCreate(100, 200, &blank, [] { Log("click"); });
    ButtonSetPressCallback(b, [] { Log("press"); });
    ButtonSetReleaseCallback(b, [] { Log("release"); });
    Pass();
    const U16 released = Front(132, 224);
    EXPECT_NE(released, 0xFFFF);
    Press(130, 220);
    Pass();
    EXPECT_EQ(g_log, (std::vector<std::string>{"press"}));
    EXPECT_EQ(ButtonGet(b)->state, BUTTONSTATE_PRESSED);
    EXPECT_EQ(Front(132, 224), 0xFFFF) << "no press image: nothing while pressed";
    EXPECT_EQ(Buzzer(), "0");
    Release(130, 220);
    Pass();
    EXPECT_EQ(g_log, (std::vector<std::string>{"press", "release", "click"}));
    EXPECT_NE(Buzzer(), "0") << "a click beeps";
    EXPECT_EQ(Front(132, 224), released);

    // a press outside, and a touch off the screen: nothing
    g_log.clear();
    Tap(300, 300, 1);
    Pass();
    Pass();
    Tap(-40, 90000, 1);
    Pass();
    Pass();
    EXPECT_TRUE(g_log.empty());

    // with a press image, that image while pressed
    ButtonSetPressImage(b, &blank_s);
    Press(130, 220);
    Pass();
    EXPECT_EQ(Front(132, 224), BitmapPixels(&blank_s)[24 * 64 + 32]);
    Release(130, 220);
    Pass();
}

TEST_F(ButtonTest, HoldCallback)
{
    BUTTONHANDLE_T b = ButtonCreate(100, 200, &blank, [] { Log("click"); });
    ButtonSetHoldCallback(b, [] { Log("hold"); }, 50);
    Press(110, 210);
    Pass();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    Pass();
    Release(110, 210);
    Pass();
    EXPECT_EQ(g_log, (std::vector<std::string>{"hold"}));
}

// Line 2 shows only with line 1; texts keep their first 254 characters;
// the under text is drawn below the image.
TEST_F(ButtonTest, Texts)
{
    BUTTONHANDLE_T b = ButtonCreate(100, 200, &blank, nullptr);
    Pass();
    std::vector<U16> plain(Layer2Buffer, Layer2Buffer + 800 * 480);
    ButtonSetTextColours(b, 0xF800, 0x07E0);
    ButtonSetTextLine2(b, "two", 14);
    Pass();
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), Layer2Buffer)) << "line 2 alone is not drawn";
    ButtonSetTextLine1(b, "one", 14);
    ButtonSetUnderText(b, "under", 14);
    Pass();
    int onImage = 0, below = 0;
    for (S32 y = 200; y < 280; ++y)
        for (S32 x = 100; x < 164; ++x)
            if (Front(x, y) != plain[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)])
                (y < 248 ? onImage : below) += 1;
    EXPECT_GT(onImage, 20);
    EXPECT_GT(below, 20);

    const std::string longText(300, 'x');
    ButtonSetTextLine1(b, longText.c_str(), 10);
    EXPECT_EQ(std::string(ButtonGet(b)->textLine1), std::string(254, 'x'));
    ButtonSetTextLine1(b, nullptr, 12);  // keeps the text, sets the size
    EXPECT_EQ(std::string(ButtonGet(b)->textLine1).size(), 254u);
    EXPECT_EQ(ButtonGet(b)->text1Size, 12u);
}

// Buttons and text sizes at the ends of the range: the hot area and the
// text positions are held in it, and drawing them is safe.
TEST_F(ButtonTest, PositionsAndSizesAtTheEndsOfTheRange)
{
    struct Case {
        S32 x, y;
        U32 size;
        S32 right, bottom;  // of the hot area
    } cases[] = {
        {INT_MAX - 10, 100, 14, INT_MAX, 147},
        {100, INT_MAX - 5, 14, 163, INT_MAX},
        {100, 200, 0xFFFFFFFFu, 163, 247},
        {INT_MIN, INT_MIN, 0xFFFFFFFFu, INT_MIN + 63, INT_MIN + 47},
        {INT_MAX, INT_MAX, 0xFFFFFFFFu, INT_MAX, INT_MAX},
    };
    for (const Case &c : cases) {
        MMIScreenGoto(1);
        Pass();
        BUTTONHANDLE_T b = ButtonCreate(c.x, c.y, &blank, nullptr);
        ButtonSetTextLine1(b, "one", c.size);
        ButtonSetTextLine2(b, "two", c.size);
        ButtonSetUnderText(b, "under", c.size);
        GFX_RECT_T r;
        HotAreaGet(ButtonGet(b)->handleHotArea, &r);
        EXPECT_EQ(r.Right, c.right) << c.x;
        EXPECT_EQ(r.Bottom, c.bottom) << c.y;
        Pass();
        ButtonSetTextLine2(b, "", c.size);
        Pass();
    }
}

// Destroying a button has the screen created anew; bad handles and free
// slots are ignored by every setter.
TEST_F(ButtonTest, DestroyAndBadHandles)
{
    BUTTONHANDLE_T b = ButtonCreate(100, 200, &blank, nullptr);
    BUTTONHANDLE_T other = ButtonCreate(300, 200, &blank, nullptr);
    const int creates = g_creates;
    ButtonDestory(b);
    EXPECT_EQ(ButtonGet(b), nullptr);
    Pass();
    EXPECT_EQ(g_creates, creates + 1);
    EXPECT_EQ(ButtonGet(other), nullptr) << "a new creation drops every button";
    for (BUTTONHANDLE_T h : {-1, 200, 100000, b}) {
        ButtonSetOpacity(h, 5);
        ButtonSetTextLine1(h, "x", 3);
        ButtonSetImage(h, nullptr);
        ButtonSetHoldCallback(h, nullptr, 10);
        ButtonDestory(h);
    }
    Pass();
    EXPECT_EQ(g_creates, creates + 1);
}

TEST_F(ButtonTest, TheTwoHundredAndFirstButtonStops)
{
    for (U32 k = 0; k < MAX_BUTTONS; ++k)
        ASSERT_EQ(ButtonCreate(static_cast<S32>(k % 10) * 70, static_cast<S32>(k / 10) * 20, &blank, nullptr),
                  static_cast<BUTTONHANDLE_T>(k));
    EXPECT_DEATH(ButtonCreate(0, 0, &blank, nullptr), "Button: No free button slots!");
}
