// Operations that change the number of beads: splitting every segment (with the arrays growing),
// the Bezier and resampling refinements, and collapsing nearly straight runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "core/parameters.h"
#include "model/bead_operations.h"
#include "model/knot_arrays.h"
#include "model/refinement.h"

// One closed component of n beads on a circle with segments of length `spacing`.
static void make_ring(int n, double spacing) {
    if (knot.bead_capacity < n) allocate_beads(n, 1);
    if (knot.component_capacity < 3) allocate_components(1, 1);
    const double radius = spacing * n / (2 * M_PI);
    for (int i = 0; i < n; i++) {
        double a = 2 * M_PI * i / n;
        knot.bead_positions[i] = Vec3{radius * std::cos(a), radius * std::sin(a), 0.01 * std::sin(7 * a)};
        knot.bead_masses[i] = 1.0;
    }
    ComponentRecord& r = knot.component_table[0];
    r.first_bead = 0;
    r.last_bead = n - 1;
    r.closed = 1;
    knot.bead_count = n;
    knot.component_count = 1;
    rebuild_bead_links();
}

// Four rounds of split doubling n beads to 16 n. The arrays start just above n, so every round
// grows them (through the construction buffer) before inserting.
static void BM_SplitDoublingWithGrowth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    set_default_parameters();
    params.silent = 1;
    for (auto _ : state) {
        state.PauseTiming();
        free_knot_arrays();
        allocate_beads(n + n / 20, 1);
        make_ring(n, 8.0);
        state.ResumeTiming();
        for (int round = 0; round < 4; round++) split_cylinders("", 0, 0, 0, 0.0);
        benchmark::DoNotOptimize(knot.bead_count);
    }
    params.silent = 0;
    if (knot.bead_count != 16 * n) state.SkipWithError(("split gave " + std::to_string(knot.bead_count)).c_str());
    state.SetItemsProcessed(state.iterations() * 16LL * n);
}
BENCHMARK(BM_SplitDoublingWithGrowth)->Arg(250)->Arg(2500)->Unit(benchmark::kMillisecond);

static void BM_RefineBezier(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    set_default_parameters();
    params.silent = 1;
    if (knot.bead_capacity < 2 * n + 10) allocate_beads(2 * n + 10, 1);
    for (auto _ : state) {
        state.PauseTiming();
        make_ring(n, 1.0);
        state.ResumeTiming();
        bezier_refine(2, 1);
        benchmark::DoNotOptimize(knot.bead_count);
    }
    params.silent = 0;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RefineBezier)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// refine equilateral 0.5 through the Knot copy: every bead becomes two.
static void BM_RefineEquilateral(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    set_default_parameters();
    params.silent = 1;
    if (knot.bead_capacity < 2 * n + 10) allocate_beads(2 * n + 10, 1);
    char words[3][kWordSize] = {"refine", "equilateral", "0.5"};
    int ints[3] = {0, 0, 0};
    double doubles[3] = {0, 0.5, 0};
    unsigned char types[3] = {ARG_TEXT, ARG_REAL, 0};
    for (auto _ : state) {
        state.PauseTiming();
        make_ring(n, 1.0);
        state.ResumeTiming();
        refine_command(words, ints, doubles, types, 2);
        benchmark::DoNotOptimize(knot.bead_count);
    }
    params.silent = 0;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RefineEquilateral)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);

// A ring of n beads turns by 360/n degrees per bead: above 179.9 degrees every even bead goes.
static void BM_CollapseNearlyStraight(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    set_default_parameters();
    params.silent = 1;
    for (auto _ : state) {
        state.PauseTiming();
        make_ring(n, 1.0);
        state.ResumeTiming();
        collapse_edges(1, 0.0);
        benchmark::DoNotOptimize(knot.bead_count);
    }
    params.silent = 0;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CollapseNearlyStraight)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
