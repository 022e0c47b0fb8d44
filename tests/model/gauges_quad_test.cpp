// The quad needle tiles as their drawing calls show them (gauges_recorder.h):
// the template's tips, colours, scale texts, needle order and layers, the
// running minimum, each tile's wiring to its own members, and the two text
// tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_texts.h"
#include "Torvyn_Kolvar_V5z_triggers.h"
#include "Trigger_quad_CustomInfo.h"
#include "Trigger_quad_Gear.h"
#include "Trigger_quad_tiles.h"
#include "data.h"
#include "elements.h"
#include "gauges_codes.h"
#include "gauges_recorder.h"
#include "images.h"

namespace {

using B_T = BlockIO_Torvyn_Kolvar_V5z;

// The non-finite inputs of the tables below. A NaN fails every ordered comparison, so the cases
// that use it show which branch a tile takes when no comparison holds; the infinities push the
// position past both stops.
constexpr real_T kNaN = std::numeric_limits<real_T>::quiet_NaN();
constexpr real_T kInf = std::numeric_limits<real_T>::infinity();
// 16-bit RGB565 values: five bits red, six green, five blue. 0xF800 is therefore full red, 0x07E0
// full green, and 0xFFE0 both together, which is yellow.
constexpr U16 kYellow = 0xFFE0, kRed = 0xF800, kGreen = 0x07E0, kGrey = 0xD678, kWhite = 0xFFFF;

// A text buffer of the kind the 5 ms task points the block outputs at
// (filled here to its last byte but one, as a constant text is).
struct Text {
    // buf must stay declared before s: members are initialised in declaration order, and s takes
    // the address of buf's storage.
    std::vector<char> buf;
    S_String s;
    // size counts the terminator, so a buffer of 11 shows at most 10 characters. The buffer is
    // zeroed first, then Set writes the text into it.
    explicit Text(uint32_T size, const char *text = "") : buf(size, 0), s{size, buf.data()} { Set(text); }
    // A copy's s.string would still point into the source's buffer. Declaring the copy constructor
    // deleted also leaves the struct without a move constructor, so a Text stays at one address
    // for as long as a block output points at its s.
    Text(const Text &) = delete;
    // snprintf cuts a longer text to size - 1 characters and still terminates it. The text goes
    // through "%s", so percent signs in it are copied as they stand.
    void Set(const char *text) { snprintf(s.string, s.size, "%s", text); }
};

// Looks a tile up by its name in the table, so the tests don't depend on row order.
const QUAD_NEEDLE_T &Row(const std::string &name)
{
    for (const QUAD_NEEDLE_T &t : kQuadNeedleTiles)
        if (name == t.name)
            return t;
    // The reference has to be bound to something, so an unknown name records a failure and yields
    // the first row. The expectations that follow in that test then describe the wrong tile; read
    // this message first.
    ADD_FAILURE() << "no tile " << name;
    return kQuadNeedleTiles[0];
}

struct Tip {
    S32 x, y;
    // EXPECT_EQ needs this comparison, and the operator<< below lets a failure print both points
    // as coordinates.
    bool operator==(const Tip &o) const { return x == o.x && y == o.y; }
};
std::ostream &operator<<(std::ostream &os, const Tip &t)
{
    return os << "(" << t.x << ", " << t.y << ")";
}

// The needles of one call, in drawing order: minimum, peak, target, value.
struct Needles {
    GaugeCall minimum, peak, target, value;
};
Needles NeedlesOf(const GaugeRecorder &rec)
{
    const std::vector<GaugeCall> lines = rec.Lines();
    // A non-fatal check, because ASSERT macros can't be used in a function that returns a value.
    // The early return below keeps the four index reads within the vector when the count is wrong.
    EXPECT_EQ(lines.size(), 4u);
    if (lines.size() != 4)
        return {};
    return {lines[0], lines[1], lines[2], lines[3]};
}
Tip TipOf(const GaugeCall &line)
{
    // A needle line runs from the pivot (x1, y1) to the tip (x2, y2), so the second end point is
    // the one that moves with the value.
    return {line.x2, line.y2};
}

// Common ground of the tile tests: rec collects the drawing calls, SetUp puts the shared model
// state back to its start, and the helpers reach a tile's inputs through the member pointers of
// its table row. The model state is global, so whatever a test sets would otherwise carry over
// into the next one.
class QuadTiles : public ::testing::Test {
  protected:
    GaugeRecorder rec;

    void SetUp() override
    {
        // The order matters: the trigger references stored further down are kept in the block
        // output structure that this call resets, so storing them first would put them at risk.
        Torvyn_Kolvar_V5z_ResetB();
        Torvyn_Kolvar_V5z_ResetDWork();
        RAMVariables = RAMVariables_T{};
        Torvyn_Kolvar_V5z_StoreGaugeTriggers();
        // Some tests end with a tile's enabled flag at 0. Setting the flags again here keeps the
        // order of the tests from mattering.
        Torvyn_Kolvar_V5z_EnableGaugeTriggers();
    }

    // Sets the top left corner of the slot for the draws that follow. The four slots lie at x 0 or
    // 160 and y 0 or 120.
    static void Slot(uint16_T x, uint16_T y) { Torvyn_Kolvar_V5z_SetXY(x, y); }

    // The row's scale and needle inputs (a constant peak or target is left alone).
    static void Set(const QUAD_NEEDLE_T &t, real_T m, real_T M, uint8_T d, real_T v)
    {
        B_T &b = Torvyn_Kolvar_V5z_B;
        // The row holds pointers to members, not addresses, so one helper serves each tile;
        // b.*t.minimum picks out the member that belongs to this row.
        b.*t.minimum = m;
        b.*t.maximum = M;
        b.*t.decimals = d;
        b.*t.value = v;
    }
    // Returns a reference into the model's state, so a test can both read the running minimum and
    // preset it before a draw.
    static real_T &State(const QUAD_NEEDLE_T &t) { return Torvyn_Kolvar_V5z_DWork.*t.state; }

