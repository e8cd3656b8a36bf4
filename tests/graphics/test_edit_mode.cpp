// Edit mode driven through its GLUT callbacks in a real view window (skipped without a display):
// picking ties, the tools' releases, the length and move drags, constraints, joins, the unsafe
// refusal, added loops, the select callback and the tool keys.
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "tests/graphics/gl_display.h"
#include "tests/unit/knot_fixture.h"
#include "tests/unit/restore_globals.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/view_matrix.h"
#include "render/scene/draw_hooks.h"
#include "ui/camera/camera.h"
#include "core/clock.h"
#include "dna/worms.h"
#include "dynamics/relax.h"
#include "model/draw_mode.h"
#include "model/world.h"
#include "ui/modes/edit_mode.h"
#include "ui/modes/edit_overlay.h"
#include "ui/pages/edit_page.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_window.h"
#include "ui/windows/graphics_startup.h"
#include "ui/camera/trackball.h"
#include "ui/events/modifiers.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

using relax_test::build_test_knot;
using relax_test::chain;

namespace {

// The one display set-up of the graphics tests: GLUT may be initialised only once a process.
// The monitor window it opens last is made current: the tests' GL calls are the view's.
bool open_window_once() {
    if (!gl_test::display_ready()) return false;
    select_view_window();
    return window_table[VIEW_WINDOW].open != 0;
}

using gl_test::window_point;

class EditMode : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!command_exists("edit")) register_all_commands();
        if (!open_window_once()) GTEST_SKIP() << "no display";
        graphics_enabled = 1;
        saved_params = params;
        saved = true;
        set_default_parameters();
        gl_test::use_pick_camera();
        set_modifier_override(0);
        info_flags = 7;  // no handles unless a test asks for them
        prohibit_unsafe = 1;
        join_open_ends = 1;
        edit_tool = default_edit_tool = TOOL_MOVE;
        move_mode = 2;
        move_constraints = 1;
        select_callback[0] = 0;
        left_button_state = 1;
        set_edit_targets("bc");
        install_edit_callbacks(1);
        set_tool_hover_function();
        init_default_draw_hooks();  // start-up's screen functions
        set_draw_method("normal");
    }
    void TearDown() override {
        install_edit_callbacks(0);
        set_modifier_override(-1);
        // The pick camera's scale of 1 is not the view's own: the tests after these find the
        // parameters they had.
        if (saved) params = saved_params;
        matrices_stale = 1;
    }
    Parameters saved_params;
    bool saved = false;
    void press(const Vec3& p) {
        window_point(p, &px, &py);
        manipulate_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, px, py);
    }
    void move_to(int x, int y) {
        if (edit_motion_callback) edit_motion_callback(x, y);
    }
    void release(int x, int y) { manipulate_mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y); }
    void click(const Vec3& p) {
        press(p);
        release(px, py);
    }
    int px = 0, py = 0;
};

// A straight open chain along x, beads one apart.
std::vector<Vec3> straight(int n, double y = 0) {
    std::vector<Vec3> v;
    for (int i = 0; i < n; i++) v.push_back({i - (n - 1) / 2.0, y, 0});
    return v;
}

