// Full-screen list menus.
#include "menu.h"

#include <cstring>

#include "b_fill.h"
#include "buttonbar.h"
#include "dirtyrect.h"
#include "images.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "mmi.h"
#include "ttfonts.h"

namespace {

// ---- constants -------------------------------------------------------------------

constexpr U32 kKeyBarHeight = 48;      // the 64 x 48 key images
constexpr S32 kStartYManyRows = 66;    // six rows or more: the window fills the screen
// Base y lies below the line it belongs to: for base y 66 the body runs from 30 to 54 and the text
// starts at 34.
constexpr S32 kRowBodyTop = 36;        // a line's body: base y - 36 .. base y - 12
constexpr S32 kRowBodyBottom = 12;
constexpr S32 kRowTextTop = 32;        // its texts' top: base y - 32
constexpr S32 kTitleTextTop = 4;
constexpr U32 kTitleTextSpacing = 2;
constexpr U32 kRowTextSpacing = 1;

// ---- file-local state ------------------------------------------------------------

MENU_T m_menuStack[MENU_STACK_SIZE];
S32 m_menuStackIndex = -1;  // the top page; -1: empty
// Belongs to the top page only, so SetUpPage must run whenever another page comes to the top.
S32 m_startY = 0;           // base y of line 0 of the top page
// Shared by all pages and kept when the stack is emptied; it stays until another callback replaces
// it.
MENUALLCALLBACKFUNC_T pItemSelectedCallback = nullptr;

// ---- file-local functions ----------------------------------------------------------

MENU_T *TopPage(void)
{
    // A popped page's slot is reused by the next push, so this pointer should not be kept across
    // calls that change the stack.
    return m_menuStackIndex >= 0 ? &m_menuStack[m_menuStackIndex] : nullptr;
}

// At most size - 1 characters and the terminator; null clears.
void CopyText(char *dst, U32 size, const char *src)
{
    if (src == nullptr) {
        dst[0] = '\0';
        return;
    }
    // strnlen stops at size - 1, so a long source is cut, not overrun: size 8 turns "Temperature"
    // into "Tempera". The size must be at least 1.
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void SetUpPage(MENU_T *page)
{
    const S32 H = static_cast<S32>(gScreenHeight);
    const S32 rows = static_cast<S32>(page->rows);
    if (rows == 0) {
        m_startY = 0;
    } else if (rows < static_cast<S32>(MENU_DISPLAY_ROWS)) {
        // On a screen 272 pixels high, three rows start at 136 - 39 + 26 = 123.
        m_startY = H / 2 - 13 * rows + 26;  // the rows centred on the screen
    } else {
        m_startY = kStartYManyRows;
    }
    // The function fills the page through MenuSetTitle and MenuSetItem, which act on the top page,
    // so the page must already be on the stack. It runs again each time the page is set up, on
    // MenuBack or on entering the screen, and so has to bear repeating.
    if (page->pCreateFunc != nullptr) {
        page->pCreateFunc();
    }
    MMIInvalidate();
}

void DrawRowTexts(const MENUENTRY_T &row, S32 y, U16 leftColour, U16 rightColour)
{
    const S32 W = static_cast<S32>(gScreenWidth);
    TextSetFont(FONT_INDEX_TTPLAIN, MENU_TEXT_SIZE, HORIZONTAL_ALIGNMENT_LEFT, kRowTextSpacing);
    outtextxyftExEle(ELEMENTID_INVALID, MENU_TEXT_LEFT_SPACE, y - kRowTextTop, row.leftText, leftColour,
                     MENU_ITEM_OPACITY, LAYER1);
    // The second font call only changes the alignment: the x given next is then the text's right
    // edge, not its left.
    TextSetFont(FONT_INDEX_TTPLAIN, MENU_TEXT_SIZE, HORIZONTAL_ALIGNMENT_RIGHT, kRowTextSpacing);
    outtextxyftExEle(ELEMENTID_INVALID, W - MENU_TEXT_RIGHT_SPACE, y - kRowTextTop, row.rightText, rightColour,
                     MENU_ITEM_OPACITY, LAYER1);
}

// Up: one row up, scrolling at the top line; from row 0 to the last row.
// A page without rows has nothing to select.
void _Key1Release(void)
{
    MENU_T *page = TopPage();
    if (page != nullptr && page->rows != 0) {
        // Throughout, rowIndexSelection equals drawRowIndex + selectionBoxIndex: the first line
        // shown plus the line of the box. Each branch must keep this sum, or the highlighted line
        // and the row acted on drift apart.
        if (page->rowIndexSelection >= 1) {
            page->rowIndexSelection--;
            if (page->selectionBoxIndex > 0) {
                page->selectionBoxIndex--;
            } else {
                page->drawRowIndex--;
            }
        } else if (page->rows <= MENU_DISPLAY_ROWS) {
            page->rowIndexSelection = page->rows - 1;
            page->selectionBoxIndex = page->rows - 1;
            page->drawRowIndex = 0;
        } else {
            page->rowIndexSelection = page->rows - 1;
            page->selectionBoxIndex = MENU_DISPLAY_ROWS - 1;
            page->drawRowIndex = page->rows - MENU_DISPLAY_ROWS;
        }
    }
    MMIInvalidate();
}

// Down: one row down, scrolling at the last line; from the last row to row 0.
void _Key2Release(void)
{
    MENU_T *page = TopPage();
    if (page != nullptr && page->rows != 0) {
        // Adding 1 on the left avoids rows - 1, which would wrap for an unsigned zero.
        if (page->rowIndexSelection + 1 >= page->rows) {
            page->rowIndexSelection = 0;
            page->drawRowIndex = 0;
            page->selectionBoxIndex = 0;
        } else {
            page->rowIndexSelection++;
            // The box moves first; only when it is on the last line does the window scroll under
            // it.
            if (page->selectionBoxIndex < MENU_DISPLAY_ROWS - 1) {
                page->selectionBoxIndex++;
            } else {
                page->drawRowIndex++;
            }
        }
    }
    MMIInvalidate();
}

// Select: the menu-wide callback, then the row's own (the one of the row
// selected, even when the first callback pushed or popped a page).
void _MenuItemSelected(void)
{
    const MENU_T *page = TopPage();
    // On a page without rows the selection is 0, which is not below 0 rows, so nothing is called.
    if (page != nullptr && page->rowIndexSelection < page->rows) {
        const U32 r = page->rowIndexSelection;
        // Row and function are copied before any callback runs, since a callback may pop this page
        // and push another into the same slot, which clears it. The functions of all rows are kept
        // in the table of text[0], not in each row's own entry.
        const MENUCALLBACKFUNC_T f = page->text[0].pFuncSelected[r];
        if (pItemSelectedCallback != nullptr) {
            pItemSelectedCallback(r);
        }
        if (f != nullptr) {
            f();
        }
    }
    MMIInvalidate();
}

}  // namespace

// ---- public functions ----------------------------------------------------------------

void MenuCreateNew(U32 rows, MENUCALLBACKFUNC_T pCreateFunc)
{
    // A full stack ignores the request and leaves the current page on top.
    if (m_menuStackIndex + 1 >= static_cast<S32>(MENU_STACK_SIZE)) {
        return;
    }
    m_menuStackIndex++;
    MENU_T *page = &m_menuStack[m_menuStackIndex];
    // Removes what an earlier page left in this slot and puts selection, window and box at row 0.
    memset(page, 0, sizeof *page);
    // Held to the capacity of the row arrays; the setters check their row against this count.
    page->rows = rows > MENU_MAX_ROWS ? MENU_MAX_ROWS : rows;
    page->pCreateFunc = pCreateFunc;
    SetUpPage(page);
}

void MenuSetTitle(const char *title)
{
    MENU_T *page = TopPage();
    if (page == nullptr) {
        return;
    }
    // A null title keeps the old one, unlike the row texts, where null clears.
    if (title != nullptr) {
        CopyText(page->pTitleStr, sizeof page->pTitleStr, title);
    }
    MMIInvalidate();
}

void MenuSetItem(U32 row, const char *left, const char *right, MENUCALLBACKFUNC_T f)
{
    MENU_T *page = TopPage();
    if (page == nullptr || row >= page->rows) {
        return;
    }
    CopyText(page->text[row].leftText, MENU_ROW_TEXT_MAXLEN, left);
    CopyText(page->text[row].rightText, MENU_ROW_TEXT_MAXLEN, right);
    // Stored under text[0] for every row, where _MenuItemSelected looks it up. A null f leaves the
    // row without an action of its own.
    page->text[0].pFuncSelected[row] = f;
    MMIInvalidate();
}

void MenuSetLeftText(U32 row, const char *text)
{
    MENU_T *page = TopPage();
    if (page == nullptr || row >= page->rows) {
        return;
    }
    // Changes one text only; the row's other text and its function stay.
    CopyText(page->text[row].leftText, MENU_ROW_TEXT_MAXLEN, text);
    MMIInvalidate();
}

void MenuSetRightText(U32 row, const char *text)
{
    MENU_T *page = TopPage();
    if (page == nullptr || row >= page->rows) {
        return;
    }
    CopyText(page->text[row].rightText, MENU_ROW_TEXT_MAXLEN, text);
    MMIInvalidate();
}

void MenuSetSelectionCallback(MENUALLCALLBACKFUNC_T f)
{
    // Null is ignored, so a callback can be replaced but not removed here.
    if (f != nullptr) {
        pItemSelectedCallback = f;
    }
}

void MenuSetSelectionItem(U32 row)
{
    MENU_T *page = TopPage();
    if (page == nullptr) {
        return;
    }
    // A row that does not exist selects row 0.
    if (row >= page->rows) {
        page->rowIndexSelection = 0;
        page->drawRowIndex = 0;
        page->selectionBoxIndex = 0;
    } else if (row < MENU_DISPLAY_ROWS) {
        page->rowIndexSelection = row;
        page->drawRowIndex = 0;
        page->selectionBoxIndex = row;
    } else {
        page->rowIndexSelection = row;
        page->drawRowIndex = row - (MENU_DISPLAY_ROWS - 1);
        page->selectionBoxIndex = MENU_DISPLAY_ROWS - 1;
    }
    MMIInvalidate();
}

void MenuScreenCreate(void)
{
    const MENU_T *page = TopPage();
    // With no page there is nothing to draw, so the screen hands back to the previous one.
    if (page == nullptr) {
        MenuQuit();
        return;
    }
    const S32 W = static_cast<S32>(gScreenWidth);

    vLcdBlankerEx(MENU_COLOR, 0xFFFF);

    blockfillEx(0, 0, W - 1, MENU_TITLE_HEIGHT, MENU_GRAY, MENU_ITEM_OPACITY, LAYER1);
    blockfillEx(0, MENU_TITLE_HEIGHT, W - 1, MENU_TITLE_HEIGHT + 2, MENU_TITLE_LINE_COLOUR, MENU_ITEM_OPACITY,
                LAYER1);
    TextSetFont(FONT_INDEX_TTPLAIN, MENU_TITLE_TEXT_SIZE, HORIZONTAL_ALIGNMENT_CENTRE, kTitleTextSpacing);
    outtextxyftExEle(ELEMENTID_INVALID, W / 2, kTitleTextTop, page->pTitleStr, MENU_TITLE_TEXT_COLOUR,
                     MENU_ITEM_OPACITY, LAYER1);

    ButtonBarSetMode(BUTTONBARMODE_VISIBLE_ALWAYS);
    ButtonBarSetHeight(kKeyBarHeight);
    ButtonBarSetKeyImages(KEYINDEX_1, &up, &up_s);
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_1, _Key1Release);
    ButtonBarSetKeyImages(KEYINDEX_2, &down, &down_s);
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_2, _Key2Release);
    ButtonBarSetKeyImages(KEYINDEX_3, &blank, &blank);
    ButtonBarSetKeyImages(KEYINDEX_4, &right, &right_s);
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_4, _MenuItemSelected);
    ButtonBarSetKeyImages(KEYINDEX_5, &back, &back_s);
    ButtonBarRegisterKeyReleaseCallback(KEYINDEX_5, MenuBack);

    // A short page draws only as many lines as it has rows.
    const U32 lines = page->rows < MENU_DISPLAY_ROWS ? page->rows : MENU_DISPLAY_ROWS;
    for (U32 k = 0; k < lines; ++k) {
        const S32 y = LINE_HEIGHT * static_cast<S32>(k) + m_startY;
        const U32 r = page->drawRowIndex + k;
        blockfillEx(0, y - 38, W - 1, y - 36, MENU_ITEM_SEPARATOR_COLOUR, MENU_ITEM_OPACITY, LAYER1);
        blockfillEx(0, y - 11, W - 1, y - 10, MENU_ITEM_SEPARATOR_COLOUR, MENU_ITEM_OPACITY, LAYER1);
        // Painted after the separators, as it begins at y - 36, where the upper one ends.
        blockfillEx(0, y - kRowBodyTop, W - 1, y - kRowBodyBottom, MENU_ITEM_COLOUR, MENU_ITEM_OPACITY, LAYER1);
        if (r < page->rows) {
            DrawRowTexts(page->text[r], y, MENU_ITEM_LEFT_TEXT_COLOUR, MENU_ITEM_RIGHT_TEXT_COLOUR);
        }
    }
    if (page->rows >= 1 && page->rowIndexSelection < page->rows) {
        // The selected line is painted a second time, over its normal look. Its place comes from
        // the box index and its text from the row index, which match only while the sum kept by
        // the key handlers holds.
        const S32 yb = LINE_HEIGHT * static_cast<S32>(page->selectionBoxIndex) + m_startY;
        blockfillEx(0, yb - kRowBodyTop, W - 1, yb - kRowBodyBottom, MENU_ITEM_SELECTED_COLOUR, MENU_ITEM_OPACITY,
                    LAYER1);
        DrawRowTexts(page->text[page->rowIndexSelection], yb, MENU_ITEM_SELECTED_TEXT_COLOUR,
                     MENU_ITEM_SELECTED_TEXT_COLOUR);
    }
}

void MenuScreenEnter(void)
{
    MENU_T *page = TopPage();
    if (page != nullptr) {
        // Works out the base y again and reruns the page's create function; selection and scroll
        // position are kept.
        SetUpPage(page);
    }
}

void MenuScreenExit(void)
{
    // Leaving the screen drops all pages, so a menu has to be built anew before it is shown again.
    m_menuStackIndex = -1;
}

void MenuBack(void)
{
    // The page below becomes the top again with its old selection. Popping the last page leaves
    // the menu altogether.
    if (m_menuStackIndex >= 0) {
        m_menuStackIndex--;
    }
    MENU_T *page = TopPage();
    if (page == nullptr) {
        MenuQuit();
        return;
    }
    SetUpPage(page);
    MMIInvalidate();
}

void MenuQuit(void)
{
    // Emptied before the screen change, so no page of this menu is left on the stack when it is
    // asked for.
    m_menuStackIndex = -1;
    MMIScreenGotoPrev();
}
