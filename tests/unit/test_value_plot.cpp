// The value plot's ring buffer and its command: the chart always holds the latest values, oldest
// first, as absolute values; sizes outside 40..10000 come from the view window's width.
#include <gtest/gtest.h>

#include <cmath>

#include "app/register_all.h"
#include "core/command.h"
#include "core/runtime.h"
#include "lattice/clk_command.h"
#include "lattice/clk_value_plot.h"
#include "lattice/lattice_services.h"
#include "output_capture.h"

namespace {

// The two saved members are initialised when the fixture is constructed, before SetUp runs, so
// they hold the values from outside the test and TearDown can put them back.
struct PlotFixture : ::testing::Test {
    int saved_graphics = graphics_enabled;
    int (*saved_width)() = clk_hooks.view_width;
    void SetUp() override {
        if (!command_exists("plot")) register_all_commands();
        graphics_enabled = 1;
        // A fixed width of 640 makes the fallback size predictable: 610 with the plot origin at x
        // = 25, and 605 once x is 30.
        clk_hooks.view_width = [] { return 640; };
    }
    void TearDown() override {
        graphics_enabled = saved_graphics;
        clk_hooks.view_width = saved_width;
    }
};

}  // namespace

TEST_F(PlotFixture, NumvaluesSizesTheBufferFromTheWindowOutsideItsRange) {
    const struct {
        const char* line;
        int size;
        const char* printed;
    } cases[] = {
        {"plot numvalues 40", 40, "plotting 40 values\n"},
        {"plot numvalues 10000", 10000, "plotting 10000 values\n"},
        {"plot numvalues 39", 610, "using `plot numvalues 610'\nplotting 610 values\n"},
        {"plot numvalues 10001", 610, "using `plot numvalues 610'\nplotting 610 values\n"},
        {"plot numvalues", 610, "plotting 610 values\n"},
    };
    // Both ends of the range are accepted as given, while 39 and 10001 are replaced and announced
    // by an extra "using" line. With no number the same 610 is taken without that line.
    for (const auto& c : cases) {
        EXPECT_EQ(run_captured(c.line), c.printed) << c.line;
        EXPECT_EQ(value_plot().size, c.size) << c.line;
    }
    EXPECT_EQ(run_captured("plot origin 30 40"), "plot origin is set to (30.000000, 40.000000)\n");
    // An explicit 0 counts as out of range, not as a missing number, so the "using" line appears.
    // Moving the origin 5 to the right takes 5 off the size.
    EXPECT_EQ(run_captured("plot numvalues 0"), "using `plot numvalues 605'\nplotting 605 values\n");
    EXPECT_EQ(run_captured("plot origin 25 25"), "plot origin is set to (25.000000, 25.000000)\n");
    EXPECT_EQ(run_captured("plot scale 2"), "plot scale is set to 2.000000\n");
    EXPECT_EQ(run_captured("plot scale 1"), "plot scale is set to 1.000000\n");
    EXPECT_EQ(run_captured("plot wobble"), " *** unknown option `wobble'\n");
    // Two toggles bring the plot back to off, which also shows that it was off before the first
    // one.
    run_captured("plot toggle");
    EXPECT_EQ(value_plot().on, 1);
    run_captured("plot toggle");
    EXPECT_EQ(value_plot().on, 0);
}

TEST_F(PlotFixture, RingBufferKeepsTheLatestValuesOldestFirst) {
    run_captured("plot numvalues 40");
    // Odd numbers go in negative. After 43 pushes into 40 places the values 1, 2 and 3 are
    // overwritten, so index 0 reads 4 and index 39 reads 43.
    for (int i = 1; i <= 43; i++) plot_add_value(i % 2 ? -i : i);
    EXPECT_EQ(value_plot().write_count, 43);
    EXPECT_EQ(value_plot_at(0), 4.0) << "after size + 3 pushes the chart starts with the fourth value";
    EXPECT_EQ(value_plot_at(39), 43.0) << "negative values are drawn as their absolute values";
    for (int i = 0; i < 40; i++) EXPECT_EQ(value_plot_at(i), i + 4.0);
    // A stopped or undefined measure adds no point.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) plot_add_value(bad);
    EXPECT_EQ(value_plot().write_count, 43);
    EXPECT_EQ(value_plot_at(39), 43.0);
    // Switched on first, so that the 0 expected after the reset shows the reset itself turning the
    // plot off.
    run_captured("plot on");
    reset_value_plot();
    EXPECT_EQ(value_plot().on, 0);
    EXPECT_EQ(value_plot().write_count, 0);
    EXPECT_EQ(value_plot().size, 40) << "the reset keeps the buffer";
}

TEST_F(PlotFixture, TheStepPushesTheChosenQuantity) {
    CaptureOutput out;
    run_captured("plot numvalues 40");
    execute_command_line("bfacf news NNEESSWW");
    clk_settings.plot_quantity = 2;
    int before = value_plot().write_count;
    execute_command_line("bfacf step");
    EXPECT_EQ(value_plot().write_count, before + 1);
    // Index 0 is the oldest value, so it equals the edge count just pushed only because that value
    // is the first in the buffer.
    EXPECT_EQ(value_plot_at(0), static_cast<double>(clk_engine->edge_count));
    clk_settings.plot_quantity = 1;
    execute_command_line("bfacf step");
    EXPECT_EQ(value_plot().write_count, before + 1) << "nothing is plotted for quantity 1";
    execute_command_line("bfacf init");
    out.take();
}
