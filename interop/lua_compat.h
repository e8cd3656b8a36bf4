// The one place that knows which Lua the program is built against (5.4 from liblua5.4-dev):
// state creation, library opening and the version text. A later Lua changes only this file.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

// A fresh state with every standard library open (base, package, coroutine, table, io, os,
// string, math, utf8, debug); null when no memory is left.
inline lua_State* new_lua_state_with_libraries() {
    lua_State* L = luaL_newstate();
    if (L) luaL_openlibs(L);
    return L;
}

// The linked interpreter's version, "5.4.x".
constexpr const char* kLuaVersionMajor = LUA_VERSION_MAJOR;
constexpr const char* kLuaVersionMinor = LUA_VERSION_MINOR;
constexpr const char* kLuaVersionRelease = LUA_VERSION_RELEASE;
