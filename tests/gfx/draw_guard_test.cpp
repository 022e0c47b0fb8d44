// Any input to the line, fill and image primitives stays inside the layers
// and ends: extreme coordinates, every thickness, style, opacity and layer
// value, on three screen geometries. Pixels past the drawing area are
// canaries; the sanitizer build catches writes before or after the arrays.
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "b_fill.h"
#include "gfxdraw_fixture.h"
#include "hline.h"
#include "lcd_graphics.h"
#include "line.h"
#include "outimage.h"
#include "rectangl.h"
#include "vline.h"

using namespace gfxdraw_test;

namespace {

// Storage is in 32-bit words, so the start of the image is aligned for its header fields. The
// pointer from data() holds while the vector keeps its buffer; a move into another container does
// not disturb it.
struct Image {
    std::vector<U32> words;
    const void *data() const { return words.data(); }
};

// Builds a header and width * height random pixels. Three words go to the header and two pixels
// share a word, rounded up: 7 x 5 is 35 pixels, so 3 + 18 = 21 words.
Image MakeImage(U32 width, U32 height, std::mt19937 &rng)
{
    Image image;
    image.words.assign(3 + (static_cast<size_t>(width) * height + 1) / 2, 0);
    const BITMAPA header{0, {0, 0, 0}, width, height};
    std::memcpy(image.words.data(), &header, sizeof header);
    // Pixels start at byte 12, right after the three words reserved above.
    U16 *pixels = reinterpret_cast<U16 *>(reinterpret_cast<unsigned char *>(image.words.data()) + 12);
    // About a third of the pixels are 0xFFFF, the value that counts as transparent in layer 2, so
    // images mix holes with random colours.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        pixels[i] = rng() % 3 == 0 ? 0xFFFF : static_cast<U16>(rng());
    return image;
}

// All values come from one seeded generator, so a run repeats with the same build. The order in
// which call arguments are evaluated is up to the compiler, so another one may hand the same draws
// to different parameters.
class Inputs {
public:
    explicit Inputs(U32 seed) : m_rng(seed) {}

    // Mixes three ranges: boundary values, -100..999 around the screens, and any 32-bit value. The
    // boundaries include the last column or row inside and the first outside, such as 319/320 and,
    // for two screens of 480 rows, 959/960.
    S32 Coord()
    {
        static const S32 edges[] = {INT_MIN, INT_MIN + 1, -1000000, -481, -2, -1, 0, 1, 2, 3, 4, 5, 7, 8,
                                    239, 240, 318, 319, 320, 321, 477, 478, 479, 480, 481, 799, 800, 959, 960,
                                    1000000, INT_MAX - 1, INT_MAX};
        switch (m_rng() % 3) {
        case 0: return edges[m_rng() % std::size(edges)];
        case 1: return static_cast<S32>(m_rng() % 1100) - 100;
        default: return static_cast<S32>(m_rng());
        }
    }
    THICKNESS_T Thickness()
    {
        static const U32 values[] = {0, 1, 2, 3, 4, 5, 255, 0x80000000u, 0xFFFFFFFFu};
        return static_cast<THICKNESS_T>(values[m_rng() % std::size(values)]);
    }
    LINESTYLE_T Style()
    {
        static const U32 values[] = {0, 1, 2, 0xFFFFFFFFu};
        return static_cast<LINESTYLE_T>(values[m_rng() % std::size(values)]);
    }
    // Mostly 0..1000, so values above 100 are common; one draw in eight may be any 32-bit value.
    U32 Opacity() { return m_rng() % 8 == 0 ? m_rng() : m_rng() % 1001; }
    LAYER_T Layer()
    {
        static const U32 values[] = {0, 1, 2, 3, 0xFFFFFFFFu};
        return static_cast<LAYER_T>(values[m_rng() % std::size(values)]);
    }
    ALPHACONTROL_T Control() { return static_cast<ALPHACONTROL_T>(m_rng() % 3); }
    U16 Colour() { return static_cast<U16>(m_rng()); }
    // A quarter are invalid ids. The others come from only 50 values, so calls often meet an id
    // that already has a record.
    U32 Id() { return m_rng() % 4 == 0 ? ELEMENTID_INVALID : m_rng() % 50; }
    S32 Angle() { return m_rng() % 2 ? Coord() : static_cast<S32>(m_rng() % 1440) - 720; }
    std::mt19937 &Rng() { return m_rng; }

private:
    std::mt19937 m_rng;
};

// Picks one of 13 cases with random arguments. An ASSERT in here leaves only this function: the
// caller's loop goes on, though the test is marked as failed.
void DrawOne(Inputs &in, const std::vector<Image> &images)
{
    const Image &image = images[in.Rng()() % images.size()];
    switch (in.Rng()() % 13) {
    case 0: lineExEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Thickness(), in.Style(), in.Colour(), in.Opacity(), in.Layer()); break;
    case 1: hlineExEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Thickness(), in.Style(), in.Colour(), in.Opacity(), in.Layer()); break;
    case 2: vlineExEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Thickness(), in.Style(), in.Colour(), in.Opacity(), in.Layer()); break;
    case 3: rectangleExEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Thickness(), in.Style(), in.Colour(), in.Opacity(), in.Layer()); break;
    case 4: blockclearExEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Colour(), in.Layer()); break;
    case 5: blockfillExEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Colour(), in.Opacity(), in.Layer()); break;
    case 6: {
        const GFX_RECT_T r{in.Coord(), in.Coord(), in.Coord(), in.Coord()};
        // The callee gets a writable pointer, so it works on a copy; the comparison proves that
        // clipping did not change the caller's rectangle.
        GFX_RECT_T copy = r;
        if (in.Rng()() % 2)
            blockclearRectEle(in.Id(), &copy, in.Colour(), in.Layer());
        else
            blockfillRectEle(in.Id(), &copy, in.Colour(), in.Opacity(), in.Layer());
        ASSERT_EQ(std::memcmp(&copy, &r, sizeof r), 0);
        break;
    }
    case 7: drawrectangleEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Colour(), in.Layer()); break;
    case 8: draw_windowEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Colour(), in.Layer()); break;
    case 9:
        if (in.Rng()() % 2)
            draw_line_horizontalEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Colour(), in.Layer());
        else
            draw_line_verticalEle(in.Id(), in.Coord(), in.Coord(), in.Coord(), in.Colour(), in.Layer());
        break;
    case 10: outimageExEle(in.Id(), in.Coord(), in.Coord(), image.data(), in.Opacity(), in.Control(), in.Layer()); break;
    case 11: outimageareaEle(in.Id(), in.Coord(), in.Coord(), image.data(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Opacity(), in.Control(), in.Layer()); break;
    default: {
        const S32 pivot[2] = {in.Coord(), in.Coord()}, dest[2] = {in.Coord(), in.Coord()};
        GFX_RECT_T out;
        // The result rectangle is left out in about half the calls, so both paths run.
        outimagerotateExEle(in.Id(), pivot, image.data(), in.Angle(), dest, in.Rng()() % 2 ? &out : nullptr, in.Control(), in.Layer());
        break;
    }
    }
}

