// Sketch mode driven with in-process strokes in a real view window (skipped without a display):
// the spacing rule, crossings alternating under and over, the capacity refusal,
// "Delete last" reopening a component and the finish dropping a short last component.
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "tests/graphics/gl_display.h"
#include "ui/camera/camera.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel_objects.h"
#include "ui/modes/sketch_mode.h"
#include "ui/pages/tool_pages.h"
#include "ui/camera/trackball.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

namespace {

using gl_test::window_point;

class Sketch : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!command_exists("sketch")) register_all_commands();
        if (!gl_test::display_ready()) GTEST_SKIP() << "no display";
        graphics_enabled = 1;
        saved_params = params;
        saved_drawing_mode = knot_drawing_mode;
        saved = true;
        set_default_parameters();
        execute_command_line("delete all");
        ensure_knot_capacity(2000, 50);
        set_interaction_mode(0);
        knot_drawing_mode = 18;
        execute_command_line("sketch");
        ASSERT_EQ(interaction_mode, 2);
        params.vscale = 1.0;
        set_look_at(0, 0, 8, 0, 0, 0, 0, 1, 0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 1.0, 28.0);
        glMatrixMode(GL_MODELVIEW);
        matrices_stale = 1;
        capture_output = 1;
    }
    void TearDown() override {
        capture_output = 0;
        captured_output.clear();
        if (graphics_enabled && interaction_mode == 2) leave_sketch_mode();
        capture_output = 0;
        captured_output.clear();
        // Beads and cylinders, a scale of 1 and the sketch camera are these tests' own: the tests
        // after them find the drawing, the parameters and the camera they had.
        if (!saved) return;
        knot_drawing_mode = saved_drawing_mode;
        params = saved_params;
        reset_ortho_persp();
        set_look_at(0, nullptr, nullptr);
        matrices_stale = 1;
    }
    Parameters saved_params;
    int saved_drawing_mode = 0;
    bool saved = false;
    // Lays a bead under the window point of the world point (x, y, 0).
    int at(int pen, double x, double y) {
        int wx, wy;
        window_point({x, y, 0}, &wx, &wy);
        return sketching_new_bead(pen, wx, wy);
    }
    // A stroke through the points, a bead every quarter unit.
    int stroke(int pen, const std::vector<Vec3>& pts) {
        pen = at(pen, pts[0].x, pts[0].y);
        for (size_t i = 1; i < pts.size(); i++)
            for (int k = 1; k <= 4; k++) {
                const double t = k / 4.0;
                pen = at(pen, pts[i - 1].x + t * (pts[i].x - pts[i - 1].x), pts[i - 1].y + t * (pts[i].y - pts[i - 1].y));
            }
        return pen;
    }
};

TEST_F(Sketch, PointsCloserThanTheSpacingRuleAreIgnored) {
    int x, y;
    window_point({0, 0, 0}, &x, &y);
    sketching_new_bead(0, x, y);
    sketching_new_bead(0, x + 5, y + 5);  // 7.1 pixels
    EXPECT_EQ(knot.bead_count, 1);
    sketching_new_bead(0, x + 11, y);
    EXPECT_EQ(knot.bead_count, 2);
    EXPECT_NEAR(knot.bead_positions[0].z, -params.alpha, 1e-9);  // left button: under
}

// A figure eight: the stroke crosses itself twice; the first crossing goes under the strand, the
// pen flips, and the second goes over.
TEST_F(Sketch, CrossingsAlternateUnderAndOver) {
    const double gap = 1.1 * params.close;
    int pen = stroke(0, {{-2, 0.1, 0}, {2, 0.1, 0}, {2, 2, 0}, {1.1, 2, 0}, {1.1, -2, 0}});
    EXPECT_EQ(pen, 1);
    double lowest = 0;
    for (int b = 0; b < knot.bead_count; b++) lowest = std::fmin(lowest, knot.bead_positions[b].z);
    EXPECT_LE(lowest, -params.alpha - gap + 0.01);
    const int before = knot.bead_count;
    pen = stroke(pen, {{1.1, -2, 0}, {1.1, -3, 0}, {-0.9, -3, 0}, {-0.9, 1, 0}});
    EXPECT_EQ(pen, 0) << captured_output;
    double highest = 0;
    for (int b = before; b < knot.bead_count; b++) highest = std::fmax(highest, knot.bead_positions[b].z);
    EXPECT_GE(highest, params.alpha - 0.01);
    EXPECT_EQ(knot.component_count, 1);
}

