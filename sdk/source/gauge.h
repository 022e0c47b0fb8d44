// Dial gauge: background image, major markers with value labels and minor
// markers on the back layer (vGaugeCreate, once), and a polygon needle at the
// value's angle with a hub image over it on the front layer (vGaugeUpdate,
// per value; erasing the previous needle is the caller's). Angles are degrees
// from 12 o'clock, clockwise on the screen.
#pragma once

#include "platform_types.h"

typedef enum {
    DIRECTION_ClockWise = 0,
    DIRECTION_CounterClockWise = 1,
} DIRECTION_T;

typedef struct _tagGAUGE {
    S32 elementId;       // element of background, needle and hub
    float minValue;      // value at the start marker
    float maxValue;      // value at the end marker
    float angleStartDeg;
    float angleEndDeg;
    DIRECTION_T arcDirection;
    int centreX;         // needle pivot
    int centreY;
    int markersMajor;    // start and end included; at least 2
    int markersMinor;    // between two major markers; below 0 counts as 0
    float previousValue; // the last value drawn
    float scaleFactor;   // outer scale radius in pixels / 100
    U16 needleColour;
    U16 markerColour;
    const void *needleBoss;  // hub image, may be null
    const void *bgimg;       // background image, may be null
    int xOffset;             // shift of the background image from the centre
    int yOffset;
} GAUGE_T;

// Draws the static parts on layer 1. markersMajor below 2 stops the program
// ("Gauge needs at lease a start marker and an end marker!").
void vGaugeCreate(GAUGE_T *pGauge);
// Draws the needle for value (held to the range; not a number: the minimum)
// and the hub on layer 2. A range of no width puts the needle at the start.
void vGaugeUpdate(GAUGE_T *pGauge, float value);
// Width and height from an image's header.
unsigned int uiGetImageWidth(const void *pImage);
unsigned int uiGetImageHeight(const void *pImage);

// ---- the geometry, for tests --------------------------------------------------

// The arc from start to end in degrees, 0 < arc <= 360 for the clockwise way.
float GaugeTotalArc(const GAUGE_T *pGauge);
// The needle's angle for a value (before the rotation's own normalisation).
//   start 225, end 135, clockwise, 0..100: 50 -> 360, 0 -> 225, 120 -> 495
float GaugeNeedleAngle(const GAUGE_T *pGauge, float value);
// The angles of the markers in drawing order (major, its minors, major ...)
// with major[k] set for a major marker; returns how many there are, at most
// max are written.
int GaugeMarkerAngles(const GAUGE_T *pGauge, float *pAngles, bool *pMajor, int max);
