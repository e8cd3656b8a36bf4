// The obstacle sub-commands through the command line: site colours from colour specifications (an
// unknown one changes nothing), the wall action run once, and the init that forgets it.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/parameters.h"
#include "lattice/clk_command.h"

namespace {
// Tests in one process share the command table, so registration is skipped once "bfacf" is known.
void ensure_commands() {
    if (!command_exists("bfacf")) register_all_commands();
}
}  // namespace

TEST(LatticeObstacleCommands, SiteColoursTakeColourSpecifications) {
    ensure_commands();
    params.silent = 1;
    // Sets the defaults the first row relies on: its occupied colour, {1.0, 0.8, 0.6}, is the one
    // init leaves.
    execute_command_line("bfacf init");
    struct Case {
        const char* line;
        double empty[3], occupied[3];
    } cases[] = {
        {"bfacf colour empty rgb:1/0/0", {1, 0, 0}, {1.0, 0.8, 0.6}},
        {"bfacf color occ rgb:0/0/1", {1, 0, 0}, {0, 0, 1}},
        {"bfacf colour occupied nosuchcolour", {1, 0, 0}, {0, 0, 1}},
        {"bfacf colour sideways rgb:0/1/0", {1, 0, 0}, {0, 0, 1}},
    };
    // The rows build on each other, with no init between them. The last two, an unknown colour and
    // an unknown site kind, must therefore still show the red and blue set by the first two.
    for (const Case& c : cases) {
        execute_command_line(c.line);
        for (int k = 0; k < 3; k++) {
            EXPECT_DOUBLE_EQ(clk_settings.empty_colour[k], c.empty[k]) << c.line;
            EXPECT_DOUBLE_EQ(clk_settings.occupied_colour[k], c.occupied[k]) << c.line;
        }
    }
    execute_command_line("bfacf init");
    // Blue was 1 after the rows, so 0.6 shows that init restored it.
    EXPECT_DOUBLE_EQ(clk_settings.occupied_colour[2], 0.6);
    params.silent = 0;
}

TEST(LatticeObstacleCommands, WallActionIsForgottenByInit) {
    ensure_commands();
    params.silent = 1;
    execute_command_line("bfacf wall action \"bfacf jitter 0.5\"");
    // The quotes keep the words together as one argument and are not stored.
    EXPECT_EQ(clk_settings.wall_action, "bfacf jitter 0.5");
    execute_command_line("bfacf init");
    EXPECT_TRUE(clk_settings.wall_action.empty());
    EXPECT_EQ(clk_settings.wall_position, 16008);
    params.silent = 0;
}
