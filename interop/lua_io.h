// Lua's file writing through the program's output routine (io.open for writing, io.output).
#pragma once

struct lua_State;

// Replaces io.open and io.output of a fresh state: their writing forms go out through the output
// routine; everything else they do stays the library's. Nothing when the library is missing.
void install_lua_output_files(lua_State* L);
