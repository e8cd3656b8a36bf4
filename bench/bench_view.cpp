// Frames per second of the view window under a display (Xvfb with the software renderer in CI)
// for knots of 1 000, 3 000 and 10 000 beads in each main drawing style. Without a display the
// benchmarks report an error and do not run.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"
#include "render/scene/frame.h"
#include "render/tubes/tube_stream.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"

namespace {

// A (2, 3) torus knot of n beads, scaled to fill the view.
void build_torus_knot(int n) {
    std::vector<Vec3> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n, r = 6 + 3 * std::cos(3 * t);
        pts.push_back({r * std::cos(2 * t), r * std::sin(2 * t), -3 * std::sin(3 * t)});
    }
    build_test_knot({{pts, true}});
}

void BM_ViewFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !graphics_test::display_ready()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    int n = static_cast<int>(state.range(0));
    build_torus_knot(n);
    knot_drawing_mode = static_cast<int>(state.range(1));
    params.vscale = 0.3;
    params.bradius = 0.18;
    params.cradius = 0.1;
    graphics_test::pump();
    // Warm-up: the first frames fill the bead list and the screen's tube meshes.
    for (int i = 0; i < 3; i++) draw_view_window();
    glFinish();
    for (auto _ : state) {
        draw_view_window();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    knot_drawing_mode = 1;
}

// Styles: smooth tubes 1, cylinders 2, mitred cylinders 4, lines 8, beads 16, points 32.
void styles(benchmark::internal::Benchmark* b) {
    for (int style : {1, 2, 4, 8, 16, 32})
        for (int n : {1000, 3000, 10000}) b->Args({n, style});
}

BENCHMARK(BM_ViewFrame)->Apply(styles)->ArgNames({"beads", "style"})->Unit(benchmark::kMillisecond)->MinTime(0.3)->UseRealTime();

}  // namespace

namespace {

// A knot that moves every frame (as under relaxation) beside the same knot still, smooth tubes,
// in one run: each iteration draws the still frame (replayed from the screen's mesh cache), a moved
// frame streamed into buffer objects, and a moved frame drawn face by face (the plain draw), so the
// ratios compare frames drawn under the same machine load.
void BM_MovingKnotView(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !graphics_test::display_ready()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    int n = static_cast<int>(state.range(0));
    build_torus_knot(n);
    knot_drawing_mode = 1;
    params.vscale = 0.3;
    params.bradius = 0.18;
    params.cradius = 0.1;
    graphics_test::pump();
    std::vector<Vec3> still(knot.bead_positions, knot.bead_positions + n);
    long frame = 0;
    auto move = [&] {
        double s = 1 + 1e-4 * static_cast<double>(++frame % 64 + 1);
        for (int i = 0; i < n; i++) knot.bead_positions[i] = {still[i].x * s, still[i].y * s, still[i].z};
    };
    auto hold = [&] { std::copy(still.begin(), still.end(), knot.bead_positions); };
    auto timed = [](auto&& draw) {
        auto t0 = std::chrono::steady_clock::now();
        draw();
        draw_view_window();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < 3; i++) draw_view_window();
    glFinish();
    double still_s = 0, streamed_s = 0, plain_s = 0;
    for (auto _ : state) {
        still_s += timed(hold);
        tube_stream_enabled = 1;
        streamed_s += timed(move);
        tube_stream_enabled = 0;
        plain_s += timed(move);
        tube_stream_enabled = 1;
    }
    hold();
    double frames = static_cast<double>(state.iterations());
    state.counters["still_fps"] = frames / still_s;
    state.counters["moving_fps"] = frames / streamed_s;
    state.counters["plain_moving_fps"] = frames / plain_s;
    state.counters["moving/still"] = still_s / streamed_s;
    state.counters["plain/still"] = still_s / plain_s;
}
BENCHMARK(BM_MovingKnotView)->Arg(3000)->Arg(10000)->Arg(30000)->ArgName("beads")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
