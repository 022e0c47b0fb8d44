// Hot areas: press, hold, release, click and slide-out against a touch panel
// and a clock that the test drives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirtyrect.h"
#include "hotareas.h"
#include "layer_merger.h"
#include "lcdc_drv.h"

namespace {

// Drives the hot areas through a fake platform whose three functions read the touch point, the
// clock and the touch flag from the variables below. A test sets the clock or flag, then Touch
// stores a point and runs one processing pass. The callbacks append to the log during that pass,
// and Take hands over the entries and empties it. State 2 is a press, 1 a release and 0 none;
// events depend on the change from the pass before, so the order of Touch calls matters.
HOTAREA_TOUCH_T m_touch;
U32 m_now;
BOOL m_hasTouch;
std::vector<std::string> m_log;

// Lambdas without captures convert to plain function pointers, which is why the state they read
// lives at namespace scope and not in the fixture.
const HOTAREA_PLATFORM_T kFakePlatform = {
    [] { return m_hasTouch; },
    [](HOTAREA_TOUCH_T *p) { *p = m_touch; },
    [] { return m_now; },
};

// Callbacks log "<what><area tag>", the tag being the user data.
void Press(void *p) { m_log.push_back("press" + std::string(static_cast<const char *>(p))); }
void Release(void *p) { m_log.push_back("release" + std::string(static_cast<const char *>(p))); }
void Hold(void *p) { m_log.push_back("hold" + std::string(static_cast<const char *>(p))); }
void Clicked(void *p) { m_log.push_back("click" + std::string(static_cast<const char *>(p))); }

class HotAreas : public ::testing::Test {
protected:
    void SetUp() override
    {
        gScreenWidth = 320;
        gScreenHeight = 240;
        m_touch = {0, 0, 0};
        m_now = 5000;
        m_hasTouch = TRUE;
        HotAreaSetPlatform(&kFakePlatform);
        HotAreaResetAll();
        vSetLcdFlipped(FALSE);
        Touch(0, 0, 0);  // the previous state starts at none
        m_log.clear();
    }
    void TearDown() override
    {
        // The debug flag and the areas are global and would carry over into the next test, so both
        // are cleared before the fake platform is taken away.
        HotAreaDebugEnable(FALSE);
        HotAreaResetAll();
        HotAreaSetPlatform(nullptr);
    }

    static void Touch(S32 x, S32 y, S32 state)
    {
        m_touch = {x, y, state};
        HotAreaProcess();
    }
    // Each check sees only the events since the last Take, so a test must also call it to drop
    // events it does not compare.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(m_log);
        return out;
    }
    // An area with every callback, tagged by its user data.
    static HOTAREAHANDLE_T Area(S32 l, S32 t, S32 r, S32 b, const char *tag)
    {
        // The cast only fits the void pointer parameter; the callbacks read the tag as const. The
        // area keeps the pointer, so the tag must outlive it, as string literals do.
        HOTAREAHANDLE_T h = HotAreaCreatePos(l, t, r, b, Press, Release, const_cast<char *>(tag));
        HotAreaSetClickedCallback(h, Clicked);
        return h;
    }
    using Log_ = std::vector<std::string>;
};

}  // namespace

TEST_F(HotAreas, PressReleaseClickAndSlideOut)
{
    // areas 0..7; 3 and 7 overlap at (50, 50)
    for (int i = 0; i < 8; ++i) {
        // Filling slots 0..7 and freeing two makes the next creations land in 3 and then 7, the
        // lowest free slot first. The higher handle wins where areas overlap.
        HotAreaCreatePos(200, 200, 210, 210, nullptr, nullptr, nullptr);
    }
    HotAreaRemove(3);
    HotAreaRemove(7);
    ASSERT_EQ(Area(0, 0, 100, 100, "3"), 3);
    ASSERT_EQ(Area(40, 40, 60, 60, "7"), 7);

    Touch(50, 50, 2);
    EXPECT_EQ(Take(), (Log_{"press7"})) << "only the higher area takes the press";
    Touch(50, 50, 2);
    Touch(52, 51, 2);
    EXPECT_TRUE(Take().empty()) << "no edge, still inside";
    Touch(52, 51, 1);
    EXPECT_EQ(Take(), (Log_{"release7", "click7"}));
    Touch(52, 51, 1);
    EXPECT_TRUE(Take().empty());

    // slide out of 7 while pressed: release without click, on a pass without an edge
    Touch(50, 50, 2);
    Take();
    Touch(70, 70, 2);
    EXPECT_EQ(Take(), (Log_{"release7"}));
    Touch(70, 70, 1);
    EXPECT_TRUE(Take().empty()) << "area 3 was never pressed";

    // a press edge on 3 alone
    Touch(10, 10, 2);
    EXPECT_EQ(Take(), (Log_{"press3"}));
    Touch(10, 10, 0);  // edge to none: nothing
    EXPECT_TRUE(Take().empty());
    // The pass with state 0 did not end the press, so this release still reaches area 3 and counts
    // as a click.
    Touch(10, 10, 1);
    EXPECT_EQ(Take(), (Log_{"release3", "click3"}));
}

