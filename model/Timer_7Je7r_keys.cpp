// Keys per screen.
#include "Timer_7Je7r_keys.h"
#include "Timer_7Je7r.h"

#include "Torvyn_Kolvar_V5z.h"
#include "Trigger_DefaultButtonHandler.h"
#include "Trigger_QuadNext.h"
#include "Trigger_QuadPrev.h"
#include "Trigger_Quad_NextGauge.h"
#include "Trigger_Quad_PrevGauge.h"
#include "buttonbar.h"
#include "data.h"
#include "images.h"
#include "mmi.h"
#include "screen_common.h"
#include "timer_drv.h"

namespace {

// Rows of the gauge menu and the calibration menu (selected row + 1).
constexpr uint32_T kRowProfile = 1;
constexpr uint32_T kRowPageCount = 2;
constexpr uint32_T kRowEditGauges = 3;
constexpr uint32_T kRowBoost = 1;
constexpr uint32_T kRowTraction = 2;
constexpr uint32_T kRowHighOctane = 3;
constexpr uint32_T kRowAltTire = 4;

constexpr uint8_T kProfiles = 3;
constexpr uint8_T kPages = 15;
constexpr uint8_T kSlots = 4;
constexpr uint8_T kBoostLevels = 5;

// Key bar of the gauge editor: exit, blank, slot editor, next, previous.
const SCREEN_KEY_T kEditorKeys[] = {
    {KEYINDEX_5, &image_xfAc6},
    {KEYINDEX_4, &image_7gUxs},
    {KEYINDEX_3, &image_wdO78},
    {KEYINDEX_2, &image_Y15qN},
    {KEYINDEX_1, &image_p3hkH},
};

// Key bar of the slot editor: return, blank, plus, minus (key 2 shows the
// selected slot).
const SCREEN_KEY_T kSlotEditorKeys[] = {
    {KEYINDEX_5, &image_kRVBX},
    {KEYINDEX_4, &image_7gUxs},
    {KEYINDEX_2, &image_Anms3},
    {KEYINDEX_1, &image_ZALbl},
};

// Key 2 in the slot editor, by EE SELECTED_QUAD 1..4: the grid with that
// slot filled.
const void *const kSelectedSlotImages[kSlots] = {&image_RY3jv, &image_ph5bg, &image_DNhuv, &image_u44yw};

BlockIO_Torvyn_Kolvar_V5z &B = Torvyn_Kolvar_V5z_B;
D_Work_Torvyn_Kolvar_V5z &DW = Torvyn_Kolvar_V5z_DWork;
PrevZCSigStates_Torvyn_Kolvar_V5z &ZC = Torvyn_Kolvar_V5z_PrevZCSigState;

boolean_T level(KEYINDEX_T key)
{
    return ButtonBarIsKeyPressed(key) ? 1 : 0;
}

bool onScreen(U32 id)
{
    return MMIGetScreenIdCurrent() == id;
}

// A release: the key up while the edge state holds a level; the state
// then takes the level.
bool released(KEYINDEX_T key, ZCSigState *zc)
{
    const boolean_T down = level(key);
    const bool edge = !down && *zc != 0;
    *zc = down;
    return edge;
}

// A press: the key down while the edge state is not 1.
bool pressed(KEYINDEX_T key, ZCSigState *zc)
{
    const boolean_T down = level(key);
    const bool edge = down && *zc != 1;
    *zc = down;
    return edge;
}

// The hold timer of a key: mode set while the key is down, the sum of the
// milliseconds it has been down since the press. True in every run in which
// the sum exceeds the hold time. The sum saturates instead of wrapping, so
// a key held for weeks keeps acting.
bool held(KEYINDEX_T key, boolean_T *mode, uint32_T *last, uint32_T *sum)
{
    if (!level(key)) {
        *mode = 0;
        return false;
    }
    const uint32_T now = Timer_7Je7r_Now();
    if (!*mode) {
        *last = now;
        *sum = 0;
        *mode = 1;
    }
    const uint32_T delta = now - *last;  // modulo 2^32, as GetDeltaTime_ms
    *last = now;
    *sum = delta > UINT32_MAX - *sum ? UINT32_MAX : *sum + delta;
    return *sum > TIMER_7JE7R_HOLD_MS;
}

void setNavigationEnabled(uint8_T on)
{
    Trigger_QuadPrev_enabled = on;
    Trigger_QuadNext_enabled = on;
    Trigger_Quad_NextGauge_enabled = on;
    Trigger_Quad_PrevGauge_enabled = on;
}

// The normal-mode handler and its two hold timers stop.
void disableNoEdit(void)
{
    if (DW.NoEdit_MODE) {
        DW.EditPage_MODE = 0;
        DW.EditPage1_MODE = 0;
        DW.NoEdit_MODE = 0;
    }
}

// Gauge editor, page level.
void editorKeys(void)
{
    if (released(KEYINDEX_5, &ZC.DisableEdit_Trig_ZCE))
        RAMVariables.EditMode = 0;
    if (pressed(KEYINDEX_3, &ZC.EditPage_Trig_ZCE))
        RAMVariables.EditPage = 1;
    Torvyn_Kolvar_V5z_QuadNext(level(KEYINDEX_2), &ZC.QuadNext);
    if (released(KEYINDEX_1, &ZC.QuadPrev_Trig_ZCE_i))
        Trigger_QuadPrev();
    ScreenKeyBar(BUTTONBARMODE_VISIBLE_ALWAYS, kEditorKeys, sizeof kEditorKeys / sizeof kEditorKeys[0]);
}

// Gauge editor, slot level.
void slotEditorKeys(void)
{
    EEVariables_T &ee = EEVariables_RAMShadow;
    if (pressed(KEYINDEX_3, &ZC.EditNextQuad_Trig_ZCE)) {
        const uint8_T next = (uint8_T)(ee.SELECTED_QUAD + 1);
        ee.SELECTED_QUAD = next > kSlots ? 1 : next;
    }
    if (released(KEYINDEX_2, &ZC.NextQuad_Trig_ZCE))
        Trigger_Quad_NextGauge();
    if (released(KEYINDEX_1, &ZC.PrevQuad_Trig_ZCE))
        Trigger_Quad_PrevGauge();
    if (released(KEYINDEX_5, &ZC.UnEditPage_Trig_ZCE))
        RAMVariables.EditPage = 0;
    if (ee.SELECTED_QUAD >= 1 && ee.SELECTED_QUAD <= kSlots) {
        const void *slot = kSelectedSlotImages[ee.SELECTED_QUAD - 1];
        ScreenKeyImage(KEYINDEX_3, slot, slot);
    }
    ScreenKeyBar(BUTTONBARMODE_VISIBLE_ALWAYS, kSlotEditorKeys, sizeof kSlotEditorKeys / sizeof kSlotEditorKeys[0]);
}

// Outside the editor.
void normalKeys(void)
{
    if (!DW.NoEdit_MODE)
        DW.NoEdit_MODE = 1;
    if (held(KEYINDEX_3, &DW.EditPage_MODE, &DW.vorlix_delta_time_DWORK1_i, &DW.UnitDelay_DSTATE_fm))
        RAMVariables.EditMode = 1;
    if (held(KEYINDEX_5, &DW.EditPage1_MODE, &DW.vorlix_delta_time_DWORK1, &DW.UnitDelay_DSTATE_oq))
        MMIScreenGoto(TORVYN_SCREEN_MAIN_MENU);
    Torvyn_Kolvar_V5z_QuadNext(level(KEYINDEX_2), &ZC.QuadNext_p);
    if (released(KEYINDEX_1, &ZC.QuadPrev_Trig_ZCE))
        Trigger_QuadPrev();
    ScreenKeyBar(BUTTONBARMODE_INVISIBLE, nullptr, 0);
}

void quadScreenKeys(void)
{
    if (!onScreen(TORVYN_SCREEN_QUAD)) {
        if (DW.ButtonHandler_MODE) {
            setNavigationEnabled(0);
            disableNoEdit();
            DW.ButtonHandler_MODE = 0;
        }
        return;
    }
    if (!DW.ButtonHandler_MODE) {
        setNavigationEnabled(1);
        DW.ButtonHandler_MODE = 1;
    }
    if (RAMVariables.EditMode && !RAMVariables.EditPage)
        editorKeys();
    if (RAMVariables.EditPage && RAMVariables.EditMode)
        slotEditorKeys();
    if (RAMVariables.EditMode)
        disableNoEdit();
    else
        normalKeys();
}

// The page count that the gauge menu shows for a profile value: profile 1
// for 0, profile 3 above 3.
uint8_T pageCountOf(uint8_T profile)
{
    const uint8_T *counts = EEVariables_RAMShadow.PROFILE_GAUGE_COUNT;
    if (profile == 0)
        return counts[0];
    if (profile > kProfiles)
        return counts[kProfiles - 1];
    return counts[profile - 1];
}

// A new page count is kept only for a profile 1..3.
void setPageCount(uint8_T profile, uint8_T count)
{
    if (profile >= 1 && profile <= kProfiles)
        EEVariables_RAMShadow.PROFILE_GAUGE_COUNT[profile - 1] = count;
}

void gaugeMenuKeys(void)
{
    if (!onScreen(TORVYN_SCREEN_GAUGE_MENU))
        return;
    EEVariables_T &ee = EEVariables_RAMShadow;
    if (released(KEYINDEX_3, &ZC.Decrement_Trig_ZCE_m)) {
        const uint32_T row = B.vorlix_sfun_screen_def_o2;
        const uint8_T p = ee.USER_PROFILE;
        if (row == kRowProfile) {
            const uint8_T v = (uint8_T)(p - 1);
            ee.USER_PROFILE = v == 0 ? kProfiles : v;
        } else if (row == kRowPageCount) {
            const uint8_T v = (uint8_T)(pageCountOf(p) - 1);
            setPageCount(p, v == 0 ? kPages : v);
        }
    }
    if (released(KEYINDEX_4, &ZC.Increment_Trig_ZCE_i)) {
        const uint32_T row = B.vorlix_sfun_screen_def_o2;
        const uint8_T p = ee.USER_PROFILE;
        if (row == kRowProfile) {
            const uint8_T v = (uint8_T)(p + 1);
            ee.USER_PROFILE = v > kProfiles ? 1 : v;
        } else if (row == kRowPageCount) {
            const uint8_T v = (uint8_T)(pageCountOf(p) + 1);
            setPageCount(p, v > kPages ? 1 : v);
        } else if (row == kRowEditGauges) {
            RAMVariables.EditMode = 1;
            ee.CURRENT_QUAD_SCREEN = 1;
            MMIScreenGoto(TORVYN_SCREEN_QUAD);
        }
    }
}

// The calibration choice of a row, on key 2 (down) or key 3 (up).
void stepCalibration(uint32_T row, bool up)
{
    EEVariables_T &ee = EEVariables_RAMShadow;
    switch (row) {
    case kRowBoost: {
        const uint8_T b = ee.BoostControl;
        if (up) {
            const uint8_T v = (uint8_T)(b + 1);
            ee.BoostControl = v > kBoostLevels ? 1 : v;
        } else {
            const uint8_T v = (uint8_T)(b - 1);
            ee.BoostControl = v == 0 ? kBoostLevels : v;
        }
        break;
    }
    case kRowTraction:
        Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem1();
        break;
    case kRowHighOctane:
        Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem2_e();
        break;
    case kRowAltTire:
        Torvyn_Kolvar_V5z_SwitchCaseActionSubsystem3();
        break;
    default:
        break;
    }
}

void calMenuKeys(void)
{
    if (!onScreen(TORVYN_SCREEN_CAL_MENU))
        return;
    if (released(KEYINDEX_3, &ZC.Decrement_Trig_ZCE))
        stepCalibration(B.vorlix_sfun_screen_def_o2_o, false);
    if (released(KEYINDEX_4, &ZC.Increment_Trig_ZCE))
        stepCalibration(B.vorlix_sfun_screen_def_o2_o, true);
}

}  // namespace

void Timer_7Je7r_Keys(void)
{
    quadScreenKeys();
    gaugeMenuKeys();
    Torvyn_Kolvar_V5z_DefaultButtonHandler(onScreen(TORVYN_SCREEN_KNOCK));
    if (onScreen(TORVYN_SCREEN_SETTINGS))
        Trigger_DefaultButtonHandler();
    if (onScreen(TORVYN_SCREEN_FAULTS)) {
        Trigger_DefaultButtonHandler();
        ScreenKeyBar(BUTTONBARMODE_VISIBLE_ALWAYS, nullptr, 0);
    }
    // screen 5, the main menu, keeps the menu's own keys
    calMenuKeys();
    Torvyn_Kolvar_V5z_DefaultButtonHandler(onScreen(TORVYN_SCREEN_SYSINFO));
    if (onScreen(TORVYN_SCREEN_SPLASH) && released(KEYINDEX_1, &ZC.GotoScreen_Trig_ZCE))
        MMIScreenGoto(TORVYN_SCREEN_QUAD);
}

