// The spatial measures: exact ACN and writhe on all cores and on one core against the plain loop
// of the four-arcsine formula (T(2,101) at 1 000 to 4 000 beads and a compact globule), checked
// against a serial two-triangle solid-angle sum, the thickness against a brute-force
// pass, ted on the threads against its serial loop, and abn and acn bf at 200 and 800 beads with
// their slope against N.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench_shapes.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parallel.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"

namespace {

// The plain loop: the four-arcsine solid-angle term of the exact form as it was first written
// (four cross products, four normalisations, four arcsines per pair), in one serial loop over the
// iterator's pairs. The speed reference.
double plain_exact_acn(double* writhe) {
    auto sub = [](const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](const Vec3& a, const Vec3& b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto unit = [&](const Vec3& v) {
        double l = std::sqrt(dot(v, v));
        return l == 0 ? v : Vec3{v.x / l, v.y / l, v.z / l};
    };
    double acn = 0, wr = 0;
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    for_each_segment_pair([&](int i, int, int j, int) {
        const Vec3 &p1 = p[i], &p2 = p[next[i]], &p3 = p[j], &p4 = p[next[j]];
        Vec3 r13 = sub(p3, p1), r14 = sub(p4, p1), r23 = sub(p3, p2), r24 = sub(p4, p2);
        Vec3 m1 = unit(cross(r13, r14)), m2 = unit(cross(r14, r24)), m3 = unit(cross(r24, r23)),
             m4 = unit(cross(r23, r13));
        double omega = std::asin(dot(m1, m2)) + std::asin(dot(m2, m3)) + std::asin(dot(m3, m4)) + std::asin(dot(m4, m1));
        if (std::isnan(omega)) return;
        acn += omega;
        double t = dot(cross(sub(p4, p3), sub(p2, p1)), r13);
        wr += t > 0 ? omega : (t < 0 ? -omega : 0);
    });
    *writhe = wr / (2 * M_PI);
    return acn / (2 * M_PI);
}

// The value reference: the solid angle of each pair as the two spherical triangles (r13, r14, r24)
// and (r13, r24, r23), each by its own atan2, in one serial loop.
double reference_exact_acn(double* writhe) {
    auto sub = [](const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto dot = [](const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    auto cross = [](const Vec3& a, const Vec3& b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto len = [&](const Vec3& v) { return std::sqrt(dot(v, v)); };
    auto triangle = [&](const Vec3& a, const Vec3& b, const Vec3& c) {
        double den = len(a) * len(b) * len(c) + dot(a, b) * len(c) + dot(a, c) * len(b) + dot(b, c) * len(a);
        return 2 * std::atan2(dot(a, cross(b, c)), den);
    };
    double acn = 0, wr = 0;
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    for_each_segment_pair([&](int i, int, int j, int) {
        const Vec3 &p1 = p[i], &p2 = p[next[i]], &p3 = p[j], &p4 = p[next[j]];
        Vec3 r13 = sub(p3, p1), r14 = sub(p4, p1), r23 = sub(p3, p2), r24 = sub(p4, p2);
        double omega = -(triangle(r13, r14, r24) + triangle(r13, r24, r23));
        acn += std::fabs(omega);
        wr += omega;
    });
    *writhe = wr / (2 * M_PI);
    return acn / (2 * M_PI);
}

void check_against_reference(benchmark::State& state) {
    double ref_w = 0, ref = reference_exact_acn(&ref_w);
    double acn = exact_acn_and_writhe();
    double rel = std::fabs(acn - ref) / ref + std::fabs(gauss_writhe_sum - ref_w) / ref;
    state.counters["rel_diff"] = rel;
    if (rel > 1e-12) state.SkipWithError("exact ACN differs from the reference");
}

// threads 0: all of the machine's; 1: one core, for the speed per core against the plain loop.
void exact_acn(benchmark::State& state, int beads, bool globule, int threads) {
    if (globule) make_globule(beads);
    else make_torus(beads);
    set_parallel_threads(threads);
    check_against_reference(state);
    for (auto _ : state) benchmark::DoNotOptimize(exact_acn_and_writhe());
    set_parallel_threads(0);
}

void BM_ExactAcnTorus(benchmark::State& state) { exact_acn(state, static_cast<int>(state.range(0)), false, 0); }
BENCHMARK(BM_ExactAcnTorus)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactAcnTorusOneCore(benchmark::State& state) { exact_acn(state, static_cast<int>(state.range(0)), false, 1); }
BENCHMARK(BM_ExactAcnTorusOneCore)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactAcnTorusPlain(benchmark::State& state) {
    make_torus(static_cast<int>(state.range(0)));
    double w;
    for (auto _ : state) benchmark::DoNotOptimize(plain_exact_acn(&w));
}
BENCHMARK(BM_ExactAcnTorusPlain)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactAcnGlobule(benchmark::State& state) { exact_acn(state, 2000, true, 0); }
BENCHMARK(BM_ExactAcnGlobule)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactAcnGlobuleOneCore(benchmark::State& state) { exact_acn(state, 2000, true, 1); }
BENCHMARK(BM_ExactAcnGlobuleOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactAcnGlobulePlain(benchmark::State& state) {
    make_globule(2000);
    double w;
    for (auto _ : state) benchmark::DoNotOptimize(plain_exact_acn(&w));
}
BENCHMARK(BM_ExactAcnGlobulePlain)->Unit(benchmark::kMillisecond)->UseRealTime();

// ted through the command (on the threads) beside the serial loop of the same distances.
void BM_Ted(benchmark::State& state) {
    static bool registered = (register_all_commands(), true);
    (void)registered;
    make_torus(static_cast<int>(state.range(0)));
    capture_output = 1;
    for (auto _ : state) {
        execute_command_line("ted");
        captured_output.clear();
    }
    capture_output = 0;
}
BENCHMARK(BM_Ted)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ted's sum on one closed component in one serial loop: every pair i < j of segments that share
// no bead, by the geometry helper's closest points (what ted summed before).
double helper_distance_ted() {
    const Vec3* p = knot.bead_positions;
    const int n = knot.bead_count;
    double total = 0;
    for (int i = 0; i < n; i++) {
        const int i1 = i + 1 == n ? 0 : i + 1;
        for (int j = i + 2; j < n; j++) {
            const int j1 = j + 1 == n ? 0 : j + 1;
            if (j1 == i) continue;
            Vec3 a, b;
            total += closest_points_on_segments(&p[i], &p[i1], &p[j], &p[j1], &a, &b);
        }
    }
    return total;
}

// The plain scalar loop a user would write for ted's sum, the speed reference: the same pairs
// with the textbook clamped closest points of two segments (one division, one square root; the
// helper's distance differs only for segments shorter than 1e-5 and in the last bits).
double plain_ted() {
    const Vec3* p = knot.bead_positions;
    const int n = knot.bead_count;
    double total = 0;
    for (int i = 0; i < n; i++) {
        const int i1 = i + 1 == n ? 0 : i + 1;
        for (int j = i + 2; j < n; j++) {
            const int j1 = j + 1 == n ? 0 : j + 1;
            if (j1 == i) continue;
            const Vec3 &p0 = p[i], &p1 = p[i1], &q0 = p[j], &q1 = p[j1];
            double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
            double vx = q1.x - q0.x, vy = q1.y - q0.y, vz = q1.z - q0.z;
            double wx = p0.x - q0.x, wy = p0.y - q0.y, wz = p0.z - q0.z;
            double a = ux * ux + uy * uy + uz * uz, b = ux * vx + uy * vy + uz * vz, c = vx * vx + vy * vy + vz * vz;
            double d = ux * wx + uy * wy + uz * wz, e = vx * wx + vy * wy + vz * wz;
            double den = a * c - b * b;
            double s = den > 1e-12 ? (b * e - c * d) / den : 0;
            s = s < 0 ? 0 : (s > 1 ? 1 : s);
            double t = (b * s + e) / c;
            if (t < 0 || t > 1) {
                t = t < 0 ? 0 : 1;
                s = (b * t - d) / a;
                s = s < 0 ? 0 : (s > 1 ? 1 : s);
            }
            double gx = wx + ux * s - vx * t, gy = wy + uy * s - vy * t, gz = wz + uz * s - vz * t;
            total += std::sqrt(gx * gx + gy * gy + gz * gz);
        }
    }
    return total;
}

void BM_TedPlain(benchmark::State& state) {
    make_torus(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(plain_ted());
}
BENCHMARK(BM_TedPlain)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ted through the command on one thread and on all, beside the plain loop in the same run:
// "plain_over_one_core" and "plain_over_all" are the plain loop's time over ted's; "helper_..."
// the same for the loop of the helper's distance.
void BM_TedBesidePlainLoop(benchmark::State& state) {
    static bool registered = (register_all_commands(), true);
    (void)registered;
    make_torus(static_cast<int>(state.range(0)));
    auto seconds = [](auto fn) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    double one = 0, all = 0, plain = 0, plain_sum = 0, helper = 0, helper_sum = 0;
    params.silent = 0;  // the printed sum is read back
    capture_output = 1;
    for (auto _ : state) {
        set_parallel_threads(1);
        one += seconds([] { execute_command_line("ted"); });
        set_parallel_threads(0);
        all += seconds([] { execute_command_line("ted"); });
        plain += seconds([&] { plain_sum = plain_ted(); });
        helper += seconds([&] { helper_sum = helper_distance_ted(); });
    }
    const double ted_sum = std::atof(captured_output.c_str());
    captured_output.clear();
    capture_output = 0;
    if (std::fabs(ted_sum - plain_sum) > 1e-6 * plain_sum) state.SkipWithError("ted differs from the plain loop");
    state.counters["plain_over_one_core"] = plain / one;
    state.counters["plain_over_all"] = plain / all;
    state.counters["helper_over_one_core"] = helper / one;
    state.counters["helper_over_all"] = helper / all;
    if (std::fabs(helper_sum - plain_sum) > 1e-9 * plain_sum) state.SkipWithError("the helper's sum differs");
    state.counters["threads"] = parallel_threads();
}
BENCHMARK(BM_TedBesidePlainLoop)->Arg(2000)->Arg(6000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every pair in both orders with the same pair test, in one serial loop.
double brute_force_thickness() {
    ThicknessBest best;
    const Vec3* p = knot.bead_positions;
    const int* next = knot.next_bead;
    for_each_segment_pair([&](int i, int, int j, int) {
        thickness_pair_test(p[i], p[next[i]], p[j], p[next[j]], &best, i, j);
        thickness_pair_test(p[j], p[next[j]], p[i], p[next[i]], &best, j, i);
    });
    return best.separation;
}

void BM_Thickness(benchmark::State& state) {
    make_torus(static_cast<int>(state.range(0)));
    if (knot_thickness() != brute_force_thickness()) state.SkipWithError("thickness differs from brute force");
    for (auto _ : state) benchmark::DoNotOptimize(knot_thickness());
}
BENCHMARK(BM_Thickness)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The grid search against the all-pairs search (both on the threads) and the plain serial loop
// of every pair, in the same run, on the globule (beads as far apart as the strands: a relaxed
// polymer) and on T(2, 101) refined (strands many edges apart). Arguments: shape (0 globule, 1
// torus), beads; the references only up to 20 000 beads (above, the grid alone, for its growth).
// The answers must be the same bits.
void BM_ThicknessGridBesideAllPairs(benchmark::State& state) {
    const int beads = static_cast<int>(state.range(1));
    if (state.range(0) == 0) make_globule(beads);
    else make_torus(beads);
    auto seconds = [](auto fn) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    double grid = 0, pairs = 0, plain = 0;
    for (auto _ : state) {
        double g = 0, a = 0, b = 0;
        ThicknessBest from_grid, from_pairs;
        grid += seconds([&] { g = knot_thickness(); from_grid = thickness_best; });
        if (beads > 20000) continue;
        pairs += seconds([&] { a = all_pairs_knot_thickness(); from_pairs = thickness_best; });
        plain += seconds([&] { b = brute_force_thickness(); });
        if (g != a || g != b || from_grid.first != from_pairs.first || from_grid.second != from_pairs.second)
            state.SkipWithError("the grid's thickness differs from all pairs");
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["grid_ms"] = 1e3 * grid / rounds;
    if (pairs > 0) {
        state.counters["all_pairs_ms"] = 1e3 * pairs / rounds;
        state.counters["all_pairs_over_grid"] = pairs / grid;
        state.counters["plain_over_grid"] = plain / grid;
    }
    state.counters["threads"] = parallel_threads();
}
BENCHMARK(BM_ThicknessGridBesideAllPairs)
    ->ArgNames({"torus", "beads"})
    ->ArgsProduct({{0, 1}, {2000, 20000, 200000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ThicknessBruteForce(benchmark::State& state) {
    make_torus(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(brute_force_thickness());
}
BENCHMARK(BM_ThicknessBruteForce)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// abn 1022 and acn bf 500 at 200 and 800 beads; the slope is d log t / d log N.
template <class Run>
void slope(benchmark::State& state, Run run) {
    for (auto _ : state) {
        double t[2];
        int n[2] = {200, 800};
        for (int k = 0; k < 2; k++) {
            make_torus(n[k]);
            auto start = std::chrono::steady_clock::now();
            run();
            t[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.counters["t200_ms"] = 1e3 * t[0];
        state.counters["t800_ms"] = 1e3 * t[1];
        state.counters["slope"] = std::log(t[1] / t[0]) / std::log(4.0);
    }
}

void BM_AbnSlope(benchmark::State& state) {
    slope(state, [] { average_bridge_number(1022, 0); });
}
BENCHMARK(BM_AbnSlope)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AcnBfSlope(benchmark::State& state) {
    slope(state, [] { average_crossings_bf(500, 0); });
}
BENCHMARK(BM_AcnBfSlope)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
