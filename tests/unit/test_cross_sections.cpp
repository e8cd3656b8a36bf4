// The xsection command: installation checks and texts, automatic names, listing order, print,
// use (with its bounds and the 8-character field) and get.
#include <string>

#include <gtest/gtest.h>

#include "knot_fixture.h"
#include "mesh/cross_sections.h"
#include "mesh/tube_settings.h"

using namespace relax_test;

namespace {

// Drives the xsection command line by line and checks both the text it prints and the knot it
// leaves behind. The command works on the global knot: install takes its profile from the single
// closed component loaded at that moment, so each test loads a knot with build_test_knot before
// installing, and get later puts the stored profile back as the knot. SetUp runs init and loads a
// ring of five beads before each test, so automatic names start again at xsect0 and no test
// depends on sections installed by another.
class CrossSections : public ::testing::Test {
  protected:
    void SetUp() override {
        run_and_capture("xsection init");
        build_test_knot({ring(5, 10)});
    }
};

// The closing list comes out by name (most, pent, xsect0, xsect1), not in order of installation,
// and names none of the refused sections.
TEST_F(CrossSections, InstallChecksTheKnotAndNamesAutomatically) {
    EXPECT_EQ(run_and_capture("xsection install"), "xsection `xsect0' installed with 5 points\n");
    EXPECT_EQ(run_and_capture("xsect install"), "xsection `xsect1' installed with 5 points\n");
    EXPECT_EQ(run_and_capture("xsection inst pent 0 1 2"), "xsection `pent' installed with 5 points, 1 triangle\n");
    // Installing under an existing name replaces that section: six indices make two triangles, and
    // the final list shows pent once, with 2 triangles.
    EXPECT_EQ(run_and_capture("xsection install pent 0 1 2 0 2 3"),
              "xsection `pent' installed with 5 points, 2 triangles\n");
    EXPECT_NE(run_and_capture("xsection install bad 0 1 2 3").find("number of indices must be a multiple of three"),
              std::string::npos);
    // Indices count from zero, so with five points 4 is the last valid one and 5 is the first
    // refused.
    EXPECT_NE(run_and_capture("xsection install bad 0 1 5").find("illegal value of 5 for index, must be from 0 to 4"),
              std::string::npos);
    EXPECT_NE(run_and_capture("xsection install ninechars").find("name `ninechars' longer than maximum length allowed (8)"),
              std::string::npos);
    build_test_knot({ring(5, 10), ring(4, 3)});
    EXPECT_NE(run_and_capture("xsection install two").find("must have one component"), std::string::npos);
    build_test_knot({chain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false)});
    EXPECT_NE(run_and_capture("xsection install open").find("component must be closed"), std::string::npos);
    // The limit is inclusive: a ring of exactly tube_limits.around beads installs, and one bead
    // more is refused.
    build_test_knot({ring(tube_limits.around, 10)});
    EXPECT_NE(run_and_capture("xsection install most").find("installed"), std::string::npos);
    build_test_knot({ring(tube_limits.around + 1, 10)});
    EXPECT_NE(run_and_capture("xsection install over").find("too many beads"), std::string::npos);
    // Refusals installed nothing.
    EXPECT_EQ(run_and_capture("xsection list"),
              "most: " + std::to_string(tube_limits.around) + " points\npent: 5 points, 2 triangles\n"
              "xsect0: 5 points\nxsect1: 5 points\n");
}

TEST_F(CrossSections, PrintListsPointsAndTriangles) {
    build_test_knot({chain({{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}}, true)});
    run_and_capture("xsection install tri");
    EXPECT_EQ(run_and_capture("xsection print tri"),
              "0: 10.000000 0.000000 0.000000\n1: 0.000000 10.000000 0.000000\n2: -10.000000 0.000000 0.000000\n");
    // The indices are printed in the order given, 2 1 0, without sorting.
    run_and_capture("xsection install tri 2 1 0");
    EXPECT_NE(run_and_capture("xsection print tri").find("triangle info:  2 1 0\n"), std::string::npos);
    EXPECT_NE(run_and_capture("xsection print none").find("xsect `none' not found"), std::string::npos);
    EXPECT_NE(run_and_capture("xsection bogus").find("unknown option `bogus', use one of: init install list use get"),
              std::string::npos);
}

TEST_F(CrossSections, UseNamesAComponentWithinItsField) {
    build_test_knot({ring(6, 4), ring(6, 4, 3)});
    EXPECT_EQ(run_and_capture("xsection use"),
              "Usage: xsect use XSECT_NAME COMPONENT\n       COMPONENT can be the name or the number\n");
    // No section called star is installed here, yet the name is stored: use checks the component
    // number and the name's length.
    run_and_capture("xsection use star 1");
    EXPECT_STREQ(knot.component_table[1].cross_section, "star");
    EXPECT_STREQ(knot.component_table[0].cross_section, "");
    EXPECT_NE(run_and_capture("xsection use star 2").find("bad value of 2 for component number"), std::string::npos);
    EXPECT_NE(run_and_capture("xsection use ninechars 0").find("longer than maximum length allowed (8)"),
              std::string::npos);
    // The refused nine-character name must leave component 0 as it was, still empty.
    EXPECT_STREQ(knot.component_table[0].cross_section, "");
}

TEST_F(CrossSections, GetReplacesTheKnotByTheProfile) {
    run_and_capture("xsection install pent");
    // The knot now differs from the profile in beads and components, so the counts below can only
    // come from the stored section.
    build_test_knot({ring(6, 4), ring(8, 4, 3)});
    EXPECT_EQ(run_and_capture("xsection get"), "Usage: xsect get XSECT_NAME\n");
    EXPECT_NE(run_and_capture("xsection get none").find("xsect `none' not found"), std::string::npos);
    // A failed get must leave the loaded knot in place, with both components.
    EXPECT_EQ(knot.component_count, 2);
    run_and_capture("xsection get pent");
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_count, 5);
    EXPECT_TRUE(knot.component_table[0].closed);
    // Bead 1 of five sits at 72 degrees on radius 10, so y is about 9.511; the profile returns
    // unscaled.
    EXPECT_NEAR(knot.bead_positions[1].y, 10 * std::sin(2 * M_PI / 5), 1e-12);
}

}  // namespace
