// The planar triangulation of 10^4 to 10^6 uniform random points (time over n log n should stay
// flat; compare with scipy.spatial.Delaunay on the same points, seed 7: see the report in the commit
// message), and a proximity-map recompute at the 1500-bead limit beside a plain loop of the same
// segment distances.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/geometry.h"
#include "bench_shapes.h"
#include "model/knot_arrays.h"
#include "scenery/delaunay.h"
#include "scenery/proximity_map.h"

namespace {

std::vector<double> random_points(std::size_t n) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(0, 1000);
    std::vector<double> xy(2 * n);
    for (double& v : xy) v = u(gen);
    return xy;
}

void BM_PlanarTriangulation(benchmark::State& state) {
    const std::size_t n = std::size_t(state.range(0));
    const std::vector<double> xy = random_points(n);
    std::size_t triangles = 0;
    for (auto _ : state) {
        PlanarTriangulation t(xy);
        triangles = t.triangles.size() / 3;
        benchmark::DoNotOptimize(t.triangles.data());
    }
    state.counters["triangles"] = double(triangles);
    state.counters["ns_per_nlogn"] = benchmark::Counter(double(n) * std::log2(double(n)),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanarTriangulation)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void make_trefoil(int n) {
    if (knot.bead_capacity < n) allocate_beads(n, 1);
    if (knot.component_capacity < 2) allocate_components(2, 1);
    for (int k = 0; k < n; k++) {
        const double t = 2 * M_PI * k / n;
        knot.bead_positions[k] = {std::sin(t) + 2 * std::sin(2 * t), std::cos(t) - 2 * std::cos(2 * t), -std::sin(3 * t)};
    }
    close_as_one_component(n);
}

void BM_ProximityMapRecompute(benchmark::State& state) {
    make_trefoil(1500);
    proximity_map.mode = 1;
    for (auto _ : state) compute_proximity_map();
    knot.bead_count = 0;
}
BENCHMARK(BM_ProximityMapRecompute)->Unit(benchmark::kMillisecond);

// The same n (n - 1) / 2 closest-segment distances into a packed array, without the map.
void BM_PlainSegmentDistances(benchmark::State& state) {
    make_trefoil(1500);
    const int n = knot.bead_count;
    std::vector<double> out(std::size_t(n) * (n + 1) / 2);
    const Vec3* p = knot.bead_positions;
    for (auto _ : state) {
        double* v = out.data();
        for (int i = 0; i < n; i++) {
            *v++ = 0;
            for (int j = i + 1; j < n; j++) {
                Vec3 a, b;
                *v++ = closest_points_on_segments(&p[i], &p[knot.next_bead[i]], &p[j], &p[knot.next_bead[j]], &a, &b);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    knot.bead_count = 0;
}
BENCHMARK(BM_PlainSegmentDistances)->Unit(benchmark::kMillisecond);

}  // namespace
