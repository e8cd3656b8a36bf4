// Recorded runs of the BFACF step: from a fixed seed, a fixed start and fixed settings, the final
// chain, the pool order, the counters and the generator's state must come out exactly as recorded.
// The step's fast paths (integer thresholds, the integer edge pick, the flat site arithmetic) must
// reproduce the plain arithmetic draw for draw; any drift in one draw changes these fingerprints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/random.h"
#include "tests/unit/lattice_reference.h"
#include "tests/unit/lattice_support.h"

using namespace lattice_test;

namespace {

// FNV-1a over the pool order and every ring in order: positions, directions, IDs and flags.
uint64_t fingerprint(const ClkEngine* e) {
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&](long long v) {
        for (int k = 0; k < 8; k++) {
            h ^= static_cast<uint64_t>(v >> (8 * k)) & 0xff;
            h *= 1099511628211ULL;
        }
    };
    mix(e->edge_count);
    mix(e->frozen_count);
    for (int i = 0; i < e->edge_count; i++) {
        const ClkEdge* x = e->pool[i];
        mix(x->id);
        mix(x->start.x);
        mix(x->start.y);
        mix(x->start.z);
        mix(x->direction);
        mix(x->flag);
        mix(x->next->id);
    }
    for (const ClkComponent* c = e->first_component; c; c = c->next) {
        mix(c->edge_count);
        mix(c->first ? c->first->id : -1);
        mix(c->last ? c->last->id : -1);
    }
    for (int k = 0; k < 3; k++) mix(e->accepted[k]);
    for (int k = 0; k < 6; k++) mix(e->wall_hits[k]);
    mix(e->offset.x);
    mix(e->offset.y);
    mix(e->offset.z);
    return h;
}

Chain rectangle(int w, int h) {
    Chain c;
    for (int x = 0; x < w; x++) c.push_back({x, 0, 0});
    for (int y = 0; y < h; y++) c.push_back({w, y, 0});
    for (int x = w; x > 0; x--) c.push_back({x, h, 0});
    for (int y = h; y > 0; y--) c.push_back({0, y, 0});
    return c;
}

Chain shifted(Chain c, int dx, int dy, int dz) {
    for (IVec3& p : c) p = IVec3{p.x + dx, p.y + dy, p.z + dz};
    return c;
}

double half_energy(const IVec3& site, const ClkEngine*, const ClkEdge*, const ClkEdge*) { return 0.3 * (site.x & 1); }

struct RecordedRun {
    const char* name;
    int seed;
    long long steps;
    int single;          // 1: bfacf_step n times, 0: one bfacf_steps call
    int lattice;         // lattice size (cube)
    double z;
    int auto_centre;
    int energy;          // 1: filter on with half_energy
    int open;            // 1: the first chain is open (frozen, flagged ends)
    int freeze_second;   // 1: the second component is frozen
    uint64_t print;
    int final_seed;
    int edges;
};

std::vector<Chain> chains_of(const RecordedRun& r) {
    if (r.open) return {Chain{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}, {4, 2, 0}, {5, 2, 0}}};
    std::string n = r.name;
    if (n.find("square") == 0) return {unit_square()};
    if (n.find("trefoil") == 0) return {lattice_trefoil(2.6)};
    if (n.find("link") == 0) return {rectangle(4, 3), shifted(rectangle(3, 5), 2, 1, -2)};
    if (n.find("rectangle small") == 0) return {rectangle(8, 6)};
    return {rectangle(30, 20)};
}

// Leaves the run's lattice size set: the integrity check reads it.
void run(const RecordedRun& r, ClkEngine** out) {
    clk_set_lattice_dimensions(r.lattice, r.lattice, r.lattice);
    double saved = clk_z;
    clk_z = r.z;
    ClkEngine* e = build_engine(chains_of(r));
    clk_z = saved;
    e->auto_centre = static_cast<unsigned char>(r.auto_centre);
    if (r.energy) {
        e->energy_filter = 1;
        set_clk_vertex_energy(half_energy);
    }
    if (r.freeze_second) clk_freeze_thaw_component(e, 1, 1);
    sRand(r.seed);
    if (r.single)
        for (long long i = 0; i < r.steps; i++) bfacf_step(e);
    else
        bfacf_steps(e, r.steps);
    set_clk_vertex_energy(nullptr);
    *out = e;
}