    // Draws the row at slot 1 and returns its value needle.
    GaugeCall ValueNeedle(const QUAD_NEEDLE_T &t)
    {
        // Without the clear, lines of earlier draws would remain and NeedlesOf would count more
        // than four. The tile is drawn at the slot last set through Slot, which the geometry test
        // uses to visit all four corners.
        rec.Clear();
        t.trigger();
        return NeedlesOf(rec).value;
    }
};

// ---------------------------------------------------------------------------
// Geometry

// Tips relative to the origin for the positions the scale marks; a = 80 gives
// 131 (pi / 180 in place of 0.01745 would give 130).
struct TipCase {
    // The needle position a runs from 0 at the left stop to 80 at the right stop. The scale's
    // minimum stands at 4 and its maximum at 76, which leaves 4 units of overshoot at each end.
    real_T a;
    Tip tip;
};
// The pivot lies at (68, 105) from the origin. At a = 40 the tip is (68, 7), straight up and 98
// pixels away; the other positions lean left below 40 and right above it. The tips are whole
// pixels, so the two sides are not exact mirror images: 63 pixels to the left at a = 0, as at a =
// 80 to the right, but 31 to the left at a = 22 and 30 to the right at a = 58.
const TipCase kTips[] = {
    {0, {5, 29}}, {4, {10, 25}}, {22, {37, 11}}, {40, {68, 7}}, {58, {98, 11}}, {76, {125, 25}}, {80, {131, 29}},
};

TEST_F(QuadTiles, TipsOfTheMarkedPositionsInEverySlot)
{
    const QUAD_NEEDLE_T &t = Row("DiffWheelSpeed");
    const uint16_T corners[4][2] = {{0, 0}, {160, 0}, {0, 120}, {160, 120}};
    for (const auto &corner : corners) {
        Slot(corner[0], corner[1]);
        // A tile's origin lies 4 pixels right of and 2 below its slot's corner. In the slot at
        // (160, 120) the origin is (164, 122), so the pivot is (232, 227) and the tip for a = 40
        // is (232, 129).
        const S32 x0 = corner[0] + 4, y0 = corner[1] + 2;
        for (const TipCase &c : kTips) {
            // With a span of 72 one unit of value is one unit of position. The values run from -4
            // to 76, so both stops are reached exactly from outside the scale.
            Set(t, 0.0, 72.0, 0, c.a - 4.0);  // a = V + 4
            const GaugeCall v = ValueNeedle(t);
            // The extra parentheses around Tip{...} are needed: the preprocessor would otherwise
            // split the macro's arguments at the comma inside the braces.
            EXPECT_EQ((Tip{v.x1, v.y1}), (Tip{x0 + 68, y0 + 105})) << "pivot, a " << c.a;
            EXPECT_EQ(TipOf(v), (Tip{x0 + c.tip.x, y0 + c.tip.y})) << "slot " << corner[0] << "," << corner[1]
                                                                     << " a " << c.a;
        }
    }
}

TEST_F(QuadTiles, TipsOfSlotOne)
{
    // slot (0, 0), origin (4, 2): pivot (72, 107)
    const Tip absolute[] = {{9, 31}, {14, 27}, {72, 9}, {129, 27}, {135, 31}};
    // The tips above are written out as screen pixels, so this test doesn't share the origin
    // arithmetic of the previous one. For a = 0 the relative tip (5, 29) becomes (9, 31).
    const real_T positions[] = {0, 4, 40, 76, 80};
    const QUAD_NEEDLE_T &t = Row("MAP");
    for (int i = 0; i < 5; ++i) {
        Set(t, 0.0, 72.0, 0, positions[i] - 4.0);
        EXPECT_EQ(TipOf(ValueNeedle(t)), absolute[i]) << "a " << positions[i];
    }
}

// Value needle position and colour for (V, m, M): yellow inside the scale,
// both ends included; red outside it, for NaN, and at m = M but for V = m.
struct ColourCase {
    const char *what;
    // The position is (v - m) x 72 / (M - m) + 4, held within 0 to 80. For v = 50 on 0 to 100 that
    // is 36 + 4 = 40, straight up.
    real_T v, m, M;
    Tip tip;  // relative to the origin
    U16 colour;
};
// Position and colour are decided separately. 100.0001 on 0 to 100 gives 76.00007, the same pixel
// as the maximum, yet the needle turns red because the value is above M. With m > M the needle can
// stand mid-scale and still be red: 5 on 10 to 0 gives a = 40, but 5 is below m. At m = M the
// division gives an infinity on either side of m, hence the two stops, and 0 / 0 for V = m, which
// rests at the left.
const ColourCase kColours[] = {
    {"V = m", 0, 0, 100, {10, 25}, kYellow},
    {"V = M", 100, 0, 100, {125, 25}, kYellow},
    {"middle", 50, 0, 100, {68, 7}, kYellow},
    {"just above M", 100.0001, 0, 100, {125, 25}, kRed},
    {"just below m", -0.0001, 0, 100, {10, 25}, kRed},
    {"M + (M - m)/18: right stop", 100 + 100.0 / 18, 0, 100, {131, 29}, kRed},
    {"far above", 1e6, 0, 100, {131, 29}, kRed},
    {"m - (M - m)/18: left stop", -100.0 / 18, 0, 100, {5, 29}, kRed},
    {"NaN", kNaN, 0, 100, {5, 29}, kRed},
    {"+inf", kInf, 0, 100, {131, 29}, kRed},
    {"-inf", -kInf, 0, 100, {5, 29}, kRed},
    {"m = M, V = m", 5, 5, 5, {5, 29}, kYellow},
    {"m = M, V above", 6, 5, 5, {131, 29}, kRed},
    {"m = M, V below", 4, 5, 5, {5, 29}, kRed},
    {"m > M", 5, 10, 0, {68, 7}, kRed},
    {"knock 0", 0, -30, 0, {125, 25}, kYellow},
    {"knock -15", -15, -30, 0, {68, 7}, kYellow},
    {"knock -30", -30, -30, 0, {10, 25}, kYellow},
    {"knock +3", 3, -30, 0, {131, 29}, kRed},
    {"knock -35.5", -35.5, -30, 0, {5, 29}, kRed},
};

TEST_F(QuadTiles, ValueNeedlePositionAndColour)
{
    const QUAD_NEEDLE_T &t = Row("TPS");
    for (const ColourCase &c : kColours) {
        // The decimals are 0 throughout, as they affect the scale texts and not the needle.
        Set(t, c.m, c.M, 0, c.v);
        const GaugeCall v = ValueNeedle(t);
        EXPECT_EQ(TipOf(v), (Tip{4 + c.tip.x, 2 + c.tip.y})) << c.what;
        EXPECT_EQ(v.colour, c.colour) << c.what;
    }
}

TEST_F(QuadTiles, PositionRule)
{
    // The ends are compared exactly, not within a tolerance, so a rearranged formula that is off
    // by a rounding error at a scale end fails here.
    EXPECT_EQ(QuadNeedlePosition(0, 0, 100), 4.0);
    EXPECT_EQ(QuadNeedlePosition(100, 0, 100), 76.0);
    EXPECT_EQ(QuadNeedlePosition(-100.0 / 18, 0, 100), 0.0);
    // One hundredth above the value that reaches the left stop: 0.01 x 72 / 100 = 0.0072. It shows
    // that the clamp begins at 0 and doesn't swallow small positive positions.
    EXPECT_NEAR(QuadNeedlePosition(-100.0 / 18 + 0.01, 0, 100), 0.0072, 1e-12);
    EXPECT_EQ(QuadNeedlePosition(5, 5, 5), 0.0);  // 0 / 0
    // -inf minus -inf is NaN, and a NaN position ends at the left stop just as 0 / 0 does.
    EXPECT_EQ(QuadNeedlePosition(-kInf, -kInf, 0), 0.0);
    // (-1.2 + 30) x 72 / 30 + 4 = 69.12 + 4 = 73.12.
    EXPECT_NEAR(QuadNeedlePosition(-1.2, -30, 0), 73.12, 1e-12);
}

TEST_F(QuadTiles, CoordinatesWrapModulo2To32)
{
    // The fraction is dropped towards zero, so -12.9 becomes -12 and not -13 as rounding down
    // would give.
    EXPECT_EQ(QuadCoordinate(12.9), 12);
    EXPECT_EQ(QuadCoordinate(-12.9), -12);
    // 4294967296 is 2 to the 32nd, so it drops out and leaves 7. Likewise 2147483648 wraps to the
    // lowest negative number. A plain C++ cast of such a value is undefined, which is why the
    // results are pinned here.
    EXPECT_EQ(QuadCoordinate(4294967296.0 + 7), 7);
    EXPECT_EQ(QuadCoordinate(2147483648.0), INT32_MIN);
    EXPECT_EQ(QuadCoordinate(-4294967297.0), -1);
    // NaN and the infinities have no remainder and are defined to give 0.
    EXPECT_EQ(QuadCoordinate(kNaN), 0);
    EXPECT_EQ(QuadCoordinate(-kInf), 0);
}

// Worked examples on the tiles' own rows, slot 1 (origin (4, 2)); absolute tips.
struct WorkedCase {
    const char *tile;
    real_T m, M, v;
    // The expected screen tip of the value needle; the other three needles share the last field
    // below. The peak and the target aren't set by these cases, so they show the 0.0 that the
    // inputs hold after SetUp.
    Tip value;
    U16 colour;
    Tip minimum, peak, target;
};
const WorkedCase kWorked[] = {
    // coolant in *C: 90 at a = 49; 130 at the stop; target and minimum (0.0) at the left stop
    {"ECT", 40, 120, 90, {87, 10}, kYellow, {9, 31}, {9, 31}, {9, 31}},
    {"ECT", 40, 120, 130, {135, 31}, kRed, {9, 31}, {9, 31}, {9, 31}},
    // driven wheels 0..200 mph: 0 at the first tick, as the target; 100 straight up
    {"DrivenWheelSpeed", 0, 200, 0, {14, 27}, kYellow, {14, 27}, {14, 27}, {14, 27}},
    {"DrivenWheelSpeed", 0, 200, 100, {72, 9}, kYellow, {14, 27}, {14, 27}, {14, 27}},
    // the difference's target at 0.0 stands straight up
    {"DiffWheelSpeed", -50, 50, 0, {72, 9}, kYellow, {72, 9}, {72, 9}, {72, 9}},
    // exhaust pressure in PSI: 0.0 at a = 18.17
    {"ExhaustPressure1", -14.7, 60, 0, {35, 16}, kYellow, {35, 16}, {35, 16}, {35, 16}},
    // every exhaust-gas gauge in *F: 0.0 at a = 0.21, the left stop's pixel
    {"EGT5", 100, 2000, 100, {14, 27}, kYellow, {9, 31}, {9, 31}, {9, 31}},
    // knock: peak and target at 0.0, the right end
    {"KnockRtdCYL1", -30, 0, -15, {72, 9}, kYellow, {72, 9}, {129, 27}, {129, 27}},
    // launch timer 0..15 s: 7.5 straight up, 15.01 red
    {"LaunchTime", 0, 15, 7.5, {72, 9}, kYellow, {14, 27}, {14, 27}, {14, 27}},
    {"LaunchTime", 0, 15, 15.01, {129, 27}, kRed, {14, 27}, {14, 27}, {14, 27}},
    // tilt -30..30: every constant needle straight up
    {"X_Axis_Degrees", -30, 30, 30, {129, 27}, kYellow, {72, 9}, {72, 9}, {72, 9}},
};

TEST_F(QuadTiles, WorkedExamplesOfTheRows)
{
    for (const WorkedCase &c : kWorked) {
        SCOPED_TRACE(std::string(c.tile) + " " + std::to_string(c.v));
        // Called by hand for each case, because gtest runs it once per test. Otherwise the running
        // minimum and the other inputs of one case would reach the next when both use the same
        // tile.
        SetUp();
        const QUAD_NEEDLE_T &t = Row(c.tile);
        Set(t, c.m, c.M, 0, c.v);
        rec.Clear();
        t.trigger();
        const Needles n = NeedlesOf(rec);
        EXPECT_EQ(TipOf(n.value), c.value);
        EXPECT_EQ(n.value.colour, c.colour);
        EXPECT_EQ(TipOf(n.minimum), c.minimum);
        EXPECT_EQ(TipOf(n.peak), c.peak);
        EXPECT_EQ(TipOf(n.target), c.target);
    }
}

// ---------------------------------------------------------------------------
// The drawing sequence

TEST_F(QuadTiles, DrawingSequenceOfOneTile)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    const QUAD_NEEDLE_T &t = Row("MAP");
    // Each size is that of the buffer with its terminator: the 18 characters of the title fit in
    // 25, and " 8.10" keeps its leading blank, which must arrive in the drawing call unchanged.
    Text title(25, "MAP (Setpt=  5.00)"), unit(4, "PSI"), peak(11, "12.30"), value(11, " 8.10");
    b.vorlix_string_printf_j = &title.s;
    b.PressureUnits = &unit.s;
    b.RPeakValue_a = &peak.s;
    b.ValueString_di = &value.s;
    b.vorlix_hmi_image3_gl = &image_Al_r6;
    // The scale 0 to 72 makes a = V + 4 again. The four needles get four different positions, so a
    // needle drawn in the wrong place in the order shows up by its tip.
    Set(t, 0.0, 72.0, 0, 36.0);  // a 40
    b.RPeakDouble_gcr = 54.0;    // a 58
    b.ValueDouble_os = 18.0;     // a 22
    State(t) = 0.0;              // a 4
    t.trigger();