TEST_F(EditMode, PickingTiesAndPriorities) {
    build_test_knot({chain({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true)});
    int x, y;
    window_point({0, 0, 0}, &x, &y);
    select_something(x, y);
    EXPECT_EQ(hover_kind, HOVER_BEAD);
    EXPECT_EQ(hover_index, 0);
    // The midpoint of a cylinder is a cylinder; a bead near the pointer wins over a cylinder.
    window_point({1, 0, 0}, &x, &y);
    select_something(x, y);
    EXPECT_EQ(hover_kind, HOVER_CYLINDER);
    EXPECT_EQ(hover_index, 0);
    set_edit_targets("c");
    window_point({0, 0, 0}, &x, &y);
    select_something(x, y);
    EXPECT_EQ(hover_kind, HOVER_CYLINDER);  // beads skipped: one of the two cylinders at the corner
    set_edit_targets("bc");
    // Handles first: 40 pixels beside the first cylinder's midpoint, away from the window centre.
    info_flags = 15;
    const auto square = chain({{-1, -2, 0}, {1, -2, 0}, {1, 0, 0}, {-1, 0, 0}}, true);
    build_test_knot({square});
    Vec3 hw, hworld;
    component_handle_position(&hw, &hworld, 0);
    int hx = static_cast<int>(std::lround(hw.x)),
        hy = window_table[VIEW_WINDOW].height - static_cast<int>(std::lround(hw.y));
    window_point({0, -2, 0}, &x, &y);
    EXPECT_EQ(hx, x);
    EXPECT_NEAR(std::hypot(hx - x, hy - y), 40.0, 1.5);
    EXPECT_GT(hy, y);  // the first cylinder lies below the window centre: its handle further down
    select_something(hx, hy);
    EXPECT_EQ(hover_kind, HOVER_HANDLE);
    EXPECT_EQ(hover_index, 0);
    // A bead within the pick radius of a handle is not considered.
    build_test_knot({square, chain({hworld, {hworld.x + 3, hworld.y, hworld.z}}, false)});
    select_something(hx + 3, hy);
    EXPECT_EQ(hover_kind, HOVER_HANDLE);
    window_point({-1, 0, 0}, &x, &y);
    // Far from everything: nothing.
    select_something(x + 200, y + 200);
    EXPECT_EQ(hover_kind, HOVER_NONE);
    EXPECT_EQ(hover_index, -1);
}

TEST_F(EditMode, PickRayPointsToTheViewerThroughTheBead) {
    build_test_knot({chain({{0.5, 0.3, 0}, {-1, 1, 0}, {1, -1, 0}}, true)});
    int x, y;
    window_point({0.5, 0.3, 0}, &x, &y);
    Vec3 near_point, dir;
    mouse_pick_ray(x, y, &near_point, &dir);
    EXPECT_NEAR(vector_length(&dir), 1.0, 1e-9);
    EXPECT_GT(dir.z, 0.5);  // towards the viewer: the camera looks down -z
    EXPECT_EQ(closest_bead_to_line(near_point, dir), 0);
}

TEST_F(EditMode, LengthDoublesPer200PixelsAboutTheMidpoint) {
    build_test_knot({chain(straight(4), false)});
    edit_tool = TOOL_LENGTH;
    Vec3 mid = {0, 0, 0};  // the cylinder from bead 1 to bead 2
    struct Row {
        int dx;
        double factor;
    } rows[] = {{200, 2.0}, {-200, 0.5}, {400, 4.0}};
    for (const Row& r : rows) {
        build_test_knot({chain(straight(4), false)});
        prohibit_unsafe = 0;
        press(mid);
        ASSERT_EQ(press_kind, HOVER_CYLINDER);
        move_to(px + r.dx, py);
        EXPECT_NEAR(knot.bead_positions[2].x - knot.bead_positions[1].x, r.factor, 1e-9);
        EXPECT_NEAR(knot.bead_positions[2].x + knot.bead_positions[1].x, 0.0, 1e-9);
        release(px + r.dx, py);
    }
}

TEST_F(EditMode, DeleteSplitAndFlexActOnlyOnReleaseOverThePressedTarget) {
    build_test_knot({chain(straight(8), false)});  // more beads than the deletion minimum dbmin
    edit_tool = TOOL_DELETE;
    press(knot.bead_positions[3]);
    move_to(px + 300, py + 300);  // off the bead: nothing happens
    release(px + 300, py + 300);
    EXPECT_EQ(knot.bead_count, 8);
    click(knot.bead_positions[3]);
    EXPECT_EQ(knot.bead_count, 7);

    build_test_knot({chain(straight(4), false)});
    edit_tool = TOOL_SPLIT;
    click({0, 0, 0});
    EXPECT_EQ(knot.bead_count, 5);
    EXPECT_NEAR(knot.bead_positions[2].x, 0.0, 1e-9);

    build_test_knot({chain({{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}}, false)});
    edit_tool = TOOL_FLEX;
    click({0, 1, 0});
    EXPECT_NEAR(knot.bead_positions[1].y, -1.0, 1e-9);  // reflected through the neighbours' midpoint
}

TEST_F(EditMode, MoveRegionOfInfluenceAndConstraints) {
    // weights[i]: the share of the grabbed bead's move that bead i gets.
    struct Row {
        int roisize;
        double roidecay;
        int mode;
        int constraints;
        double weights[7];
    } rows[] = {
        {0, 0.7, 2, 1, {0, 0, 0, 1, 0, 0, 0}},
        {2, 0.5, 2, 1, {0, 0.25, 0.5, 1, 0.5, 0.25, 0}},
        {0, 0.7, 1, 1, {1, 1, 1, 1, 1, 1, 1}},
        {1, 1.0, 2, 2, {0, 0, 1, 1, 1, 0, 0}},    // x blocked
        {1, 1.0, 2, 32, {0, 0, 1, 1, 1, 0, 0}},   // xy blocked: nothing moves in the screen plane
    };
    for (const Row& r : rows) {
        build_test_knot({chain(straight(7), false)});
        params.roisize = r.roisize;
        params.roidecay = r.roidecay;
        move_mode = r.mode;
        move_constraints = r.constraints;
        prohibit_unsafe = 0;
        join_open_ends = 0;
        Vec3 start[7];
        for (int i = 0; i < 7; i++) start[i] = knot.bead_positions[i];
        press(start[3]);
        ASSERT_EQ(press_kind, HOVER_BEAD);
        move_to(px + 40, py - 30);
        Vec3 d;
        subtract_vectors(&d, &knot.bead_positions[3], &start[3]);
        if (r.constraints & 0xa2) EXPECT_EQ(d.x, 0.0);
        else EXPECT_GT(d.x, 0.1);
        if (r.constraints & 0x64) EXPECT_EQ(d.y, 0.0);
        else EXPECT_GT(d.y, 0.1);
        for (int i = 0; i < 7; i++) {
            EXPECT_NEAR(knot.bead_positions[i].x - start[i].x, d.x * r.weights[i], 1e-9) << "bead " << i;
            EXPECT_NEAR(knot.bead_positions[i].y - start[i].y, d.y * r.weights[i], 1e-9) << "bead " << i;
        }
        release(px, py);
    }
}

TEST_F(EditMode, MovedCylinderCarriesBothEndsAndTheRadiusConstraintKeepsTheSphere) {
    build_test_knot({chain(straight(4), false)});
    prohibit_unsafe = join_open_ends = 0;
    press({0, 0, 0});
    ASSERT_EQ(press_kind, HOVER_CYLINDER);
    move_to(px, py - 40);
    EXPECT_GT(knot.bead_positions[1].y, 0.1);
    EXPECT_NEAR(knot.bead_positions[1].y, knot.bead_positions[2].y, 1e-12);
    EXPECT_EQ(knot.bead_positions[0].y, 0.0);
    release(px, py - 40);

    build_test_knot({chain(straight(5), false)});
    move_constraints = 16;
    params.roisize = 1;
    params.roidecay = 1.0;
    double R = vector_length(&knot.bead_positions[4]);
    press(knot.bead_positions[4]);
    move_to(px - 10, py - 40);
    EXPECT_NEAR(vector_length(&knot.bead_positions[4]), R, 1e-9);
    EXPECT_GT(knot.bead_positions[3].y, 0.1);  // the neighbour moves freely
    release(px, py);
}

TEST_F(EditMode, UnsafeResultIsRestoredFromTheCopyTakenAtThePress) {
    // Two parallel strands; the middle bead of the first is dragged onto the second.
    build_test_knot({chain(straight(5, 0), false), chain(straight(5, 1), false)});
    join_open_ends = 0;
    params.roisize = 0;
    Vec3 before = knot.bead_positions[2];
    press(before);
    int tx, ty;
    window_point({0, 1.0, 0}, &tx, &ty);
    move_to(tx, ty);
    EXPECT_NEAR(knot.bead_positions[2].y, 1.0, 0.05);
    relax_test::run_and_capture("nop");
    release(tx, ty);
    EXPECT_EQ(knot.bead_positions[2].y, before.y);
    EXPECT_EQ(knot.bead_count, 10);
}

TEST_F(EditMode, EndsWithin48PixelsAreJoined) {
    // An open square whose ends lie apart: dragging one end onto the other closes it.
    build_test_knot({chain({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1.2, 0}}, false)});
    int ex, ey, fx, fy;
    window_point({0, 0, 0}, &ex, &ey);
    window_point({0, 1.2, 0}, &fx, &fy);
    ASSERT_GT(std::abs(ey - fy), 48);  // too far: no join proposed at the press
    press({0, 1.2, 0});
    EXPECT_EQ(join_pair[0], -1);
    move_to(ex, ey - 30);
    EXPECT_GE(join_pair[0], 0);
    release(ex, ey - 30);
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_NE(knot.component_table[0].closed, 0);
}

