// The tangle-equation solver on large numerators: the cost follows the divisors of Z - sA.
#include <benchmark/benchmark.h>

#include "velmora/tangle_solver.h"

// Just the third field, Z, varies between runs; the other eleven stay fixed. DoNotOptimize keeps
// the otherwise unused result alive.
static void BM_SolveLargeNumerator(benchmark::State& state) {
    const int Z = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bool ok = solve_tangle_equations({1, 1, Z, 1, 0, 1, 2, 1, 0, 0, 0, 0});
        benchmark::DoNotOptimize(ok);
    }
}
// 720720 has 240 divisors, while 2147483647 is prime and the largest 32-bit int, so the cast to
// int still holds it exactly.
BENCHMARK(BM_SolveLargeNumerator)->Arg(1000)->Arg(1000000)->Arg(720720)->Arg(2147483647)->Unit(benchmark::kMillisecond);

static void BM_CrossingChangeLargeNumerator(benchmark::State& state) {
    const int Z = static_cast<int>(state.range(0));
    for (auto _ : state) {
        bool ok = solve_tangle_equations({1, 1, Z, 2, 1, 1, 1, -1, 0, 0, 0, 4 | 8 | 1});
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_CrossingChangeLargeNumerator)->Arg(1000001)->Arg(2147483647)->Unit(benchmark::kMillisecond);