TEST(DrawGuard, NoWriteOutsideTheLayersForAnyInput)
{
    struct Geometry {
        U32 width, height;
        int calls;
    } geometries[] = {{320, 240, 3000}, {800, 480, 600}, {8, 4, 3000}};
    for (const Geometry &g : geometries) {
        SCOPED_TRACE(std::to_string(g.width) + "x" + std::to_string(g.height));
        // The seed depends on the size, so each geometry has its own fixed sequence: 8 x 4 gives 8
        // * 7919 + 4 = 63356.
        Inputs in(g.width * 7919 + g.height);
        std::vector<Image> images;
        // 900 x 3 is wider than every screen here and 3 x 1000 taller than two screens of 480
        // rows, so those images must be cut wherever they land.
        for (auto size : {std::pair<U32, U32>{1, 1}, {7, 5}, {48, 36}, {147, 115}, {320, 240}, {900, 3}, {3, 1000}})
            images.push_back(MakeImage(size.first, size.second, in.Rng()));
        Reset(g.width, g.height, 0x0841, 0xFFFF);
        for (int i = 0; i < g.calls; ++i) {
            DrawOne(in, images);
            // A failure reported after call 99 was caused by one of calls 50 to 99.
            if (i % 50 == 49) {
                // frame end, so the dirty pool and element records come back
                ASSERT_TRUE(CanariesIntact()) << "after call " << i;
                for (int f = 0; f < 3; ++f)
                    DirtyRectFlip();
                ElementFlip();
            }
        }
        // Covers calls after the last full group of 50, should a count stop being a multiple of
        // 50.
        ASSERT_TRUE(CanariesIntact());
    }
    Reset();  // the usual geometry for whatever runs next in this process
}

TEST(DrawGuard, NoGeometryDrawsNothing)
{
    Reset(320, 240, 0x0841, 0xFFFF);
    // The rectangles and opacity below are valid, so only the zero size can stop the drawing. The
    // size is put back before the pixels are checked and for the tests that follow.
    gScreenWidth = 0;
    gScreenHeight = 0;
    lineEx(0, 0, 10, 10, THICK, SOLID, 0x1234, 100, LAYER1);
    blockclearEx(0, 0, 10, 10, 0x1234, LAYER1);
    drawrectangleEle(1, 0, 0, 10, 10, 0x1234, LAYER1);
    gScreenWidth = 320;
    gScreenHeight = 240;
    EXPECT_TRUE(PixelsNot(1, 0x0841).empty());
}

}  // namespace
