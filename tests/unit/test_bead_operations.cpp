// Operations that change the bead count: splitting, collapsing, renumbering, Bezier and
// resampling refinement, and glue clusters. Exact counts and positions, and every per-bead and
// per-component record carried with its bead or component.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "dynamics/bead_deletion.h"
#include "dynamics/relax.h"
#include "model/bead_operations.h"
#include "model/glue_clusters.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/refinement.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "ui/modes/picked_bead.h"

namespace {

class BeadOperations : public ::testing::Test {
protected:
    void SetUp() override {
        if (!command_exists("refine")) register_all_commands();
        set_default_parameters();
        knot.cluster_count = 0;
        picked_bead = -1;
    }
};

std::vector<Vec3> points(std::initializer_list<Vec3> p) { return std::vector<Vec3>(p); }

// n points on a circle of the given radius in the xy plane.
std::vector<Vec3> circle(int n, double radius) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++)
        p.push_back(Vec3{radius * std::cos(2 * M_PI * i / n), radius * std::sin(2 * M_PI * i / n), 0});
    return p;
}

std::vector<Vec3> line(int n, double step) {
    std::vector<Vec3> p;
    for (int i = 0; i < n; i++) p.push_back(Vec3{i * step, 0, 0});
    return p;
}

void expect_near(const Vec3& a, const Vec3& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expect_range(int c, int first, int last) {
    EXPECT_EQ(knot.component_table[c].first_bead, first) << "component " << c;
    EXPECT_EQ(knot.component_table[c].last_bead, last) << "component " << c;
}

void name_component(int c, const char* name) { std::strcpy(knot.component_table[c].name, name); }

// Runs a command line, collecting what it prints.
std::string run(const char* line) { return run_captured(line); }

}  // namespace

// ---- Splitting ----

TEST_F(BeadOperations, SplitHalvesEverySegmentLongerThanTwiceTheShortestStep) {
    struct Case {
        std::vector<Vec3> pts;
        bool closed;
        int beads_after;
    } cases[] = {
        {line(5, 1.0), false, 9},     // open: 2n - 1
        {circle(6, 2.0), true, 12},   // closed: 2n
        {line(5, 0.48), false, 5},    // halves of 0.24 are not above 0.24: nothing
        {line(3, 0.5), false, 5},
    };
    for (const Case& c : cases) {
        build_test_knot({{c.pts, c.closed}});
        split_cylinders("", 0, 0, 0, 0.0);
        EXPECT_EQ(knot.bead_count, c.beads_after);
        expect_range(0, 0, c.beads_after - 1);
    }
    build_test_knot({{line(3, 1.0), false}});
    split_cylinders("", 0, 0, 0, 0.0);
    const double xs[] = {0, 0.5, 1, 1.5, 2};
    for (int b = 0; b < 5; b++) expect_near(knot.bead_positions[b], Vec3{xs[b], 0, 0});
    EXPECT_EQ(knot.next_bead[4], 0);
    EXPECT_EQ(knot.prev_bead[0], 4);
}