// Recorded from the plain step before its hot loop was reworked.
const RecordedRun kRuns[] = {
    {"square batch", 1, 200000, 0, 256, 0.20815, 1, 0, 0, 0, 0xbe884791f5b3a9cdULL, 94455947, 6},
    {"square single", 5, 50000, 1, 256, 0.20815, 1, 0, 0, 0, 0x482fa48e5cce63f0ULL, 1764105885, 8},
    {"trefoil batch", 7, 300000, 0, 256, 0.20815, 1, 0, 0, 0, 0xa30a83d9be4dabdfULL, 806410342, 64},
    {"trefoil near critical", 8, 300000, 0, 256, 0.2134, 1, 0, 0, 0, 0xe4b7106a4cf83da6ULL, 936675751, 70},
    {"square small z", 9, 100000, 0, 256, 0.05, 1, 0, 0, 0, 0xbb0cd4c9c3f498f1ULL, 1332087168, 4},
    {"rectangle grown z", 10, 200000, 0, 256, 0.25, 1, 0, 0, 0, 0x0ab54863a7596452ULL, 244372771, 2590},
    {"rectangle small lattice recentres", 11, 300000, 0, 24, 0.24, 1, 0, 0, 0, 0xa2af48580a8390c0ULL, 10067053, 950},
    {"rectangle small lattice walls", 12, 300000, 0, 24, 0.24, 0, 0, 0, 0, 0xeef72753b6b91e0fULL, 888878368, 1136},
    {"link batch", 13, 200000, 0, 256, 0.20815, 1, 0, 0, 0, 0x71dcca11d80c7850ULL, 845214545, 8},
    {"link second frozen", 14, 200000, 0, 256, 0.22, 1, 0, 0, 1, 0x3cebaece7f4c8296ULL, 835648060, 340},
    {"open chain", 15, 100000, 0, 256, 0.20815, 1, 0, 1, 0, 0x9ba12625e32a78a2ULL, 746798580, 99},
    {"trefoil energy filter", 16, 100000, 0, 256, 0.22, 1, 1, 0, 0, 0xafa5c88fdd25b8a9ULL, 58891461, 48},
    {"trefoil single", 17, 30000, 1, 256, 0.20815, 1, 0, 0, 0, 0x3d0cfac547aba96bULL, 1412629303, 250},
};

}  // namespace

TEST(BfacfRecordedRuns, FinalChainsMatchTheRecord) {
    bool record = std::getenv("QX_RECORD_BFACF_RUNS") != nullptr;
    for (const RecordedRun& r : kRuns) {
        SCOPED_TRACE(r.name);
        ClkEngine* e = nullptr;
        run(r, &e);
        uint64_t print = fingerprint(e);
        if (record) {
            std::printf("    {\"%s\", %d, %lld, %d, %d, %g, %d, %d, %d, %d, 0x%016llxULL, %d, %d},\n", r.name, r.seed,
                        r.steps, r.single, r.lattice, r.z, r.auto_centre, r.energy, r.open, r.freeze_second,
                        static_cast<unsigned long long>(print), current_seed(), e->edge_count);
        }
        EXPECT_EQ(print, r.print);
        EXPECT_EQ(current_seed(), r.final_seed);
        EXPECT_EQ(e->edge_count, r.edges);
        // The check assumes closed chains.
        if (!r.open) {
            EXPECT_EQ(clk_check_integrity(e), 0);
        }
        clk_destroy_engine(e);
        clk_set_lattice_dimensions(256, 256, 256);
    }
}

// The raw-state draws (and the edge pick's one-product quotient) against the double arithmetic they
// replace, on states chosen where the quotient (hi - lo) s / (2^31 - 1) comes closest to an integer
// from either side.
TEST(BfacfRawDraws, IntegerFromRawMatchesTheDoubleArithmetic) {
    const long long m = 2147483647LL;
    struct Range {
        int lo, hi;
    };
    const Range ranges[] = {{0, 4}, {0, 1}, {0, 5}, {2, 6}, {0, 130}, {7, 20000}, {0, 107999}, {53999, 108000},
                            {1000, (1 << 20) - 1}, {0, (1 << 20) - 1}, {5, 5}};
    auto inverse = [&](long long a) {  // a^(m - 2) mod m, m prime
        long long r = 1, b = a % m, e = m - 2;
        while (e) {
            if (e & 1) r = r * b % m;
            b = b * b % m;
            e >>= 1;
        }
        return r;
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.hi);
        long long span = r.hi - r.lo;
        std::vector<long long> states = {1, 2, m - 2, m - 1, m / 2, m / 2 + 1, m / 4, m / 4 + 1, 3 * (m / 4) + 1};
        if (span > 0) {
            long long inv = inverse(span);
            // span s = k m + 1 and span s = k m - 1: just above and just below an integer.
            for (long long k = 1; k < span && k < 2000; k += 1 + k / 3) {
                states.push_back((k * m + 1) % m * inv % m);
                states.push_back((k * m - 1 + m) % m * inv % m);
            }
        }
        unsigned int x = 12345;
        for (int i = 0; i < 20000; i++) {
            x = x * 1664525u + 1013904223u;
            states.push_back(1 + x % (m - 1));
        }
        ClkSpanQuotient pick;
        pick.set(static_cast<int>(span));
        for (long long s : states) {
            if (s < 1 || s >= m) continue;
            int seed = static_cast<int>(s);
            const int expected = random_integer_from(seed / 2147483647.0, r.lo, r.hi);
            ASSERT_EQ(clk_integer_from_raw(seed, r.lo, r.hi), expected) << "state " << seed;
            if (span > 0) {
                ASSERT_EQ(r.lo + pick.kept_quotient(seed), expected) << "state " << seed;
            }
        }
    }
}

