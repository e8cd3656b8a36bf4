// Lua output capture (captureQX and its table forms, paramQX) on the shared capture stack, and the
// callbacks through which Lua takes over input, follows relaxation steps, drawing and resizing.
// All callbacks use the default machine and call Lua functions by global name; a callback that
// fails is reported once and then removed, so a broken script never floods the console.
#include "interop/lua_callbacks.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/closed_world.h"
#include "core/capture_stack.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/strings.h"
#include "interop/lua.h"
#include "interop/lua_compat.h"
#include "interop/lua_functions.h"
#include "ui/modes/modes.h"

// Commands run for a script print into a capture buffer, and the lines come back to Lua as a
// string, word tables or one typed value. In the other direction, events of the program become
// calls of global Lua functions. Input events pass only while their flag is on: mouseQX and
// keyboardQX set the flags, and a failed call clears them. The relaxation, drawing and resize
// calls depend on a stored function name instead, where an empty name means no callback. Both
// kinds of call put the Lua stack back to its earlier height, and the reset hook clears flags and
// names together.
static void lua_passive_motion_callback(int x, int y);

// Only a captureQX call that got at least one line changes this; the table forms and paramQX leave
// it as it was.
std::string last_capture;
unsigned char lua_handles_mouse = 0, lua_handles_keyboard = 0;
// Motion needs its own flag and lua_handles_mouse as well, while passive motion depends on its own
// flag and an installed hook.
static unsigned char lua_handles_motion = 0, lua_handles_passive_motion = 0;

namespace {

// The lines a command printed, captured under suspended line mode.
std::vector<std::string> captured_lines(lua_State* L, const std::string& command) {
    // Declared outside the inner block because the lines are read after the buffer has been popped
    // and both suspensions have ended.
    CaptureBuffer buffer;
    {
        LineModeSuspended suspended;
        EchoSuspended not_typed;  // the line itself is no output of the command
        // Push and pop must stay paired around the command: the stack refers to a local buffer,
        // which must be off it before this function returns.
        push_capture_buffer(&buffer);
        execute_command_line(command.c_str());
        pop_capture_buffer();
    }
    // A stop taken by the command would otherwise be noticed only at the next regular poll, up to
    // 10000 Lua instructions later. This makes the script stop at its next instruction.
    lua_notice_interrupt(L);
    return buffer.lines;
}

std::vector<std::string> line_words(const std::string& line) {
    return split_string(" ", trim_string(line, kCaptureSpace), true);
}

// Leaves one new table on top of the stack. The words "a b c" get the keys 0, 1, 2 when first_key
// is 0, and 1, 2, 3 when it is 1. Lua's # operator does not count key 0, so a script gets 2 for
// the first table and 3 for the second.
void push_words(lua_State* L, const std::vector<std::string>& words, int first_key) {
    lua_createtable(L, static_cast<int>(words.size()), 0);
    lua_Integer k = first_key;
    for (const std::string& w : words) {
        lua_pushstring(L, w.c_str());
        // The word is on top and the table just below it, hence -2; the call pops the word and
        // leaves the table for the next round.
        lua_rawseti(L, -2, k++);
    }
}

// captureQX and the two first-line table forms (keys from 0 or from 1).
int capture_first_line(lua_State* L, const char* name, bool split, int first_key) {
    if (!lua_argument_count_ok(L, 1, 1, name)) return 0;
    // lua_type is stricter than lua_isstring, which would also accept a number.
    if (lua_type(L, 1) != LUA_TSTRING) {
        report_message("!was expecting a string");
        return 0;
    }
    // The text is copied before the stack is cleared, since Lua keeps the pointer valid only while
    // the string is still on the stack.
    std::string command = lua_tostring(L, 1);
    lua_settop(L, 0);
    std::vector<std::string> lines = captured_lines(L, command);
    // A command that prints nothing gives the script no result, which reads as nil. A blank first
    // line is different: captureQX then returns an empty string.
    if (lines.empty()) return 0;
    if (split) {
        // Only the first line is used here; further lines are captured but dropped.
        push_words(L, line_words(lines.front()), first_key);
    } else {
        last_capture = trim_string(lines.front(), kCaptureSpace);
        lua_pushstring(L, last_capture.c_str());
    }
    return 1;
}

}  // namespace

