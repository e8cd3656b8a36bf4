// Celtic designs: building, tracing and copying a box mesh of N x N x N cells per face (N = 5, 10,
// 20, 40) and a rectangular grid up to 100 x 100. Items per second = cells; the time should grow
// linearly with the cells, so items per second stays flat across the sizes.
#include <benchmark/benchmark.h>

#include "celtic/celtic_copy.h"
#include "celtic/celtic_edit.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_mesh.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"

static void quiet_setup() {
    capture_output = 1;
    params.verbose = 0;
    params.auto_colour = 0;
    celtic_options.after_copy_actions = 0;
    if (knot.bead_capacity < 2000000) allocate_beads(2000000, 1);
    if (knot.component_capacity < 20000) allocate_components(20000, 1);
}

static void BM_CelticBoxBuildTraceCopy(benchmark::State& state) {
    quiet_setup();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        generate_mesh({n, n, n, 0});
        celtic_copy_to_arena();
        captured_output.clear();
    }
    capture_output = 0;
    state.SetItemsProcessed(state.iterations() * 6LL * n * n);
}
BENCHMARK(BM_CelticBoxBuildTraceCopy)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

static void BM_CelticGridBuildTraceCopy(benchmark::State& state) {
    quiet_setup();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        create_grid(n, n, kTagRect, 3, 0, 0);
        celtic_copy_to_arena();
        captured_output.clear();
    }
    capture_output = 0;
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(n) * n);
}
BENCHMARK(BM_CelticGridBuildTraceCopy)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// Every inner edge a primary breakline: one small path per cell, so the search for the start of
// each new path must not begin again at the first cell.
static void BM_CelticGridOnePathPerCell(benchmark::State& state) {
    quiet_setup();
    celtic_settings.auto_complete = 0;
    const int n = static_cast<int>(state.range(0));
    create_grid(n, n, kTagRect, 3, 0, 0);
    randomize_grid("primary", 2, 1.0);
    for (auto _ : state) {
        build_knot_paths(nullptr, nullptr);
        captured_output.clear();
    }
    capture_output = 0;
    celtic_settings.auto_complete = 1;
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(n) * n);
}
BENCHMARK(BM_CelticGridOnePathPerCell)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
