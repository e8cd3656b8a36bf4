// What the program-function files of the Lua link share: the functions registered as Lua globals,
// the line-mode guard they run commands under, and the slots filled by layers still to come.
#pragma once
#include "core/clock.h"

struct lua_State;

// Registers the functions below as globals of a new state (lua.cpp calls it through its hook).
void register_lua_program_functions(lua_State* L);

// ---- lua_functions.cpp
int lua_dirQX(lua_State* L);
// ---- lua_capture.cpp
int lua_captureQX(lua_State* L);
int lua_tcaptureQX(lua_State* L);
int lua_lcaptureQX(lua_State* L);
int lua_mlcaptureQX(lua_State* L);
int lua_paramQX(lua_State* L);
int lua_mouseQX(lua_State* L);
int lua_keyboardQX(lua_State* L);

extern Stopwatch lua_stopwatch;  // restarted by "lua run"; timeQX reads it

// Reports "!wrong number of arguments (%d) for %s command" unless low <= count <= high.
bool lua_argument_count_ok(lua_State* L, int low, int high, const char* name);

// Command lines run from Lua reach the command language, not the line-mode hook; line mode that
// was on comes back afterwards, and line mode a command switched on stays.
struct LineModeSuspended {
    unsigned char saved;
    LineModeSuspended();
    ~LineModeSuspended();
};

// The scenery layer's reader of entity text (second argument 0); null until that layer exists.
extern int (*lua_scenery_adder)(const char* text, int flag);

// A file pattern ("*" and "?" over letters, digits, underscore, minus, blank and dot) as an
// ECMAScript expression for whole names.
#include <string>
std::string file_pattern_to_regex(const std::string& pattern);
