// Opening at a bead, joining ends, the cut modes' edge tests and the per-bead state that must
// travel with each bead through these edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/parameters.h"
#include "core/random.h"
#include "model/component_surgery.h"
#include "model/knot_arrays.h"
#include "tests/unit/knot_fixture.h"

using relax_test::build_test_knot;
using relax_test::chain;
using relax_test::ring;
using relax_test::run_and_capture;
using relax_test::TestComponent;

namespace {

// Beads (k, 0, 0) for k = from .. to (descending when from > to).
TestComponent row(int from, int to, bool closed = false) {
    std::vector<Vec3> beads;
    int step = from <= to ? 1 : -1;
    for (int k = from;; k += step) {
        beads.push_back(Vec3{static_cast<double>(k), 0, 0});
        if (k == to) break;
    }
    return chain(beads, closed);
}

// Each bead's x velocity names the bead it started as, so a test can see where its state went.
void tag_velocities() {
    for (int b = 0; b < knot.bead_count; b++) knot.bead_velocities[b] = Vec3{static_cast<double>(b), 0, 0};
}

// The x coordinates of component c, in bead order.
std::vector<int> xs(int c) {
    std::vector<int> out;
    const ComponentRecord& r = knot.component_table[c];
    for (int b = r.first_bead; b <= r.last_bead; b++) out.push_back(static_cast<int>(knot.bead_positions[b].x));
    return out;
}

void expect_state_follows_positions() {
    // The fixtures put old bead b at x = b (rings aside), so the tag must equal the position's x.
    for (int b = 0; b < knot.bead_count; b++)
        EXPECT_EQ(knot.bead_velocities[b].x, knot.bead_positions[b].x) << "bead " << b;
}

class SurgeryTest : public ::testing::Test {
protected:
    void SetUp() override {
        run_and_capture("echo");
        saved_verbose = params.verbose;
        params.verbose = 0;
        params.zvareset = 0;
    }
    void TearDown() override { params.verbose = saved_verbose; }
    int saved_verbose = 1;
};

TEST_F(SurgeryTest, CutAtBeadOpensClosedAndSplitsOpenComponents) {
    struct Case {
        const char* name;
        bool closed;
        int bead;
        std::vector<std::vector<int>> expected;  // x coordinates of each component afterwards
        std::vector<int> closed_flags;
    };
    const Case cases[] = {
        {"closed at 3", true, 3, {{4, 5, 6, 7, 8, 9, 0, 1, 2, 3}}, {0}},
        {"closed at last", true, 9, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0}},
        {"open at 3", false, 3, {{0, 1, 2, 3}, {4, 5, 6, 7, 8, 9}}, {0, 0}},
        {"open at 0 drops the single bead", false, 0, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0}},
        {"open at last refused", false, 9, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build_test_knot({row(0, 9, c.closed)});
        tag_velocities();
        cut_at_bead(c.bead, 1);
        ASSERT_EQ(knot.component_count, static_cast<int>(c.expected.size()));
        for (size_t k = 0; k < c.expected.size(); k++) {
            EXPECT_EQ(xs(static_cast<int>(k)), c.expected[k]);
            EXPECT_EQ(knot.component_table[k].closed, c.closed_flags[k]);
        }
        expect_state_follows_positions();
    }
}

