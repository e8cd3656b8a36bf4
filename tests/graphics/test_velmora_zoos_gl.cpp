// The Velmora zoos on the real view window: the knot zoo and a tangle zoo drawn cell by cell
// through the zoo grid, each cell a knot inside its rectangle, labels from the fraction tables,
// and a click that sets the tool's pair. Skipped without a display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/runtime.h"
#include "core/parameters.h"
#include "gl_display.h"
#include "model/knot_arrays.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "ui/modes/modes.h"
#include "ui/windows/windows.h"
#include "ui/pages/zoo_grid.h"
#include "velmora/conway_fractions.h"
#include "velmora/tangle_zoo.h"
#include "velmora/velmora_state.h"

namespace {

using gl_test::display_ready;

// Drives the loading by hand, since no main loop runs in a test: each pass handles window events
// and runs the idle callback once, and sleeps for 2 ms only if the callback reports nothing done.
// After 30 seconds it gives up and returns false.
bool run_until_loaded() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (zoo_grid.loading) {
        if (std::chrono::steady_clock::now() > until) return false;
        glutMainLoopEvent();
        if (!run_idle_callback()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Lit pixels inside each cell's inner rectangle of the front buffer.
std::vector<int> lit_per_cell() {
    const int W = zoo_grid.window_width, H = zoo_grid.window_height;
    std::vector<unsigned char> px(static_cast<size_t>(W) * H * 3);
    select_view_window();
    glReadBuffer(GL_FRONT);
    // Rows must be packed without padding to match the index computed below. Under the default
    // alignment of 4, a width of 601 would take 1804 bytes per row instead of 1803, shifting the
    // rows and overrunning the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    std::vector<int> drawn(static_cast<size_t>(zoo_grid.cells), 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const unsigned char* p = &px[(static_cast<size_t>(y) * W + x) * 3];
            if (!(p[0] | p[1] | p[2])) continue;
            // Pixel rows count from the bottom but grid rows from the top. With 5 rows of 96
            // pixels, y = 10 falls in row 4 and y = 470 in row 0.
            int c = x / zoo_grid.cell_width, r = zoo_grid.rows - 1 - y / zoo_grid.cell_height;
            int cx = x - c * zoo_grid.cell_width, cy = y % zoo_grid.cell_height;
            // Pixels left over when the window does not divide evenly give a column past the last
            // or a negative row. They are dropped here together with the margins, which also keeps
            // the index in range.
            if (c < zoo_grid.cols && r >= 0 && cx >= zoo_grid.margin && cx < zoo_grid.margin + zoo_grid.inner_width &&
                cy >= zoo_grid.margin && cy < zoo_grid.margin + zoo_grid.inner_height)
                drawn[static_cast<size_t>(r * zoo_grid.cols + c)]++;
        }
    return drawn;
}

class VelmoraZoosGL : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        if (knot.bead_capacity < 20000) allocate_beads(20000, 1);
        if (knot.component_capacity < 100) allocate_components(1022, 1);
        execute_command_line("path QXHOME tables");
        execute_command_line("path QXHOME basic");
        // The whole state is copied so that TearDown can put it back. After a skip the copy was
        // never made, which is one reason TearDown returns early without a display.
        saved = velmora_state;
        velmora_state.legacy = 0;
        set_interaction_mode(0);
        // Labels off and a black background leave the knots as what lights pixels inside the
        // cells, which the counting depends on.
        grid_view_show_labels = 0;
        params.background = 0;
        params.Drawing = 1;
        // The panel's "prev" and "next" buttons stand in here as always present.
        VelmoraZooHooks hooks;
        hooks.show_zoo = show_tangle_tool_zoo;
        hooks.distance_buttons_exist = [] { return true; };
        install_velmora_zoo_hooks(hooks);
        execute_command_line("load 3_1");
        gl_test::pump();
        // With single buffering the drawing lands in the front buffer, the one lit_per_cell reads.
        set_double_buffering(0);
        draw_view_window();
        gl_test::pump();
    }
    void TearDown() override {
        if (!display_ready()) return;
        set_interaction_mode(0);
        set_double_buffering(1);
        params.silent = 0;
        velmora_state = saved;
        VelmoraZooHooks hooks;
        hooks.show_zoo = show_tangle_tool_zoo;
        install_velmora_zoo_hooks(hooks);
    }
    VelmoraState saved;
};

TEST_F(VelmoraZoosGL, KnotZooDrawsTableKnotsAndAClickSetsAB) {
    velmora_state.zoo_page_start[0] = 0;
    // The output is captured during the load so that it can explain a failure if loading does not
    // start.
    captured_output.clear();
    capture_output = 1;
    velmora_load_zoo(0);
    capture_output = 0;
    ASSERT_TRUE(zoo_grid.loading) << captured_output;
    ASSERT_TRUE(run_until_loaded());
    EXPECT_EQ(interaction_mode, 11);
    ASSERT_EQ(zoo_grid.cells, 25);
    std::vector<int> drawn = lit_per_cell();
    for (int k = 0; k < 25; k++) EXPECT_GT(drawn[static_cast<size_t>(k)], 50) << "cell " << k;
    // Row 0, column 2: cell 3, the table's third entry *3_1 3/2.
    const ConwayFraction& e = velmora_state.conway_tables[0].entries[2];
    // Only the release is sent, 3 pixels inside the cell's upper left corner. Mouse y counts from
    // the top, so 3 is in row 0.
    zoo_grid_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 2 * zoo_grid.cell_width + 3, 3);
    EXPECT_EQ(interaction_mode, 0);
    EXPECT_EQ(velmora_state.A, e.p);
    EXPECT_EQ(velmora_state.B, e.q);
    // The number in the label counts from zero, so the third cell reads 2.
    EXPECT_EQ(zoo_cell_label(), "2: " + e.display_name + "   " + std::to_string(e.p) + "/" + std::to_string(e.q) + "\n");
    EXPECT_DOUBLE_EQ(params.cyl_rad, velmora_state.tube_radius);
}

TEST_F(VelmoraZoosGL, TangleZooShowsTheEnumerationsPageAndAClickSetsF1G1) {
    create_fraction_lists();
    // Starts the page at index 25 instead of 0, so a zoo that ignored the index would show other
    // fractions. The lists are created before this pointer is used.
    velmora_state.tangle_zoo_1->index = 25;
    velmora_load_zoo(2);
    ASSERT_TRUE(run_until_loaded());
    ASSERT_EQ(zoo_grid.cells, 25);
    std::vector<int> drawn = lit_per_cell();
    for (int k = 0; k < 25; k++) EXPECT_GT(drawn[static_cast<size_t>(k)], 20) << "cell " << k;
    bool ok = false;
    auto page = tzoo_fraction_list(25, 25, ok);
    // Column 1 of row 1 in a grid five wide is 1 * 5 + 1 = 6, so the pair must equal entry 6 of
    // the page requested separately above.
    zoo_grid_mouse(GLUT_LEFT_BUTTON, GLUT_UP, zoo_grid.cell_width + 3, zoo_grid.cell_height + 3);  // cell 6
    EXPECT_EQ(velmora_state.f1, page[6].first);
    EXPECT_EQ(velmora_state.g1, page[6].second);
}

}  // namespace
