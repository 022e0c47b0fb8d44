// One pass of the quad screen with four needle tiles: the screen manager's
// pass (the quad screen's update clears both layers, draws the background
// and calls the four triggers) and the merge into the framebuffer stand-in
// (vertical-sync wait off), pan included. "frame_percent" is its share of a
// 16.7 ms frame. BM_QuadNeedleTile is one tile's drawing alone.
//
// For an instruction count, GAUGES_BENCH_PASSES=n adds BM_QuadScreenPasses,
// exactly n passes: the difference of two counts is the cost of the passes
// between them, set-up and first pass (glyph cache) left out:
//   GAUGES_BENCH_PASSES=100 valgrind --tool=callgrind ./bench_gauges
//     --benchmark_filter=BM_QuadScreenPasses   (then 300, and subtract)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "frame_copy.h"
#include <ftw.h>

#include "Screen_QuadScreen.h"
#include "Torvyn_Kolvar_V5z.h"
#include "Torvyn_Kolvar_V5z_triggers.h"
#include "buttonbar.h"
#include "data.h"
#include "dirtyrect.h"
#include "elements.h"
#include "eventhandler.h"
#include "host/layer/unit_root_layout.h"
#include "images.h"
#include "layer_merger.h"
#include "lcdc_drv.h"
#include "mmi.h"
#include "ttfonts.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

std::string m_root;

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

struct TEXT_T {
    char buf[32];
    S_String s;
};
TEXT_T m_texts[32];
unsigned m_textCount;

string text(const char *t)
{
    TEXT_T &x = m_texts[m_textCount++];
    snprintf(x.buf, sizeof x.buf, "%s", t);
    x.s = S_String{static_cast<uint32_T>(strlen(t) + 1), x.buf};
    return &x.s;
}

// A laid-out unit root whose stand-in does not wait for vertical sync, the
// frame's graphics and the quad screen current with the four tiles.
void openQuadScreen()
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
    if (FTFInit(gpaFreetypeFontData, gFreetypeNumFonts) != 0)
        fprintf(stderr, "FTFInit failed\n");
    MMIInit(100, 100, 10);
    EventHandlerInit();
    ButtonBarInit();
    atexit([] {
        lcd_deinit();
        nftw(m_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    });

    Torvyn_Kolvar_V5z_ResetB();
    Torvyn_Kolvar_V5z_ResetDWork();
    RAMVariables.START_SCREEN = 255;
    EEVariables_RAMShadow = EEVariables_DEFAULT;
    Torvyn_Kolvar_V5z_StoreGaugeTriggers();
    Torvyn_Kolvar_V5z_EnableGaugeTriggers();

    // coolant, manifold pressure, wheel-speed difference, lateral g
    BlockIO_Torvyn_Kolvar_V5z &b = Torvyn_Kolvar_V5z_B;
    b.Type = b.Type_j = b.Type_j3 = b.Type_j3w = 0;
    b.ID = 8;
    b.ID_f = 44;
    b.ID_fr = 9;
    b.ID_frt = 64;
    b.DisplayMin_c = 40, b.DisplayMax_ch = 120, b.ValueDouble_f = 90, b.RPeakDouble_i = 104;
    b.w_COOLANTTEMP = text("COOLANT TEMP"), b.TempUnits = text("*C"), b.ValueString_l = text("   90");
    b.RPeakValue_g = text("  104"), b.Icon_et = &image_Wk3UG;
    b.DisplayMin_cj = -14.7, b.DisplayMax_h = 40, b.NumDec_p3 = 2, b.ValueDouble_le = 12.4;
    b.RPeakDouble_gcr = 21.75, b.ValueDouble_os = 8.0;
    b.vorlix_string_printf_j = text("MAP (Setpt= 8.00)"), b.PressureUnits = text("PSI");
    b.ValueString_di = text("12.40"), b.RPeakValue_a = text("21.75"), b.vorlix_hmi_image3_gl = &image_Al_r6;
    b.DisplayMin_po = -50, b.DisplayMax_bu = 50, b.ValueDouble_gz = 7, b.RPeakDouble_bw = 31;
    b.g_DIFF = text("DIFF"), b.u_PCT = text("%"), b.ValueString_p5 = text(" 7"), b.RPeakValue_ck = text("31");
    b.Icon_mr = &image_bjR_U;
    b.DisplayMin_pb = -2, b.DisplayMax_ag = 2, b.NumDec_ly = 2, b.ValueDouble_ej = 0.62, b.RPeakDouble_g1 = 1.18;
    b.g_LATERAL_G = text("LATERAL G"), b.u_Gs = text("Gs"), b.ValueString_ac = text("0.62");
    b.RPeakValue_e3 = text("1.18"), b.LPeakValue_m = text("-0.95"), b.g_Right_Max = text("Right");
    b.g_Left_Max = text("Left"), b.vorlix_hmi_image3_dl = &image_Al_r6;

    MMIRegisterScreen(0, Screen_QuadScreen_Enter, Screen_QuadScreen_Create, Screen_QuadScreen_Update, nullptr);
    MMIScreenGoto(0);
    MMIProcess();  // create and the first update fill the glyph cache
    merge_layers();
}

void report(benchmark::State &state)
{
    // seconds per iteration / (a frame's seconds / 100)
    state.counters["frame_percent"] = benchmark::Counter(
        kFrameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    frame_copy::Report(state);
}

void BM_QuadScreenPass(benchmark::State &state)
{
    openQuadScreen();
    for (auto _ : state) {
        MMIProcess();
        merge_layers();
    }
    report(state);
}
BENCHMARK(BM_QuadScreenPass);

const int m_fixedPasses = [] {
    const char *n = getenv("GAUGES_BENCH_PASSES");
    if (n != nullptr)
        benchmark::RegisterBenchmark("BM_QuadScreenPasses", BM_QuadScreenPass)->Iterations(atoi(n));
    return 0;
}();

void BM_QuadNeedleTile(benchmark::State &state)
{
    openQuadScreen();
    Torvyn_Kolvar_V5z_SetXY(160, 0);
    for (auto _ : state) {
        Trigger_quad_MAP();
        DirtyRectFlip();
        DirtyRectFlip();
        DirtyRectFlip();
    }
    report(state);
}
BENCHMARK(BM_QuadNeedleTile);

}  // namespace