TEST_F(HotAreas, HoldFiresOnceAfterItsTime)
{
    HOTAREAHANDLE_T h = Area(0, 0, 100, 100, "h");
    HotAreaSetHoldCallback(h, Hold, 1000);
    Touch(10, 10, 2);
    EXPECT_EQ(Take(), (Log_{"pressh"}));
    // 999 ms is one short of the limit; the next step makes it exactly 1000, which already fires.
    // The hold ends the press, hence release comes before hold and no click follows.
    m_now += 999;
    Touch(10, 10, 2);
    EXPECT_TRUE(Take().empty());
    m_now += 1;
    Touch(10, 10, 2);
    EXPECT_EQ(Take(), (Log_{"releaseh", "holdh"}));
    m_now += 5000;
    Touch(10, 10, 2);
    Touch(10, 10, 1);
    EXPECT_TRUE(Take().empty()) << "the later release calls nothing";

    // without a hold callback no press time is taken, so no hold
    HOTAREAHANDLE_T g = Area(200, 0, 300, 100, "g");
    Touch(250, 10, 2);
    m_now += 100000;
    Touch(250, 10, 2);
    EXPECT_EQ(Take(), (Log_{"pressg"}));
    GFX_RECT_T r;
    HotAreaGet(g, &r);
    EXPECT_EQ(r.Left, 200);

    // across the wrap of the millisecond clock
    Touch(250, 10, 1);
    Take();
    // From 0xFFFFFF00 it is 256 ms to the wrap, and 0x2E8 is 744 more, 1000 together. The elapsed
    // time must therefore come from an unsigned difference, not from comparing clock values.
    m_now = 0xFFFFFF00;
    Touch(10, 10, 2);
    m_now = 0x000002E8;  // 1000 ms later
    Touch(10, 10, 2);
    EXPECT_EQ(Take(), (Log_{"pressh", "releaseh", "holdh"}));
}

