// The window commands on the real windows (Xvfb in CI): the GL switches, scissor and viewport they
// set, the screen list from XRandR, the window-size stack and the console font table.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/screen_size.h"
#include "tests/scratch_folder.h"
#include "ui/events/interrupt_file.h"
#include "ui/windows/console.h"
#include "ui/windows/window_commands.h"
#include "ui/windows/windows.h"
#include "gl_display.h"

namespace {

using gl_test::display_ready;
using gl_test::pump;

// Empties the buffer before the command runs, so the returned string holds the output of this one
// line and nothing from an earlier call. Capture is off again on return.
std::string run_captured(const char* line) {
    capture_output = 1;
    captured_output.clear();
    execute_command_line(line);
    capture_output = 0;
    return captured_output;
}

TEST(WindowCommandsGL, EnableAndDisableSwitchTheViewsGLState) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    // The view's switches as found go back at the end: the tests after this one draw lit.
    struct KeepCaps {
        const GLenum caps[5] = {GL_BLEND, GL_NORMALIZE, GL_DITHER, GL_LIGHTING, GL_LIGHT0};
        GLboolean on[5];
        KeepCaps() {
            select_view_window();
            for (int i = 0; i < 5; i++) on[i] = glIsEnabled(caps[i]);
        }
        ~KeepCaps() {
            select_view_window();
            for (int i = 0; i < 5; i++) on[i] ? glEnable(caps[i]) : glDisable(caps[i]);
        }
    } keep_caps;
    struct {
        const char* line;
        GLenum cap;
        GLboolean on;
    } cases[] = {
        {"enable blend", GL_BLEND, GL_TRUE},      {"disable b", GL_BLEND, GL_FALSE},
        {"enable n", GL_NORMALIZE, GL_TRUE},      {"disable normalize", GL_NORMALIZE, GL_FALSE},
        {"disable dithering", GL_DITHER, GL_FALSE}, {"enable d 0", GL_DITHER, GL_TRUE},
        {"disable lighting", GL_LIGHTING, GL_FALSE},
    };
    for (const auto& c : cases) {
        execute_command_line(c.line);
        select_view_window();
        EXPECT_EQ(glIsEnabled(c.cap), c.on) << c.line;
    }
    glDisable(GL_LIGHT0);
    execute_command_line("enable light");
    select_view_window();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));  // enabling lighting turns the first light on
    execute_command_line("disable light");
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));  // disabling leaves the light alone
    // Refused: nothing changes and the message says why.
    struct {
        const char* line;
        const char* message;
    } refused[] = {
        {"enable", " *** Needs an argument.\n"},          {"enable blend 12", " *** Bad value for parameter.\n"},
        {"enable blend 5", " *** Window not opened.\n"},  {"enable blend 2", " *** only supported for View Window\n"},
        {"enable fog", " *** Unknown option `fog'\n"},
    };
    for (const auto& r : refused) EXPECT_EQ(run_captured(r.line), r.message) << r.line;
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST(WindowCommandsGL, ScissorAndViewportRectangles) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    execute_command_line("resize view 400 300");
    pump();
    record_window_geometry();
    ASSERT_EQ(window_table[VIEW_WINDOW].width, 400);
    ASSERT_EQ(window_table[VIEW_WINDOW].height, 300);
    struct {
        const char* line;
        GLenum what;
        int box[4];
    } cases[] = {
        {"scissor 10 20", GL_SCISSOR_BOX, {10, 20, 380, 260}},        // centred, margins 10 and 20
        {"scissor 10 20 100", GL_SCISSOR_BOX, {10, 20, 100, 260}},
        {"scissor 10 20 0 0", GL_SCISSOR_BOX, {10, 20, 390, 280}},    // 0 reaches the far edge
        {"scissor 10 2147483647", GL_SCISSOR_BOX, {10, 1 << 24, 380, 0}}, // far off the window, no wrap
        {"vport 100 50 10 20", GL_VIEWPORT, {10, 20, 100, 50}},
        {"vport 0 0 10 20", GL_VIEWPORT, {10, 20, 390, 280}},
        {"vport reset", GL_VIEWPORT, {0, 0, 400, 300}},
        {"vport tile 5", GL_VIEWPORT, {100, 75, 100, 75}},            // 4 per side: row 1, column 1
        {"vport tile 5 2", GL_VIEWPORT, {200, 0, 200, 150}},          // 2 per side: row 0, column 1
        {"vport tile 3 0", GL_VIEWPORT, {200, 150, 200, 150}},        // 0 keeps the last 2
        {"vport map 2 1", GL_VIEWPORT, {200, 150, 200, 150}},         // the mapping alone moves nothing
        {"vport tile 3", GL_VIEWPORT, {300, 75, 100, 75}},            // 2 x 3 + 1 = 7: row 1, column 3
        {"vport stile 0", GL_SCISSOR_BOX, {100, 0, 100, 75}},         // 2 x 0 + 1 = 1
        // The largest tile count: 2 N + 1 is row 1, column n - 1, its place found without wrapping.
        {"vport tile 2147483646 2147483647", GL_VIEWPORT, {399, 0, 1, 300}},
        {"vport reset", GL_VIEWPORT, {0, 0, 400, 300}},
    };
    for (const auto& c : cases) {
        execute_command_line(c.line);
        select_view_window();
        GLint box[4];
        glGetIntegerv(c.what, box);
        EXPECT_EQ(box[0], c.box[0]) << c.line;
        EXPECT_EQ(box[1], c.box[1]) << c.line;
        EXPECT_EQ(box[2], c.box[2]) << c.line;
        EXPECT_EQ(box[3], c.box[3]) << c.line;
    }
    // The rest of the window from a place far left of and below it, without wrapping (GL then
    // holds the rectangle to its own bounds).
    execute_command_line("vport 0 0 -2147483648 -2147483648");
    EXPECT_EQ(window_table[VIEW_WINDOW].viewport_width, 400 + (1 << 24));
    EXPECT_EQ(window_table[VIEW_WINDOW].viewport_height, 300 + (1 << 24));
    execute_command_line("vport reset");
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    execute_command_line("scissor");
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(run_captured("vport 1 2 3"), " *** Needs more parameters.\n");
    EXPECT_EQ(run_captured("vport tile 1 -2"), " *** Bad value for number of tiles.\n");
    execute_command_line("resize view 826 826");
    pump();
}

