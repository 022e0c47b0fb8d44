// Dial gauge from the vertex transforms and the anti-aliased fill.
#include "gauge.h"

#include <cmath>
#include <cstdio>

#include "antialias.h"
#include "bitmap.h"
#include "elements.h"
#include "outimage.h"
#include "s32_range.h"
#include "ttfonts.h"

// Draws a dial from small polygon models set up for a radius of 100 units with the pivot at the
// origin and 12 o'clock at negative y. Each model is scaled, turned and moved into a scratch
// array, then filled, so the tables stay unchanged. Creation steps one angle through the markers,
// while an update turns a value into an angle and draws the needle there. Both take the swept arc
// from the same function, so needle and labels agree. Apart from the last value drawn, everything
// is worked out afresh from the caller's gauge structure.
extern "C" void __assert_fail(const char *assertion, const char *file, unsigned int line, const char *function) noexcept
    __attribute__((noreturn));

namespace {

constexpr S32 NUMBER_OF_VERTEX_IN_NEEDLE = 6;
constexpr S32 NUMBER_OF_VERTEX_IN_MARKER = 4;
constexpr S32 NUMBER_OF_VERTEX_IN_TEXT = 1;
constexpr float NUMBERS_ON_GAUGE_FONT_SIZE_PRE_SCALE = 15.0f;
// snprintf cuts a longer label to fit, so 1234567890 would appear as 123456789.
constexpr size_t kLabelSize = 10;  // 9 characters and the terminator
constexpr float kArcLoopBound = 64.0f * 360.0f;

// The second vertex is the pivot and the fifth the tip. The needle is widest, 10 units, at 5 units
// from the pivot.
const VERTEX_T needle[NUMBER_OF_VERTEX_IN_NEEDLE] = {{-5, -5}, {0, 0}, {5, -5}, {2, -96}, {0, -100}, {-2, -96}};
const VERTEX_T bigmarker[NUMBER_OF_VERTEX_IN_MARKER] = {{-1, -88}, {1, -88}, {1, -100}, {-1, -100}};
const VERTEX_T smallmarker[NUMBER_OF_VERTEX_IN_MARKER] = {{-0.5f, -92}, {0.5f, -92}, {0.5f, -100}, {-0.5f, -100}};
// Labels sit at radius 75, inside the inner end of the major markers at 88.
const VERTEX_T digitPoint[NUMBER_OF_VERTEX_IN_TEXT] = {{0, -75}};

int minorCount(const GAUGE_T *g)
{
    // Keeps the divisor minorCount + 1 at 1 or more; a negative count would otherwise turn the
    // step round or divide by zero.
    return g->markersMinor < 0 ? 0 : g->markersMinor;
}

// Scaled, turned by angleDeg and moved to the dial's centre, into work.
void place(const GAUGE_T *g, const VERTEX_T *model, S32 count, float angleDeg, VERTEX_T *work)
{
    // The order matters: the turn is about (0, 0), which is the pivot only until the translation
    // moves it to the centre. Only this first step reads the model; the other two work in place.
    // With scaleFactor 1.5 the needle tip lands 150 pixels from the centre.
    VertexScale(g->scaleFactor, g->scaleFactor, count, model, work);
    VertexRotateDeg(0, 0, angleDeg, count, work, work);
    VertexTranslate(g->centreX, g->centreY, count, work, work);
}

void marker(const GAUGE_T *g, const VERTEX_T *model, float angleDeg)
{
    // Sized for four vertices, so the model passed in must have exactly that many.
    VERTEX_T work[NUMBER_OF_VERTEX_IN_MARKER];
    place(g, model, NUMBER_OF_VERTEX_IN_MARKER, angleDeg, work);
    PolyFillAA(NUMBER_OF_VERTEX_IN_MARKER, work, g->markerColour, 100, LAYER1);
}

// float to S32, truncating; values off the S32 range are held at its ends
S32 toS32(float v)
{
    // Casting NaN or an out-of-range float to an integer is undefined in C++, so these cases are
    // settled before the cast.
    if (std::isnan(v))
        return 0;
    // 2147483520 is the largest float below 2^31; the next one up no longer fits an S32.
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<S32>(v);
}

}  // namespace

