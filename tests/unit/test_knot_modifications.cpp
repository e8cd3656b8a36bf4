// Knot modifications against their geometry: crankshaft mangling keeps every segment length and
// never ends the program, its sphere limits and energy minimisation; jitter and snap; alternation,
// bending, inversion and flexing; DT words handed to the diagram constructor; satellites (counts,
// strands on the tube, cable winding, linking of doubles) and Hausdorff distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "curve_topology.h"
#include "dynamics/energy.h"
#include "dynamics/relax.h"
#include "model/knot_measures.h"
#include "knot_fixture.h"
#include "output_capture.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "model/knot_modifications.h"
#include "dynamics/mangling.h"
#include "model/hausdorff.h"
#include "render/objects/satellites.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/render_services.h"

using relax_test::build_test_knot;
using relax_test::chain;
using relax_test::ring;
using relax_test::run_and_capture;
using relax_test::TestComponent;

// Declared by hand because DiagramTest::TearDown calls it after a recorder has stood in for the
// construct command.
void register_outside_constructor_commands();

namespace {

// Fixture for code that works on globals: the knot, the parameters, the utility sphere and the
// mangling limits. Each test starts from the state set here and builds its own knot, so a test
// that changes a global not covered by SetUp or TearDown has to put it back itself.
class ModifyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        run_and_capture("");  // registers every command once
        set_default_parameters();
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        clear_mangle_sphere_limits();
        set_vector(&utility_sphere_centre, 0, 0, 0);
        utility_sphere_radius = 6.0;
        // The arrays are enlarged only when they are too small, so most tests reuse the same
        // allocation. SatellitesNeedRoomForTheirBeads shrinks them on purpose; should it stop
        // early at a failed ASSERT, this check gives the next test its room back.
        if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
        if (knot.component_capacity < 1022) allocate_components(1022, 1);
    }
    void TearDown() override {
        graphics_enabled = saved_graphics;
        capture_output = 0;
        masses_enabled = 0;
        clear_mangle_sphere_limits();
    }
    int saved_graphics = 0;
};

// Returns a copy of the beads of component c, so the result outlives a later command that rebuilds
// the knot. last_bead is inclusive, hence the + 1 at the end of the range.
std::vector<Vec3> beads_of(int c) {
    const ComponentRecord& r = knot.component_table[c];
    return std::vector<Vec3>(knot.bead_positions + r.first_bead, knot.bead_positions + r.last_bead + 1);
}

std::vector<Vec3> all_beads() { return std::vector<Vec3>(knot.bead_positions, knot.bead_positions + knot.bead_count); }

// The length of every segment, in segment order.
std::vector<double> segment_lengths() {
    std::vector<double> out;
    // The far end of a segment is found through next_bead and not as b + 1, since in a closed
    // component the last bead is followed by the first.
    for_each_segment([&](int b, int) {
        out.push_back(vector_distance(&knot.bead_positions[b], &knot.bead_positions[knot.next_bead[b]]));
    });
    return out;
}

// A crumpled closed or open chain of n beads: a (2, 3) torus-knot curve, so the moves turn real
// three-dimensional arcs.
TestComponent trefoil_curve(int n, bool closed) {
    TestComponent c;
    c.closed = closed;
    for (int k = 0; k < n; k++) {
        // t stops one step short of a full turn, so the last bead does not repeat the first. The
        // open variant has the same beads and merely lacks the closing segment. For k = 0 the bead
        // is (3, 0, 0).
        double t = 2 * M_PI * k / n;
        double r = 2 + std::cos(3 * t);
        c.beads.push_back(Vec3{r * std::cos(2 * t), r * std::sin(2 * t), -std::sin(3 * t)});
    }
    return c;
}

// The largest distance between beads of equal index, and 0 for an empty a. The loop runs over a,
// so b must hold at least as many beads. Callers compare the result with exactly 0.0 when nothing
// may have moved at all.
double max_displacement(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    double m = 0;
    for (size_t i = 0; i < a.size(); i++) m = std::max(m, vector_distance(&a[i], &b[i]));
    return m;
}

// ---- Mangling ----

TEST_F(ModifyTest, CrankshaftMovesKeepEverySegmentLength) {
    // Short and long chains, closed and open; the long ones get fewer steps, which keeps the run
    // time down.
    struct Case {
        int beads;
        bool closed;
        int steps;
    } cases[] = {{20, true, 2000}, {20, false, 2000}, {2000, true, 300}, {2000, false, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beads << (c.closed ? " closed" : " open"));
        build_test_knot({trefoil_curve(c.beads, c.closed)});
        const std::vector<double> before = segment_lengths();
        const std::vector<Vec3> start = all_beads();
        // The fixed seed makes the sequence of random moves repeatable, so a failure can be
        // reproduced.
        sRand(17);
        captured_output.clear();
        // mangle_knot_once is called directly and not through a command line, so the capture is
        // switched on and off by hand. The empty string expected below shows that no step was
        // refused with a message.
        capture_output = 1;
        for (int i = 0; i < c.steps; i++) mangle_knot_once(M_PI);
        capture_output = 0;
        EXPECT_EQ(captured_output, "");
        const std::vector<double> after = segment_lengths();
        ASSERT_EQ(after.size(), before.size());
        // The bound is not zero because rounding adds up over as many as 2000 rotations.
        for (size_t i = 0; i < before.size(); i++) EXPECT_NEAR(after[i], before[i], 1e-9) << "segment " << i;
        // Without this check the test would also pass if no move were ever carried out, since
        // unmoved beads keep their segment lengths too.
        EXPECT_GT(max_displacement(start, all_beads()), 0.5);
        EXPECT_EQ(knot.bead_count, c.beads);
    }
}