    using K = GaugeCall;
    // The needle tiles draw without an element of their own, unlike the two text tiles, whose
    // calls carry an element id.
    const U32 none = ELEMENTID_INVALID;
    // One expected call. The fields are shared by all kinds, and the switch in the loop compares
    // just those that belong to the kind; the zeros elsewhere in a row are not checked.
    struct Expect {
        K::Kind kind;
        S32 x1, y1, x2, y2;
        const char *text;  // or the image's name
        U32 size, hAlign, vAlign, thickness;
        U16 colour;
        U32 layer;
    };
    // The order is the point of this table. The face, icon and scale go to LAYER1. On LAYER2 the
    // upper band is filled before the first needle; filling it later would wipe the needles. The
    // lower band, from y 57, is filled after the minimum, after the peak and target together, and
    // after the value, which covers the part of each needle near the pivot. The value needle comes
    // last, over the others. The empty texts are also drawn, so their calls count.
    const Expect want[] = {
        {K::IMAGE, 4, 2, 0, 0, "face", 0, 0, 0, 0, 0, LAYER1},
        {K::IMAGE, 49, 29, 0, 0, "icon", 0, 0, 0, 0, 0, LAYER1},
        {K::TEXT, 22, 35, 0, 0, "0", 10, 0, 0, 0, kWhite, LAYER1},
        {K::TEXT, 121, 35, 0, 0, "72", 10, 0, 0, 0, kWhite, LAYER1},
        {K::TEXT, 72, 20, 0, 0, "36", 10, 0, 0, 0, kWhite, LAYER1},
        {K::FILL, 4, 2, 144, 57, "", 0, 0, 0, 0, kWhite, LAYER2},
        {K::LINE, 72, 107, 14, 27, "", 0, 0, 0, THICK, kGreen, LAYER2},
        {K::FILL, 4, 57, 144, 118, "", 0, 0, 0, 0, kWhite, LAYER2},
        {K::LINE, 72, 107, 102, 13, "", 0, 0, 0, NORMAL, kGreen, LAYER2},
        {K::LINE, 72, 107, 41, 13, "", 0, 0, 0, THICK, kGrey, LAYER2},
        {K::FILL, 4, 57, 144, 118, "", 0, 0, 0, 0, kWhite, LAYER2},
        {K::LINE, 72, 107, 72, 9, "", 0, 0, 0, THICK, kYellow, LAYER2},
        {K::FILL, 4, 57, 144, 118, "", 0, 0, 0, 0, kWhite, LAYER2},
        {K::TEXT, 72, 60, 0, 0, "MAP (Setpt=  5.00)", 12, 1, 0, 0, kWhite, LAYER1},
        {K::TEXT, 109, 97, 0, 0, "PSI", 14, 0, 1, 0, kWhite, LAYER1},
        {K::TEXT, 109, 69, 0, 0, "", 10, 0, 1, 0, kGreen, LAYER2},
        {K::TEXT, 6, 69, 0, 0, "", 10, 0, 1, 0, kGreen, LAYER2},
        {K::TEXT, 134, 55, 0, 0, "12.30", 10, 0, 0, 0, kGreen, LAYER2},
        {K::TEXT, 7, 55, 0, 0, "", 10, 0, 0, 0, kGreen, LAYER2},
        {K::TEXT, 92, 87, 0, 0, " 8.10", 24, 2, 0, 0, kYellow, LAYER2},
    };
    const std::vector<GaugeCall> &got = rec.Calls();
    // Fatal on purpose: the loop indexes want by the number of recorded calls and would read past
    // its end if a tile drew more.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i + 1));
        const GaugeCall &g = got[i];
        const Expect &w = want[i];
        EXPECT_EQ(g.kind, w.kind);
        EXPECT_EQ(g.element, none);
        EXPECT_EQ(g.x1, w.x1);
        EXPECT_EQ(g.y1, w.y1);
        EXPECT_EQ(g.layer, w.layer);
        // The switch goes by the expected kind, so a call of the wrong kind is also compared field
        // by field and the log shows how far it is off.
        switch (w.kind) {
        case K::IMAGE:
            // Pointers are compared, not picture contents: "face" stands for the gauge background
            // and any other name for the icon set above.
            EXPECT_EQ(g.image, std::string(w.text) == "face" ? static_cast<const void *>(&image_j3tYs)
                                                             : static_cast<const void *>(&image_Al_r6));
            EXPECT_EQ(g.opacity, 100u);
            EXPECT_EQ(g.alpha, static_cast<U32>(ALPHA_OVERWRITE));
            break;
        case K::LINE:
            EXPECT_EQ(g.x2, w.x2);
            EXPECT_EQ(g.y2, w.y2);
            EXPECT_EQ(g.thickness, w.thickness);
            EXPECT_EQ(g.style, static_cast<U32>(SOLID));
            EXPECT_EQ(g.colour, w.colour);
            EXPECT_EQ(g.opacity, 100u);
            break;
        case K::FILL:
            EXPECT_EQ(g.x2, w.x2);
            EXPECT_EQ(g.y2, w.y2);
            EXPECT_EQ(g.colour, w.colour);
            break;
        case K::TEXT:
            EXPECT_EQ(g.text, w.text);
            EXPECT_EQ(g.font, static_cast<U32>(FONT_INDEX_TTPLAIN));
            EXPECT_EQ(g.size, w.size);
            EXPECT_EQ(g.hAlign, w.hAlign);
            EXPECT_EQ(g.vAlign, w.vAlign);
            EXPECT_EQ(g.spacing, 0u);
            EXPECT_EQ(g.colour, w.colour);
            EXPECT_EQ(g.opacity, 100u);
            break;
        default:
            break;
        }
    }
}

TEST_F(QuadTiles, DisabledTileDrawsNothingAndKeepsItsMinimum)
{
    const QUAD_NEEDLE_T &t = Row("CAM1");
    // The value lies below the preset minimum of 1.5, so a tile that updated its state before
    // looking at the enabled flag would be caught by the check on 1.5.
    Set(t, -5, 40, 0, -3);
    State(t) = 1.5;
    Trigger_quad_CAM1_enabled = 0;
    t.trigger();
    EXPECT_TRUE(rec.Calls().empty());
    EXPECT_EQ(State(t), 1.5);
    Trigger_quad_CAM1_enabled = 1;
    // The same call with the flag back at 1 now draws and takes -3 as the new minimum, which
    // proves that the flag alone held both back.
    t.trigger();
    EXPECT_FALSE(rec.Calls().empty());
    EXPECT_EQ(State(t), -3.0);
}

// ---------------------------------------------------------------------------
// Scale texts: "%.*lf" with the decimals, cut after 10 characters; the
// middle is (M + m) x 0.5.
struct ScaleCase {
    // The inputs of one scale and its three printed texts. mid is calculated from the unrounded
    // ends, not from their texts.
    real_T m, M;
    uint8_T d;
    const char *min, *max, *mid;
};
// Halves that binary can hold exactly are rounded to the even digit by printf: 62.5 prints "62",
// 657.5 prints "658" and 0.625 prints "0.62". The cut comes after the formatting and doesn't
// round: -1234567.891 formats as "-1234567.89" and loses its last digit, giving "-1234567.8" and
// not "-1234567.9". With 255 decimals the formatted text is far longer than the space for it, so
// the length must be bounded while printing.
const ScaleCase kScales[] = {
    {-14.7, 40, 2, "-14.70", "40.00", "12.65"},      // manifold pressure, PSI
    {0, 375.79, 0, "0", "376", "188"},               // kPa
    {0, 3.75, 1, "0.0", "3.8", "1.9"},               // bar
    {-14.7, 60, 0, "-15", "60", "23"},               // exhaust, PSI
    {-14.7, 3.62, 2, "-14.70", "3.62", "-5.54"},     // inlet, PSI
    {0, 125, 0, "0", "125", "62"},                   // inlet, kPa: 62.5
    {0, 1.25, 2, "0.00", "1.25", "0.62"},            // inlet, bar: 0.625
    {315, 1000, 0, "315", "1000", "658"},            // exhaust gas, *C: 657.5
    {-30, 0, 0, "-30", "0", "-15"},                  // knock
    {0, 15, 2, "0.00", "15.00", "7.50"},             // launch
    {-1234567.891, 123456789.5, 2, "-1234567.8", "123456789.", "61111110.8"},
    {0, 1e300, 0, "0", "1000000000", "5000000000"},  // 301 digits each
    {1, 1, 255, "1.00000000", "1.00000000", "1.00000000"},
    {kNaN, kInf, 0, "nan", "inf", "nan"},
    {-kInf, kInf, 0, "-inf", "inf", "?nan"},  // a NaN made by the processor: x86-64 sets its sign, ARM does not
};

TEST_F(QuadTiles, ScaleTexts)
{
    const QUAD_NEEDLE_T &t = Row("MAP");
    for (const ScaleCase &c : kScales) {
        Set(t, c.m, c.M, c.d, 0.0);
        rec.Clear();
        t.trigger();
        const std::vector<GaugeCall> texts = rec.Texts();
        // The scale texts are the first three texts a tile draws: minimum, maximum, middle. The
        // check is fatal because the next lines index them.
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0].text, c.min) << c.m;
        EXPECT_EQ(texts[1].text, c.max) << c.M;
        if (std::string(c.mid) == "?nan")
            EXPECT_TRUE(texts[2].text == "nan" || texts[2].text == "-nan") << texts[2].text;
        else
            EXPECT_EQ(texts[2].text, c.mid) << c.m << " " << c.M;
    }
}

// ---------------------------------------------------------------------------
// Running minimum

