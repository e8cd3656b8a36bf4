// Interaction modes and the idle callback. Owns the mode number, the view window's callback set
// of each mode (for the modes whose callbacks live above, the entry their owner names), the idle
// command of mode 0 and the installed idle callback. GLUT is called only once the view window is
// open (freeglut ends the process when called without a display).
#include "ui/modes/modes.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "celtic/celtic_callbacks.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"
#include "model/draw_mode.h"
#include "render/scene/frame.h"
#include "tangles/tangle_services.h"
#include "ui/camera/camera.h"
#include "ui/windows/console.h"
#include "ui/camera/trackball.h"
#include "ui/windows/ui_services.h"
#include "ui/windows/windows.h"

int interaction_mode = 0;
unsigned char idle_redraw = 1;
unsigned char draw_panel_when_idle = 1;
ViewCallbacks view_callbacks = {};

static IdleCallback idle_callback = nullptr;
static std::string idle_command;  // empty: none
static char idle_command_copy[kMaxInputLine + 2];

// What a mode left behind for the next change: its passive-motion callback, a reshape of its own
// to be replaced by the view's, a look-at of its own to be reset.
static bool passive_motion_installed = false;
static bool reshape_to_redo = false;
static bool view_to_reset = false;
static void (*passive_motion_hook)(int x, int y) = nullptr;

constexpr int kModeEntries = 32;
static void (*mode_entries[kModeEntries])() = {};

// Once GLUT runs, its idle callback is the one installed here; before that (and without windows)
// run_idle_callback() is the only way in.
static void glut_idle() { run_idle_callback(); }

void idleFunc(IdleCallback callback) {
    idle_callback = callback;
    if (glutGet(GLUT_INIT_STATE)) glutIdleFunc(callback ? glut_idle : nullptr);
}
IdleCallback current_idle_callback() { return idle_callback; }

int run_idle_callback() {
    if (!idle_callback) return 0;
    idle_callback();
    return 1;
}

// ---- Installing the view window's callbacks ----

#define INSTALL(name, field, glut_call, signature)           \
    void name signature {                                     \
        view_callbacks.field = f;                             \
        if (!view_window_live()) return;                      \
        select_view_window();                                 \
        glut_call(f);                                         \
    }
INSTALL(install_view_display, display, glutDisplayFunc, (void (*f)()))
static INSTALL(install_view_reshape, reshape, glutReshapeFunc, (void (*f)(int, int)))
INSTALL(install_view_mouse, mouse, glutMouseFunc, (void (*f)(int, int, int, int)))
INSTALL(install_view_motion, motion, glutMotionFunc, (void (*f)(int, int)))
INSTALL(install_view_passive_motion, passive, glutPassiveMotionFunc, (void (*f)(int, int)))
INSTALL(install_view_keyboard, keyboard, glutKeyboardFunc, (void (*f)(unsigned char, int, int)))
INSTALL(install_view_keyboard_up, keyboard_up, glutKeyboardUpFunc, (void (*f)(unsigned char, int, int)))
INSTALL(install_view_special, special, glutSpecialFunc, (void (*f)(int, int, int)))
INSTALL(install_view_special_up, special_up, glutSpecialUpFunc, (void (*f)(int, int, int)))
#undef INSTALL

static void yflipped_passive_motion(int x, int y) {
    if (!passive_motion_hook) return;
    int height = view_window_live() ? glutGet(GLUT_WINDOW_HEIGHT) : window_table[VIEW_WINDOW].height;
    passive_motion_hook(x, height - y);
}

void set_passive_motion_hook(void (*hook)(int x, int y)) {
    passive_motion_hook = hook;
    install_view_passive_motion(hook ? yflipped_passive_motion : nullptr);
}

// ---- The modes ----

void set_mode_entry(int mode, void (*enter)()) {
    if (mode >= 0 && mode < kModeEntries) mode_entries[mode] = enter;
}

void install_mode_passive_motion(void (*f)(int, int)) {
    install_view_passive_motion(f);
    passive_motion_installed = true;
}

static void install_view_mouse_pair(void (*mouse)(int, int, int, int), void (*motion)(int, int)) {
    install_view_mouse(mouse);
    install_view_motion(motion);
}

