// Drives the dirty-rectangle tracker, the elements and the merge with
// arbitrary rectangles, ids and overlay heights on a framebuffer stand-in.
// Aborts when a pixel past the W x 2H area of a layer changes, or when a
// frame buffer about to be shown differs from the full composition.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dirtyrect.h"
#include "elements.h"
#include "fuzz_support.h"
#include "host/layer/unit_root_layout.h"
#include "layer_merger.h"
#include "lcdc_drv.h"

namespace {

constexpr S32 W = 320, H = 240;
constexpr U16 kCanary = 0x5AC3;
U16 m_canaries[LAYER_SIZE_PIXELS];

class Reader {
  public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    U8 Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    U32 U()
    {
        U32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    // Near the layer most of the time, any S32 otherwise.
    S32 Coord()
    {
        if (Byte() < 200)
            return static_cast<S32>(static_cast<int16_t>(Byte() | (Byte() << 8))) % 700;
        return static_cast<S32>(U());
    }

  private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

void openScreen()
{
    static bool open = false;
    if (open)
        return;
    char pattern[] = "/tmp/unit-root-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        abort();
    char err[256];
    if (!UnitRootLayout(pattern, err, sizeof err) ||
        !UnitRootWriteFile(pattern, "dev/fb0.conf", "vsync_hz 0\n", 11, 0644))
        abort();
    setenv("UNIT_ROOT", pattern, 1);
    lcd_init();
    DirtyRectInit();
    std::fill(m_canaries, m_canaries + LAYER_SIZE_PIXELS, kCanary);
    std::fill(Layer1Buffer + W * 2 * H, Layer1Buffer + LAYER_SIZE_PIXELS, kCanary);
    std::fill(Layer2Buffer + W * 2 * H, Layer2Buffer + LAYER_SIZE_PIXELS, kCanary);
    // a settled screen: every buffer shows the layers
    vLcdBlankerEx(0x0841, 0xFFFF);
    for (int i = 0; i < 3; ++i)
        merge_layers();
    open = true;
}

FUZZ_HARNESS inline U16 rule(U16 back, U16 front)
{
    return front == 0xFFFF ? back : front;
}

// The buffer lcd_buffer() gives, once composed, against the layers; row by
// row, so that the compiler vectorises it.
FUZZ_HARNESS void checkComposed(const U16 *fb)
{
    const S32 h = static_cast<S32>(GetButtonOverlayHeight());
    for (S32 y = 0; y < H; ++y) {
        const S32 frontRow = y >= H - h ? H + (y - (H - h)) : y;
        const U16 *row = fb + y * W, *back = Layer1Buffer + y * W, *front = Layer2Buffer + frontRow * W;
        bool bad = false;
        for (S32 x = 0; x < W; ++x)
            bad |= row[x] != rule(back[x], front[x]);
        if (bad) {
            S32 x = 0;
            while (row[x] == rule(back[x], front[x]))
                ++x;
            fprintf(stderr, "frame pixel (%d, %d) is not the composition\n", x, y);
            abort();
        }
    }
}

FUZZ_HARNESS void checkCanaries()
{
    const size_t bytes = (LAYER_SIZE_PIXELS - W * 2 * H) * sizeof(U16);
    if (memcmp(Layer1Buffer + W * 2 * H, m_canaries, bytes) != 0 ||
        memcmp(Layer2Buffer + W * 2 * H, m_canaries, bytes) != 0) {
        fprintf(stderr, "write past the layer\n");
        abort();
    }
}

// Writes a box clamped into the layer and marks the raw box, as a primitive does.
FUZZ_HARNESS void drawBox(U16 *layer, S32 l, S32 t, S32 r, S32 b, U16 c)
{
    for (S32 y = std::max(t, 0); y <= std::min(b, 2 * H - 1); ++y)
        for (S32 x = std::max(l, 0); x <= std::min(r, W - 1); ++x)
            layer[y * W + x] = c;
    DirtyRectAdd(l, t, r, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    openScreen();
    // every change is marked, so the buffers stay the composition from one
    // input to the next
    ElementResetAll();

    Reader in(data, size);
    // a merge and its check cost a full screen: a few per input
    int ops = 0, merges = 0;
    while (!in.Empty() && ops++ < 64) {
        const U8 op = in.Byte() % 9;
        const U32 id = in.Byte() < 128 ? in.Byte() % 8 : in.U();
        switch (op) {
        case 0:
        case 1: {
            const S32 l = in.Coord(), t = in.Coord(), r = in.Coord(), b = in.Coord();
            const U16 c = in.Byte() < 96 ? 0xFFFF : static_cast<U16>(in.U());
            drawBox(op == 0 ? Layer1Buffer : Layer2Buffer, l, t, r, b, c);
            ElementUpdate(id, l, t, r, b);
            break;
        }
        case 2:
            ElementFillPrevRect(id, static_cast<U16>(in.U()), static_cast<LAYER_T>(static_cast<S32>(in.U())));
            break;
        case 3:
            SetButtonOverlayHeight(in.Byte() < 200 ? in.Byte() : in.U());
            break;
        case 4:
            if (in.Byte() < 16)
                fill_lcd_screen(static_cast<U16>(in.U()), static_cast<LAYER_T>(in.Byte() % 4));
            break;
        case 5:
            ElementResetAll();
            break;
        case 6: {
            GFX_RECT_T r;
            ElementGetPrevRect(id, &r);
            DirtyRectFixup();
            break;
        }
        default:
            if (++merges > 3)
                break;
            U16 *fb = lcd_buffer();
            merge_layers();
            checkComposed(fb);
            break;
        }
    }
    U16 *fb = lcd_buffer();
    merge_layers();
    checkComposed(fb);
    checkCanaries();
    return 0;
}
