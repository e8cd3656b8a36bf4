// The sphere command's parameter forms and the reset that keeps unchanged display lists.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "core/command.h"
#include "render/overlays/specials.h"
#include "render/scene/three_d_options.h"
#include "render/objects/utility_sphere.h"
#include "output_capture.h"

namespace {

// Runs sphere commands through the command line and checks the global sphere variables they leave
// behind. That state outlives a test, so the fixture resets the sphere before and after the test
// body, and registers the commands first if the table lacks them. The last test also calls
// utility_sphere_init directly to see which display lists survive.
struct UtilitySphere : ::testing::Test {
    void SetUp() override {
        if (!command_exists("sphere")) register_all_commands();
        run_captured("sphere reset");
    }
    void TearDown() override {
        run_captured("sphere reset");
        // This is the bit `sphere on` sets; clearing it here keeps the sphere hidden for whatever
        // test runs next.
        show_flags &= ~0x400u;
    }
};

TEST_F(UtilitySphere, NumbersSetRadiusAndCentre) {
    run_captured("sphere 3");
    EXPECT_DOUBLE_EQ(utility_sphere_radius, 3);
    // Two numbers move the centre in x and y, with z at 0, and leave the radius at 3.
    run_captured("sphere 1 2");
    EXPECT_DOUBLE_EQ(utility_sphere_centre.x, 1);
    EXPECT_DOUBLE_EQ(utility_sphere_centre.y, 2);
    EXPECT_DOUBLE_EQ(utility_sphere_centre.z, 0);
    EXPECT_DOUBLE_EQ(utility_sphere_radius, 3);
    run_captured("sphere 3 1 2 4");
    EXPECT_DOUBLE_EQ(utility_sphere_radius, 3);
    EXPECT_DOUBLE_EQ(utility_sphere_centre.z, 4);
    // Five numbers fit no form, so the radius stays 3 instead of becoming 1.
    run_captured("sphere 1 2 3 4 5");
    EXPECT_DOUBLE_EQ(utility_sphere_radius, 3);
    // A word that is no option still sets the radius, to 0.
    run_captured("sphere bogus");
    EXPECT_DOUBLE_EQ(utility_sphere_radius, 0);
}

TEST_F(UtilitySphere, KindsClampAndColour) {
    run_captured("sphere cheapo 0");
    EXPECT_EQ(utility_sphere_colatitudes, 1);
    EXPECT_EQ(utility_sphere_mode, 2);
    run_captured("sphere cheapo 5 7 20");
    EXPECT_EQ(utility_sphere_colatitudes, 5);
    EXPECT_EQ(utility_sphere_longitudes, 7);
    EXPECT_DOUBLE_EQ(utility_sphere_colatitude_start, 20);
    // The refine level is held to 0..7: 9 comes down to 7, and -3 below comes up to 0.
    run_captured("sphere icos 9");
    EXPECT_EQ(utility_sphere_refine, 7);
    EXPECT_EQ(utility_sphere_mode, 4);
    EXPECT_EQ(utility_sphere_line_drawer, &draw_unit_icos_sphere);
    run_captured("sphere luxo -3");
    EXPECT_EQ(utility_sphere_refine, 0);
    EXPECT_EQ(utility_sphere_mode, 1);
    // The colour is packed with alpha in the top byte and red in the lowest. An alpha of 0.5
    // becomes 0x80, and leaving it out gives 0xFF.
    run_captured("sphere colour #ff0000 0.5");
    EXPECT_EQ(utility_sphere_colour, 0x800000FFu);
    run_captured("sphere col #00ff00");
    EXPECT_EQ(utility_sphere_colour, 0xFF00FF00u);
    run_captured("sphere on");
    EXPECT_TRUE(show_flags & 0x400);
    EXPECT_EQ(utility_sphere_shown_mirror, 1);
    run_captured("sphere t");
    EXPECT_FALSE(show_flags & 0x400);
    EXPECT_EQ(utility_sphere_shown_mirror, 0);
}

TEST_F(UtilitySphere, ResetKeepsListsWhoseParametersDidNotChange) {
    // The marks are set by hand, so nothing has to be drawn; a 0 later means the list was dropped.
    sphere_net_built = sphere_solid_built = sphere_icos_built = 1;
    utility_sphere_init();
    EXPECT_EQ(sphere_net_built, 1);
    EXPECT_EQ(sphere_solid_built, 1);
    run_captured("sphere cheapo 4");
    // Set again after the command, so the 0 below can come only from utility_sphere_init.
    sphere_net_built = 1;
    utility_sphere_init();
    EXPECT_EQ(sphere_net_built, 0);
    EXPECT_EQ(sphere_solid_built, 1);
    // Refine 3 differs from the default 2, and both the solid and the icos list depend on it, so
    // both are dropped.
    utility_sphere_refine = 3;
    utility_sphere_init();
    EXPECT_EQ(sphere_solid_built, 0);
    EXPECT_EQ(sphere_icos_built, 0);
    EXPECT_EQ(utility_sphere_refine, 2);
    EXPECT_EQ(utility_sphere_colatitudes, 9);
}

}  // namespace
