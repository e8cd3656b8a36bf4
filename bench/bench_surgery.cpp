// Knot surgery on large knots: cut pieces, reap, join all and swap length on knots of 1 000 to
// 4 000 components and 20 000 to 80 000 beads. cut, reap and swap must grow linearly (swap's sort
// n log n); join all repeats a nearest-end search over all ends per join, so it grows with
// components times (components + beads).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"

static void setup_commands() {
    static bool done = false;
    if (done) return;
    done = true;
    graphics_enabled = 0;
    register_all_commands();
    set_default_parameters();
}

// `components` closed rings of `beads_each` beads, spread along x, at rest.
static void make_rings(int components, int beads_each) {
    int total = components * beads_each;
    allocate_beads(total, 1);
    allocate_components(components, 1);
    int b = 0;
    for (int c = 0; c < components; c++) {
        ComponentRecord& r = knot.component_table[c];
        r.first_bead = b;
        for (int k = 0; k < beads_each; k++, b++) {
            double t = 2 * M_PI * k / beads_each;
            knot.bead_positions[b] = Vec3{3.0 * c + std::cos(t), std::sin(t), 0.1 * (c % 7)};
            knot.bead_velocities[b] = knot.bead_forces[b] = Vec3{0, 0, 0};
            knot.bead_masses[b] = 1.0;
        }
        r.last_bead = b - 1;
        r.closed = 1;
    }
    knot.bead_count = total;
    knot.component_count = components;
    rebuild_bead_links();
}

// Each ring cut in two: pieces = twice the component count.
static void run_on_rings(benchmark::State& state, bool cut_first, const char* line) {
    setup_commands();
    params.silent = 1;
    const int components = static_cast<int>(state.range(0));
    char prepare_line[64];
    std::snprintf(prepare_line, sizeof prepare_line, "cut pieces %d", 2 * components);
    const char* prepare = cut_first ? prepare_line : nullptr;
    if (!cut_first && std::strcmp(line, "cut") == 0) line = prepare_line;
    for (auto _ : state) {
        state.PauseTiming();
        make_rings(components, 20);
        if (prepare) execute_command_line(prepare);
        state.ResumeTiming();
        execute_command_line(line);
    }
    state.SetComplexityN(components);
    params.silent = 0;
}

static void BM_CutPieces(benchmark::State& state) { run_on_rings(state, false, "cut"); }
static void BM_Reap(benchmark::State& state) { run_on_rings(state, true, "reap open"); }
static void BM_JoinAll(benchmark::State& state) { run_on_rings(state, true, "join all"); }
static void BM_SwapLength(benchmark::State& state) { run_on_rings(state, false, "swap length"); }

BENCHMARK(BM_CutPieces)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(3)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reap)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(3)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinAll)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(3)->Complexity(benchmark::oNSquared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapLength)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(3)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);
