// Dial gauge: the arc, needle angles and marker tables, the drawing of the
// needle and hub, and what bad ranges, counts, labels and values do.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "dirtyrect.h"
#include "elements.h"
#include "gauge.h"
#include "images.h"
#include "widgets_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

GAUGE_T Dial(float start, float end, DIRECTION_T dir, float min, float max)
{
    GAUGE_T g = {};
    g.elementId = 77;
    g.minValue = min;
    g.maxValue = max;
    g.angleStartDeg = start;
    g.angleEndDeg = end;
    g.arcDirection = dir;
    g.centreX = 100;
    g.centreY = 100;
    g.markersMajor = 6;
    g.markersMinor = 4;
    g.scaleFactor = 0.8f;
    g.needleColour = 0xF800;
    g.markerColour = 0x07E0;
    return g;
}

class GaugeDrawTest : public WidgetsUnitTest {};

}  // namespace

TEST(GaugeGeometry, NeedleAngles)
{
    struct Case {
        GAUGE_T g;
        float value, angle;
    } cases[] = {
        {Dial(225, 135, DIRECTION_ClockWise, 0, 100), 50, 360},
        {Dial(225, 135, DIRECTION_ClockWise, 0, 100), 0, 225},
        {Dial(225, 135, DIRECTION_ClockWise, 0, 100), 100, 495},
        {Dial(225, 135, DIRECTION_ClockWise, 0, 100), 120, 495},
        {Dial(225, 135, DIRECTION_ClockWise, 20, 120), 10, 225},   // below: the start marker
        {Dial(225, 135, DIRECTION_ClockWise, 20, 120), 150, 495},  // above: the end marker
        {Dial(135, 225, DIRECTION_CounterClockWise, 0, 100), 100, -135},
        {Dial(225, 135, DIRECTION_ClockWise, 0, 100), kNaN, 225},  // not a number: the minimum
        {Dial(225, 135, DIRECTION_ClockWise, 40, 40), 40, 225},    // no range: the start
        {Dial(225, 135, DIRECTION_ClockWise, 40, 40), 90, 225},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(GaugeNeedleAngle(&c.g, c.value), c.angle) << c.g.minValue << ".." << c.g.maxValue << " at "
                                                                 << c.value;
    }
    EXPECT_FLOAT_EQ(GaugeTotalArc(&cases[0].g), 270);
    EXPECT_FLOAT_EQ(GaugeTotalArc(&cases[6].g), 270);
    GAUGE_T full = Dial(90, 90, DIRECTION_ClockWise, 0, 1);
    EXPECT_FLOAT_EQ(GaugeTotalArc(&full), 360);
    GAUGE_T far = Dial(-1e9f, 1e9f, DIRECTION_ClockWise, 0, 1);  // returns, in one turn
    const float arc = GaugeTotalArc(&far);
    EXPECT_TRUE(arc >= 0 && arc <= 360) << arc;
}

TEST(GaugeGeometry, MarkerTable)
{
    GAUGE_T g = Dial(225, 135, DIRECTION_ClockWise, 0, 100);
    float angles[64];
    bool major[64];
    ASSERT_EQ(GaugeMarkerAngles(&g, angles, major, 64), 26);
    int majors = 0;
    for (int k = 0; k < 26; ++k) {
        EXPECT_NEAR(angles[k], 225.0f + 10.8f * static_cast<float>(k), 1e-3f) << k;
        EXPECT_EQ(major[k], k % 5 == 0) << k;
        majors += major[k];
    }
    EXPECT_EQ(majors, 6);
    g.markersMinor = -1;  // counts as 0
    ASSERT_EQ(GaugeMarkerAngles(&g, angles, major, 64), 6);
    EXPECT_NEAR(angles[5], 225.0f + 270.0f, 1e-3f);
    GAUGE_T ccw = Dial(135, 225, DIRECTION_CounterClockWise, 0, 100);
    ccw.markersMinor = 0;
    ASSERT_EQ(GaugeMarkerAngles(&ccw, angles, major, 64), 6);
    EXPECT_NEAR(angles[1], 135.0f - 54.0f, 1e-3f);
}

TEST(GaugeGeometry, ImageSizes)
{
    EXPECT_EQ(uiGetImageWidth(&blank), 64u);
    EXPECT_EQ(uiGetImageHeight(&blank), 48u);
}

// The needle points from the pivot to the value's angle; the hub is drawn
// centred on the pivot, over the needle.
TEST_F(GaugeDrawTest, NeedleAndHub)
{
    GAUGE_T g = Dial(225, 135, DIRECTION_ClockWise, 0, 100);
    g.needleBoss = &needle_boss;
    vGaugeUpdate(&g, 50.0f);  // 225 + 135 = 360: straight up
    EXPECT_EQ(g.previousValue, 50.0f);
    EXPECT_EQ(Layer2Buffer[(100 - 60) * 320 + 100], 0xF800);  // on the needle, above the pivot
    EXPECT_EQ(Layer2Buffer[100 * 320 + 160], 0xFFFF);          // nothing to the right
    const U16 *hub = BitmapPixels(&needle_boss);
    EXPECT_EQ(Layer2Buffer[100 * 320 + 100], hub[10 * 20 + 10]);  // its top-left at (90, 90)
    vGaugeUpdate(&g, 100.0f);  // 495 = 135: down-right
    EXPECT_EQ(Layer2Buffer[(100 + 50) * 320 + 150], 0xF800);
}

