// Owns the Lua machines (the default "VM" and the named ones), running files and chunks in them,
// and Lua line mode. Lua runs only on the main thread, never from a knot file's command lines,
// and a Lua error never ends the program: every call into a state is protected.
#include "interop/lua.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/closed_world.h"
#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/strings.h"
#include "interop/lua_io.h"
#include "interop/lua_compat.h"

static void close_all_lua_machines();

LuaMachine* default_lua_machine = nullptr;
void (*lua_program_functions)(lua_State* L) = nullptr;
unsigned char lua_line_mode = 0;
unsigned char lua_stack_check = 0;
unsigned char lua_debug_flag = 0;
unsigned char lua_source_armed = 0;
std::string last_lua_run_file = "not set";
std::string lua_rerun_file;
std::string lua_debug_source;

// Ordered by name, so "lua list" is stable.
static std::map<std::string, LuaMachine*> named_lua_machines;
static std::string prompt_before_line_mode;

static void ensure_closed_at_exit() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit(close_all_lua_machines);
}

// The text of a failed call's error value without calling any metamethod (which could fail
// again outside protection).
static std::string lua_error_text(lua_State* L) {
    int t = lua_type(L, -1);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) return lua_tostring(L, -1);
    return std::string("(error object is a ") + lua_typename(L, t) + " value)";
}

void report_lua_status(lua_State* L) {
    report_format("!%s", lua_error_text(L).c_str());
    lua_pop(L, 1);
}

int call_lua_protected(LuaMachine* machine, int nargs, int nresults) {
    // Nothing a closed-world line sets off reaches Lua, not even the user's own callbacks.
    if (in_closed_world()) {
        lua_pop(machine->state, nargs + 1);
        lua_pushstring(machine->state, "closed world: no Lua");
        return LUA_ERRRUN;
    }
    static int depth = 0;
    if (depth++ == 0) lua_interrupt_mark = interrupt_count();
    machine->running++;
    int status = lua_pcall(machine->state, nargs, nresults, 0);
    machine->running--;
    if (--depth == 0) lua_sethook(machine->state, lua_interrupt_hook, LUA_MASKCOUNT, kLuaInterruptCount);
    return status;
}

static std::string resource_lua_file(const std::string& name) {
    if (name.find('/') != std::string::npos) return "";
    std::string path = resource_dir + "/Lua/" + name;
    FILE* g = std::fopen(path.c_str(), "r");
    if (!g) return "";
    std::fclose(g);
    return path;
}

// A file name as run: the search path (working folder first) quietly, then the resource folder's
// Lua folder, which is also on package.path; "" after the opener's complaint when neither has it.
// The program's own scripts (resource_first) come from the resource folder before the search
// path, so a file of that name in the working folder cannot stand in for them.
static std::string find_lua_file(const std::string& name, bool resource_first) {
    if (resource_first) {
        std::string path = resource_lua_file(name);
        if (!path.empty() || name.rfind("Quixoran-", 0) == 0 || name.rfind("QX-", 0) == 0) {
            // The program's own helpers come from its home or not at all.
            if (path.empty()) report_formatted_string("!can't open file `%s'", name.c_str());
            return path;
        }
    }
    FILE* f = nullptr;
    report_found_path = 1;
    complain_on_open_failure = 0;
    if (open_file_on_search_path(name.c_str(), "r", &f)) {
        std::string path = text_buffer;
        std::fclose(f);
        return path;
    }
    report_found_path = 0;
    std::string path = resource_first ? "" : resource_lua_file(name);
    if (!path.empty()) return path;
    report_formatted_string("!can't open file `%s'", name.c_str());
    return "";
}

static void run_lua_file_from(LuaMachine* machine, const char* file, bool resource_first);

void run_lua_file(LuaMachine* machine, const char* file) {
    // The program's own helpers (QX-...) come from its home only, whoever names them.
    const std::string name = file ? file : "";
    run_lua_file_from(machine, file, name.rfind("QX-", 0) == 0);
}

