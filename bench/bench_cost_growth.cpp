// How the costs grow: each measured at sizes 10x (the crossing search: 100x) apart on one core,
// its exponent d log t / d log N printed (1 is linear; the best known method's own is given
// beside each): the collision test of a step on a knot refined below `close` (springs only, so
// the step is the test and the moves; linear), the crossing search of T(2, 101) from 10^5 to 10^7
// beads (N log N) and the thickness search on a globule and on a smooth knot refined far below its
// thickness (near-linear), and the minimum distance between non-adjacent segments on the same
// refined knot (near-linear). ted and the Gauss integrals are sums over all pairs, 2 by their nature.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "bench_shapes.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "dynamics/energy.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "invariants/crossings.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"

namespace {

double seconds_of(const std::function<void()>& fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best of three runs at each size; set_up(n) makes the input, run() is timed.
void exponent(benchmark::State& state, int small, const std::function<void(int)>& set_up,
              const std::function<void()>& run) {
    set_parallel_threads(1);
    double t[2] = {0, 0};
    const int n[2] = {small, 10 * small};
    for (auto _ : state)
        for (int k = 0; k < 2; k++) {
            set_up(n[k]);
            for (int round = 0; round < 3; round++) {
                const double s = seconds_of(run);
                t[k] = round == 0 || s < t[k] ? s : t[k];
            }
        }
    set_parallel_threads(0);
    state.counters["small_ms"] = 1e3 * t[0];
    state.counters["large_ms"] = 1e3 * t[1];
    state.counters["exponent"] = std::log(t[1] / t[0]) / std::log(10.0);
}

// T(2, 101) scaled so that its mean edge is a tenth of close: every move of the step is refused.
void refined_torus(int n) {
    make_torus(n);
    set_default_parameters();
    reset_dynamics_parameters();
    graphics_enabled = 0;
    params.elecforce = 0;
    double length = 0;
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& p = knot.bead_positions[b];
        const Vec3& q = knot.bead_positions[knot.next_bead[b]];
        length += std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
    }
    const double s = 0.1 * params.close * knot.bead_count / length;
    for (int b = 0; b < knot.bead_count; b++) {
        Vec3& p = knot.bead_positions[b];
        p = Vec3{p.x * s, p.y * s, p.z * s};
    }
    collision_mode = kCollisionFast;
    params.ittarget = 2000000000;
}

void BM_ExponentCollisionTestBelowClose(benchmark::State& state) {
    exponent(state, 20000, refined_torus, [] { run_relaxation_batch(1); });
}
BENCHMARK(BM_ExponentCollisionTestBelowClose)->Iterations(1)->Unit(benchmark::kMillisecond);

// The crossing search over 100x sizes, 10^5 to 10^7 beads of T(2, 101), on one core: the time a
// bead at each size (best of three) and the exponent over the whole range and over each 10x step.
// N log N gives 1.0 + 1 / ln N, about 1.06 here. The knot of 10^7 beads and the search's scratch
// take about 1 GiB.
void BM_ExponentCrossingSearchTo1e7(benchmark::State& state) {
    set_parallel_threads(1);
    const int n[3] = {100000, 1000000, 10000000};
    double t[3] = {0, 0, 0};
    for (auto _ : state)
        for (int k = 0; k < 3; k++) {
            make_torus(n[k]);
            params.mxbx = 2 * n[k];
            for (int round = 0; round < 3; round++) {
                const double s = seconds_of([] {
                    benchmark::DoNotOptimize(find_crossings());
                    free_crossing_list();
                });
                t[k] = round == 0 || s < t[k] ? s : t[k];
            }
        }
    set_parallel_threads(0);
    size_crossing_arrays(0);
    static const char* const per_bead[3] = {"us_bead_1e5", "us_bead_1e6", "us_bead_1e7"};
    for (int k = 0; k < 3; k++) state.counters[per_bead[k]] = 1e6 * t[k] / n[k];
    state.counters["exponent_1e5_1e6"] = std::log(t[1] / t[0]) / std::log(10.0);
    state.counters["exponent_1e6_1e7"] = std::log(t[2] / t[1]) / std::log(10.0);
    state.counters["exponent"] = std::log(t[2] / t[0]) / std::log(100.0);
}
BENCHMARK(BM_ExponentCrossingSearchTo1e7)->Iterations(1)->Unit(benchmark::kMillisecond);

// The counters of a search's growth on the refined trefoil (t at 10^4, 10^5 and 10^6 beads) beside
// the plain search (pairs at 2000 and 20000), and whether the two gave the same answer.
void count_refined_growth(benchmark::State& state, const double t[3], const double pairs[2], bool same) {
    state.counters["refined_ms_1e4"] = 1e3 * t[0];
    state.counters["refined_ms_1e6"] = 1e3 * t[2];
    state.counters["refined_exponent"] = std::log(t[2] / t[0]) / std::log(100.0);
    state.counters["refined_exponent_1e5_1e6"] = std::log(t[2] / t[1]) / std::log(10.0);
    state.counters["all_pairs_ms_2e4"] = 1e3 * pairs[1];
    state.counters["all_pairs_exponent"] = std::log(pairs[1] / pairs[0]) / std::log(10.0);
    state.counters["same_answer"] = same ? 1 : 0;
}

// On the globule; then on a trefoil of 1000 beads refined to 10^4, 10^5 and 10^6 (edges far
// below the thickness), beside the plain all-pairs search on the same knot at 2000 and 20000
// beads (its exponent is 2), which must give the same answer at 20000.
void BM_ExponentThicknessGrid(benchmark::State& state) {
    exponent(state, 20000, make_globule, [] { benchmark::DoNotOptimize(knot_thickness()); });
    set_parallel_threads(1);
    const int n[3] = {10000, 100000, 1000000};
    double t[3] = {0, 0, 0}, pairs[2] = {0, 0};
    bool same = false;
    for (int k = 0; k < 3; k++) {
        make_refined_trefoil(n[k]);
        for (int round = 0; round < 3; round++) {
            const double s = seconds_of([] { benchmark::DoNotOptimize(knot_thickness()); });
            t[k] = round == 0 || s < t[k] ? s : t[k];
        }
    }
    for (int k = 0; k < 2; k++) {
        make_refined_trefoil(k ? 20000 : 2000);
        pairs[k] = seconds_of([] { benchmark::DoNotOptimize(all_pairs_knot_thickness()); });
        if (k) {
            const ThicknessBest plain = thickness_best;
            const double tree = knot_thickness();
            same = tree == plain.separation && thickness_best.first == plain.first &&
                   thickness_best.second == plain.second;
        }
    }
    set_parallel_threads(0);
    count_refined_growth(state, t, pairs, same);
}
BENCHMARK(BM_ExponentThicknessGrid)->Iterations(1)->Unit(benchmark::kMillisecond);

// The minimum distance between non-adjacent segments on one core: a trefoil of 1000 beads refined
// to 10^4, 10^5 and 10^6 beads and T(2, 101) of as many (best of three at each), beside the walk
// over every pair on the same refined knot at 2000 and 20000 beads (its exponent is 2), which must
// give the same distance and pair at 20000.
void BM_ExponentMinimumDistance(benchmark::State& state) {
    set_parallel_threads(1);
    const int n[3] = {10000, 100000, 1000000};
    double t[3] = {0, 0, 0}, torus_t[3] = {0, 0, 0}, pairs[2] = {0, 0};
    bool same = false;
    for (auto _ : state) {
        for (int k = 0; k < 3; k++)
            for (int shape = 0; shape < 2; shape++) {
                if (shape) make_torus(n[k]);
                else make_refined_trefoil(n[k]);
                double& best = shape ? torus_t[k] : t[k];
                for (int round = 0; round < 3; round++) {
                    const double s = seconds_of([] { benchmark::DoNotOptimize(minimum_segment_distance()); });
                    best = round == 0 || s < best ? s : best;
                }
            }
        for (int k = 0; k < 2; k++) {
            make_refined_trefoil(k ? 20000 : 2000);
            double walk = 0;
            pairs[k] = seconds_of([&walk] { walk = all_pairs_minimum_segment_distance(); });
            if (k) {
                const int first = closest_pair_first, second = closest_pair_second;
                const double tree = minimum_segment_distance();
                same = tree == walk && closest_pair_first == first && closest_pair_second == second;
            }
        }
    }
    set_parallel_threads(0);
    count_refined_growth(state, t, pairs, same);
    state.counters["torus_ms_1e6"] = 1e3 * torus_t[2];
    state.counters["torus_exponent"] = std::log(torus_t[2] / torus_t[0]) / std::log(100.0);
}
BENCHMARK(BM_ExponentMinimumDistance)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
