// The Velmora panels' actions without windows: the relax modes' walls, strengths and bead masses,
// the example files by fixed names, and the tool's guipref lines through the guipref command.
#include <gtest/gtest.h>

#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "knot_test_support.h"
#include "model/draw_mode.h"
#include "model/knot_flags.h"
#include "model/world.h"
#include "output_capture.h"
#include "velmora/velmora_panel_actions.h"
#include "velmora/velmora_state.h"

namespace {

// Calls the panels' actions directly and checks what they leave in the globals: velmora_state for
// the toggles and slider values, params for the wall and the strengths, the knot's bead masses,
// and the utility sphere. An action takes its input from velmora_state, so a test fills in the
// fields first and calls afterwards. The fixture restores the state and the sphere radius after a
// test.
struct VelmoraActions : ::testing::Test {
    VelmoraState saved_state;
    double saved_radius = 0;
    void SetUp() override {
        if (!command_exists("guipref")) register_all_commands();
        saved_state = velmora_state;
        saved_radius = utility_sphere_radius;
    }
    void TearDown() override {
        velmora_state = saved_state;
        utility_sphere_radius = saved_radius;
        // Relax modes 0 and 1 leave masses and wall switched on, so both are turned off here or
        // the next test would start with them.
        masses_enabled = 0;
        params.wall = 0;
    }
    // Returns what write_velmora_guiprefs prints to its FILE as a string; an empty one means that
    // no value differs from its initial setting.
    std::string guiprefs() {
        return capture_stream([](FILE* f) { write_velmora_guiprefs(f); });
    }
};

TEST_F(VelmoraActions, GuiprefLinesAreWrittenOnlyForChangedValuesAndReadBack) {
    velmora_state = VelmoraState();
    EXPECT_EQ(guiprefs(), "");
    struct Row {
        const char* line;  // applied to fresh state
        const char* written;
    } rows[] = {
        {"guipref Velmora zoo 7 1", "guipref Velmora zoo 7 1\n"},
        {"guipref velmora ZOO 5 0", "guipref Velmora zoo 5 0\n"},
        {"guipref Velmora tube 0.5 0.3", "guipref Velmora tube 0.500000 0.300000\n"},
        {"guipref VELM t 0.35 0.4", ""},  // abbreviations, back to the initial values
        {"guipref Velmora 3drpath 2", "guipref Velmora 3drpath 2\n"},
        {"guipref Velmora 3d 1", ""},
        {"guipref Velmora nonsense 9 9", ""},
    };
    for (const Row& r : rows) {
        // A fresh state for each row keeps an earlier line out of the output. Names are read in
        // either case and abbreviated, but written in one full spelling, with six decimals for the
        // tube.
        velmora_state = VelmoraState();
        run_captured(r.line);
        EXPECT_EQ(guiprefs(), r.written) << r.line;
    }
    // Several lines together, in the table's order.
    velmora_state = VelmoraState();
    run_captured("guipref Velmora 3drpath 2");
    run_captured("guipref Velmora zoo 9 1");
    EXPECT_EQ(guiprefs(), "guipref Velmora zoo 9 1\nguipref Velmora 3drpath 2\n");
    EXPECT_EQ(velmora_state.zoo_size, 9);
}

TEST_F(VelmoraActions, ExampleFilesHaveFixedNamesAndOtherIdsAreRefused) {
    struct Row {
        int id;
        const char* file;
    } rows[] = {{0, "rpath011.k"},       {9, "rpath126.k"},   {10, "neigh000-07.k"}, {33, "neigh016-333.k"},
                {39, "neigh102-10.k"},   {40, "spath1-1_3-1_D2.k"}, {46, "spath2tref_D3.k"}, {47, "spath3-1_5-1_D1+2.k"},
                {52, "spathA.k"},        {62, "spathQ.k"},    {63, ""},              {-1, ""}};
    // The ids sit on both sides of the changes of name, 9 to 10 and 39 to 40, and at the ends: 62
    // is the last with a file, while 63 and -1 give an empty name.
    for (const Row& r : rows) EXPECT_EQ(velmora_example_file(r.id), r.file) << r.id;
    velmora_state.switch_to_x_on_load = 0;
    CaptureOutput out;
    load_example_file(63);
    EXPECT_NE(out.take().find("This can't happen!"), std::string::npos);
}

// Beads at radius 1 (inside the sphere of radius 6) and 20 (outside).
void two_ring_knot() {
    std::vector<Vec3> inner, outer;
    for (int k = 0; k < 8; k++) {
        double a = k * M_PI / 4;
        inner.push_back({std::cos(a), std::sin(a), 0});
        outer.push_back({20 * std::cos(a), 20 * std::sin(a), 0});
    }
    // The inner ring goes first and so takes beads 0 to 7, the outer one 8 to 15; the mass checks
    // rely on this when they read beads 0 and 8.
    build_test_knot({{inner, true}, {outer, true}});
    utility_sphere_centre = {0, 0, 0};
    utility_sphere_radius = 6;
}

TEST_F(VelmoraActions, RelaxModesSetWallsStrengthsAndMasses) {
    two_ring_knot();
    VelmoraState& s = velmora_state;
    s = VelmoraState();
    const int saved_silent = params.silent;
    // The toggle is set before the call, since the mode function reads it; here it finds inside_on
    // and puts up wall 101.
    s.inside_on = 1;
    set_velmora_relax_mode(0);
    EXPECT_EQ(params.wall, 1);
    EXPECT_EQ(params.walindex, 101);
    EXPECT_DOUBLE_EQ(params.hooke, 2.0);
    EXPECT_DOUBLE_EQ(params.charge, 1.5);
    EXPECT_EQ(masses_enabled, 1);
    EXPECT_DOUBLE_EQ(knot.bead_masses[0], 1.0);  // inside
    EXPECT_DOUBLE_EQ(knot.bead_masses[8], 0.0);  // outside
    EXPECT_EQ(params.silent, saved_silent);

    // "relax outside" while relaxing inside: the other wall, the masses the other way round.
    s.outside_on = 1;
    // inside_on is still 1 at this point, so the call itself has to clear it.
    set_velmora_relax_mode(1);
    EXPECT_EQ(s.inside_on, 0);
    EXPECT_EQ(params.walindex, 102);
    EXPECT_EQ(params.wall, 1);
    EXPECT_DOUBLE_EQ(knot.bead_masses[0], 0.0);
    EXPECT_DOUBLE_EQ(knot.bead_masses[8], 1.0);

    s.all_on = 1;
    set_velmora_relax_mode(3);
    EXPECT_EQ(s.outside_on, 0);
    EXPECT_EQ(params.wall, 0);
    EXPECT_EQ(masses_enabled, 0);
    EXPECT_DOUBLE_EQ(params.hooke, 1.0);
    EXPECT_DOUBLE_EQ(params.charge, 15.0);

    // Mode 2 drops all the toggles, even two set at once, and the sum is 0 only if none is left.
    s.inside_on = s.outside_on = 1;
    set_velmora_relax_mode(2);
    EXPECT_EQ(s.inside_on + s.outside_on + s.all_on, 0);
    EXPECT_EQ(params.wall, 0);

    // The sliders' callbacks copy their pair.
    s.inside_hooke = 0.7;
    s.inside_charge = 0.2;
    apply_inside_dynamics();
    EXPECT_DOUBLE_EQ(params.hooke, 0.7);
    EXPECT_DOUBLE_EQ(params.charge, 0.2);
    // The pair for "all" has not been touched since the state was made fresh, so 1.0 and 15.0 come
    // back: the pairs are kept apart.
    apply_all_dynamics();
    EXPECT_DOUBLE_EQ(params.hooke, 1.0);
    EXPECT_DOUBLE_EQ(params.charge, 15.0);
}

TEST_F(VelmoraActions, SphereRadiusSliderWorksOnlyInVelmoraX) {
    utility_sphere_radius = 6;
    velmora_state.sphere_radius = 3.5;
    // Edition 2 is refused and the radius stays 6 although the slider says 3.5; the same call in
    // edition 1 takes the 3.5 over.
    velmora_state.edition = 2;
    CaptureOutput out;
    set_sphere_radius_from_slider();
    EXPECT_NE(out.take().find("Feature available only in Velmora-X"), std::string::npos);
    EXPECT_DOUBLE_EQ(utility_sphere_radius, 6);
    velmora_state.edition = 1;
    set_sphere_radius_from_slider();
    EXPECT_DOUBLE_EQ(utility_sphere_radius, 3.5);
    announce_sphere_radius_choice(1);
    // The exact match also shows that the accepted slider call printed nothing, as no text was
    // taken in between.
    EXPECT_EQ(out.take(), "\nSphere radius will be chosen by Velmora automatically\n\n");
}

// "toggle nodes" flips the tree's node display and the drawing mode's 'k' bit, and back again.
TEST_F(VelmoraActions, ToggleNodesFlipsTheTreeFlagAndTheModeBit) {
    const int saved_mode = knot_drawing_mode;
    const int k_bit = mode_letter_bit('k');
    // With a zero bit the masked comparison below would hold even if nothing had flipped.
    ASSERT_NE(k_bit, 0);
    const int shown = velmora_state.tree_nodes_shown;
    CaptureOutput quiet;
    velmora_toggle_nodes();
    EXPECT_EQ(velmora_state.tree_nodes_shown, !shown);
    // The exclusive or keeps just the changed bits, so the check works whether 'k' was on or off
    // at the start.
    EXPECT_EQ((knot_drawing_mode ^ saved_mode) & k_bit, k_bit);
    velmora_toggle_nodes();
    EXPECT_EQ(velmora_state.tree_nodes_shown, shown);
    EXPECT_EQ(knot_drawing_mode, saved_mode);
    // The fixture does not restore the mode, and a failed EXPECT does not end the test, so it is
    // put back here.
    knot_drawing_mode = saved_mode;
}

}  // namespace
