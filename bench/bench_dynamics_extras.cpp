// The segment-pair distance histogram of `pairs dhist` on closed random polygons of 2 000 and
// 5 000 beads, in pairs per second, beside a plain double loop of closest_points_on_segments over
// the same pairs; and the cost per relaxation step of ten rotors attached at 1 000 beads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_shapes.h"
#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "dynamics/bead_deletion.h"
#include "dynamics/rotors.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"

void register_rotor_commands();

namespace {

long long pair_count() {
    long long n = 0;
    for_each_segment_pair([&](int, int, int, int) { n++; });
    return n;
}

void BM_DistanceHistogram(benchmark::State& state) {
    make_globule(static_cast<int>(state.range(0)));
    const long long pairs = pair_count();
    for (auto _ : state) benchmark::DoNotOptimize(segment_distance_counts(10, 0.5));
    state.counters["pairs_per_s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DistanceHistogram)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DistanceHistogramReference(benchmark::State& state) {
    make_globule(static_cast<int>(state.range(0)));
    const long long pairs = pair_count();
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    for (auto _ : state) {
        std::vector<int> counts(11, 0);
        for_each_segment_pair([&](int i, int, int j, int) {
            Vec3 a, b;
            double d = closest_points_on_segments(&p[i], &p[next[i]], &p[j], &p[next[j]], &a, &b);
            int bin = static_cast<int>(d / 0.5);
            counts[bin >= 10 ? 10 : bin]++;
        });
        benchmark::DoNotOptimize(counts);
    }
    state.counters["pairs_per_s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DistanceHistogramReference)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten rotors from ten copies of one ring, each pulling a bead of the knot.
void BM_TenRotorsPerStep(benchmark::State& state) {
    static bool registered = false;
    if (!registered) {
        register_rotor_commands();
        registered = true;
    }
    make_torus(1000);
    capture_output = 1;
    for (int k = 0; k < 10; k++) execute_formatted_command("rotor period 250 add r%d let r%d pull bead %d", k, k, 100 * k);
    capture_output = 0;
    for (auto _ : state) apply_rotor_forces();
    rotor_init();
}
BENCHMARK(BM_TenRotorsPerStep)->Unit(benchmark::kMicrosecond);

}  // namespace