TEST_F(EditMode, AddedLoopIsARegularPolygonOffsetOutwards) {
    build_test_knot({chain({{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}}, true)});
    loop_beads = 8;
    loop_edge_length = 1.0;
    loop_offset = 0.5;
    loop_offset_mode = 2;
    Vec3 u, w, centre;
    double r;
    int n;
    get_add_loop_parameters(HOVER_BEAD, 1, &u, &w, &centre, &r, &n);
    EXPECT_EQ(n, 8);
    EXPECT_NEAR(r, 1.0 / (2 * std::sin(M_PI / 8)), 1e-12);
    EXPECT_NEAR(centre.y, 1.0 + 0.5 * r, 1e-12);  // outwards, away from the centre of curvature
    EXPECT_NEAR(dot_product(&u, &w), 0.0, 1e-12);
    EXPECT_NEAR(u.x, 0.0, 1e-12);  // the loop's plane is normal to the strand (along x)
    EXPECT_NEAR(w.x, 0.0, 1e-12);
    // A straight strand has no outward direction: no offset.
    build_test_knot({chain(straight(3), false)});
    get_add_loop_parameters(HOVER_BEAD, 1, &u, &w, &centre, &r, &n);
    EXPECT_NEAR(centre.y, 0.0, 1e-12);
    // The tool adds the loop as a new closed component at the release.
    ensure_knot_capacity(200, 10);
    build_test_knot({chain({{-3, 0, 0}, {0, 3, 0}, {3, 0, 0}, {0, -3, 0}}, true)});
    loop_offset = 0;
    edit_tool = TOOL_ADD_LOOP;
    click({0, 3, 0});
    ASSERT_EQ(knot.component_count, 2);
    EXPECT_EQ(knot.bead_count, 12);
}

