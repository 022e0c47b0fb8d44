// Anti-aliased drawing at the dial gauge's sizes: one needle (6 vertices,
// scaled, turned and filled) per frame on an 800x480 layer, opaque and
// blended, and an outline.
#include <benchmark/benchmark.h>

#include "antialias.h"
#include "dirtyrect.h"
#include "lcdc_drv.h"
#include "vertex.h"

namespace {

const VERTEX_T kNeedle[6] = {{-5, -5}, {0, 0}, {5, -5}, {2, -96}, {0, -100}, {-2, -96}};

void Needle(benchmark::State &state, U32 opacity, bool stroke)
{
    gScreenWidth = 800;
    gScreenHeight = 480;
    DirtyRectEnable(FALSE);
    float angle = 0;
    for (auto _ : state) {
        VERTEX_T v[6];
        VertexScale(1.6f, 1.6f, 6, kNeedle, v);
        VertexRotateDeg(0, 0, angle, 6, v, v);
        VertexTranslate(400, 240, 6, v, v);
        if (stroke)
            PolyStrokeAAEle(ELEMENTID_INVALID, 6, v, 0xF800, opacity, LAYER2);
        else
            PolyFillAAEle(ELEMENTID_INVALID, 6, v, 0xF800, opacity, LAYER2);
        angle += 7.0f;
        benchmark::DoNotOptimize(Layer2Buffer[240 * 800 + 400]);
    }
    DirtyRectEnable(TRUE);
}

void BM_NeedleFillOpaque(benchmark::State &state) { Needle(state, 100, false); }
void BM_NeedleFillHalf(benchmark::State &state) { Needle(state, 50, false); }
void BM_NeedleStroke(benchmark::State &state) { Needle(state, 100, true); }

}  // namespace

BENCHMARK(BM_NeedleFillOpaque);
BENCHMARK(BM_NeedleFillHalf);
BENCHMARK(BM_NeedleStroke);
