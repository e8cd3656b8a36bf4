// The cached collision test (segment grid over block boxes) gives the full scan's answer for
// every probe, before and after beads have moved, on knots crowded, spread, with long segments,
// open chains and several components.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "dynamics/collision_cache.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "knot_fixture.h"
#include "model/knot_arrays.h"

namespace {
using namespace relax_test;

class CollisionGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        set_default_parameters();
        reset_dynamics_parameters();
        for (int& f : self_avoid_flags) f = 1;
    }
    void TearDown() override {
        for (int& f : self_avoid_flags) f = 1;
    }
};

// A random walk of n steps of about `step` (a crumpled strand that comes back near itself).
TestComponent walk(int n, double step, unsigned seed, bool closed, Vec3 start = Vec3{0, 0, 0}) {
    sRand(seed);
    TestComponent c;
    c.closed = closed;
    Vec3 p = start;
    for (int k = 0; k < n; k++) {
        c.beads.push_back(p);
        Vec3 u;
        random_unit_vector(&u);
        p = Vec3{p.x + u.x * step, p.y + u.y * step, p.z + u.z * step};
    }
    return c;
}

struct GridCase {
    const char* name;
    std::vector<TestComponent> (*build)();
    double close;
    double reach; // probes go up to this far from their bead
    int own_flag; // self_avoid_flags[0]
};

std::vector<TestComponent> crowded() { return {walk(400, 0.12, 1, true)}; }
std::vector<TestComponent> spread() { return {walk(300, 0.4, 2, true)}; }
// Long segments (spanning many cells) among short ones.
std::vector<TestComponent> long_segments() {
    TestComponent c = walk(200, 0.3, 3, true);
    c.beads[50] = Vec3{40, 0, 0};
    c.beads[120] = Vec3{-30, 25, 10};
    return {c};
}
std::vector<TestComponent> open_chains() { return {walk(150, 0.2, 4, false), walk(150, 0.2, 5, false, Vec3{0.3, 0, 0})}; }
std::vector<TestComponent> three_components() {
    return {walk(120, 0.2, 6, true), walk(90, 0.2, 7, true, Vec3{0.5, 0.2, 0}), walk(3, 0.2, 8, true, Vec3{0.1, 0.1, 0.1})};
}

const GridCase kGridCases[] = {
    {"crowded walk", crowded, 0.12, 0.15, 1},
    {"spread walk", spread, 0.12, 0.3, 1},
    {"long segments", long_segments, 0.12, 0.2, 1},
    {"open chains", open_chains, 0.2, 0.25, 1},
    {"three components, own segments skipped", three_components, 0.15, 0.25, 0},
    {"clearance near the edge length", spread, 0.3, 0.3, 1},
    {"moves across cells", spread, 0.12, 1.2, 1},
    {"crowded moves across cells", crowded, 0.05, 0.6, 1},
};

int component_of_bead(int b) {
    for (int c = 0; c < knot.component_count; c++)
        if (b >= knot.component_table[c].first_bead && b <= knot.component_table[c].last_bead) return c;
    return -1;
}

TEST_F(CollisionGrid, CachedTestGivesTheFullScansAnswer) {
    for (const GridCase& g : kGridCases) {
        build_test_knot(g.build());
        params.close = g.close;
        self_avoid_flags[0] = g.own_flag;
        build_collision_cache();
        sRand(99);
        int mismatches = 0, refused = 0, accepted = 0;
        for (int round = 0; round < 3; round++) {
            for (int b = 0; b < knot.bead_count; b++) {
                int c = component_of_bead(b);
                const Vec3& o = knot.bead_positions[b];
                Vec3 u;
                random_unit_vector(&u);
                double r = g.reach * rand_uniform();
                Vec3 p{o.x + u.x * r, o.y + u.y * r, o.z + u.z * r};
                bool moved = true;
                for (int n : {knot.next_bead[b], knot.prev_bead[b]}) {
                    int full = move_keeps_clearance(p, b, n, c);
                    if (move_keeps_clearance_cached(p, b, n, c) != full) mismatches++;
                    (full ? accepted : refused)++;
                    moved = moved && full;
                }
                // Some moves are taken, so later probes see boxes that have grown.
                if (moved && round < 2) {
                    knot.bead_positions[b] = p;
                    collision_cache_bead_moved(b);
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << g.name;
        EXPECT_GT(refused, 0) << g.name << ": no probe came too close";
        EXPECT_GT(accepted, 0) << g.name << ": every probe came too close";
    }
}

// Probes far outside every cell, and not finite: the cache still answers as the scan does.
TEST_F(CollisionGrid, ProbesFarAwayOrNotFinite) {
    build_test_knot(spread());
    params.close = 0.12;
    build_collision_cache();
    const double inf = std::numeric_limits<double>::infinity();
    const Vec3 probes[] = {
        {1e300, 0, 0}, {-1e17, 1e17, 3}, {inf, 0, 0}, {0, -inf, 0}, {std::nan(""), 0, 0}, {0.05, 0.02, -0.01},
    };
    for (const Vec3& p : probes)
        for (int b : {0, 7, 150})
            EXPECT_EQ(move_keeps_clearance_cached(p, b, knot.next_bead[b], 0), move_keeps_clearance(p, b, knot.next_bead[b], 0))
                << p.x << " " << p.y << " " << p.z << " bead " << b;
}

} // namespace
