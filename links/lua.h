// The parts of the Lua link that the command language calls.
#pragma once

extern unsigned char lua_line_mode;
extern unsigned char lua_capture_active;
void run_lua_line(const char* line);
void lua_capture_text(const char* text);
