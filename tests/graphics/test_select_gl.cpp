// The select command in a real view window (skipped without a display): hover picking of a
// component, click commands that run only on a release over the pressed component, the highlight
// hook, and the colour chooser scene built from a small colour file.
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/register_all.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "render/colour/colour.h"
#include "tests/graphics/gl_display.h"
#include "tests/unit/knot_fixture.h"
#include "ui/camera/camera.h"
#include "ui/modes/edit_mode.h"
#include "ui/modes/edit_overlay.h"
#include "ui/modes/modes.h"
#include "ui/modes/select_command.h"
#include "ui/events/modifiers.h"
#include "ui/windows/windows.h"
#include "tests/scratch_folder.h"

using relax_test::build_test_knot;
using relax_test::chain;

namespace {

using gl_test::window_point;

class Select : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!command_exists("select")) register_all_commands();
        if (!gl_test::display_ready()) GTEST_SKIP() << "no display";
        graphics_enabled = 1;
        set_default_parameters();
        gl_test::use_pick_camera();
        set_modifier_override(0);
        info_flags = 7;  // no component handles: the strands themselves are picked
        // Two open strands, y = 0 and y = 2, each a single cylinder picked at its middle.
        build_test_knot({chain({{-1, 0, 0}, {1, 0, 0}}, false), chain({{-1, 2, 0}, {1, 2, 0}}, false)});
        execute_command_line("select init");
        edit_callbacks_before = edit_callbacks_on;
    }
    void TearDown() override {
        if (graphics_enabled) execute_command_line("select off");
        set_modifier_override(-1);
        // "select off" leaves the edit overlay as the bfacf preview set it, with the hovered bead
        // it highlights: the frames of later tests must not show them.
        edit_callbacks_on = edit_callbacks_before;
        hover_kind = HOVER_NONE;
        hover_index = -1;
    }
    int edit_callbacks_before = 0;
};

// par0 serves as the witness: 11 means the lower strand's command ran, 22 the upper's, and 0
// neither.
TEST_F(Select, HoverClickAndReleaseAway) {
    execute_command_line("select on");
    execute_command_line("select action 0 lower \"par0 = 11\"");
    execute_command_line("select action 1 upper \"par0 = 22\"");
    EXPECT_EQ(view_callbacks.passive, mouseMoveSelect);
    EXPECT_EQ(view_callbacks.mouse, mouseUpDownSelect);
    ASSERT_NE(edit_overlay_hooks.highlighted_component, nullptr);
    int x0, y0, x1, y1;
    window_point({0, 0, 0}, &x0, &y0);
    window_point({0, 2, 0}, &x1, &y1);
    mouseMoveSelect(x0, y0);
    EXPECT_EQ(selected_component, 0);
    EXPECT_EQ(edit_overlay_hooks.highlighted_component(), 0);
    EXPECT_STREQ(selection_action[0].hover_text, "lower");
    // A click on the strand runs its command.
    params.par0 = 0;
    mouseUpDownSelect(GLUT_LEFT_BUTTON, GLUT_DOWN, x0, y0);
    mouseUpDownSelect(GLUT_LEFT_BUTTON, GLUT_UP, x0, y0);
    EXPECT_EQ(params.par0, 11.0);
    // Pressed on one strand, released on the other: nothing runs.
    params.par0 = 0;
    // Hovers over the lower strand again, so the second press starts from the same selection as
    // the first.
    mouseMoveSelect(x0, y0);
    mouseUpDownSelect(GLUT_LEFT_BUTTON, GLUT_DOWN, x0, y0);
    mouseDragSelect(x1, y1);
    // Dragging onto the other strand clears the selection rather than picking that strand.
    EXPECT_EQ(selected_component, -1);
    mouseUpDownSelect(GLUT_LEFT_BUTTON, GLUT_UP, x1, y1);
    EXPECT_EQ(params.par0, 0.0);
    // Off the knot the pointer goes to the trackball and nothing is selected.
    mouseMoveSelect(5, 5);
    EXPECT_EQ(selected_component, -1);
    EXPECT_EQ(select_pass_to_view, 1);
    execute_command_line("select off");
    EXPECT_EQ(select_mode, 0);
    // The highlight hook can still be called after the command is off; it then reports -1, no
    // component.
    EXPECT_EQ(edit_overlay_hooks.highlighted_component(), -1);
}