TEST_F(BeadOperations, SplitCarriesRecordsMassesVelocitiesAndClusters) {
    build_test_knot({{line(3, 1.0), false}, {circle(4, 3.0), true}, {line(2, 5.0), false}});
    name_component(0, "first");
    name_component(1, "ring");
    name_component(2, "rod");
    knot.component_table[1].cylinder_radius = 0.25;
    for (int b = 0; b < knot.bead_count; b++) {
        knot.bead_masses[b] = 1.0 + b;
        knot.bead_velocities[b] = Vec3{static_cast<double>(b), 0, 0};
    }
    // A glued pair on the rod keeps that component as it is, and its marks follow its beads.
    ASSERT_TRUE(allocate_cluster_array());
    knot.cluster_count = 1;
    knot.cluster_ids[7] = 1;
    knot.cluster_ids[8] = -1;
    split_cylinders("", 0, 0, 0, 0.0);
    ASSERT_EQ(knot.component_count, 3);
    expect_range(0, 0, 4);
    expect_range(1, 5, 12);
    expect_range(2, 13, 14);
    EXPECT_STREQ(knot.component_table[0].name, "first");
    EXPECT_STREQ(knot.component_table[1].name, "ring");
    EXPECT_STREQ(knot.component_table[2].name, "rod");
    EXPECT_EQ(knot.component_table[1].cylinder_radius, 0.25);
    // Old beads keep their masses; new beads take the mass and velocity halfway.
    EXPECT_EQ(knot.bead_masses[0], 1.0);
    EXPECT_EQ(knot.bead_masses[1], 1.5);
    EXPECT_EQ(knot.bead_masses[2], 2.0);
    EXPECT_EQ(knot.bead_velocities[1].x, 0.5);
    EXPECT_EQ(knot.bead_masses[5], 4.0);
    EXPECT_EQ(knot.bead_masses[12], (7.0 + 4.0) / 2); // the closing segment's new bead
    EXPECT_EQ(knot.cluster_ids[13], 1);
    EXPECT_EQ(knot.cluster_ids[14], -1);
    for (int b = 0; b < 13; b++) EXPECT_EQ(knot.cluster_ids[b], 0) << b;
}

TEST_F(BeadOperations, SplitForms) {
    struct Case {
        const char* word;
        int index, count, argc;
        double length;
        int beads_after;
    } cases[] = {
        {"cylinder", 1, 3, 3, 0, 9},   // three beads into segment 1
        {"cylinder", 1, 0, 2, 0, 7},   // one bead
        {"cylinder", 9, 0, 2, 0, 6},   // no such segment: usage
        {"c", 2, 0, 1, 0, 6},          // too few arguments: usage
        {"x", 0, 0, 1, 0.9, 15},       // length form: 1, 3, 1, 3 and 1 new beads
        {"redux", 3, 0, 2, 0, 16},     // every edge in three: (6 - 1) * 3 + 1
        {"redux", 1, 0, 2, 0, 6},      // refused
    };
    for (const Case& c : cases) {
        // Segments of lengths 1, 3, 1, 3, 1.
        build_test_knot({{points({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {5, 0, 0}, {8, 0, 0}, {9, 0, 0}}), false}});
        CaptureOutput out;
        split_cylinders(c.word, c.index, c.count, c.argc, c.length);
        EXPECT_EQ(knot.bead_count, c.beads_after) << c.word << " " << c.index;
        expect_range(0, 0, c.beads_after - 1);
    }
}

TEST_F(BeadOperations, StuckAndLargestForceFormsActOnlyAfterRefusedMoves) {
    auto two_close_chains = [] {
        build_test_knot({{line(4, 1.0), false}, {points({{0, 0.13, 0}, {1, 0.13, 0}, {2, 0.13, 0}, {3, 0.13, 0}}), false}});
    };
    two_close_chains();
    rejection_count = 0;
    CaptureOutput out;
    split_cylinders("stuck", 0, 0, 0);
    split_cylinders("smaxaccel", 2, 0, 2, 0.0);
    EXPECT_EQ(out.take(), "ignoring...\n");
    EXPECT_EQ(knot.bead_count, 8);
    // Every segment lies within stuthresh of a segment of the other chain.
    rejection_count = 1;
    params.itstuck = 5;
    params.iteration = 100;
    split_cylinders("stuck", 0, 0, 0);
    EXPECT_EQ(knot.bead_count, 14);
    expect_range(1, 7, 13);
    EXPECT_EQ(params.ittarget, 105);
    // The two beads of largest force: each with the segment before it.
    two_close_chains();
    rejection_count = 1;
    knot.bead_forces[2] = Vec3{0, 3, 0};
    knot.bead_forces[5] = Vec3{0, 0, -2};
    split_cylinders("smaxaccel", 2, 0, 2, 0.0);
    EXPECT_EQ(knot.bead_count, 12); // segments 1, 2, 4 and 5
    EXPECT_EQ(knot.bead_forces[3].y, 0.0); // found and zeroed, then carried to its new index
}

