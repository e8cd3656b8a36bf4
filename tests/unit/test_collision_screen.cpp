// The step's collision test with its tests screened in advance on many threads: the moves and
// refusals are those of testing every bead, one after another, against every segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/parallel.h"
#include "core/parameters.h"
#include "dynamics/collision_cache.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "knot_fixture.h"
#include "model/knot_arrays.h"

namespace {
using namespace relax_test;

class CollisionScreen : public HeadlessRelaxation {
  protected:
    const int kDefaultBlockPairs = block_pairs_up_to;
    const int kWidestLanes = box_scan_lanes;
    void TearDown() override {
        set_parallel_threads(0);
        block_pairs_up_to = kDefaultBlockPairs;
        box_scan_lanes = kWidestLanes;
        for (int& f : self_avoid_flags) f = 1;
        HeadlessRelaxation::TearDown();
    }
};

// A (2, 3) torus knot of n beads with mean edge about `edge`, shifted by `offset`; uneven beads
// lie nine times closer on one side than on the other.
TestComponent trefoil(int n, double edge, Vec3 offset = Vec3{0, 0, 0}, bool uneven = false) {
    TestComponent c;
    double len = 0;
    for (int k = 0; k < n; k++) {
        double u = 2 * M_PI * k / n;
        double t = uneven ? u + 0.8 * std::sin(u) : u;
        double r = 2 + std::cos(3 * t);
        c.beads.push_back(Vec3{r * std::cos(2 * t), r * std::sin(2 * t), -std::sin(3 * t)});
    }
    for (int k = 0; k < n; k++) {
        const Vec3& a = c.beads[k];
        const Vec3& b = c.beads[(k + 1) % n];
        len += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    double s = edge * n / len;
    for (Vec3& p : c.beads) p = Vec3{p.x * s + offset.x, p.y * s + offset.y, p.z * s + offset.z};
    return c;
}

// One step as the plain sequential test takes it, from the start positions and the step's forces:
// components in order, an open component's ends first, each bead against every segment as the
// beads before it left them.
std::vector<Vec3> plain_tested_moves(const std::vector<Vec3>& start, int* refused) {
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b] = start[b];
    *refused = 0;
    auto attempt = [&](int b, int c, bool test_next, bool test_prev) {
        Vec3 p;
        get_test_location(b, p);
        if ((test_next && !move_keeps_clearance(p, b, knot.next_bead[b], c)) ||
            (test_prev && !move_keeps_clearance(p, b, knot.prev_bead[b], c))) {
            (*refused)++;
            return;
        }
        knot.bead_positions[b] = p;
    };
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (!r.closed) {
            attempt(r.first_bead, c, true, false);
            if (r.last_bead != r.first_bead) attempt(r.last_bead, c, false, true);
            for (int b = r.first_bead + 1; b < r.last_bead; b++) attempt(b, c, true, true);
        } else {
            for (int b = r.first_bead; b <= r.last_bead; b++) attempt(b, c, true, true);
        }
    }
    return std::vector<Vec3>(knot.bead_positions, knot.bead_positions + knot.bead_count);
}

struct ScreenCase {
    const char* name;
    double edge;       // short edges crowd the beads: more tests are uncertain, some moves refused
    double max_dr;
    bool second;       // an open chain threaded close beside the knot
    bool expect_refusals;
    bool uneven = false;  // beads crowded on one side of the knot, spread on the other
    int own_avoid = 1;    // self_avoid_flags[0]: 0 lets the knot pass through itself
    bool left_to_moves = false; // some tests crowded enough to be left to the moves
};

// Edges below `close` (0.12) crowd so many segments around each test that they are left to the
// moves instead of listed.
const ScreenCase kScreenCases[] = {
    {"relaxed spacing", 0.4, 0.1, false, false},
    {"crowded, moves refused", 0.13, 0.1, true, true},
    {"large steps", 0.3, 0.2, true, false},
    {"no reach", 0.3, 0.0, false, false},
    {"edges below close", 0.05, 0.1, true, true},
    {"edges far below close", 0.008, 0.1, true, true, false, 1, true},
    {"uneven, partly below close", 0.03, 0.1, true, true, true, 1, true},
    {"crowded, passing through itself", 0.008, 0.1, true, true, false, 0, true},
};

TEST_F(CollisionScreen, MovesAreThoseOfTestingEveryBeadInTurn) {
    for (const ScreenCase& c : kScreenCases) {
        // threads x the screening's two searches (block boxes, the grid); the block boxes also
        // compared one at a time and four at once where the processor has wider lanes
        for (int way : {0, 1, 2, 3, 4, 5}) {
            const int threads = way % 2 ? 6 : 1;
            set_parallel_threads(threads);
            block_pairs_up_to = way < 2 || way >= 4 ? kDefaultBlockPairs : 0;
            box_scan_lanes = way < 4 ? kWidestLanes : (way == 4 ? 1 : std::min(4, kWidestLanes));
            std::vector<TestComponent> comps{trefoil(900, c.edge, Vec3{0, 0, 0}, c.uneven)};
            if (c.second) {
                TestComponent open = trefoil(300, c.edge, Vec3{0.05, 0.1, 0.12}, c.uneven);
                open.closed = false;
                comps.push_back(open);
            }
            build_test_knot(comps);
            self_avoid_flags[0] = c.own_avoid;
            params.max_dr = c.max_dr;
            params.charge = 40;  // strong repulsion: the beads push hard against the clearance
            collision_mode = kCollisionFast;
            std::vector<Vec3> start(knot.bead_positions, knot.bead_positions + knot.bead_count);
            run_relaxation_batch(1);
            std::vector<Vec3> stepped(knot.bead_positions, knot.bead_positions + knot.bead_count);
            int step_refused = rejection_count, plain_refused = 0;
            std::vector<Vec3> plain = plain_tested_moves(start, &plain_refused);
            int differing = 0;
            for (size_t b = 0; b < plain.size(); b++)
                if (std::memcmp(&plain[b], &stepped[b], sizeof(Vec3)) != 0) differing++;
            const char* search = way < 2 ? "block boxes" : (way < 4 ? "grid" : "block boxes, narrower lanes");
            EXPECT_EQ(differing, 0) << c.name << ", " << threads << " threads, " << search;
            EXPECT_EQ(step_refused, plain_refused) << c.name << ", " << threads << " threads, " << search;
            if (c.expect_refusals) {
                EXPECT_GT(plain_refused, 0) << c.name;
            }
            EXPECT_EQ(screening_left_tests_to_moves(), c.left_to_moves) << c.name << ", " << search;
        }
    }
}

} // namespace