int lua_captureQX(lua_State* L) { return capture_first_line(L, "captureQX", false, 0); }
int lua_tcaptureQX(lua_State* L) { return capture_first_line(L, "tcaptureQX", true, 0); }
int lua_lcaptureQX(lua_State* L) { return capture_first_line(L, "lcaptureQX", true, 1); }

// Returns a table of tables, both counted from 1. For a command that prints "a b" and then "c",
// t[1][2] is "b" and t[2][1] is "c".
int lua_mlcaptureQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 1, 1, "mlcaptureQX")) return 0;
    if (lua_type(L, 1) != LUA_TSTRING) {
        report_message("!was expecting a string");
        return 0;
    }
    std::string command = lua_tostring(L, 1);
    lua_settop(L, 0);
    std::vector<std::string> lines = captured_lines(L, command);
    if (lines.empty()) return 0;
    lua_createtable(L, static_cast<int>(lines.size()), 0);
    lua_Integer k = 1;
    for (const std::string& line : lines) {
        // The inner table lands on top of the outer one, so the store below finds the outer table
        // at -2 and takes the inner one off.
        push_words(L, line_words(line), 1);
        lua_rawseti(L, -2, k++);
    }
    return 1;
}

// paramQX(name): the value that "param NAME" prints as "NAME = VALUE": on/true and off/false as
// booleans, a value with a dot as a real, any other as an integer; "unknown" when the printed
// line is not of that form.
int lua_paramQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 1, 1, "paramQX")) return 0;
    // A number is accepted as a name here; any other non-string value becomes the empty name and
    // is answered with "missing argument".
    std::string name = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    lua_settop(L, 0);
    if (name.empty()) {
        // This and "unknown" are ordinary string results, not errors, so a script tells them from
        // a value by their type: real values come back as booleans or numbers.
        lua_pushstring(L, "missing argument");
        return 1;
    }
    std::vector<std::string> lines = captured_lines(L, "param " + name);
    std::vector<std::string> words;
    if (!lines.empty()) words = split_string(" ", trim_string(lines.front(), kCaptureSpace), false);
    // The line must split into exactly three words. "vscale = 0.45" passes and gives 0.45, but a
    // value of two words makes four and ends as "unknown".
    if (words.size() != 3 || words[1] != "=") {
        lua_pushstring(L, "unknown");
        return 1;
    }
    const std::string& value = words[2];
    if (value == "on" || value == "true") {
        lua_pushboolean(L, 1);
    } else if (value == "off" || value == "false") {
        lua_pushboolean(L, 0);
    } else if (value.find('.') != std::string::npos) {
        // The dot decides the Lua number type: "3.0" becomes a float, "3" an integer.
        lua_pushnumber(L, std::strtod(value.c_str(), nullptr));
    } else {
        int integer = 0;
        // A value that does not begin with a readable integer comes back as 0.
        if (!read_leading_int(value.c_str(), &integer)) integer = 0;
        lua_pushinteger(L, integer);
    }
    return 1;
}

// ---- Input.

void lua_passive_motion_callback(int x, int y);

// Each call adds one kind of handling and leaves the others as they are; only the call without
// arguments removes them, all three at once. A script that wants motion must ask for "mouse" too,
// because lua_motion_callback tests both flags.
int lua_mouseQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 0, 1, "mouseQX")) return 0;
    if (lua_gettop(L) == 0) {
        lua_handles_mouse = lua_handles_motion = lua_handles_passive_motion = 0;
        set_passive_motion_hook(nullptr);
        print_text("all mouse handling turned off\n");
        return 0;
    }
    std::string action = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    if (action == "mouse") {
        lua_handles_mouse = 1;
        print_text("handling mouse\n");
    } else if (action == "motion") {
        lua_handles_motion = 1;
        print_text("handling mouse motion\n");
    } else if (action == "passive") {
        lua_handles_passive_motion = 1;
        // Passive motion arrives through an installed hook, so setting the flag alone would
        // deliver nothing.
        set_passive_motion_hook(lua_passive_motion_callback);
        print_text("handling mouse passive motion\n");
    } else {
        report_formatted_string("!unknown action `%s'", action.c_str());
    }
    return 0;
}

