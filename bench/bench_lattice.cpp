// Attempted BFACF moves per second at z = 0.20815: the engine's step on the unit square, on a trefoil
// near 100 edges and on a planar meander of 20000 edges; and the engine beside a plain reference
// engine that makes the same moves from the same random stream over flat arrays, in the same run,
// its moves and final chain checked to be the engine's. Items per second = attempted moves; report
// the median of 5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "core/random.h"
#include "core/vec.h"
#include "lattice/bfacf_moves.h"
#include "tests/unit/lattice_support.h"

using lattice_test::Chain;

static constexpr long long kBatch = 100000;

static Chain meander_20000() {
    const int W = 100, H = 199;
    Chain c;
    for (int x = 0; x < W; x++) {
        if (x == 0) c.push_back({0, 0, 0});
        if (x % 2 == 0)
            for (int y = 1; y <= H; y++) c.push_back({x, y, 0});
        else
            for (int y = H; y >= 1; y--) c.push_back({x, y, 0});
    }
    for (int x = W - 1; x >= 1; x--) c.push_back({x, 0, 0});
    return c;
}

static Chain bench_chain(int which) {
    if (which == 0) return lattice_test::unit_square();
    if (which == 1) return lattice_test::lattice_trefoil(2.6);
    return meander_20000();
}

static void BM_BfacfStep(benchmark::State& state) {
    double saved = clk_z;
    clk_z = 0.20815;
    ClkEngine* e = lattice_test::build_engine({bench_chain(static_cast<int>(state.range(0)))});
    state.counters["edges at start"] = e->edge_count;
    sRand(1);
    for (auto _ : state) benchmark::DoNotOptimize(bfacf_steps(e, kBatch));
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["edges at end"] = e->edge_count;
    clk_destroy_engine(e);
    clk_z = saved;
}
BENCHMARK(BM_BfacfStep)->Arg(0)->Arg(1)->Arg(2)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// ---- The reference: the same rules written plainly over index arrays ----

namespace {

// A plain engine: edge records as parallel arrays (links, direction, start), the occupancy bytes of
// the engine's lattice, the edges in use as a dense list (a pick is a slot; a released edge's slot
// takes the last one, a new edge goes last), and the program's generator stepped inline with
// uniform draws in doubles. It starts from the engine's own chain, slot for slot, so the same draws
// make the same moves.
struct FlatChain {
    int nx, ny, nz, nxy;
    int offset[3];  // lattice point = knot point + offset
    std::vector<int> prev, next, dir, sx, sy, sz, slot_of, in_use, free_ids;
    std::vector<uint8_t> occ;
    double pm2, p0, pp2;
    int seed;
    long long accepted[3] = {0, 0, 0};  // -2, 0, +2

    static constexpr int step[6][3] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static constexpr int opposite[6] = {3, 2, 1, 0, 5, 4};
    static constexpr int perp[6][4] = {{2, 4, 1, 5}, {0, 4, 3, 5}, {0, 4, 3, 5}, {2, 4, 1, 5}, {0, 1, 2, 3}, {0, 1, 2, 3}};

    double uniform() {
        seed = park_miller_step(seed);
        return seed / 2147483647.0;
    }
    int site(int x, int y, int z) const { return x + nx * y + nxy * z; }

    FlatChain(const ClkEngine* e, int first_seed) : seed(first_seed) {
        nx = clk_lattice.nx, ny = clk_lattice.ny, nz = clk_lattice.nz, nxy = clk_lattice.nxy;
        offset[0] = e->offset.x, offset[1] = e->offset.y, offset[2] = e->offset.z;
        const int n = e->edge_count, cap = e->pool_size;
        prev.resize(cap); next.resize(cap); dir.resize(cap); sx.resize(cap); sy.resize(cap); sz.resize(cap);
        slot_of.assign(cap, -1);
        occ.assign(static_cast<size_t>(clk_lattice.nxyz), 0);
        for (int i = 0; i < n; i++) {
            const ClkEdge* r = e->pool[i];
            prev[i] = r->prev->pool_index;
            next[i] = r->next->pool_index;
            dir[i] = r->direction;
            sx[i] = r->start.x; sy[i] = r->start.y; sz[i] = r->start.z;
            occ[site(sx[i], sy[i], sz[i])] = 1;
            slot_of[i] = i;
            in_use.push_back(i);
        }
        for (int i = cap - 1; i >= n; i--) free_ids.push_back(i);
        const ClkComponent* c = e->first_component;
        pm2 = c->p_minus2, p0 = c->p_zero, pp2 = c->p_plus2;
    }

