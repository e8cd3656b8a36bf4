// Frames per second with the component labels shown beside no labels, at 1 000 and 3 000 beads
// under a display, drawn alternately in one run.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/parameters.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "render/scene/frame.h"
#include "render/overlays/specials.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"

namespace {

// Compares the drawing time of one closed curve with and without labels. The frame lambda sets or
// clears bit 0 of show_flags, draws the window and returns the seconds taken; each iteration draws
// one frame of either kind, so drifts in machine load fall on both sums alike. Without a display
// the benchmark is skipped before any drawing.
void BM_LabelFrames(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !graphics_test::display_ready()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n, r = 6 + 3 * std::cos(3 * t);
        pts.push_back({r * std::cos(2 * t), r * std::sin(2 * t), -3 * std::sin(3 * t)});
    }
    build_test_knot({{pts, true}});
    params.vscale = 0.3;
    params.label_mode = 0;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    graphics_test::pump();
    auto frame = [](bool labels) {
        if (labels) show_flags |= 1u;
        else show_flags &= ~1u;
        auto t0 = std::chrono::steady_clock::now();
        draw_view_window();
        // GL may only queue the drawing commands; waiting for them to finish puts their execution
        // inside the measured time.
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    // Two untimed frames of each kind keep first-use costs out of the sums.
    for (int i = 0; i < 2; i++) frame(false), frame(true);
    double plain = 0, labelled = 0;
    for (auto _ : state) {
        plain += frame(false);
        labelled += frame(true);
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["plain_fps"] = frames / plain;
    state.counters["labels_fps"] = frames / labelled;
    // Time over time equals the ratio of the frame rates: 10 ms plain and 12.5 ms labelled give
    // 0.8.
    state.counters["labels/plain"] = plain / labelled;
    show_flags &= ~1u;
}
BENCHMARK(BM_LabelFrames)->Arg(1000)->Arg(3000)->ArgName("beads")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