TEST_F(EditMode, SelectCallbackPhases) {
    build_test_knot({chain(straight(4), false)});
    prohibit_unsafe = join_open_ends = 0;
    edit_tool = TOOL_FLEX;
    // "par0 =" followed by the phase: 0 after a press over a target, 1 after its release.
    std::strcpy(select_callback, "par0 =");
    params.par0 = 7;
    press(knot.bead_positions[0]);  // end bead: flex does nothing, the callback runs
    EXPECT_EQ(params.par0, 0.0);
    release(px, py);
    EXPECT_EQ(params.par0, 1.0);
    params.par0 = 7;
    click({0, 3, 0});  // no target: no callback
    EXPECT_EQ(params.par0, 7.0);
    std::strcpy(select_callback, "k =");  // three characters: never run
    params.k = 5;
    click(knot.bead_positions[0]);
    EXPECT_EQ(params.k, 5);
}

TEST_F(EditMode, ToolKeysHoldOnlyWhilePressedAndWaitForTheRelease) {
    build_test_knot({chain(straight(4), false)});
    viewport_keyboard_function('d', 1, 0, 0);
    EXPECT_EQ(edit_tool, TOOL_DELETE);
    viewport_keyboard_function('d', 0, 0, 0);
    EXPECT_EQ(edit_tool, TOOL_MOVE);
    viewport_keyboard_function('s', 1, 0, 0);
    press({0, 0, 0});
    viewport_keyboard_function('s', 0, 0, 0);
    EXPECT_EQ(edit_tool, TOOL_SPLIT);  // kept during the drag
    release(px, py);
    EXPECT_EQ(edit_tool, TOOL_MOVE);
    EXPECT_EQ(knot.bead_count, 5);
}

TEST_F(EditMode, SelectionKeysAndDelete) {
    build_test_knot({chain(straight(3, 0), false), chain(straight(3, 2), false)});
    viewport_keyboard_function(127, 1, 0, 0);  // nothing selected: nothing deleted
    EXPECT_EQ(knot.component_count, 2);
    viewport_keyboard_function(1, 1, 0, 0);  // Ctrl-A selects all
    viewport_keyboard_function(26, 1, 0, 0);  // Ctrl-Z toggles: none
    knot.component_table[1].attributes |= kComponentSelected;
    viewport_keyboard_function(127, 1, 0, 0);
    ASSERT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_positions[0].y, 0.0);
    viewport_keyboard_function(127, 0, 0, 0);
    set_modifier_override(GLUT_ACTIVE_SHIFT);  // SHIFT-DEL with none selected deletes all
    viewport_keyboard_function(127, 1, 0, 0);
    EXPECT_EQ(knot.component_count, 0);
}

TEST_F(EditMode, DragPressOutsideTheBeadsStartsNoDrag) {
    build_test_knot({chain(straight(4), false)});
    edit_tool = TOOL_DRAG;
    hovered_bead = -1;
    std::string out = relax_test::run_and_capture("nop");
    press(knot.bead_positions[1]);  // hovered_bead was not set by a passive motion
    EXPECT_EQ(dragged_bead, -1);
    release(px, py);
    manipulate_move(px, py);
    EXPECT_EQ(hovered_bead, 1);
    Vec3 before = knot.bead_positions[1];
    press(knot.bead_positions[1]);
    EXPECT_EQ(dragged_bead, 1);
    move_to(px + 30, py);
    EXPECT_GT(knot.bead_positions[knot.bead_capacity].x, before.x + 0.1);
    EXPECT_TRUE(equal_vectors(&knot.bead_positions[1], &before));  // only the target moves
    release(px + 30, py);
}

TEST_F(EditMode, WheelNeitherPicksNorStoresTheCopy) {
    build_test_knot({chain(straight(8), false)});
    save_knot_to_memory(".temp");  // an empty knot would remove the entry; keep a marker copy
    edit_tool = TOOL_DELETE;
    int x, y;
    window_point(knot.bead_positions[3], &x, &y);
    press_index = -7;
    manipulate_mouse(3, GLUT_DOWN, x, y);
    manipulate_mouse(3, GLUT_UP, x, y);
    EXPECT_EQ(press_index, -7);
    EXPECT_EQ(knot.bead_count, 8);
}

