// The zoo grid on the real view window: table knots drawn cell by cell from the idle callback, each
// cell's drawing inside its own rectangle with background margins, the pick of the knot under the
// pointer, clicks beside the cells, and the sizes it refuses. Skipped without a display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "gl_display.h"
#include "io/knot_tables.h"
#include "io/load_save.h"
#include "model/knot_arrays.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "ui/modes/modes.h"
#include "ui/windows/windows.h"
#include "ui/pages/zoo_grid.h"

namespace {

using gl_test::display_ready;

struct Capture {
    Capture() {
        captured_output.clear();
        capture_output = 1;
    }
    ~Capture() { capture_output = 0; }
};

// Runs the idle callback and the window events until the grid stops loading (30 s at most).
bool run_until_loaded() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (zoo_grid.loading) {
        if (std::chrono::steady_clock::now() > until) return false;
        glutMainLoopEvent();
        if (!run_idle_callback()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<double> bead_coordinates() {
    std::vector<double> out;
    for (int b = 0; b < knot.bead_count; b++)
        for (int k = 0; k < 3; k++) out.push_back(knot.bead_positions[b][k]);
    return out;
}

class ZooGridGL : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        static bool tables_on_path = false;
        if (!tables_on_path) {
            execute_command_line("path QXHOME tables");
            // Room for the table's knots and links, as start-up reserves it.
            if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
            if (knot.component_capacity < 100) allocate_components(1022, 1);
        }
        tables_on_path = true;
        set_interaction_mode(0);
        saved_border = params.zooborder;
        saved_labels = grid_view_show_labels;
        saved_scissor = grid_view_scissor;
        grid_view_show_labels = grid_view_scissor = 0;
        params.background = 0;
        params.Drawing = 1;
        // One ordinary frame first, as the running program has drawn before any button is pressed:
        // it leaves the camera's matrices that the cells draw under.
        execute_command_line("load 3_1");
        gl_test::pump();
        // The cells are drawn straight to the front buffer, which the test reads back.
        set_double_buffering(0);
        draw_view_window();
        gl_test::pump();
    }
    void TearDown() override {
        if (!display_ready()) return;
        set_interaction_mode(0);
        set_double_buffering(1);
        params.zooborder = saved_border;
        grid_view_show_labels = saved_labels;
        grid_view_scissor = saved_scissor;
        params.silent = 0;
    }
    double saved_border = 0.1;
    int saved_labels = 0, saved_scissor = 0;
};

TEST_F(ZooGridGL, EachCellDrawsInsideItsRectangleAndTheClickPicksItsTableKnot) {
    params.zooborder = 0.2;
    show_knot_table_zoo(1, 4, 0, 2);
    ASSERT_TRUE(zoo_grid.loading);
    EXPECT_EQ(interaction_mode, 8);
    ASSERT_TRUE(run_until_loaded());
    EXPECT_EQ(interaction_mode, 11);
    ASSERT_EQ(zoo_grid.cells, 16);
    for (int k = 0; k < 16; k++) EXPECT_EQ(zoo_grid_indices[k], 1 + k);

    const int W = zoo_grid.window_width, H = zoo_grid.window_height;
    std::vector<unsigned char> px(static_cast<size_t>(W) * H * 3);
    select_view_window();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    auto lit = [&](int x, int y) {
        const unsigned char* p = &px[(static_cast<size_t>(y) * W + x) * 3];
        return p[0] | p[1] | p[2];
    };
    std::vector<int> drawn(16, 0);
    int stray = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            if (!lit(x, y)) continue;
            int c = x / zoo_grid.cell_width, r = zoo_grid.rows - 1 - y / zoo_grid.cell_height;
            int cx = x - c * zoo_grid.cell_width, cy = y % zoo_grid.cell_height;
            bool inside = c < zoo_grid.cols && r >= 0 && cx >= zoo_grid.margin &&
                          cx < zoo_grid.margin + zoo_grid.inner_width && cy >= zoo_grid.margin &&
                          cy < zoo_grid.margin + zoo_grid.inner_height;
            if (inside) drawn[r * zoo_grid.cols + c]++;
            else stray++;
        }
    EXPECT_EQ(stray, 0) << "pixels drawn in the margins";
    for (int k = 0; k < 16; k++) EXPECT_GT(drawn[k], 50) << "cell " << k;

