// The crossing finder and the commands on it: writhe, DT code and linking numbers of the torus
// knot T(2,101) at 1 000 to 16 000 beads, with the slope of time against bead count, and
// crossings found per second in a compact random globule of 10 000 beads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "model/construction_buffer.h"
#include "construct/torus.h"
#include "core/parameters.h"
#include "core/random.h"
#include "invariants/crossings.h"
#include "invariants/dowker.h"
#include "model/knot_arrays.h"
#include "bench_shapes.h"

namespace {


void BM_WritheTorus(benchmark::State& state) {
    make_torus(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(linking_numbers_and_writhe(0, 1, 0, 0, "", "", 0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WritheTorus)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_DowkerTorus(benchmark::State& state) {
    make_torus(static_cast<int>(state.range(0)));
    std::string code, summary;
    for (auto _ : state) {
        dowker_code_to_string(&code, &summary);
        benchmark::DoNotOptimize(code.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DowkerTorus)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LnknumTorus(benchmark::State& state) {
    make_torus(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(linking_numbers_and_writhe(0, 0, 0, 0, "", "", 0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LnknumTorus)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

// The exponent k of time ~ N^k for the writhe from 1 000 to 16 000 beads (2 is the all-pairs search).
void BM_WritheSlope(benchmark::State& state) {
    auto seconds = [](int beads) {
        make_torus(beads);
        auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < 5; k++) linking_numbers_and_writhe(0, 1, 0, 0, "", "", 0);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    double slope = 0;
    for (auto _ : state) slope = std::log(seconds(16000) / seconds(1000)) / std::log(16.0);
    state.counters["slope"] = slope;
}
BENCHMARK(BM_WritheSlope)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GlobuleCrossings(benchmark::State& state) {
    make_globule(static_cast<int>(state.range(0)));
    long found = 0;
    for (auto _ : state) found += crossing_count();
    state.counters["crossings"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["crossings_per_second"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlobuleCrossings)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The DT code of T(2, 101) at 10^5 and 10^6 beads beside one plain crossing search of the same
// knot (find and free, the least any crossing command must do), in one run: their ratio shows what
// the command costs beyond a single search (the input checks, the labelling, the code).
void BM_DowkerBesideOneSearch(benchmark::State& state) {
    int beads = static_cast<int>(state.range(0));
    make_torus(beads);
    params.mxbx = 2 * beads;
    std::string code, summary;
    double dowker_s = 0, search_s = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        dowker_code_to_string(&code, &summary);
        dowker_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(find_crossings());
        free_crossing_list();
        search_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (code.empty()) state.SkipWithError("no code");
    state.counters["dowker/search"] = dowker_s / search_s;
}
BENCHMARK(BM_DowkerBesideOneSearch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
