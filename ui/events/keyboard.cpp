// Owns the command line being edited, its history ring and the key bindings. The line never
// grows past its 102-byte buffer; every edit is shown with refresh_InputLine, and Return runs the
// line through the executor.
#include "ui/events/keyboard.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/command.h"
#include "model/knot_memory.h"
#include "core/memo.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/preferences.h"
#include "core/runtime.h"
#include "core/startup_options.h"
#include "render/scene/render_services.h"
#include "render/overlays/scene_extras.h"
#include "ui/windows/console.h"
#include "ui/events/function_keys.h"
#include "ui/events/interrupt_file.h"
#include "ui/windows/input_hooks.h"
#include "ui/modes/modes.h"
#include "ui/panel/panel.h"
#include "ui/events/modifiers.h"
#include "ui/windows/ui_services.h"
#include "ui/camera/view_rotation.h"
#include "ui/windows/windows.h"

char command_line[kCommandLineSize];
int command_line_length = 0;
int command_line_cursor = 0;
static char history_ring[kHistoryEntries][kCommandLineSize];
static int history_index = 0;
int history_offset = 0;
unsigned char end_key_used = 0;

// Insertion stops at column 98 (the cursor) and at 101 characters (the buffer), wherever the
// cursor stands.
constexpr int kLastInsertColumn = 98;
constexpr int kMaxLineLength = kCommandLineSize - 1;

// A key dropped at the end of a full line: that line is refused at Return, as every source's
// over-long line is, instead of running its front as if it were whole.
static bool line_overflowed = false;

static bool key_bindings_made = false;
static std::string key_bindings[128];

static const std::map<int, const char*> key_name_table = {
    {100, "left"}, {101, "up"},  {102, "right"}, {103, "down"}, {106, "home"}, {1, "F1"},
    {2, "F2"},     {3, "F3"},    {4, "F4"},      {5, "F5"},     {6, "F6"},     {7, "F7"},
    {8, "F8"},     {9, "F9"},    {10, "F10"},    {11, "F11"},   {12, "F12"},
};

static void show_line() { refresh_InputLine(command_line, command_line_cursor); }

static void set_line(const char* text) {
    std::memset(command_line, 0, sizeof command_line);
    std::snprintf(command_line, sizeof command_line, "%s", text);
    command_line_length = command_line_cursor = static_cast<int>(std::strlen(command_line));
    line_overflowed = false;
}

// The zoo browser's mode ends with the first key for the command line.
static void leave_zoo_mode() {
    if (interaction_mode == 8) set_interaction_mode(0);
}

// ---- History ----

static void history_back() {
    int k = history_offset < 52 ? history_offset : 52;
    history_offset = k + 1;
    set_line(history_ring[(history_index - k + 53) % kHistoryEntries]);
}

static void history_forward() {
    if (history_offset < 2) {
        history_offset = 0;
        set_line("");
        return;
    }
    int old = history_offset--;
    set_line(history_ring[(history_index - old + 55) % kHistoryEntries]);
}

// ---- Return ----

static void run_command_line_typed() {
    frames_since_input = 0;
    command_line[command_line_length] = '\0';
    if (line_overflowed) {
        if (console_open) print_text("\n");
        report_line_too_long(kMaxLineLength);
        set_line("");
        show_line();
        return;
    }
    std::string line = command_line;
    // The typed line stays in the console: refresh_InputLine has put it on the current console
    // line, so a new line ends it there; without the console it is echoed where output goes.
    if (console_open) print_text("\n");
    else print_std_string(prompt + line + "\n");
    undo_armed = 1;
    // The line's GL work (textures, shaders) belongs to the view's context, not this window's.
    select_view_window();
    if (execute_command_line(line.c_str()) == 0) exit_program(0);
    history_offset = 0;
    if (!line.empty()) {
        std::snprintf(history_ring[history_index], kCommandLineSize, "%s", line.c_str());
        history_index = (history_index + 1) % kHistoryEntries;
    }
    memo_add(line);
    set_line("");
    show_line();
    if (params.Debug >= 4) print_text("Checking for dirt ... ");
    int was_dirty = params.dirty;
    params.dirty = 0;
    check_for_dirt();
    if (params.Debug >= 4) print_text(params.dirty ? "found some.\n" : "still clean.\n");
    params.dirty |= was_dirty;
    if (graphics_enabled && (params.dirty || params.locdirty)) redisplay_view_window();
    refresh_panel_sliders();
}

// ---- The command window's keys ----

