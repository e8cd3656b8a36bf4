// The tangle-holder selection mode on the live view window, driven with synthetic clicks: a click
// among four free ends makes a holder in screen order NE, NW, SW, SE; modifier clicks on a holder
// mirror or turn it; any other button ends the mode. Skipped without a display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "gl_display.h"
#include "model/knot_arrays.h"
#include "model/tangle_holders.h"
#include "model/view_matrix.h"
#include "tangles/holder_selection.h"
#include "ui/camera/camera.h"
#include "ui/modes/modes.h"
#include "ui/events/modifiers.h"
#include "ui/windows/windows.h"

namespace {

using gl_test::display_ready;
using gl_test::pump;

// Four radial arcs: their inner ends (beads 0, 2, 4, 6) on the square NE, NW, SE, SW in a
// scrambled bead order, so only the screen angles can give the holder's order.
void build_arcs() {
    execute_command_line("delete all");
    const double corner[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    if (knot.bead_capacity < 100) allocate_beads(100, 1);
    if (knot.component_capacity < 10) allocate_components(10, 1);
    knot.bead_count = 0;
    knot.component_count = 0;
    for (const auto& k : corner) {
        ComponentRecord& r = knot.component_table[knot.component_count++];
        r.first_bead = knot.bead_count;
        knot.bead_positions[knot.bead_count++] = {k[0], k[1], 0};
        knot.bead_positions[knot.bead_count++] = {4 * k[0], 4 * k[1], 0};
        r.last_bead = knot.bead_count - 1;
        r.closed = 0;
    }
    rebuild_bead_links();
    knot_changed();
}

// A click (press and release) at the window point of a world point.
void click_at(double x, double y, double z, int button = GLUT_LEFT_BUTTON) {
    Vec3 world{x, y, z}, win;
    world_to_screen(&win, &world);
    int wx = static_cast<int>(win.x), wy = window_table[VIEW_WINDOW].height - static_cast<int>(win.y);
    view_callbacks.mouse(button, GLUT_DOWN, wx, wy);
    view_callbacks.mouse(button, GLUT_UP, wx, wy);
}

TEST(HolderSelectionGL, ClicksMakeTurnAndMirrorHoldersUntilAnotherButtonEndsTheMode) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    if (!command_exists("tholder")) register_all_commands();
    set_interaction_mode(0);
    set_view_matrix(&kIdentityMatrix4);
    params.trx = params.try_ = params.trz = 0;
    params.vscale = 1.0;
    pump();
    build_arcs();
    if (tangle_holder_capacity < 102) allocate_tangle_holders(102);
    tangle_holder_count = 0;
    execute_command_line("tholder select");
    pump();
    ASSERT_EQ(interaction_mode, 12);
    EXPECT_EQ(view_callbacks.mouse, tholder_mouse_function);

    set_modifier_override(0);
    captured_output.clear();
    capture_output = 1;
    click_at(0, 0, 0);
    capture_output = 0;
    ASSERT_EQ(tangle_holder_count, 1) << captured_output;
    const int expected[4] = {0, 4, 6, 2}; // NE, NW, SW, SE
    for (int j = 0; j < 4; j++) EXPECT_EQ(tangle_holders[0].beads[j], expected[j]) << j;
    EXPECT_EQ(tangle_holders[0].reverse, 0);
    EXPECT_NEAR(tangle_holders[0].w.z, 1.0, 1e-12);

    struct Row {
        int modifiers;
        int beads[4];
        int reverse;
    } rows[] = {
        {GLUT_ACTIVE_SHIFT, {2, 6, 4, 0}, 1},                      // hand: reversed order, mirrored
        {GLUT_ACTIVE_SHIFT, {0, 4, 6, 2}, 0},                      // hand again restores
        {GLUT_ACTIVE_CTRL, {4, 6, 2, 0}, 0},                       // a quarter turn
        {GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL, {6, 4, 0, 2}, 0},   // flip in pairs
        {GLUT_ACTIVE_ALT, {6, 4, 0, 2}, 0},                        // other modifiers do nothing
    };
    for (const Row& r : rows) {
        set_modifier_override(r.modifiers);
        click_at(0, 0, 0);
        EXPECT_EQ(tangle_holder_count, 1);
        for (int j = 0; j < 4; j++) EXPECT_EQ(tangle_holders[0].beads[j], r.beads[j]) << r.modifiers << " " << j;
        EXPECT_EQ(tangle_holders[0].reverse, r.reverse) << r.modifiers;
    }
    set_modifier_override(-1);

    captured_output.clear();
    capture_output = 1;
    click_at(0, 0, 0, GLUT_RIGHT_BUTTON);
    capture_output = 0;
    EXPECT_NE(captured_output.find("tangle holder selection ended\n"), std::string::npos);
    pump();
    EXPECT_EQ(interaction_mode, 0);
    tangle_holder_count = 0;
}

}  // namespace
