// Knot modifications on large knots: one crankshaft step (it walks up to the whole component),
// the Hausdorff distance of two components (every bead pair in the worst case) and a cable.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/parameters.h"
#include "core/random.h"
#include "model/knot_arrays.h"
#include "model/knot_modifications.h"
#include "model/hausdorff.h"
#include "render/objects/satellites.h"

// `components` closed components of n beads each, on rings of radius 10 stacked along z.
static void make_rings(int n, int components) {
    int total = n * components;
    if (knot.bead_capacity < 3 * total) allocate_beads(3 * total, 1);
    if (knot.component_capacity < components + 2) allocate_components(components + 2, 1);
    knot.bead_count = total;
    knot.component_count = components;
    for (int c = 0; c < components; c++) {
        ComponentRecord& r = knot.component_table[c];
        r.first_bead = c * n;
        r.last_bead = (c + 1) * n - 1;
        r.closed = 1;
        for (int i = 0; i < n; i++) {
            double t = 2 * M_PI * i / n;
            knot.bead_positions[c * n + i] = Vec3{10 * std::cos(t), 10 * std::sin(t), 2.0 * c + 0.3 * std::sin(5 * t)};
        }
    }
    rebuild_bead_links();
}

static void BM_MangleStep(benchmark::State& state) {
    make_rings(static_cast<int>(state.range(0)), 1);
    sRand(1);
    for (auto _ : state) {
        mangle_knot_once(0.01);
        benchmark::DoNotOptimize(knot.bead_positions[0]);
    }
}
BENCHMARK(BM_MangleStep)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

static void BM_Hausdorff(benchmark::State& state) {
    make_rings(static_cast<int>(state.range(0)), 2);
    for (auto _ : state) benchmark::DoNotOptimize(hausdorff_distance(0, 1));
}
BENCHMARK(BM_Hausdorff)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

static void BM_Cable(benchmark::State& state) {
    set_default_parameters();
    params.silent = 1;
    for (auto _ : state) {
        state.PauseTiming();
        make_rings(static_cast<int>(state.range(0)), 1);
        state.ResumeTiming();
        satellite_command(SATELLITE_CABLE, 1, 0.3);
    }
}
BENCHMARK(BM_Cable)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
