// Inner-loop utilities: random draws and directions, and segment-segment distances (the
// relaxation, crossing and thickness loops call these millions of times).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/geometry.h"
#include "core/parameters.h"
#include "core/random.h"

static void BM_rand_uniform(benchmark::State& state) {
    sRand(1);
    for (auto _ : state) benchmark::DoNotOptimize(rand_uniform());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_rand_uniform);

static void BM_random_unit_vector(benchmark::State& state) {
    sRand(1);
    Vec3 v;
    for (auto _ : state) {
        random_unit_vector(&v);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_random_unit_vector);

// A fixed pool of segment pairs of a random chain in a box, so every run times the same mix of
// interior and end-clamped cases.
struct SegmentPairs {
    std::vector<Vec3> p0, p1, q0, q1;
    explicit SegmentPairs(double spread) {
        sRand(99);
        for (int i = 0; i < 1024; i++) {
            Vec3 a, b, c, d, u;
            random_vector_in_cube(&a, spread);
            add_vector(&b, &a, mult_vector(&u, random_unit_vector(&u), 0.2));
            random_vector_in_cube(&c, spread);
            add_vector(&d, &c, mult_vector(&u, random_unit_vector(&u), 0.2));
            p0.push_back(a), p1.push_back(b), q0.push_back(c), q1.push_back(d);
        }
    }
};

static void BM_closest_points_on_segments(benchmark::State& state) {
    SegmentPairs pairs(0.3);
    size_t i = 0;
    Vec3 op, oq;
    for (auto _ : state) {
        benchmark::DoNotOptimize(closest_points_on_segments(&pairs.p0[i], &pairs.p1[i], &pairs.q0[i], &pairs.q1[i], &op, &oq));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_closest_points_on_segments);

// Mostly far pairs, as in a knot where few segments are near each other: the box test decides.
static void BM_segment_distance_if_close(benchmark::State& state) {
    params.close = 0.12;
    SegmentPairs pairs(5.0);
    size_t i = 0;
    Vec3 op, oq;
    for (auto _ : state) {
        benchmark::DoNotOptimize(segment_distance_if_close(&pairs.p0[i], &pairs.p1[i], &pairs.q0[i], &pairs.q1[i], &op, &oq));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_segment_distance_if_close);
