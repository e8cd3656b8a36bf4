// The Gaussian walk at 1 000 and 5 000 beads: every proposal is a clearance test against all the
// segments placed so far, so a walk of n beads costs about n^2 / 2 segment tests (beads per second
// fall with n). The steps have a fixed length (sigma 0) so that every walk reaches n beads: with
// sigma 1 a step shorter than `close' ends the walk after some hundreds of beads. A uniform knot
// beside it for scale: one draw loop, linear in n.
#include <benchmark/benchmark.h>

#include "construct/random_knots.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"

static void prepare() {
    graphics_enabled = 0;
    set_default_parameters();
    params.verbose = 0;
    params.silent = 1;
    if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
    if (knot.component_capacity < 1022) allocate_components(1022, 1);
}

static void BM_GaussianWalk(benchmark::State& state) {
    prepare();
    const int n = static_cast<int>(state.range(0));
    sRand(7);
    long long placed = 0;
    for (auto _ : state) {
        random_gaussian_walk(n, 2000, 4, 3, 0);
        placed += knot.bead_count;
    }
    state.counters["beads_per_s"] = benchmark::Counter(static_cast<double>(placed),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GaussianWalk)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

static void BM_UniformKnot(benchmark::State& state) {
    prepare();
    const int n = static_cast<int>(state.range(0));
    const double reals[2] = {0, static_cast<double>(n)};
    sRand(7);
    for (auto _ : state) {
        random_uniform_knot('e', n, reals, 1);
        benchmark::DoNotOptimize(knot.bead_count);
    }
    state.counters["beads_per_s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UniformKnot)->Arg(5000)->Unit(benchmark::kMillisecond);
