// Hover picking in picks per second at 5 000 and 20 000 beads, beside the per-bead matrix rebuild
// (the matrices marked stale before every projected bead) in the same run.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "tests/graphics/graphics_support.h"
#include "tests/unit/knot_test_support.h"
#include "ui/camera/camera.h"
#include "ui/modes/edit_mode.h"

namespace {

// Each benchmark iteration runs one pick through select_something and then one through a scan that
// rebuilds the matrices for every bead, at the same window position. The two are timed separately
// with a steady clock, and the sums become rates and a ratio. This volatile receives the scan's
// result, so the compiler cannot drop the loop as unused.
volatile double sink = 0;

// The reference: each bead projected after marking the matrices stale.
void pick_with_rebuilds(int x, int y) {
    // The y coordinate is flipped against the window height: in a window 500 high, y = 200 becomes
    // 300. With z zero here and in w below, the distance is measured in the screen plane only.
    Vec3 p = {double(x), double(window_table[VIEW_WINDOW].height - y), 0}, w;
    double best = 1e9;
    for (int b = 0; b < knot.bead_count; b++) {
        matrices_stale = 1;
        world_to_screen(&w, &knot.bead_positions[b]);
        w.z = 0;
        double d = vector_distance(&w, &p);
        if (d < best) best = d;
    }
    sink = best;
}

void BM_SelectSomething(benchmark::State& state) {
    // The environment test comes first, so display_ready is not called when DISPLAY is unset.
    if (!std::getenv("DISPLAY") || !graphics_test::display_ready()) {
        state.SkipWithError("no display");
        for (auto _ : state) {
        }
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) {
        // The angle 2t goes round twice while the radius swings three times between 3 and 9; bead
        // 0 lies at (9, 0, 0).
        double t = 2 * M_PI * i / n, r = 6 + 3 * std::cos(3 * t);
        pts.push_back({r * std::cos(2 * t), r * std::sin(2 * t), -3 * std::sin(3 * t)});
    }
    build_test_knot({{pts, true}});
    params.vscale = 0.3;
    set_edit_targets("bc");
    info_flags = 15;
    double ours = 0, plain = 0;
    long runs = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = clock::now();
        select_something(200, 200);
        auto t1 = clock::now();
        pick_with_rebuilds(200, 200);
        auto t2 = clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        runs++;
    }
    state.counters["picks/s"] = runs / ours;
    state.counters["reference picks/s"] = runs / plain;
    // Both times cover the same runs, so the ratio of times is the speedup: 10 ms against 2 ms
    // gives 5.
    state.counters["ours/reference"] = plain / ours;
}
BENCHMARK(BM_SelectSomething)->Arg(5000)->Arg(20000)->ArgName("beads")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
