// The layer merge on the 320 x 240 unit: one iteration is one main-loop
// pass's merge_layers into the framebuffer stand-in (vertical-sync wait off),
// pan included. "frame_percent" is its share of a 16.7 ms frame; the compose
// and the pan are also measured apart.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "frame_copy.h"
#include <ftw.h>

#include "dirtyrect.h"
#include "elements.h"
#include "host/layer/unit_root_layout.h"
#include "layer_merger.h"
#include "lcdc_drv.h"

namespace {

constexpr S32 W = 320, H = 240;
constexpr double kFrameSeconds = 1.0 / 60.0;

std::string m_root;

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

// A laid-out unit root whose stand-in does not wait for vertical sync.
void openScreen()
{
    if (!m_root.empty())
        return;
    char pattern[] = "/tmp/unit-root-bench-XXXXXX";
    m_root = mkdtemp(pattern);
    char err[256];
    UnitRootLayout(m_root.c_str(), err, sizeof err);
    UnitRootWriteFile(m_root.c_str(), "dev/fb0.conf", "vsync_hz 0\n", 11, 0644);
    setenv("UNIT_ROOT", m_root.c_str(), 1);
    lcd_init();
    DirtyRectInit();
    atexit([] {
        lcd_deinit();
        nftw(m_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    });
}

// Back layer a gradient; front layer transparent but for a band of
// needles and texts (kind 0), or alternating pixels (kind 1: every pixel
// pair mixed), or opaque everywhere (kind 2).
void fillLayers(int kind)
{
    for (S32 y = 0; y < 2 * H; ++y)
        for (S32 x = 0; x < W; ++x) {
            Layer1Buffer[y * W + x] = static_cast<U16>(x * 7 + y * 131);
            U16 front = 0xFFFF;
            if (kind == 0 && y > 60 && y < 180 && x % 40 < 12)
                front = 0xF800;
            if (kind == 1 && x % 2 == 0)
                front = 0x07E0;
            if (kind == 2)
                front = 0x001F;
            Layer2Buffer[y * W + x] = front;
        }
}

void report(benchmark::State &state)
{
    // seconds per iteration / (a frame's seconds / 100)
    state.counters["frame_percent"] = benchmark::Counter(
        kFrameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    frame_copy::Report(state);
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_MergeFullScreen(benchmark::State &state)
{
    openScreen();
    fillLayers(static_cast<int>(state.range(0)));
    SetButtonOverlayHeight(static_cast<U32>(state.range(1)));
    for (auto _ : state) {
        DirtyRectAdd(0, 0, W - 1, H - 1);
        merge_layers();
    }
    report(state);
    SetButtonOverlayHeight(0);
}
BENCHMARK(BM_MergeFullScreen)
    ->ArgNames({"front", "overlay"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 40});

// The compose of a whole screen alone, and the stand-in pan alone: the two
// halves of BM_MergeFullScreen/front:0/overlay:0.
void BM_ComposeFullScreen(benchmark::State &state)
{
    openScreen();
    fillLayers(0);
    for (auto _ : state) {
        DirtyRectAdd(0, 0, W - 1, H - 1);
        compose_layers();
        benchmark::ClobberMemory();
    }
    report(state);
    DirtyRectFlip();
}
BENCHMARK(BM_ComposeFullScreen);

void BM_Pan(benchmark::State &state)
{
    openScreen();
    for (auto _ : state)
        lcd_swap();
    report(state);
}
BENCHMARK(BM_Pan);

// A pass where nothing changed: only the 40 key-bar rows are composed.
void BM_MergeOverlayOnly(benchmark::State &state)
{
    openScreen();
    fillLayers(0);
    SetButtonOverlayHeight(40);
    for (auto _ : state)
        merge_layers();
    report(state);
    SetButtonOverlayHeight(0);
}
BENCHMARK(BM_MergeOverlayOnly);

}  // namespace
