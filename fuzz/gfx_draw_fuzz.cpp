// Drives the line, fill and image primitives with arbitrary arguments and
// aborts when a pixel past the W x 2H drawing area of a layer changes.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "b_fill.h"
#include "dirtyrect.h"
#include "elements.h"
#include "hline.h"
#include "lcd_graphics.h"
#include "lcdc_drv.h"
#include "line.h"
#include "outimage.h"
#include "rectangl.h"
#include "vline.h"

namespace {

// Fills every pixel past the drawing area of both layers, so a write that strays there shows up as
// a changed value.
constexpr U16 kCanary = 0xA5C3;

class Reader {
public:
    // Borrows the bytes without copying them, so they must outlive the reader.
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    U32 U()
    {
        // The first byte ends up highest, and zeros stand in for missing bytes: a lone 0x12 left
        // in the input gives 0x12000000.
        U32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | (m_pos < m_size ? m_data[m_pos++] : 0);
        return v;
    }
    // Gives 0 once the input is used up, so a call begun near the end still gets a full set of
    // arguments.
    U8 Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Small values near the layer most of the time, any S32 otherwise.
    S32 Coord()
    {
        const U8 kind = Byte();
        // The remainder keeps its sign, so the range is -1099 to 1099: -32768 becomes -868. Three
        // out of four kind values come this way.
        if (kind < 192)
            return static_cast<S32>(static_cast<int16_t>(Byte() | (Byte() << 8))) % 1100;
        return static_cast<S32>(U());
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// 1 x 1 to 33 x 33 images; the pixels are the fuzzer's bytes.
struct Image {
    // Three words for the header, then 33 * 33 / 2 + 1 = 545 words, which hold 1090 pixels where
    // the largest image needs 1089.
    U32 words[3 + 33 * 33 / 2 + 1];
};

U16 m_canaries[LAYER_SIZE_PIXELS];

// Takes the area in pixels. All canaries are equal, so comparing from the start of m_canaries
// works for either geometry's tail.
void Check(size_t area)
{
    const size_t bytes = (LAYER_SIZE_PIXELS - area) * sizeof(U16);
    if (std::memcmp(Layer1Buffer + area, m_canaries, bytes) != 0 ||
        std::memcmp(Layer2Buffer + area, m_canaries, bytes) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const U32 geometries[][2] = {{320, 240}, {8, 4}};
    Reader in(data, size);
    // mostly the small layer, where every argument lands near an edge
    const U32 *g = geometries[in.Byte() % 8 == 0 ? 0 : 1];
    gScreenWidth = g[0];
    gScreenHeight = g[1];
    // Two screen heights per layer: 153600 pixels for 320 x 240, 64 for 8 x 4.
    const size_t area = static_cast<size_t>(g[0]) * 2 * g[1];
    static size_t s_lastArea = 0;
    // Layers are set up again only when the geometry changes, so drawings inside the area carry
    // over between inputs. The switch needs it: pixels drawn on the large layer lie in the small
    // one's canary zone.
    if (s_lastArea != area) {
        std::memset(Layer1Buffer, 0, sizeof(U16) * area);
        std::memset(Layer2Buffer, 0xFF, sizeof(U16) * area);
        if (m_canaries[0] != kCanary)
            std::fill(m_canaries, m_canaries + LAYER_SIZE_PIXELS, kCanary);
        std::memcpy(Layer1Buffer + area, m_canaries, (LAYER_SIZE_PIXELS - area) * sizeof(U16));
        std::memcpy(Layer2Buffer + area, m_canaries, (LAYER_SIZE_PIXELS - area) * sizeof(U16));
        s_lastArea = area;
    }

    static Image image;
    // Runs from 0 to 33, so empty images occur too, and the pixel loop then does nothing.
    const U32 width = in.Byte() % 34, height = in.Byte() % 34;
    const BITMAPA header{static_cast<unsigned char>(in.Byte() < 8), {0, 0, 0}, width, height};
    std::memcpy(image.words, &header, sizeof header);
    U16 *pixels = reinterpret_cast<U16 *>(reinterpret_cast<unsigned char *>(image.words) + sizeof header);
    // Each pixel uses up one input byte; bytes divisible by 4 give 0xFFFF, others a pattern from
    // the index, such as 0x79B1 for pixel 1.
    for (U32 i = 0; i < width * height; ++i)
        pixels[i] = in.Byte() % 4 == 0 ? 0xFFFF : static_cast<U16>(i * 2654435761u);

    for (int calls = 0; calls < 16 && !in.Empty(); ++calls) {
        const U8 op = in.Byte() % 13;
        const U32 id = in.Byte() % 8 == 0 ? ELEMENTID_INVALID : in.Byte();
        const auto thickness = static_cast<THICKNESS_T>(in.Byte() % 6);
        const auto style = static_cast<LINESTYLE_T>(in.Byte() % 3);
        const auto layer = static_cast<LAYER_T>(in.Byte() % 4);
        const auto control = static_cast<ALPHACONTROL_T>(in.Byte() % 3);
        // Either any 32-bit value or one from 0 to 100.
        const U32 opacity = in.Byte() % 2 ? in.U() : in.Byte() % 101;
        const U16 colour = static_cast<U16>(in.U());
        // Read for every op, used or not, so the argument bytes before the switch are laid out
        // alike whichever primitive is picked.
        const S32 a = in.Coord(), b = in.Coord(), c = in.Coord(), d = in.Coord(), e = in.Coord();
        switch (op) {
        case 0: lineExEle(id, a, b, c, d, thickness, style, colour, opacity, layer); break;
        case 1: hlineExEle(id, a, b, c, thickness, style, colour, opacity, layer); break;
        case 2: vlineExEle(id, a, b, c, thickness, style, colour, opacity, layer); break;
        case 3: rectangleExEle(id, a, b, c, d, thickness, style, colour, opacity, layer); break;
        case 4: blockclearExEle(id, a, b, c, d, colour, layer); break;
        case 5: blockfillExEle(id, a, b, c, d, colour, opacity, layer); break;
        case 6: {
            const GFX_RECT_T r{a, b, c, d};
            blockfillRectEle(id, &r, colour, opacity, layer);
            break;
        }
        case 7: drawrectangleEle(id, a, b, c, d, colour, layer); break;
        case 8: draw_windowEle(id, a, b, c, d, e, colour, layer); break;
        case 9: draw_line_horizontalEle(id, a, b, c, colour, layer); break;
        case 10: outimageExEle(id, a, b, image.words, opacity, control, layer); break;
        // Needs eight coordinates and sizes with the image, so it alone reads a sixth value from
        // the input here.
        case 11: outimageareaEle(id, a, b, image.words, c, d, e, in.Coord(), opacity, control, layer); break;
        default: {
            const S32 pivot[2] = {a, b}, dest[2] = {c, d};
            GFX_RECT_T out;
            outimagerotateExEle(id, pivot, image.words, e, dest, &out, control, layer);
            break;
        }
        }
    }
    // Runs once after all the calls, so an abort points to the input rather than to one primitive.
    Check(area);
    for (int f = 0; f < 3; ++f)
        DirtyRectFlip();
    ElementFlip();
    return 0;
}