TEST_F(QuadTiles, RunningMinimumFollowsTheLowestValueDrawn)
{
    const QUAD_NEEDLE_T &t = Row("KnockRtdCYL1");
    struct Step {
        // w is used twice, for the needle's tip and for the stored state, because the minimum is
        // updated before it is drawn: a new low shows in the same call that brings it.
        real_T v, w;  // value drawn, minimum shown and kept
    };
    // starts at 0.0; NaN and positive values leave it
    const Step steps[] = {{-5, -5}, {-12, -12}, {-3, -12}, {kNaN, -12}, {3, -12}, {-12.5, -12.5}};
    EXPECT_EQ(State(t), 0.0);
    for (const Step &s : steps) {
        Set(t, -30, 0, 0, s.v);
        rec.Clear();
        t.trigger();
        const Needles n = NeedlesOf(rec);
        S32 x, y;
        // The expected tip is calculated with the production functions here; their own results are
        // pinned to fixed numbers in the geometry tests.
        QuadNeedleTip(4, 2, QuadNeedlePosition(s.w, -30, 0), &x, &y);
        EXPECT_EQ(TipOf(n.minimum), (Tip{x, y})) << s.v;
        EXPECT_EQ(State(t), s.w) << s.v;
    }
    // -12 stands at (x0 + 80, y0 + 7)
    Set(t, -30, 0, 0, -3);
    // The loop above left the minimum at -12.5, so it is preset again. -12 on -30 to 0 gives 18 x
    // 72 / 30 + 4 = 47.2; with the origin (4, 2) the relative tip (80, 7) becomes (84, 9).
    State(t) = -12;
    // The comma expression clears, draws and then hands the recorder to NeedlesOf, in that order.
    EXPECT_EQ(TipOf(NeedlesOf((rec.Clear(), t.trigger(), rec)).minimum), (Tip{84, 9}));
}

TEST_F(QuadTiles, RunningMinimumOfAScaleAboveZeroRestsAtTheLeftStop)
{
    const QUAD_NEEDLE_T &t = Row("BatteryVolts");
    // All four values are above the starting state of 0.0, so none replaces it. On the scale 6 to
    // 20 that 0.0 lies at -6 x 72 / 14 + 4, about -26.9, and is held at the left stop.
    for (real_T v : {12.5, 6.0, 20.0, 14.0}) {
        Set(t, 6, 20, 0, v);
        rec.Clear();
        t.trigger();
        const Needles n = NeedlesOf(rec);
        EXPECT_EQ(TipOf(n.minimum), (Tip{9, 31}));
        EXPECT_EQ(TipOf(n.peak), (Tip{9, 31}));    // constant 0.0
        EXPECT_EQ(TipOf(n.target), (Tip{9, 31}));  // constant 0.0
        EXPECT_EQ(State(t), 0.0);
    }
}

TEST_F(QuadTiles, NaNStateTakesTheValue)
{
    const QUAD_NEEDLE_T &t = Row("SparkAdvance");
    Set(t, -25, 50, 2, 10);
    // A NaN in the state must not be kept: with a plain "value below state" test no later value
    // could replace it. This is the mirror of the NaN value above, which leaves the state alone.
    State(t) = kNaN;
    t.trigger();
    EXPECT_EQ(State(t), 10.0);
}

TEST_F(QuadTiles, OneTileInTwoSlotsSharesItsMinimum)
{
    const QUAD_NEEDLE_T &t = Row("TCSRetard");
    Set(t, -50, 0, 2, -20);
    // The minimum belongs to the tile and not to the slot, so drawing it twice works on one state
    // and both copies show -20.
    Slot(0, 0);
    t.trigger();
    Slot(160, 120);
    t.trigger();
    EXPECT_EQ(State(t), -20.0);
    const std::vector<GaugeCall> lines = rec.Lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7].x1 - lines[3].x1, 160);
    EXPECT_EQ(lines[7].y1 - lines[3].y1, 120);
    EXPECT_EQ(lines[7].x2 - lines[3].x2, 160);
}

// ---------------------------------------------------------------------------
// Wiring: every row reads its own members.