static void run_lua_file_from(LuaMachine* machine, const char* file, bool resource_first) {
    if (!machine || !machine->state) {
        report_message("!no Lua VM");
        return;
    }
    std::string name = file ? file : "";
    if (!ends_with(name, ".lua")) name += ".lua";
    std::string path = find_lua_file(name, resource_first);
    if (path.empty()) return;
    lua_State* L = machine->state;
    if (string_contains(path, lua_debug_source)) {
        lua_pushboolean(L, lua_debug_flag != 0);
        lua_setglobal(L, "luaDebug");
        if (lua_source_armed) {
            lua_pushstring(L, path.c_str());
            lua_setglobal(L, "luaSource");
            lua_source_armed = 0;
        }
    }
    int top = lua_gettop(L);
    if (luaL_loadfile(L, path.c_str()) != LUA_OK || call_lua_protected(machine, 0, LUA_MULTRET) != LUA_OK) {
        report_lua_status(L);
    }
    lua_settop(L, top);
}

void run_lua_text(LuaMachine* machine, const char* text) {
    if (lua_refused_here()) return;
    if (!machine || !machine->state) {
        report_message("!no Lua VM");
        return;
    }
    lua_State* L = machine->state;
    int top = lua_gettop(L);
    if (luaL_loadstring(L, text ? text : "") != LUA_OK || call_lua_protected(machine, 0, 0) != LUA_OK) {
        std::string message = lua_error_text(L);
        report_format("!an error: %s", message.c_str());
        // With windows the report goes to the command window; the terminal sees it too.
        if (graphics_enabled) {
            std::printf("!an error: %s\n", message.c_str());
            std::fflush(stdout);
        }
    }
    lua_settop(L, top);
}

// Fills the machine: a new state with the standard libraries and the program functions,
// package.path, qxhome_path, then "Quixoran-init.lua". False (after a message) without memory or
// without the Lua library.
static bool init_lua_machine(LuaMachine* machine, const char* name) {
    machine->name = name ? name : "";
    if (!lua_library_loaded()) return false;  // after the message naming the library
    machine->state = new_lua_state_with_libraries();
    if (!machine->state) {
        report_message("!not enough memory for a Lua VM");
        return false;
    }
    ensure_closed_at_exit();
    lua_State* L = machine->state;
    if (lua_program_functions) lua_program_functions(L);
    install_lua_output_files(L);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        // Only the program's own Lua folder: a module is never looked for in the working folder.
        std::string path = resource_dir + "/Lua/?.lua";
        lua_pushstring(L, path.c_str());
        lua_setfield(L, -2, "path");
        // C modules only from absolute folders: "./?.so" would load a library from whatever
        // folder the program was started in.
        lua_getfield(L, -1, "cpath");
        std::string cpath = lua_isstring(L, -1) ? lua_tostring(L, -1) : "", kept;
        lua_pop(L, 1);
        size_t start = 0;
        while (start <= cpath.size()) {
            size_t end = cpath.find(';', start);
            if (end == std::string::npos) end = cpath.size();
            const std::string entry = cpath.substr(start, end - start);
            if (!entry.empty() && entry[0] == '/') kept += (kept.empty() ? "" : ";") + entry;
            start = end + 1;
        }
        lua_pushstring(L, kept.c_str());
        lua_setfield(L, -2, "cpath");
    }
    lua_pop(L, 1);
    lua_pushstring(L, home_dir.c_str());
    lua_setglobal(L, "qxhome_path");
    run_lua_file_from(machine, "Quixoran-init.lua", true);
    if (params.verbose >= 2) print_format("created Lua VM `%s'\n", machine->name.c_str());
    return true;
}

bool lua_interpreter_available() { return !secure_mode && !file_command_mode; }

bool lua_refused_here() {
    if (lua_interpreter_available()) return false;
    report_message("!secure mode: no Lua");
    return true;
}

// The machine of that name, made on first use and kept to the exit; null after a message when
// Lua may not run here (secure mode) or no state can be made.
static LuaMachine* named_lua_machine(const char* name) {
    if (lua_refused_here()) return nullptr;
    std::string key = name ? name : "";
    auto found = named_lua_machines.find(key);
    if (found != named_lua_machines.end()) return found->second;
    LuaMachine* machine = new LuaMachine;
    if (!init_lua_machine(machine, key.c_str())) {
        delete machine;
        return nullptr;
    }
    named_lua_machines[key] = machine;
    return machine;
}