TEST_F(ModifyTest, MangleLeavesComponentsOfThreeBeadsAlone) {
    build_test_knot({ring(3, 2.0)});
    const std::vector<Vec3> start = all_beads();
    sRand(3);
    for (int i = 0; i < 50; i++) mangle_knot_once(M_PI);
    // Exactly zero: the beads must not be rotated and then rotated back, which would leave
    // rounding traces.
    EXPECT_EQ(max_displacement(start, all_beads()), 0.0);
    EXPECT_EQ(run_and_capture("mangle 10"), "");
    EXPECT_EQ(max_displacement(start, all_beads()), 0.0);
}

// A link that does not lead back to the end bead must neither hang nor end the program: the step
// is refused with a message and no bead moves.
TEST_F(ModifyTest, CorruptLinksRefuseTheStepAndMoveNothing) {
    build_test_knot({ring(20, 5.0)});
    // Bead 7 now follows itself and bead 12 precedes itself, so a walk forward that reaches 7, or
    // a walk back that reaches 12, stays there and never arrives at an end bead beyond it.
    knot.next_bead[7] = 7;
    knot.prev_bead[12] = 12;
    sRand(5);
    int refused = 0;
    for (int i = 0; i < 400; i++) {
        // The snapshot is taken anew before every step because steps that do not meet a bad link
        // may be carried out and move beads. Only a step that printed something is held to leaving
        // them in place.
        const std::vector<Vec3> before = all_beads();
        captured_output.clear();
        capture_output = 1;
        mangle_knot_once(M_PI);
        capture_output = 0;
        if (!captured_output.empty()) {
            refused++;
            EXPECT_EQ(captured_output, " *** corrupt bead links in component 0: mangling step undone\n");
            EXPECT_EQ(max_displacement(before, all_beads()), 0.0);
        }
    }
    // Makes sure the bad links were met at least once; otherwise the checks inside the loop would
    // never have run.
    EXPECT_GT(refused, 0);
}

TEST_F(ModifyTest, SphereLimitsHoldTheKnotInsideAndOutside) {
    EXPECT_EQ(run_and_capture("mangle inside 6"), "mangling inside a sphere of radius 6.000000 \n");
    EXPECT_EQ(run_and_capture("mangle outside 4"),
              "mangling inside a sphere of radius 6.000000 and outside a sphere of radius 4.000000 \n");
    // The ring starts within both limits: its beads are 5 from the centre and the middles of its
    // segments 5 cos(7.5 degrees), about 4.96, which lies between 4 and 6.
    build_test_knot({ring(24, 5.0)});
    sRand(23);
    run_and_capture("mangle 300 60");
    double largest = 0, smallest = 0;
    // Whole segments are measured, not just beads, because the middle of a segment can come nearer
    // to the centre than both of its ends.
    segment_distance_range(&largest, &smallest);
    EXPECT_LE(largest, 6.0);
    EXPECT_GE(smallest, 4.0);
    EXPECT_GT(max_displacement(ring(24, 5.0).beads, all_beads()), 0.1);
    // A radius of 0 removes the inside limit and leaves the outside one in force, as the message
    // shows.
    EXPECT_EQ(run_and_capture("mangle inside 0"), "mangling outside a sphere of radius 4.000000 \n");
    clear_mangle_sphere_limits();
    // A negative radius means no limit as well, and the keywords may be shortened to one letter.
    EXPECT_EQ(run_and_capture("mangle o -1"), "mangling freely\n");
    // Setting a limit on an empty knot only sets it.
    build_test_knot({});
    EXPECT_EQ(run_and_capture("mangle i 3"), "mangling inside a sphere of radius 3.000000 \n");
    EXPECT_EQ(run_and_capture("mangle 5"), " *** nothing to mangle\n");
}

TEST_F(ModifyTest, SafeManglingKeepsThePositionSafe) {
    build_test_knot({trefoil_curve(60, true)});
    ASSERT_EQ(position_is_safe(), 1);
    sRand(31);
    std::string out = run_and_capture("mangle 100 90 0 0 1");
    EXPECT_EQ(position_is_safe(), 1);
    // Both start at -1, so a report that could not be parsed cannot look like a valid count.
    int kept = -1, total = -1;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d of %d succeeded.", &kept, &total), 2) << out;
    EXPECT_EQ(total, 100);
    // At least one move has to survive; a run that undid all 100 would also leave the position
    // safe and prove nothing.
    EXPECT_GT(kept, 0);
}

TEST_F(ModifyTest, MinimisationByManglingNeverRaisesTheEnergy) {
    build_test_knot({trefoil_curve(30, true)});
    const std::vector<double> lengths = segment_lengths();
    const double e0 = md_energy();
    sRand(41);
    run_and_capture("mangle minemd 300 20");
    // The comparison is strict, so a run in which no step lowered the energy fails. The lengths
    // are checked again afterwards because the minimisation has to work with the same
    // length-keeping moves.
    EXPECT_LT(md_energy(), e0);
    const std::vector<double> after = segment_lengths();
    for (size_t i = 0; i < lengths.size(); i++) EXPECT_NEAR(after[i], lengths[i], 1e-9);
}

// ---- Jitter and snap ----