// Each row's members by name, as its tile is specified; "" is the constant
// 0.0, the empty literal or no icon.
struct Wiring {
    // Members are given as strings so that a failure can name them; Member looks them up in the
    // maps built from the member lists. Adding a tile takes a row here as well as one in the
    // production table.
    const char *name;
    int code;
    const char *value, *min, *max, *dec, *peak, *target, *state;
    // In the order in which the tile draws them after its three scale texts.
    const char *texts[7];  // title, unit, right label, left label, right peak, left peak, value
    const char *icon;
    // The knock rows draw the minimum with NORMAL thickness and the target with opacity 0. A
    // needle with opacity 0 is still a recorded line, so NeedlesOf finds four lines for these
    // tiles too.
    THICKNESS_T minimumThickness;
    U32 peakOpacity, targetOpacity;
};
// Sharing between rows is expected: both AFR tiles use FuelUnits, and MAP and WasteGatePressure
// take their target from ValueDouble_os. Many rows also use one text member for several positions.
// The codes run from 0 to 67 without 31, which makes 67 rows.
const Wiring kWiring[] = {
    {"AFR1", 0, "ValueDouble", "DisplayMin", "DisplayMax", "NumDec", "RPeakDouble", "TargetPeakDouble", "UnitDelay1_DSTATE_hx",
     {"vorlix_string_printf_m", "FuelUnits", "vorlix_string2_o", "vorlix_string2_o", "RPeakValue", "", "ValueString_f"}, "Icon_iy", THICK, 100, 100},
    {"AFR2", 1, "ValueDouble_p", "DisplayMin_h", "DisplayMax_n", "NumDec_a", "RPeakDouble_j", "TargetPeakDouble_b", "UnitDelay1_DSTATE_doy",
     {"vorlix_string_printf_f", "FuelUnits", "vorlix_string2_k", "vorlix_string2_k", "RPeakValue_n", "", "ValueString_g"}, "Icon_jt", THICK, 100, 100},
    {"BatteryVolts", 2, "ValueDouble_erq", "DisplayMin_ks", "DisplayMax_k4", "NumDec_al", "", "", "UnitDelay1_DSTATE_k3",
     {"g_BatteryVolts", "u_NONE", "vorlix_string2", "vorlix_string2", "", "LPeakValue_p", "ValueString_jk"}, "", THICK, 100, 100},
    {"BrakePressure", 3, "ValueDouble_l4", "DisplayMin_bc", "DisplayMax_ma", "NumDec_an", "RPeakDouble_bd", "", "UnitDelay1_DSTATE_ms",
     {"g_BrakePressure", "PressureUnits", "", "", "RPeakValue_a4", "", "ValueString_gi"}, "vorlix_hmi_image3_g", THICK, 100, 100},
    {"CAM1", 4, "ValueDouble_hp", "DisplayMin_ow", "DisplayMax_ou", "NumDec_cn", "RPeakDouble_po", "SetpointValueDouble_c", "UnitDelay1_DSTATE_gc",
     {"g_CAM1_Phase", "u_Degr", "vorlix_string1", "vorlix_string1", "RPeakValue_h3", "vorlix_string_n", "ValueString_le"}, "Icon_cg", THICK, 100, 100},
    {"CAM2", 5, "ValueDouble_j", "DisplayMin_go", "DisplayMax_ky", "NumDec_jd", "RPeakDouble_p", "SetpointValueDouble", "UnitDelay1_DSTATE_ku3",
     {"g_CAM2_Phase", "u_Degr", "vorlix_string_m3", "vorlix_string_m3", "RPeakValue_mk", "vorlix_string_m3", "ValueString_ou"}, "Icon_f", THICK, 100, 100},
    {"SlipPercent", 6, "ValueDouble_dd", "DisplayMin_p4k", "DisplayMax_np", "NumDec_cp", "", "", "UnitDelay1_DSTATE_pv",
     {"g_SLIP", "u_PCT", "", "", "", "", "ValueString_dh"}, "Icon_ll", THICK, 100, 100},
    {"CoolantPressure", 7, "ValueDouble_o", "DisplayMin_e", "DisplayMax_c", "NumDec_c4", "RPeakDouble_ji", "", "UnitDelay1_DSTATE_cv",
     {"g_CoolantPressure", "PressureUnits", "vorlix_string_oy", "vorlix_string_oy", "RPeakValue_f", "vorlix_string_oy", "ValueString_c"}, "vorlix_hmi_image3_mk", THICK, 100, 100},
    {"ECT", 8, "ValueDouble_f", "DisplayMin_c", "DisplayMax_ch", "NumDec_k", "RPeakDouble_i", "", "UnitDelay1_DSTATE_ol",
     {"w_COOLANTTEMP", "TempUnits", "vorlix_string_o4", "vorlix_string_o4", "RPeakValue_g", "vorlix_string_o4", "ValueString_l"}, "Icon_et", THICK, 100, 100},
    {"DiffWheelSpeed", 9, "ValueDouble_gz", "DisplayMin_po", "DisplayMax_bu", "NumDec_gs", "RPeakDouble_bw", "", "UnitDelay1_DSTATE_c4",
     {"g_DIFF", "u_PCT", "vorlix_string_ib", "vorlix_string_ib", "RPeakValue_ck", "vorlix_string_ib", "ValueString_p5"}, "Icon_mr", THICK, 100, 100},
    {"DrivenWheelSpeed", 10, "ValueDouble_l", "DisplayMin_k", "DisplayMax_j", "NumDec_p", "RPeakDouble_d", "", "UnitDelay1_DSTATE_lk",
     {"g_DRIVEN", "SpeedUnits", "", "", "RPeakValue_mj", "", "ValueString_d"}, "Icon_cy", THICK, 100, 100},
    {"DriveShaftRPM", 11, "ValueDouble_gc", "DisplayMin_k3", "DisplayMax_pv", "NumDec_md", "RPeakDouble_an", "DriveShaftRPMAllowed", "UnitDelay1_DSTATE_mjv",
     {"g_DriveShaftRPM", "u_RPM", "", "", "RPeakValue_l4", "", "ValueString_bn"}, "vorlix_hmi_image3_p", THICK, 100, 100},
    {"EGT", 12, "ValueDouble_k", "DisplayMin_a", "DisplayMax_ns", "NumDec_b", "RPeakDouble_g", "", "UnitDelay1_DSTATE_ft",
     {"w_EGT", "TempUnits", "vorlix_string_d4", "vorlix_string_d4", "RPeakValue_d", "vorlix_string_d4", "ValueString_h"}, "Icon_lt", THICK, 100, 100},
    {"EGT2", 13, "ValueDouble_e", "DisplayMin_n", "DisplayMax_d", "NumDec_f", "RPeakDouble_b", "", "UnitDelay1_DSTATE_aj5",
     {"w_EGT2", "TempUnits", "vorlix_string_eq", "vorlix_string_eq", "RPeakValue_i", "vorlix_string_eq", "ValueString_p"}, "Icon_j", THICK, 100, 100},
    {"EGT3", 14, "ValueDouble_c", "DisplayMin_p", "DisplayMax_i", "NumDec_d", "RPeakDouble_gi", "", "UnitDelay1_DSTATE_or",
     {"w_EGT3", "TempUnits", "vorlix_string_m", "vorlix_string_m", "RPeakValue_j", "vorlix_string_m", "ValueString_gd"}, "Icon_c", THICK, 100, 100},
    {"EGT4", 15, "ValueDouble_el", "DisplayMin_j", "DisplayMax_l", "NumDec_i", "RPeakDouble_gc", "", "UnitDelay1_DSTATE_fq",
     {"w_EGT4", "TempUnits", "vorlix_string_if", "vorlix_string_if", "RPeakValue_b", "vorlix_string_if", "ValueString_fh"}, "Icon_a", THICK, 100, 100},
    {"EGT5", 16, "ValueDouble_n", "DisplayMin_g", "DisplayMax_b", "NumDec_j", "RPeakDouble_l", "", "UnitDelay1_DSTATE_im",
     {"w_EGT5", "TempUnits", "vorlix_string_e", "vorlix_string_e", "RPeakValue_k", "vorlix_string_e", "ValueString_dv"}, "Icon_ev", THICK, 100, 100},
    {"EGT6", 17, "ValueDouble_i", "DisplayMin_jw", "DisplayMax_k", "NumDec_g", "RPeakDouble_jb", "", "UnitDelay1_DSTATE_dec",
     {"w_EGT6", "TempUnits", "vorlix_string_b", "vorlix_string_b", "RPeakValue_kq", "vorlix_string_b", "ValueString_l0"}, "Icon_nt", THICK, 100, 100},
    {"EGT7", 18, "ValueDouble_eq", "DisplayMin_kb", "DisplayMax_dx", "NumDec_br", "RPeakDouble_j4", "", "UnitDelay1_DSTATE_hu",
     {"w_EGT7", "TempUnits", "vorlix_string_ko", "vorlix_string_ko", "RPeakValue_e", "vorlix_string_ko", "ValueString_i"}, "Icon_o", THICK, 100, 100},
    {"EGT8", 19, "ValueDouble_ps", "DisplayMin_g0", "DisplayMax_kr", "NumDec_ai", "RPeakDouble_dk", "", "UnitDelay1_DSTATE_jc",
     {"w_EGT8", "TempUnits", "vorlix_string_i", "vorlix_string_i", "RPeakValue_l", "vorlix_string_i", "ValueString_i2"}, "Icon_i", THICK, 100, 100},
    {"EngineBay_Temp", 20, "ValueDouble_g", "DisplayMin_gc", "DisplayMax_c5", "NumDec_o", "RPeakDouble_e", "", "UnitDelay1_DSTATE_kj",
     {"w_EngineBayTemp", "TempUnits", "vorlix_string2_i", "vorlix_string2_i", "RPeakValue_c", "vorlix_string2_i", "ValueString_pf"}, "Icon_g", THICK, 100, 100},
    {"EngineHP", 21, "ValueDouble_b", "DisplayMin_fq", "DisplayMax_hq", "NumDec_ni", "RPeakDouble_gz", "", "UnitDelay1_DSTATE_p2",
     {"g_Horsepower", "u_HP", "vorlix_string_p", "vorlix_string_p", "RPeakValue_kr", "vorlix_string_p", "ValueString_jos"}, "Icon_n", THICK, 100, 100},
    {"EngineTQ", 22, "ValueDouble_of", "DisplayMin_as", "DisplayMax_gj", "NumDec_iv", "RPeakDouble_np", "", "UnitDelay1_DSTATE_oy",
     {"g_Torque", "u_FtLbs", "vorlix_string_c", "vorlix_string_c", "RPeakValue_bf", "vorlix_string_c", "ValueString_l5"}, "Icon_k", THICK, 100, 100},
    {"Ethanol", 23, "ValueDouble_ne", "DisplayMin_az", "DisplayMax_hd", "NumDec_fq", "", "", "UnitDelay1_DSTATE_gk",
     {"g_Ethanol", "u_PCT", "vorlix_string_cb", "vorlix_string_cb", "vorlix_string_cb", "vorlix_string_cb", "ValueString_iz"}, "Icon_l", THICK, 100, 100},
    {"ExhaustPressure1", 24, "ValueDouble_g5", "DisplayMin_o", "DisplayMax_eu", "NumDec_e", "RPeakDouble_gx", "", "UnitDelay1_DSTATE_ir",
     {"g_ExhaustPressure", "PressureUnits", "vorlix_string2_eb", "vorlix_string2_eb", "RPeakValue_bh", "vorlix_string2_eb", "ValueString_ol"}, "vorlix_hmi_image3_n", THICK, 100, 100},
    {"ExhaustPressure2", 25, "ValueDouble_oo", "DisplayMin_c3", "DisplayMax_p", "NumDec_bt", "RPeakDouble_a", "", "UnitDelay1_DSTATE_li",
     {"g_Exhaust_BP2", "PressureUnits", "vorlix_string2_n", "vorlix_string2_n", "RPeakValue_i3", "vorlix_string2_n", "ValueString_m"}, "vorlix_hmi_image3_pg", THICK, 100, 100},
    {"ETC_Request", 26, "ValueDouble_en", "DisplayMin_j3", "DisplayMax_i5", "NumDec_mp", "", "", "UnitDelay1_DSTATE_ho",
     {"g_ETCRequest", "u_PCT", "vorlix_string_k", "vorlix_string_k", "vorlix_string_k", "vorlix_string_k", "ValueString_em"}, "Icon_e", THICK, 100, 100},
    {"FuelEconomy", 27, "ValueDouble_lan", "DisplayMin_kq", "DisplayMax_nfn", "NumDec_ez", "", "", "UnitDelay1_DSTATE_nab",
     {"g_Fuel_Economy", "u_MPG", "vorlix_string_g", "vorlix_string_g", "vorlix_string_g", "vorlix_string_g", "ValueString_d13"}, "Icon_nz", THICK, 100, 100},
    {"FuelPressure", 28, "ValueDouble_i1", "DisplayMin_jo", "DisplayMax_e3", "NumDec_fu", "", "", "UnitDelay1_DSTATE_is",
     {"g_FuelPressure", "PressureUnits", "vorlix_string_ns", "vorlix_string_ns", "vorlix_string_ns", "vorlix_string_ns", "ValueString_n"}, "vorlix_hmi_image3_jx", THICK, 100, 100},
    {"Fuel_Level", 29, "ValueDouble_a4", "DisplayMin_bn", "DisplayMax_a5", "NumDec_cu", "", "", "UnitDelay1_DSTATE_gat",
     {"g_FuelLevel", "u_PCT", "vorlix_string_ce", "vorlix_string_ce", "vorlix_string_ce", "vorlix_string_ce", "ValueString_jsq"}, "Icon_d", THICK, 100, 100},
    {"FuelPressure2", 30, "ValueDouble_o1", "DisplayMin_j0", "DisplayMax_m", "NumDec_i4", "", "", "UnitDelay1_DSTATE_eio",
     {"g_FuelPressure2", "PressureUnits", "vorlix_string_kq", "vorlix_string_kq", "vorlix_string_kq", "vorlix_string_kq", "ValueString_og"}, "vorlix_hmi_image3_jf", THICK, 100, 100},
    {"IAT", 32, "ValueDouble_pg", "DisplayMin_hg", "DisplayMax_e", "NumDec_c", "RPeakDouble_f", "", "UnitDelay1_DSTATE_j1",
     {"w_IAT", "TempUnits", "vorlix_string2_o0", "vorlix_string2_o0", "RPeakValue_m", "vorlix_string2_o0", "ValueString_o"}, "Icon_mb", THICK, 100, 100},
    {"Inlet_Pressure", 33, "ValueDouble_pz", "DisplayMin_p5", "DisplayMax_kh", "NumDec_br4", "RPeakDouble_in", "", "UnitDelay1_DSTATE_dks",
     {"w_InletPressure", "PressureUnits", "vorlix_string2_l", "vorlix_string2_l", "RPeakValue_ka", "vorlix_string2_l", "ValueString_ls"}, "vorlix_hmi_image3_f", THICK, 100, 100},
    {"InjDuty", 34, "ValueDouble_oa", "DisplayMin_ia", "DisplayMax_l3", "NumDec_hb", "RPeakDouble_m4", "", "UnitDelay1_DSTATE_iu",
     {"g_INJDUTY", "u_PCT", "vorlix_string_kw", "vorlix_string_kw", "RPeakValue_oy", "vorlix_string_kw", "ValueString_js"}, "Icon_cs", THICK, 100, 100},
    {"KnockRtdCYL1", 35, "ValueDouble_l0", "DisplayMin_l2", "DisplayMax_au", "NumDec_np", "", "", "UnitDelay1_DSTATE_hd",
     {"g_KNKCYL1", "u_Degr", "vorlix_string2_ja", "vorlix_string2_ja", "", "LPeakValue_l", "ValueString_pb"}, "vorlix_hmi_image3_jd", NORMAL, 0, 0},
    {"KnockRtdCYL2", 36, "ValueDouble_m", "DisplayMin_ex", "DisplayMax_af", "NumDec_jq", "", "", "UnitDelay1_DSTATE_los",
     {"g_KNKCYL2", "u_Degr", "vorlix_string2_mz", "vorlix_string2_mz", "", "LPeakValue_o", "ValueString_bv"}, "vorlix_hmi_image3_d3", NORMAL, 0, 0},
    {"KnockRtdCYL3", 37, "ValueDouble_n2", "DisplayMin_ba", "DisplayMax_ey", "NumDec_m4", "", "", "UnitDelay1_DSTATE_iu2",
     {"g_KNKCYL3", "u_Degr", "vorlix_string2_m", "vorlix_string2_m", "", "LPeakValue_g", "ValueString_o1"}, "vorlix_hmi_image3_l", NORMAL, 0, 0},
    {"KnockRtdCYL4", 38, "ValueDouble_kz", "DisplayMin_nd", "DisplayMax_am", "NumDec_ph", "", "", "UnitDelay1_DSTATE_pk",
     {"g_KNKCYL4", "u_Degr", "vorlix_string2_d", "vorlix_string2_d", "", "LPeakValue_i", "ValueString_d1"}, "vorlix_hmi_image3_d", NORMAL, 0, 0},
    {"KnockRtdCYL5", 39, "ValueDouble_ik", "DisplayMin_g2", "DisplayMax_iit", "NumDec_p4", "", "", "UnitDelay1_DSTATE_ek",
     {"g_KNKCYL5", "u_Degr", "vorlix_string2_j", "vorlix_string2_j", "", "LPeakValue_j", "ValueString_mw"}, "vorlix_hmi_image3_jc", NORMAL, 100, 0},
    {"KnockRtdCYL6", 40, "ValueDouble_fg", "DisplayMin_kv", "DisplayMax_on", "NumDec_au", "", "", "UnitDelay1_DSTATE_on",
     {"g_KNKCYL6", "u_Degr", "", "", "", "LPeakValue_h", "ValueString_nl"}, "vorlix_hmi_image3_b", NORMAL, 0, 0},
    {"KnockRtdCYL7", 41, "ValueDouble_k4", "DisplayMin_n4", "DisplayMax_fp", "NumDec_lh", "", "", "UnitDelay1_DSTATE_ls",
     {"g_KNKCYL7", "u_Degr", "", "", "", "LPeakValue_a", "ValueString_b1"}, "vorlix_hmi_image3_j", NORMAL, 0, 0},
    {"KnockRtdCYL8", 42, "ValueDouble_cg", "DisplayMin_ix", "DisplayMax_nu", "NumDec_ml", "", "", "UnitDelay1_DSTATE_jd",
     {"g_KNKCYL8", "u_Degr", "", "", "", "LPeakValue", "ValueString_lh"}, "vorlix_hmi_image3_g4", NORMAL, 0, 0},
    {"LaunchTime", 43, "ValueDouble_kd", "DisplayMin_lp", "DisplayMax_po", "NumDec_pi", "RPeakDouble_b5", "", "UnitDelay1_DSTATE_be",
     {"g_LaunchTimer", "u_NONE", "", "", "RPeakValue_i1", "", "ValueString_nr"}, "Icon_m", THICK, 100, 100},
    {"MAP", 44, "ValueDouble_le", "DisplayMin_cj", "DisplayMax_h", "NumDec_p3", "RPeakDouble_gcr", "ValueDouble_os", "UnitDelay1_DSTATE_mja",
     {"vorlix_string_printf_j", "PressureUnits", "", "", "RPeakValue_a", "", "ValueString_di"}, "vorlix_hmi_image3_gl", THICK, 100, 100},
    {"MassAir", 45, "ValueDouble_is", "DisplayMin_cq", "DisplayMax_ka2", "NumDec_jy", "RPeakDouble_hv", "", "UnitDelay1_DSTATE_ig",
     {"g_MassAir", "u_Gs", "", "", "RPeakValue_a1", "", "ValueString_fd"}, "vorlix_hmi_image3", THICK, 100, 100},
    {"Manifold_Surface_Temp", 46, "ValueDouble_k0", "DisplayMin_f", "DisplayMax_ea", "NumDec_cd", "RPeakDouble_ij", "", "UnitDelay1_DSTATE_fg",
     {"w_ManifoldSurfaceTemp", "TempUnits", "", "", "RPeakValue_h", "", "ValueString_f3"}, "Icon_p", THICK, 100, 100},
    {"NonDrivenWheelSpeed", 47, "ValueDouble_nm", "DisplayMin_es", "DisplayMax_dv", "NumDec_g1", "RPeakDouble_n3", "", "UnitDelay1_DSTATE_pl",
     {"g_NONDRIVEN", "SpeedUnits", "", "", "RPeakValue_o", "", "ValueString_a"}, "Icon_iyo", THICK, 100, 100},
    {"NitrousPressure1", 48, "ValueDouble_d", "DisplayMin_i", "DisplayMax_nf", "NumDec_bh", "RPeakDouble_e3", "", "UnitDelay1_DSTATE_hn",
     {"g_NitrousPressure1", "PressureUnits", "", "", "RPeakValue_jg", "", "ValueString_b"}, "Icon_fe", THICK, 100, 100},
    {"NitrousPressure2", 49, "ValueDouble_la", "DisplayMin_ko", "DisplayMax_di", "NumDec_ij", "RPeakDouble_ed", "", "UnitDelay1_DSTATE_ab2",
     {"g_NitrousPressure2", "PressureUnits", "", "", "RPeakValue_dy", "", "ValueString_or"}, "Icon_l3", THICK, 100, 100},
    {"NitrousPressure3", 50, "ValueDouble_h", "DisplayMin_hy", "DisplayMax_o", "NumDec_cw", "RPeakDouble_n", "", "UnitDelay1_DSTATE_ml",
     {"g_NitrousPressure3", "PressureUnits", "", "", "RPeakValue_p", "", "ValueString_li"}, "Icon_kq", THICK, 100, 100},
    {"NitrousPressure4", 51, "ValueDouble_es", "DisplayMin_eb", "DisplayMax_dn", "NumDec_h", "RPeakDouble_el", "", "UnitDelay1_DSTATE_dbn",
     {"g_NitrousPressure4", "PressureUnits", "", "", "RPeakValue_ch", "", "ValueString_ib"}, "Icon_g5", THICK, 100, 100},
    {"EngOilTemp", 52, "ValueDouble_ld", "DisplayMin_b", "DisplayMax_li", "NumDec_gc", "RPeakDouble_gf", "", "UnitDelay1_DSTATE_jp0",
     {"w_OIL", "TempUnits", "vorlix_string_m5", "vorlix_string_m5", "RPeakValue_fb", "vorlix_string_m5", "ValueString_lsk"}, "Icon_oa", THICK, 100, 100},
    {"OilPressure", 53, "ValueDouble_lu", "DisplayMin_m", "DisplayMax_k1", "NumDec_fl", "RPeakDouble_ej", "", "UnitDelay1_DSTATE_bpx",
     {"g_OilPressure", "PressureUnits", "", "", "RPeakValue_eg", "", "ValueString_ch"}, "vorlix_hmi_image3_a", THICK, 100, 100},
    {"PressureRatio", 54, "ValueDouble_cc", "DisplayMin_pk", "DisplayMax_ee", "NumDec_f1", "", "", "UnitDelay1_DSTATE_jct",
     {"g_PRESSRATIO", "u_NONE", "", "", "", "", "ValueString_gc"}, "vorlix_hmi_image3_c", THICK, 100, 100},
    {"RPM", 55, "ValueDouble_km", "DisplayMin_h2", "DisplayMax_lf", "NumDec_lo", "RPeakDouble_mz", "Current_RPM_Limit", "UnitDelay1_DSTATE_fs",
     {"u_NONE", "u_RPM", "", "", "RPeakValue_im", "", "ValueString_do"}, "vorlix_hmi_image3_mz", THICK, 100, 100},
    {"SparkAdvance", 56, "ValueDouble_bs", "DisplayMin_ea", "DisplayMax_ldc", "NumDec_eo", "", "", "UnitDelay1_DSTATE_ly",
     {"g_SPARKADV", "u_BTDC", "", "", "", "", "ValueString_l0e"}, "Icon_ou", THICK, 100, 100},
    {"TCSRetard", 57, "ValueDouble_me", "DisplayMin_p4g", "DisplayMax_a4", "NumDec_ana", "", "", "UnitDelay1_DSTATE_eb",
     {"g_TCSRetard", "u_BTDC", "", "", "", "", "ValueString_e"}, "Icon_np", THICK, 100, 100},
    {"TPS", 58, "ValueDouble_ph", "DisplayMin_h5", "DisplayMax_fd", "NumDec_lt", "", "", "UnitDelay1_DSTATE_fl",
     {"g_TPS", "u_PCT", "", "", "", "", "ValueString_bw"}, "Icon_ie", THICK, 100, 100},
    {"TransOilPressure", 59, "ValueDouble_a", "DisplayMin_ac", "DisplayMax_oh", "NumDec_at", "RPeakDouble_c", "", "UnitDelay1_DSTATE_h5",
     {"g_TransOilPressure", "PressureUnits", "", "", "RPeakValue_nr", "", "ValueString_ps"}, "vorlix_hmi_image3_h", THICK, 100, 100},
    {"TransOilTemp", 60, "ValueDouble_ck", "DisplayMin_jy", "DisplayMax_o2", "NumDec_hw", "RPeakDouble_o", "", "UnitDelay1_DSTATE_pgq",
     {"w_TRANS", "TempUnits", "", "", "RPeakValue_ke", "", "ValueString_pc"}, "Icon_nc", THICK, 100, 100},
    {"Turbo1", 61, "ValueDouble_fs", "DisplayMin_kk", "DisplayMax_cv", "NumDec_alg", "", "", "UnitDelay1_DSTATE_oc",
     {"g_TURBO1", "u_RPM", "", "", "", "", "ValueString_m5"}, "Icon_le", THICK, 100, 100},
    {"Turbo2", 62, "ValueDouble_cy", "DisplayMin_k5", "DisplayMax_ov", "NumDec_ha", "", "", "UnitDelay1_DSTATE_bi",
     {"g_TURBO2", "u_RPM", "", "", "", "", "ValueString_f1"}, "Icon_ij", THICK, 100, 100},
    {"WasteGatePressure", 63, "ValueDouble_gt", "DisplayMin_ol", "DisplayMax_hs", "NumDec_jw", "RPeakDouble_it", "ValueDouble_os", "UnitDelay1_DSTATE_myg",
     {"vorlix_string_printf", "PressureUnits", "", "", "RPeakValue_fa", "", "ValueString_p0"}, "vorlix_hmi_image3_e", THICK, 100, 100},
    {"X_Axis_G", 64, "ValueDouble_ej", "DisplayMin_pb", "DisplayMax_ag", "NumDec_ly", "RPeakDouble_g1", "", "UnitDelay1_DSTATE_ea",
     {"g_LATERAL_G", "u_Gs", "g_Right_Max", "g_Left_Max", "RPeakValue_e3", "LPeakValue_m", "ValueString_ac"}, "vorlix_hmi_image3_dl", THICK, 100, 100},
    {"Y_Axis_G", 65, "ValueDouble_o0", "DisplayMin_d", "DisplayMax_mx", "NumDec_auv", "RPeakDouble_a4", "", "UnitDelay1_DSTATE_meq",
     {"g_ACCEL_G", "u_Gs", "g_Accel_Max", "g_Decel_Max", "RPeakValue_g4", "LPeakValue_e", "ValueString_mv"}, "vorlix_hmi_image3_m", THICK, 100, 100},
    {"X_Axis_Degrees", 66, "ValueDouble_gb", "DisplayMin_dc", "DisplayMax_ja", "NumDec_ho", "RPeakDouble_m", "", "UnitDelay1_DSTATE_dm",
     {"g_Side_Tilt_Degrees", "u_Degr", "g_RightTilt_Max", "g_LeftTilt_Max", "RPeakValue_bx", "LPeakValue_k", "ValueString_jbm"}, "vorlix_hmi_image3_pv", THICK, 100, 100},
    {"Y_Axis_Degrees", 67, "ValueDouble_m5", "DisplayMin_hn", "DisplayMax_kn", "NumDec_h4", "RPeakDouble_lt", "", "UnitDelay1_DSTATE_px",
     {"g_Front_Lift_Degrees", "u_Degr", "g_Lift_Max", "g_Lift_Min", "RPeakValue_kem", "LPeakValue_f", "ValueString_jd"}, "vorlix_hmi_image3_gg", THICK, 100, 100},
};