void set_interaction_mode(int mode) {
    select_view_window();
    interaction_mode = mode;
    // A mode that replaced the display callback loses it.
    reset_default_display_func();
    view_callbacks.display = display_function;
    install_view_reshape(view_window_reshape);
    if (reshape_to_redo && view_window_live()) view_window_reshape(0, 0);
    if (view_to_reset && view_window_live()) set_look_at(0, 0, 0, 0, 0, 0, 0, 0, 0);
    reshape_to_redo = view_to_reset = false;
    switch (mode) {
        case 0:
            idleFunc(idle_command.empty() ? nullptr : idle_function);
            install_view_mouse_pair(trackball_mouse_up_down, view_mouse_motion);
            track_mouse_set_params(&params.vscale, &params.trx, &params.try_);
            if (passive_motion_installed) install_view_passive_motion(nullptr);
            passive_motion_installed = false;
            install_view_keyboard_up(window_keys.view_up);
            install_view_keyboard(window_keys.view_down);
            install_view_special(window_keys.special);
            if (params.Debug) {
                if (idle_command.empty())
                    print_text("Setting idle function to NULL.\n");
                else
                    print_format("Setting idle function to \"%s\".\n", idle_command.c_str());
            }
            break;
        case 1:
            idleFunc(relax_knot);
            install_view_mouse_pair(trackball_mouse_up_down, view_mouse_motion);
            hovered_bead = -1;
            dragged_bead = -1;
            enable_magnet(0);
            break;
        case 4:
            idleFunc(nullptr);
            install_view_mouse_pair(nullptr, nullptr);
            install_view_display(tangle_calc_display_function);
            break;
        case 12:
            idleFunc(nullptr);
            install_view_mouse_pair(tholder_mouse_function, nullptr);
            break;
        case 13:
            idleFunc(relax_knot_limit_fps);
            install_view_mouse_pair(trackball_mouse_up_down, view_mouse_motion);
            break;
        case 17:
            install_view_mouse_pair(celtic_mouse_function, celtic_motion_function);
            install_view_display(celtic_display_function);
            install_mode_passive_motion(celtic_passive_motion_function);
            install_view_reshape(celtic_reshape_function);
            install_view_keyboard_up(celtic_keyboard_up_function);
            install_view_keyboard(celtic_keyboard_function);
            break;
        case 20:
            idleFunc(nullptr);
            install_view_mouse_pair(reaction_path_tree_mouse_function, reaction_path_tree_motion_function);
            install_view_reshape(reaction_path_tree_reshape_function);
            reaction_path_tree_reshape_function(0, 0);
            install_view_display(reaction_path_tree_display_function);
            install_view_passive_motion(reaction_path_tree_passive_motion_function);
            passive_motion_installed = reshape_to_redo = view_to_reset = true;
            break;
        default:
            if (mode >= 0 && mode < kModeEntries && mode_entries[mode]) mode_entries[mode]();
            break;
    }
}

// ---- Mode 0's idle command ----

const char* current_idle_command() { return idle_command.c_str(); }

void idle_function() {
    if (idle_command.empty()) return;
    // The executor may change the line it runs, so it gets a copy.
    std::snprintf(idle_command_copy, sizeof idle_command_copy, "%s", idle_command.c_str());
    execute_command_line(idle_command_copy);
    if ((params.dirty || params.locdirty) && idle_redraw) redisplay_view_window();
}

void set_idle_function(const char* word, int count) {
    // An idle command runs later, outside the secure mode of a knot file's command line.
    if (file_command_mode) {
        report_message("!secure mode: no idle commands from a knot file");
        return;
    }
    bool clear = count < 1 || !word || !*word || match_abbrev(word, "NULL") || match_abbrev(word, "none") ||
                 match_abbrev(word, "null");
    if (!graphics_enabled) {
        // Nothing is idle without the window loop; saying so beats ignoring the command.
        if (!clear && !(count == 1 && match_abbrev(word, "-noredraw")))
            report_formatted_string("!idle commands run only with windows; `%s' not installed", word);
        return;
    }
    if (clear) {
        idle_command.clear();
        idle_redraw = 1;
    } else if (count == 1 && match_abbrev(word, "-noredraw")) {
        idle_redraw = 0;
    } else {
        idle_command = word;
    }
    set_interaction_mode(0);
}

static int idle_command_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (argc >= 1 && std::strcmp(argv[1], "-cpi") == 0) {
        if (argc == 2) draw_panel_when_idle = ints[1] != 0;
        print_text("draw control panel idle set to ");
        print_text(draw_panel_when_idle ? "on\n" : "off\n");
        return 1;
    }
    if (argc >= 1 && std::strcmp(argv[1], "runloop") == 0) {
        // The run-loop timer is a request without a driver: it only says what it would do.
        std::printf("CocoaFun: would do a `%d' somehow\n", ints[1]);
        std::fflush(stdout);
        return 1;
    }
    set_idle_function(argv[1], argc);
    return 1;
}

// The reset turns every mouse drag back on and the redraw after the idle command.
static uint64_t reset_interaction_state(uint64_t value) {
    trackmouse_reset();
    idle_redraw = 1;
    return value;
}

void register_interaction_commands() {
    register_reset_hook(reset_interaction_state, "interaction state");
    register_command("idle,idlefunc", idle_command_handler);
}