TEST_F(Select, ActionTableFollowsCapacityAndInitFrees) {
    execute_command_line("select action 1 onlytext");
    ASSERT_NE(selection_action, nullptr);
    // The table is sized by the component capacity, not by the two components in use.
    EXPECT_EQ(selection_action_count, knot.component_capacity);
    EXPECT_STREQ(selection_action[1].hover_text, "onlytext");
    // With a text alone the command is an empty string, whereas a cleared entry holds null
    // pointers, as the check after init shows.
    EXPECT_STREQ(selection_action[1].command, "");
    execute_command_line("select init");
    EXPECT_EQ(selection_action[1].hover_text, nullptr);
    execute_command_line("select action 1 kept cmd");
    // A larger component table discards the actions at the next use.
    selection_action_count = knot.component_capacity - 1;
    // The stored count is now one short of the capacity, so this command finds a mismatch and sets
    // up a fresh table, losing the "kept" entry.
    execute_command_line("select on");
    EXPECT_EQ(selection_action_count, knot.component_capacity);
    EXPECT_EQ(selection_action[1].hover_text, nullptr);
}

TEST_F(Select, BfacfPreviewInstallsItsCallbacks) {
    execute_command_line("select bfacf");
    EXPECT_EQ(select_mode, 3);
    EXPECT_EQ(view_callbacks.passive, mouseMoveBFACF);
    EXPECT_EQ(view_callbacks.mouse, mouseUpDownBFACF);
    // Kept for an exact comparison at the end, since the click should not write to the position at
    // all.
    const double x = knot.bead_positions[0].x;
    int px, py;
    window_point(knot.bead_positions[0], &px, &py);
    mouseMoveBFACF(px, py);
    EXPECT_EQ(hover_kind, HOVER_BEAD);
    // Over a bead the pointer belongs to the preview and is not handed on to the view.
    EXPECT_EQ(select_pass_to_view, 0);
    mouseUpDownBFACF(GLUT_LEFT_BUTTON, GLUT_DOWN, px, py);
    mouseUpDownBFACF(GLUT_LEFT_BUTTON, GLUT_UP, px, py);
    EXPECT_EQ(knot.bead_positions[0].x, x);  // a preview never changes the knot
}

// Three colours, one repeated, and one whose name would end a composed command line.
TEST_F(Select, ColourChooserScene) {
    std::string dir_pattern = scratch_base() + "/qx_chooserXXXXXX";
    char* dir = &dir_pattern[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/few.txt";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("255 255 255 White\n0 0 0 black\n0 0 0 Night\n135 206 235 SkyBlue\n1 2 3 bad;echo\n", f);
    std::fclose(f);
    // The database is named within the resource folder, which another test may have set; its
    // names are kept after the folder is put back, so they are forgotten too (also after a failed
    // assertion).
    const gl_test::ResourceFolderKept put_back;
    // The chooser's colour blocks stay in the scene until removed: the views of later tests
    // must not show them.
    struct Blocks {
        ~Blocks() { execute_command_line("block init"); }
    } blocks_removed;
    resource_dir = dir;
    ASSERT_TRUE(setColoursDatabase("few.txt"));
    capture_output = 1;
    showColours();
    capture_output = 0;
    const std::string out = captured_output;
    captured_output.clear();
    ASSERT_EQ(knot.component_count, 3);
    const auto centre = [](int c) {
        Vec3 s = {0, 0, 0};
        int n = 0;
        for (int b = knot.component_table[c].first_bead;; b = knot.next_bead[b]) {
            s.x += knot.bead_positions[b].x, s.y += knot.bead_positions[b].y, s.z += knot.bead_positions[b].z;
            n++;
            if (b == knot.component_table[c].last_bead) break;
        }
        return Vec3{s.x / n, s.y / n, s.z / n};
    };
    const Vec3 w = centre(0), k = centre(1);
    EXPECT_NEAR(w.x, 10, 0.2);
    EXPECT_NEAR(w.z, 10, 0.2);
    EXPECT_NEAR(k.y, -10, 0.2);
    EXPECT_STREQ(selection_action[0].hover_text, "White 255 255 255");
    EXPECT_STREQ(selection_action[0].command, "~clickOnColour 255 255 255 White");
    EXPECT_STREQ(selection_action[2].command, "~clickOnColour 135 206 235 SkyBlue");
    EXPECT_EQ(selection_action[3].command, nullptr);
    EXPECT_NE(out.find("select action 2 \"SkyBlue 135 206 235\" \"~clickOnColour 135 206 235 SkyBlue\""),
              std::string::npos);
    EXPECT_NE(out.find("bad;echo"), std::string::npos);  // skipped with a message
    EXPECT_EQ(select_mode, 4);
    EXPECT_DOUBLE_EQ(params.sradius, 0.1);
    std::remove(file.c_str());
    rmdir(dir);
}

}  // namespace