// Applied by the member lists to each name, this gives one map entry of the name as text and the
// member's address. The trailing comma lets the entries follow each other inside the braces.
#define GAUGES_TEST_MEMBER(name) {#name, &Torvyn_Kolvar_V5z_B.name},
#define GAUGES_TEST_STATE(name) {#name, &Torvyn_Kolvar_V5z_DWork.name},

// Returns null after recording a failure for an unknown name. The callers dereference the result
// at once, so each non-empty name in kWiring has to be in the list of its type.
template <typename T>
T *Member(const std::map<std::string, T *> &members, const char *name)
{
    auto it = members.find(name);
    EXPECT_NE(it, members.end()) << name;
    return it == members.end() ? nullptr : it->second;
}

TEST_F(QuadTiles, EveryRowReadsItsOwnMembers)
{
    // One map per member type, because the addresses have different types. The maps cover the
    // listed members of the structures and not just those of the row under test, which lets the
    // loop below clear them all.
    const std::map<std::string, real_T *> reals = {TORVYN_B_REAL_MEMBERS(GAUGES_TEST_MEMBER)};
    const std::map<std::string, uint8_T *> bytes = {TORVYN_B_UINT8_MEMBERS(GAUGES_TEST_MEMBER)};
    const std::map<std::string, string *> texts = {TORVYN_B_STRING_MEMBERS(GAUGES_TEST_MEMBER)};
    const std::map<std::string, image *> images = {TORVYN_B_IMAGE_MEMBERS(GAUGES_TEST_MEMBER)};
    const std::map<std::string, real_T *> states = {TORVYN_DW_REAL_MEMBERS(GAUGES_TEST_STATE)};

    // every text member shows its own name, every icon member is an image of its own
    std::vector<std::unique_ptr<Text>> buffers;
    for (const auto &[name, member] : texts) {
        // Held through unique_ptr because a Text can't be copied or moved and its address must
        // survive the growth of the vector. Showing the member's name as the text makes a miswired
        // text report which member was read.
        buffers.push_back(std::make_unique<Text>(40, name.c_str()));
        *member = &buffers.back()->s;
    }
    // One byte per icon is enough, as only the addresses matter here. The vector has its final
    // size from the start, since growing it would move the bytes and invalidate the stored
    // pointers.
    std::vector<char> icons(images.size());
    std::map<const void *, std::string> iconNames;
    size_t k = 0;
    for (const auto &[name, member] : images) {
        *member = &icons[k++];
        iconNames[*member] = name;
    }

    // Together with the lookup by name below this guards against a tile that was added to the
    // table but not to kWiring.
    ASSERT_EQ(std::size(kWiring), QUAD_NEEDLE_TILES);
    for (const Wiring &w : kWiring) {
        SCOPED_TRACE(w.name);
        // Each row starts from zeros in all listed members. A tile that reads a neighbour's member
        // then gets 0.0 instead of the value planted for it, and its needle stands in another
        // place.
        for (const auto &[name, member] : reals)
            *member = 0.0;
        for (const auto &[name, member] : bytes)
            *member = 0;
        for (const auto &[name, member] : states)
            *member = 0.0;
        // m -10, M 10, 1 decimal: a = 3.6 x (q + 10) + 4
        *Member(reals, w.min) = -10.0;
        *Member(reals, w.max) = 10.0;
        *Member(bytes, w.dec) = 1;
        *Member(reals, w.value) = 5.0;
        // The planted values all differ, so swapped members are noticed as well: 5 stands at a =
        // 58, -5 at 22, 8 at 68.8 and -7 at 14.8.
        if (*w.peak)
            *Member(reals, w.peak) = -5.0;
        if (*w.target)
            *Member(reals, w.target) = 8.0;
        *Member(states, w.state) = -7.0;

        // The tile is found by name and its code is checked separately, so a renumbered row is
        // reported as such.
        const QUAD_NEEDLE_T &t = Row(w.name);
        EXPECT_EQ(t.code, w.code);
        rec.Clear();
        t.trigger();

        // Turns a value into its expected tip on the fixed scale -10 to 10 at the origin (4, 2).
        auto tip = [](real_T q) {
            Tip p;
            QuadNeedleTip(4, 2, QuadNeedlePosition(q, -10.0, 10.0), &p.x, &p.y);
            return p;
        };
        const Needles n = NeedlesOf(rec);
        EXPECT_EQ(TipOf(n.value), tip(5.0));
        EXPECT_EQ(n.value.colour, kYellow);
        // -7 lies below the value 5, so the draw has to leave the state alone; the check after the
        // needles confirms it.
        EXPECT_EQ(TipOf(n.minimum), tip(-7.0));
        EXPECT_EQ(n.minimum.thickness, static_cast<U32>(w.minimumThickness));
        // A row without a peak or target member draws that needle at the constant 0.0, which is
        // straight up on this symmetric scale.
        EXPECT_EQ(TipOf(n.peak), tip(*w.peak ? -5.0 : 0.0));
        EXPECT_EQ(n.peak.opacity, w.peakOpacity);
        EXPECT_EQ(TipOf(n.target), tip(*w.target ? 8.0 : 0.0));
        EXPECT_EQ(n.target.opacity, w.targetOpacity);
        EXPECT_EQ(*Member(states, w.state), -7.0);

        const std::vector<GaugeCall> drawn = rec.Texts();
        // Three scale texts and the seven of the row; fatal because the reads below go up to index
        // 9.
        ASSERT_EQ(drawn.size(), 10u);
        // These three texts prove the scale's wiring: minimum and maximum by their numbers, and
        // the decimals by the one digit after the point, which a zeroed member would not print.
        EXPECT_EQ(drawn[0].text, "-10.0");
        EXPECT_EQ(drawn[1].text, "10.0");
        EXPECT_EQ(drawn[2].text, "0.0");
        // All text members hold their own names at this point, so an expected "" can come only
        // from a literal: a tile that read a listed member instead would show its name.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(drawn[3 + i].text, w.texts[i]) << "text " << i;

        const std::vector<GaugeCall> pictures = rec.Of(GaugeCall::IMAGE);
        // The icon call is made even for a row without an icon, then with a null image, so the
        // count is two for every row.
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_EQ(pictures[0].image, static_cast<const void *>(&image_j3tYs));
        // An address that belongs to none of the icon members makes operator[] add an empty name,
        // which then differs from the expected one.
        if (*w.icon)
            EXPECT_EQ(iconNames[pictures[1].image], w.icon);
        else
            EXPECT_EQ(pictures[1].image, nullptr);
    }
    // The block outputs still point at the texts and icons of this test, which are destroyed when
    // it returns, so the structure is reset while they exist.
    Torvyn_Kolvar_V5z_ResetB();
}