TEST_F(EditMode, EditAndMouseCommands) {
    // A knot just made has no bead under the pointer, whatever an earlier test hovered.
    build_test_knot({chain(straight(8), false)});
    EXPECT_EQ(relax_test::run_and_capture("edit prohibit 0 join 0"), "");
    EXPECT_EQ(prohibit_unsafe, 0);
    EXPECT_EQ(join_open_ends, 0);
    EXPECT_EQ(relax_test::run_and_capture("edit p 1 bogus 1 j 1"), " *** unknown option `bogus'\n");
    EXPECT_EQ(prohibit_unsafe, 1);
    EXPECT_EQ(join_open_ends, 0);
    EXPECT_EQ(relax_test::run_and_capture("edit join"), "");
    EXPECT_EQ(relax_test::run_and_capture("mouse bead"), "-1\n");
}


// ---- The overlay ----

// Hover the window point of p, draw one overlay and return what it wrote.
std::vector<std::string> overlay_at(const Vec3& p) {
    int x, y;
    window_point(p, &x, &y);
    manipulate_move(x, y);
    draw_selection_overlay();
    return overlay_texts;
}

bool has_text(const std::vector<std::string>& texts, const std::string& t) {
    for (const auto& s : texts)
        if (s == t) return true;
    return false;
}

double number_after(const std::vector<std::string>& texts, const std::string& prefix) {
    for (const auto& s : texts)
        if (s.compare(0, prefix.size(), prefix) == 0) return std::atof(s.c_str() + prefix.size());
    return -1;
}

TEST_F(EditMode, OverlayAnglesAtABentBeadAddUpTo180) {
    // Edges from the middle bead to (-1, 0, 0) and to (1, 1, 0): 135 degrees apart.
    build_test_knot({chain({{-1, 0, 0}, {0, 0, 0}, {1, 1, 0}}, false)});
    info_flags = 1 | 4 | 16 | 32;
    auto texts = overlay_at({0, 0, 0});
    double edge = number_after(texts, "edge angle = "), turning = number_after(texts, "turning angle = ");
    EXPECT_NEAR(edge, 135.0, 1e-3);
    EXPECT_NEAR(edge + turning, 180.0, 1e-3);
    EXPECT_TRUE(has_text(texts, "1: x = 0.000, y = 0.000, z = 0.000, r = 0.000"));
    EXPECT_TRUE(has_text(texts, "component #0"));
    EXPECT_TRUE(has_text(texts, "Click to move"));
    // At an open end there is no angle; without "help text" no caption.
    info_flags = 16 | 32;
    texts = overlay_at({-1, 0, 0});
    EXPECT_EQ(number_after(texts, "edge angle = "), -1);
    EXPECT_FALSE(has_text(texts, "Click to move"));
}

TEST_F(EditMode, OverlayShowsWhatEachToolWouldDo) {
    build_test_knot({chain({{-2, 0, 0}, {0, 0, 0}, {2, 1, 0}, {4, 0, 0}}, false)});
    info_flags = 1 | 2;
    const struct {
        int tool;
        Vec3 at;
        const char* caption;
    } cases[] = {
        {TOOL_MOVE, {-1, 0, 0}, "length = 2.000"},  // a cylinder's length line
        {TOOL_LENGTH, {-1, 0, 0}, "Click to change cylinder length"},
        {TOOL_DELETE, {0, 0, 0}, "Click to delete bead"},
        {TOOL_DELETE, {-1, 0, 0}, "Click to cut string"},
        {TOOL_SPLIT, {-1, 0, 0}, "Click to split cylinder"},
        {TOOL_ADD_LOOP, {0, 0, 0}, "Click to add loop."},
        {TOOL_ADD_LOOP, {-1, 0, 0}, "Click to add loop."},
        {TOOL_FLEX, {2, 1, 0}, "Click to flex bead"},
    };
    for (const auto& c : cases) {
        edit_tool = c.tool;
        set_tool_hover_function();
        EXPECT_TRUE(has_text(overlay_at(c.at), c.caption)) << c.caption;
    }
    // The flex target is the bead reflected through its neighbours' midpoint; end beads have none.
    edit_tool = TOOL_FLEX;
    set_tool_hover_function();
    EXPECT_TRUE(has_text(overlay_at({2, 1, 0}), "Flex to : 2.000000 -1.000000 0.000000"));
    EXPECT_TRUE(overlay_at({-2, 0, 0}).empty());
    // Split shows nothing on a bead; the drag tool marks the hovered bead for the mouse command.
    edit_tool = TOOL_SPLIT;
    set_tool_hover_function();
    EXPECT_TRUE(overlay_at({0, 0, 0}).empty());
    edit_tool = TOOL_DRAG;
    set_tool_hover_function();
    overlay_at({2, 1, 0});
    EXPECT_EQ(relax_test::run_and_capture("mouse bead"), "2\n");
}

