// Warps against their formulas (the wrap radius, the annulus maps, the mid-line length of the
// warping link and its boundary frame) and component groups (the record of an add, the morph over
// time, and a "none" index that no group can have).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/parameters.h"
#include "core/runtime.h"
#include "knot_fixture.h"
#include "model/component_groups.h"
#include "model/transformations.h"
#include "model/warps.h"

namespace {
using namespace relax_test;

class Warps : public ::testing::Test {
  protected:
    void SetUp() override {
        set_default_parameters();
        warp_mode = 0;
        run_and_capture("nop");
    }
};

TEST_F(Warps, WrapAroundTheYAxisGivesRadiusOnePlusZ) {
    // An x extent of 2 pi - 1 and the default gap 1: once around, the radius W / 2 pi = 1.
    const double w = 2 * M_PI - 1;
    std::vector<Vec3> beads = {{0, 0, 0}, {w, 0, 0.5}, {w / 2, 1, -0.25}, {w / 4, 2, 0.75}};
    build_test_knot({chain(beads, true)});
    wrap_knot_around_y_axis("y", 1, 0.0);
    for (size_t k = 0; k < beads.size(); k++) {
        const Vec3& p = knot.bead_positions[k];
        EXPECT_NEAR(std::hypot(p.x, p.z), 1 + beads[k].z, 1e-12) << k;
        EXPECT_NEAR(std::atan2(p.x, p.z), std::remainder(beads[k].x, 2 * M_PI), 1e-12) << k;
        EXPECT_EQ(p.y, beads[k].y);
    }
}

TEST_F(Warps, AnnulusToAnnulusIsPiecewiseLinearInTheRadius) {
    struct Case {
        const char* line;
        double r_in, r_out;
    } cases[] = {
        {"warp ann2ann 1 2 3", 1.5, 3.5}, {"warp ann2ann 1 2 3", 0.5, 1.5}, {"warp ann2ann 1 2 3", 2.5, 4.5},
        {"warp ann2ann 1 2 3 5", 1.5, 4.0}, {"warp ann2ann 1 2 3 5", 3.0, 6.0}, {"warp ann2ann 2 4 1", 1.0, 0.5},
        {"warp ann2ann 2 4 1 2", 3.0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const double angle = 0.7, height = -1.25;
        build_test_knot({chain({{c.r_in * std::cos(angle), c.r_in * std::sin(angle), height}, {9, 9, 9}, {-9, 9, 9}}, true)});
        run_and_capture(c.line);
        const Vec3& p = knot.bead_positions[0];
        EXPECT_NEAR(std::hypot(p.x, p.y), c.r_out, 1e-12);
        EXPECT_NEAR(std::atan2(p.y, p.x), angle, 1e-12);
        EXPECT_EQ(p.z, height);
    }
}

TEST_F(Warps, RectangleToAnnulusFollowsTheRadiusAndAngleRule) {
    // warp rec2ann 0 0 1 1: r0 = max(1 / pi, 1 / 2) = 0.5, width 1, so rho = x and alpha = 2 pi y.
    std::vector<Vec3> beads = {{0.25, 0.1, 1}, {0.75, 0.3, 2}, {0.5, 0.6, 3}, {0.9, 0.85, 4}};
    build_test_knot({chain(beads, true)});
    run_and_capture("warp rec2ann 0 0 1 1");
    for (size_t k = 0; k < beads.size(); k++) {
        const Vec3& p = knot.bead_positions[k];
        EXPECT_NEAR(p.x, beads[k].x * std::cos(2 * M_PI * beads[k].y), 1e-12);
        EXPECT_NEAR(p.y, beads[k].x * std::sin(2 * M_PI * beads[k].y), 1e-12);
        EXPECT_EQ(p.z, beads[k].z);
    }
}

// Two concentric circles of n beads (radius 1 and 2), installed as the warping link.
void install_two_circles(int n) {
    build_test_knot({ring(n, 1.0), ring(n, 2.0)});
    ASSERT_TRUE(install_warping_link());
}

TEST_F(Warps, TheLinkRemembersItsMidLine) {
    install_two_circles(60);
    EXPECT_EQ(warp_path_count, 60);
    EXPECT_NEAR(warp_path_length, 2 * 60 * 1.5 * std::sin(M_PI / 60), 1e-12);  // the 60-gon of radius 1.5
    // A copy: changing the knot afterwards does not change the link.
    knot.bead_positions[0] = Vec3{50, 50, 50};
    EXPECT_EQ(warp_path_a[0].x, 1.0);
    // Refusals keep the installed link.
    build_test_knot({ring(10, 1.0)});
    EXPECT_EQ(run_and_capture("warp install"), " *** Can't use that thing as warping link.\n");
    EXPECT_EQ(warp_path_count, 60);
}

TEST_F(Warps, BoundaryFrameCarriesTheAnnulusOntoTheRibbon) {
    install_two_circles(60);
    // Beads at angle 0: the innermost lands on A(0), the outermost on B(0), one in the middle half
    // way; a bead at angle 90 degrees lands between path points 14 and 15.
    build_test_knot({chain({{1, 0, 0}, {2, 0, 0}, {1.5, 0, 0}, {0, 1.5, 0}}, true)});
    run_and_capture("warp boundary");
    warp_along();
    const Vec3* p = knot.bead_positions;
    EXPECT_NEAR(p[0].x, 1, 1e-12);
    EXPECT_NEAR(p[0].y, 0, 1e-12);
    EXPECT_NEAR(p[1].x, 2, 1e-12);
    EXPECT_NEAR(p[2].x, 1.5, 1e-12);
    const double a14 = 2 * M_PI * 14 / 60, a15 = 2 * M_PI * 15 / 60;
    // Frame B: A(i) + d a + (A(j) - A(i)) f with a = 1/2 and f just below 1.
    const double f = (M_PI / 2) * (60 - 0.00001) / (2 * M_PI) - 14;
    EXPECT_NEAR(p[3].x, 1.5 * std::cos(a14) + f * (std::cos(a15) - std::cos(a14)), 1e-12);
    EXPECT_NEAR(p[3].y, 1.5 * std::sin(a14) + f * (std::sin(a15) - std::sin(a14)), 1e-12);
}

TEST_F(Warps, ConformalFrameScalesByTheMidLine) {
    install_two_circles(60);
    build_test_knot({chain({{1, 0, 0}, {2, 0, 0.5}, {0, -1.5, 0}}, true)});
    warp_along();
    // S = length / (2 pi mid): the mid-line 60-gon over the circle of radius 1.5.
    const double s = warp_path_length / (2 * M_PI * 1.5);
    EXPECT_NEAR(knot.bead_positions[0].x, 1.5 - 0.5 * s, 1e-12);
    EXPECT_NEAR(knot.bead_positions[1].x, 1.5 + 0.5 * s, 1e-12);
    EXPECT_NEAR(knot.bead_positions[1].z, 0.5 * s, 1e-12);
}

// ---- Component groups ----

class Groups : public ::testing::Test {
  protected:
    void SetUp() override {
        set_default_parameters();
        run_and_capture("nop");
        free_groups();
    }
    void TearDown() override { free_groups(); }
};

TEST_F(Groups, AddingMakesTwoStatesAndEmptiesTheKnot) {
    build_test_knot({ring(50, 1.0), ring(50, 2.0, 1.0)});
    knot.component_table[1].red = 0.25;
    ASSERT_TRUE(add_group("pair", 2));
    EXPECT_EQ(knot.bead_count, 0);
    EXPECT_EQ(knot.component_count, 0);
    ComponentGroup* g = group_at(find_group_by_name("pair"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->states, 2);
    EXPECT_EQ(g->beads, 100);
    EXPECT_EQ(g->components, 2);
    EXPECT_EQ(g->beads_per_state, 50);
    EXPECT_EQ(g->components_per_state, 1);
    EXPECT_NEAR(g->radius, 1.0, 1e-12);
    EXPECT_EQ(g->records[1].red, 0.25);
    EXPECT_GE(g->random_size, 0.5);
    EXPECT_LE(g->random_size, 2.0);
    EXPECT_EQ(g->stored[50].z, 1.0);
}

TEST_F(Groups, RefusalsKeepTheKnot) {
    struct Case {
        std::vector<int> counts;
        int states;
        const char* message;
    } cases[] = {
        {{50, 50, 50}, 2, " *** number of components (3) must be multiple of number of states (2)\n"},
        {{40, 50}, 2, " *** number of beads (40) is not equal to (50)\n"},
        {{10, 10, 10}, 3, " *** can only handle 2 states for now!\n"},
        {{10, 10}, 0, " *** must have at least one state\n"},
    };
    for (const Case& c : cases) {
        std::vector<TestComponent> comps;
        for (int n : c.counts) comps.push_back(ring(n, 1.0));
        build_test_knot(comps);
        int beads = knot.bead_count;
        captured_output.clear();
        capture_output = 1;
        EXPECT_FALSE(add_group("g", c.states));
        capture_output = 0;
        EXPECT_NE(captured_output.find(c.message), std::string::npos) << captured_output;
        EXPECT_EQ(knot.bead_count, beads);
        EXPECT_EQ(group_count(), 0);
    }
}

TEST_F(Groups, MorphRunsOverItsDurationAndStaysAtTheSecondState) {
    build_test_knot({ring(20, 1.0), ring(20, 3.0)});
    ASSERT_TRUE(add_group("m", 2));
    int i = find_group_by_name("m");
    ComponentGroup* g = group_at(i);
    const double t0 = 100.0;
    g->last_draw_time = t0;
    g->morph_start = t0;
    g->morph_duration = 2.0;
    update_group(i, t0 + 1.0);
    EXPECT_DOUBLE_EQ(g->state, 0.5);
    update_group(i, t0 + 1.5);  // the shape drawn follows the state of the previous step
    EXPECT_NEAR(vector_length(&g->current[0]), 2.0, 1e-12);
    update_group(i, t0 + 2.5);
    EXPECT_DOUBLE_EQ(g->state, 1.0);
    update_group(i, t0 + 60.0);
    EXPECT_DOUBLE_EQ(g->state, 1.0);
    EXPECT_NEAR(vector_length(&g->current[0]), 3.0, 1e-12);
    // The spin: rate x elapsed time plus the step per draw.
    g->spin_rate = 10;
    g->spin_step = 1;
    g->spin_angle = 0;
    update_group(i, t0 + 62.0);
    EXPECT_DOUBLE_EQ(g->spin_angle, 21.0);
    g->position = {1, 2, 3};
    update_group(i, t0 + 62.0);
    Vec3 where = {0, 0, 0};
    get_group_position(i, &where);
    EXPECT_EQ(where.z, 3.0);
}

TEST_F(Groups, TheNoneIndexIsNeverAGroup) {
    // Fill the table: the last index it can give is one below the "none" answer.
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true), chain({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}}, true)});
    std::vector<Vec3> beads(knot.bead_positions, knot.bead_positions + 6);
    for (int k = 0; k < kNoGroup; k++) {
        build_test_knot({chain({beads[0], beads[1], beads[2]}, true), chain({beads[3], beads[4], beads[5]}, true)});
        ASSERT_TRUE(add_group(k == kNoGroup - 1 ? "last" : "g", 2)) << k;
    }
    EXPECT_EQ(group_count(), kNoGroup);
    EXPECT_EQ(find_group_by_name("last"), kNoGroup - 1);
    EXPECT_EQ(find_group_by_name("absent"), kNoGroup);
    EXPECT_EQ(group_at(kNoGroup), nullptr);
    build_test_knot({chain({beads[0], beads[1], beads[2]}, true), chain({beads[3], beads[4], beads[5]}, true)});
    captured_output.clear();
    capture_output = 1;
    EXPECT_FALSE(add_group("absent", 2));
    capture_output = 0;
    EXPECT_EQ(captured_output, " *** no room for more groups\n");
    EXPECT_EQ(knot.bead_count, 6);
    Vec3 where = {7, 7, 7};
    get_group_position(kNoGroup, &where);
    EXPECT_EQ(where.x, 7.0);
    EXPECT_EQ(group_rolling_distance(kNoGroup, 0.0), 0.0);
}

}  // namespace
