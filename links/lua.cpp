// Lua line mode and output capture. The interpreter itself is not linked yet: line mode never
// switches on, so these only keep their contracts.
#include "links/lua.h"
#include "core/output.h"

unsigned char lua_line_mode = 0;
unsigned char lua_capture_active = 0;

void run_lua_line(const char*) { lua_line_mode = 0; }

void lua_capture_text(const char* text) {
    (void)text;
    report_message("!capturer is empty!!");
}

bool lua_interpreter_available() { return false; }

bool run_in_named_lua_vm(const char*, const char*) {
    report_message("!no Lua VM");
    return false;
}