// The list that initialize stores: the 69 quad codes, each to its trigger.
TEST_F(QuadTiles, InitializeStoresEveryQuadTrigger)
{
    const trigger_ref *byCode = kGaugesQuadTriggers;
    const B_T &b = Torvyn_Kolvar_V5z_B;
    // The list macro is expanded once with this helper to gather the stored references in list
    // order. The comparison uses the position as the code, so the list must stay in the order of
    // the codes.
    const trigger_ref stored[] = {
#define GAUGES_TEST_REF(member, fn) b.member,
        TORVYN_QUAD_TRIGGERS(GAUGES_TEST_REF)
#undef GAUGES_TEST_REF
    };
    ASSERT_EQ(std::size(stored), size_t{TORVYN_QUAD_GAUGES});
    for (unsigned code = 0; code < TORVYN_QUAD_GAUGES; ++code)
        EXPECT_EQ(stored[code], byCode[code]) << "code " << code;
    // Closes the circle: the code in a needle row has to lead to the trigger of that same row and
    // not merely to some valid one.
    for (const QUAD_NEEDLE_T &t : kQuadNeedleTiles)
        EXPECT_EQ(byCode[t.code], t.trigger) << t.name;

    // every flag set
#define GAUGES_TEST_FLAG(member, fn) EXPECT_EQ(fn##_enabled, 1) << #fn;
    // The same list expanded again, this time pasting _enabled onto each trigger's name to reach
    // its flag. SetUp has run by now, so the flags hold what it set.
    TORVYN_QUAD_TRIGGERS(GAUGES_TEST_FLAG)
#undef GAUGES_TEST_FLAG
}

