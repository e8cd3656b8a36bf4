// Interaction without windows: the callback set of every mode, the idle command, the trackball and
// the zoom and pan drags driven by synthetic mouse events (modifiers through the seam), and the
// command-line editor driven by synthetic keys.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/register_all.h"
#include "celtic/celtic_callbacks.h"
#include "core/clock.h"
#include "core/command.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "ui/pages/zoo_grid.h"
#include "knot_fixture.h"
#include "model/knot_arrays.h"
#include "output_capture.h"
#include "model/draw_mode.h"
#include "render/scene/frame.h"
#include "render/scene/render_services.h"
#include "tangles/tangle_services.h"
#include "ui/windows/console.h"
#include "ui/events/keyboard.h"
#include "ui/windows/input_hooks.h"
#include "ui/modes/modes.h"
#include "ui/modes/sketch_mode.h"
#include "ui/camera/trackball.h"
#include "ui/events/modifiers.h"
#include "ui/views/velmora_views.h"
#include "ui/windows/ui_services.h"
#include "model/view_matrix.h"
#include "ui/windows/windows.h"

namespace {

void register_once() {
    if (!command_exists("trackmouse")) register_all_commands();
}

// The tests act as if windows were on (graphics_enabled) while no window is open, so nothing
// reaches GLUT: the callbacks are checked through view_callbacks and driven by direct calls.
class Interaction : public ::testing::Test {
  protected:
    int saved_graphics = 0;
    void SetUp() override {
        register_once();
        saved_graphics = graphics_enabled;
        graphics_enabled = 1;
        set_default_parameters();
        window_table[VIEW_WINDOW].open = 0;
        console_open = 0;
        window_table[VIEW_WINDOW].viewport_width = window_table[VIEW_WINDOW].width = 400;
        window_table[VIEW_WINDOW].viewport_height = window_table[VIEW_WINDOW].height = 400;
        set_view_matrix(&kIdentityMatrix4);
        trackmouse_reset();
        set_modifier_override(0);
        view_key_held = 0;
        set_trackball_mode(0, 0);
        set_interaction_mode(0);
    }
    void TearDown() override {
        execute_command_line("idle none");
        set_interaction_mode(0);
        set_modifier_override(-1);
        graphics_enabled = saved_graphics;
    }
};

// ---- Modes ----

using Mouse = void (*)(int, int, int, int);
using Motion = void (*)(int, int);

TEST_F(Interaction, EveryModeInstallsItsCallbackSet) {
    struct Row {
        int mode;
        Mouse mouse;
        Motion motion;
        IdleCallback idle;
    } rows[] = {
        {1, trackball_mouse_up_down, view_mouse_motion, relax_knot},
        {13, trackball_mouse_up_down, view_mouse_motion, relax_knot_limit_fps},
        {2, process_mouse_sketch, process_mouse_drag_sketch, nullptr},
        {21, process_mouse_sketch, process_mouse_drag_sketch, nullptr},
        {4, nullptr, nullptr, nullptr},
        {12, tholder_mouse_function, nullptr, nullptr},
        {18, velmora_mouse_function, velmora_motion_function, nullptr},
        {20, reaction_path_tree_mouse_function, reaction_path_tree_motion_function, nullptr},
        {8, zoo_grid_stop_loading, nullptr, zoo_grid_draw_next_cell},
        {11, zoo_grid_mouse, nullptr, nullptr},
        {17, celtic_mouse_function, celtic_motion_function, nullptr},
        {0, trackball_mouse_up_down, view_mouse_motion, nullptr},
    };
    int saved_drawing_mode = knot_drawing_mode;
    for (const Row& r : rows) {
        set_interaction_mode(r.mode);
        EXPECT_EQ(interaction_mode, r.mode);
        EXPECT_EQ(view_callbacks.mouse, r.mouse) << "mode " << r.mode;
        EXPECT_EQ(view_callbacks.motion, r.motion) << "mode " << r.mode;
        if (r.mode != 2 && r.mode != 21 && r.mode != 17) {
            EXPECT_EQ(current_idle_callback(), r.idle) << "mode " << r.mode;
        }
        EXPECT_EQ(view_callbacks.reshape, r.mode == 20   ? reaction_path_tree_reshape_function
                                          : r.mode == 17 ? celtic_reshape_function
                                                         : view_window_reshape);
    }
    // The sketch modes take the key-up callbacks and drop the key-down ones.
    set_interaction_mode(2);
    EXPECT_EQ(view_callbacks.keyboard, nullptr);
    EXPECT_EQ(view_callbacks.special, nullptr);
    EXPECT_EQ(view_callbacks.keyboard_up, sketch_keyboard_function);
    // Mode 11 shows nothing until the next change; mode 0 puts the view's display back.
    set_interaction_mode(11);
    EXPECT_EQ(view_callbacks.display, no_op);
    set_interaction_mode(18);
    EXPECT_EQ(knot_drawing_mode, 1);
    EXPECT_EQ(view_callbacks.passive, velmora_passive_motion_function);
    set_interaction_mode(0);
    EXPECT_EQ(view_callbacks.display, display_function);
    EXPECT_EQ(view_callbacks.passive, nullptr);
    EXPECT_EQ(view_callbacks.keyboard, view_window_keyboard_down_function);
    EXPECT_EQ(view_callbacks.keyboard_up, view_window_keyboard_up_function);
    EXPECT_EQ(view_callbacks.special, special_key_handler);
    knot_drawing_mode = saved_drawing_mode;
}

TEST_F(Interaction, LeavingTheAnalysisViewGivesTheZoomDragBackToVscale) {
    set_interaction_mode(18);
    velmora_zoom = 1.0;
    double vscale = params.vscale;
    trackball_mouse_up_down(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    view_mouse_motion(400, 100);
    EXPECT_DOUBLE_EQ(velmora_zoom, 2.0);
    EXPECT_DOUBLE_EQ(params.vscale, vscale);
    trackball_mouse_up_down(GLUT_RIGHT_BUTTON, GLUT_UP, 400, 100);
    set_interaction_mode(0);
    trackball_mouse_up_down(GLUT_RIGHT_BUTTON, GLUT_DOWN, 100, 100);
    view_mouse_motion(400, 100);
    EXPECT_DOUBLE_EQ(params.vscale, 2.0 * vscale);
    EXPECT_DOUBLE_EQ(velmora_zoom, 2.0);
}

TEST_F(Interaction, IdleCommandRunsAndIsClearedByNone) {
    CaptureOutput out;
    execute_command_line("idle \"echo idling\"");
    EXPECT_STREQ(current_idle_command(), "echo idling");
    EXPECT_EQ(current_idle_callback(), idle_function);
    EXPECT_EQ(run_idle_callback(), 1);
    EXPECT_EQ(out.take(), "idling\n");
    execute_command_line("idle -noredraw");
    EXPECT_STREQ(current_idle_command(), "echo idling");
    EXPECT_EQ(idle_redraw, 0);
    execute_command_line("idle none");
    EXPECT_STREQ(current_idle_command(), "");
    EXPECT_EQ(idle_redraw, 1);
    EXPECT_EQ(current_idle_callback(), nullptr);
    EXPECT_EQ(run_idle_callback(), 0);
    execute_command_line("idle -cpi 0");
    EXPECT_EQ(out.take(), "draw control panel idle set to off\n");
    execute_command_line("idle -cpi 1");
    EXPECT_EQ(draw_panel_when_idle, 1);
}

TEST_F(Interaction, GoRelaxesThroughTheIdleCallbackAndReturnsToTheView) {
    relax_test::build_test_knot({relax_test::ring(12, 3.0)});
    params.iteration = 0;
    execute_command_line("go 5");
    EXPECT_EQ(interaction_mode, 1);
    EXPECT_EQ(current_idle_callback(), relax_knot);
    EXPECT_EQ(params.iteration, 0);
    for (int k = 0; k < 20 && interaction_mode == 1; k++) run_idle_callback();
    EXPECT_EQ(params.iteration, 5);
    EXPECT_EQ(interaction_mode, 0);
    EXPECT_EQ(current_idle_callback(), nullptr);
    // go 0 stops a run that is under way.
    execute_command_line("go 100");
    run_idle_callback();
    execute_command_line("go 0");
    EXPECT_EQ(interaction_mode, 0);
    EXPECT_EQ(params.iteration, 6);
}

TEST_F(Interaction, GoLimitPacesTheStepsByFrameTime) {
    relax_test::build_test_knot({relax_test::ring(12, 3.0)});
    params.iteration = 0;
    execute_command_line("go 100 x 10");
    EXPECT_EQ(interaction_mode, 0);
    execute_command_line("go 3 limit 20");
    EXPECT_EQ(interaction_mode, 13);
    double t0 = elapsed_seconds();
    for (int k = 0; k < 10 && interaction_mode == 13; k++) run_idle_callback();
    // The first step goes at once, each later one waits its 0.05 s.
    EXPECT_GE(elapsed_seconds() - t0, 0.1);
    EXPECT_EQ(params.iteration, 3);
    EXPECT_EQ(interaction_mode, 0);
}

// ---- Trackball, zoom and pan ----

TEST_F(Interaction, LeftButtonModifiersChooseTheDrag) {
    struct Row {
        int button, modifiers, drag;
    } rows[] = {
        {GLUT_LEFT_BUTTON, 0, 0},
        {GLUT_LEFT_BUTTON, GLUT_ACTIVE_SHIFT, 1},
        {GLUT_LEFT_BUTTON, GLUT_ACTIVE_CTRL, 2},
        {GLUT_LEFT_BUTTON, GLUT_ACTIVE_ALT, 2},
        {GLUT_LEFT_BUTTON, GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL, 0},
        {GLUT_LEFT_BUTTON, GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_ALT, 0},
        {GLUT_MIDDLE_BUTTON, 0, 2},
        {GLUT_RIGHT_BUTTON, 0, 1},
        {GLUT_MIDDLE_BUTTON, GLUT_ACTIVE_SHIFT, 2},
    };
    for (const Row& r : rows) {
        set_modifier_override(r.modifiers);
        trackball_mouse_up_down(r.button, GLUT_DOWN, 200, 200);
        EXPECT_EQ(drag_mode, r.drag) << "button " << r.button << " modifiers " << r.modifiers;
        trackball_mouse_up_down(r.button, GLUT_UP, 200, 200);
        EXPECT_EQ(drag_mode, 4);
    }
}

void drag(int button, int x0, int y0, int x1, int y1) {
    trackball_mouse_up_down(button, GLUT_DOWN, x0, y0);
    view_mouse_motion(x1, y1);
    trackball_mouse_up_down(button, GLUT_UP, x1, y1);
}

TEST_F(Interaction, ZoomDoublesPer300PixelsAndScalesThePan) {
    struct Row {
        int dx;
        double factor;
    } rows[] = {{300, 2.0}, {-300, 0.5}, {600, 4.0}, {0, 1.0}};
    for (const Row& r : rows) {
        params.vscale = 1.5;
        params.trx = 0.4;
        params.try_ = -0.2;
        drag(GLUT_RIGHT_BUTTON, 100, 100, 100 + r.dx, 140);
        EXPECT_DOUBLE_EQ(params.vscale, 1.5 * r.factor) << r.dx;
        EXPECT_DOUBLE_EQ(params.trx, 0.4 * r.factor) << r.dx;
        EXPECT_DOUBLE_EQ(params.try_, -0.2 * r.factor) << r.dx;
    }
}

TEST_F(Interaction, TranslateMovesAHundredthPerPixel) {
    params.trx = params.try_ = 0;
    drag(GLUT_MIDDLE_BUTTON, 100, 100, 200, 200);
    EXPECT_NEAR(params.trx, 1.0, 1e-12);
    EXPECT_NEAR(params.try_, -1.0, 1e-12);
    set_modifier_override(GLUT_ACTIVE_CTRL);
    drag(GLUT_LEFT_BUTTON, 10, 10, 0, 60);
    EXPECT_NEAR(params.trx, 0.9, 1e-12);
    EXPECT_NEAR(params.try_, -1.5, 1e-12);
}

// The angle of a rotation matrix and its axis.
double rotation_angle(const Matrix4& m) {
    double c = (m.m[0] + m.m[5] + m.m[10] - 1) / 2;
    return std::acos(c > 1 ? 1 : (c < -1 ? -1 : c)) * 180 / M_PI;
}

void expect_matrix_near(const Matrix4& a, const Matrix4& b, double tol) {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

TEST_F(Interaction, TrackballTurnsByTheArcBetweenSpherePoints) {
    // From the centre, 80 pixels right: a = (0, 0, 1), b = (0.2, 0, sqrt(0.96)); axis y, angle
    // asin(0.2) degrees, times 3.
    trackball_mouse_up_down(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
    view_mouse_motion(280, 200);
    trackball_mouse_up_down(GLUT_LEFT_BUTTON, GLUT_UP, 280, 200);
    Matrix4 expected;
    Vec3 y = {0, 1, 0};
    axis_rotation_matrix4(&expected, &y, std::asin(0.2) * 180 / M_PI * 3);
    expect_matrix_near(view_matrix, expected, 1e-12);

    // Points more than a quarter turn apart: a quarter turn is added to asin |a x b|.
    // a = (-0.8, 0, 0.6), b = (0.8, 0, 0.6): |a x b| = 0.96.
    set_view_matrix(&kIdentityMatrix4);
    trackball_mouse_up_down(GLUT_LEFT_BUTTON, GLUT_DOWN, 200 - 320, 200);
    view_mouse_motion(200 + 320, 200);
    axis_rotation_matrix4(&expected, &y, (std::asin(0.96) * 180 / M_PI + 90) * 3);
    expect_matrix_near(view_matrix, expected, 1e-12);
    trackball_mouse_up_down(GLUT_LEFT_BUTTON, GLUT_UP, 520, 200);
}

TEST_F(Interaction, TrackballGainScalesTheTurn) {
    params.tbgain = 1.0;
    drag(GLUT_LEFT_BUTTON, 200, 200, 230, 180);
    double single = rotation_angle(view_matrix);
    set_view_matrix(&kIdentityMatrix4);
    params.tbgain = 2.0;
    drag(GLUT_LEFT_BUTTON, 200, 200, 230, 180);
    EXPECT_NEAR(rotation_angle(view_matrix), 2 * single, 1e-9);
    EXPECT_GT(single, 1.0);
}

TEST_F(Interaction, EachMotionTurnsByTheStepSinceTheLast) {
    trackball_mouse_up_down(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
    view_mouse_motion(240, 200);
    Matrix4 first = view_matrix;
    view_mouse_motion(240, 200);  // no movement, no turn
    expect_matrix_near(view_matrix, first, 1e-15);
    trackball_mouse_up_down(GLUT_LEFT_BUTTON, GLUT_UP, 240, 200);
}

TEST_F(Interaction, DisabledDragsDoNothingWhileTheOthersWork) {
    execute_command_line("trackmouse rotate off");
    params.vscale = 1;
    drag(GLUT_LEFT_BUTTON, 200, 200, 300, 250);
    expect_matrix_near(view_matrix, kIdentityMatrix4, 0);
    drag(GLUT_RIGHT_BUTTON, 100, 100, 400, 100);
    EXPECT_DOUBLE_EQ(params.vscale, 2.0);
    execute_command_line("trackmouse off");
    drag(GLUT_RIGHT_BUTTON, 100, 100, 400, 100);
    EXPECT_DOUBLE_EQ(params.vscale, 2.0);
    execute_command_line("trackmouse reset");
    drag(GLUT_LEFT_BUTTON, 200, 200, 300, 250);
    EXPECT_GT(rotation_angle(view_matrix), 1.0);
}

TEST_F(Interaction, AxisKeysLockTheRotationWhileHeld) {
    // Half a degree per pixel, about the model's x axis (x key) or the screen's (i key).
    Matrix4 start, rx;
    Vec3 y = {0, 1, 0}, x = {1, 0, 0};
    axis_rotation_matrix4(&start, &y, 90);
    axis_rotation_matrix4(&rx, &x, 90);
    struct Row {
        unsigned char key;
        bool model_axis;
    } rows[] = {{'x', true}, {'i', false}};
    for (const Row& r : rows) {
        set_view_matrix(&start);
        view_window_keyboard_down_function(r.key, 0, 0);
        drag(GLUT_LEFT_BUTTON, 100, 100, 280, 50);
        Matrix4 expected = start;
        if (r.model_axis) multiply_matrix4_gl(&expected, &rx);
        else premultiply_matrix4(&rx, &expected);
        expect_matrix_near(view_matrix, expected, 1e-12);
        view_window_keyboard_up_function(r.key, 0, 0);
        EXPECT_EQ(rotation_style, 0);
    }
}

// The scripting link sees each event first; what it handles goes no further, and with no link
// installed the view handles everything itself.
static std::string link_log;
static int link_answer = 0;

TEST_F(Interaction, InputHooksSeeTheInputFirstAndKeepWhatTheyHandle) {
    const InputHooks saved = input_hooks;
    InputHooks logging = {};
    logging.mouse = [](int x, int y, int button, int state) {
        link_log += "m" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(button) + "," +
                    std::to_string(state) + " ";
        return link_answer;
    };
    logging.mouse_motion = [](int x, int y) {
        link_log += "v" + std::to_string(x) + "," + std::to_string(y) + " ";
        return link_answer;
    };
    logging.key = [](const char* name, int pressed, int, int) {
        link_log += std::string("k") + name + (pressed ? "" : "^") + " ";
        return link_answer;
    };
    struct Row {
        bool installed;
        int answer;
        bool view_handles;
        const char* log;  // y counts from the bottom of the 400-pixel view
    } rows[] = {
        {false, 0, true, ""},
        {true, 0, true, "kx m100,300,0,0 m280,350,0,1 "},
        {true, 1, false, "kx m100,300,0,0 v280,350 m280,350,0,1 "},
    };
    for (const Row& r : rows) {
        input_hooks = r.installed ? logging : InputHooks{};
        link_answer = r.answer;
        link_log.clear();
        set_view_matrix(&kIdentityMatrix4);
        view_window_keyboard_down_function('x', 0, 0);
        EXPECT_EQ(view_key_held, r.view_handles ? 1 : 0) << r.log;
        drag(GLUT_LEFT_BUTTON, 100, 100, 280, 50);
        bool turned = std::memcmp(&view_matrix, &kIdentityMatrix4, sizeof view_matrix) != 0;
        EXPECT_EQ(turned, r.view_handles) << r.log;
        EXPECT_EQ(link_log, r.log);
        input_hooks = InputHooks{};
        view_window_keyboard_up_function('x', 0, 0);
    }
    input_hooks = saved;
}

TEST_F(Interaction, GeneralTrackballTurnsTheCallersMatrixAboutItsCentre) {
    // The clip plane's drag: the caller's matrix turns, the view's stays.
    Matrix4 plane = kIdentityMatrix4;
    general_trackball_mouse(100, 100, &plane, GLUT_DOWN, 100, 100);
    general_trackball_drag(100, 180);  // 80 pixels down from the centre: about the screen x axis
    general_trackball_mouse(100, 100, &plane, GLUT_UP, 100, 180);
    general_trackball_drag(100, 300);  // released: nothing
    Matrix4 expected;
    Vec3 x = {1, 0, 0};
    axis_rotation_matrix4(&expected, &x, std::asin(0.2) * 180 / M_PI * 3);
    expect_matrix_near(plane, expected, 1e-12);
    expect_matrix_near(view_matrix, kIdentityMatrix4, 0);
}

int hook_x = -1, hook_y = -1;
void record_passive(int x, int y) { hook_x = x, hook_y = y; }

TEST_F(Interaction, PassiveMotionHookSeesYFromTheBottom) {
    set_passive_motion_hook(record_passive);
    ASSERT_NE(view_callbacks.passive, nullptr);
    view_callbacks.passive(30, 100);
    EXPECT_EQ(hook_x, 30);
    EXPECT_EQ(hook_y, 300);
    set_passive_motion_hook(nullptr);
    EXPECT_EQ(view_callbacks.passive, nullptr);
}

TEST_F(Interaction, TrackmouseTexts) {
    struct Row {
        const char* line;
        const char* out;
    } rows[] = {
        {"trackmouse", "trackmouse is on\nrotate is on\ntranslate is on\nscale is on\n"},
        {"trackmouse scale off", "scale is off\n"},
        {"trackmouse", "trackmouse is on\nrotate is on\ntranslate is on\nscale is off\n"},
        {"trackmouse rot sideways", " *** unknown option `sideways'\n"},
        {"trackmouse frobnicate", " *** unknown option `frobnicate'\n"},
        {"trackmouse what now", " *** unknown option `now'\n"},
        {"trackmouse init", ""},
        {"trackmouse toggle", "trackmouse is off\n"},
        {"trackmouse 1", "trackmouse is on\n"},
    };
    for (const Row& r : rows) EXPECT_EQ(relax_test::run_and_capture(r.line), r.out) << r.line;
}

TEST_F(Interaction, SketchScaleDragStretchesTheBeads) {
    relax_test::build_test_knot({relax_test::ring(6, 2.0)});
    Vec3 before = knot.bead_positions[1];
    set_interaction_mode(2);
    set_modifier_override(GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_ALT);
    process_mouse_sketch(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    process_mouse_drag_sketch(400, 100);
    EXPECT_NEAR(knot.bead_positions[1].x, before.x * 1.05, 1e-12);
    EXPECT_NEAR(knot.bead_positions[1].y, before.y, 1e-12);
    process_mouse_drag_sketch(100, 400);
    EXPECT_NEAR(knot.bead_positions[1].x, before.x, 1e-12);
    EXPECT_NEAR(knot.bead_positions[1].y, before.y / 1.05, 1e-12);
    set_modifier_override(0);
    process_mouse_sketch(GLUT_LEFT_BUTTON, GLUT_UP, 100, 400);
}

// ---- The command line ----

class CommandLine : public Interaction {
  protected:
    void SetUp() override {
        Interaction::SetUp();
        command_line_key(21, 0, 0);  // empty line
        history_offset = 0;
    }
    void type(const std::string& text) {
        for (char c : text) command_line_key(static_cast<unsigned char>(c), 0, 0);
    }
    std::string line() const { return std::string(command_line, static_cast<size_t>(command_line_length)); }
};

TEST_F(CommandLine, ReturnRunsTheLineAndUpRecallsIt) {
    CaptureOutput out;
    type("echo typed");
    command_line_key(13, 0, 0);
    EXPECT_EQ(out.take(), prompt + "echo typed\ntyped\n");
    EXPECT_EQ(line(), "");
    special_key_handler(GLUT_KEY_UP, 0, 0);
    EXPECT_EQ(line(), "echo typed");
    EXPECT_EQ(command_line_cursor, command_line_length);
    special_key_handler(GLUT_KEY_DOWN, 0, 0);
    EXPECT_EQ(line(), "");
    EXPECT_EQ(history_offset, 0);
}

TEST_F(CommandLine, HistoryBrowsingStopsAtThe53rdLine) {
    CaptureOutput out;
    for (int k = 0; k < 60; k++) {
        type("echo " + std::to_string(k));
        command_line_key(13, 0, 0);
    }
    for (int k = 0; k < 60; k++) command_line_key(200, 0, 0);
    EXPECT_EQ(history_offset, 53);
    EXPECT_EQ(line(), "echo 7");  // 60 - 53
    command_line_key(202, 0, 0);
    EXPECT_EQ(line(), "echo 8");
    for (int k = 0; k < 60; k++) command_line_key(202, 0, 0);
    EXPECT_EQ(line(), "");
}

TEST_F(CommandLine, EditingKeys) {
    struct Row {
        const char* typed;
        int cursor;  // moved to this column before the keys
        const char* keys;
        const char* line;
        int cursor_after;
    } rows[] = {
        {"abc", 0, "\b", "abc", 0},        // Backspace at 0 changes nothing
        {"abc", 3, "\b", "ab", 2},
        {"abc", 1, "\x7f", "bc", 0},        // Delete acts as Backspace
        {"abc", 3, "\x0b", "abc", 3},       // Ctrl-K at the end changes nothing
        {"abcdef", 2, "\x0b", "ab", 2},
        {"abc", 3, "\x04", "abc", 3},       // Ctrl-D at the end changes nothing
        {"abc", 1, "\x04", "ac", 1},
        {"abc", 2, "\x01X", "Xabc", 1},     // Ctrl-A, insert
        {"abc", 0, "\x05Z", "abcZ", 4},     // Ctrl-E, insert
        {"abc", 1, "\x15", "", 0},          // Ctrl-U
        {"abc", 1, "\xc9\xc9Q", "abcQ", 4}, // 201: right, stops at the end
        {"abc", 2, "\xcb\xcb\xcbQ", "Qabc", 1},  // 203: left, stops at 0
    };
    for (const Row& r : rows) {
        command_line_key(21, 0, 0);
        type(r.typed);
        command_line_cursor = r.cursor;
        type(r.keys);
        EXPECT_EQ(line(), r.line) << r.typed << " / " << r.keys;
        EXPECT_EQ(command_line_cursor, r.cursor_after) << r.typed << " / " << r.keys;
        EXPECT_EQ(std::strlen(command_line), std::string(r.line).size());
    }
}

TEST_F(CommandLine, ArrowKeysMoveTheCursor) {
    type("abc");
    special_key_handler(GLUT_KEY_LEFT, 0, 0);
    special_key_handler(GLUT_KEY_LEFT, 0, 0);
    EXPECT_EQ(command_line_cursor, 1);
    for (int k = 0; k < 5; k++) special_key_handler(GLUT_KEY_LEFT, 0, 0);
    EXPECT_EQ(command_line_cursor, 0);
    for (int k = 0; k < 5; k++) special_key_handler(GLUT_KEY_RIGHT, 0, 0);
    EXPECT_EQ(command_line_cursor, 3);
}

TEST_F(CommandLine, AFullLineNeverGrowsPastItsBuffer) {
    std::string long_text(120, 'a');
    type(long_text);
    // The cursor passes column 98 after 99 characters: the rest is ignored.
    EXPECT_EQ(command_line_length, 99);
    // Inserting in the middle still stops at 101 characters.
    command_line_cursor = 10;
    type(std::string(10, 'b'));
    EXPECT_EQ(command_line_length, kCommandLineSize - 1);
    EXPECT_EQ(command_line[kCommandLineSize - 1], '\0');
    EXPECT_EQ(std::strlen(command_line), static_cast<size_t>(kCommandLineSize - 1));
    EXPECT_EQ(line().substr(10, 2), "bb");
}

TEST_F(CommandLine, HomeResetsPanAndRotation) {
    Matrix4 m;
    Vec3 axis = {1, 1, 0};
    axis_rotation_matrix4(&m, &axis, 33);
    set_view_matrix(&m);
    params.trx = 1, params.try_ = 2, params.trz = 3;
    special_key_handler(GLUT_KEY_HOME, 0, 0);
    expect_matrix_near(view_matrix, kIdentityMatrix4, 0);
    EXPECT_EQ(params.trx + params.try_ + params.trz, 0);
    // Page Up is the side-by-side stereo key only; without that option it does nothing.
    CaptureOutput out;
    special_key_handler(GLUT_KEY_PAGE_UP, 0, 0);
    EXPECT_EQ(out.take(), "");
}

TEST_F(CommandLine, BoundKeysRunTheirCommandsUntilTheModeChanges) {
    CaptureOutput out;
    execute_command_line("bindkey q \"echo bound q\"");
    EXPECT_EQ(view_callbacks.keyboard, exhibit_keyboard_down_func);
    EXPECT_EQ(view_callbacks.keyboard_up, exhibit_keyboard_up_func);
    execute_command_line("bindkey");
    EXPECT_EQ(out.take(), "q --> echo bound q\n");
    exhibit_keyboard_up_func('q', 0, 0);
    exhibit_keyboard_up_func('w', 0, 0);  // unbound: nothing
    EXPECT_EQ(out.take(), "bound q\n");
    execute_command_line("bindkey q");  // an empty binding
    EXPECT_STREQ(key_binding('q'), "");
    set_interaction_mode(0);
    EXPECT_EQ(view_callbacks.keyboard, view_window_keyboard_down_function);
    graphics_enabled = 0;
    execute_command_line("bindkey q x");
    EXPECT_EQ(out.take(), " *** key bindings need the view window\n");
}

TEST_F(CommandLine, ViewWindowKeysGoToTheViewHandler) {
    CaptureOutput out;
    // Keys typed into the view do not edit the command line.
    view_window_keyboard_down_function('a', 0, 0);
    view_window_keyboard_up_function('a', 0, 0);
    EXPECT_EQ(command_line_length, 0);
    view_window_keyboard_down_function('y', 0, 0);
    EXPECT_EQ(rotation_style, 1);
    EXPECT_EQ(rotation_axis.y, 1.0);
    EXPECT_EQ(view_key_held, 1);
    view_window_keyboard_up_function('y', 0, 0);
    EXPECT_EQ(rotation_style, 0);
    EXPECT_EQ(view_key_held, 0);
}

}  // namespace