    bool perpendicular(int a, int b) const { return a != b && a != opposite[b]; }
    bool inside(int x, int y, int z) const { return x >= 2 && y >= 2 && z >= 2 && x <= nx - 2 && y <= ny - 2 && z <= nz - 2; }

    int take() {
        int id = free_ids.back();
        free_ids.pop_back();
        slot_of[id] = static_cast<int>(in_use.size());
        in_use.push_back(id);
        return id;
    }
    void give_back(int id) {
        int slot = slot_of[id], last = in_use.back();
        in_use[slot] = last;
        slot_of[last] = slot;
        in_use.pop_back();
        slot_of[id] = -1;
        free_ids.push_back(id);
    }

    // The wall: the chain moves so that its box (in knot points) is centred on the lattice, unless
    // it is too wide to.
    bool recentre() {
        int lo[3], hi[3];
        for (size_t i = 0; i < in_use.size(); i++) {
            const int id = in_use[i], p[3] = {sx[id] - offset[0], sy[id] - offset[1], sz[id] - offset[2]};
            for (int a = 0; a < 3; a++) {
                if (i == 0 || p[a] < lo[a]) lo[a] = p[a];
                if (i == 0 || p[a] > hi[a]) hi[a] = p[a];
            }
        }
        const int size[3] = {nx, ny, nz};
        int shift[3];
        for (int a = 0; a < 3; a++) {
            if (hi[a] - lo[a] > size[a] - 2) return false;
            const int to = size[a] / 2 - round_to_int((lo[a] + hi[a]) / 2.0);
            shift[a] = to - offset[a];
            offset[a] = to;
        }
        for (int id : in_use) occ[site(sx[id], sy[id], sz[id])] = 0;
        for (int id : in_use) {
            sx[id] += shift[0], sy[id] += shift[1], sz[id] += shift[2];
            occ[site(sx[id], sy[id], sz[id])] = 1;
        }
        return true;
    }

