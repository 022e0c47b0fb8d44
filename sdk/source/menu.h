// Full-screen list menus: a title bar and up to six visible rows of a page
// of up to 20 rows (a left label and a right-aligned value each), one row
// highlighted, driven by the key bar: up, down, select (key 4), back (key 5).
// Pages stack (20 deep) so that a menu can open a submenu and come back.
//
// A menu screen registers with the screen manager its own Enter (which
// pushes its page with MenuCreateNew and sets MenuSetSelectionCallback),
// MenuScreenCreate as Create, its own Update (which may refresh the right
// texts) and MenuScreenExit as Exit:
//
//   void MyEnter(void) { MenuCreateNew(3, MyFill); MenuSetSelectionCallback(MyPick); }
//   void MyFill(void)  { MenuSetTitle("Units"); MenuSetLeftText(0, "Pressure"); ... }
//   MMIRegisterScreen(9, MyEnter, MenuScreenCreate, MyUpdate, MenuScreenExit);
//
// Every text setter invalidates the screen, so a menu whose Update writes
// texts is drawn anew, key bar included, on the next pass. Main thread only.
#pragma once

#include "platform_types.h"

constexpr U32 MENU_STACK_SIZE = 20;
constexpr U32 MENU_MAX_ROWS = 20;
constexpr U32 MENU_DISPLAY_ROWS = 6;
constexpr U32 MENU_ROW_TEXT_MAXLEN = 255;  // text field, terminator included
constexpr S32 LINE_HEIGHT = 27;
constexpr S32 MENU_TITLE_HEIGHT = 26;
constexpr S32 MENU_Y_BORDER = 40;
constexpr S32 MENU_TEXT_LEFT_SPACE = 25;
constexpr S32 MENU_TEXT_RIGHT_SPACE = 25;
constexpr U32 MENU_TEXT_SIZE = 18;
constexpr U32 MENU_TITLE_TEXT_SIZE = 20;
constexpr U32 MENU_ITEM_OPACITY = 100;

// Colours, RGB 5-6-5 (MENU_COLOR 0x02AC and MENU_GRAY 0x5B2C: dirtyrect.h).
constexpr U16 MENU_TITLE_LINE_COLOUR = 0x8410;
constexpr U16 MENU_TITLE_TEXT_COLOUR = 0xFFDF;
constexpr U16 MENU_ITEM_COLOUR = 0x003F;
constexpr U16 MENU_ITEM_SEPARATOR_COLOUR = 0xFFFE;
constexpr U16 MENU_ITEM_LEFT_TEXT_COLOUR = 0xFFFF;
constexpr U16 MENU_ITEM_RIGHT_TEXT_COLOUR = 0xFFE0;
constexpr U16 MENU_ITEM_SELECTED_COLOUR = 0xDF27;
constexpr U16 MENU_ITEM_SELECTED_TEXT_COLOUR = 0x0000;

typedef void (*MENUCALLBACKFUNC_T)(void);
typedef void (*MENUALLCALLBACKFUNC_T)(U32 row);

typedef struct {
    MENUCALLBACKFUNC_T pFuncSelected[MENU_MAX_ROWS];  // used in text[0] only: row r's callback
    char leftText[MENU_ROW_TEXT_MAXLEN];
    char rightText[MENU_ROW_TEXT_MAXLEN];
} MENUENTRY_T;

typedef struct {
    U32 rows;  // 0 .. 20
    char pTitleStr[MENU_ROW_TEXT_MAXLEN];
    MENUENTRY_T text[MENU_MAX_ROWS];
    U32 rowIndexSelection;  // selected row = drawRowIndex + selectionBoxIndex
    U32 drawRowIndex;       // row shown on the top line
    U32 selectionBoxIndex;  // line of the highlight, 0 .. 5
    MENUCALLBACKFUNC_T pCreateFunc;
} MENU_T;

// Pushes an empty page of rows (more than 20 taken as 20) whose pCreateFunc
// (may be null) fills it, and sets it up; ignored with 20 pages stacked.
void MenuCreateNew(U32 rows, MENUCALLBACKFUNC_T pCreateFunc);

// Setters of the top page; nothing while the stack is empty. A row at or
// past the page's rows is ignored; texts keep at most 254 characters.
void MenuSetTitle(const char *title);  // null keeps the title
void MenuSetItem(U32 row, const char *left, const char *right, MENUCALLBACKFUNC_T f);  // null clears
void MenuSetLeftText(U32 row, const char *text);   // null clears
void MenuSetRightText(U32 row, const char *text);  // null clears
// Called with the row on every select, before the row's own callback; a
// null f keeps the old one.
void MenuSetSelectionCallback(MENUALLCALLBACKFUNC_T f);
// Selects row: on the first six rows the window stays at the top, further
// down the row is on the last line; a row past the last selects row 0.
void MenuSetSelectionItem(U32 row);

// Screen callbacks.
void MenuScreenCreate(void);  // draws the top page and its key bar; an empty stack quits
void MenuScreenEnter(void);   // sets the top page up again
void MenuScreenExit(void);    // empties the stack

// Pops the top page; the page below is set up again, or, with none left,
// MenuQuit.
void MenuBack(void);
// Empties the stack and returns to the previous screen.
void MenuQuit(void);