TEST_F(BeadOperations, SplitCylinderPlacesBeadsEvenly) {
    build_test_knot({{points({{0, 0, 0}, {4, 0, 0}, {4, 1, 0}}), false}});
    split_cylinders("cylinder", 0, 3, 3, 0.0);
    ASSERT_EQ(knot.bead_count, 6);
    const double xs[] = {0, 1, 2, 3, 4, 4};
    for (int b = 0; b < 6; b++) EXPECT_NEAR(knot.bead_positions[b].x, xs[b], 1e-12) << b;
    EXPECT_EQ(knot.bead_positions[5].y, 1.0);
}

TEST_F(BeadOperations, SplitGrowsTheArraysAndKeepsTheKnot) {
    free_knot_arrays();
    {
        CaptureOutput quiet;
        allocate_beads(12, 1);
        allocate_components(4, 1);
    }
    knot.bead_count = 10;
    knot.component_count = 1;
    for (int b = 0; b < 10; b++) {
        knot.bead_positions[b] = Vec3{std::cos(b * 0.6283185307179586) * 10, std::sin(b * 0.6283185307179586) * 10, 0};
        knot.bead_masses[b] = 1;
    }
    knot.component_table[0].first_bead = 0;
    knot.component_table[0].last_bead = 9;
    knot.component_table[0].closed = 1;
    std::strcpy(knot.component_table[0].name, "ring");
    rebuild_bead_links();
    {
        CaptureOutput out;
        split_cylinders("", 0, 0, 0, 0.0);
        split_cylinders("", 0, 0, 0, 0.0);
    }
    EXPECT_EQ(knot.bead_count, 40);
    EXPECT_GE(knot.bead_capacity, 40);
    EXPECT_STREQ(knot.component_table[0].name, "ring");
    expect_near(knot.bead_positions[0], Vec3{10, 0, 0});
    expect_near(knot.bead_positions[4], Vec3{std::cos(0.6283185307179586) * 10, std::sin(0.6283185307179586) * 10, 0});
    // A request of twice the capacity or more is refused before anything changes.
    {
        CaptureOutput quiet;
        build_test_knot({{circle(12000, 4000.0), true}});
    }
    {
        CaptureOutput out;
        split_cylinders("redux", 4, 0, 2, 0.0);
        EXPECT_NE(out.take().find("too many beads (48000)"), std::string::npos);
    }
    EXPECT_EQ(knot.bead_count, 12000);
}

TEST_F(BeadOperations, MontonizeCarriesThePickedBeadAndRefusesBrokenLinks) {
    build_test_knot({{line(3, 1.0), false}, {line(3, 1.0), false}});
    // A bead appended at 6 between beads 3 and 4.
    insert_beads_in_segment(3, 4, 1, 6);
    knot.bead_count = 7;
    picked_bead = 4;
    ASSERT_TRUE(montonize());
    expect_range(1, 3, 6);
    EXPECT_EQ(picked_bead, 5);
    expect_near(knot.bead_positions[4], Vec3{0.5, 0, 0});
    // A walk that cannot account for every bead empties the knot.
    build_test_knot({{line(4, 1.0), false}});
    knot.next_bead[1] = 3; // bead 2 is skipped
    CaptureOutput out;
    EXPECT_FALSE(montonize());
    EXPECT_NE(out.take().find("montonize(): index (3) != number_of_beads (4)"), std::string::npos);
    EXPECT_EQ(knot.component_count, 0);
}

// ---- Collapsing ----

