// Knot energies of small configurations worked out by hand, the minimum segment distance, and the
// texts of the energy and distance commands.
#include <gtest/gtest.h>

#include <cmath>

#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/energy.h"
#include "dynamics/forces.h"
#include "knot_fixture.h"

namespace {
using namespace relax_test;

class Energy : public ::testing::Test {
  protected:
    int saved_graphics = 0;
    // The tests run headless: no window to draw in, every run loop a batch.
    void SetUp() override {
        saved_graphics = graphics_enabled;
        graphics_enabled = 0;
        set_default_parameters();
        reset_dynamics_parameters();
        energy_model = md_energy;
    }
    void TearDown() override { graphics_enabled = saved_graphics; }
};

TestComponent unit_square(double dx = 0, double dz = 0) {
    return chain({{dx, 0, dz}, {dx + 1, 0, dz}, {dx + 1, 1, dz}, {dx, 1, dz}}, true);
}

TEST_F(Energy, ModelsOfAUnitSquare) {
    build_test_knot({unit_square()});
    struct Case {
        double (*model)();
        double value;
        const char* what;
    } cases[] = {
        {md_energy, 2.0, "two pairs of opposite sides at distance 1"},
        {MD_energy_normalized, 0.0, "minus R(4) = 2"},
        {MD_energy_old, 2.0, "the same pairs for a closed loop"},
        {MD_energy_hu, 0.0, "one component"},
        {shortest_distance_pseudo_energy, 12.0, "100 close / 1"},
        {size_pseudo_energy, std::sqrt(2.0), "the box diagonal"},
        {nbeads_pseudo_energy, 4.0, ""},
        {ncomps_pseudo_energy, 1.0, ""},
        {angle_energy, 240.0, "4 |90 - 30|"},
        {length_energy, 1.6, "4 |1 - 1.4|"},
        {thickness_energy, 4.0, "length 4 / thickness 1"},
        {eek_energy, 0.0, "all angles and edges equal"},
        {cubic_lattice_energy, 0.0, "on the lattice with unit edges"},
        {max_min_energy, 0.0, "one component"},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.model(), c.value, 1e-12) << c.what;
    // Off the lattice by a quarter in x: each bead adds 0.25^2.
    build_test_knot({unit_square(0.25)});
    EXPECT_NEAR(cubic_lattice_energy(), 0.25, 1e-12);
    // Short edges count a whole unit per coordinate.
    build_test_knot({chain({{0, 0, 0}, {0.3, 0, 0}, {0.3, 0.3, 0}, {0, 0.3, 0}}, true)});
    EXPECT_NEAR(cubic_lattice_energy(), 4 * (3 * 1.0) + 4 * 0.09, 1e-12);
}

TEST_F(Energy, TurnCountsRightAngles) {
    build_test_knot({unit_square()});
    EXPECT_EQ(run_and_capture("energy model turn"), "setting parameter `bangle' to 180.0\nE = 4.000000\n");
    EXPECT_EQ(params.bangle, 180.0);
    EXPECT_EQ(turn_energy(), 4.0);
    // Only the first choice in a run says so.
    EXPECT_EQ(run_and_capture("energy model turn"), "E = 4.000000\n");
}

TEST_F(Energy, OpenChainsAndTwoComponents) {
    // An open chain of 4 beads on a U: segments 0-1 and 2-3 are the only non-adjacent pair.
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}, false)});
    EXPECT_NEAR(md_energy(), 1.0 * 1.0 / 4.0, 1e-12);
    // MDold counts the closing segment 3-0 too: against 1-2 at distance 1 (lengths 2 and 2).
    EXPECT_NEAR(MD_energy_old(), 0.25 + 4.0, 1e-12);
    // Two parallel unit squares one apart: MDhu sums all 16 cross pairs.
    build_test_knot({unit_square(), unit_square(0, 1)});
    // Side i of one square against side j of the other: distance 1 for the same side and for
    // neighbouring sides (closest at the shared corner, one above), sqrt 2 for the sides across.
    double expect = 4 * 1.0 + 8 * 1.0 + 4 * 0.5;
    EXPECT_NEAR(MD_energy_hu(), expect, 1e-12);
    // maxmin: every segment's nearest segment of the other square is one away.
    EXPECT_NEAR(max_min_energy(), 1.0, 1e-12);
}

