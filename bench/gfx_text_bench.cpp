// Text output with the built-in fonts: one frame's worth of 40 short live
// texts (values, units, captions) whose glyphs are already in the cache.
#include <benchmark/benchmark.h>

#include "frame_copy.h"

#include <array>
#include <cstdio>

#include "dirtyrect.h"
#include "elements.h"
#include "lcdc_drv.h"
#include "ttfonts.h"

namespace {

constexpr std::array<const char *, 8> kTexts = {
    "1234", "-12.5", "98.6\xC2\xB0" "C", "RPM", "kPa", "AFR 14.7", "Oil", "BOOST",
};

void Setup()
{
    gScreenWidth = 320;
    gScreenHeight = 240;
    DirtyRectInit();
    if (FTFInit(gpaFreetypeFontData, gFreetypeNumFonts) != 0) {
        std::fprintf(stderr, "FTFInit failed\n");
    }
}

// One frame: 40 texts on a grid of 4 columns by 10 rows, values in the
// digits font at 22 pixels and captions in the text font at 14 pixels.
void DrawFrame(U32 opacity)
{
    for (int i = 0; i < 40; ++i) {
        const bool value = i % 2 == 0;
        outtextxyExEle(10000 + i, 10 + (i % 4) * 78, 4 + (i / 4) * 23, kTexts[i % kTexts.size()],
                       value ? FONT_INDEX_TTTYPERBDNUM : FONT_INDEX_TTPLAIN, value ? 22 : 14,
                       value ? HORIZONTAL_ALIGNMENT_RIGHT : HORIZONTAL_ALIGNMENT_LEFT, VERTICAL_ALIGNMENT_TOP,
                       value ? 1 : 0, 0xFFFE, opacity, LAYER2);
    }
}

// The end of a frame for the tracker and the elements, as the merge does it.
void EndFrame()
{
    DirtyRectFlip();
    DirtyRectFlip();
    DirtyRectFlip();
    ElementFlip();
}

void BM_FortyShortTexts(benchmark::State &state)
{
    Setup();
    const U32 opacity = static_cast<U32>(state.range(0));
    DrawFrame(opacity);  // fills the glyph cache
    EndFrame();
    for (auto _ : state) {
        DrawFrame(opacity);
        EndFrame();
        benchmark::ClobberMemory();
    }
    frame_copy::Report(state);
}
BENCHMARK(BM_FortyShortTexts)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);

// The same 40 texts spread over all six fonts at three sizes each: every
// face stays open and every size set up, so the glyphs stay cached too.
void BM_FortyShortTextsSixFonts(benchmark::State &state)
{
    Setup();
    auto frame = [] {
        for (int i = 0; i < 40; ++i) {
            outtextxyExEle(10000 + i, 10 + (i % 4) * 78, 4 + (i / 4) * 23, kTexts[i % kTexts.size()],
                           static_cast<FONT_INDEX_T>(i % FONT_INDEX_END), 14 + (i % 3) * 4, HORIZONTAL_ALIGNMENT_LEFT,
                           VERTICAL_ALIGNMENT_TOP, 0, 0xFFFE, 100, LAYER2);
        }
    };
    frame();
    EndFrame();
    for (auto _ : state) {
        frame();
        EndFrame();
        benchmark::ClobberMemory();
    }
    frame_copy::Report(state);
}
BENCHMARK(BM_FortyShortTextsSixFonts)->Unit(benchmark::kMicrosecond);

}  // namespace
