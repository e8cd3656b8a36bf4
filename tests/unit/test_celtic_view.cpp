// The Celtic view without a window: the orthographic box, the map between window pixels and design
// points that picking and the click sub-command share, edge and cell picking, and Escape's exit.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <string>

#include "celtic/celtic_callbacks.h"
#include "celtic/celtic_command.h"
#include "celtic/celtic_grid.h"
#include "celtic/celtic_interaction.h"
#include "celtic/celtic_paths.h"
#include "celtic/celtic_services.h"
#include "celtic/celtic_view.h"
#include "celtic/celtic_view_settings.h"
#include "core/command.h"
#include "core/parameters.h"
#include "output_capture.h"

void register_exit_commands();

namespace {

struct CelticViewTest : ::testing::Test {
    void SetUp() override {
        set_default_parameters();
        celtic_view = CelticViewSettings();
        celtic_interaction = CelticInteraction();
        celtic_reset_defaults();
        celtic_settings.auto_complete = 0;
        celtic_reshape_function(800, 400);  // no GL context: the calls do nothing, the size is kept
    }
    // A grid left behind would follow every later knot file as its CELT section.
    void TearDown() override {
        discard_paths();
        install_celtic_cells(nullptr, 0);
        celtic_reset_defaults();
    }
};

TEST_F(CelticViewTest, BoxHalfWidthsFollowTheAspectRatio) {
    struct Case {
        int w, h;
        double x, y;
    } const cases[] = {{800, 400, 20, 10}, {400, 800, 10, 20}, {600, 600, 10, 10}, {300, 0, 3000, 10}};
    for (const Case& c : cases) {
        double half[3];
        celtic_view_box(c.w, c.h, half);
        EXPECT_DOUBLE_EQ(half[0], c.x) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(half[1], c.y) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(half[2], 10);
    }
}

// Window (x, y from the bottom) = ((X vscale + trx) / half + 1) w / 2, and the same in y.
TEST_F(CelticViewTest, WindowAndDesignPointsMapBothWays) {
    params.vscale = 1;
    Vec3 centre = celtic_design_to_window(0, 0);
    EXPECT_DOUBLE_EQ(centre.x, 400);
    EXPECT_DOUBLE_EQ(centre.y, 200);
    Vec3 right = celtic_design_to_window(20, 10);
    EXPECT_DOUBLE_EQ(right.x, 800);
    EXPECT_DOUBLE_EQ(right.y, 400);
    params.vscale = 2.5;
    params.trx = 3;
    params.try_ = -2;
    Vec3 w = celtic_design_to_window(1.25, -0.5);
    EXPECT_DOUBLE_EQ(w.x, ((1.25 * 2.5 + 3) / 20 + 1) * 400);
    Vec3 back = celtic_window_to_design(w.x, w.y);
    EXPECT_NEAR(back.x, 1.25, 1e-12);
    EXPECT_NEAR(back.y, -0.5, 1e-12);
}

// A 2 x 1 grid: cells x -2..0 and 0..2, y -1..1; picking width 0.4.
TEST_F(CelticViewTest, PickingFollowsTheShownGridsAndTheHeldKeys) {
    ASSERT_EQ(create_grid(2, 1, kTagRect, 3, 0, 0), 1);
    auto hover_at = [](double X, double Y) {
        Vec3 at = celtic_design_to_window(X, Y);
        celtic_passive_motion_function(static_cast<int>(at.x), static_cast<int>(400 - at.y));
    };
    struct Case {
        int show;
        double X, Y;
        int cell, primary, secondary;  // cell -1: nothing picked
    } const cases[] = {
        {3, 0, 0.5, 0, 1, 0},     // the shared primary edge, found first in cell 0
        {2, 0, 0.5, -1, 0, 0},    // the same point with the primary grid hidden
        {2, -0.5, 0, 0, 0, 1},    // cell 0's spoke
        {1, -0.5, 0, -1, 0, 0},   // the spoke with the secondary grid hidden
        {3, 1.5, 0, 1, 0, 1},     // cell 1's spoke to the border
        {3, 5, 5, -1, 0, 0},      // outside the grid
    };
    for (const Case& c : cases) {
        celtic_view.show_flags = c.show;
        hover_at(c.X, c.Y);
        const int picked = celtic_grid.hovered_cell ? celtic_grid.hovered_cell->index : -1;
        EXPECT_EQ(picked, c.cell) << c.X << "," << c.Y << " show " << c.show;
        EXPECT_EQ(celtic_grid.primary_hover, c.primary) << c.X << "," << c.Y;
        EXPECT_EQ(celtic_grid.secondary_hover, c.secondary) << c.X << "," << c.Y;
    }
    // Held i: whole cells, with the picked cell's data printed once per cell.
    CaptureOutput out;
    celtic_keyboard_function('i', 0, 0);
    hover_at(1.2, 0.3);
    hover_at(1.1, 0.2);
    ASSERT_NE(celtic_grid.hovered_cell, nullptr);
    EXPECT_EQ(celtic_grid.hovered_cell->index, 1);
    EXPECT_EQ(out.take(), "index: 1 mark:0 0 0 0  pbreak 0 0 0 0\n");
    celtic_mouse_function(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    EXPECT_EQ(celtic_cells[1].active, 0);
    celtic_keyboard_up_function('i', 0, 0);
    EXPECT_EQ(celtic_interaction.select_cells_mode, 0);
    EXPECT_EQ(celtic_interaction.debug_hover, 0);
}

TEST_F(CelticViewTest, ReleasingEscapeEndsTheProgram) {
    register_exit_commands();
    EXPECT_EXIT(celtic_keyboard_up_function(27, 0, 0), ::testing::ExitedWithCode(0), "");
}

}  // namespace
