// Recombination site enumeration and uniform selection on planar meanders of 1000, 10000 and 100000
// edges (every column pair side by side is a row of direct sites): items per second = edges, which
// stays flat when the cost is linear. The narrow arc-distance window (2 ... 4) is timed separately:
// its ring walks cost more on long rings. At 100 000 edges the edge records (72 bytes each, walked
// twice) no longer fit the caches, so what growth in the cost per edge remains is memory bandwidth.
#include <benchmark/benchmark.h>

#include "core/random.h"
#include "lattice/clk_recombination.h"
#include "tests/unit/lattice_support.h"

using lattice_test::Chain;

static Chain meander(int edges) {
    const int H = 99, W = edges / (H + 1);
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

struct MeanderEngine {
    ClkLattice saved = clk_lattice;
    ClkEngine* engine;
    explicit MeanderEngine(int edges) {
        clk_set_lattice_dimensions(edges / 100 + 40, 140, 12);
        engine = lattice_test::build_engine({meander(edges)});
    }
    ~MeanderEngine() {
        clk_destroy_engine(engine);
        clk_lattice = saved;
    }
};

static void BM_RecomboEnumerateSites(benchmark::State& state) {
    MeanderEngine m(static_cast<int>(state.range(0)));
    recombo_min_distance = static_cast<int>(state.range(1));
    recombo_max_distance = static_cast<int>(state.range(2));
    for (auto _ : state) benchmark::DoNotOptimize(recombo_enumerate_sites(m.engine, nullptr));
    recombo_min_distance = recombo_max_distance = 0;
    state.SetItemsProcessed(state.iterations() * m.engine->edge_count);
}
BENCHMARK(BM_RecomboEnumerateSites)->Args({1000, 0, 0})->Args({10000, 0, 0})->Args({100000, 0, 0})
    ->Args({1000, 2, 4})->Args({10000, 2, 4})->Args({100000, 2, 4})->Unit(benchmark::kMicrosecond);

// Enumerate, record, pick and perform; the meander is rebuilt outside the timing every 64 picks so
// the splits do not pile up.
static void BM_RecomboSelectPair(benchmark::State& state) {
    const int edges = static_cast<int>(state.range(0));
    MeanderEngine* m = new MeanderEngine(edges);
    int picks = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(recombo_select_pair(m->engine));
        if (++picks % 64 == 0) {
            state.PauseTiming();
            delete m;
            m = new MeanderEngine(edges);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * edges);
    delete m;
}
BENCHMARK(BM_RecomboSelectPair)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
