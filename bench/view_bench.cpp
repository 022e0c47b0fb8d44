// What the live view does for each picture: read the shown buffer of a
// unit root, compare it with the last one, encode it as the screenshot's PNG.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/layer/fb_standin.h"
#include "host/layer/png_file.h"
#include "bench_root.h"

namespace {

// The quad screen with live gauges, from the browser test's reference.
std::vector<U16> Picture(void)
{
    std::string path = __FILE__;
    path = path.substr(0, path.rfind("/bench/")) + "/tests/reference/view_quad.png";
    std::vector<U8> rgb;
    U32 w = 0, h = 0;
    std::vector<U16> px((size_t)UNIT_FB_WIDTH * UNIT_FB_HEIGHT);
    if (PngReadRgb(path, &rgb, &w, &h, nullptr) && w == UNIT_FB_WIDTH && h == UNIT_FB_HEIGHT)
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = (U16)(((rgb[i * 3] >> 3) << 11) | ((rgb[i * 3 + 1] >> 2) << 5) | (rgb[i * 3 + 2] >> 3));
    return px;
}

void BM_EncodePng(benchmark::State &state)
{
    const std::vector<U16> px = Picture();
    std::vector<U8> png;
    for (auto _ : state) {
        PngEncodeRgb565(px.data(), UNIT_FB_WIDTH, UNIT_FB_HEIGHT, &png, nullptr);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = (double)png.size();
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

void BM_ReadShownAndCompare(benchmark::State &state)
{
    const std::string &root = bench_root::Make();
    if (root.empty()) {
        state.SkipWithError("no unit root");
        return;
    }
    const char *dir = root.c_str();
    std::vector<U16> last, now;
    U32 w = 0, h = 0;
    FbStandInReadShown(dir, &last, &w, &h, nullptr);
    for (auto _ : state) {
        FbStandInReadShown(dir, &now, &w, &h, nullptr);
        benchmark::DoNotOptimize(now == last);
    }
}
BENCHMARK(BM_ReadShownAndCompare)->Unit(benchmark::kMicrosecond);

}  // namespace
