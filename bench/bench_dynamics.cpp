// Relaxation speed: steps and bead-steps per second with the default forces (springs, repulsion,
// the fast collision test) on closed random and torus knots, the repulsion's pair interactions per
// second, and the step against plain reference steps measured in the same run: one with pow per
// pair and the collision test, and the plain step of the force law itself (springs, all-pairs
// repulsion with r2 r2 r2, first-order move, no collision test).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench_shapes.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "dynamics/energy.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"

namespace {

// Edges of about 0.4, the size a relaxed knot settles to with the default forces.
constexpr double kEdge = 0.4;

void load_curve(const std::vector<Vec3>& pts) {
    int n = static_cast<int>(pts.size());
    if (knot.bead_capacity < n) allocate_beads(n, 1);
    if (knot.component_capacity < 1) allocate_components(1, 1);
    for (int b = 0; b < n; b++) {
        knot.bead_positions[b] = pts[b];
        knot.bead_velocities[b] = knot.bead_forces[b] = Vec3{0, 0, 0};
        knot.bead_masses[b] = 1.0;
    }
    close_as_one_component(n);
    knot_changed();
}

// Scales a closed curve so that its mean edge is kEdge.
std::vector<Vec3> scaled(std::vector<Vec3> pts) {
    double len = 0;
    for (size_t k = 0; k < pts.size(); k++) {
        const Vec3& a = pts[k];
        const Vec3& b = pts[(k + 1) % pts.size()];
        len += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    double s = kEdge * pts.size() / len;
    for (Vec3& p : pts) p = Vec3{p.x * s, p.y * s, p.z * s};
    return pts;
}

// The (2, 3) torus knot.
std::vector<Vec3> torus_knot(int n) {
    std::vector<Vec3> pts;
    for (int k = 0; k < n; k++) {
        double t = 2 * M_PI * k / n;
        double r = 2 + std::cos(3 * t);
        pts.push_back(Vec3{r * std::cos(2 * t), r * std::sin(2 * t), std::sin(3 * t)});
    }
    return scaled(pts);
}

// A random closed curve: a random Fourier series with five harmonics per coordinate.
std::vector<Vec3> random_knot(int n) {
    sRand(12345);
    double a[3][5], b[3][5];
    for (int c = 0; c < 3; c++)
        for (int h = 0; h < 5; h++) {
            a[c][h] = random_between(-1, 1) / (h + 1);
            b[c][h] = random_between(-1, 1) / (h + 1);
        }
    std::vector<Vec3> pts;
    for (int k = 0; k < n; k++) {
        double t = 2 * M_PI * k / n;
        double v[3] = {0, 0, 0};
        for (int c = 0; c < 3; c++)
            for (int h = 0; h < 5; h++) v[c] += a[c][h] * std::cos((h + 1) * t) + b[c][h] * std::sin((h + 1) * t);
        pts.push_back(Vec3{v[0], v[1], v[2]});
    }
    return scaled(pts);
}

void default_dynamics() {
    graphics_enabled = 0;
    set_default_parameters();
    reset_dynamics_parameters();
    params.ittarget = 2000000000;
}

// ---- The plain reference step: the same forces and moves, written straight from the laws.

double plain_segment_distance(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
    // Brute clamped closest points (the textbook form, no inlining tricks).
    Vec3 u{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, v{q1.x - q0.x, q1.y - q0.y, q1.z - q0.z};
    Vec3 w{p0.x - q0.x, p0.y - q0.y, p0.z - q0.z};
    double a = u.x * u.x + u.y * u.y + u.z * u.z, bb = u.x * v.x + u.y * v.y + u.z * v.z;
    double c = v.x * v.x + v.y * v.y + v.z * v.z, d = u.x * w.x + u.y * w.y + u.z * w.z;
    double e = v.x * w.x + v.y * w.y + v.z * w.z;
    double den = a * c - bb * bb;
    double s = den > 1e-12 ? (bb * e - c * d) / den : 0;
    s = std::fmin(1, std::fmax(0, s));
    double t = c > 0 ? (bb * s + e) / c : 0;
    if (t < 0 || t > 1) {
        t = std::fmin(1, std::fmax(0, t));
        s = a > 0 ? std::fmin(1, std::fmax(0, (bb * t - d) / a)) : 0;
    }
    Vec3 g{w.x + u.x * s - v.x * t, w.y + u.y * s - v.y * t, w.z + u.z * s - v.z * t};
    return std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
}

bool plain_clear(const Vec3& p, int b, int n) {
    const Vec3& q = knot.bead_positions[n];
    double close = params.close;
    for (int j = 0; j < knot.bead_count; j++) {
        int nj = knot.next_bead[j];
        if (j == b || j == n || nj == b || nj == n) continue;
        const Vec3& a = knot.bead_positions[j];
        const Vec3& e = knot.bead_positions[nj];
        bool apart = false;
        for (int k = 0; k < 3; k++) {
            double lo1 = std::fmin(p[k], q[k]) - close, hi1 = std::fmax(p[k], q[k]) + close;
            if (std::fmin(a[k], e[k]) > hi1 || std::fmax(a[k], e[k]) < lo1) apart = true;
        }
        if (apart) continue;
        if (plain_segment_distance(p, q, a, e) < close) return false;
    }
    return true;
}

void plain_reference_step() {
    compute_force_coefficients();
    int n = knot.bead_count;
    Vec3* pos = knot.bead_positions;
    Vec3* F = knot.bead_forces;
    for (int b = 0; b < n; b++) F[b] = Vec3{0, 0, 0};
    for (int b = 0; b < n; b++) {
        int j = knot.next_bead[b];
        Vec3 d{pos[j].x - pos[b].x, pos[j].y - pos[b].y, pos[j].z - pos[b].z};
        double r2 = d.x * d.x + d.y * d.y + d.z * d.z;
        double s = r2 < 0.01 ? 0 : r2 * kspring;
        F[b] = Vec3{F[b].x + d.x * s, F[b].y + d.y * s, F[b].z + d.z * s};
        F[j] = Vec3{F[j].x - d.x * s, F[j].y - d.y * s, F[j].z - d.z * s};
    }
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            if (i == knot.next_bead[j] || i == knot.prev_bead[j]) continue;
            Vec3 d{pos[i].x - pos[j].x, pos[i].y - pos[j].y, pos[i].z - pos[j].z};
            double r2 = std::fmax(d.x * d.x + d.y * d.y + d.z * d.z, 0.01);
            double s = kelec / std::pow(r2, epow);
            F[i] = Vec3{F[i].x + d.x * s, F[i].y + d.y * s, F[i].z + d.z * s};
            F[j] = Vec3{F[j].x - d.x * s, F[j].y - d.y * s, F[j].z - d.z * s};
        }
    for (int b = 0; b < n; b++) {
        Vec3 d{F[b].x * dt, F[b].y * dt, F[b].z * dt};
        double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (l > params.max_dr) d = Vec3{d.x * params.max_dr / l, d.y * params.max_dr / l, d.z * params.max_dr / l};
        Vec3 p{pos[b].x + d.x, pos[b].y + d.y, pos[b].z + d.z};
        if (plain_clear(p, b, knot.next_bead[b]) && plain_clear(p, b, knot.prev_bead[b])) pos[b] = p;
    }
}

void set_up(int kind, int n) {
    default_dynamics();
    load_curve(kind == 0 ? random_knot(n) : torus_knot(n));
}

void report(benchmark::State& state, int n) {
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bead-steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate);
    state.counters["pairs/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * (n - 3) / 2.0, benchmark::Counter::kIsRate);
}

// Arguments: knot kind (0 random, 1 torus), bead count.
void BM_RelaxationStep(benchmark::State& state) {
    int kind = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    set_up(kind, n);
    for (auto _ : state) run_relaxation_batch(1);
    report(state, n);
}
BENCHMARK(BM_RelaxationStep)
    ->ArgNames({"torus", "beads"})
    ->ArgsProduct({{0, 1}, {100, 1000, 3000, 10000}})
    ->Unit(benchmark::kMillisecond);

// The repulsion alone: nanoseconds per pair against the arithmetic of one pair.
void BM_Repulsion(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    set_up(1, n);
    compute_force_coefficients();
    for (auto _ : state) {
        electrostatic_repulsion();
        benchmark::DoNotOptimize(knot.bead_forces[0]);
    }
    double pairs = static_cast<double>(state.iterations()) * n * (n - 3) / 2.0;
    state.counters["pairs/s"] = benchmark::Counter(pairs, benchmark::Counter::kIsRate);
    state.counters["ns/pair"] = benchmark::Counter(pairs * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Repulsion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The collision test alone: every bead against both its segments, as the step tests them.
void BM_PositionIsSafe(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    set_up(1, n);
    for (auto _ : state) benchmark::DoNotOptimize(position_is_safe());
    state.counters["bead-tests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PositionIsSafe)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

double seconds_of(void (*fn)(), int reps) {
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < reps; k++) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

void one_fast_step() { run_relaxation_batch(1); }
void electrostatic_repulsion_only() { electrostatic_repulsion(); }

// The step against the plain reference on the same knot: "speedup" is plain time / step time.
void BM_StepVersusPlainReference(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    double fast = 0, plain = 0;
    int rounds = 0;
    for (auto _ : state) {
        set_up(0, n);
        fast += seconds_of(one_fast_step, 3);
        set_up(0, n);
        plain += seconds_of(plain_reference_step, 3);
        rounds++;
    }
    state.counters["step_ms"] = 1e3 * fast / rounds;
    state.counters["plain_ms"] = 1e3 * plain / rounds;
    state.counters["speedup"] = plain / fast;
}
BENCHMARK(BM_StepVersusPlainReference)->Arg(100)->Arg(1000)->Arg(3000)->Iterations(2)->Unit(benchmark::kMillisecond);

// ---- The plain step of the force law: springs, all-pairs repulsion with r2 r2 r2 for the default
// power, the first-order move under the max-dr clamp, no collision test.

void plain_law_step() {
    compute_force_coefficients();
    const int n = knot.bead_count;
    Vec3* pos = knot.bead_positions;
    Vec3* F = knot.bead_forces;
    for (int b = 0; b < n; b++) F[b] = Vec3{0, 0, 0};
    for (int b = 0; b < n; b++) {
        int j = knot.next_bead[b];
        double dx = pos[j].x - pos[b].x, dy = pos[j].y - pos[b].y, dz = pos[j].z - pos[b].z;
        double r2 = dx * dx + dy * dy + dz * dz;
        double s = r2 < 0.01 ? 0 : r2 * kspring;
        F[b].x += dx * s, F[b].y += dy * s, F[b].z += dz * s;
        F[j].x -= dx * s, F[j].y -= dy * s, F[j].z -= dz * s;
    }
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            if (i == knot.next_bead[j] || i == knot.prev_bead[j]) continue;
            double dx = pos[i].x - pos[j].x, dy = pos[i].y - pos[j].y, dz = pos[i].z - pos[j].z;
            double r2 = dx * dx + dy * dy + dz * dz;
            if (r2 < 0.01) r2 = 0.01;
            double s = kelec / (r2 * r2 * r2);
            F[i].x += dx * s, F[i].y += dy * s, F[i].z += dz * s;
            F[j].x -= dx * s, F[j].y -= dy * s, F[j].z -= dz * s;
        }
    for (int b = 0; b < n; b++) {
        double dx = F[b].x * dt, dy = F[b].y * dt, dz = F[b].z * dt;
        double l = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (l > params.max_dr) dx *= params.max_dr / l, dy *= params.max_dr / l, dz *= params.max_dr / l;
        pos[b].x += dx, pos[b].y += dy, pos[b].z += dz;
    }
}

// The program's step against the plain law step on the same knot, in the same run: "speedup" is
// plain time / step time. Arguments: bead count, collision test (0 forces only, 1 the fast test),
// one core (1: the step on one thread, the plain step being one thread anyway).
// The test runs on the torus knot, whose moves are nearly all accepted ("rejected" counts the
// refusals per step). Each round times the two steps one after the other; the figures are the medians over
// the rounds (of each time and of each round's ratio), so a burst of other work on the machine
// during one round moves them little.
double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.empty() ? 0.0 : v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

void BM_StepVersusPlainLawStep(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    bool tested = state.range(1) != 0;
    if (state.range(2)) set_parallel_threads(1);
    int kind = tested ? 1 : 0;
    int reps = n >= 10000 ? 2 : 6;
    std::vector<double> fast, plain, ratio;
    double rejected = 0;
    for (auto _ : state) {
        set_up(kind, n);
        collision_mode = tested ? kCollisionFast : kCollisionAllow;
        run_relaxation_batch(1); // the threads start and the scratch grows outside the timing
        rejection_count = 0;
        const double t = seconds_of(one_fast_step, reps);
        rejected += rejection_count;
        set_up(kind, n);
        const double p = seconds_of(plain_law_step, reps);
        fast.push_back(t), plain.push_back(p), ratio.push_back(p / t);
    }
    state.counters["step_ms"] = 1e3 * median_of(fast);
    state.counters["plain_ms"] = 1e3 * median_of(plain);
    state.counters["speedup"] = median_of(ratio);
    state.counters["rejected"] = rejected / (static_cast<double>(fast.size()) * reps);
    state.counters["threads"] = parallel_threads();
    set_parallel_threads(0);
}
BENCHMARK(BM_StepVersusPlainLawStep)
    ->ArgNames({"beads", "tested", "one_core"})
    ->ArgsProduct({{1000, 3000, 10000}, {0, 1}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The collision test at any bead spacing: one step of the (2, 3) torus knot with the fast test
// against the forces-only step (collision allow) of the same knot, in the same run. The edge is
// given in units of 1e-5 (close is 0.12): 40000 is a relaxed knot, 116 is what `torus 2 3 100000`
// makes, where every move is refused. "test_over_forces" is tested step time / forces-only time.
void load_torus_with_edge(int n, double edge) {
    default_dynamics();
    std::vector<Vec3> pts = torus_knot(n);
    for (Vec3& p : pts) p = Vec3{p.x * edge / kEdge, p.y * edge / kEdge, p.z * edge / kEdge};
    load_curve(pts);
}

void BM_CollisionTestAtSpacing(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const double edge = 1e-5 * static_cast<double>(state.range(1));
    double tested = 0, forces = 0, rejected = 0;
    int rounds = 0;
    for (auto _ : state) {
        load_torus_with_edge(n, edge);
        collision_mode = kCollisionAllow;
        forces += seconds_of(one_fast_step, 1);
        load_torus_with_edge(n, edge);
        collision_mode = kCollisionFast;
        rejection_count = 0;
        tested += seconds_of(one_fast_step, 1);
        rejected += rejection_count;
        rounds++;
    }
    state.counters["tested_ms"] = 1e3 * tested / rounds;
    state.counters["forces_ms"] = 1e3 * forces / rounds;
    state.counters["test_over_forces"] = tested / forces;
    state.counters["refused"] = rejected / rounds / n;
    state.counters["threads"] = parallel_threads();
}
BENCHMARK(BM_CollisionTestAtSpacing)
    ->ArgNames({"beads", "edge_1e5"})
    ->ArgsProduct({{100000}, {40000, 13000, 4000, 1000, 116}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- The repulsion on one core against the core's arithmetic limit.
//
// Each pair is evaluated once and its halves go to both beads; one evaluation is a division, 9
// multiplications and 12 additions, subtractions or comparisons (three of them the partner's
// sums). The limit is the time of the slower of two loops run on independent data: the divisions
// alone and the multiplications and additions alone, each with the vector width (eight lanes) and
// independence the kernel has, built for the same processors as its pair loop. "of_limit" is kernel
// time / limit time per evaluation (1 is the limit itself).

typedef double Lanes8 __attribute__((vector_size(64)));
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define QX_LIMIT_CLONES __attribute__((target_clones("default", "avx2", "avx512f")))
#else
#define QX_LIMIT_CLONES
#endif

QX_LIMIT_CLONES __attribute__((noinline)) double divisions_alone(long count) {
    Lanes8 a[4] = {{1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8},
                   {2.1, 2.2, 2.3, 2.4, 2.5, 2.6, 2.7, 2.8},
                   {3.1, 3.2, 3.3, 3.4, 3.5, 3.6, 3.7, 3.8},
                   {4.1, 4.2, 4.3, 4.4, 4.5, 4.6, 4.7, 4.8}};
    Lanes8 acc[4] = {};
    for (long k = 0; k < count; k += 32)
        for (int h = 0; h < 4; h++) {
            acc[h] += 1.0 / a[h];
            a[h] += 1e-9;
        }
    Lanes8 t = acc[0] + acc[1] + acc[2] + acc[3];
    return t[0] + t[1] + t[2] + t[3] + t[4] + t[5] + t[6] + t[7];
}

// Per evaluation (per lane): 9 multiplications and 12 additions, in six independent chains of each
// (the increments stand for the kernel's subtractions, comparisons and sums).
QX_LIMIT_CLONES __attribute__((noinline)) double mixed_alone(long count) {
    const Lanes8 a = {1.0000001, 1.0000002, 0.9999999, 0.9999998, 1.0000003, 1.0000004, 0.9999997, 0.9999996};
    Lanes8 m0 = a, m1 = a, m2 = a, m3 = a, m4 = a, m5 = a;
    Lanes8 s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {};
    for (long k = 0; k < count; k += 8) {
        m0 *= a, m1 *= a, m2 *= a, m3 *= a, m4 *= a, m5 *= a, m0 *= a, m1 *= a, m2 *= a;
        s0 += a, s1 += a, s2 += a, s3 += a, s4 += a, s5 += a, s0 += a, s1 += a, s2 += a, s3 += a, s4 += a, s5 += a;
    }
    Lanes8 t = m0 + m1 + m2 + m3 + m4 + m5 + s0 + s1 + s2 + s3 + s4 + s5;
    return t[0] + t[1] + t[2] + t[3] + t[4] + t[5] + t[6] + t[7];
}

void BM_RepulsionOneCoreVersusLimit(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    set_up(1, n);
    compute_force_coefficients();
    set_parallel_threads(1);
    const long evaluations = 1L * n * (n - 1) / 2;
    double kernel = 0, div = 0, mix = 0;
    int rounds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        electrostatic_repulsion();
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(divisions_alone(evaluations));
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(mixed_alone(evaluations));
        auto t3 = std::chrono::steady_clock::now();
        kernel += std::chrono::duration<double>(t1 - t0).count();
        div += std::chrono::duration<double>(t2 - t1).count();
        mix += std::chrono::duration<double>(t3 - t2).count();
        rounds++;
    }
    set_parallel_threads(0);
    double per = 1e9 / (static_cast<double>(evaluations) * rounds);
    state.counters["ns/eval"] = kernel * per;
    state.counters["div_ns/eval"] = div * per;
    state.counters["mix_ns/eval"] = mix * per;
    state.counters["of_limit"] = kernel / std::max(div, mix);
}
BENCHMARK(BM_RepulsionOneCoreVersusLimit)->Arg(3000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The repulsion on 1, 2, 4, 8 and all threads: "scaling" is one thread's time / this count's time,
// measured in the same run (other work on the machine shows as a scaling below the thread count).
void BM_RepulsionOnThreads(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    int threads = static_cast<int>(state.range(1));
    set_up(1, n);
    compute_force_coefficients();
    double one = 0, many = 0;
    for (auto _ : state) {
        set_parallel_threads(1);
        one += seconds_of(electrostatic_repulsion_only, 2);
        set_parallel_threads(threads);
        many += seconds_of(electrostatic_repulsion_only, 2);
    }
    state.counters["threads"] = parallel_threads();
    set_parallel_threads(0);
    state.counters["ms"] = 1e3 * many / state.iterations();
    state.counters["one_thread_ms"] = 1e3 * one / state.iterations();
    state.counters["scaling"] = one / many;
}
BENCHMARK(BM_RepulsionOnThreads)
    ->ArgNames({"beads", "threads"})
    ->ArgsProduct({{3000, 10000}, {2, 4, 8, 0}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- The collision test and the all-pairs energies against their plain forms, same run.

// Every bead against both its segments: the cached test (grid over block boxes) against the plain
// scan of every segment (move_keeps_clearance); "speedup" is plain time / cached time.
void BM_CollisionTestVersusFullScan(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    set_up(1, n);
    double cached = 0, plain = 0;
    int rounds = 0, agree = 1;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int a = position_is_safe();
        auto t1 = std::chrono::steady_clock::now();
        int b = 1;
        for (int k = 0; k < n && b; k++)
            b = move_keeps_clearance(knot.bead_positions[k], k, knot.next_bead[k], 0) &&
                move_keeps_clearance(knot.bead_positions[k], k, knot.prev_bead[k], 0);
        auto t2 = std::chrono::steady_clock::now();
        agree &= a == b;
        cached += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        rounds++;
    }
    state.counters["cached_ms"] = 1e3 * cached / rounds;
    state.counters["plain_ms"] = 1e3 * plain / rounds;
    state.counters["speedup"] = plain / cached;
    state.counters["agree"] = agree;
}
BENCHMARK(BM_CollisionTestVersusFullScan)->Arg(3000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The MD energy and the minimum distance on all threads against one thread; "speedup" is one
// thread's time / all threads' time (the values are the same bits).
void BM_EnergiesVersusOneThread(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    set_up(0, n);
    double one = 0, all = 0;
    for (auto _ : state) {
        set_parallel_threads(1);
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(md_energy());
        benchmark::DoNotOptimize(minimum_segment_distance());
        auto t1 = std::chrono::steady_clock::now();
        set_parallel_threads(0);
        benchmark::DoNotOptimize(md_energy());
        benchmark::DoNotOptimize(minimum_segment_distance());
        auto t2 = std::chrono::steady_clock::now();
        one += std::chrono::duration<double>(t1 - t0).count();
        all += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["one_thread_ms"] = 1e3 * one / state.iterations();
    state.counters["all_threads_ms"] = 1e3 * all / state.iterations();
    state.counters["speedup"] = one / all;
    state.counters["threads"] = parallel_threads();
}
BENCHMARK(BM_EnergiesVersusOneThread)->Arg(1000)->Arg(3000)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
