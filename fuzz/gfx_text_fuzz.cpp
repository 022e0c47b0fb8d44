// Drives the text output with arbitrary boxes, settings and bytes as text in
// the built-in fonts, and aborts when a pixel past the W x 2H drawing area of
// a layer changes or a drawn pixel lies outside the text's box.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dirtyrect.h"
#include "elements.h"
#include "freetype_api.h"
#include "fuzz_support.h"
#include "lcdc_drv.h"
#include "ttfonts.h"

namespace {

constexpr U16 kCanary = 0xA5C3;
constexpr U16 kColour = 0x07E0;

class Reader {
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    U8 Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    U32 U()
    {
        U32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    // Small values near the layer most of the time, any S32 otherwise.
    S32 Coord()
    {
        if (Byte() < 200)
            return static_cast<S32>(static_cast<int16_t>(Byte() | (Byte() << 8))) % 700;
        return static_cast<S32>(U());
    }
    // The rest of the input, NUL-terminated.
    std::string Rest()
    {
        std::string s(reinterpret_cast<const char *>(m_data + std::min(m_pos, m_size)), m_size - std::min(m_pos, m_size));
        m_pos = m_size;
        return s;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

U16 m_canaries[LAYER_SIZE_PIXELS];

U16 m_clear1[MAX_SCREEN_WIDTH];  // a cleared row of each layer
U16 m_clear2[MAX_SCREEN_WIDTH];

// The area cleared (layer 1 to 0, layer 2 to 0xFFFF), canaries past it (set
// once: a change there aborts).
void Reset(size_t area)
{
    std::memset(Layer1Buffer, 0x00, area * sizeof(U16));
    std::memset(Layer2Buffer, 0xFF, area * sizeof(U16));
}

// Columns from..to of row y of both layers still cleared.
FUZZ_HARNESS bool Cleared(S32 W, S32 y, long long from, long long to)
{
    from = std::max(from, 0LL);
    to = std::min(to, W - 1LL);
    if (from > to)
        return true;
    const size_t at = static_cast<size_t>(y) * W + from, bytes = static_cast<size_t>(to - from + 1) * sizeof(U16);
    return std::memcmp(Layer1Buffer + at, m_clear1, bytes) == 0 && std::memcmp(Layer2Buffer + at, m_clear2, bytes) == 0;
}

// Nothing changed past the area, nor in the area outside the box.
FUZZ_HARNESS void Check(size_t area, const FTF_RECT_T &box)
{
    const size_t bytes = (LAYER_SIZE_PIXELS - area) * sizeof(U16);
    if (std::memcmp(Layer1Buffer + area, m_canaries, bytes) != 0 ||
        std::memcmp(Layer2Buffer + area, m_canaries, bytes) != 0)
        std::abort();
    const S32 W = static_cast<S32>(gScreenWidth), H2 = static_cast<S32>(2 * gScreenHeight);
    for (S32 y = 0; y < H2; ++y) {
        const bool inRows = y >= box.Top && y <= box.Bottom;
        const bool ok = inRows ? Cleared(W, y, 0, box.Left - 1LL) && Cleared(W, y, box.Right + 1LL, W - 1)
                               : Cleared(W, y, 0, W - 1);
        if (!ok)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool initialised = false;
    if (!initialised) {
        gScreenWidth = 320;
        gScreenHeight = 240;
        DirtyRectInit();
        if (FTFInit(gpaFreetypeFontData, gFreetypeNumFonts) != 0)
            std::abort();
        const size_t area = static_cast<size_t>(gScreenWidth) * 2 * gScreenHeight;
        for (U32 x = 0; x < MAX_SCREEN_WIDTH; ++x) {
            m_clear1[x] = 0;
            m_clear2[x] = 0xFFFF;
        }
        for (size_t i = area; i < LAYER_SIZE_PIXELS; ++i) {
            m_canaries[i - area] = kCanary;
            Layer1Buffer[i] = kCanary;
            Layer2Buffer[i] = kCanary;
        }
        initialised = true;
    }
    const size_t area = static_cast<size_t>(gScreenWidth) * 2 * gScreenHeight;
    Reset(area);

    Reader in(data, size);
    FTF_TEXTBOX_T box = {};
    box.Rect = {in.Coord(), in.Coord(), in.Coord(), in.Coord()};
    box.FontIndex = in.Byte() % 8;
    box.FontHeight = 1 + in.Byte() % 40;
    box.Layer = in.Byte() % 2 ? LAYER1 : LAYER2;
    box.TextColour = kColour;
    box.TextHorizontalAlignment = static_cast<FTF_HORIZONTAL_ALIGNMENT_T>(in.Byte() % 4);
    box.TextVerticalAlignment = static_cast<FTF_VERTICAL_ALIGNMENT_T>(in.Byte() % 4);
    box.CharSpacingAdjust = in.Coord();
    const U32 opacity = in.Byte() * 4;
    const S32 x = in.Coord(), y = in.Coord();
    const U8 which = in.Byte();
    const std::string text = in.Rest();

    FTFBlitTextBoxExEle(which, &box, text.c_str(), opacity);
    Check(area, box.Rect);
    ElementFlip();
    DirtyRectFlip();

    // the point form: its box is not known here, only the layer bound holds
    Reset(area);
    outtextxyExEle(which, x, y, text.c_str(), static_cast<FONT_INDEX_T>(box.FontIndex), box.FontHeight,
                   box.TextHorizontalAlignment, box.TextVerticalAlignment, static_cast<U32>(box.CharSpacingAdjust),
                   kColour, opacity, box.Layer);
    Check(area, FTF_RECT_T{0, 0, static_cast<int>(gScreenWidth) - 1, static_cast<int>(2 * gScreenHeight) - 1});
    ElementFlip();
    DirtyRectFlip();
    return 0;
}
