// The knot model's conversions and edits: arrays -> Knot -> arrays, deleting a component, and the
// memory one stored snapshot takes per bead.
#include <benchmark/benchmark.h>

#include <cmath>

#include "model/knot_memory.h"
#include "core/parameters.h"
#include "model/knot.h"
#include "model/knot_arrays.h"

// n beads in `components` closed components of equal size, on a helix.
static void make_knot(int n, int components) {
    // The arrays are enlarged only when too small, so a smaller run after a larger one keeps the
    // big allocation.
    if (knot.bead_capacity < n) allocate_beads(n, 1);
    if (knot.component_capacity < components + 2) allocate_components(components, 1);
    knot.bead_count = n;
    knot.component_count = components;
    int per = n / components;
    for (int c = 0; c < components; c++) {
        ComponentRecord& r = knot.component_table[c];
        r.first_bead = c * per;
        // Any remainder goes to the last component; 2000 beads in 10 components divide evenly, and
        // the last one gets 1800 to 1999.
        r.last_bead = c == components - 1 ? n - 1 : (c + 1) * per - 1;
        r.closed = 1;
    }
    for (int i = 0; i < n; i++) knot.bead_positions[i] = Vec3{std::cos(i * 0.1), std::sin(i * 0.1), i * 0.01};
    rebuild_bead_links();
}

static void BM_KnotRoundTrip(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    make_knot(n, 10);
    for (auto _ : state) {
        // A new Knot in each iteration puts its construction and destruction into the measured
        // time along with the two copies.
        Knot k;
        k.copyFromGlobalKnot();
        k.copyToGlobalKnot();
        benchmark::DoNotOptimize(knot.bead_positions[n - 1]);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_KnotRoundTrip)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

static void BM_DeleteFirstComponent(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    int saved_silent = params.silent;
    params.silent = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // The deletion uses up the knot, so it is rebuilt for each iteration with the clock
        // stopped.
        make_knot(n, 2);
        state.ResumeTiming();
        delete_component(0, "0", 1);
        benchmark::DoNotOptimize(knot.bead_count);
    }
    params.silent = saved_silent;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeleteFirstComponent)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

static void BM_StoreSnapshot(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    make_knot(n, 10);
    // Emptied first so that the byte count read after the loop does not include snapshots stored
    // earlier.
    clear_memo_store();
    for (auto _ : state) {
        save_knot_to_memory("bench");
        benchmark::ClobberMemory();
    }
    // Has to be read before the store is cleared below.
    state.counters["bytes_per_bead"] = static_cast<double>(memo_store_bytes()) / n;
    clear_memo_store();
}
BENCHMARK(BM_StoreSnapshot)->Arg(20000)->Unit(benchmark::kMicrosecond);
