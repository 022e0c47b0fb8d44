// Touch calibration screen.
#include "calibratetouch.h"

#include "buzzer_drv.h"
#include "elements.h"
#include "images.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "mmi.h"
#include "outimage.h"
#include "touch_drv.h"
#include "ttfonts.h"

namespace {

constexpr U32 kPoints = TOUCH_CALIBRATION_POINTS;
constexpr U32 kCrossHalf = 10;
constexpr U32 kPassesShown = 2;
constexpr U32 kBeepMs = 100;

U32 m_eidIOUpgrading = ELEMENTID_INVALID;
U32 m_curSample = 0;
TOUCHCALIBRATION_T m_touchCalData;
// passes the current cross has been shown before its touch is awaited
U32 m_getTouch = 0;
// calibration mode is on (from Create to the finish or the Exit)
bool m_isCalibrating = false;

}  // namespace

void CalibrateTouchCrossAt(U32 k, S32 width, S32 height, S32 *pX, S32 *pY)
{
    switch (k) {
    case 0: *pX = 40, *pY = 40; break;
    case 1: *pX = width - 50, *pY = 40; break;
    case 2: *pX = width - 50, *pY = height - 50; break;
    case 3: *pX = 40, *pY = height - 50; break;
    default: *pX = width / 2 - 10, *pY = height / 2 - 10; break;
    }
}

void CalibrateTouchEnter(void) {}

void CalibrateTouchCreate(void)
{
    const S32 w = static_cast<S32>(gScreenWidth);
    m_eidIOUpgrading = ElementGetNewId();
    vLcdBlankerEx(0x0000, 0xFFFF);
    TextSetFont(FONT_INDEX_TTPLAIN, 24, HORIZONTAL_ALIGNMENT_CENTRE, 1);
    outtextxyftExEle(ELEMENTID_INVALID, w / 2, 30, "Calibrate Touch", 0xFFFE, 100, LAYER_BACK);
    TextSetFont(FONT_INDEX_TTPLAIN, 16, HORIZONTAL_ALIGNMENT_CENTRE, 1);
    outtextxyftExEle(ELEMENTID_INVALID, w / 2, 80, "Touch each of the crosses as they appear", 0xFFFE, 100,
                     LAYER_BACK);
    m_curSample = 0;
    m_getTouch = 0;  // a new calibration shows its first cross before it waits
    touch_start_calibration();
    m_isCalibrating = true;
}

void CalibrateTouchUpdate(void)
{
    if (m_curSample >= kPoints) {
        touch_calibrate(&m_touchCalData);  // a refusal keeps the old calibration file
        touch_end_calibration();
        m_isCalibrating = false;
        ElementFillPrevRect(m_eidIOUpgrading, 0xFFFF, LAYER_FRONT);
        vLcdBlankerEx(0x0000, 0xFFFF);
        MMIScreenGotoPrev();
        return;
    }
    S32 px, py;
    CalibrateTouchCrossAt(m_curSample, static_cast<S32>(gScreenWidth), static_cast<S32>(gScreenHeight), &px, &py);
    if (m_getTouch == kPassesShown) {
        if (touch_calibration_sample(&m_touchCalData, px + static_cast<S32>(kCrossHalf),
                                     py + static_cast<S32>(kCrossHalf))) {
            m_curSample += 1;
            m_getTouch = 0;
            buzzer_out_timed(kBeepMs);
        }
    } else {
        m_getTouch += 1;
    }
    ElementFillPrevRect(m_eidIOUpgrading, 0xFFFF, LAYER_FRONT);
    outimageExEle(m_eidIOUpgrading, px, py, &touch_cross, 100, ALPHA_OVERWRITE, LAYER_FRONT);
}

void CalibrateTouchExit(void)
{
    if (m_isCalibrating) {
        touch_end_calibration();
        m_isCalibrating = false;
    }
}
