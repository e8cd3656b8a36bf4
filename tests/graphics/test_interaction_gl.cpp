// Interaction with the real windows under a display (Xvfb in CI): the callbacks installed on the
// live view window driven with synthetic events, timed commands fired by GLUT's own timers, the
// relaxation run from the idle callback, and the End key's resize. Skipped without a display.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "app/register_all.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "gl_display.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"
#include "ui/windows/console.h"
#include "ui/events/keyboard.h"
#include "ui/modes/modes.h"
#include "ui/events/timed_commands.h"
#include "ui/camera/trackball.h"
#include "ui/events/modifiers.h"
#include "model/view_matrix.h"
#include "ui/windows/windows.h"

namespace {

using gl_test::display_ready;
using gl_test::pump;

// Registration runs only while `tfunc' is unknown, so any test here can run first or alone and the
// commands are still registered once.
void register_once() {
    if (!command_exists("tfunc")) register_all_commands();
}

// Runs the window loop (events, timers and the idle callback) until done() or two seconds pass.
template <typename Done>
bool run_loop_until(Done done) {
    // The condition is tested before the clock, so one that already holds returns true without
    // handling a single event. When the idle callback reports nothing to do, the 2 ms sleep keeps
    // the wait from spinning; while it has work, the loop goes on without a pause.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        glutMainLoopEvent();
        if (!run_idle_callback()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Output is collected from construction to the end of the scope. The destructor stops it even when
// a failed ASSERT leaves the test early, so later tests don't inherit an active capture.
struct Capture {
    Capture() {
        captured_output.clear();
        capture_output = 1;
    }
    ~Capture() { capture_output = 0; }
};

TEST(InteractionGL, TimedCommandsFireFromTheWindowTimersInDueOrder) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    register_once();
    // Timers an earlier test left (a panel page's scripts) are cancelled; a cancelled one still
    // counts until its time comes.
    reset_tfuncs(0, false);
    const int left = scheduled_event_count;
    Capture capture;
    execute_command_line("tfunc 0.15 \"echo first\"");
    execute_command_line("tfunc 0.05 \"echo second\"");
    execute_command_line("tfunc 0.1 \"echo cancelled\"");
    // `echo c' is only the beginning of `echo cancelled'. Neither of the other two commands starts
    // that way, so just the 0.1 s timer is dropped.
    execute_command_line("tfunc ignore \"echo c\"");
    // Three timers were added and the ignore took none off the count, hence left + 3 and not left
    // + 2.
    EXPECT_EQ(scheduled_event_count, left + 3);
    // The 0.15 s timer is the last one due, so once its text is there the other two have had their
    // time as well.
    ASSERT_TRUE(run_loop_until([] { return captured_output.find("first\n") != std::string::npos; }));
    // The exact text proves both points: the 0.05 s command comes first though it was given
    // second, and the ignored one printed nothing.
    EXPECT_EQ(captured_output, "ignoring tfunction `echo cancelled'\nsecond\nfirst\n");
}

TEST(InteractionGL, EveryModeInstallsOnTheLiveWindowAndModeZeroRestores) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    register_once();
    int drawing_mode = knot_drawing_mode;  // mode 18 changes it
    // Mode 0 stands last so that the checks after the loop see what it puts back once the other
    // modes have been installed.
    for (int mode : {1, 2, 4, 8, 11, 12, 13, 17, 18, 20, 21, 0}) {
        set_interaction_mode(mode);
        pump();
        EXPECT_EQ(interaction_mode, mode);
    }
    EXPECT_EQ(view_callbacks.mouse, trackball_mouse_up_down);
    EXPECT_EQ(view_callbacks.keyboard, view_window_keyboard_down_function);
    EXPECT_EQ(glutGetWindow(), window_table[VIEW_WINDOW].id);
    knot_drawing_mode = drawing_mode;
}

TEST(InteractionGL, MouseDragsOnTheLiveView) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    register_once();
    set_interaction_mode(0);
    pump();
    const WindowRecord& v = window_table[VIEW_WINDOW];
    int cx = v.viewport_width / 2, cy = v.viewport_height / 2;
    ASSERT_GT(cx, 10);
    // Shift turns the left button into the zoom drag.
    params.vscale = 1.0;
    set_modifier_override(GLUT_ACTIVE_SHIFT);
    view_callbacks.mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, cx, cy);
    view_callbacks.motion(cx + 300, cy);
    view_callbacks.mouse(GLUT_LEFT_BUTTON, GLUT_UP, cx + 300, cy);
    // 300 pixels to the right double the scale exactly, from 1.0 to 2.0, whatever the size of the
    // viewport.
    EXPECT_DOUBLE_EQ(params.vscale, 2.0);
    // Without modifiers the trackball turns the view about the screen's y axis.
    set_modifier_override(0);
    // Starting from the identity, the matrix after the drag is the drag's rotation alone.
    set_view_matrix(&kIdentityMatrix4);
    view_callbacks.mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, cx, cy);
    view_callbacks.motion(cx + 20, cy);
    view_callbacks.mouse(GLUT_LEFT_BUTTON, GLUT_UP, cx + 20, cy);
    set_modifier_override(-1);
    double side = std::min(v.viewport_width, v.viewport_height);
    // The drag length over the shorter side is taken as a sine, and the angle is then multiplied
    // by 3 and the gain. With a side of 800 and a gain of 1, asin(0.025) is about 1.43 degrees,
    // tripled to 4.30, so m[8] is about 0.075.
    double degrees = std::asin(20 / side) * 180 / M_PI * 3 * params.tbgain;
    EXPECT_NEAR(view_matrix.m[8], std::sin(degrees * M_PI / 180), 1e-9);  // row 0, column 2
    EXPECT_NEAR(view_matrix.m[5], 1.0, 1e-12);
    pump();
    set_view_matrix(&kIdentityMatrix4);
    params.vscale = 1.0;
}

