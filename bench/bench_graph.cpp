// Graph mode's relaxation: iterations of relax_graph on pentagon graphs of 5, 6, 8 and 10 layers (155
// to 5115 beads) and on random trees of 1000 to 4000 beads, against a plain O(n^2) reference loop
// over the packed triangle with the same force functions, measured in the same run ("speedup" is
// reference time / relax_graph time; "agree" that both moved the beads to the same bits).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "construct/graph.h"
#include "construct/graph_model.h"
#include "core/parameters.h"
#include "core/random.h"
#include "dynamics/forces.h"
#include "model/knot_arrays.h"

namespace {

void build_graph(bool penta, int size) {
    set_default_parameters();
    params.HVA = 1;
    params.silent = 1;
    if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
    graph = GraphModel();
    graph.matrix_allocated = true;
    sRand(99);
    // A tree that continues or branches at every bead (no leaves) grows to its bead limit.
    if (penta) construct_penta_graph(size, "", 1);
    else construct_random_tree(2, size + 1, 4, 0.9, 0.1);
}

// The plain iteration: each pair by its computed index in the triangle, then the clamped move.
void reference_iteration() {
    const int n = knot.bead_count;
    Vec3* pos = knot.bead_positions;
    Vec3* f = knot.bead_forces;
    compute_force_coefficients();
    for (int i = 0; i < n; i++) f[i] = Vec3{0, 0, 0};
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            Vec3 v;
            if (graph.pair_table[packed_pair_index(i, j, n)]) linear_spring_force(i, j, v);
            else electric_pair_force(i, j, v);
            f[i].x += v.x, f[i].y += v.y, f[i].z += v.z;
            f[j].x -= v.x, f[j].y -= v.y, f[j].z -= v.z;
        }
    for (int i = 0; i < n; i++) {
        Vec3 s{f[i].x * dt, f[i].y * dt, f[i].z * dt};
        double len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        if (len > params.max_dr) s.x *= params.max_dr / len, s.y *= params.max_dr / len, s.z *= params.max_dr / len;
        pos[i].x += s.x, pos[i].y += s.y, pos[i].z += s.z;
    }
}

void relax_versus_reference(benchmark::State& state, bool penta) {
    build_graph(penta, static_cast<int>(state.range(0)));
    const int n = knot.bead_count;
    const std::vector<Vec3> start(knot.bead_positions, knot.bead_positions + n);
    double ours = 0, plain = 0;
    bool agree = true;
    for (auto _ : state) {
        std::copy(start.begin(), start.end(), knot.bead_positions);
        auto t0 = std::chrono::steady_clock::now();
        relax_graph(1);
        auto t1 = std::chrono::steady_clock::now();
        std::vector<Vec3> moved(knot.bead_positions, knot.bead_positions + n);
        std::copy(start.begin(), start.end(), knot.bead_positions);
        auto t2 = std::chrono::steady_clock::now();
        reference_iteration();
        auto t3 = std::chrono::steady_clock::now();
        for (int b = 0; b < n; b++)
            agree &= moved[b].x == knot.bead_positions[b].x && moved[b].y == knot.bead_positions[b].y &&
                     moved[b].z == knot.bead_positions[b].z;
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["beads"] = n;
    state.counters["relax_ms"] = 1e3 * ours / state.iterations();
    state.counters["reference_ms"] = 1e3 * plain / state.iterations();
    state.counters["speedup"] = plain / ours;
    state.counters["agree"] = agree;
    params.HVA = 0;
    params.silent = 0;
}

void BM_GraphRelaxPenta(benchmark::State& state) { relax_versus_reference(state, true); }
BENCHMARK(BM_GraphRelaxPenta)->Arg(5)->Arg(6)->Arg(8)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GraphRelaxTree(benchmark::State& state) { relax_versus_reference(state, false); }
BENCHMARK(BM_GraphRelaxTree)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