int lua_keyboardQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 0, 1, "keyboardQX")) return 0;
    if (lua_gettop(L) == 0) {
        lua_handles_keyboard = 0;
        if (params.verbose >= 2) print_text("keyboard handling turned off\n");
        return 0;
    }
    // An argument that is no string or number becomes an empty word and is reported below as an
    // unknown action.
    std::string action = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    if (action == "keyboard") {
        lua_handles_keyboard = 1;
        if (params.verbose >= 2) print_text("handling keyboard\n");
    } else {
        report_formatted_string("!unknown action `%s'", action.c_str());
    }
    return 0;
}

namespace {

// Pushes the global function of the default machine; false (nothing pushed) when it is not one.
bool push_global_function(const char* name) {
    if (!default_lua_machine) return false;
    lua_State* L = default_lua_machine->state;
    // lua_getglobal pushes a value even when the name is undefined (nil), so the failing path has
    // to pop it.
    if (lua_getglobal(L, name) == LUA_TFUNCTION) return true;
    lua_pop(L, 1);
    return false;
}

// Calls the pushed function with its arguments for one result read as a boolean. A failure is
// reported and turns the handling off (through `off`), so it is reported once.
bool call_input_function(int nargs, unsigned char* flag_a, unsigned char* flag_b) {
    lua_State* L = default_lua_machine->state;
    // The height from before the function was pushed. With four arguments on an otherwise empty
    // stack, lua_gettop is 5 and top is 0.
    int top = lua_gettop(L) - nargs - 1;
    bool handled = false;
    if (call_lua_protected(default_lua_machine, nargs, 1) != LUA_OK) {
        report_lua_status(L);
        report_message("!something went wrong!");
        // The flag is also how the caller learns of the failure, as the returned false may equally
        // mean that Lua declined the event.
        if (flag_a) *flag_a = 0;
        if (flag_b) *flag_b = 0;
    } else {
        // A function that returns nothing yields nil here, which counts as not handled.
        handled = lua_toboolean(L, -1) != 0;
    }
    // Removes the result or whatever a failed call left, so repeated events cannot fill the stack.
    lua_settop(L, top);
    return handled;
}

}  // namespace

int lua_mouse_callback(int x, int y, int button, int state) {
    if (!lua_handles_mouse || !default_lua_machine) return 0;
    if (!push_global_function("__mouseFunc")) {
        print_text("not found\n");
        return 0;
    }
    lua_State* L = default_lua_machine->state;
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushnumber(L, button);
    lua_pushboolean(L, state != 0);
    // A failure in __mouseFunc turns motion off too, since motion is not delivered without mouse
    // handling.
    return call_input_function(4, &lua_handles_mouse, &lua_handles_motion);
}

int lua_motion_callback(int x, int y) {
    if (!lua_handles_motion || !lua_handles_mouse || !default_lua_machine) return 0;
    if (!push_global_function("__mouseMotionFunc")) return 0;
    lua_State* L = default_lua_machine->state;
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    // Here only motion is given up on failure; button events keep going to Lua.
    return call_input_function(2, &lua_handles_motion, nullptr);
}

static void lua_passive_motion_callback(int x, int y) {
    if (!lua_handles_passive_motion || !default_lua_machine) return;
    if (!push_global_function("__mousePassiveMotionFunc")) return;
    lua_State* L = default_lua_machine->state;
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    call_input_function(2, &lua_handles_passive_motion, nullptr);
    // The flag may have been cleared by a failed call or by the script calling mouseQX() inside
    // it; in both cases the hook goes, and removing it twice does no harm.
    if (!lua_handles_passive_motion) set_passive_motion_hook(nullptr);
}

