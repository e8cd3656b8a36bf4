// DNA looping trials: trials per second of the search with acnI 50 60 (every trial builds both
// loops' inverse configuration and fails at its ACN test), against the two split_gauss_linking calls
// of a trial run alone on the same loops. A trial should cost within about twice those two calls.
#include <benchmark/benchmark.h>

#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "dna/dna_loop.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"
#include "model/world.h"

static void dna_bench_setup() {
    capture_output = 1;
    params.verbose = 0;
    if (knot.bead_capacity < 1000) allocate_beads(1000, 1);
    if (knot.component_capacity < 20) allocate_components(20, 1);
    dna_params = DnaLoopParameters();
    dna_params.acni_min = 50;
    dna_params.acni_max = 60;
    dna_reserve_loop_room();
    sRand(11);
}

static void BM_DnaLoopFailingTrials(benchmark::State& state) {
    dna_bench_setup();
    for (auto _ : state) benchmark::DoNotOptimize(dna_random_trial());
    captured_output.clear();
    capture_output = 0;
    dna_params = DnaLoopParameters();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DnaLoopFailingTrials);

static void BM_DnaLoopTwoLinkingSums(benchmark::State& state) {
    dna_bench_setup();
    dna_params.acni_max = 1e9;
    dna_params.acni_min = 0;
    while (!make_loop(kLoopInverse, 0, utility_sphere_radius * utility_sphere_radius)) dna_random_trial();
    for (auto _ : state) {
        benchmark::DoNotOptimize(split_gauss_linking(3));
        benchmark::DoNotOptimize(split_gauss_linking(3));
    }
    captured_output.clear();
    capture_output = 0;
    dna_params = DnaLoopParameters();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DnaLoopTwoLinkingSums);
