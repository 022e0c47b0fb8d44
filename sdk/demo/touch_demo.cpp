// touch_demo: the frame's touch widgets on the 800x480 touch unit, linked
// against the frame alone (no dashboard application). It is the
// application here: VorlixInit registers two screens, VorlixStep does
// nothing.
//
//   screen 0  three touch buttons ("Count" counts its clicks, "Hold" reacts
//             to a hold of 1 s, "Calibrate" opens screen 1) and a dial gauge
//             whose needle shows the count (0 to 10)
//   screen 1  the touch calibration screen; back to screen 0 after it
//
// Every button callback prints one line ("touch_demo: Count clicked 3").
#include <cstdio>

#include "b_fill.h"
#include "button.h"
#include "calibratetouch.h"
#include "dirtyrect.h"
#include "elements.h"
#include "gauge.h"
#include "images.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "mmi.h"
#include "ttfonts.h"

namespace {

constexpr U32 kScreenButtons = 0;
constexpr U32 kScreenCalibrate = 1;
constexpr int kMaxCount = 10;

int m_count = 0;
U32 m_eidCount = ELEMENTID_INVALID;
GAUGE_T m_gauge;
int m_shownCount = -1;

void say(const char *what)
{
    printf("touch_demo: %s\n", what);
    fflush(stdout);
}

void countPressed(void) { say("Count pressed"); }
void countReleased(void) { say("Count released"); }
void countClicked(void)
{
    m_count = m_count >= kMaxCount ? 0 : m_count + 1;
    printf("touch_demo: Count clicked %d\n", m_count);
    fflush(stdout);
}
void holdHeld(void) { say("Hold held"); }
void holdClicked(void) { say("Hold clicked"); }
void calibrateClicked(void)
{
    say("Calibrate clicked");
    MMIScreenGoto(kScreenCalibrate);
}

BUTTONHANDLE_T makeButton(S32 x, S32 y, const char *line1, const char *line2, const char *under,
                          BUTTONCALLBACKFUNC_T onClick)
{
    BUTTONHANDLE_T b = ButtonCreate(x, y, &blank, onClick);
    ButtonSetPressImage(b, &blank_s);
    ButtonSetTextColours(b, 0xFFFE, 0x07E0);
    ButtonSetTextLine1(b, line1, 14);
    ButtonSetTextLine2(b, line2, 12);
    ButtonSetUnderText(b, under, 14);
    return b;
}

void buttonsCreate(void)
{
    vLcdBlankerEx(0x0000, 0xFFFF);
    TextSetFont(FONT_INDEX_TTPLAIN, 24, HORIZONTAL_ALIGNMENT_CENTRE, 1);
    outtextxyftEx(static_cast<S32>(gScreenWidth) / 2, 20, "Touch buttons and dial gauge", 0xFFFE, 100, LAYER_BACK);

    BUTTONHANDLE_T count = makeButton(80, 120, "Count", nullptr, "clicks", countClicked);
    ButtonSetPressCallback(count, countPressed);
    ButtonSetReleaseCallback(count, countReleased);
    BUTTONHANDLE_T hold = makeButton(80, 220, "Hold", "1 s", "hold", holdClicked);
    ButtonSetHoldCallback(hold, holdHeld, 1000);
    makeButton(80, 320, "Cal", "touch", "calibrate", calibrateClicked);

    m_gauge = GAUGE_T{};
    m_gauge.elementId = static_cast<S32>(ElementGetNewId());
    m_gauge.minValue = 0;
    m_gauge.maxValue = kMaxCount;
    m_gauge.angleStartDeg = 225;
    m_gauge.angleEndDeg = 135;
    m_gauge.arcDirection = DIRECTION_ClockWise;
    m_gauge.centreX = 520;
    m_gauge.centreY = 270;
    m_gauge.markersMajor = 6;
    m_gauge.markersMinor = 1;
    m_gauge.scaleFactor = 1.6f;
    m_gauge.needleColour = RED;
    m_gauge.markerColour = 0xFFFE;
    m_gauge.needleBoss = &needle_boss;
    vGaugeCreate(&m_gauge);
    m_eidCount = ElementGetNewId();
    m_shownCount = -1;
}

void buttonsUpdate(void)
{
    if (m_shownCount == m_count)
        return;
    m_shownCount = m_count;
    ElementFillPrevRect(static_cast<U32>(m_gauge.elementId), 0xFFFF, LAYER_FRONT);
    vGaugeUpdate(&m_gauge, static_cast<float>(m_count));
    char text[16];
    snprintf(text, sizeof text, "%d", m_count);
    ElementFillPrevRect(m_eidCount, 0xFFFF, LAYER_FRONT);
    TextSetFont(FONT_INDEX_TTPLAIN, 32, HORIZONTAL_ALIGNMENT_CENTRE, 1);
    outtextxyftExEle(m_eidCount, m_gauge.centreX, m_gauge.centreY + 80, text, 0xFFFE, 100, LAYER_FRONT);
}

}  // namespace

void VorlixInit(void)
{
    ButtonInit();
    MMIRegisterScreen(kScreenButtons, nullptr, buttonsCreate, buttonsUpdate, nullptr);
    MMIRegisterScreen(kScreenCalibrate, CalibrateTouchEnter, CalibrateTouchCreate, CalibrateTouchUpdate,
                      CalibrateTouchExit);
    MMIScreenGoto(kScreenButtons);
    say("ready");
}

void VorlixStep(void) {}
