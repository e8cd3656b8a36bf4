// Edit mode driven through its GLUT callbacks in a real view window (skipped without a display):
// picking ties, the tools' releases, the length and move drags, constraints, joins, the unsafe
// refusal, added loops, the select callback and the tool keys.
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/runtime.h"
#include "tests/unit/knot_fixture.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"
#include "model/view_matrix.h"
#include "ui/camera.h"
#include "ui/edit_mode.h"
#include "ui/graphics_init.h"
#include "ui/trackball.h"
#include "ui/ui_services.h"
#include "ui/windows.h"

using relax_test::build_test_knot;
using relax_test::chain;

namespace {

bool open_window_once() {
    static int state = 0;  // 0 not tried, 1 open, 2 no display
    if (state == 0) {
        state = 2;
        if (std::getenv("DISPLAY")) {
            static char name[] = "qx_unit";
            static char* argv[] = {name, nullptr};
            int argc = 1;
            glutInit(&argc, argv);
            glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB | GLUT_DEPTH);
            graphics_enabled = 1;
            open_view_window();
            init_graphics();
            state = window_table[VIEW_WINDOW].open ? 1 : 2;
        }
    }
    return state == 1;
}

// GLUT window coordinates (y from the top) of a world point.
void window_point(const Vec3& world, int* x, int* y) {
    matrices_stale = 1;
    update_projection_matrices();
    Vec3 w;
    world_to_screen(&w, &world);
    *x = static_cast<int>(std::lround(w.x));
    *y = window_table[VIEW_WINDOW].height - static_cast<int>(std::lround(w.y));
}

class EditMode : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!command_exists("edit")) register_all_commands();
        if (!open_window_once()) GTEST_SKIP() << "no display";
        graphics_enabled = 1;
        set_default_parameters();
        params.vscale = 1.0;
        set_view_matrix(&kIdentityMatrix4);
        view_window_reshape(window_table[VIEW_WINDOW].width, window_table[VIEW_WINDOW].height);
        set_perspective(1, params.fov, params.v_dist - 7, params.v_dist + 20, 0, nullptr, nullptr, nullptr);
        set_look_at(0, 0, 8, 0, 0, 0, 0, 1, 0);
        // Outside the main loop the projection is only applied at the next frame: load it here.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 1.0, 28.0);
        glMatrixMode(GL_MODELVIEW);
        matrices_stale = 1;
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
    }
    void TearDown() override {
        install_edit_callbacks(0);
        set_modifier_override(-1);
    }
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
    int hx = static_cast<int>(std::lround(hw.x)), hy = window_table[VIEW_WINDOW].height - static_cast<int>(std::lround(hw.y));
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
    EXPECT_EQ(relax_test::run_and_capture("edit prohibit 0 join 0"), "");
    EXPECT_EQ(prohibit_unsafe, 0);
    EXPECT_EQ(join_open_ends, 0);
    EXPECT_EQ(relax_test::run_and_capture("edit p 1 bogus 1 j 1"), " *** unknown option `bogus'\n");
    EXPECT_EQ(prohibit_unsafe, 1);
    EXPECT_EQ(join_open_ends, 0);
    EXPECT_EQ(relax_test::run_and_capture("edit join"), "");
    EXPECT_EQ(relax_test::run_and_capture("mouse bead"), "-1\n");
}

}  // namespace