    // The pick: the cell in row 1, column 2 (from the top left) holds table entry 7.
    const int cell = 1 * zoo_grid.cols + 2;
    zoo_grid_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 2 * zoo_grid.cell_width + 3, 1 * zoo_grid.cell_height + 3);
    EXPECT_EQ(interaction_mode, 0);
    std::vector<double> picked = bead_coordinates();
    ASSERT_GT(knot.bead_count, 0);
    std::string name;
    ASSERT_TRUE(table_index_to_knot(zoo_grid_indices[cell], nullptr, nullptr, nullptr, &name));
    EXPECT_EQ(name, "6.2");
    load_knot_file(name.c_str(), "", 1);
    EXPECT_EQ(bead_coordinates(), picked);
    EXPECT_DOUBLE_EQ(params.vscale, zoo_grid.saved_vscale);
}

TEST_F(ZooGridGL, ClicksBesideTheDrawnCellsAreIgnored) {
    show_knot_table_zoo(1, 5, 0, 2);
    for (int k = 0; k < 3; k++) run_idle_callback();
    zoo_grid_stop_loading(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
    EXPECT_EQ(interaction_mode, 11);
    int beads = knot.bead_count;
    std::vector<double> before = bead_coordinates();
    // Cell 10 was never loaded; the strip right of the last column belongs to no cell.
    zoo_grid_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 2 * zoo_grid.cell_height + 1);
    EXPECT_EQ(interaction_mode, 11);
    EXPECT_EQ(zoo_grid_cell_at(zoo_grid.cols * zoo_grid.cell_width, 1), -1);
    EXPECT_EQ(zoo_grid_cell_at(1, zoo_grid.rows * zoo_grid.cell_height), -1);
    EXPECT_EQ(zoo_grid_cell_at(-1, 1), -1);
    EXPECT_EQ(knot.bead_count, beads);
    EXPECT_EQ(bead_coordinates(), before);
    zoo_grid_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 1, 1);  // cell 0 was loaded
    EXPECT_EQ(interaction_mode, 0);
}

TEST_F(ZooGridGL, RandomGridHasDistinctIndicesAndImpossibleSizesAreRefused) {
    show_knot_table_zoo(0, 0, 0, 0);
    ASSERT_TRUE(run_until_loaded());
    ASSERT_EQ(zoo_grid.cells, 25);
    std::set<int> seen(zoo_grid_indices, zoo_grid_indices + 25);
    EXPECT_EQ(seen.size(), 25u);
    EXPECT_GE(*seen.begin(), 1);
    EXPECT_LE(*seen.rbegin(), 383);
    zoo_grid_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 1, 1);

    struct Case {
        int mode, start, rows, cols, shape;
        const char* message;
    } cases[] = {
        {0, 1, 1, 5, 3, "!Number of rows and number of columns in zoo should be greater than 1."},
        {0, 1, 20, 20, 3, "!Zoo too large."},
        {1, 0, 13, 13, 3, "!Zoo too large."},
        {0, 0, 16, 24, 3, "!Zoo too large."},  // 384 cells, only 383 distinct random entries
    };
    for (const Case& c : cases) {
        Capture out;
        if (c.mode == 0) show_knot_table_zoo(c.start, c.rows, c.cols, c.shape);
        else show_construction_zoo(c.start, c.rows, c.cols, c.shape);
        EXPECT_NE(captured_output.find(c.message + 1), std::string::npos) << c.rows << "x" << c.cols;
        EXPECT_EQ(interaction_mode, 0);
        EXPECT_FALSE(zoo_grid.loading);
    }
}

TEST_F(ZooGridGL, TorusGridLabelsCellsAndStopsOnAClick) {
    grid_view_show_labels = 1;
    show_construction_zoo(1, 3, 0, 2);
    run_idle_callback();
    EXPECT_EQ(zoo_grid_caption[0], "K (1, 1)");
    zoo_grid_stop_loading(GLUT_LEFT_BUTTON, GLUT_UP, 5, 5);
    EXPECT_FALSE(zoo_grid.loading);
    EXPECT_EQ(params.silent, 0);
    zoo_grid_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 1, 1);
    EXPECT_EQ(interaction_mode, 0);
    EXPECT_TRUE(zoo_grid_caption[0].empty());
}

}  // namespace