// A tiled picture of more tiles than an int holds is announced with its true count, and a stop
// that came before its first tile ends it there.
TEST(WindowCommandsGL, ImtileCountsTilesPastTheIntRangeAndStops) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    ScratchFolder folder("imtile-count");
    ASSERT_FALSE(folder.path().empty());
    const std::string tiles = folder / "many.ppm";
    execute_command_line("imtile maxdimen 100000");
    install_interrupt_signals();
    std::raise(SIGUSR2);
    const std::string out = run_captured(("imtile " + tiles + " 50000 50000 1 1").c_str());
    EXPECT_NE(out.find("with 2500000000 tiles (50000x50000) of size 1x1"), std::string::npos) << out;
    EXPECT_NE(out.find("imtile aborted!"), std::string::npos) << out;
    // Stopped before any tile, the view keeps its viewport (it was set to none, a blank view).
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], window_table[VIEW_WINDOW].viewport_width);
    EXPECT_EQ(viewport[3], window_table[VIEW_WINDOW].viewport_height);
    execute_command_line("imtile maxdimen 10000");
}

TEST(WindowCommandsGL, TheScreenListIsTheDisplaysMonitors) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    getScreenInfo();
    ASSERT_GE(screen_count, 1);
    const ScreenInfo& s = screen_table.at(0);
    EXPECT_EQ(s.width, glutGet(GLUT_SCREEN_WIDTH));  // Xvfb: one monitor, the whole screen
    EXPECT_EQ(s.height, glutGet(GLUT_SCREEN_HEIGHT));
    // Cross-multiplied to compare the ratio exactly in integers: for 1920 by 1080 and 16:9, 16 x
    // 1080 and 9 x 1920 are both 17280.
    EXPECT_EQ(s.aspect_width * s.height, s.aspect_height * s.width);
    EXPECT_EQ(screen_width(0), glutGet(GLUT_SCREEN_WIDTH));
    EXPECT_EQ(run_captured("screen -n"), std::to_string(screen_count) + "\n");
    EXPECT_EQ(run_captured("screen 99"), " *** no screen 99 found!\n");
    // Moving to the last screen puts the view 4 pixels from its left edge and keeps the offsets.
    record_window_geometry();
    // Taken before the move, so that the same difference can be demanded afterwards: both windows
    // must shift by the same amount.
    const int command_offset_x = window_table[COMMAND_WINDOW].x - window_table[VIEW_WINDOW].x;
    const ScreenInfo last = screen_table.at(screen_count - 1);  // the command rebuilds the table
    execute_command_line("screen last");
    EXPECT_EQ(glutGetWindow(), window_table[VIEW_WINDOW].id);  // the view is current again
    pump();
    record_window_geometry();
    EXPECT_EQ(window_table[VIEW_WINDOW].x, last.x + 4);
    EXPECT_EQ(window_table[COMMAND_WINDOW].x - window_table[VIEW_WINDOW].x, command_offset_x);
}