TEST_F(SurgeryTest, CutAtBeadRefusesBadInputAndLeavesTheKnot) {
    build_test_knot({row(0, 4, true)});
    std::string out = run_and_capture("echo");
    cut_at_bead(2, 0);
    cut_at_bead(5, 1);
    cut_at_bead(-1, 1);
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.component_table[0].closed, 1);
    EXPECT_EQ(xs(0), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(SurgeryTest, JoinEndsCoversAdjacencyReversalsAndSwaps) {
    struct Case {
        const char* name;
        std::vector<TestComponent> comps;
        int a, b;
        bool ok;
        std::vector<int> joined;  // x coordinates of component 0 afterwards
        int components;
        int closed;               // closed flag of component 0
    };
    const Case cases[] = {
        {"last to first, no reversal", {row(0, 2), row(3, 5)}, 2, 3, true, {0, 1, 2, 3, 4, 5}, 1, 0},
        {"first to first reverses a", {row(2, 0), row(3, 5)}, 0, 3, true, {0, 1, 2, 3, 4, 5}, 1, 0},
        {"last to last reverses b", {row(0, 2), row(5, 3)}, 2, 5, true, {0, 1, 2, 3, 4, 5}, 1, 0},
        {"first to last reverses both", {row(2, 0), row(5, 3)}, 0, 5, true, {0, 1, 2, 3, 4, 5}, 1, 0},
        {"order of the arguments does not matter", {row(0, 2), row(3, 5)}, 3, 2, true, {0, 1, 2, 3, 4, 5}, 1, 0},
        {"distant components are brought together", {row(0, 2), row(10, 11), row(3, 5)}, 2, 5, true,
         {0, 1, 2, 3, 4, 5}, 2, 0},
        {"distant, joined at the far end", {row(0, 2), row(10, 11), row(5, 3)}, 2, 7, true, {0, 1, 2, 3, 4, 5}, 2, 0},
        {"both ends of one component close it", {row(0, 4)}, 4, 0, true, {0, 1, 2, 3, 4}, 1, 1},
        {"a single bead joins as an end", {row(0, 2), row(3, 3)}, 2, 3, true, {0, 1, 2, 3}, 1, 0},
        {"same bead refused", {row(0, 4)}, 2, 2, false, {0, 1, 2, 3, 4}, 1, 0},
        {"middle bead refused", {row(0, 2), row(3, 5)}, 1, 3, false, {0, 1, 2}, 2, 0},
        {"closed component refused", {row(0, 2, true), row(3, 5)}, 2, 3, false, {0, 1, 2}, 2, 1},
        {"bead beyond the knot refused", {row(0, 2)}, 0, 3, false, {0, 1, 2}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build_test_knot(c.comps);
        // Tags by position, so that reversals must carry them along.
        for (int b = 0; b < knot.bead_count; b++) knot.bead_velocities[b] = Vec3{knot.bead_positions[b].x, 0, 0};
        EXPECT_EQ(join_ends(c.a, c.b), c.ok);
        EXPECT_EQ(knot.component_count, c.components);
        EXPECT_EQ(xs(0), c.joined);
        EXPECT_EQ(knot.component_table[0].closed, c.closed);
        expect_state_follows_positions();
        EXPECT_EQ(knot.next_bead[knot.component_table[0].last_bead], knot.component_table[0].first_bead);
    }
}

TEST_F(SurgeryTest, JoinAllClosesEveryPieceIntoOneLoop) {
    const double saved = params.jthresh;
    params.jthresh = 2e9;
    // The first end (x = 2) joins its nearest end (x = 3), then the loop closes.
    build_test_knot({row(2, 0), row(3, 5)});
    run_and_capture("join all");
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.component_table[0].closed, 1);
    EXPECT_EQ(xs(0), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Greedy: an end whose nearest end is its own other end closes its component alone.
    build_test_knot({row(0, 2), row(5, 3), row(6, 8)});
    run_and_capture("join all");
    ASSERT_EQ(knot.component_count, 2);
    EXPECT_EQ(xs(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(knot.component_table[0].closed, 1);
    EXPECT_EQ(knot.component_table[1].closed, 1);
    // Ends farther apart than jthresh are not flagged, so nothing is joined.
    params.jthresh = 0.5;
    build_test_knot({row(0, 2), row(5, 3)});
    run_and_capture("join all");
    EXPECT_EQ(knot.component_count, 2);
    params.jthresh = 1.5;  // 2 and 3 are near; the far ends 0 and 5 stay apart
    run_and_capture("join all");
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.component_table[0].closed, 0);
    EXPECT_EQ(xs(0), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    params.jthresh = saved;
}

// The edge from a bead at distance d1 to one at distance d2 from the origin, against the sphere of
// radius 5: which of the five modes select it.
TEST_F(SurgeryTest, CutModesSelectEdgesByTheirEndsInTheRegion) {
    struct Case {
        const char* mode;
        double d1, d2;
        bool cut;
    };
    const Case cases[] = {
        {"in", 1, 2, true},     {"in", 1, 7, false},    {"in", 7, 8, false},
        {"out", 1, 2, false},   {"out", 1, 7, false},   {"out", 7, 8, true},
        {"span", 1, 2, false},  {"span", 1, 7, true},   {"span", 7, 8, false},
        {"spin", 1, 2, true},   {"spin", 1, 7, true},   {"spin", 7, 8, false},
        {"spout", 1, 2, false}, {"spout", 1, 7, true},  {"spout", 7, 8, true},
        {"in", 4.999, 4.9, true}, {"in", 5, 4.9, false},  // inside means strictly closer than R
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.d1) + " " + std::to_string(c.d2));
        // Beads 0-1-2-3: the tested edge is 1-2; the others lie far outside and out of reach.
        build_test_knot({chain({{-100, 50, 0}, {c.d1, 0, 0}, {0, c.d2, 0}, {100, 50, 0}}, false)});
        run_and_capture(std::string("cut ") + c.mode + " sphere 5");
        bool edge_gone = knot.component_count != 1 || knot.bead_count != 4;
        // The far edges are selected too in the modes that take outside ends; only the middle
        // edge tells: it is gone when beads 1 and 2 no longer follow each other.
        bool middle_kept = false;
        for (int k = 0; k < knot.component_count; k++) {
            const ComponentRecord& r = knot.component_table[k];
            for (int b = r.first_bead; b < r.last_bead; b++)
                if (knot.bead_positions[b].x == c.d1 && knot.bead_positions[b + 1].y == c.d2) middle_kept = true;
        }
        (void)edge_gone;
        EXPECT_EQ(!middle_kept, c.cut);
    }
    run_and_capture("cut in");
}

TEST_F(SurgeryTest, CutAndSwapCarryPerBeadState) {
    build_test_knot({row(0, 9, true), row(20, 24)});
    for (int b = 0; b < knot.bead_count; b++) knot.bead_velocities[b] = Vec3{knot.bead_positions[b].x, 0, 0};
    run_and_capture("cut 3");
    expect_state_follows_positions();
    run_and_capture("swap 0 1");
    EXPECT_EQ(knot.bead_positions[0].x, 20);
    expect_state_follows_positions();
    run_and_capture("swap reverse");
    expect_state_follows_positions();
    run_and_capture("shift 0.5");
    expect_state_follows_positions();
    run_and_capture("revbeads");
    expect_state_follows_positions();
}

TEST_F(SurgeryTest, SwapWithOneNumberNeverLoopsAndChecksRanges) {
    build_test_knot({});
    EXPECT_NE(run_and_capture("swap 0").find("no component with that number"), std::string::npos);
    build_test_knot({row(0, 2), row(3, 5)});
    EXPECT_NE(run_and_capture("swap 0 2").find("no component with that number"), std::string::npos);
    EXPECT_NE(run_and_capture("swap 2 0").find("no component with that number"), std::string::npos);
    run_and_capture("swap 0");  // the only other component is drawn
    EXPECT_EQ(knot.bead_positions[0].x, 3);
}

TEST_F(SurgeryTest, ShiftRotatesOnlyClosedComponents) {
    build_test_knot({row(0, 9, true), row(20, 24)});
    shift_component_beads(3, 0, "", 0);
    EXPECT_EQ(knot.bead_positions[3].x, 0);
    EXPECT_EQ(xs(1), (std::vector<int>{20, 21, 22, 23, 24}));
    shift_component_beads(-4, 0, "", 0);
    EXPECT_EQ(knot.bead_positions[9].x, 0);
    shift_component_beads(0, 0, "maxx", 2);
    EXPECT_EQ(knot.bead_positions[0].x, 9);
}

// revbeads random: one draw per component, reversed when the draw is at most 0.5.
TEST_F(SurgeryTest, RandomReversalDrawsOncePerComponentAndRepeatsFromASeed) {
    std::vector<TestComponent> rows;
    for (int c = 0; c < 8; c++) rows.push_back(row(10 * c, 10 * c + 3));
    set_seed_raw(12345);
    std::vector<bool> expected;
    for (int c = 0; c < 8; c++) expected.push_back(rand_uniform() <= 0.5);
    const double next_draw = rand_uniform();
    build_test_knot(rows);
    set_seed_raw(12345);
    reverse_components("random", 0, 1);
    EXPECT_EQ(rand_uniform(), next_draw);
    for (int c = 0; c < 8; c++) {
        int first = static_cast<int>(knot.bead_positions[knot.component_table[c].first_bead].x);
        EXPECT_EQ(first == 10 * c + 3, expected[static_cast<size_t>(c)]) << "component " << c;
    }
    reverse_components("", 0, 0);  // without random every component is reversed
    for (int c = 0; c < 8; c++) {
        int first = static_cast<int>(knot.bead_positions[knot.component_table[c].first_bead].x);
        EXPECT_EQ(first == 10 * c + 3, !expected[static_cast<size_t>(c)]) << "component " << c;
    }
}

}  // namespace