float GaugeTotalArc(const GAUGE_T *g)
{
    // Start 225 and end 135 give 135 + 135 = 270 degrees clockwise; counter-clockwise the rest of
    // the circle remains, 90 degrees.
    float totalArc = (360.0f - g->angleStartDeg) + g->angleEndDeg;
    // far-off angles are taken into one turn first, where a step of 360
    // would no longer change the value; an infinite one stays as it is
    if (std::isfinite(totalArc) && (totalArc > kArcLoopBound || totalArc < -kArcLoopBound))
        totalArc = fmodf(totalArc, 360.0f);
    // Infinity never gets smaller by subtracting 360, so the loops run for finite values only.
    if (std::isfinite(totalArc)) {
        while (totalArc > 360.0f)
            totalArc -= 360.0f;
        while (totalArc < 0.0f)
            totalArc += 360.0f;
    }
    if (g->arcDirection == DIRECTION_CounterClockWise)
        totalArc = 360.0f - totalArc;
    return totalArc;
}

float GaugeNeedleAngle(const GAUGE_T *g, float value)
{
    // Out-of-range values are held at the ends. NaN fails both comparisons, so it needs its own
    // test to reach the zero offset.
    float offset;
    if (value > g->maxValue)
        offset = g->maxValue - g->minValue;
    else if (value < g->minValue || std::isnan(value))
        offset = 0.0f;
    else
        offset = value - g->minValue;
    const float range = g->maxValue - g->minValue;
    // Avoids the division by zero below when minValue equals maxValue.
    if (range == 0.0f)
        return g->angleStartDeg;
    // For start 225, end 135 and 0..100, clockwise gives 2.7 degrees per unit, so 25 lies at
    // 292.5. Counter-clockwise gives 0.9, so 50 lies at 225 - 45 = 180.
    const float degreesPer = GaugeTotalArc(g) / range;
    return g->arcDirection == DIRECTION_ClockWise ? g->angleStartDeg + offset * degreesPer
                                                  : g->angleStartDeg - offset * degreesPer;
}

int GaugeMarkerAngles(const GAUGE_T *g, float *pAngles, bool *pMajor, int max)
{
    // An arc of 270 with 4 major and 2 minor markers has a major step of 90 and a minor step of
    // 30: ten markers from 225 to 495. vGaugeCreate repeats this stepping itself, so a change here
    // belongs there too.
    const float majorStep = GaugeTotalArc(g) / static_cast<float>(g->markersMajor - 1);
    float minorStep = majorStep / (static_cast<float>(minorCount(g)) + 1.0f);
    if (g->arcDirection == DIRECTION_CounterClockWise)
        minorStep = -minorStep;
    float angle = g->angleStartDeg;
    int n = 0;
    auto add = [&](float a, bool major) {
        // Counting goes on past max, so a call with max 0 writes nothing and returns the size
        // needed.
        if (n < max) {
            pAngles[n] = a;
            pMajor[n] = major;
        }
        ++n;
    };
    for (int i = 0; i < g->markersMajor; ++i) {
        add(angle, true);
        angle += minorStep;
        if (i < g->markersMajor - 1) {
            for (int k = 0; k < minorCount(g); ++k) {
                add(angle, false);
                angle += minorStep;
            }
        }
    }
    return n;
}