TEST(WindowCommandsGL, WindowStackRestoresPushedSizes) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    // This holds only while no push is outstanding. The test pops both sizes it pushes, so it
    // leaves the stack empty too.
    EXPECT_EQ(run_captured("window pop"), " *** nothing to pop\n");
    execute_command_line("resize view 500 400");
    pump();
    execute_command_line("window push");
    // One number makes a square, so the second size pushed is 300 by 300.
    execute_command_line("resize view 300");
    pump();
    execute_command_line("window push");
    // With a ratio the number is the height: 240 x 4 / 3 gives the width of 320 checked below.
    execute_command_line("resize 4:3 240");
    pump();
    record_window_geometry();
    EXPECT_EQ(window_table[VIEW_WINDOW].width, 320);
    EXPECT_EQ(window_table[VIEW_WINDOW].height, 240);
    // The last size pushed comes back first. The current 320 by 240 was never pushed, so it does
    // not return.
    const int sizes[2][2] = {{300, 300}, {500, 400}};
    for (const auto& size : sizes) {
        execute_command_line("window pop");
        pump();
        record_window_geometry();
        EXPECT_EQ(window_table[VIEW_WINDOW].width, size[0]);
        EXPECT_EQ(window_table[VIEW_WINDOW].height, size[1]);
    }
    execute_command_line("window pop");  // empty again: the size stays
    pump();
    record_window_geometry();
    EXPECT_EQ(window_table[VIEW_WINDOW].width, 500);
    EXPECT_EQ(run_captured("window frob"), " *** unknown option `frob'\n");
    execute_command_line("resize view 826 826");
    pump();
}

TEST(WindowCommandsGL, ConsoleFontsAndColours) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    EXPECT_EQ(run_captured("wincom font 4"), "Helvetica 18 9x13 33\n");
    EXPECT_EQ(console_font, GLUT_BITMAP_HELVETICA_18);
    EXPECT_EQ(console_line_spacing, 33.0);
    EXPECT_EQ(run_captured("wincom font 6"), "Fixed Width 9x15 9x15 21\n");
    // A number outside 0 to 6 prints the usage text and leaves the font chosen by the previous
    // command in place.
    EXPECT_EQ(run_captured("wincom font 7"), "Usage: wincom font WHICH\nwhere WHICH is from 0 to 6\n");
    EXPECT_EQ(console_font, GLUT_BITMAP_9_BY_15);
    execute_command_line("wincom colour #102030");
    // The top byte is masked off, so only the colour is compared: red 0x10 is lowest, then green
    // 0x20 and blue 0x30, which reads as 0x302010.
    EXPECT_EQ(console_text_colour & 0xffffffu, 0x302010u);  // red in the least significant byte
    const unsigned int before = console_background_colour;
    run_captured("wincom bgcolour no-such-colour");
    EXPECT_EQ(console_background_colour, before);  // a colour that does not read changes nothing
    execute_command_line("wincom cursor 0");
    EXPECT_EQ(cursor_block_shown, 0);
    execute_command_line("wincom cursor 1");
    EXPECT_EQ(cursor_block_shown, 1);
    execute_command_line("wincom 2 14 19");
    EXPECT_EQ(console_char_width, 2.0);
    EXPECT_EQ(console_char_height, 14.0);
    EXPECT_EQ(console_line_spacing, 19.0);
    // A font command sets the line spacing too, as the 33 above shows, so this replaces the 19
    // just given by hand.
    execute_command_line("wincom font 6");
    // The overlay text font: a bitmap font by number, 21 the stroke font at scale 16.
    execute_command_line("font 5");
    EXPECT_EQ(text_font, GLUT_BITMAP_8_BY_13);
    EXPECT_EQ(stroke_text_mode, 0);
    execute_command_line("font 5 2.5");  // the same font: only the scale
    EXPECT_EQ(text_scale, 2.5);
    execute_command_line("font 21");
    EXPECT_EQ(stroke_text_mode, 1);
    EXPECT_EQ(text_scale, 16.0);
    execute_command_line("font 3");
    EXPECT_EQ(stroke_text_mode, 0);
    EXPECT_EQ(text_font, GLUT_BITMAP_HELVETICA_12);
    EXPECT_EQ(text_font_number, 3);
}

}  // namespace