TEST_F(EditMode, HelpCaptionsOnlyOnTheEditPageWithNothingHovered) {
    build_test_knot({chain({{-1, 0, 0}, {1, 0, 0}}, false)});
    info_flags = 1;
    const int saved_page = current_panel_page;
    current_panel_page = 128;
    auto texts = overlay_at({0, 3, 0});
    EXPECT_TRUE(has_text(texts, "Click on a bead or a cylinder to edit it"));
    EXPECT_TRUE(has_text(texts, "DEL deletes selected components, SHIFT-DEL keeps selected"));
    EXPECT_FALSE(has_text(overlay_at({1, 0, 0}), "Click on a bead or a cylinder to edit it"));
    current_panel_page = 1;
    EXPECT_TRUE(overlay_at({0, 3, 0}).empty());
    // Handle captions follow the component's selected flag.
    current_panel_page = 128;
    info_flags = 1 | 8;
    set_tool_hover_function();
    hover_kind = HOVER_HANDLE;
    hover_index = 0;
    draw_selection_overlay();
    EXPECT_TRUE(has_text(overlay_texts, "Click to select this component."));
    knot.component_table[0].attributes |= kComponentSelected;
    draw_selection_overlay();
    EXPECT_TRUE(has_text(overlay_texts, "Click to unselect this component."));
    current_panel_page = saved_page;
}

TEST_F(EditMode, UtilitySphereHandlesLieOutsideTheRimWithFeetOnTheSphere) {
    RestoreGlobals keep{utility_sphere_centre, utility_sphere_radius};
    utility_sphere_centre = {0.5, -0.5, 0};
    utility_sphere_radius = 2.0;
    Vec3 h[2], f[2];
    update_utility_sphere_handle_location(h, f);
    for (int k = 0; k < 2; k++) {
        Vec3 d;
        subtract_vectors(&d, &f[k], &utility_sphere_centre);
        EXPECT_NEAR(vector_length(&d), 2.0, 1e-9);
    }
    // Handle 1 beyond the rim on the screen's x side, handle 2 on its y side.
    EXPECT_GT(h[0].x, 2.5);
    EXPECT_NEAR(f[0].x, 2.5, 0.05);
    EXPECT_GT(h[1].y, 1.5);
    EXPECT_NEAR(f[1].y, 1.5, 0.05);
}

// A view squashed flat by a scale of 0 maps no window point back: the handles have no place and
// are not drawn, nothing is grabbed, rather than zeros putting them (or a bead) on the near plane.
TEST_F(EditMode, HandlesWithoutAWindowPointHaveNoPlace) {
    RestoreGlobals keep{params.vscale};
    build_test_knot({chain({{-1, -2, 0}, {1, -2, 0}, {1, 0, 0}, {-1, 0, 0}}, true)});
    Vec3 h[2], f[2], hw, hworld;
    EXPECT_TRUE(update_utility_sphere_handle_location(h, f));
    EXPECT_TRUE(component_handle_position(&hw, &hworld, 0));
    params.vscale = 0;
    matrices_stale = 1;
    EXPECT_FALSE(update_utility_sphere_handle_location(h, f));
    EXPECT_FALSE(component_handle_position(&hw, &hworld, 0));
}

TEST_F(EditMode, WithoutAPickRayNothingIsDraggedOrPushed) {
    RestoreGlobals keep{params.vscale, pick_ray_direction, relaxation_running, push_along_ray};
    build_test_knot({chain(straight(4), false)});
    int x, y;
    window_point(knot.bead_positions[1], &x, &y);
    Vec3 near_point = {7, 7, 7}, direction = {7, 7, 7};
    ASSERT_TRUE(mouse_pick_ray(x, y, &near_point, &direction));
    EXPECT_NEAR(vector_length(&direction), 1.0, 1e-9);
    edit_tool = TOOL_DRAG;
    manipulate_move(x, y);
    ASSERT_EQ(hovered_bead, 1);
    params.vscale = 0;
    matrices_stale = 1;
    const Vec3 kept_near = near_point, kept_direction = direction;
    EXPECT_FALSE(mouse_pick_ray(x, y, &near_point, &direction));
    EXPECT_TRUE(equal_vectors(&near_point, &kept_near));
    EXPECT_TRUE(equal_vectors(&direction, &kept_direction));
    pick_ray_direction = {0, 0, 1};
    press(knot.bead_positions[1]);
    EXPECT_EQ(dragged_bead, -1);
    const Vec3 unchanged = {0, 0, 1};
    EXPECT_TRUE(equal_vectors(&pick_ray_direction, &unchanged));
    release(px, py);
    // The push key goes along the ray: with none the drag tool stays.
    relaxation_running = 1;
    viewport_keyboard_function('q', 1, x, y);
    EXPECT_EQ(edit_tool, TOOL_DRAG);
    EXPECT_EQ(push_along_ray, 0);
}