TEST_F(BeadOperations, CollapseRemovesEvenInnerBeadsOfStraightRuns) {
    struct Case {
        std::vector<Vec3> pts;
        bool closed;
        int argc;
        double angle;
        const char* message;
        int beads_after;
    } cases[] = {
        {line(5, 1.0), false, 1, 0, "collapsing edges by removing 1 bead\n", 4},
        {points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), true, 2, 10, "collapsing edges by removing 2 beads\n", 4},
        {points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), true, 1, 0, "no edges collapsed\n", 4},
        {circle(8, 1.0), true, 2, 100, "collapsing edges by removing 4 beads\n", 4},
        {circle(6, 1.0), true, 2, 100, "collapsing edges by removing 3 beads\n", 3},
    };
    for (const Case& c : cases) {
        build_test_knot({{c.pts, c.closed}});
        CaptureOutput out;
        collapse_edges(c.argc, c.angle);
        EXPECT_EQ(out.take(), c.message);
        EXPECT_EQ(knot.bead_count, c.beads_after);
    }
    build_test_knot({{line(5, 1.0), false}});
    {
        CaptureOutput out;
        collapse_edges(1, 0);
    }
    const double xs[] = {0, 1, 3, 4};
    for (int b = 0; b < 4; b++) EXPECT_EQ(knot.bead_positions[b].x, xs[b]);
}

TEST_F(BeadOperations, CompactingCarriesBeadStateAndRefusesShortOpenComponents) {
    build_test_knot({{line(4, 1.0), false}, {line(5, 1.0), false}});
    for (int b = 0; b < 9; b++) knot.bead_masses[b] = 10 + b;
    int32_t* m = bead_marks();
    std::memset(m, 0, 9 * sizeof(int32_t));
    m[1] = m[6] = 1;
    ASSERT_TRUE(compact_marked_beads());
    expect_range(0, 0, 2);
    expect_range(1, 3, 6);
    const double masses[] = {10, 12, 13, 14, 15, 17, 18};
    for (int b = 0; b < 7; b++) EXPECT_EQ(knot.bead_masses[b], masses[b]) << b;
    // An open component may not fall below two beads: nothing changes.
    m = bead_marks();
    std::memset(m, 0, 7 * sizeof(int32_t));
    m[0] = m[1] = 1;
    CaptureOutput out;
    EXPECT_FALSE(compact_marked_beads());
    EXPECT_NE(out.take().find("open component collapsed to less than 2 beads"), std::string::npos);
    EXPECT_EQ(knot.bead_count, 7);
    EXPECT_EQ(knot.bead_masses[0], 10);
}

// ---- Refinement ----

TEST_F(BeadOperations, BezierRefinementCountsAndEnds) {
    struct Case {
        std::vector<Vec3> pts;
        bool closed;
        int r;
        int beads_after;
    } cases[] = {
        {circle(7, 3.0), true, 2, 14}, {circle(7, 3.0), true, 3, 21}, {line(10, 1.0), false, 2, 19},
        {line(10, 1.0), false, 4, 35}, {line(2, 1.0), false, 2, 3},
    };
    for (const Case& c : cases) {
        build_test_knot({{c.pts, c.closed}});
        bezier_refine(c.r, 1);
        EXPECT_EQ(knot.bead_count, c.beads_after);
        if (!c.closed) {
            expect_near(knot.bead_positions[0], c.pts.front());
            expect_near(knot.bead_positions[c.beads_after - 1], c.pts.back());
        }
    }
}

TEST_F(BeadOperations, BezierCurvesRunThroughTheMidpoints) {
    build_test_knot({{points({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}), true}});
    bezier_refine(2, 1);
    ASSERT_EQ(knot.bead_count, 8);
    // Bead 0's curve starts at the midpoint of the closing segment; at t = 1/2 it is
    // (m1 + 3 c1 + 3 c2 + m2) / 8 with c = w p + (1 - w) m, w = bezcpp.
    const double w = params.bezcpp;
    expect_near(knot.bead_positions[0], Vec3{0, 1, 0});
    Vec3 c1{0, 1 - w, 0}, c2{1 - w, 0, 0};
    expect_near(knot.bead_positions[1], Vec3{(0 + 3 * c1.x + 3 * c2.x + 1) / 8, (1 + 3 * c1.y + 3 * c2.y + 0) / 8, 0});
    expect_near(knot.bead_positions[2], Vec3{1, 0, 0});
}

