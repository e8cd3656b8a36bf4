// The one place that knows which Lua the program is built against (5.4 from liblua5.4-dev):
// state creation, library opening and the version text. A later Lua changes only this file.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/interrupt_check.h"

// Lua code polls the program's interrupt check through a count hook: a loop that never ends
// stops at the interrupt with an error its caller reports, and the program goes on. A stop served
// since the outermost call began (also by a command the code ran) makes the hook raise on every
// instruction until that call returns, so no pcall inside can swallow it.
constexpr int kLuaInterruptCount = 10000;  // instructions between two polls
inline unsigned lua_interrupt_mark = 0;    // the stop count when the outermost call began
inline void lua_interrupt_hook(lua_State* L, lua_Debug*) {
    if (interrupted_since(lua_interrupt_mark)) {
        lua_sethook(L, lua_interrupt_hook, LUA_MASKCOUNT, 1);
        luaL_error(L, "interrupted");
    }
}
// After a program function ran commands: a stop they took raises at the next Lua instruction (a
// loop of such calls may run few instructions between them).
inline void lua_notice_interrupt(lua_State* L) {
    if (interrupt_count() != lua_interrupt_mark) lua_sethook(L, lua_interrupt_hook, LUA_MASKCOUNT, 1);
}

// Opens the Lua library on the first call (interop/lua_library.cpp); false, after a "!" message
// naming the library on each call, when it cannot be loaded.
bool lua_library_loaded();

// A fresh state with every standard library open (base, package, coroutine, table, io, os,
// string, math, utf8, debug) and the interrupt hook set; null when no memory is left or the
// library is missing (the latter after its message).
inline lua_State* new_lua_state_with_libraries() {
    if (!lua_library_loaded()) return nullptr;
    lua_State* L = luaL_newstate();
    if (L) {
        luaL_openlibs(L);
        lua_sethook(L, lua_interrupt_hook, LUA_MASKCOUNT, kLuaInterruptCount);
    }
    return L;
}

// The version of the interpreter's headers, "5.4.x".
constexpr const char* kLuaVersionMajor = LUA_VERSION_MAJOR;
constexpr const char* kLuaVersionMinor = LUA_VERSION_MINOR;
constexpr const char* kLuaVersionRelease = LUA_VERSION_RELEASE;