// Labels wider than 9 characters, no range, markersMinor -1, NaN and
// infinite values, angles and sizes draw without a hang or a crash.
TEST_F(GaugeDrawTest, BadInputDrawsSafely)
{
    std::vector<GAUGE_T> dials;
    GAUGE_T wide = Dial(225, 135, DIRECTION_ClockWise, -1e12f, 1e30f);
    dials.push_back(wide);
    GAUGE_T flat = Dial(225, 135, DIRECTION_ClockWise, 5, 5);
    flat.markersMinor = -1;
    dials.push_back(flat);
    GAUGE_T nanAngles = Dial(kNaN, kInf, DIRECTION_CounterClockWise, 0, 100);
    dials.push_back(nanAngles);
    GAUGE_T huge = Dial(1e9f, -1e9f, DIRECTION_ClockWise, 0, 100);
    huge.scaleFactor = 1e9f;
    huge.centreX = -100000;
    dials.push_back(huge);
    GAUGE_T nanScale = Dial(0, 90, DIRECTION_ClockWise, kNaN, kInf);
    nanScale.scaleFactor = kNaN;
    dials.push_back(nanScale);
    for (GAUGE_T &g : dials) {
        g.needleBoss = &needle_boss;
        vGaugeCreate(&g);
        for (float v : {0.0f, 5.0f, kNaN, kInf, -kInf, 1e9f})
            vGaugeUpdate(&g, v);
    }
    SUCCEED();
}

// Centres, offsets and sizes at the ends of the int range: the label and
// image positions are held inside it, so the back layer (background image,
// markers, labels) shows what it shows for a dial far off the same way; a
// wrapped position would bring the image or the labels round to the other
// side.
TEST_F(GaugeDrawTest, PositionsAtTheEndsOfTheIntRange)
{
    struct Place {
        int centreX, centreY, xOffset, yOffset;
        float scale;
    };
    struct Case {
        Place atEnd, farOff;
    } cases[] = {
        {{100, 100, 0, 0, 1e9f}, {100, 100, 0, 0, 1e8f}},
        {{100, 100, 0, 0, -1e9f}, {100, 100, 0, 0, -1e8f}},
        {{INT_MIN, INT_MIN, 0, 0, 0.8f}, {-1000000, -1000000, 0, 0, 0.8f}},
        {{100, INT_MIN, 0, 0, 0.8f}, {100, -1000000, 0, 0, 0.8f}},  // the labels at the top edge
        {{INT_MIN, INT_MIN, INT_MIN, INT_MIN, 1e9f}, {-1000000, -1000000, -1000000, -1000000, 1e9f}},
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0.8f}, {1000000, 1000000, 1000000, 1000000, 0.8f}},
        {{INT_MAX, INT_MIN, INT_MIN, INT_MAX, -1e9f}, {1000000, -1000000, -1000001, 999999, -1e9f}},
    };
    auto backLayer = [](const Place &p) {
        for (size_t i = 0; i < LAYER_SIZE_PIXELS; ++i) {
            Layer1Buffer[i] = 0x0000;
            Layer2Buffer[i] = 0xFFFF;
        }
        GAUGE_T g = Dial(225, 135, DIRECTION_ClockWise, 0, 100);
        g.centreX = p.centreX;
        g.centreY = p.centreY;
        g.xOffset = p.xOffset;
        g.yOffset = p.yOffset;
        g.scaleFactor = p.scale;
        g.bgimg = &needle_boss;
        g.needleBoss = &needle_boss;
        vGaugeCreate(&g);
        vGaugeUpdate(&g, 50.0f);
        return std::vector<U16>(Layer1Buffer, Layer1Buffer + LAYER_SIZE_PIXELS);
    };
    for (const Case &c : cases) {
        const std::vector<U16> atEnd = backLayer(c.atEnd);
        const std::vector<U16> farOff = backLayer(c.farOff);
        size_t differ = 0;
        for (size_t i = 0; i < atEnd.size(); ++i)
            differ += atEnd[i] != farOff[i];
        EXPECT_EQ(differ, 0u) << "pixels that differ, centre (" << c.atEnd.centreX << ", " << c.atEnd.centreY
                              << "), offset (" << c.atEnd.xOffset << ", " << c.atEnd.yOffset << "), scale "
                              << c.atEnd.scale;
    }
}

TEST(GaugeDeathTest, OneMajorMarkerStops)
{
    GAUGE_T g = Dial(225, 135, DIRECTION_ClockWise, 0, 100);
    g.markersMajor = 1;
    EXPECT_DEATH(vGaugeCreate(&g), "Gauge needs at lease a start marker and an end marker!");
}