TEST_F(BeadOperations, BezierRefusals) {
    build_test_knot({{circle(6, 3.0), true}});
    CaptureOutput out;
    bezier_refine(1, 1);
    EXPECT_EQ(out.take(), " *** refinement must be greater than 1\n");
    bezier_refine(knot.bead_capacity / 6 + 1, 1);
    EXPECT_EQ(out.take(), " *** not enough space to make refinement\n");
    EXPECT_EQ(knot.bead_count, 6);
}

TEST_F(BeadOperations, RefineToABeadCountOrEqualEdges) {
    struct Case {
        const char* line;
        int beads_before;
        int beads_after;
    } cases[] = {
        {"refine nbeads x10", 137, 140}, {"refine nbeads x10", 135, 140}, {"refine nbeads x10", 134, 130},
        {"refine nbeads 50", 100, 50},   {"refine nbeads 0.5", 100, 50},  {"refine nbeads mult 2", 100, 200},
        {"refine equilateral", 30, 30},  // a ring of circumference 30 (near enough) in unit edges
    };
    for (const Case& c : cases) {
        build_test_knot({{circle(c.beads_before, c.beads_before / (2 * M_PI)), true}});
        CaptureOutput out;
        execute_command_line(c.line);
        EXPECT_EQ(knot.bead_count, c.beads_after) << c.line << " on " << c.beads_before << out.take();
        EXPECT_EQ(knot.component_table[0].closed, 1);
    }
    // Equal edges on a square of side 4 with edges of 1: its sixteen unit steps.
    build_test_knot({{points({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}), true}, {line(3, 1.5), false}});
    std::strcpy(knot.component_table[1].name, "tail");
    run("refine equilateral 1");
    ASSERT_EQ(knot.component_count, 2);
    expect_range(0, 0, 15);
    expect_range(1, 16, 19);
    EXPECT_STREQ(knot.component_table[1].name, "tail");
    for (int b = 0; b < 16; b++)
        EXPECT_NEAR(vector_distance(&knot.bead_positions[b], &knot.bead_positions[knot.next_bead[b]]), 1.0, 1e-3) << b;
    EXPECT_NEAR(knot.bead_positions[19].x, 3.0, 1e-4);
}

// An uneven (2, 3) torus knot of n beads (crowded on one side), or its first half as an open chain.
std::vector<Vec3> uneven_trefoil(int n, double scale, double shift = 0) {
    std::vector<Vec3> p;
    for (int k = 0; k < n; k++) {
        double u = 2 * M_PI * k / n, t = u + 0.7 * std::sin(u);
        double r = 2 + std::cos(3 * t);
        p.push_back(Vec3{scale * r * std::cos(2 * t) + shift, scale * r * std::sin(2 * t), scale * std::sin(3 * t)});
    }
    return p;
}

