// The Lua link: interpreter states ("machines"), the default machine "VM" of the lua command and
// the callbacks, named machines that other modules keep apart, and Lua line mode.
#pragma once
#include <string>

struct lua_State;

struct LuaMachine {
    std::string name;
    lua_State* state = nullptr;
    int running = 0;  // calls into the state in progress: a running state is never closed
};

extern LuaMachine* default_lua_machine;   // "VM"; null until a lua command makes it
extern unsigned char lua_line_mode;       // every command line goes to lua_executor_hook
extern unsigned char lua_stack_check;     // the stack is printed after each executeQX
extern unsigned char lua_debug_flag;      // the value of the global luaDebug
extern unsigned char lua_source_armed;    // the next file run sets the global luaSource
extern std::string last_lua_run_file, lua_rerun_file, lua_debug_source;

// Runs a file (".lua" added unless present; the search path first, then the resource folder's
// Lua folder) or a chunk; errors are reported and the machine stays usable. Null: "!no Lua VM".
void run_lua_file(LuaMachine* machine, const char* file);
void run_lua_text(LuaMachine* machine, const char* text);
// The named machine, or null when there is none of that name.
LuaMachine* find_named_lua_machine(const char* name);
// Runs one of the program's own scripts (the resource folder's Lua folder first) in the named
// machine; false when the machine cannot be had.
bool run_in_named_lua_vm(const char* file, const char* machine);
// Sets the global table `arg` of the named machine to the words (keys from 1).
void set_named_lua_vm_arguments(const char* machine, const char* const* words, int count);
// The default machine, made (with "arg = {}" run in it) when there is none.
LuaMachine* ensure_default_lua_machine();
// Closes the default machine; false, after a message, while it is running.
bool close_default_lua_machine();
// Names of the named machines, in the map's order.
std::string list_named_lua_machines();

// Line mode: called by the executor with each whole command line.
void lua_executor_hook(const char* line);
void begin_lua_line_mode();
// Whether Lua may run now: never from a knot file's command lines or in secure mode.
bool lua_interpreter_available();
// True, after one "!" message, when Lua may not run now.
bool lua_refused_here();
// Reports a failed call's message as "!%s" and pops it.
void report_lua_status(lua_State* L);
// Calls the function below nargs arguments on the stack with protection, counting the machine
// as running; the error (if any) is left on the stack. Returns the Lua status.
int call_lua_protected(LuaMachine* machine, int nargs, int nresults);

// The program functions (executeQX and the rest) that every new state gets, filled at start-up so
// that the interpreter does not reach up to the files that define them. Null: bare states.
extern void (*lua_program_functions)(lua_State* L);
// Prints "stack (%d entr%s):" and each entry, then runs "echo -f".
void dump_lua_stack(lua_State* L);
