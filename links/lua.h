// The parts of the Lua link that the command language calls.
#pragma once

extern unsigned char lua_line_mode;
extern unsigned char lua_capture_active;
void run_lua_line(const char* line);
void lua_capture_text(const char* text);

// Whether a Lua interpreter is linked into this build (until it is, callers with another way
// take that way).
bool lua_interpreter_available();
// Runs a Lua file (".lua" added, found on the read search path) or chunk in the interpreter
// state of that name, made on first use; false after "!no Lua VM" when it cannot.
bool run_in_named_lua_vm(const char* file, const char* machine);