int lua_keyboard_callback(const char* key, int pressed, int x, int y) {
    if (!lua_handles_keyboard || !default_lua_machine) return 0;
    if (!push_global_function("__keyboardFunc")) {
        print_text("not found\n");
        return 0;
    }
    lua_State* L = default_lua_machine->state;
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushstring(L, key ? key : "");
    lua_pushboolean(L, pressed != 0);
    return call_input_function(4, &lua_handles_keyboard, nullptr);
}

// Special keys reach the same __keyboardFunc as ordinary ones, but the fourth argument is an
// integer of modifiers instead of the pressed boolean. A script can tell the two by its type, and
// must remember that 0 counts as true in Lua.
int lua_special_key_callback(const char* name, int modifiers, int x, int y) {
    if (!lua_handles_keyboard || !default_lua_machine) return 0;
    if (!push_global_function("__keyboardFunc")) {
        print_text("not found\n");
        return 0;
    }
    lua_State* L = default_lua_machine->state;
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_pushstring(L, name ? name : "other");
    lua_pushinteger(L, modifiers);
    return call_input_function(4, &lua_handles_keyboard, nullptr);
}

// ---- Relaxation, drawing and resize callbacks.

namespace {

// Indexed by LuaCallback, so the order must follow the values of that enumeration.
const char* const kCallbackWords[LUA_CALLBACK_COUNT] = {"relax", "draw", "resize"};
// Names are kept, not function references: each call looks the global up again, so a function the
// script redefines is used from the next call on.
std::string callback_names[LUA_CALLBACK_COUNT];

void call_named_callback(LuaCallback which, int a, int b, int nargs) {
    std::string& name = callback_names[which];
    // A closed-world line (a file's relaxation) neither reaches Lua nor undoes the user's callback.
    if (name.empty() || !default_lua_machine || in_closed_world()) return;
    lua_State* L = default_lua_machine->state;
    int top = lua_gettop(L);
    // The type is not checked here. If the global has vanished since it was set, the call of nil
    // fails, is reported and unsets the callback.
    lua_getglobal(L, name.c_str());
    lua_pushinteger(L, a);
    if (nargs == 2) lua_pushinteger(L, b);
    if (call_lua_protected(default_lua_machine, nargs, 0) != LUA_OK) {
        report_lua_status(L);
        report_message("!something went wrong!");
        // name refers to the stored entry, so this unsets the callback itself, not a copy.
        name.clear();
    }
    lua_settop(L, top);
}

}  // namespace

bool lua_callback_set(LuaCallback which) { return !callback_names[which].empty(); }
void lua_relax_callback(int phase) { call_named_callback(LUA_RELAX_CALLBACK, phase, 0, 1); }
void lua_draw_callback(int phase, int component) { call_named_callback(LUA_DRAW_CALLBACK, phase, component, 2); }
void lua_resize_callback(int width, int height) { call_named_callback(LUA_RESIZE_CALLBACK, width, height, 2); }

void set_lua_callback(LuaCallback which, const char* name) {
    std::string word = name ? name : "";
    if (!word.empty() && push_global_function(word.c_str())) {
        // The function was pushed only to prove that it exists.
        lua_pop(default_lua_machine->state, 1);
        callback_names[which] = word;
        if (params.verbose >= 2) print_format("%s callback set to `%s'\n", kCallbackWords[which], word.c_str());
        return;
    }
    report_formatted_string("!function `%s' does not exist", word.c_str());
    // A failed setting also drops the callback that was there before, so an empty or unknown name
    // serves to remove one.
    callback_names[which].clear();
}

static uint64_t lua_reset_hook(uint64_t value) {
    lua_handles_mouse = lua_handles_motion = lua_handles_passive_motion = lua_handles_keyboard = 0;
    for (std::string& name : callback_names) name.clear();
    set_passive_motion_hook(nullptr);
    // The value is passed through unchanged; the hook only clears state.
    return value;
}

void register_lua_reset_hook() { register_reset_hook(lua_reset_hook, "lua_reset_hook"); }
