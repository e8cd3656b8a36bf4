// Diffusion-limited aggregation: `dla 1000` with 500 walkers against 1000 seed segments (fixed
// seed), beside a plain loop of the same random steps and midpoint-distance checks over an array of
// records in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/geometry.h"
#include "core/random.h"
#include "scenery/dla.h"

namespace {

void seed_aggregate() {
    reset_dla(0);
    sRand(7);
    for (int k = 0; k < 1000; k++) {
        const double a = 2 * M_PI * k / 1000;
        dla_add_segment(Vec3{3 * std::cos(a), 3 * std::sin(a), 0}, Vec3{3 * std::cos(a + 0.01), 3 * std::sin(a + 0.01), 0}, -1);
    }
    dla.walkers.clear();
    for (int w = 0; w < 500; w++) {
        Vec3 p;
        random_unit_vector(&p);
        mult_vector(&p, &p, 3.3);
        dla.walkers.push_back(p);
    }
}

void BM_DlaGrow(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        seed_aggregate();
        state.ResumeTiming();
        grow_dla(1000);
    }
    state.counters["segments"] = double(dla.segments.size());
    reset_dla(0);
}
BENCHMARK(BM_DlaGrow)->Unit(benchmark::kMillisecond);

// The same steps over plain records: each walker's move, then every segment's midpoint test and,
// within the prefilter, the exact distance.
void BM_DlaPlainLoop(benchmark::State& state) {
    struct Seg {
        Vec3 a, b, m;
    };
    for (auto _ : state) {
        state.PauseTiming();
        seed_aggregate();
        std::vector<Seg> segs;
        for (const DlaSegment& s : dla.segments) segs.push_back(Seg{s.start, s.end, s.middle});
        std::vector<Vec3> walkers = dla.walkers;
        double radius = dla.radius;
        state.ResumeTiming();
        for (int step = 0; step < 1000; step++)
            for (Vec3& w : walkers) {
                Vec3 d;
                random_unit_vector(&d);
                mult_vector(&d, &d, 0.05 * rand_uniform());
                add_vector(&w, &w, &d);
                double best = 1e19;
                Vec3 near{0, 0, 0};
                bool hit = false;
                for (const Seg& s : segs) {
                    if (distance_squared(&s.m, &w) >= 0.0225) continue;
                    Vec3 on;
                    double dist = closest_point_on_segment(&on, &w, &s.a, &s.b);
                    if (dist < 0.1 && dist < best) best = dist, near = on, hit = true;
                }
                if (hit) {
                    Seg s{near, w, w};
                    midpoint(&s.m, &near, &w);
                    segs.push_back(s);
                    radius = std::max(radius, vector_length(&s.m));
                    random_unit_vector(&w);
                    mult_vector(&w, &w, 1.08 * radius);
                }
            }
        benchmark::DoNotOptimize(segs.data());
    }
    reset_dla(0);
}
BENCHMARK(BM_DlaPlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
