// Relaxation speed: steps and bead-steps per second with the default forces (springs, repulsion,
// the fast collision test) on closed random and torus knots, the repulsion's pair interactions per
// second, and the step against a plain reference step (straight double loops with pow) in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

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
    knot.component_table[0].first_bead = 0;
    knot.component_table[0].last_bead = n - 1;
    knot.component_table[0].closed = 1;
    knot.bead_count = n;
    knot.component_count = 1;
    rebuild_bead_links();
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

} // namespace
