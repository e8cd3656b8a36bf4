// Smooth-tube generation: rings per second for closed (2, 3) torus knots of 1 000 to 10 000 beads
// in the default style (nsegments 12, ncurve 3): building the ring arrays alone, and the whole
// smooth-tube draw through the draw hooks (faces counted, no GL) with the rings rebuilt every draw
// (a knot that moves, as under relaxation) or taken from the cache (a still knot).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/draw_knot.h"
#include "model/draw_mode.h"
#include "render/tubes/smooth_tubes.h"
#include "mesh/tube_frames.h"

namespace {

void make_torus_knot(int n) {
    if (knot.bead_capacity < n) allocate_beads(n, 1);
    if (knot.component_capacity < 3) allocate_components(1, 1);
    knot.bead_count = n;
    knot.component_count = 1;
    ComponentRecord& r = knot.component_table[0];
    r.first_bead = 0;
    r.last_bead = n - 1;
    r.closed = 1;
    r.attributes = 0;
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n, rad = 6 + 3 * std::cos(3 * t);
        knot.bead_positions[i] = {rad * std::cos(2 * t), rad * std::sin(2 * t), -3 * std::sin(3 * t)};
    }
    rebuild_bead_links();
}

void BM_TubeRings(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    make_torus_knot(n);
    const int nseg = 12, ncurve = 3;
    std::vector<double> c(nseg + 1), s(nseg + 1);
    for (int i = 0; i <= nseg; i++) {
        c[i] = std::cos(2 * M_PI * i / nseg);
        s[i] = std::sin(2 * M_PI * i / nseg);
    }
    TubeSettings settings{nseg, ncurve, 0.9, 0.66666666, 0, 0, 0, 0.5, 0, 0, 0, c.data(), s.data(), 0};
    TubeRings rings;
    for (auto _ : state) {
        build_tube_rings(0, 0, n - 1, true, &settings, 0, &rings);
        benchmark::DoNotOptimize(rings.points[0]);
    }
    state.counters["rings/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * rings.ring_count, benchmark::Counter::kIsRate);
    free_tube_rings(&rings);
}
BENCHMARK(BM_TubeRings)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMicrosecond);

long counted_vertices = 0;

// range(1): 1 rebuild the rings at every draw, 0 draw from the cache.
void BM_SmoothTubeDraw(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    make_torus_knot(n);
    set_default_parameters();
    init_default_draw_hooks();
    set_max_par_nseg(40);
    set_draw_method("nothing");
    draw_hooks.vertex = [](const double*) { counted_vertices++; };
    knot_drawing_mode = 1;
    tube_ring_cache_enabled = state.range(1) ? 0 : 1;
    draw_knot();
    for (auto _ : state) draw_knot();
    state.counters["rings/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 3.0 * n, benchmark::Counter::kIsRate);
    tube_ring_cache_enabled = 1;
    set_draw_method("nothing");
}
BENCHMARK(BM_SmoothTubeDraw)
    ->ArgsProduct({{1000, 3000, 10000}, {1, 0}})
    ->ArgNames({"beads", "rebuild"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