TEST(InteractionGL, GoRelaxesFromTheIdleCallbackWhileEventsAreHandled) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    register_once();
    execute_command_line("unknot");
    // The counter starts at 0 so that its final value is the number of steps this `go' made.
    params.iteration = 0;
    execute_command_line("go 8");
    EXPECT_EQ(interaction_mode, 1);
    // Nothing here sets the mode back: the run itself must return to mode 0 after its eighth
    // iteration.
    ASSERT_TRUE(run_loop_until([] { return interaction_mode == 0; }));
    EXPECT_EQ(params.iteration, 8);
}

TEST(InteractionGL, KeyBindingsTakeTheViewKeysUntilTheModeChanges) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    register_once();
    Capture capture;
    execute_command_line("bindkey b \"echo bound\"");
    EXPECT_EQ(view_callbacks.keyboard_up, exhibit_keyboard_up_func);
    view_callbacks.keyboard_up('b', 0, 0);
    pump();
    EXPECT_EQ(captured_output, "bound\n");
    set_interaction_mode(0);
    EXPECT_EQ(view_callbacks.keyboard_up, view_window_keyboard_up_function);
}

TEST(InteractionGL, TheTypedLineStaysInTheConsoleAboveItsOutput) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    register_once();
    ASSERT_EQ(console_open, 1);
    // Code 21 goes in before the text because the comparison below allows nothing on the line but
    // the prompt and what is typed here.
    command_line_key(21, 0, 0);
    for (char c : std::string("echo typed here")) command_line_key(static_cast<unsigned char>(c), 0, 0);
    EXPECT_EQ(std::string(console_ring[console_line]), prompt + "echo typed here");
    command_line_key(13, 0, 0);
    pump();
    // console_line is the index of the newest line and older lines follow at rising indices,
    // wrapping at kConsoleLines. With 100 lines and console_line at 99, line_back(1) reads index
    // 0.
    auto line_back = [](int k) { return std::string(console_ring[(console_line + k) % kConsoleLines]); };
    EXPECT_EQ(line_back(0), prompt);
    EXPECT_EQ(line_back(1), "typed here");
    EXPECT_EQ(line_back(2), prompt + "echo typed here");
    // The column counts from 1: after a prompt of two characters the cursor stands in column 3.
    EXPECT_EQ(cursor_column, static_cast<int>(prompt.size()) + 1);
}

TEST(InteractionGL, FirstEndKeyGivesTheViewItsStandardSize) {
    if (!display_ready()) GTEST_SKIP() << "no display";
    register_once();
    const WindowRecord& v = window_table[VIEW_WINDOW];
    // The sizes are copied because v refers to the live record, which will hold 827 by 827 by the
    // time they are needed to restore the window.
    int w = v.width, h = v.height;
    end_key_used = 0;
    set_modifier_override(0);  // no input callback is running to ask GLUT
    special_key_handler(GLUT_KEY_END, 0, 0);
    set_modifier_override(-1);
    EXPECT_EQ(end_key_used, 1);
    // The window system may apply a resize later, so the geometry is recorded afresh on each pass
    // until it shows the new size.
    ASSERT_TRUE(run_loop_until([] {
        record_window_geometry();
        return window_table[VIEW_WINDOW].width == 827 && window_table[VIEW_WINDOW].height == 827;
    }));
    resize_named_window("arena", w, h, 0, 0, 3);
    pump();
}

}  // namespace
