// Filament edge editing on long chains: resampling and subdividing must grow linearly with the
// number of edges (checked by the fitted complexity over 2 000 to 20 000 edges).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "model/filament.h"

// A closed helix-like ring of n edges with unequal edge lengths.
static Filament make_ring(int n) {
    std::vector<Vec3> pts;
    pts.reserve(n);
    for (int i = 0; i < n; i++) {
        double t = 2 * M_PI * i / n + 0.3 * std::sin(7.0 * i / n);
        pts.push_back(Vec3{100 * std::cos(t), 100 * std::sin(t), std::sin(20 * t)});
    }
    return Filament(pts, 1);
}

static void BM_Resample(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Filament ring = make_ring(n);
    double step = ring.length() / n;
    // Resampling a resampled ring gives the same number of edges again: one ring serves throughout.
    for (auto _ : state) {
        ring.resample(step);
        benchmark::DoNotOptimize(ring.edges.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Resample)->RangeMultiplier(10)->Range(2000, 20000)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

static void BM_Subdivide(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Filament ring = make_ring(n);
    for (auto _ : state) {
        state.PauseTiming();
        Filament f = ring;
        state.ResumeTiming();
        f.subdivideEdges(3);
        benchmark::DoNotOptimize(f.edges.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Subdivide)->RangeMultiplier(10)->Range(2000, 20000)->Arg(5000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
