// Menus driven by the keys as a person drives them: key presses through the
// unit root, passes of the main loop, what the screen shows.
//
// The highlight is found on the screen (the selected row's body colour); the
// selected row is what the selection callbacks are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buttonbar.h"
#include "dirtyrect.h"
#include "layer_merger.h"
#include "menu.h"
#include "mmi.h"
#include "widgets_fixture.h"

namespace {

constexpr U32 kHome = 1;
constexpr U32 kMenuScreen = 5;

U32 g_rows = 0;
std::vector<std::string> g_log;

void FillPage()
{
    MenuSetTitle("Units");
    for (U32 r = 0; r < g_rows; ++r) {
        MenuSetLeftText(r, ("Row " + std::to_string(r)).c_str());
        MenuSetRightText(r, (std::string("v") + std::to_string(r * 10)).c_str());
    }
}

void OnSelect(U32 row)
{
    g_log.push_back("select " + std::to_string(row));
}

void MenuEnter()
{
    MenuCreateNew(g_rows, FillPage);
    MenuSetSelectionCallback(OnSelect);
}

class Menus : public WidgetsUnitTest {
  protected:
    void SetUp() override
    {
        WidgetsUnitTest::SetUp();
        g_log.clear();
        MenuScreenExit();  // no page left by an earlier test
        ASSERT_TRUE(MMIRegisterScreen(kHome, nullptr, [] { vLcdBlankerEx(0, 0xFFFF); }, nullptr, nullptr));
        ASSERT_TRUE(MMIRegisterScreen(kMenuScreen, MenuEnter, MenuScreenCreate, nullptr, MenuScreenExit));
    }
    void Open(U32 rows)
    {
        g_rows = rows;
        MMIScreenGoto(kHome);
        Pass();
        MMIScreenGoto(kMenuScreen);
        Pass();  // created; the keys act from the pass with no key down on
    }
    // Keys by letter: u up, d down, s select, b back.
    void Keys(const std::string &keys)
    {
        for (char c : keys)
            Tap(c == 'u' ? 0 : c == 'd' ? 1 : c == 's' ? 3 : 4);
    }
    // Window line of the highlight, -1 when none is on the screen.
    static int HighlightLine(U32 rows)
    {
        const S32 startY = rows >= 6 ? 66 : static_cast<S32>(gScreenHeight) / 2 - 13 * static_cast<S32>(rows) + 26;
        int line = -1;
        for (int k = 0; k < 6; ++k) {
            const S32 y = 27 * k + startY - 24;  // in the row body, below the texts
            if (y >= 0 && Layer1Buffer[y * gScreenWidth + 3] == MENU_ITEM_SELECTED_COLOUR)
                line = line == -1 ? k : -2;
        }
        return line;
    }
    std::string Log()
    {
        std::string s;
        for (const std::string &e : g_log)
            s += (s.empty() ? "" : ", ") + e;
        g_log.clear();
        return s;
    }
};

TEST_F(Menus, ScrollAndSelect)
{
    const struct {
        U32 rows;
        const char *keys;  // then select
        U32 selected;
        int line;
    } cases[] = {
        {8, "", 0, 0},
        {8, "ddddd", 5, 5},
        {8, "dddddd", 6, 5},     // the window scrolls, the highlight stays
        {8, "ddddddd", 7, 5},
        {8, "dddddddd", 0, 0},   // past the last row: back to the first
        {8, "u", 7, 5},          // from the first row to the last
        {8, "uuuuuu", 2, 0},
        {8, "uuuuuuu", 1, 0},    // the window scrolls up
        {8, "ddddddu", 5, 4},
        {4, "u", 3, 3},
        {4, "uu", 2, 2},
        {4, "dddd", 0, 0},
        {1, "u", 0, 0},
        {1, "d", 0, 0},
        {20, "u", 19, 5},
        {25, "u", 19, 5},        // more than 20 rows are 20
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, keys \"" + c.keys + "\"");
        Open(c.rows);
        Keys(c.keys);
        EXPECT_EQ(HighlightLine(c.rows > 20 ? 20 : c.rows), c.line);
        Keys("s");
        EXPECT_EQ(Log(), "select " + std::to_string(c.selected));
        Keys("b");
        EXPECT_EQ(MMIGetScreenIdCurrent(), kHome);
    }
}