// ---- The pivot tool ----

class PivotTool : public EditMode {
  protected:
    void SetUp() override {
        EditMode::SetUp();
        if (IsSkipped()) return;
        build_test_knot({chain(straight(40), false)});  // room for the embedded worm
        free_worms();
        worm_parameters = WormParameters();
        worm_parameters.theta = worm_parameters.phi = worm_parameters.tau = {20, 0};
        new_worm({0, 0, 0}, true, 4);
        embed_all_worms();
        ASSERT_EQ(knot.bead_count, 5);
        edit_tool = TOOL_PIVOT;
        set_tool_hover_function();
    }
    void TearDown() override {
        free_worms();
        EditMode::TearDown();
    }
    WormSegment& seg(int k) { return worm_list[0]->segments[k]; }
};

TEST_F(PivotTool, DragTurnsTheChosenAngleAndReleaseReembeds) {
    ASSERT_EQ(knot.bead_count, 5);
    const double theta0 = seg(1).theta;
    press(knot.bead_positions[1]);
    ASSERT_EQ(pivot_segment, &seg(1));
    move_to(px + 108, py);  // 108 pixels: one radian
    EXPECT_NEAR(seg(1).theta, floor_mod(theta0 + 1.0, 2 * M_PI), 1e-12);
    EXPECT_NEAR(seg(2).theta, theta0, 1e-12);  // without SHIFT only this segment
    Vec3 before = knot.bead_positions[4];
    release(px + 108, py);
    EXPECT_EQ(knot.bead_count, 5);
    Vec3 d;
    subtract_vectors(&d, &knot.bead_positions[4], &before);
    EXPECT_GT(vector_length(&d), 0.1);  // the knot was rebuilt from the turned worm
    // The segment's own length is kept.
    subtract_vectors(&d, &knot.bead_positions[2], &knot.bead_positions[1]);
    EXPECT_NEAR(vector_length(&d), seg(1).length, 1e-9);
    // The drag is one undo step.
    execute_command_line("undo");
    EXPECT_DOUBLE_EQ(knot.bead_positions[4].x, before.x);
    EXPECT_DOUBLE_EQ(knot.bead_positions[4].y, before.y);
}

TEST_F(PivotTool, ShiftTurnsEveryFollowingSegmentAndAQuickClickCyclesTheAngle) {
    pivot_angle_index = 1;  // phi
    set_modifier_override(GLUT_ACTIVE_SHIFT);
    const double phi0 = seg(0).phi;
    press(knot.bead_positions[1]);
    move_to(px - 54, py);
    const double want = floor_mod(seg(1).phi, 2 * M_PI);
    EXPECT_NEAR(want, floor_mod(phi0 - 0.5, 2 * M_PI), 1e-12);
    EXPECT_NEAR(seg(2).phi, want, 1e-12);
    EXPECT_NEAR(seg(3).phi, want, 1e-12);
    EXPECT_NEAR(seg(0).phi, phi0, 1e-12);  // earlier segments stay
    release(px - 54, py);
    set_modifier_override(0);
    // A click under 0.2 s within 9 pixels changes only which angle the next drag takes.
    const Vec3 before = knot.bead_positions[4];
    press(knot.bead_positions[2]);
    release(px + 5, py);
    EXPECT_EQ(pivot_angle_index, 2);
    EXPECT_DOUBLE_EQ(knot.bead_positions[4].x, before.x);
    press(knot.bead_positions[2]);
    release(px, py);
    EXPECT_EQ(pivot_angle_index, 0);
}

// A press takes the segment under the pointer, not one marked before: the worm that mark pointed
// into may have been freed since.
TEST_F(PivotTool, APressTakesTheSegmentUnderThePointerNotOneMarkedBefore) {
    const int angle = pivot_angle_index;
    pivot_segment = &seg(3);
    press(knot.bead_positions[1]);
    EXPECT_EQ(pivot_segment, &seg(1));
    release(px, py);  // a quick click: it cycles the angle, put back for the tests after
    pivot_angle_index = angle;
}

TEST_F(PivotTool, OverlayNamesTheAngleAndShowsTheSegmentInDegrees) {
    info_flags = 1;
    auto texts = overlay_at(knot.bead_positions[2]);
    EXPECT_TRUE(has_text(texts, "Click and drag to modify theta"));
    EXPECT_TRUE(has_text(texts, "2: theta = 20.000000, phi = 20.000000, tau = 20.000000"));
    free_worms();
    EXPECT_TRUE(overlay_at(knot.bead_positions[2]).empty());  // no worms: no pivot target
}

