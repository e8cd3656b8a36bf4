// The lattice engine under a display: its panel pages and the "over critical value" label, running
// from the idle loop and stopping, and the value plot drawn in the view's overlay pass.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>

#include "graphics_support.h"
#include "lattice/bfacf_moves.h"
#include "lattice/clk_command.h"
#include "lattice/clk_value_plot.h"
#include "model/draw_mode.h"
#include "render/scene/frame.h"
#include "render/scene/gl_state.h"
#include "tests/unit/output_capture.h"
#include "ui/pages/clk_panel.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel.h"
#include "ui/panel/panel_objects.h"
#include "ui/panel/panel_window.h"

namespace {

using graphics_test::display_ready;
using graphics_test::pump;

// Follows next through panel_object_list, not the visible chain, so the result does not depend on
// which page is open. The first button whose label matches the whole text wins; nullptr means
// there is none, which the caller must check before reading hidden.
PanelObject* find_label(const char* text) {
    for (PanelObject* o = panel_object_list.first; o; o = o->next)
        if (o->type == PANEL_BUTTON && o->button()->label == text) return o;
    return nullptr;
}

// Follows next_visible instead, so the answer changes with the open page: call it after
// clk_panel_page_button, not before.
bool visible(const char* text) {
    for (PanelObject* o = visible_panel_objects.first; o; o = o->next_visible)
        if (o->type == PANEL_BUTTON && o->button()->label == text) return true;
    return false;
}

// A new walk shows the knot as cylinders and beads (drawing mode 18): the tests after these find
// the drawing mode they had.
struct DrawingModeKept {
    // Read when the object is built, so the object must be declared before the command that starts
    // a walk; declared later it would keep 18.
    int mode = knot_drawing_mode;
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~DrawingModeKept() { knot_drawing_mode = mode; }
};

// Each test calls this first and skips on false. The capture lasts until the return, so text
// printed while the objects are added stays out of the test output.
bool lattice_panel_ready() {
    if (!display_ready()) return false;
    gl_test::open_panel_once();
    CaptureOutput quiet;
    add_clk_panel_objects();
    return true;
}

}  // namespace

TEST(LatticePanelGl, PagesAndCriticalValueLabel) {
    if (!lattice_panel_ready()) GTEST_SKIP() << "no display";
    PanelObject* label = find_label("over critical value");
    ASSERT_NE(label, nullptr);
    const struct {
        int sub;
        const char* shown;
        const char* hidden;
    } pages[] = {{1, "Cubic Lattice Knots Basic", "Cubic Lattice Knots Fancy"},
                 {2, "Cubic Lattice Knots Fancy", "Cubic Lattice Knots Demos"},
                 {8, "Cubic Lattice Knots Load", "Cubic Lattice Knots Basic"}};
    for (const auto& p : pages) {
        clk_panel_page_button(p.sub);
        EXPECT_TRUE(visible(p.shown)) << p.sub;
        EXPECT_FALSE(visible(p.hidden)) << p.sub;
        EXPECT_TRUE(visible("CLK Basic")) << "page buttons are on every page";
    }
    double saved = clk_z;
    // The values go shown, hidden, hidden, shown, so the label has to change in both directions.
    const struct {
        double z;
        int hidden;
    } zs[] = {{0.25, 0}, {0.2134, 1}, {0.1, 1}, {0.3, 0}};
    for (const auto& c : zs) {
        clk_z = c.z;
        // Assigning clk_z alone is not enough: this call brings the label and the probabilities in
        // line with it. For z = 0.25, clk_p_plus2 becomes 0.0625 / 1.1875, about 0.0526.
        clk_z_changed();
        EXPECT_EQ(label->hidden, c.hidden) << c.z;
        EXPECT_NEAR(clk_p_plus2, c.z * c.z / (1 + 3 * c.z * c.z), 1e-12) << "probabilities follow z";
    }
    clk_z = saved;
    clk_z_changed();
}

TEST(LatticePanelGl, RunsFromTheIdleLoopAndStops) {
    if (!lattice_panel_ready()) GTEST_SKIP() << "no display";
    const DrawingModeKept mode;
    CaptureOutput out;
    execute_command_line("bfacf news NESW");
    ASSERT_NE(clk_engine, nullptr);
    execute_command_line("bfacf run 50");
    EXPECT_EQ(clk_settings.running, 1);
    EXPECT_EQ(clk_settings.step_size, 50);
    EXPECT_STREQ(current_idle_command(), "bfacf step 0");
    // The idle command passes 0, yet each call makes step_size attempts: 4 calls of 50 give the
    // 200 checked next.
    for (int i = 0; i < 4; i++) run_idle_callback();
    EXPECT_EQ(clk_engine->attempted, 200);
    clk_panel_button(3);  // the run/stop button with its state cleared: stop
    clk_settings.running = 0;
    clk_panel_button(3);
    EXPECT_STREQ(current_idle_command(), "");
    EXPECT_EQ(clk_settings.running, 0);
    execute_command_line("bfacf init");
    out.take();
}

TEST(LatticePanelGl, ValuePlotDrawnInTheOverlay) {
    if (!lattice_panel_ready()) GTEST_SKIP() << "no display";
    const DrawingModeKept mode;
    CaptureOutput out;
    execute_command_line("bfacf news NESW");
    clk_settings.plot_quantity = 2;
    select_clk_plot_quantity();
    std::string said = out.take();
    EXPECT_NE(said.find("currently plotting length\n"), std::string::npos) << said;
    EXPECT_NE(said.find("using `plot numvalues"), std::string::npos) << "the first choice sizes the chart from the window";
    ASSERT_EQ(value_plot().on, 1);
    // The plot gets one value for each command, not for each attempt: five commands of 10 attempts
    // write 5 values.
    for (int i = 0; i < 5; i++) execute_command_line("bfacf step 10");
    EXPECT_EQ(value_plot().write_count, 5);
    // Copied while the plot is on, so that the check after "plot off" samples the same place.
    const double origin_x = value_plot().origin[0], origin_y = value_plot().origin[1];
    // Returns three 0xff bytes when the axis is found, otherwise a text of red values around it.
    // That text never equals the three bytes, so one lambda serves both the EQ and the NE check.
    auto axis_pixel = [&]() {
        pump();
        set_double_buffering(0);
        draw_view_window();
        int w, h;
        std::vector<unsigned char> rgb = graphics_test::read_view_pixels(&w, &h);
        // Switched back only after the pixels are in rgb, and ahead of both returns, so neither
        // leaves buffering off.
        set_double_buffering(1);
        // A line on a pixel border may light the column on either side.
        for (int dx = -1; dx <= 0; dx++) {
            // With origin_x = 40 this tries column 39, then 40, 150 rows from the origin.
            std::string p(reinterpret_cast<const char*>(graphics_test::pixel_at(
                              rgb, w, static_cast<int>(origin_x) + dx, static_cast<int>(origin_y) + 150)),
                          3);
            if (p == std::string("\xff\xff\xff", 3)) return p;
        }
        std::string seen;
        for (int dx = -3; dx <= 3; dx++)
            seen += std::to_string(graphics_test::pixel_at(rgb, w, static_cast<int>(origin_x) + dx,
                                                           static_cast<int>(origin_y) + 150)[0]) + " ";
        return seen;
    };
    EXPECT_EQ(axis_pixel(), std::string("\xff\xff\xff", 3)) << "the white axis of the chart";
    execute_command_line("plot off");
    EXPECT_NE(axis_pixel(), std::string("\xff\xff\xff", 3));
    clk_settings.plot_quantity = 1;
    execute_command_line("bfacf init");
    out.take();
}