LuaMachine* find_named_lua_machine(const char* name) {
    auto found = named_lua_machines.find(name ? name : "");
    return found == named_lua_machines.end() ? nullptr : found->second;
}

bool run_in_named_lua_vm(const char* file, const char* name) {
    LuaMachine* machine = named_lua_machine(name);
    if (!machine) return false;
    run_lua_file_from(machine, file, true);
    return true;
}

void set_named_lua_vm_arguments(const char* name, const char* const* words, int count) {
    LuaMachine* machine = named_lua_machine(name);
    if (!machine) return;
    lua_State* L = machine->state;
    lua_createtable(L, count > 0 ? count : 0, 0);
    for (int i = 0; i < count; i++) {
        lua_pushstring(L, words[i] ? words[i] : "");
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "arg");
}

std::string list_named_lua_machines() {
    std::string text;
    for (auto& entry : named_lua_machines) text += entry.first + "\n";
    return text;
}

LuaMachine* ensure_default_lua_machine() {
    if (default_lua_machine) return default_lua_machine;
    if (lua_refused_here()) return nullptr;
    LuaMachine* machine = new LuaMachine;
    if (!init_lua_machine(machine, "VM")) {
        delete machine;
        return nullptr;
    }
    default_lua_machine = machine;
    run_lua_text(machine, "arg = {}");
    return machine;
}

static void close_machine(LuaMachine* machine) {
    if (machine->state) lua_close(machine->state);
    delete machine;
}

bool close_default_lua_machine() {
    if (!default_lua_machine) return true;
    if (default_lua_machine->running) {
        report_message("!the Lua VM is running: not closing it");
        return false;
    }
    if (params.verbose >= 2) {
        std::printf("closing %s\n", default_lua_machine->name.c_str());
        std::fflush(stdout);
    }
    LuaMachine* machine = default_lua_machine;
    default_lua_machine = nullptr;
    close_machine(machine);
    return true;
}

// Every machine, at exit.
static void close_all_lua_machines() {
    if (default_lua_machine) {
        LuaMachine* machine = default_lua_machine;
        default_lua_machine = nullptr;
        close_machine(machine);
    }
    for (auto& entry : named_lua_machines) close_machine(entry.second);
    named_lua_machines.clear();
}

void begin_lua_line_mode() {
    if (!lua_line_mode) prompt_before_line_mode = prompt;
    lua_line_mode = 1;
    set_prompt("Lua> ", 1);
}

static void end_lua_line_mode() {
    lua_line_mode = 0;
    set_prompt(prompt_before_line_mode.empty() ? prompt.c_str() : prompt_before_line_mode.c_str(), 1);
}

// A line of at least two words, the first "lua" and the last "end", leaves line mode; any other
// line is Lua text for the default machine.
void lua_executor_hook(const char* line) {
    std::string text = line ? line : "";
    std::vector<std::string> words = split_string(" ", trim_string(text, " \t\r\n\f\v"), false);
    if (words.size() >= 2 && words.front() == "lua" && words.back() == "end") {
        end_lua_line_mode();
        return;
    }
    if (!default_lua_machine) return;
    run_lua_text(default_lua_machine, text.c_str());
}

void dump_lua_stack(lua_State* L) {
    int n = lua_gettop(L);
    print_format("stack (%d entr%s):\n", n, n == 1 ? "y" : "ies");
    for (int k = 1; k <= n; k++) {
        print_format("%d: ", k);
        switch (lua_type(L, k)) {
            case LUA_TBOOLEAN: print_text(lua_toboolean(L, k) ? "true\n" : "false\n"); break;
            case LUA_TNUMBER: print_format("%g\n", lua_tonumber(L, k)); break;
            case LUA_TSTRING: print_format("`%s'\n", lua_tostring(L, k)); break;
            default: print_format("%s\n", luaL_typename(L, k)); break;
        }
    }
    execute_command_line("echo -f");
}
