// Text objects: 2 000 crossing labels created with clobbering on against the same with it off
// (the position index keeps the two within a small factor), and, under a display, the overlay
// pass drawing them in a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "core/runtime.h"
#include "render/scene/frame.h"
#include "tests/graphics/graphics_support.h"
#include "ui/text/txt.h"

namespace {

void make_labels(bool clobber) {
    txt_reset_all();
    txt_settings().clobber = clobber;
    txt_use_scratch_group(true);
    txt_settings().clobber = clobber;
    for (int k = 0; k < 1000; k++) {
        double t = 2 * M_PI * k / 1000;
        txt_crossing_label(k % 2 ? 1 : -1, k + 1, 400 + 300 * std::cos(3 * t), 400 + 300 * std::sin(2 * t), t, nullptr);
    }
    txt_use_scratch_group(false);
}

void BM_CrossingLabels(benchmark::State& state) {
    // The label widths come from GLUT, which needs its display.
    if (std::getenv("DISPLAY")) graphics_test::display_ready();
    else graphics_enabled = 0;
    const bool clobber = state.range(0) != 0;
    for (auto _ : state) {
        make_labels(clobber);
        benchmark::DoNotOptimize(txt_object_count());
    }
    state.counters["labels"] = txt_object_count();
    txt_reset_all();
}
BENCHMARK(BM_CrossingLabels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CrossingLabelsDrawn(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !graphics_test::display_ready()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    const bool clobber = state.range(0) != 0;
    for (auto _ : state) {
        make_labels(clobber);
        txt_display_off = 0;
        draw_view_window();
        graphics_test::pump();
    }
    txt_reset_all();
}
BENCHMARK(BM_CrossingLabelsDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
