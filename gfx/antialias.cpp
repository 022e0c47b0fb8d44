// Anti-aliased polygons and lines in 16.16 fixed point.
#include "antialias.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "b_fill.h"
#include "draw_pixel.h"

namespace {

// Draws filled polygons, closed outlines and single lines into a layer's RGB565 pixels, softening
// edges by blending across each edge's minor axis. Each edge is turned into a walk along its
// longer axis with a fixed-point minor position, whose fraction sets the blend weights. A fill
// first runs all its edges, which blend the fringe and record the outermost columns of each row,
// then paints the spans between them. The colour channels and the row table are shared by all
// calls, so one drawing must end before the next begins.
constexpr S32 kOne = 65536;
// Empty-row marks: the first column noted normally replaces both. A row whose edges all lie left
// of column 0 keeps its max at -1 and is skipped like an untouched one.
constexpr S32 kNoMin = 10000;
constexpr S32 kNoMax = -1;
// Vertex coordinates are held where their 16.16 value fits an S32 (the
// largest float below 32768 at the top); edge columns then fit an S16.
constexpr float kCoordLow = -32768.0f;
constexpr float kCoordHigh = 32767.998046875f;

// One span per row: a notch in a concave polygon lies between min and max and is filled over.
struct EdgeRow {
    S16 min;
    S16 max;
};
EdgeRow edgearray[2 * MAX_SCREEN_HEIGHT];
// channels of the colour being drawn: blue, green, red
S16 d1, d2, d3;

// Without the NaN test both comparisons would be false and the NaN would reach a cast to S32,
// which is undefined. Infinities end at the limits.
float holdCoord(float v)
{
    if (std::isnan(v))
        return 0.0f;
    return v < kCoordLow ? kCoordLow : (v > kCoordHigh ? kCoordHigh : v);
}

// 10.5 becomes 688128. Scaling by a power of two loses nothing here, and the held range keeps the
// cast defined.
S32 toFixed(float v)
{
    return static_cast<S32>(holdCoord(v) * 65536.0f);
}

// Must run before blendChannels, which mixes whatever colour was split here last.
void takeChannels(U16 colour)
{
    d1 = static_cast<S16>(colour & 0x1F);
    d2 = static_cast<S16>((colour >> 5) & 0x3F);
    d3 = static_cast<S16>((colour >> 11) & 0x1F);
}

// Each channel C - floor(w (C - B) / 65536), w the background weight.
U16 blendChannels(U16 back, S32 w)
{
    // Weight 0 gives the colour and 65536 the background. With c = 31, b = 0 and w = 32768 the
    // product shifts down to 15, leaving 16. For weights from 0 to 65536 the result stays between
    // c and b, so no channel spills into its neighbour when packed.
    auto mix = [w](S32 c, S32 b) { return c - static_cast<S32>((static_cast<S64>(w) * (c - b)) >> 16); };
    const S32 r = mix(d3, (back >> 11) & 0x1F);
    const S32 g = mix(d2, (back >> 5) & 0x3F);
    const S32 b = mix(d1, back & 0x1F);
    return static_cast<U16>((r << 11) | (g << 5) | b);
}

// The line's geometry in 16.16: ordered along the major axis.
struct Walk {
    bool steep;
    S32 majorStart, majorEnd;  // 16.16
    S64 minor;                 // 16.16, at majorStart
    S64 minorEnd;              // 16.16, at majorEnd
    S64 gradient;              // minor step per major pixel, 16.16
};

Walk makeWalk(S32 x1, S32 y1, S32 x2, S32 y2)
{
    Walk w{};
    const S64 dx = static_cast<S64>(x2) - x1, dy = static_cast<S64>(y2) - y1;
    // A tie counts as not steep, so the gradient never exceeds one pixel per step and the walk
    // leaves no gaps.
    w.steep = llabs(dy) > llabs(dx);
    S32 ma1 = w.steep ? y1 : x1, ma2 = w.steep ? y2 : x2;
    S32 mi1 = w.steep ? x1 : y1, mi2 = w.steep ? x2 : y2;
    // Both ends swap together, so the loops can always count upwards and the minor value still
    // belongs to its major one.
    if (ma2 < ma1) {
        std::swap(ma1, ma2);
        std::swap(mi1, mi2);
    }
    const S64 dMajor = static_cast<S64>(ma2) - ma1;
    const S64 dMinor = static_cast<S64>(mi2) - mi1;
    // The product can need about 48 bits, hence S64. From (0,0) to (4,2) the gradient is 32768,
    // half a pixel per step. A zero major length means both ends coincide, and gives one step with
    // no slope.
    w.gradient = dMajor == 0 ? 0 : (dMinor * kOne) / dMajor;
    w.majorStart = ma1;
    w.majorEnd = ma2;
    w.minor = mi1;
    w.minorEnd = mi2;
    return w;
}

// Edge walk of the fill: the fringe beside the edge and the edge's columns
// per row.
void alineFy(const draw::Area &area, S32 x1, S32 y1, S32 x2, S32 y2, U16 colour, LAYER_T layer)
{
    takeChannels(colour);
    U16 *dst = draw::LayerPixels(layer);
    const Walk w = makeWalk(x1, y1, x2, y2);
    S64 b = w.minor;
    auto blendAt = [&](S32 px, S32 py, S32 weight) {
        const size_t at = draw::PixelIndex(area, px, py);
        dst[at] = blendChannels(Layer1Buffer[at], weight);
    };
    // The two tests are independent because the first column in a row has to set both min and max.
    auto note = [](S32 row, S32 col) {
        EdgeRow &e = edgearray[row];
        if (col < e.min)
            e.min = static_cast<S16>(col);
        if (col > e.max)
            e.max = static_cast<S16>(col);
    };
    for (S32 a = w.majorStart >> 16; a <= (w.majorEnd >> 16); ++a, b += w.gradient) {
        const S32 i = static_cast<S32>(b >> 16);
        // The shift rounds down and the mask gives the distance above that, also below zero: -0.25
        // splits into pixel -1 and fraction 0.75.
        const S32 f = static_cast<S32>(b & 0xFFFF);
        if (w.steep) {
            if (a < 0 || a >= area.h)
                continue;
            if (i - 1 >= 0 && i - 1 < area.w)
                blendAt(i - 1, a, f);
            // Noted even when the column is off the layer; otherwise a polygon reaching past the
            // side would lose that end of its span.
            note(a, i);
            if (i + 1 >= 0 && i + 1 < area.w)
                blendAt(i + 1, a, kOne - f);
        } else {
            if (i < 0 || i >= area.h)
                continue;
            // Only the blending depends on the column being visible. Every column of a shallow
            // edge is noted, so the row's span covers the whole run.
            const bool column = a >= 0 && a < area.w;
            if (column && i - 1 >= 0)
                blendAt(a, i - 1, f);
            note(i, a);
            if (column && i + 1 < area.h)
                blendAt(a, i + 1, kOne - f);
        }
    }
}

// Background of the outline and the line: the layer-1 pixel on layer 1; on
// layer 2 the layer-2 pixel, or the layer-1 pixel where layer 2 is
// transparent.
U16 strokeBackground(LAYER_T layer, size_t at)
{
    if (layer == LAYER1)
        return Layer1Buffer[at];
    const U16 p = Layer2Buffer[at];
    return p == ALPHA_COLOR ? Layer1Buffer[at] : p;
}

// One step of an outline or line: minor - 1 with weight f, minor set,
// minor + 1 with weight 1 - f, each only inside the area.
void strokeStep(const draw::Area &area, bool steep, S32 a, S64 b, U16 colour, LAYER_T layer)
{
    U16 *dst = draw::LayerPixels(layer);
    const S32 i = static_cast<S32>(b >> 16);
    const S32 f = static_cast<S32>(b & 0xFFFF);
    // Background weights: at minor 10.25 pixel 9 keeps a quarter of its background and pixel 11
    // three quarters. At exactly 10 pixel 9 takes the full colour and pixel 11 keeps its
    // background. The middle entry is not used, as that pixel is set outright.
    const S32 weights[3] = {f, 0, kOne - f};
    for (S32 k = 0; k < 3; ++k) {
        const S32 px = steep ? i - 1 + k : a;
        const S32 py = steep ? a : i - 1 + k;
        if (px < 0 || px >= area.w || py < 0 || py >= area.h)
            continue;
        const size_t at = draw::PixelIndex(area, px, py);
        dst[at] = k == 1 ? colour : blendChannels(strokeBackground(layer, at), weights[k]);
    }
}

void alineF(const draw::Area &area, S32 x1, S32 y1, S32 x2, S32 y2, U16 colour, LAYER_T layer)
{
    takeChannels(colour);
    const Walk w = makeWalk(x1, y1, x2, y2);
    S64 b = w.minor;
    for (S32 a = w.majorStart >> 16; a <= (w.majorEnd >> 16); ++a, b += w.gradient)
        strokeStep(area, w.steep, a, b, colour, layer);
}

// Bounding box of the vertices held in the layer, marked; false when there
// is nothing to draw (no area, no vertex, opacity 0).
bool markBox(U32 elementId, S32 count, const VERTEX_T *pV, U32 opacity, draw::Area *pArea, S32 *pMinY,
             S32 *pMaxY)
{
    if (count < 1 || pV == nullptr || !draw::DrawArea(pArea))
        return false;
    S32 minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
    for (S32 k = 0; k < count; ++k) {
        // Truncated to whole pixels; what lies outside the layer is then clamped, so a polygon
        // wholly outside still marks a box at the border.
        const S32 x = static_cast<S32>(holdCoord(pV[k].x));
        const S32 y = static_cast<S32>(holdCoord(pV[k].y));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    minX = draw::Clamp(minX, 0, pArea->w - 1);
    maxX = draw::Clamp(maxX, 0, pArea->w - 1);
    minY = draw::Clamp(minY, 0, pArea->h - 1);
    maxY = draw::Clamp(maxY, 0, pArea->h - 1);
    draw::MarkBox(elementId, minX - 2, minY - 2, maxX + 4, maxY + 4);
    *pMinY = minY;
    *pMaxY = maxY;
    return opacity != 0;
}

}  // namespace

void PolyFillAAEle(U32 elementId, S32 vertexCount, VERTEX_T *pVertexArray, U16 rgbColour, U32 opacity,
                   LAYER_T layer)
{
    draw::Area area;
    S32 minY, maxY;
    if (!markBox(elementId, vertexCount, pVertexArray, opacity, &area, &minY, &maxY))
        return;
    // Rows must be emptied before the edges are walked, or columns of an earlier polygon would
    // widen the spans. The clamped range keeps the index inside the table.
    for (S32 y = minY; y <= maxY; ++y)
        edgearray[y] = {static_cast<S16>(kNoMin), static_cast<S16>(kNoMax)};
    for (S32 k = 0; k + 1 < vertexCount; ++k)
        alineFy(area, toFixed(pVertexArray[k].x), toFixed(pVertexArray[k].y), toFixed(pVertexArray[k + 1].x),
                toFixed(pVertexArray[k + 1].y), rgbColour, layer);
    const VERTEX_T &last = pVertexArray[vertexCount - 1];
    // Closes the polygon. With one vertex the loop above does not run and this zero-length edge is
    // all that is drawn.
    alineFy(area, toFixed(last.x), toFixed(last.y), toFixed(pVertexArray[0].x), toFixed(pVertexArray[0].y),
            rgbColour, layer);

    U16 *dst = draw::LayerPixels(layer);
    // The weight is the background's share: opacity 25 gives 49152, so three quarters of the
    // background remain.
    const S32 w = kOne - static_cast<S32>(static_cast<float>(opacity) / 100.0 * 65536.0);
    takeChannels(rgbColour);
    // Has to follow the edge walks: it needs their columns, and it paints over the fringe pixels
    // that fell inside the shape.
    for (S32 y = minY; y <= maxY; ++y) {
        const EdgeRow e = edgearray[y];
        // a row untouched, or whose span lies wholly off the layer, is skipped
        if (e.min == kNoMin || e.max == kNoMax || e.max < 0 || e.min > area.w - 1)
            continue;
        // A span from -5 to 20 is painted from 0 to 20.
        const S32 lo = draw::Clamp(e.min, 0, area.w - 1);
        const S32 hi = draw::Clamp(e.max, 0, area.w - 1);
        if (lo > hi)
            continue;
        const size_t row = draw::PixelIndex(area, 0, y);
        if (opacity >= 100) {
            for (S32 x = lo; x <= hi; ++x)
                dst[row + static_cast<size_t>(x)] = rgbColour;
        } else {
            for (S32 x = lo; x <= hi; ++x)
                dst[row + static_cast<size_t>(x)] = blendChannels(Layer1Buffer[row + static_cast<size_t>(x)], w);
        }
    }
}

void PolyStrokeAAEle(U32 elementId, S32 vertexCount, VERTEX_T *pVertexArray, U16 rgbColour, U32 opacity,
                     LAYER_T layer)
{
    draw::Area area;
    S32 minY, maxY;
    if (!markBox(elementId, vertexCount, pVertexArray, opacity, &area, &minY, &maxY))
        return;
    for (S32 k = 0; k + 1 < vertexCount; ++k)
        alineF(area, toFixed(pVertexArray[k].x), toFixed(pVertexArray[k].y), toFixed(pVertexArray[k + 1].x),
               toFixed(pVertexArray[k + 1].y), rgbColour, layer);
    const VERTEX_T &last = pVertexArray[vertexCount - 1];
    // The side from the last vertex back to the first; for a single vertex it is the only one.
    alineF(area, toFixed(last.x), toFixed(last.y), toFixed(pVertexArray[0].x), toFixed(pVertexArray[0].y),
           rgbColour, layer);
}

void LineAAEle(U32 elementId, S32 x1, S32 y1, S32 x2, S32 y2, U16 rgbColour, U32 opacity, LAYER_T layer)
{
    draw::Area area;
    if (!draw::DrawArea(&area))
        return;
    // Clamping the ends, rather than clipping, changes the slope of a line that runs off the
    // layer. It also keeps the shifts to 16.16 below free of negative values.
    x1 = draw::Clamp(x1, 0, area.w - 1);
    x2 = draw::Clamp(x2, 0, area.w - 1);
    y1 = draw::Clamp(y1, 0, area.h - 1);
    y2 = draw::Clamp(y2, 0, area.h - 1);
    draw::MarkBox(elementId, std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 2,
                  std::max(y1, y2) + 2);
    if (opacity == 0)
        return;
    takeChannels(rgbColour);
    U16 *dst = draw::LayerPixels(layer);
    const Walk w = makeWalk(x1 << 16, y1 << 16, x2 << 16, y2 << 16);
    // a pixel across the minor axis from an endpoint (major a, minor m)
    auto put = [&](S32 a, S32 m, int how) {
        const S32 px = w.steep ? m : a, py = w.steep ? a : m;
        if (px < 0 || px >= area.w || py < 0 || py >= area.h)
            return;
        const size_t at = draw::PixelIndex(area, px, py);
        const U16 back = strokeBackground(layer, at);
        // Case 2 writes the background itself, so on layer 2 a transparent pixel becomes a copy of
        // the layer-1 pixel.
        dst[at] = how == 0 ? rgbColour : (how == 1 ? blendChannels(back, kOne / 2) : back);
    };
    const S32 aStart = w.majorStart >> 16, aEnd = w.majorEnd >> 16;
    const S32 mStart = static_cast<S32>(w.minor >> 16);
    put(aStart, mStart, 1);
    put(aStart, mStart + 1, 2);
    // The ends are drawn apart, so the loop covers only the pixels between them and steps before
    // drawing. From (2,5) to (6,7) the minor values are 5.5, 6 and 6.5 at columns 3, 4 and 5.
    S64 b = w.minor;
    for (S32 a = aStart + 1; a < aEnd; ++a) {
        b += w.gradient;
        strokeStep(area, w.steep, a, b, rgbColour, layer);
    }
    // Taken from the endpoint, not from b: a gradient of one third is cut to 21845, and three
    // steps add up to 65535, one short of the next pixel.
    const S32 mEnd = static_cast<S32>(w.minorEnd >> 16);
    put(aEnd, mEnd - 1, 1);
    // Comes after the start pixel, so a line of zero length ends up with its point in full colour.
    put(aEnd, mEnd, 0);
    put(aEnd, mEnd + 1, 2);
}

void VertexFillEle(U32 elementId, S32 count, const VERTEX_T *pVertexArray, U16 rgbColour, U32 opacity,
                   LAYER_T layer)
{
    if (count < 1 || pVertexArray == nullptr)
        return;
    float minX = 10000.0f, minY = 10000.0f, maxX = -10000.0f, maxY = -10000.0f;
    for (S32 k = 0; k < count; ++k) {
        // A NaN counts as 0, which fails the test below, so one such coordinate stops the whole
        // fill.
        const float x = holdCoord(pVertexArray[k].x), y = holdCoord(pVertexArray[k].y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (minX > 0.0f && minY > 0.0f && maxX > 0.0f && maxY > 0.0f)
        blockfillExEle(elementId, static_cast<S32>(minX) - 2, static_cast<S32>(minY) - 2, static_cast<S32>(maxX) + 2,
                       static_cast<S32>(maxY) + 2, rgbColour, opacity, layer);
}