void vGaugeCreate(GAUGE_T *g)
{
    // Must come before the division by markersMajor - 1, which is zero for a single marker.
    if (g->markersMajor < 2)
        __assert_fail("\"Gauge needs at lease a start marker and an end marker!\" && 0", "source/gauge.cpp", __LINE__,
                      "void vGaugeCreate(GAUGE_T*)");
    const float totalArc = GaugeTotalArc(g);
    float currentAngle = g->angleStartDeg;
    const float majorStep = totalArc / static_cast<float>(g->markersMajor - 1);
    float minorStep = majorStep / (static_cast<float>(minorCount(g)) + 1.0f);
    if (g->arcDirection == DIRECTION_CounterClockWise)
        minorStep = -minorStep;

    // Painted before the markers, which share its layer and would otherwise be covered. The S64
    // cast keeps the subtraction signed: centre 40 and width 100 give -10, where int minus
    // unsigned would wrap.
    if (g->bgimg != nullptr)
        outimageExEle(static_cast<U32>(g->elementId),
                      SatS32(static_cast<S64>(g->centreX) - (uiGetImageWidth(g->bgimg) >> 1) + g->xOffset),
                      SatS32(static_cast<S64>(g->centreY) - (uiGetImageHeight(g->bgimg) >> 1) + g->yOffset), g->bgimg,
                      100, ALPHA_INVARIANT, LAYER1);
    // Truncated to whole pixels, so scaleFactor 1.5 gives 22 from 22.5; a negative scale ends up
    // as size 0.
    const S32 fontSize = toS32(g->scaleFactor * NUMBERS_ON_GAUGE_FONT_SIZE_PRE_SCALE);
    NumSetFont(FONT_INDEX_TTTYPERBDNUM, static_cast<U32>(fontSize < 0 ? 0 : fontSize), HORIZONTAL_ALIGNMENT_CENTRE, 1);

    for (int i = 0; i < g->markersMajor; ++i) {
        marker(g, bigmarker, currentAngle);
        VERTEX_T point[NUMBER_OF_VERTEX_IN_TEXT];
        place(g, digitPoint, NUMBER_OF_VERTEX_IN_TEXT, currentAngle, point);
        char label[kLabelSize];
        // Computed from i rather than summed up, so rounding errors do not build up. Five markers
        // over 0..100 are labelled 0, 25, 50, 75 and 100.
        const float v = g->minValue + ((g->maxValue - g->minValue) / static_cast<float>(g->markersMajor - 1)) *
                                          static_cast<float>(i);
        snprintf(label, sizeof label, "%0.0f", static_cast<double>(v));
        outnumxyftExEle(ELEMENTID_INVALID, toS32(point[0].x),
                        SatS32(static_cast<S64>(toS32(point[0].y)) - toS32(g->scaleFactor * 8.0f)), label,
                        g->markerColour, 100, LAYER1);
        currentAngle += minorStep;
        if (i < g->markersMajor - 1) {
            for (int k = 0; k < minorCount(g); ++k) {
                marker(g, smallmarker, currentAngle);
                currentAngle += minorStep;
            }
        }
    }
}

void vGaugeUpdate(GAUGE_T *g, float value)
{
    // Stores the value as passed, before it is held to the range: 120 on a 0..100 dial stays 120
    // here.
    g->previousValue = value;
    VERTEX_T work[NUMBER_OF_VERTEX_IN_NEEDLE];
    place(g, needle, NUMBER_OF_VERTEX_IN_NEEDLE, GaugeNeedleAngle(g, value), work);
    PolyFillAAEle(static_cast<U32>(g->elementId), NUMBER_OF_VERTEX_IN_NEEDLE, work, g->needleColour, 100, LAYER2);
    // Drawn after the needle on the same layer, so the hub covers the pivot end.
    if (g->needleBoss != nullptr)
        outimageExEle(static_cast<U32>(g->elementId),
                      SatS32(static_cast<S64>(g->centreX) - (uiGetImageWidth(g->needleBoss) >> 1)),
                      SatS32(static_cast<S64>(g->centreY) - (uiGetImageHeight(g->needleBoss) >> 1)), g->needleBoss, 100,
                      ALPHA_INVARIANT, LAYER2);
}

unsigned int uiGetImageWidth(const void *pImage)
{
    // The pointer must lead to a BITMAPA header and is not checked for null; the callers above
    // test it first.
    return static_cast<const BITMAPA *>(pImage)->x;
}

unsigned int uiGetImageHeight(const void *pImage)
{
    return static_cast<const BITMAPA *>(pImage)->y;
}