TEST_F(Menus, PageWithoutRowsIgnoresTheKeys)
{
    Open(0);
    Keys("udsuuddss");
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(HighlightLine(0), -1);
    Keys("b");
    EXPECT_EQ(MMIGetScreenIdCurrent(), kHome);
}

// The row callbacks of the selection test: row 1 opens a submenu.
void SubPage()
{
    MenuSetTitle("Sub");
    MenuSetLeftText(0, "Deep");
}
void OpenSub()
{
    g_log.push_back("row 1");
    MenuCreateNew(1, SubPage);
}
void MainPage()
{
    MenuSetTitle("Main");
    MenuSetItem(0, "Plain", "", nullptr);
    MenuSetItem(1, "More", ">", OpenSub);
}

TEST_F(Menus, SubmenuAndClose)
{
    ASSERT_TRUE(MMIRegisterScreen(6, [] { MenuCreateNew(2, MainPage); }, MenuScreenCreate, nullptr, MenuScreenExit));
    MMIScreenGoto(kHome);
    Pass();
    MMIScreenGoto(6);
    Pass();
    MenuSetSelectionCallback(OnSelect);
    MenuSetSelectionCallback(nullptr);  // keeps OnSelect
    Keys("s");  // row 0 has no callback of its own
    EXPECT_EQ(Log(), "select 0");
    Keys("ds");
    EXPECT_EQ(Log(), "select 1, row 1") << "the menu-wide callback first";
    EXPECT_EQ(HighlightLine(1), 0) << "the submenu is shown";
    Keys("b");
    EXPECT_EQ(MMIGetScreenIdCurrent(), 6u);
    EXPECT_EQ(HighlightLine(2), 1) << "the main page with its selection";
    Keys("b");
    EXPECT_EQ(MMIGetScreenIdCurrent(), kHome);

    // a menu screen opened without a page goes back at once
    ASSERT_TRUE(MMIRegisterScreen(7, nullptr, MenuScreenCreate, nullptr, MenuScreenExit));
    MMIScreenGoto(7);
    Pass();
    EXPECT_EQ(MMIGetScreenIdCurrent(), kHome);
}

TEST_F(Menus, StackHoldsTwentyPages)
{
    Open(3);
    for (int i = 0; i < 25; ++i)
        MenuCreateNew(1, nullptr);  // 19 more fit
    Pass();
    for (int i = 0; i < 19; ++i)
        MenuBack();
    Pass();
    EXPECT_EQ(MMIGetScreenIdCurrent(), kMenuScreen);
    EXPECT_EQ(HighlightLine(3), 0) << "the first page is back";
    MenuBack();
    EXPECT_EQ(MMIGetScreenIdCurrent(), kHome);
}

TEST_F(Menus, SettersOfTheTopPage)
{
    Open(8);
    MenuSetSelectionItem(7);
    Pass();
    EXPECT_EQ(HighlightLine(8), 5);
    Keys("s");
    EXPECT_EQ(Log(), "select 7");
    MenuSetSelectionItem(3);
    Pass();
    EXPECT_EQ(HighlightLine(8), 3);
    MenuSetSelectionItem(8);  // past the last row
    Pass();
    EXPECT_EQ(HighlightLine(8), 0);
    Keys("s");
    EXPECT_EQ(Log(), "select 0");
    // rows at or past the page's rows are ignored; long texts are cut
    std::string longText(400, 'x');
    MenuSetLeftText(8, "no such row");
    MenuSetRightText(100, "no such row");
    MenuSetItem(8, "a", "b", nullptr);
    MenuSetTitle(longText.c_str());
    MenuSetLeftText(0, longText.c_str());
    Pass();
    MenuScreenExit();
    MenuSetTitle("empty stack");  // nothing to set
    MenuSetSelectionItem(2);
}

TEST_F(Menus, ReferenceScreens)
{
    Open(4);
    Keys("d");
    Pass();
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "widgets_menu_four_rows"));

    // eight rows scrolled by one, a text cleared on each side, Down held
    Keys("b");
    Open(8);
    Keys("dddddd");
    MenuSetLeftText(3, nullptr);
    MenuSetRightText(4, nullptr);
    Key(1, true);
    Pass();
    Pass();
    EXPECT_TRUE(ScreenshotMatchesReference(root.Path(), "widgets_menu_eight_rows_scrolled_down_held"));
    Key(1, false);
}

}  // namespace
