// The lattice command's costs: attempted moves per second through `bfacf tstep' (the unit square and
// a trefoil near 100 edges; to compare with BM_BfacfStep), one idle batch `bfacf step 0' (1000
// moves, the copy into the knot and the jitter), and the NEWS canonical form at 100 and 1000
// letters. Report the median of 5.
#include <benchmark/benchmark.h>

#include <string>

#include "app/register_all.h"
#include "bench_shapes.h"
#include "core/command.h"
#include "core/output.h"
#include "core/random.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_command.h"
#include "lattice/clk_news.h"
#include "tests/unit/lattice_support.h"

namespace {

// A NEWS walk of the trefoil the engine benchmark uses, or of the square.
std::string bench_walk(int which) {
    if (which == 0) return "NESW";
    lattice_test::Chain c = lattice_test::lattice_trefoil(2.6);
    std::string s;
    for (size_t k = 0; k < c.size(); k++) {
        IVec3 a = c[k], b = c[(k + 1) % c.size()];
        IVec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
        s += clk_directions.names[clk_direction_index(d)][0];
    }
    return s;
}

void load_walk(int which) {
    if (!command_exists("bfacf")) register_all_commands();
    capture_output = 1;
    execute_command_line("verbose = 0");
    execute_command_line(("bfacf news " + bench_walk(which)).c_str());
    capture_output = 0;
    captured_output.clear();
}

void BM_BfacfTstepCommand(benchmark::State& state) {
    const DrawingModeKept mode;  // the lattice shows its walk as cylinders and beads
    load_walk(static_cast<int>(state.range(0)));
    sRand(1);
    const long long batch = 100000;
    for (auto _ : state) {
        capture_output = 1;
        execute_command_line("bfacf tstep 100000");
        capture_output = 0;
        captured_output.clear();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["edges at end"] = clk_engine ? clk_engine->edge_count : 0;
}
BENCHMARK(BM_BfacfTstepCommand)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_BfacfIdleBatch(benchmark::State& state) {
    const DrawingModeKept mode;
    load_walk(1);
    sRand(2);
    for (auto _ : state) execute_command_line("bfacf step 0");
    state.counters["edges at end"] = clk_engine ? clk_engine->edge_count : 0;
}
BENCHMARK(BM_BfacfIdleBatch)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// A closed walk of n letters (n a multiple of 4): a 2 x (n/2 - 2) rectangle.
std::string rectangle_walk(int n) {
    int side = n / 2 - 2;
    return std::string(side, 'N') + "EE" + std::string(side, 'S') + "WW";
}

void BM_NewsCanonicalForm(benchmark::State& state) {
    std::string walk = rectangle_walk(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string s = walk;
        canonical_news_string(s, static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_NewsCanonicalForm)->Args({100, 0})->Args({1000, 0})->Args({1000, 1})->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
