// Attempted BFACF moves per second at z = 0.20815: the engine's step on the unit square, on a trefoil
// near 100 edges and on a planar meander of 20000 edges; and the engine beside a plain reference
// engine that makes the same moves from the same random stream over flat arrays, its occupied sites
// in a hash set and, beside it, in the engine's site bytes, in the same run, its moves and final
// chain checked to be the engine's. Items per second = attempted moves; report the median of 5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "core/random.h"
#include "core/vec.h"
#include "lattice/bfacf_moves.h"
#include "tests/unit/lattice_reference.h"
#include "tests/unit/lattice_support.h"

using lattice_test::Chain;

static constexpr long long kBatch = 100000;

static Chain meander_20000() {
    const int W = 100, H = 199;
    Chain c;
    for (int x = 0; x < W; x++) {
        if (x == 0) c.push_back({0, 0, 0});
        if (x % 2 == 0)
            for (int y = 1; y <= H; y++) c.push_back({x, y, 0});
        else
            for (int y = H; y >= 1; y--) c.push_back({x, y, 0});
    }
    for (int x = W - 1; x >= 1; x--) c.push_back({x, 0, 0});
    return c;
}

static Chain bench_chain(int which) {
    if (which == 0) return lattice_test::unit_square();
    if (which == 1) return lattice_test::lattice_trefoil(2.6);
    return meander_20000();
}

static void BM_BfacfStep(benchmark::State& state) {
    double saved = clk_z;
    clk_z = 0.20815;
    ClkEngine* e = lattice_test::build_engine({bench_chain(static_cast<int>(state.range(0)))});
    state.counters["edges at start"] = e->edge_count;
    sRand(1);
    for (auto _ : state) benchmark::DoNotOptimize(bfacf_steps(e, kBatch));
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["edges at end"] = e->edge_count;
    clk_destroy_engine(e);
    clk_z = saved;
}
BENCHMARK(BM_BfacfStep)->Arg(0)->Arg(1)->Arg(2)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// ---- The reference: the same rules written plainly (tests/unit/lattice_reference.h) ----

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// The engine's bfacf_steps beside the plain reference engine on the same chain from the same seed,
// in the same run, with its occupied sites in a hash set (the plain engine) and in the engine's own
// site bytes; every round checks that all three made the same moves of each kind and end on the
// same chain (the benchmark fails otherwise). "speedup" is the plain reference's time over the
// engine's, "speedup over site bytes" that of the reference with the engine's site bytes, the
// medians of the rounds.
template <class Sites>
static double time_reference(lattice_test::FlatChain<Sites>& ref, long long moves, long long* made) {
    auto t0 = std::chrono::steady_clock::now();
    long long n = 0;
    for (long long i = 0; i < moves; i++) n += ref.step_once();
    *made = n;  // compared with the engine's count, so the loop stays
    return seconds_since(t0);
}

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

static void BM_BfacfBesideReference(benchmark::State& state) {
    constexpr long long kMoves = 1000000;
    double saved = clk_z;
    clk_z = 0.20815;
    std::vector<double> ratios, dense_ratios;
    double engine_s = 0, reference_s = 0, dense_s = 0;
    long long made = 0;
    for (auto _ : state) {
        ClkEngine* e = lattice_test::build_engine({bench_chain(static_cast<int>(state.range(0)))});
        sRand(1);
        lattice_test::FlatChain<lattice_test::HashedSites> ref(e, current_seed());
        lattice_test::FlatChain<lattice_test::DenseSites> dense(e, current_seed());
        auto t0 = std::chrono::steady_clock::now();
        const long long engine_made = bfacf_steps(e, kMoves);
        const double te = seconds_since(t0);
        long long ref_made = 0, dense_made = 0;
        const double td = time_reference(dense, kMoves, &dense_made);
        const double tr = time_reference(ref, kMoves, &ref_made);
        const bool same = engine_made == ref_made && engine_made == dense_made && ref.same_moves_as(e) &&
                          dense.same_moves_as(e);
        state.counters["edges at end"] = e->edge_count;
        clk_destroy_engine(e);
        if (!same) {
            state.SkipWithError("the engine and the reference made different moves");
            break;
        }
        ratios.push_back(tr / te);
        dense_ratios.push_back(td / te);
        engine_s += te, reference_s += tr, dense_s += td, made += engine_made;
    }
    clk_z = saved;
    if (ratios.empty()) return;
    state.counters["speedup"] = median(ratios);
    state.counters["speedup over site bytes"] = median(dense_ratios);
    state.counters["engine Mmoves/s"] = 1e-6 * kMoves * ratios.size() / engine_s;
    state.counters["reference Mmoves/s"] = 1e-6 * kMoves * ratios.size() / reference_s;
    state.counters["site bytes reference Mmoves/s"] = 1e-6 * kMoves * ratios.size() / dense_s;
    state.counters["made per round"] = static_cast<double>(made) / ratios.size();
}
BENCHMARK(BM_BfacfBesideReference)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond);