// Two strands drawn over (depth +alpha) at x = 0 and x = 0.5, then a stroke under them along
// y = 0 whose consecutive segments cross both: the first crossing passes under at -alpha and
// flips the pen; the second finds the previous segment crossing too, so a step bead rises above
// the previous bead to 1.1 close over the strands, and the last bead joins it at that depth.
TEST_F(Sketch, ASecondCrossingInARowGetsAStepBead) {
    const double gap = 1.1 * params.close;
    stroke(1, {{0, -1, 0}, {0, 1, 0}});
    make_link_component_while_sketching(0);
    stroke(1, {{0.5, -1, 0}, {0.5, 1, 0}});
    make_link_component_while_sketching(0);
    ASSERT_EQ(knot.component_count, 2);
    int pen = at(0, -1, 0);
    pen = at(pen, -0.625, 0);
    pen = at(pen, -0.25, 0);
    EXPECT_EQ(pen, 0);
    pen = at(pen, 0.25, 0);  // crosses x = 0
    EXPECT_EQ(pen, 1);
    const int prev = knot.bead_count - 1;
    EXPECT_NEAR(knot.bead_positions[prev].z, -params.alpha, 0.001);
    EXPECT_NEAR(knot.bead_positions[prev - 1].z, -params.alpha, 0.001);
    pen = at(pen, 0.75, 0);  // crosses x = 0.5 right after
    ASSERT_EQ(knot.bead_count, prev + 3) << captured_output;
    EXPECT_EQ(pen, 0);
    const Vec3& p = knot.bead_positions[prev];
    const Vec3& step = knot.bead_positions[prev + 1];
    const Vec3& last = knot.bead_positions[prev + 2];
    EXPECT_NEAR(p.z, -params.alpha, 0.001);  // the previous segment stays where it crossed
    EXPECT_NEAR(step.x, p.x, 0.001);
    EXPECT_NEAR(step.y, p.y, 0.001);
    EXPECT_NEAR(step.z, params.alpha + gap, 0.001);
    EXPECT_NEAR(last.z, params.alpha + gap, 0.001);
    EXPECT_NEAR(last.x, 0.75 * (8 - last.z) / 8, 0.02);  // on the pick ray, nearer the eye at z = 8
    const ComponentRecord& rec = knot.component_table[2];
    EXPECT_EQ(rec.last_bead, prev + 2);
    EXPECT_EQ(knot.next_bead[prev + 1], prev + 2);
    EXPECT_EQ(knot.prev_bead[prev + 2], prev + 1);
    EXPECT_EQ(sketch_component_beads, 6);
}

// The same stroke with the strands 0.2 apart: the step bead's rise beside the previous bead passes
// within close (0.1) of the first strand, so both new beads are taken back and the pen stays.
TEST_F(Sketch, AStepBeadTooNearAStrandIsTakenBack) {
    stroke(1, {{0, -1, 0}, {0, 1, 0}});
    make_link_component_while_sketching(0);
    stroke(1, {{0.2, -1, 0}, {0.2, 1, 0}});
    make_link_component_while_sketching(0);
    int pen = at(0, -1, 0);
    pen = at(pen, -0.6, 0);
    pen = at(pen, -0.25, 0);
    pen = at(pen, 0.1, 0);  // crosses x = 0
    ASSERT_EQ(pen, 1);
    const int n = knot.bead_count;
    pen = at(pen, 0.45, 0);  // crosses x = 0.2 right after
    EXPECT_EQ(pen, 1);
    EXPECT_EQ(knot.bead_count, n) << captured_output;
    EXPECT_EQ(knot.component_table[2].last_bead, n - 1);
    EXPECT_EQ(sketch_component_beads, 4);
}

