// Attempted BFACF moves per second at z = 0.20815: the engine's step on the unit square, on a trefoil
// near 100 edges and on a planar meander of 20000 edges, beside a plain reference loop with the same
// step rules over flat arrays. Items per second = attempted moves; report the median of 5.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/random.h"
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

struct FlatChain {
    int nx = 256, nxy = 256 * 256;
    std::vector<int> prev, next, dir, sx, sy, sz, slot_of, in_use;  // in_use: the edges, dense
    std::vector<uint8_t> occ;
    double pm2, p0, pp2;
    uint32_t seed = 1;

    static constexpr int step[6][3] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static constexpr int opposite[6] = {3, 2, 1, 0, 5, 4};
    static constexpr int perp[6][4] = {{2, 4, 1, 5}, {0, 4, 3, 5}, {0, 4, 3, 5}, {2, 4, 1, 5}, {0, 1, 2, 3}, {0, 1, 2, 3}};

    double uniform() {
        seed = static_cast<uint32_t>((16807ull * seed) % 2147483647ull);
        return seed / 2147483647.0;
    }
    int site(int x, int y, int z) const { return x + nx * y + nxy * z; }

    explicit FlatChain(const Chain& c, double z) {
        int n = static_cast<int>(c.size()), cap = 200000;
        prev.resize(cap); next.resize(cap); dir.resize(cap); sx.resize(cap); sy.resize(cap); sz.resize(cap);
        slot_of.resize(cap);
        occ.assign(static_cast<size_t>(nxy) * 256, 0);
        for (int i = 0; i < cap; i++) slot_of[i] = -1;
        for (int i = 0; i < n; i++) {
            const IVec3& a = c[i];
            const IVec3& b = c[(i + 1) % n];
            prev[i] = (i + n - 1) % n;
            next[i] = (i + 1) % n;
            IVec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
            for (int k = 0; k < 6; k++)
                if (step[k][0] == d.x && step[k][1] == d.y && step[k][2] == d.z) dir[i] = k;
            sx[i] = a.x + 128; sy[i] = a.y + 128; sz[i] = a.z + 128;
            occ[site(sx[i], sy[i], sz[i])] = 1;
            slot_of[i] = i;
            in_use.push_back(i);
        }
        for (int i = cap - 1; i >= n; i--) free_ids.push_back(i);
        double z2 = z * z, d = 1 + 3 * z2;
        pp2 = z2 / d; p0 = (1 + z2) / (2 * d); pm2 = 1 / d;
    }
    std::vector<int> free_ids;

    bool perpendicular(int a, int b) const { return a != b && a != opposite[b]; }
    bool inside(int x, int y, int z) const { return x >= 2 && y >= 2 && z >= 2 && x <= 254 && y <= 254 && z <= 254; }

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

    bool plus_two(int e, int k) {
        int x1 = sx[e] + step[k][0], y1 = sy[e] + step[k][1], z1 = sz[e] + step[k][2];
        int n = next[e];
        int x2 = sx[n] + step[k][0], y2 = sy[n] + step[k][1], z2 = sz[n] + step[k][2];
        if (!inside(x1, y1, z1)) return false;
        if (occ[site(x1, y1, z1)] || occ[site(x2, y2, z2)]) return false;
        int p = prev[e], a = take(), b = take();
        next[p] = a; prev[a] = p; next[a] = e; prev[e] = a; next[e] = b; prev[b] = e; next[b] = n; prev[n] = b;
        dir[a] = k; dir[b] = opposite[k];
        sx[a] = sx[e]; sy[a] = sy[e]; sz[a] = sz[e];
        sx[e] = x1; sy[e] = y1; sz[e] = z1;
        sx[b] = x2; sy[b] = y2; sz[b] = z2;
        occ[site(x1, y1, z1)] = 1;
        occ[site(x2, y2, z2)] = 1;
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
        return true;
    }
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

}  // namespace

static void BM_BfacfReferenceLoop(benchmark::State& state) {
    FlatChain chain(bench_chain(static_cast<int>(state.range(0))), 0.20815);
    long long made = 0;
    for (auto _ : state) {
        for (long long i = 0; i < kBatch; i++) made += chain.step_once();
        benchmark::DoNotOptimize(made);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BfacfReferenceLoop)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