void command_line_key(unsigned char key, int, int) {
    leave_zoo_mode();
    switch (key) {
        case 1: command_line_cursor = 0; break;
        case 3:
            if (interrupt_idle_runs_by_key()) return;  // a run going: Ctrl-C stops it, as in the view
            copy_to_pasteboard(0);
            return;
        case 24: copy_to_pasteboard(0); return;
        case 4:
            if (command_line_cursor < command_line_length) {
                std::memmove(command_line + command_line_cursor, command_line + command_line_cursor + 1,
                             static_cast<size_t>(command_line_length - command_line_cursor));
                command_line_length--;
            }
            break;
        case 5: command_line_cursor = command_line_length; break;
        case 8:
        case 127:
            if (command_line_length == 0 || command_line_cursor == 0) break;
            std::memmove(command_line + command_line_cursor - 1, command_line + command_line_cursor,
                         static_cast<size_t>(command_line_length - command_line_cursor + 1));
            command_line_cursor--;
            command_line_length--;
            break;
        case 11:
            if (command_line_cursor < command_line_length) {
                std::memset(command_line + command_line_cursor, 0,
                            static_cast<size_t>(kCommandLineSize - command_line_cursor));
                command_line_length = command_line_cursor;
            }
            break;
        case 13: run_command_line_typed(); return;
        case 21: set_line(""); break;
        case 22: run_pasteboard_lines(0); return;
        case 27: execute_command_line("exit force"); return;
        case 200: history_back(); break;
        case 201: command_line_cursor += command_line_cursor < command_line_length; break;
        case 202: history_forward(); break;
        case 203: command_line_cursor -= command_line_cursor > 0; break;
        default:
            if (key == 0) return;
            if (command_line_cursor > kLastInsertColumn || command_line_length >= kMaxLineLength) {
                line_overflowed = true;
                return;
            }
            std::memmove(command_line + command_line_cursor + 1, command_line + command_line_cursor,
                         static_cast<size_t>(command_line_length - command_line_cursor + 1));
            command_line[command_line_cursor++] = static_cast<char>(key);
            command_line_length++;
            break;
    }
    show_line();
}

// ---- Special keys ----

void special_key_handler(int key, int x, int y) {
    int mods = current_modifiers();
    auto named = key_name_table.find(key);
    if (input_hooks.keyboard && input_hooks.keyboard(named == key_name_table.end() ? "other" : named->second, mods, x, y))
        return;
    if (key < 1 || key > 108) return;
    bool split_stereo_keys = startup_options.side_by_side_view != 0;
    if (key <= 12) {
        frames_since_input = 0;  // the frame-rate readout stabilizes again after any input
        process_function_key((mods & GLUT_ACTIVE_SHIFT) != 0, (mods & GLUT_ACTIVE_CTRL) != 0, key - 1);
    } else if (key >= 100 && key <= 103) {
        leave_zoo_mode();
        if (key == 100) command_line_cursor = (command_line_cursor > 1 ? command_line_cursor : 1) - 1;
        else if (key == 101) history_back();
        else if (key == 102) command_line_cursor += command_line_cursor < command_line_length;
        else history_forward();
        show_line();
    } else if (key == 104) {
        if (!split_stereo_keys) return;
        execute_command_line("txt subw toggle");
        execute_command_line("accbuff clear");
    } else if (key == 105 || key == 108) {
        if (!split_stereo_keys) return;
        execute_command_line("reset all");
        execute_command_line("txt subw on");
    } else if (key == 106) {
        params.trx = params.try_ = params.trz = 0;
        apply_view_rotation("identity", 1, 0.0);
    } else if (key == 107) {
        if (!end_key_used) {
            return_from_fullscreen();
            end_key_used = 1;
        } else {
            execute_command_line("full");
        }
    } else {
        return;
    }
    check_for_dirt();
    select_view_window();
    if (params.dirty) redisplay_view_window();
}

// ---- The view window's keys ----

void view_window_keyboard_down_function(unsigned char key, int x, int y) {
    if (key == 3 && interrupt_idle_runs_by_key()) return;
    if (key == 27) command_line_key(key, x, y);
    else viewport_keyboard_function(key, 1, x, y);
}

void view_window_keyboard_up_function(unsigned char key, int x, int y) {
    if (key != 27) viewport_keyboard_function(key, 0, x, y);
}

// ---- Key bindings ----

void exhibit_keyboard_down_func(unsigned char, int, int) {}

void exhibit_keyboard_up_func(unsigned char key, int x, int y) {
    if (key == 27) {
        command_line_key(key, x, y);
        return;
    }
    if (key >= 128) return;
    if (key_bindings_made) {
        std::string command = key_bindings[key];  // the command may rebind its own key
        execute_command_line(command.c_str());
    }
    postRedisplayForWindow();
}

const char* key_binding(unsigned char key) { return key < 128 ? key_bindings[key].c_str() : ""; }

static void bindkey(const char* key_word, const char* command, int count) {
    // A bound key runs its command later, outside the secure mode of a knot file's command line.
    if (file_command_mode && count >= 1) {
        report_message("!secure mode: no key bindings from a knot file");
        return;
    }
    if (!graphics_enabled) {
        // No view window takes the keys; saying so beats ignoring the command.
        report_message("!key bindings need the view window");
        return;
    }
    unsigned char key = static_cast<unsigned char>(key_word[0]);
    select_view_window();
    install_view_keyboard(exhibit_keyboard_down_func);
    install_view_keyboard_up(exhibit_keyboard_up_func);
    key_bindings_made = true;
    if (count == 0) {
        for (int k = 0; k < 128; k++)
            if (!key_bindings[k].empty()) print_format("%c --> %s\n", k, key_bindings[k].c_str());
        return;
    }
    if (key < 128) key_bindings[key] = count >= 2 ? command : "";
}

static int bindkey_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    bindkey(argv[1], argv[2], argc);
    return 1;
}

void register_keyboard_commands() {
    window_keys = {command_line_key, special_key_handler, view_window_keyboard_down_function,
                   view_window_keyboard_up_function};
    register_command("bindkey,bind", bindkey_command);
}