PanelSlider* sketch_slider(const char* label) {
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->type == PANEL_SLIDER && !std::strcmp(o->slider()->label, label)) return o->slider();
    return nullptr;
}

// The Sketch page's " threshold" and " alpha" sliders move the stroke spacing and the depth of
// the two drawing levels, across their whole ranges.
TEST_F(Sketch, PageSlidersMoveTheSpacingAndTheDepth) {
    build_sketch_page();
    PanelSlider* threshold = sketch_slider(" threshold");
    PanelSlider* alpha = sketch_slider(" alpha");
    ASSERT_NE(threshold, nullptr);
    ASSERT_NE(alpha, nullptr);
    const int spacing = sketch_point_spacing;
    slider_value_from_fraction(threshold, 1);
    EXPECT_EQ(sketch_point_spacing, 80);
    slider_value_from_fraction(threshold, 0);
    EXPECT_EQ(sketch_point_spacing, 4);
    slider_value_from_fraction(alpha, 1);
    EXPECT_NEAR(params.alpha, 2.0, 1e-9);
    slider_value_from_fraction(alpha, 0);
    EXPECT_NEAR(params.alpha, 0.3, 1e-9);
    int x, y;
    window_point({0, 0, 0}, &x, &y);
    sketching_new_bead(0, x, y);
    EXPECT_NEAR(knot.bead_positions[0].z, -0.3, 1e-9);  // the new depth reaches the pen
    sketch_point_spacing = spacing;
}

TEST_F(Sketch, RefusesBeadsPastTheCapacity) {
    stroke(0, {{-2, 0, 0}, {-1, 0, 0}});
    const int n = knot.bead_count;
    const int saved = knot.bead_capacity;
    knot.bead_capacity = n + 1;  // one free slot only: the drag target's slot must stay free
    at(0, 1, 1);
    EXPECT_EQ(knot.bead_count, n);
    EXPECT_NE(captured_output.find("too many beads"), std::string::npos);
    knot.bead_capacity = saved;
}

TEST_F(Sketch, DeleteLastReopensAClosedComponent) {
    stroke(0, {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
    const int n = knot.bead_count;
    make_link_component_while_sketching(1);
    ASSERT_EQ(knot.component_table[0].closed, 1);
    EXPECT_EQ(sketch_component_beads, 0);
    undo_last_bead_drawn();
    EXPECT_EQ(knot.bead_count, n - 1);
    EXPECT_EQ(knot.component_table[0].closed, 0);
    EXPECT_EQ(knot.component_table[0].last_bead, n - 2);
    EXPECT_EQ(knot.next_bead[n - 2], 0);
    EXPECT_EQ(sketch_component_beads, n - 1);
}

TEST_F(Sketch, FinishDropsAThreeBeadLastComponent) {
    stroke(0, {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
    make_link_component_while_sketching(1);
    const int n = knot.bead_count;
    at(1, 3, 3);
    at(1, 3.3, 3);
    at(1, 3.6, 3);
    EXPECT_EQ(knot.component_count, 2);
    leave_sketch_mode();
    EXPECT_EQ(knot.component_count, 1);
    EXPECT_EQ(knot.bead_count, n);
    EXPECT_NE(captured_output.find("last component deleted due to lack of beads"), std::string::npos);
    EXPECT_EQ(interaction_mode, 0);
}

TEST_F(Sketch, ArrowKeysAddBeadsOneUnitApart) {
    sketch_special_function(102, 0, 0);  // right: a first bead at the origin, then (1, 0, 0)
    sketch_special_function(101, 0, 0);  // up
    ASSERT_EQ(knot.bead_count, 3);
    EXPECT_DOUBLE_EQ(knot.bead_positions[2].x, 1);
    EXPECT_DOUBLE_EQ(knot.bead_positions[2].y, 1);
}

}  // namespace