TEST_F(Energy, MinimumSegmentDistance) {
    build_test_knot({unit_square()});
    EXPECT_NEAR(minimum_segment_distance(), 1.0, 1e-12);
    EXPECT_EQ(closest_pair_first, 0);
    EXPECT_EQ(closest_pair_second, 2);
    // A three-bead loop has no non-adjacent pair: the search reports none, not beads 0..3.
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true)});
    EXPECT_EQ(minimum_segment_distance(), 1e18);
    EXPECT_EQ(closest_pair_first, -1);
    // An open chain's last bead starts no segment, so 0-1 and 2-3 are its only pair.
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {0.5, 3, 0}}, false)});
    EXPECT_NEAR(minimum_segment_distance(), 3.0, 1e-12);
    // Between components: a crossing strand at height 0.3 above the square's middle.
    build_test_knot({unit_square(), chain({{0.5, -1, 0.3}, {0.5, 2, 0.3}}, false)});
    EXPECT_NEAR(minimum_segment_distance(), 0.3, 1e-12);
    EXPECT_EQ(closest_pair_first, 0);
    EXPECT_EQ(closest_pair_second, 4);
}

TEST_F(Energy, CommandTexts) {
    build_test_knot({unit_square()});
    struct Case {
        const char* line;
        const char* expect;
    } cases[] = {
        {"energy", "E = 2.000000\n"},
        {"energy print", "E = 2.000000\n"},
        {"energy -TeX", "E_{MD} = 2.0\n"},
        {"energy model M", "E = 2.000000\n"},
        {"energy model a", "E = 240.000000\n"},
        {"energy model thick", "energy is total length / knot thickness\nE = 4.000000\n"},
        {"energy model athick", "energy is absolute knot thickness\nE = 1.000000\n"},
        {"energy model ithick", "energy is 1.0 / absolute knot thickness\nE = 1.000000\n"},
        {"energy model MDn", "E = 0.000000\n"},
        {"energy model nb", "E = 4.000000\n"},
        {"energy model zz",
         " *** Unknown energy model (choose from: MD MDnorm MDhu shortest thickness athickness ithickness size symm "
         "maxmin nbeads ncomps angle turn length angMD lengthMD avxingnum eek cubic).\n"},
        {"energy", "E = 4.000000\n"}, // the unknown name changed nothing
        {"energy model angMD 1 2",
         " *** needs four values\nE = (1.000000) * E_a ^2 + (2.000000) * E_MD ^2 + (0.000000) * E_a + (0.000000) * "
         "E_MD\nE = 57608.000000\n"},
        {"energy model lengthMD 0 0 1 1",
         "E = (0.000000) * E_L ^2 + (0.000000) * E_MD ^2 + (1.000000) * E_L + (1.000000) * E_MD\nE = 3.600000\n"},
        {"energy format \"E=%.2f!\"", "energy format string set to >E=%.2f!<\n"},
        {"energy", "E=3.60!\n"},
        {"energy format \"%d\"", "energy format string set to >E=%.2f!<\n"},
        {"energy format \"%f %f\"", "energy format string set to >E=%.2f!<\n"},
        {"energy format \"%s\"", "energy format string set to >E=%.2f!<\n"},
        {"energy format \"%-8.3e%%\"", "energy format string set to >%-8.3e%%<\n"},
        {"energy format \"E = %f\"", "energy format string set to >E = %f<\n"},
        {"distance", "minimum distance is 1.000000 between cylinder 0 and cylinder 2\n"},
        {"dist 1", " *** no two components to measure between\n"},  // one component: no pair to print
    };
    for (const Case& c : cases) EXPECT_EQ(run_and_capture(c.line), c.expect) << c.line;
}

TEST_F(Energy, FormatCheck) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"E = %f", true}, {"%g", true},     {"%+08.3E", true}, {"100%% %G", true}, {"%f%f", false},
        {"%d", false},    {"none", false},  {"%lf", false},    {"%*f", false},     {"%", false},
        {"%%", false},    {"%.f", true},    {"%s", false},     {"%n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_energy_format(c.text), c.ok) << c.text;
}

TEST_F(Energy, MDnormReference) {
    // Beyond 200 beads the reference is linear.
    TestComponent big;
    for (int k = 0; k < 300; k++) big.beads.push_back(Vec3{std::cos(2 * M_PI * k / 300) * 30, std::sin(2 * M_PI * k / 300) * 30, 0});
    build_test_knot({big});
    EXPECT_NEAR(MD_energy_normalized(), md_energy() - (1.6450707307 * 300 - 0.10798721548), 1e-9);
}

} // namespace
