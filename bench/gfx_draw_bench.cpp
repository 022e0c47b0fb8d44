// Full-screen fills of each layer and a 320 x 240 keyed image blit, on the
// 320 x 240 unit. One iteration is one call, as a frame would make it.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "frame_copy.h"

#include "b_fill.h"
#include "dirtyrect.h"
#include "elements.h"
#include "lcdc_drv.h"
#include "outimage.h"

namespace {

constexpr U32 kWidth = 320, kHeight = 240;

void SetUp()
{
    gScreenWidth = kWidth;
    gScreenHeight = kHeight;
    DirtyRectInit();
    ElementResetAll();
}

// Each call adds its box to the dirty lists; a flip per call keeps them short
// as the merge does once per frame.
void EndFrame()
{
    DirtyRectFlip();
}

void BM_FullScreenFill(benchmark::State &state)
{
    SetUp();
    const LAYER_T layer = static_cast<LAYER_T>(state.range(0));
    const U32 opacity = static_cast<U32>(state.range(1));
    U16 colour = 0x1234;
    for (auto _ : state) {
        blockfillEx(0, 0, kWidth - 1, kHeight - 1, colour++, opacity, layer);
        benchmark::ClobberMemory();
        EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    frame_copy::Report(state);
}
BENCHMARK(BM_FullScreenFill)
    ->ArgNames({"layer", "opacity"})
    ->Args({LAYER1, 100})
    ->Args({LAYER2, 100})
    ->Args({LAYER1, 50})
    ->Args({LAYER2, 50});

void BM_FullScreenClear(benchmark::State &state)
{
    SetUp();
    const LAYER_T layer = static_cast<LAYER_T>(state.range(0));
    U16 colour = 0x1234;
    for (auto _ : state) {
        blockclearEx(0, 0, kWidth - 1, kHeight - 1, colour++, layer);
        benchmark::ClobberMemory();
        EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    frame_copy::Report(state);
}
BENCHMARK(BM_FullScreenClear)->ArgName("layer")->Arg(LAYER1)->Arg(LAYER2);

// A 320 x 240 picture with a third of its pixels the key colour, in runs as
// artwork has them.
std::vector<U32> KeyedImage()
{
    std::vector<U32> words(3 + kWidth * kHeight / 2);
    const BITMAPA header{0, {0, 0, 0}, kWidth, kHeight};
    std::memcpy(words.data(), &header, sizeof header);
    U16 *pixels = reinterpret_cast<U16 *>(reinterpret_cast<unsigned char *>(words.data()) + sizeof header);
    for (U32 y = 0; y < kHeight; ++y)
        for (U32 x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = ((x / 16 + y / 16) % 3 == 0) ? 0xFFFF : static_cast<U16>(x * 97 + y * 31);
    return words;
}

void BM_KeyedImageBlit(benchmark::State &state)
{
    SetUp();
    const std::vector<U32> image = KeyedImage();
    const LAYER_T layer = static_cast<LAYER_T>(state.range(0));
    const U32 opacity = static_cast<U32>(state.range(1));
    for (auto _ : state) {
        outimageEx(0, 0, image.data(), opacity, ALPHA_INVARIANT, layer);
        benchmark::ClobberMemory();
        EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    frame_copy::Report(state);
}
BENCHMARK(BM_KeyedImageBlit)
    ->ArgNames({"layer", "opacity"})
    ->Args({LAYER1, 100})
    ->Args({LAYER2, 100})
    ->Args({LAYER2, 50});

// The yardstick itself.
void BM_FrameCopy(benchmark::State &state)
{
    std::vector<U16> from(kWidth * kHeight, 0x5A5A), to(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(U16));
        benchmark::ClobberMemory();
    }
    frame_copy::Report(state);
}
BENCHMARK(BM_FrameCopy);

}  // namespace