// ---- The Edit page ----

TEST_F(EditMode, EditPageEntryInstallsTheCallbacksAndLeavingRestoresTheMode) {
    // The entry turns beads and cylinders on: the tests after this one draw the knot as they found it.
    RestoreGlobals keep{knot_drawing_mode, interaction_mode, default_edit_tool};
    install_edit_callbacks(0);
    set_interaction_mode(0);
    default_edit_tool = TOOL_DRAG;  // left behind by the relaxation's drag
    knot_drawing_mode = 1;
    edit_start();
    EXPECT_EQ(interaction_mode, 3);
    EXPECT_EQ(edit_callbacks_on, 1);
    EXPECT_EQ(default_edit_tool, TOOL_MOVE);
    EXPECT_EQ(edit_tool, TOOL_MOVE);
    EXPECT_EQ(knot_drawing_mode & 18, 18);  // beads and cylinders
    // The page: every control once, the constraint groups among them.
    int radios = 0, sliders = 0;
    bool constraints = false;
    for (PanelObject* o = panel_object_list.first; o; o = o->next) {
        if (o->page_mask != 128) continue;
        if (o->type == PANEL_SLIDER) sliders++;
        if (o->type == PANEL_RADIO) {
            radios++;
            if (o->radio()->items.size() == 5 && o->radio()->items[4] == " r") constraints = true;
        }
    }
    EXPECT_EQ(sliders, 11);
    EXPECT_EQ(radios, 10);
    EXPECT_TRUE(constraints);
    edit_start();  // built once
    int again = 0;
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        again += o->page_mask == 128 && o->type == PANEL_SLIDER;
    EXPECT_EQ(again, 11);
    edit_finish();
    EXPECT_EQ(interaction_mode, 3);  // the mode before the second entry
    edit_finish();
    EXPECT_EQ(edit_callbacks_on, 0);
}

TEST_F(EditMode, EditPageCallbacks) {
    add_edit_panel_objects();
    int v = 128;
    captured_output.clear();
    capture_output = 1;
    edit_change_edit_mode(4, &v);
    capture_output = 0;
    EXPECT_EQ(v, 4);
    EXPECT_NE(captured_output.find("not implemented yet"), std::string::npos);
    v = 32;
    edit_change_edit_mode(4, &v);
    EXPECT_EQ(edit_tool, TOOL_FLEX);
    v = 1;
    move_comp_bead_callback(2, &v);
    EXPECT_EQ(roisize_slider->hidden, 1);
    EXPECT_EQ(roidecay_slider->hidden, 1);
    v = 2;
    move_comp_bead_callback(1, &v);
    EXPECT_EQ(roisize_slider->hidden, 0);
    loop_offset = 0.5;
    captured_output.clear();
    capture_output = 1;
    abso_frac_callback(1, &v);
    capture_output = 0;
    EXPECT_EQ(captured_output,
              "\n\n *** Centre of the added loop will be offset by 0.500 times the radius of the loop.\n");
    loop_offset = 0;
}

TEST_F(EditMode, NapWaitsOnTheProgramClockOnlyWithGraphics) {
    double t0 = elapsed_seconds();
    nap_seconds(0.05);
    EXPECT_GE(elapsed_seconds() - t0, 0.05);
    graphics_enabled = 0;
    t0 = elapsed_seconds();
    nap_seconds(5);
    EXPECT_LT(elapsed_seconds() - t0, 0.5);
    graphics_enabled = 1;
}


// The highlight fattens the tube only while it draws; the map pair reads the pair it is given.
TEST_F(EditMode, HighlightAndMapPairLeaveTheDrawingParametersAsTheyWere) {
    // The hooks the program installed (the select command's highlight, the map's pair) come back
    // after: the select tests read them.
    const EditOverlayHooks installed = edit_overlay_hooks;
    for (bool closed : {true, false}) {
        build_test_knot({chain({{-2, 0, 0}, {0, -1, 0}, {2, 0, 0}, {0, 2, 0}, {-1, 1, 0}}, closed)});
        const double cradius = params.cradius;
        static int mode = 1;
        edit_overlay_hooks.highlighted_component = [] { return 0; };
        edit_overlay_hooks.map_pair = [](int* i, int* j, int* m) {
            *i = 0, *j = 2, *m = mode;
            return true;
        };
        for (int m : {1, 2, 4, 8}) {
            mode = m;
            while (glGetError() != GL_NO_ERROR) {
            }
            draw_selection_overlay();
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "mode " << m;
        }
        edit_overlay_hooks = installed;
        EXPECT_DOUBLE_EQ(params.cradius, cradius);
        EXPECT_DOUBLE_EQ(knot.bead_positions[1].y, -1.0);
    }
}

}  // namespace
