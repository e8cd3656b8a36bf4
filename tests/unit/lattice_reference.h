// A plain BFACF engine written the way a user would write one, for the tests and the benchmarks to
// hold the lattice engine against: the chain's edges in flat arrays (links, direction, start point),
// the occupied sites in a set, the same move proposals and acceptance thresholds, and the program's
// generator stepped inline as uniform doubles. It starts from an engine's chain slot for slot, so
// the same seed makes the same moves; it knows one closed component with no frozen or flagged edges.
#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/random.h"
#include "core/vec.h"
#include "lattice/clk_engine.h"

namespace lattice_test {
// File-local in each includer, so that the compiler treats the reference's moves as it treats a
// plain engine written in one source file (inlined into its step).
namespace {

// The occupied sites as a hash set of site indices: what a user keeps when the lattice is not an
// array of its own.
struct HashedSites {
    std::unordered_set<int> taken;
    explicit HashedSites(int) {}
    bool test(int s) const { return taken.count(s) != 0; }
    void set(int s) { taken.insert(s); }
    void clear(int s) { taken.erase(s); }
};

// The occupied sites as one byte per lattice site, as the engine keeps them.
struct DenseSites {
    std::vector<uint8_t> taken;
    explicit DenseSites(int sites) : taken(static_cast<size_t>(sites), 0) {}
    bool test(int s) const { return taken[static_cast<size_t>(s)] != 0; }
    void set(int s) { taken[static_cast<size_t>(s)] = 1; }
    void clear(int s) { taken[static_cast<size_t>(s)] = 0; }
};

// The edges in use are a dense list (a pick is a slot; a released edge's slot takes the last one, a
// new edge goes last), which is the order the engine's pool keeps.
template <class Sites>
struct FlatChain {
    int nx, ny, nz, nxy;
    int offset[3];  // lattice point = knot point + offset
    std::vector<int> prev, next, dir, sx, sy, sz, slot_of, in_use, free_ids;
    Sites occ;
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

    FlatChain(const ClkEngine* e, int first_seed) : occ(clk_lattice.nxyz), seed(first_seed) {
        nx = clk_lattice.nx, ny = clk_lattice.ny, nz = clk_lattice.nz, nxy = clk_lattice.nxy;
        offset[0] = e->offset.x, offset[1] = e->offset.y, offset[2] = e->offset.z;
        const int n = e->edge_count, cap = e->pool_size;
        prev.resize(cap); next.resize(cap); dir.resize(cap); sx.resize(cap); sy.resize(cap); sz.resize(cap);
        slot_of.assign(cap, -1);
        for (int i = 0; i < n; i++) {
            const ClkEdge* r = e->pool[i];
            prev[i] = r->prev->pool_index;
            next[i] = r->next->pool_index;
            dir[i] = r->direction;
            sx[i] = r->start.x; sy[i] = r->start.y; sz[i] = r->start.z;
            occ.set(site(sx[i], sy[i], sz[i]));
            slot_of[i] = i;
            in_use.push_back(i);
        }
        for (int i = cap - 1; i >= n; i--) free_ids.push_back(i);
        const ClkComponent* c = e->first_component;
        pm2 = c->p_minus2, p0 = c->p_zero, pp2 = c->p_plus2;
    }

    bool perpendicular(int a, int b) const { return a != b && a != opposite[b]; }
    // The wall layer on the side the move's direction points to: past n - 2 ahead, below 2 behind.
    bool at_wall(int k, int x, int y, int z) const {
        static constexpr int axis[6] = {1, 0, 0, 1, 2, 2};
        const int c[3] = {x, y, z}, size[3] = {nx, ny, nz};
        const int a = axis[k];
        return step[k][a] > 0 ? c[a] > size[a] - 2 : c[a] < 2;
    }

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
        for (int id : in_use) occ.clear(site(sx[id], sy[id], sz[id]));
        for (int id : in_use) {
            sx[id] += shift[0], sy[id] += shift[1], sz[id] += shift[2];
            occ.set(site(sx[id], sy[id], sz[id]));
        }
        return true;
    }

    bool plus_two(int e, int k) {
        int x1 = sx[e] + step[k][0], y1 = sy[e] + step[k][1], z1 = sz[e] + step[k][2];
        if (at_wall(k, x1, y1, z1)) {
            if (!recentre()) return false;
            x1 = sx[e] + step[k][0], y1 = sy[e] + step[k][1], z1 = sz[e] + step[k][2];
            if (at_wall(k, x1, y1, z1)) return false;
        }
        int n = next[e];
        int x2 = sx[n] + step[k][0], y2 = sy[n] + step[k][1], z2 = sz[n] + step[k][2];
        if (occ.test(site(x1, y1, z1)) || occ.test(site(x2, y2, z2))) return false;
        int p = prev[e], a = take(), b = take();
        next[p] = a; prev[a] = p; next[a] = e; prev[e] = a; next[e] = b; prev[b] = e; next[b] = n; prev[n] = b;
        dir[a] = k; dir[b] = opposite[k];
        sx[a] = sx[e]; sy[a] = sy[e]; sz[a] = sz[e];
        sx[e] = x1; sy[e] = y1; sz[e] = z1;
        sx[b] = x2; sy[b] = y2; sz[b] = z2;
        occ.set(site(x1, y1, z1));
        occ.set(site(x2, y2, z2));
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
        if (occ.test(site(x, y, z))) return false;
        occ.clear(site(sx[n], sy[n], sz[n]));
        int d = dir[e]; dir[e] = dir[n]; dir[n] = d;
        sx[n] = x; sy[n] = y; sz[n] = z;
        occ.set(site(x, y, z));
        accepted[1]++;
        return true;
    }
    bool minus_two(int e) {
        if (in_use.size() < 5) return false;
        int p = prev[e], n = next[e];
        occ.clear(site(sx[e], sy[e], sz[e]));
        occ.clear(site(sx[n], sy[n], sz[n]));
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

    // Whether this holds the engine's chain: slot for slot the same direction, links and start.
    bool same_chain(const ClkEngine* e) const {
        if (static_cast<size_t>(e->edge_count) != in_use.size()) return false;
        for (int i = 0; i < e->edge_count; i++) {
            const ClkEdge* r = e->pool[i];
            const int id = in_use[i];
            if (r->direction != dir[id] || in_use[r->next->pool_index] != next[id] ||
                in_use[r->prev->pool_index] != prev[id] || r->start.x != sx[id] || r->start.y != sy[id] ||
                r->start.z != sz[id])
                return false;
        }
        return true;
    }
    // The same moves as the engine made: the counts of each kind, the generator's state and the chain.
    bool same_moves_as(const ClkEngine* e) const {
        return accepted[0] == e->accepted[0] && accepted[1] == e->accepted[1] && accepted[2] == e->accepted[2] &&
               seed == current_seed() && same_chain(e);
    }
};

}  // namespace
}  // namespace lattice_test
