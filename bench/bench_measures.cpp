// The spatial measures: exact ACN and writhe against a plain double loop of the same formula
// (T(2,101) at 1 000 to 4 000 beads and a compact globule), the thickness against a brute-force
// pass, and abn and acn bf at 200 and 800 beads with their slope against N.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "bench_shapes.h"
#include "core/geometry.h"
#include "core/output.h"
#include "invariants/measures.h"
#include "model/knot_arrays.h"

namespace {

// The exact solid-angle term written out once more, in one serial loop over the iterator's pairs.
double reference_exact_acn(double* writhe) {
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

void check_against_reference(benchmark::State& state) {
    double ref_w = 0, ref = reference_exact_acn(&ref_w);
    double acn = exact_acn_and_writhe();
    double rel = std::fabs(acn - ref) / ref + std::fabs(gauss_writhe_sum - ref_w) / (std::fabs(ref_w) + 1);
    state.counters["rel_diff"] = rel;
    if (rel > 1e-12) state.SkipWithError("exact ACN differs from the reference");
}

void BM_ExactAcnTorus(benchmark::State& state) {
    make_torus(static_cast<int>(state.range(0)));
    check_against_reference(state);
    for (auto _ : state) benchmark::DoNotOptimize(exact_acn_and_writhe());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExactAcnTorus)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactAcnTorusReference(benchmark::State& state) {
    make_torus(static_cast<int>(state.range(0)));
    double w;
    for (auto _ : state) benchmark::DoNotOptimize(reference_exact_acn(&w));
}
BENCHMARK(BM_ExactAcnTorusReference)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactAcnGlobule(benchmark::State& state) {
    make_globule(2000);
    check_against_reference(state);
    for (auto _ : state) benchmark::DoNotOptimize(exact_acn_and_writhe());
}
BENCHMARK(BM_ExactAcnGlobule)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactAcnGlobuleReference(benchmark::State& state) {
    make_globule(2000);
    double w;
    for (auto _ : state) benchmark::DoNotOptimize(reference_exact_acn(&w));
}
BENCHMARK(BM_ExactAcnGlobuleReference)->Unit(benchmark::kMillisecond)->UseRealTime();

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