TEST_F(HotAreas, NothingWithoutTouch)
{
    Area(0, 0, 100, 100, "a");
    m_hasTouch = FALSE;
    Touch(10, 10, 2);
    Touch(10, 10, 1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(HotAreas, FlippedPanelMirrorsThePoint)
{
    Area(0, 0, 9, 9, "a");
    vSetLcdFlipped(TRUE);
    // Each axis is mirrored as size - 1 - value: 319 - 315 = 4 and 239 - 235 = 4.
    Touch(315, 235, 2);  // mirrored: (4, 4)
    EXPECT_EQ(Take(), (Log_{"pressa"}));
    vSetLcdFlipped(FALSE);
}

TEST_F(HotAreas, CallbacksMayRemoveAndCreateAreas)
{
    // Static, so that the lambda below can use it without a capture.
    static HOTAREAHANDLE_T other;
    other = Area(0, 0, 100, 100, "low");
    HotAreaCreatePos(0, 0, 100, 100,
                     [](void *) {
                         m_log.push_back("top");
                         // Removes the lower area while the pass that pressed the top one is still
                         // running; the lower one must then get no press. The new area ends at (5,
                         // 5), so the touch at (10, 10) misses it.
                         HotAreaRemove(other);
                         HotAreaCreatePos(0, 0, 5, 5, nullptr, nullptr, nullptr);
                     },
                     nullptr, nullptr);
    Touch(10, 10, 2);
    EXPECT_EQ(Take(), (Log_{"top"}));
    Touch(10, 10, 1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(HotAreas, TableAndHandles)
{
    for (U32 i = 0; i < HOTAREA_MAX; ++i) {
        // The data is i + 1, so slot 0 does not hold null and slot 5 is recognised by the value 6.
        ASSERT_EQ(HotAreaCreate(nullptr, nullptr, nullptr, reinterpret_cast<void *>(uintptr_t{i + 1})),
                  static_cast<HOTAREAHANDLE_T>(i));
    }
    EXPECT_EQ(HotAreaCreate(nullptr, nullptr, nullptr, nullptr), -1);
    // Starts at ones, so the zeros below must have been written by HotAreaGet.
    GFX_RECT_T r = {1, 1, 1, 1};
    HotAreaGet(0, &r);
    EXPECT_EQ(r.Left, 0) << "a null rectangle gives all corners 0";
    EXPECT_EQ(r.Bottom, 0);

    HotAreaRemove(5);
    EXPECT_EQ(HotAreaGetCallbackData(5), reinterpret_cast<void *>(uintptr_t{6})) << "kept in a free slot";
    HotAreaSetCallbackData(5, nullptr);
    EXPECT_EQ(HotAreaGetCallbackData(5), reinterpret_cast<void *>(uintptr_t{6})) << "free slots ignore setters";
    EXPECT_EQ(HotAreaGetCallbackData(200), nullptr);
    EXPECT_EQ(HotAreaGetCallbackData(-1), nullptr);
    EXPECT_EQ(HotAreaCreatePos(1, 2, 3, 4, nullptr, nullptr, nullptr), 5);

    // handles out of range are ignored
    for (HOTAREAHANDLE_T bad : {-1, 200, 1000, INT32_MIN}) {
        HotAreaRemove(bad);
        HotAreaMove(bad, 1, 1);
        HotAreaResize(bad, 1, 1);
        HotAreaGet(bad, &r);
        HotAreaSetPressCallback(bad, Press);
        HotAreaSetHoldCallback(bad, Hold, 1);
    }

    // Moving keeps the size: right was 1 + 2, so it becomes 100 + 2.
    HotAreaMove(5, 100, 50);
    HotAreaGet(5, &r);
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Top, 50);
    EXPECT_EQ(r.Right, 102);
    EXPECT_EQ(r.Bottom, 52);
    // Corners are inclusive: 100 + 10 - 1 = 109 and 50 + 20 - 1 = 69.
    HotAreaResize(5, 10, 20);
    HotAreaGet(5, &r);
    EXPECT_EQ(r.Right, 109);
    EXPECT_EQ(r.Bottom, 69);
    // extreme values are held at the ends of the range
    HotAreaMove(5, INT32_MAX, INT32_MIN);
    HotAreaGet(5, &r);
    EXPECT_EQ(r.Right, INT32_MAX);
    EXPECT_EQ(r.Bottom, INT32_MIN + 19);
    HotAreaResize(5, INT32_MIN, INT32_MAX);

    HotAreaResetAll();
    EXPECT_EQ(HotAreaCreate(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(HotAreas, DebugFlagMarksTheScreen)
{
    DirtyRectInit();
    // A mark stays listed until each of the three buffers has had it, so three flips empty the
    // list.
    for (int i = 0; i < 3; ++i) {
        DirtyRectFlip();
    }
    // Counts the records and checks that they span the screen, then flips the list empty so that
    // the next call counts only new marks.
    auto marked = [] {
        int n = 0;
        for (const DIRTYRECT_T *d = DirtyRectGetFirst(); d != nullptr; d = d->pNext) {
            EXPECT_EQ(d->Left, 0);
            EXPECT_EQ(d->Right, 319);
            EXPECT_EQ(d->Bottom, 239);
            ++n;
        }
        for (int i = 0; i < 3; ++i) {
            DirtyRectFlip();
        }
        return n;
    };
    HOTAREAHANDLE_T h = HotAreaCreatePos(0, 0, 1, 1, nullptr, nullptr, nullptr);
    EXPECT_EQ(marked(), 0);
    HotAreaDebugEnable(TRUE);
    EXPECT_TRUE(HotAreaIsDebugEnabled());
    HotAreaMove(h, 5, 5);
    EXPECT_GE(marked(), 1);
    HotAreaDebugEnable(FALSE);
    EXPECT_GE(marked(), 1) << "clearing marks once";
    HotAreaMove(h, 6, 6);
    EXPECT_EQ(marked(), 0);

    m_hasTouch = FALSE;
    HotAreaDebugEnable(TRUE);
    EXPECT_FALSE(HotAreaIsDebugEnabled()) << "nothing on a unit without touch";
}
