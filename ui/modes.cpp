// Interaction modes and the idle callback. Owns the mode number, the idle command of mode 0 and
// the installed idle callback; the mouse and keyboard sets of each mode arrive with interaction.
#include "ui/modes.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "dynamics/relax.h"
#include "ui/console.h"
#include "ui/ui_services.h"
#include "ui/windows.h"

int interaction_mode = 0;
unsigned char idle_redraw = 1;
unsigned char draw_panel_when_idle = 1;

static IdleCallback idle_callback = nullptr;
static std::string idle_command;  // empty: none
static char idle_command_copy[kMaxInputLine + 2];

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

void idle_function() {
    if (idle_command.empty()) return;
    // The executor may change the line it runs, so it gets a copy.
    std::snprintf(idle_command_copy, sizeof idle_command_copy, "%s", idle_command.c_str());
    execute_command_line(idle_command_copy);
    if ((params.dirty || params.locdirty) && idle_redraw) postRedisplayForWindow();
}

void set_interaction_mode(int mode) {
    select_view_window();
    interaction_mode = mode;
    switch (mode) {
        case 0:
            idleFunc(idle_command.empty() ? nullptr : idle_function);
            if (params.Debug) {
                if (idle_command.empty())
                    print_text("Setting idle function to NULL.\n");
                else
                    print_format("Setting idle function to \"%s\".\n", idle_command.c_str());
            }
            break;
        case 1:
            idleFunc(relax_knot);
            hovered_bead = -1;
            dragged_bead = -1;
            enable_magnet(0);
            break;
        case 13: idleFunc(relax_knot_limit_fps); break;
        case 4:
        case 11:
        case 12:
        case 18:
        case 20: idleFunc(nullptr); break;
        default: break;
    }
}

void set_idle_function(const char* word, int count) {
    if (!graphics_enabled) return;
    bool clear = count < 1 || !word || !*word || match_abbrev(word, "NULL") || match_abbrev(word, "none") ||
                 match_abbrev(word, "null");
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
        std::printf("CocoaFun: would do a `%d' somehow\n", ints[1]);
        std::fflush(stdout);
        return 1;
    }
    set_idle_function(argv[1], argc);
    return 1;
}

void register_interaction_commands() { register_command("idle,idlefunc", idle_command_handler); }