// ---------------------------------------------------------------------------
// Text tiles

class TextTiles : public QuadTiles {
  protected:
    // Two different ids, so a tile that drew with the other one's element would be noticed.
    static constexpr U32 kGearElement = 10501, kInfoElement = 10502;
    void SetUp() override
    {
        // The base must run first: it resets the structure that the two lines below write to, and
        // the ids would be lost the other way round.
        QuadTiles::SetUp();
        Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_gp = kGearElement;
        Torvyn_Kolvar_V5z_DWork.display_element_DWORK1_e = kInfoElement;
    }
};

TEST_F(TextTiles, GearTileInSlotsOneAndFour)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    // " 3" keeps its leading blank. The texts are drawn as they come and are not trimmed.
    Text caption(16, "CALCULATED GEAR"), gear(11, " 3");
    b.g_CALCULATEDGEAR = &caption.s;
    b.ValueString_dm = &gear.s;
    b.Icon = &image_UQpk2;
    const uint16_T corners[2][2] = {{0, 0}, {160, 120}};
    for (const auto &c : corners) {
        // Clearing on each pass keeps the call count at four for every slot.
        rec.Clear();
        Slot(c[0], c[1]);
        Trigger_quad_Gear();
        const S32 x = c[0], y = c[1];
        const std::vector<GaugeCall> &calls = rec.Calls();
        ASSERT_EQ(calls.size(), 4u);
        // The erase has to come first, because all four calls go to LAYER2 and a later erase would
        // remove the texts and the icon.
        EXPECT_EQ(calls[0].kind, GaugeCall::ERASE);
        EXPECT_EQ(calls[0].colour, 0xFFFF);
        EXPECT_EQ(calls[0].layer, static_cast<U32>(LAYER2));
        EXPECT_EQ(calls[1].text, "CALCULATED GEAR");
        // x + 80 is the middle of a slot 160 wide, and the text is centred on it. In the slot at
        // (160, 120) the caption is at (240, 125), the digit at (210, 127) and the icon at (260,
        // 188).
        EXPECT_EQ((Tip{calls[1].x1, calls[1].y1}), (Tip{x + 80, y + 5}));
        EXPECT_EQ(calls[1].size, 12u);
        // 0xFFFE is one step of blue below the 0xFFFF of the erase, so the text never has the very
        // colour the layer is erased with.
        EXPECT_EQ(calls[1].colour, 0xFFFE);
        EXPECT_EQ(calls[2].text, " 3");
        EXPECT_EQ((Tip{calls[2].x1, calls[2].y1}), (Tip{x + 50, y + 7}));
        EXPECT_EQ(calls[2].size, 110u);
        EXPECT_EQ(calls[2].colour, kYellow);
        for (int i : {1, 2}) {
            EXPECT_EQ(calls[i].hAlign, static_cast<U32>(HORIZONTAL_ALIGNMENT_CENTRE));
            EXPECT_EQ(calls[i].vAlign, static_cast<U32>(VERTICAL_ALIGNMENT_TOP));
            EXPECT_EQ(calls[i].font, static_cast<U32>(FONT_INDEX_TTPLAIN));
            EXPECT_EQ(calls[i].opacity, 100u);
        }
        EXPECT_EQ(calls[3].kind, GaugeCall::IMAGE);
        EXPECT_EQ(calls[3].image, static_cast<const void *>(&image_UQpk2));
        EXPECT_EQ((Tip{calls[3].x1, calls[3].y1}), (Tip{x + 100, y + 68}));
        EXPECT_EQ(calls[3].alpha, static_cast<U32>(ALPHA_OVERWRITE));
        for (const GaugeCall &call : calls) {
            EXPECT_EQ(call.element, kGearElement);
            EXPECT_EQ(call.layer, static_cast<U32>(LAYER2));
        }
    }
    // The flag stays at 0 when the test ends; the next SetUp sets it again.
    Trigger_quad_Gear_enabled = 0;
    rec.Clear();
    Trigger_quad_Gear();
    EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(TextTiles, CustomInformationLines)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    // The label sizes leave room for exactly the text and its terminator, for example 13 for the
    // 12 characters of "DESIRED GEAR".
    Text l1(13, "DESIRED GEAR"), l2(8, "SHIFTER"), l3(12, "MANUAL MODE"), l4(11, "TCC LOCKUP"),
        l5(14, "VEHICLE SPEED"), l6(13, "THROTTLE POS");
    Text v1(11, " 4"), v2(11, " 2"), v3(4, "ON"), v4(4, "OFF"), v5(11, " 123"), unit(5, "km/h"), v6(11, "---");
    b.w_DESIREDGEAR = &l1.s;
    b.w_SHIFTER = &l2.s;
    b.w_MANUALMODE = &l3.s;
    b.L_TCCLOCKUP = &l4.s;
    b.L_VEHICLESPEED = &l5.s;
    b.L_THROTTLEPOS = &l6.s;
    b.ValueString_di2 = &v1.s;
    b.ValueString_lq = &v2.s;
    b.vorlix_string_o = &v3.s;
    b.vorlix_string = &v4.s;
    // This tile shares members with needle tiles: ValueString_d and SpeedUnits with
    // DrivenWheelSpeed, ValueString_bw with TPS. A change to how those texts are formatted shows
    // here too.
    b.ValueString_d = &v5.s;
    b.SpeedUnits = &unit.s;
    b.ValueString_bw = &v6.s;
    // Each line is label, " : " and value. The blank inside a value comes on top of the one after
    // the colon, hence two blanks before the 4; the speed line also appends a blank and the unit.
    const char *lines[] = {"DESIRED GEAR :  4", "SHIFTER :  2",          "MANUAL MODE : ON",
                           "TCC LOCKUP : OFF",  "VEHICLE SPEED :  123 km/h", "THROTTLE POS : ---"};
    struct Case {
        uint16_T x, y;
        // The rows are 19 pixels apart, from 5 to 100 below the slot's top, which puts them at 125
        // to 220 in the lower slots. The centre is the slot's x plus 80.
        S32 centre, rows[6];
    };
    const Case cases[] = {{0, 0, 80, {5, 24, 43, 62, 81, 100}}, {160, 120, 240, {125, 144, 163, 182, 201, 220}}};
    for (const Case &c : cases) {
        rec.Clear();
        Slot(c.x, c.y);
        Trigger_quad_CustomInfo();
        const std::vector<GaugeCall> &calls = rec.Calls();
        ASSERT_EQ(calls.size(), 7u);
        EXPECT_EQ(calls[0].kind, GaugeCall::ERASE);
        EXPECT_EQ(calls[0].colour, 0xFFFF);
        // The six lines are compared after the whole tile was drawn. As the tile builds them one
        // after another in a single buffer, the comparison needs the text as it was at each call.
        for (int k = 0; k < 6; ++k) {
            const GaugeCall &t = calls[1 + k];
            EXPECT_EQ(t.text, lines[k]);
            EXPECT_EQ((Tip{t.x1, t.y1}), (Tip{c.centre, c.rows[k]})) << k;
            EXPECT_EQ(t.size, 11u);
            EXPECT_EQ(t.colour, 0xFFFE);
            EXPECT_EQ(t.hAlign, static_cast<U32>(HORIZONTAL_ALIGNMENT_CENTRE));
            EXPECT_EQ(t.vAlign, static_cast<U32>(VERTICAL_ALIGNMENT_TOP));
        }
        for (const GaugeCall &call : calls) {
            EXPECT_EQ(call.element, kInfoElement);
            EXPECT_EQ(call.layer, static_cast<U32>(LAYER2));
        }
    }
    // the shared line buffer holds the last line; a line is cut after 39 characters
    EXPECT_STREQ(s38609__0002.string, "THROTTLE POS : ---");
    // The label alone is longer than the line can hold, so neither the separator nor the value
    // appears and the 39 characters end inside the last word.
    Text longLabel(100, "A LABEL OF FAR MORE THAN THIRTY-NINE CHARACTERS");
    b.L_THROTTLEPOS = &longLabel.s;
    rec.Clear();
    Trigger_quad_CustomInfo();
    EXPECT_EQ(rec.Texts().back().text, "A LABEL OF FAR MORE THAN THIRTY-NINE CH");

    Trigger_quad_CustomInfo_enabled = 0;
    rec.Clear();
    Trigger_quad_CustomInfo();
    EXPECT_TRUE(rec.Calls().empty());
}

TEST_F(TextTiles, TextsWithoutTerminatorAreDrawnBounded)
{
    B_T &b = Torvyn_Kolvar_V5z_B;
    char raw[8];
    memset(raw, 'G', sizeof raw);  // no terminator anywhere
    // Both the array and the size are 8, so a tile that looked for a terminator would read past
    // the array's end.
    S_String broken = {sizeof raw, raw};
    b.ValueString_dm = &broken;
    b.g_CALCULATEDGEAR = nullptr;  // a null text draws ""
    Trigger_quad_Gear();
    ASSERT_EQ(rec.Texts().size(), 2u);
    EXPECT_EQ(rec.Texts()[0].text, "");
    // Seven of the eight characters are drawn: the last place within the size is kept for the
    // terminator, whether or not there is one.
    EXPECT_EQ(rec.Texts()[1].text, "GGGGGGG");

    const QUAD_NEEDLE_T &t = Row("RPM");
    // The value text is the last one a needle tile draws, so back() finds it. The scale isn't set
    // here, because the needles play no part in this check.
    b.ValueString_do = &broken;
    rec.Clear();
    t.trigger();
    EXPECT_EQ(rec.Texts().back().text, "GGGGGGG");
}

}  // namespace