// The one-option forms of refine resample the arrays themselves: the beads, components and links
// are those of resampling a Knot copy and writing it back, to the last bit, on knots and links at
// several densities, made sparser and denser.
TEST_F(BeadOperations, ResamplingMatchesTheKnotCopy) {
    struct Case {
        const char* line;
        int wanted;    // beads asked for, or 0 for the edge length
        double length;
    } lines[] = {
        {"refine nbeads 5000", 5000, 0}, {"refine nbeads 37", 37, 0},       {"refine nbeads 3.5", 0, 0},
        {"refine equilateral 0.05", 0, 0.05}, {"refine equilateral", 0, 1.0}, {"refine equilateral 3", 0, 3},
    };
    std::vector<std::vector<TestComponent>> knots = {
        {{uneven_trefoil(60, 1), true}},
        {{uneven_trefoil(700, 0.3), true}},
        {{uneven_trefoil(200, 1), true}, {uneven_trefoil(50, 1, 0.5), false}, {line(7, 0.9), false}},
        {{points({{0, 0, 0}, {1, 0, 0}}), true}, {line(2, 2.5), false}},
    };
    for (const auto& comps : knots)
        for (const Case& c : lines) {
            build_test_knot(comps);
            int wanted = c.wanted ? c.wanted : static_cast<int>(std::lround(3.5 * knot.bead_count));
            Knot copy;
            copy.copyFromGlobalKnot();
            copy.resample(c.length > 0 ? c.length : copy.length() / wanted);
            ASSERT_TRUE(copy.copyToGlobalKnot());
            std::vector<Vec3> expect(knot.bead_positions, knot.bead_positions + knot.bead_count);
            std::vector<int> next(knot.next_bead, knot.next_bead + knot.bead_count);
            std::vector<ComponentRecord> records(knot.component_table, knot.component_table + knot.component_count);
            build_test_knot(comps);
            EXPECT_EQ(run(c.line), "") << c.line;
            const std::string where = std::string(c.line) + " on " + std::to_string(comps.size()) + " components";
            ASSERT_EQ(knot.bead_count, static_cast<int>(expect.size())) << where;
            ASSERT_EQ(knot.component_count, static_cast<int>(records.size())) << where;
            EXPECT_EQ(0, std::memcmp(knot.bead_positions, expect.data(), sizeof(Vec3) * expect.size())) << where;
            EXPECT_EQ(0, std::memcmp(knot.next_bead, next.data(), sizeof(int) * next.size())) << where;
            for (size_t k = 0; k < records.size(); k++) {
                EXPECT_EQ(knot.component_table[k].first_bead, records[k].first_bead) << where;
                EXPECT_EQ(knot.component_table[k].last_bead, records[k].last_bead) << where;
                EXPECT_EQ(knot.component_table[k].closed, records[k].closed) << where;
            }
            EXPECT_EQ(params.nbeads, knot.bead_count) << where;
        }
}

// A resampling places every bead by its own distance along the chain: on a square of side 10
// (its corners on beads) and on a straight line every edge, a closed chain's last one too, is the
// same to rounding at 4000 beads, and the line keeps its end (steps shortened by a fixed 1e-5
// left the square a closing edge of 0.05 beside steps of 0.01, and the line 0.04 short).
TEST_F(BeadOperations, RefinedChainsHaveEvenSteps) {
    const std::vector<std::vector<TestComponent>> knots = {{{points({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}), true}},
                                                           {{line(7, 0.9), false}}};
    for (const auto& comps : knots)
        for (const char* command : {"refine nbeads 4000", "refine equilateral 0.01"}) {
            build_test_knot(comps);
            EXPECT_EQ(run(command).find("***"), std::string::npos) << command;
            const ComponentRecord& r = knot.component_table[0];
            const Vec3* p = knot.bead_positions;
            const double step = vector_distance(&p[0], &p[1]);
            double shortest = step, longest = step;
            for (int b = 0; b < knot.bead_count - (r.closed ? 0 : 1); b++) {
                const double e = vector_distance(&p[b], &p[b + 1 == knot.bead_count ? 0 : b + 1]);
                shortest = std::min(shortest, e);
                longest = std::max(longest, e);
            }
            const std::string where = std::string(command) + (r.closed ? " on the square" : " on the line");
            EXPECT_GT(knot.bead_count, 500) << where;
            EXPECT_LT(longest - shortest, 1e-9 * step) << where << ": " << shortest << " to " << longest;
            if (!r.closed) {
                EXPECT_EQ(p[knot.bead_count - 1].x, 5.4) << where;
            }
        }
}