TEST_F(ModifyTest, JitterFromASeedIsReproducibleAndBounded) {
    for (double amount : {0.01, 0.5, 3.0}) {
        build_test_knot({trefoil_curve(40, true)});
        const std::vector<Vec3> start = all_beads();
        sRand(99);
        jitter_beads(amount);
        const std::vector<Vec3> first = all_beads();
        EXPECT_LE(max_displacement(start, first), amount);
        EXPECT_GT(max_displacement(start, first), 0.0);
        // The knot is built again because jitter starts from the current positions. With the same
        // start and the same seed the result must agree to the last bit, hence the comparison with
        // 0.0.
        build_test_knot({trefoil_curve(40, true)});
        sRand(99);
        jitter_beads(amount);
        EXPECT_EQ(max_displacement(first, all_beads()), 0.0);
    }
    // Without an amount the jitter is a third of `close`.
    build_test_knot({trefoil_curve(40, true)});
    // With close at 0.3 the bare command must act like an amount of 0.1. Both runs use seed 7, so
    // any other amount would show up as a displacement between them.
    params.close = 0.3;
    sRand(7);
    run_and_capture("jitter");
    const std::vector<Vec3> by_command = all_beads();
    build_test_knot({trefoil_curve(40, true)});
    sRand(7);
    jitter_beads(params.close / 3);
    EXPECT_EQ(max_displacement(by_command, all_beads()), 0.0);
}

TEST_F(ModifyTest, JitterScalesByMassesAndMovesOneBeadOnRequest) {
    build_test_knot({ring(10, 3.0)});
    const std::vector<Vec3> start = all_beads();
    // Beads 0 to 4 get mass 0 and must not move at all when the jitter is scaled by mass.
    for (int b = 0; b < knot.bead_count; b++) knot.bead_masses[b] = b < 5 ? 0.0 : 1.0;
    rmass_jitter = 1;
    jitter_beads(1.0);
    for (int b = 0; b < 5; b++) EXPECT_EQ(vector_distance(&start[b], &knot.bead_positions[b]), 0.0);
    // Switched off again so that the single-bead part below runs without scaling by mass.
    rmass_jitter = 0;

    build_test_knot({ring(10, 3.0)});
    // With two numbers the first is the bead and the second the amount. The start snapshot still
    // serves, because the same ring has just been built again.
    run_and_capture("jitter 4 0.5");
    for (int b = 0; b < 10; b++) {
        double d = vector_distance(&start[b], &knot.bead_positions[b]);
        if (b == 4) EXPECT_LE(d, 0.5);
        else EXPECT_EQ(d, 0.0);
    }
    // Ten beads are numbered 0 to 9, so 10 is the first number out of range.
    EXPECT_EQ(run_and_capture("jitter 10 0.5"), " *** bad bead number 10\n");
}