TEST(BfacfRawDraws, RawThresholdsSplitTheStatesLikeTheUniform) {
    const double thresholds[] = {0.0, -0.5, 1e-12, 0.038343, 0.153372, 0.46166, 0.577, 0.88497, 0.92332,
                                 1.0, 1.5, 0.5, 0.25, 0.75, std::nan(""),
                                 // exactly the uniform of a state: that state is not below
                                 12345 / 2147483647.0, 1073741824 / 2147483647.0, 2147483646 / 2147483647.0};
    for (double t : thresholds) {
        SCOPED_TRACE(t);
        long long k = clk_raw_threshold(t);
        // Every state below k has its uniform below t, every state from k on not (k may be 2^31 - 1).
        for (long long s : {k - 2, k - 1, k, k + 1, k + 2, 1LL, 2147483646LL}) {
            if (s < 1 || s > 2147483646) continue;
            EXPECT_EQ(s < k, s / 2147483647.0 < t) << "state " << s;
        }
    }
}

// The engine's batch beside the plain reference engine from the same seed and the same chain: every
// so many moves both must have made the same moves of each kind, drawn the generator to the same
// state and hold the same chain slot for slot. The small lattice makes both recentre at the wall
// again and again; near the critical z the chain grows to hundreds of edges.
template <class Sites>
void expect_same_moves_as_reference(const Chain& chain, int lattice, double z, int seed, bool walls, int min_moves) {
    clk_set_lattice_dimensions(lattice, lattice, lattice);
    double saved = clk_z;
    clk_z = z;
    ClkEngine* e = build_engine({chain});
    clk_z = saved;
    sRand(seed);
    FlatChain<Sites> ref(e, current_seed());
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        const long long made = bfacf_steps(e, 10000);
        long long ref_made = 0;
        for (int i = 0; i < 10000; i++) ref_made += ref.step_once();
        ASSERT_EQ(made, ref_made);
        ASSERT_TRUE(ref.same_moves_as(e));
    }
    EXPECT_GT(e->accepted[0] + e->accepted[1] + e->accepted[2], min_moves);
    EXPECT_EQ(clk_check_integrity(e), 0);
    int hits = 0;
    for (int k = 0; k < 6; k++) hits += e->wall_hits[k];
    EXPECT_EQ(hits > 0, walls);
    clk_destroy_engine(e);
    clk_set_lattice_dimensions(256, 256, 256);
}

TEST(BfacfBesideReference, SameMovesFromTheSameSeed) {
    struct Case {
        const char* name;
        Chain chain;
        int lattice;
        double z;
        int seed;
        bool walls;     // whether the run meets the wall
        int min_moves;  // made in the 200 000 steps at least
    };
    // At small z the square refuses nearly every step and grows rarely: the engine passes such
    // runs as draws only, up to the step that grows it. A wide trefoil at small z mostly shrinks,
    // near the critical z the chain mostly grows, and between them 0 moves lead.
    const Case cases[] = {
        {"square", unit_square(), 256, 0.20815, 1, false, 20000},
        {"square at small z", unit_square(), 256, 0.05, 5, false, 1000},
        {"square on a small lattice", unit_square(), 6, 0.15, 12, true, 10000},
        {"trefoil", lattice_trefoil(2.6), 256, 0.20815, 7, false, 20000},
        {"trefoil near critical", lattice_trefoil(2.6), 256, 0.2134, 8, false, 20000},
        {"wide trefoil shrinking", lattice_trefoil(6.0), 256, 0.1, 13, false, 20000},
        {"rectangle recentring", rectangle(8, 6), 24, 0.24, 11, true, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same_moves_as_reference<DenseSites>(c.chain, c.lattice, c.z, c.seed, c.walls, c.min_moves);
        expect_same_moves_as_reference<HashedSites>(c.chain, c.lattice, c.z, c.seed, c.walls, c.min_moves);
    }
}