TEST_F(BeadOperations, RefineMessagesLeaveTheKnotUnchanged) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"refine 1", " *** refinement must be greater than 1\n"},
        {"refine foo", " *** unknown option `foo'\n"},
        {"refine equilateral -1", " *** surprising value of -1.000000 for requested length of edges\n"},
        {"refine nbeads", " *** incorrect usage of command\n"},
        {"refine nbeads x", " *** Usage: refine nbeads xVALUE\n            where VALUE is a positive integer\n"},
        {"refine nbeads y10", " *** bad value of 0 for number of beads\n"},
        {"refine nbeads half 2", " *** bad value of 0 for number of beads\n"},
        {"refine nbeads 2", " *** bad value of 2 for number of beads\n"},
        {"refine nbeads 99999999", " *** bad value of 99999999 for number of beads\n"},
        {"refine nbeads x0", ""},
        {"refine merge 10 foo", "merging edges with angle less than 10.000000\nnothing merged\n *** unknown option `foo'\n"},
    };
    for (const Case& c : cases) {
        build_test_knot({{circle(12, 3.0), true}});
        EXPECT_EQ(run(c.line), c.message) << c.line;
        EXPECT_EQ(knot.bead_count, 12) << c.line;
    }
}

TEST_F(BeadOperations, EquilateralRefinementGrowsOrRefusesBeforeWriting) {
    build_test_knot({{circle(100, 1000.0), true}});
    const int capacity = knot.bead_capacity;
    // Edges that give half as many beads again as the arrays hold (which an earlier test in the
    // process may have grown): more than they hold, less than twice.
    const double perimeter = 200000 * std::sin(M_PI / 100);
    const double edge = perimeter / (1.5 * capacity);
    {
        CaptureOutput out;
        char line[64];
        std::snprintf(line, sizeof line, "refine equilateral %.17g", edge);
        execute_command_line(line);
    }
    EXPECT_GT(knot.bead_capacity, capacity);
    EXPECT_NEAR(knot.bead_count, perimeter / edge, 1);
    // Edges so short that the result would not fit twice the arrays: refused, knot unchanged.
    build_test_knot({{circle(100, 1000.0), true}});
    CaptureOutput out;
    execute_command_line("refine equilateral 0.0001");
    EXPECT_NE(out.take().find("too many beads"), std::string::npos);
    EXPECT_EQ(knot.bead_count, 100);
}

// ---- Glue ----

TEST_F(BeadOperations, GlueMakesClustersAndMarksTheirNeighbours) {
    build_test_knot({{line(5, 1.0), false}, {circle(6, 10.0), true}});
    ASSERT_EQ(glue_beads("", 1, 7, 2), 1);
    EXPECT_EQ(knot.cluster_count, 1);
    expect_near(knot.bead_positions[7], knot.bead_positions[1]);
    const int expected[] = {-1, 1, -1, 0, 0, 0, -1, 1, -1, 0, 0};
    for (int b = 0; b < 11; b++) EXPECT_EQ(knot.cluster_ids[b], expected[b]) << b;
    // A third bead joins the cluster; a neighbour of a member cannot join anything.
    EXPECT_EQ(glue_beads("", 1, 9, 2), 1);
    EXPECT_EQ(knot.cluster_count, 1);
    EXPECT_EQ(knot.cluster_ids[9], 1);
    CaptureOutput out;
    EXPECT_EQ(glue_beads("", 2, 4, 2), 0);
    EXPECT_EQ(out.take(), " *** one of those beads is already adjacent to a cluster\n");
    EXPECT_EQ(glue_beads("", 7, 9, 2), 0);
    EXPECT_EQ(out.take(), " *** union of clusters not yet implemented\n");
    EXPECT_EQ(glue_beads("", 3, 4, 2), 0);
    EXPECT_EQ(out.take(), " *** beads can't be adjacent\n");
    EXPECT_EQ(glue_beads("", 5, 10, 2), 0); // first and last of the closed ring
    EXPECT_EQ(out.take(), " *** beads can't be adjacent\n");
    EXPECT_EQ(glue_beads("", 3, 3, 2), 0);
    EXPECT_EQ(out.take(), " *** invalid arguments (2): 3 3\n");
    params.verbose = 0;
    EXPECT_EQ(glue_beads("", 3, 99, 2), 0);
    EXPECT_EQ(out.take(), "");
}