TEST_F(ModifyTest, JitterThatWouldLeaveTheRangeOfNumbersMovesNothing) {
    // Both infinities and NaN are tried: a NaN fails every ordered comparison, so a plain test for
    // an amount that is too large would let it through.
    for (double amount : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        build_test_knot({ring(10, 3.0)});
        const std::vector<Vec3> start = all_beads();
        CaptureOutput out;
        jitter_beads(amount);
        EXPECT_EQ(out.take(), " *** jitter too large: the beads would leave the range of numbers\n") << amount;
        EXPECT_EQ(max_displacement(start, all_beads()), 0.0) << amount;
    }
    // Beads already near the top of the doubles: any sizeable push in the outward direction
    // overflows, and whatever the random directions, no bead may hold inf afterwards.
    build_test_knot({ring(10, 3.0)});
    // The largest double is about 1.798e308, which leaves less than 0.1e308 of headroom in the
    // outward direction, while the jitter may push by up to 1e308.
    for (int b = 0; b < knot.bead_count; b++) knot.bead_positions[b] = {1.7e308, -1.7e308, 1.7e308};
    // The output is ignored: depending on the random directions a run may be refused or go
    // through, and only the finite coordinates at the end count.
    for (int k = 0; k < 20; k++) run_and_capture("jitter 1e308");
    run_and_capture("jitter 4 1e308");
    for (const Vec3& p : all_beads()) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// Halves round away from zero. With a grid of 0.5, 0.75 is 1.5 steps and becomes 2 steps, or 1.0,
// while -0.25 is -0.5 steps and becomes -1 step, or -0.5. Without an argument the grid is 1. The
// last case needs about 1e13 steps, more than a 32-bit integer can hold.
TEST_F(ModifyTest, SnapRoundsEveryCoordinateToTheGrid) {
    struct Case {
        const char* line;
        Vec3 in, out;
    } cases[] = {
        {"snap 0.5", {0.75, -0.25, 0.2}, {1.0, -0.5, 0.0}},
        {"snap", {1.5, -1.5, 2.49}, {2.0, -2.0, 2.0}},
        {"snap 2", {3.0, -0.9, 5.1}, {4.0, 0.0, 6.0}},
        {"snap 0.1", {1e12 + 0.26, 0, 0}, {1e12 + 0.3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Only bead 0 carries the values under test; the other two beads are there to complete a
        // closed component.
        build_test_knot({chain({c.in, {9, 9, 9}, {-9, 9, 9}}, true)});
        EXPECT_EQ(run_and_capture(c.line), "");
        EXPECT_EQ(knot.bead_count, 3);
        // x has a wider tolerance than y and z because neighbouring doubles near 1e12 are already
        // about 0.00012 apart.
        EXPECT_NEAR(knot.bead_positions[0].x, c.out.x, 1e-3);
        EXPECT_DOUBLE_EQ(knot.bead_positions[0].y, c.out.y);
        EXPECT_DOUBLE_EQ(knot.bead_positions[0].z, c.out.z);
    }
    build_test_knot({chain({{0.3, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true)});
    EXPECT_EQ(run_and_capture("snap 0"), " *** bad parameter value (0.000000)\n");
    EXPECT_EQ(run_and_capture("snap -1"), " *** bad parameter value (-1.000000)\n");
    // A refused grid size must leave the coordinates as they were, so 0.3 is compared exactly.
    EXPECT_EQ(knot.bead_positions[0].x, 0.3);
}

// ---- Alternation ----

// Two overlapping squares cross twice: bead 1's segment with bead 4's and bead 2's with bead 7's.
// "oo" makes the first two marks over; after the word the state flips (under, then over), and a
// mark's successor takes its height too.
TEST_F(ModifyTest, AlternationFollowsTheWordThenFlips) {
    // Trace of "oo": bead 1 is over, so beads 1 and 2 become 1; bead 2 is over, so 2 and 3 become
    // 1; then bead 4 is under and sets 4 and 5 to -1; last, bead 7 is over and sets 7 and its
    // successor 4 to 1. Bead 4 therefore ends at 1 although it was marked under. Beads 0 and 6
    // touch no mark and go to 0, whatever height they had.
    auto build = [] {
        build_test_knot({chain({{0, 0, 5}, {2, 0, 3}, {2, 2, -4}, {0, 2, 1}}, true),
                         chain({{1, 1, 2}, {3, 1, 7}, {3, 3, 1}, {1, 3, -1}}, true)});
    };
    struct Case {
        const char* line;
        double z[8];
    } cases[] = {
        {"alternate oo", {0, 1, 1, 1, 1, -1, 0, 1}},
        {"alternate", {0, 1, -1, -1, -1, 1, 0, -1}},
        {"alternate uuo", {0, -1, -1, -1, -1, 1, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        build();
        EXPECT_EQ(run_and_capture(c.line), "");
        for (int b = 0; b < 8; b++) EXPECT_EQ(knot.bead_positions[b].z, c.z[b]) << "bead " << b;
    }
    params.verbose = 2;
    build();
    EXPECT_EQ(run_and_capture("alternate oo"), "sequence length is 2\n");
    build_test_knot({});
    EXPECT_EQ(run_and_capture("alternate"), " *** nothing to make alternating!\n");
}

// ---- Bend, moebius, flex, embed ----

TEST_F(ModifyTest, BendingKeepsDistancesFromTheSphereCentre) {
    build_test_knot({trefoil_curve(30, true)});
    const std::vector<Vec3> start = all_beads();
    // A centre at the origin is moved to (0, 0, 15) first, with a message. The centre stays there,
    // which is why the later bends print nothing. Factor 1 has to leave the curve in place apart
    // from rounding.
    EXPECT_EQ(run_and_capture("bend 1"), "Utility sphere moved away from origin to 0,0,15\n");
    EXPECT_EQ(utility_sphere_centre.z, 15.0);
    EXPECT_LT(max_displacement(start, all_beads()), 1e-9);
    for (double factor : {0.5, 1.1, 3.0}) {
        build_test_knot({trefoil_curve(30, true)});
        EXPECT_EQ(run_and_capture("bend " + std::to_string(factor)), "");
        EXPECT_GT(max_displacement(start, all_beads()), 0.01);
        // start can be compared with each rebuilt curve because trefoil_curve returns the same
        // beads every time. Each bead may slide only on its own sphere around the centre.
        for (int b = 0; b < knot.bead_count; b++)
            EXPECT_NEAR(vector_distance(&knot.bead_positions[b], &utility_sphere_centre),
                        vector_distance(&start[b], &utility_sphere_centre), 1e-9);
    }
}

TEST_F(ModifyTest, MoebiusIsAnInversionInTheUtilitySphere) {
    build_test_knot({trefoil_curve(30, true)});
    // The curve has z between -1 and 1, so no bead comes nearer than 2 to this centre. A bead at
    // the centre itself would have no image under the inversion.
    set_vector(&utility_sphere_centre, 1, 2, 3);
    utility_sphere_radius = 4;
    const std::vector<Vec3> start = all_beads();
    run_and_capture("moebius");
    // An inversion takes distance d to r * r / d, so with radius 4 the product of old and new
    // distance is 16.
    for (int b = 0; b < knot.bead_count; b++)
        EXPECT_NEAR(vector_distance(&knot.bead_positions[b], &utility_sphere_centre) *
                        vector_distance(&start[b], &utility_sphere_centre),
                    16.0, 1e-9);
    // An inversion is its own inverse, so a second one, here through the shortened command name,
    // brings the beads back.
    run_and_capture("moeb");
    EXPECT_LT(max_displacement(start, all_beads()), 1e-9);
}

TEST_F(ModifyTest, FlexReflectsThroughTheNeighboursMidpoint) {
    build_test_knot({chain({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, -3, 0}}, true),
                     chain({{5, 0, 0}, {6, 2, 0}, {7, 0, 0}}, false)});
    // The cases run in order on one knot and build on each other. A flexed bead goes to previous +
    // next - itself: bead 1 goes to (0,0,0) + (2,0,0) - (1,1,0) = (1,-1,0). Bead 0 then uses that
    // new position: (1,-3,0) + (1,-1,0) - (0,0,0) = (2,-4,0). Beads 4 and 6 end the open chain and
    // lack a neighbour. The refused lines name a bead whose position must still be the earlier
    // one.
    struct Case {
        const char* line;
        const char* out;
        int bead;
        Vec3 at;
    } cases[] = {
        {"flex 1", "", 1, {1, -1, 0}},
        {"flex 0", "", 0, {2, -4, 0}},
        {"flex 5", "", 5, {6, -2, 0}},
        {"flex 4", " *** bead 4 cannot be flexed\n", 4, {5, 0, 0}},
        {"flex 6", " *** bead 6 cannot be flexed\n", 6, {7, 0, 0}},
        {"flex 7", " *** bad bead number 7\n", 2, {2, 0, 0}},
        {"flex -1", " *** bad bead number -1\n", 2, {2, 0, 0}},
        {"flex", " *** needs an argument (bead number or command)\n", 2, {2, 0, 0}},
        {"flex two", " *** needs an argument (bead number or command)\n", 0, {2, -4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run_and_capture(c.line), c.out);
        const Vec3& p = knot.bead_positions[c.bead];
        EXPECT_EQ(p.x, c.at.x);
        EXPECT_EQ(p.y, c.at.y);
        EXPECT_EQ(p.z, c.at.z);
    }
    EXPECT_EQ(is_interior_bead(4), 0);
    EXPECT_EQ(is_interior_bead(5), 1);
    EXPECT_EQ(is_interior_bead(0), 1);
    // The two components hold seven beads, so 7 is out of range and counts as not interior.
    EXPECT_EQ(is_interior_bead(7), 0);
}

// ---- Diagram ----

// What the diagram command hands to the construct command, recorded instead of run.
std::vector<std::string> construct_words;
int record_construct(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    construct_words.clear();
    // argc counts the words after the command name, so they are argv[1] to argv[argc], both
    // included. The name in argv[0] is not recorded.
    for (int k = 1; k <= argc; k++) construct_words.emplace_back(argv[k]);
    return 1;
}

// Joins the recorded words from the third on. The first is the name that starts with "diagram-",
// and the second is left out of the comparison too. Fewer than three words give an empty string.
std::string joined_after_name(const std::vector<std::string>& words) {
    std::string s;
    for (size_t k = 2; k < words.size(); k++) s += (k > 2 ? " " : "") + words[k];
    return s;
}

// Replaces the construct command by record_construct, so a test sees the line that diagram hands
// on without a knot being built from it.
class DiagramTest : public ModifyTest {
  protected:
    void SetUp() override {
        ModifyTest::SetUp();
        // This has to follow ModifyTest::SetUp, which registers the regular commands; the recorder
        // takes over both names of construct.
        register_command("construct,cons", record_construct);
        // The one-time credit of the diagram command is out of the way before any case.
        params.verbose = 1;
        run_and_capture("diagram relax");
        construct_words.clear();
    }
    void TearDown() override {
        // The relax, align and refine settings last from one command to the next, so they go back
        // to the values that the cases count on: off, off and 2.
        run_and_capture("diagram relax 0");
        run_and_capture("diagram align 0");
        run_and_capture("diagram refine 2");
        register_outside_constructor_commands();
        ModifyTest::TearDown();
    }
};

TEST_F(DiagramTest, WordsBecomeTheConstructLine) {
    params.verbose = 0;
    // A letter stands for twice its place in the alphabet, and a capital makes the number
    // negative: in "bca" b is 4, c is 6 and a is 2, and "BCA" gives -4 -6 -2. The flags word is 1
    // for relax plus 2 for align, so both give 3. In the last case the quoted word is refused at
    // its semicolon, so the rest of it never gets into the construct line.
    struct Case {
        std::vector<const char*> setup;
        const char* line;
        const char* words;  // flags, refinement, numbers; empty when nothing is constructed
        const char* out;
    } cases[] = {
        {{}, "diagram bca", "0 2 4 6 2", ""},
        {{}, "diagram 4 6 2", "0 2 4 6 2", ""},
        {{}, "diag BCA", "0 2 -4 -6 -2", ""},
        {{}, "diagram dFhBJcAgE", "0 2 8 -12 16 -4 -20 6 -2 14 -10", ""},
        {{"diagram relax 1"}, "diagram 6 8 2 4", "1 2 6 8 2 4", ""},
        {{"diagram relax 1", "diagram align 1", "diagram refine 4"}, "diagram bca", "3 4 4 6 2", ""},
        {{}, "diagram ab", "", " *** DT code `ab' is too short\n"},
        {{}, "diagram b4a", "", " *** bad value of `4' in DT code\n"},
        {{}, "diagram 4 x 2", "", " *** bad value of `x' in DT code\n"},
        {{}, "diagram 4 6.5 2", "", " *** bad value of `.' in DT code\n"},
        {{}, "diagram 4 \"6;quit\" 2", "", " *** bad value of `;' in DT code\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (const char* s : c.setup) run_and_capture(s);
        // Cleared after the setup lines, so words left from an earlier case cannot be taken for
        // this one's.
        construct_words.clear();
        EXPECT_EQ(run_and_capture(c.line), c.out);
        if (*c.words) {
            // Has to be an ASSERT, because the next line reads the first word and would be out of
            // bounds on an empty list.
            ASSERT_GE(construct_words.size(), 2u);
            EXPECT_EQ(construct_words[0].rfind("diagram-", 0), 0u) << construct_words[0];
            EXPECT_EQ(joined_after_name(construct_words), c.words);
        } else {
            EXPECT_TRUE(construct_words.empty());
        }
        run_and_capture("diagram relax 0");
        run_and_capture("diagram align 0");
        run_and_capture("diagram refine 2");
    }
}

TEST_F(DiagramTest, SettingsAndTheCurrentKnotsChecks) {
    params.verbose = 0;
    EXPECT_EQ(run_and_capture("diagram relax 1"), "relaxing on\n");
    // Without a value the command reports the setting and leaves it alone: relax stays on here and
    // align, never switched on, reports off.
    EXPECT_EQ(run_and_capture("diagram relax"), "relaxing on\n");
    EXPECT_EQ(run_and_capture("diagram align"), "aligning off\n");
    EXPECT_EQ(run_and_capture("diagram refine 1"), " *** Absurd value for refinement, ignoring request...\n");
    // Still 2, since the refused value 1 was not stored.
    EXPECT_EQ(run_and_capture("diagram refine"), "refine level set to 2\n");
    EXPECT_EQ(run_and_capture("diagram refine 7"), "refine level set to 7\n");
    // The dot stands for the current knot. The three knots below each fail a different check:
    // nothing loaded, more than one component, and an open component. None of them may get as far
    // as construct.
    build_test_knot({});
    EXPECT_EQ(run_and_capture("diagram ."), " *** nothing loaded\n");
    build_test_knot({ring(8, 2), ring(8, 2, 5)});
    EXPECT_EQ(run_and_capture("diagram ."), " *** only works for proper knots\n");
    build_test_knot({chain(ring(8, 2).beads, false)});
    EXPECT_EQ(run_and_capture("diagram ."), " *** component must be closed\n");
    EXPECT_TRUE(construct_words.empty());
    params.verbose = 2;
    EXPECT_EQ(run_and_capture("diagram cab"), "diagram 6 2 4\n");
    // The settings made above show in the line: flag 1 for relaxing, refinement 7, then c, a, b as
    // 6 2 4.
    EXPECT_EQ(joined_after_name(construct_words), "1 7 6 2 4");
}

// ---- Satellites ----

TestComponent square(int per_side, double half) {
    TestComponent c;
    const Vec3 corners[4] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    for (int s = 0; s < 4; s++)
        for (int k = 0; k < per_side; k++) {
            Vec3 p;
            interpolate_vectors(&p, &corners[s], &corners[(s + 1) % 4], static_cast<double>(k) / per_side);
            c.beads.push_back(p);
        }
    return c;
}

TEST_F(ModifyTest, SatellitesOfASquareHaveTheirCounts) {
    // From n beads the cable makes one component of 2n and the double two components of n each.
    // The companion makes 2n + 12: 8 beads give 28 and 20 give 52.
    struct Case {
        const char* line;
        int per_side, components, beads;
    } cases[] = {
        {"cable 0.3", 1, 1, 8},       {"double 0.3", 1, 2, 8},     {"companion 0.3", 2, 1, 28},
        {"cable", 3, 1, 24},          {"double 0.1", 3, 2, 24},    {"companion", 5, 1, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        build_test_knot({square(c.per_side, 2.0)});
        EXPECT_EQ(run_and_capture(c.line), "");
        EXPECT_EQ(knot.component_count, c.components);
        EXPECT_EQ(knot.bead_count, c.beads);
        for (int k = 0; k < knot.component_count; k++) EXPECT_NE(knot.component_table[k].closed, 0);
        if (c.components == 2) {
            EXPECT_EQ(component_bead_count(0), c.beads / 2);
            EXPECT_EQ(component_bead_count(1), c.beads / 2);
        }
        // The radius given on the line holds for that command alone; the parameter keeps its
        // value.
        EXPECT_EQ(params.sradius, 0.9);
        EXPECT_EQ(params.twalign, 0);
    }
    build_test_knot({square(1, 2.0)});
    // A square with one bead per side has 4 beads, which is below the limit, and the refusal
    // leaves it as it is.
    EXPECT_EQ(run_and_capture("companion 0.3"), " *** the companion needs components of at least 6 beads\n");
    EXPECT_EQ(knot.bead_count, 4);
    build_test_knot({});
    EXPECT_EQ(run_and_capture("cable"), "nothing loaded\n");
}

TEST_F(ModifyTest, SatelliteDrawingSettingsAreRestored) {
    // Values are set by hand before the command so that a setting it changed and did not put back
    // would be noticed.
    params.nsegments = 10;
    params.ncurve = 2;
    params.atw = 0;
    params.twalign = 5;
    params.verbose = 2;
    set_draw_method("nothing");
    build_test_knot({ring(12, 5.0)});
    EXPECT_EQ(run_and_capture("companion 0.3"),
              "number of beads is 12 before\nnumber of beads is 36 after\ncindex = 12, cflip = 0, v's = 12, a's = 12.\n");
    EXPECT_EQ(params.nsegments, 10);
    EXPECT_EQ(params.ncurve, 2);
    EXPECT_EQ(params.atw, 0);
    // Unlike the settings around it, twalign goes in as 5 and comes out as 0.
    EXPECT_EQ(params.twalign, 0);
    EXPECT_EQ(params.sradius, 0.9);
    EXPECT_STREQ(current_draw_method(), "nothing");
    // The companion's vertex callback must not stay in the hook, or later drawing would still be
    // passed to it.
    EXPECT_NE(draw_hooks.vertex, &companion_vertex_callback);
}

// Strands run on the tube: the two strand points of each bead are opposite points of one ring of
// the tube, 2 R apart, about a centre on the core (the rounded path through a round unknot).
TEST_F(ModifyTest, StrandsLieOnTheTube) {
    for (const char* line : {"cable 0.3", "double 0.3"}) {
        SCOPED_TRACE(line);
        build_test_knot({ring(48, 5.0)});
        run_and_capture(line);
        ASSERT_EQ(knot.bead_count, 96);
        for (int j = 0; j < 48; j++) {
            const Vec3& a = knot.bead_positions[j];
            // Bead j of the first 48 and bead 48 + j belong to the same place on the core, both
            // for the double, where they lie in two components, and for the cable, where the
            // second half is the second pass of one component.
            const Vec3& b = knot.bead_positions[48 + j];
            EXPECT_NEAR(vector_distance(&a, &b), 0.6, 1e-12) << "bead " << j;
            Vec3 centre;
            midpoint(&centre, &a, &b);
            // Measures the distance from the circle of radius 5 in the plane z = 0. A core that
            // cuts the corners of the ring may run through the middle of a segment, which lies 5
            // (1 - cos(3.75 degrees)), about 0.0107, inside the circle; hence 0.011.
            EXPECT_NEAR(std::hypot(std::hypot(centre.x, centre.y) - 5.0, centre.z), 0.0, 0.011) << "bead " << j;
        }
    }
}

// The cable is the (2, 1) cable: one component that runs twice along the core and once around it.
// The double's two strands are untwisted parallels of a round unknot: they do not link each other
// or the core.
TEST_F(ModifyTest, CableWindsTwiceAlongTheCoreAndDoubleIsUnlinked) {
    // The core is kept separately because the command replaces the loaded ring by its satellite.
    const std::vector<Vec3> core = ring(40, 5.0).beads;
    auto around_z = [](const Vec3& p) { return std::make_pair(p.x, p.y); };
    build_test_knot({ring(40, 5.0)});
    run_and_capture("cable 0.4");
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_NEAR(curve_topology::winding(beads_of(0), around_z), 2.0, 1e-9);
    // The sign depends on the directions of the curves and the sense of the twist, so only the
    // size is compared.
    EXPECT_EQ(std::fabs(curve_topology::linking_number(beads_of(0), core)), 1.0);
    // The half turn is spread along the core: the segments grow only with the distance from the
    // axis (4.6 to 5.4), with no jump across the tube where the strands meet.
    const std::vector<double> lengths = segment_lengths();
    // Lengths in proportion to the distance from the axis differ by at most 5.4 / 4.6, about 1.17.
    // A segment that also jumped across the tube, 0.8 wide, would be about 1.1 long against a
    // shortest one of about 0.72, well over the factor 1.25.
    EXPECT_LT(*std::max_element(lengths.begin(), lengths.end()), 1.25 * *std::min_element(lengths.begin(), lengths.end()));

    build_test_knot({ring(40, 5.0)});
    run_and_capture("double 0.4");
    ASSERT_EQ(knot.component_count, 2);
    for (int c = 0; c < 2; c++) {
        EXPECT_NEAR(curve_topology::winding(beads_of(c), around_z), 1.0, 1e-9);
        EXPECT_EQ(curve_topology::linking_number(beads_of(c), core), 0.0);
    }
    EXPECT_EQ(curve_topology::linking_number(beads_of(0), beads_of(1)), 0.0);
}

// On a knotted core the two strands of a double are parallel push-offs with one framing, so each
// links the core exactly as the strands link each other.
TEST_F(ModifyTest, DoubleStrandsOfATrefoilShareTheirFraming) {
    build_test_knot({trefoil_curve(90, true)});
    const std::vector<Vec3> core = beads_of(0);
    run_and_capture("double 0.15");
    ASSERT_EQ(knot.component_count, 2);
    // No particular linking number is expected, since it depends on how the tube's framing turns
    // along the curve; only the agreement of the three values counts.
    const double lk = curve_topology::linking_number(beads_of(0), beads_of(1));
    EXPECT_EQ(curve_topology::linking_number(beads_of(0), core), lk);
    EXPECT_EQ(curve_topology::linking_number(beads_of(1), core), lk);
    // Each strand closes up on itself where the tube does, without a step.
    for (int c = 0; c < 2; c++) {
        const ComponentRecord& r = knot.component_table[c];
        // The closing segment, from the last bead back to the first, is compared with the one
        // right after it. If the tube closed with a twist left over, the strand would have to make
        // up for it here and this segment would be much longer.
        double seam = vector_distance(&knot.bead_positions[r.last_bead], &knot.bead_positions[r.first_bead]);
        double next = vector_distance(&knot.bead_positions[r.first_bead], &knot.bead_positions[r.first_bead + 1]);
        EXPECT_LT(seam, 1.5 * next) << "component " << c;
    }
}

TEST_F(ModifyTest, LinksAreBuiltOneComponentAtATime) {
    build_test_knot({ring(12, 2.0), ring(16, 2.0, 10.0), ring(20, 2.0, 20.0)});
    EXPECT_EQ(run_and_capture("double 0.2"), "");
    EXPECT_EQ(knot.component_count, 6);
    // Twice the 12 + 16 + 20 beads of the three rings.
    EXPECT_EQ(knot.bead_count, 96);
    // Building one component after another must not leave the output silenced.
    EXPECT_EQ(params.silent, 0);
    EXPECT_EQ(params.sradius, 0.9);
    build_test_knot({ring(12, 2.0), ring(16, 2.0, 10.0), ring(20, 2.0, 20.0)});
    EXPECT_EQ(run_and_capture("cable 0.2"), "");
    EXPECT_EQ(knot.component_count, 3);
    EXPECT_EQ(knot.bead_count, 96);
    int sizes[3] = {component_bead_count(0), component_bead_count(1), component_bead_count(2)};
    // Sorted first, so the test does not depend on the order in which the finished components are
    // stored.
    std::sort(sizes, sizes + 3);
    EXPECT_EQ(sizes[0], 24);
    EXPECT_EQ(sizes[1], 32);
    EXPECT_EQ(sizes[2], 40);

    std::vector<TestComponent> many;
    // 41 components are far below the capacity of at least 1022 that SetUp provides, so the
    // refusal comes from a limit of the command and not from the arrays.
    for (int c = 0; c < 41; c++) many.push_back(ring(6, 1.0, 3.0 * c));
    build_test_knot(many);
    EXPECT_EQ(run_and_capture("cable"), " *** too many components\n");
    EXPECT_EQ(knot.component_count, 41);
}

TEST_F(ModifyTest, SatellitesNeedRoomForTheirBeads) {
    free_knot_arrays();
    allocate_beads(9, 1);
    allocate_components(4, 1);
    build_test_knot({square(1, 2.0)});
    // Confirms that the small capacity is really in effect. The 4-bead square needs 8 beads and
    // fits into 9, while the 8-bead square needs 16 and does not.
    ASSERT_EQ(knot.bead_capacity, 9);
    params.sradius = 0.5;
    EXPECT_EQ(run_and_capture("cable 0.3"), "");
    EXPECT_EQ(knot.bead_count, 8);
    build_test_knot({square(2, 2.0)});
    EXPECT_EQ(run_and_capture("double 0.3"), " *** not enough space to construct knot\n");
    EXPECT_EQ(knot.bead_count, 8);
    EXPECT_EQ(knot.component_count, 1);
    // The radius parameter must be back at its value after a refused command as well as after a
    // successful one.
    EXPECT_EQ(params.sradius, 0.5);

    free_knot_arrays();
    allocate_beads(100, 1);
    allocate_components(2, 1);
    // Doubling three components needs six. The capacity may be larger than the 2 asked for, but it
    // has to stay below six for the refusal to happen. Beads are no obstacle, as 36 fit into 100.
    ASSERT_LT(knot.component_capacity, 6);
    build_test_knot({ring(6, 1.0), ring(6, 1.0, 5.0), ring(6, 1.0, 10.0)});
    EXPECT_EQ(run_and_capture("double"), " *** too many components in link to double\n");
    EXPECT_EQ(knot.component_count, 3);
    EXPECT_EQ(knot.bead_count, 18);
    // Full-size arrays again for the tests that follow.
    free_knot_arrays();
    allocate_beads(20000, 1);
    allocate_components(1022, 1);
}

// ---- Hausdorff ----

TEST_F(ModifyTest, HausdorffDistances) {
    // A plane curve and the same curve lifted off its plane: each bead's nearest bead of the
    // other is its own copy.
    TestComponent curve = trefoil_curve(50, true);
    // With the curve flat, a lifted bead is sqrt(d * d + 0.49) from a bead at distance d in the
    // plane, which is least, 0.7, at d = 0, its own copy.
    for (Vec3& p : curve.beads) p.z = 0;
    TestComponent lifted = curve;
    for (Vec3& p : lifted.beads) p.z += 0.7;
    build_test_knot({curve, curve, lifted});
    EXPECT_EQ(hausdorff_distance(0, 1), 0.0);
    EXPECT_NEAR(hausdorff_distance(0, 2), 0.7, 1e-12);
    EXPECT_NEAR(hausdorff_distance(2, 1), 0.7, 1e-12);

    // Concentric diamonds with their beads at the same angles.
    build_test_knot({chain({{1, 0, 0}, {0.5, 0.5, 0}, {0, 1, 0}, {-0.5, 0.5, 0}, {-1, 0, 0}, {0, -1, 0}}, true),
                     chain({{2, 0, 0}, {1, 1, 0}, {0, 2, 0}, {-1, 1, 0}, {-2, 0, 0}, {0, -2, 0}}, true)});
    // The corner bead (2, 0, 0) has its nearest inner bead at (1, 0, 0), 1 away, whereas (1, 1, 0)
    // is only about 0.71 from (0.5, 0.5, 0). The largest of these nearest distances is the result.
    EXPECT_EQ(run_and_capture("hausdorff"), "distance between component 0 and 1 is 1.000000\n");
    build_test_knot({ring(10, 1.0), ring(10, 2.0), ring(10, 4.0)});
    // Each pair is reported once, lower number first. The rings have equally many beads, so the
    // distance is the difference of the radii: 2 - 1, 4 - 1 and 4 - 2.
    EXPECT_EQ(run_and_capture("hausdorff"),
              "distance between component 0 and 1 is 1.000000\n"
              "distance between component 0 and 2 is 3.000000\n"
              "distance between component 1 and 2 is 2.000000\n");
    build_test_knot({ring(10, 1.0)});
    EXPECT_EQ(run_and_capture("hausdorff"), " *** must be a proper link\n");
}

}  // namespace