    bool plus_two(int e, int k) {
        int x1 = sx[e] + step[k][0], y1 = sy[e] + step[k][1], z1 = sz[e] + step[k][2];
        if (!inside(x1, y1, z1)) {
            if (!recentre()) return false;
            x1 = sx[e] + step[k][0], y1 = sy[e] + step[k][1], z1 = sz[e] + step[k][2];
            if (!inside(x1, y1, z1)) return false;
        }
        int n = next[e];
        int x2 = sx[n] + step[k][0], y2 = sy[n] + step[k][1], z2 = sz[n] + step[k][2];
        if (occ[site(x1, y1, z1)] || occ[site(x2, y2, z2)]) return false;
        int p = prev[e], a = take(), b = take();
        next[p] = a; prev[a] = p; next[a] = e; prev[e] = a; next[e] = b; prev[b] = e; next[b] = n; prev[n] = b;
        dir[a] = k; dir[b] = opposite[k];
        sx[a] = sx[e]; sy[a] = sy[e]; sz[a] = sz[e];
        sx[e] = x1; sy[e] = y1; sz[e] = z1;
        sx[b] = x2; sy[b] = y2; sz[b] = z2;
        occ[site(x1, y1, z1)] = 1;
        occ[site(x2, y2, z2)] = 1;
        accepted[2]++;
        return true;
    }
    bool plus_two_random(int e) {
        int k;
        do k = perp[dir[e]][static_cast<int>(4 * uniform())];
        while (k == dir[next[e]] || k == opposite[dir[prev[e]]]);
        return plus_two(e, k);
    }
    bool zero(int e) {
        int n = next[e];
        int x = sx[e] + step[dir[n]][0], y = sy[e] + step[dir[n]][1], z = sz[e] + step[dir[n]][2];
        if (occ[site(x, y, z)]) return false;
        occ[site(sx[n], sy[n], sz[n])] = 0;
        int d = dir[e]; dir[e] = dir[n]; dir[n] = d;
        sx[n] = x; sy[n] = y; sz[n] = z;
        occ[site(x, y, z)] = 1;
        accepted[1]++;
        return true;
    }
    bool minus_two(int e) {
        if (in_use.size() < 5) return false;
        int p = prev[e], n = next[e];
        occ[site(sx[e], sy[e], sz[e])] = 0;
        occ[site(sx[n], sy[n], sz[n])] = 0;
        sx[e] = sx[p]; sy[e] = sy[p]; sz[e] = sz[p];
        prev[e] = prev[p]; next[prev[p]] = e;
        next[e] = next[n]; prev[next[n]] = e;
        give_back(p);
        give_back(n);
        accepted[0]++;
        return true;
    }
    // An edge, then u, then (for a +2 move) a perpendicular direction: the cases by the directions
    // of the edge and its neighbours, each with its moves' probabilities.
    bool step_once() {
        int e = in_use[static_cast<int>(in_use.size() * uniform())];
        double u = uniform();
        int d = dir[e], p = dir[prev[e]], n = dir[next[e]];
        if (d == p && d == n) return u < 4 * pp2 && plus_two(e, perp[d][static_cast<int>(4 * uniform())]);
        if (perpendicular(n, d) && p == opposite[n]) {
            if (u < pm2) return minus_two(e);
            return u < pm2 + 3 * pp2 && plus_two_random(e);
        }
        if (d == p || d == n) {
            if (u < p0) return zero(d == p ? e : prev[e]);
            return u < p0 + 3 * pp2 && plus_two_random(e);
        }
        if (u < 2 * p0) return zero(u < p0 ? prev[e] : e);
        return u < 2 * p0 + 2 * pp2 && plus_two_random(e);
    }
};

// Whether the engine and the reference hold the same chain: slot for slot the same direction,
// links and start.
bool same_chain(const ClkEngine* e, const FlatChain& f) {
    if (static_cast<size_t>(e->edge_count) != f.in_use.size()) return false;
    for (int i = 0; i < e->edge_count; i++) {
        const ClkEdge* r = e->pool[i];
        const int id = f.in_use[i];
        if (r->direction != f.dir[id] || f.in_use[r->next->pool_index] != f.next[id] ||
            f.in_use[r->prev->pool_index] != f.prev[id] || r->start.x != f.sx[id] || r->start.y != f.sy[id] ||
            r->start.z != f.sz[id])
            return false;
    }
    return true;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// The engine's bfacf_steps beside the plain reference engine on the same chain from the same seed,
// in the same run; every round checks that both made the same moves of each kind and end on the
// same chain (the benchmark fails otherwise). "speedup" is the reference's time over the engine's,
// the median of the rounds.
static void BM_BfacfBesideReference(benchmark::State& state) {
    constexpr long long kMoves = 1000000;
    double saved = clk_z;
    clk_z = 0.20815;
    std::vector<double> ratios;
    double engine_s = 0, reference_s = 0;
    long long made = 0;
    for (auto _ : state) {
        ClkEngine* e = lattice_test::build_engine({bench_chain(static_cast<int>(state.range(0)))});
        sRand(1);
        FlatChain ref(e, current_seed());
        auto t0 = std::chrono::steady_clock::now();
        const long long engine_made = bfacf_steps(e, kMoves);
        const double te = seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        long long ref_made = 0;
        for (long long i = 0; i < kMoves; i++) ref_made += ref.step_once();
        const double tr = seconds_since(t0);
        benchmark::DoNotOptimize(ref_made);
        const bool same = engine_made == ref_made && ref.seed == current_seed() && e->accepted[0] == ref.accepted[0] &&
                          e->accepted[1] == ref.accepted[1] && e->accepted[2] == ref.accepted[2] && same_chain(e, ref);
        state.counters["edges at end"] = e->edge_count;
        clk_destroy_engine(e);
        if (!same) {
            state.SkipWithError("the engine and the reference made different moves");
            break;
        }
        ratios.push_back(tr / te);
        engine_s += te, reference_s += tr, made += engine_made;
    }
    clk_z = saved;
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["speedup"] = ratios[ratios.size() / 2];
    state.counters["engine Mmoves/s"] = 1e-6 * kMoves * ratios.size() / engine_s;
    state.counters["reference Mmoves/s"] = 1e-6 * kMoves * ratios.size() / reference_s;
    state.counters["made per round"] = static_cast<double>(made) / ratios.size();
}
BENCHMARK(BM_BfacfBesideReference)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond);