TEST_F(BeadOperations, GlueEndsOfOneOpenComponentKeepsBothMembers) {
    build_test_knot({{line(2, 1.0), false}, {line(4, 1.0), false}});
    ASSERT_EQ(glue_beads("", 0, 1, 2), 1);
    EXPECT_EQ(knot.cluster_ids[0], 1);
    EXPECT_EQ(knot.cluster_ids[1], 1);
    ASSERT_EQ(glue_beads("", 5, 2, 2), 1);
    const int expected[] = {1, 1, 2, -2, -2, 2};
    for (int b = 0; b < 6; b++) EXPECT_EQ(knot.cluster_ids[b], expected[b]) << b;
}

TEST_F(BeadOperations, AutomaticGlueJoinsCloseOpenEnds) {
    build_test_knot({{line(4, 1.0), false}, {points({{3.2, 0.1, 0}, {3.2, 5, 0}, {3.2, 9, 0}}), false}});
    params.verbose = 1;
    CaptureOutput out;
    glue_auto("0.5");
    EXPECT_EQ(out.take(), "glue l0 f1\nglue count was 1\n");
    expect_near(knot.bead_positions[4], knot.bead_positions[3]);
    EXPECT_EQ(params.verbose, 1);
    glue_auto("0.5"); // the same pair again is a union of one cluster: quietly refused
    EXPECT_EQ(out.take(), "glue count was 0\n");
}

TEST_F(BeadOperations, GlueListingsAndFixing) {
    build_test_knot({{line(6, 1.0), false}});
    EXPECT_EQ(run("glue show"), "Identity clusters not enabled.\n");
    run("glue f0 l0");
    EXPECT_EQ(run("glue show"),
              "Bead #0 in cluster 1. Bead #1 in cluster -1. Bead #4 in cluster -1. Bead #5 in cluster 1. \n");
    knot.bead_positions[5] = Vec3{9, 9, 9};
    run("glue fix");
    expect_near(knot.bead_positions[5], Vec3{0, 0, 0});
    EXPECT_EQ(run("glue list"), "0.000000 0.000000 0.000000\n");
    run("glue init");
    EXPECT_EQ(run("glue list"), "");
    EXPECT_EQ(run("glue f7 l0"), " *** bad value (7) for component number\n");
    EXPECT_EQ(run("glue auto"), "Usage: glue auto THRESHOLD-DISTANCE\n");
}

// ---- Bead deletion ----

TEST_F(BeadOperations, DeletingABeadCarriesItsNeighboursState) {
    build_test_knot({{line(8, 1.0), false}, {circle(5, 20.0), true}});
    for (int b = 0; b < 13; b++) knot.bead_masses[b] = b;
    EXPECT_EQ(delete_bead_checked(3, 0), 1); // a straight slide: nothing in the way
    expect_range(0, 0, 6);
    expect_range(1, 7, 11);
    EXPECT_EQ(knot.bead_masses[3], 4);
    EXPECT_EQ(knot.bead_masses[7], 8);
    EXPECT_EQ(delete_bead_checked(20, 0), 0);
    EXPECT_EQ(delete_bead_checked(8, 0), 0); // the ring has only dbmin beads
    params.dbmin = 2;
    EXPECT_EQ(delete_bead_checked(8, 1), 1);
    EXPECT_EQ(knot.bead_count, 11);
}

TEST_F(BeadOperations, DeletionRefusesASlideThroughAnotherStrand) {
    // Bead 1 of the first chain would slide through the second chain lying across its path.
    build_test_knot({{points({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}}), false},
                     {points({{-2, 1, 0}, {5, 1, 0}}), false}});
    EXPECT_EQ(delete_bead_checked(1, 0), 0);
    expect_near(knot.bead_positions[1], Vec3{1, 2, 0});
    EXPECT_EQ(delete_bead_checked(1, 1), 1);
    EXPECT_EQ(knot.bead_count, 8);
}
