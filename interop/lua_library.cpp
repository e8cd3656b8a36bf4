// The Lua library (Debian's liblua5.4.so.0) is opened when the first Lua state is made, not at
// start-up: the program is built against lua.h alone, and the functions it calls are defined here
// as forwarders to the library's own, looked up once. The callers keep using lua.h and its macros
// unchanged; a function lua.h declares but nothing here defines fails at link time, not at run
// time, so a new caller adds it to the list below.
#include <cstdarg>

#include "core/platform/runtime_library.h"
#include "interop/lua_compat.h"

// Every function of the library that a forwarder below (or luaL_error) calls.
#define LUA_FUNCTIONS(X)                                                                               \
    X(luaL_newstate) X(luaL_openlibs) X(luaL_checklstring) X(luaL_loadfilex) X(luaL_loadstring)        \
    X(luaL_where) X(lua_checkstack) X(lua_close) X(lua_concat) X(lua_createtable) X(lua_error)         \
    X(lua_getfield) X(lua_getglobal) X(lua_gettop) X(lua_isnumber) X(lua_isstring) X(lua_pcallk)       \
    X(lua_pushboolean) X(lua_pushcclosure) X(lua_pushinteger) X(lua_pushnumber) X(lua_pushstring)      \
    X(lua_pushvalue) X(lua_pushvfstring) X(lua_rawgeti) X(lua_rawlen) X(lua_rawseti) X(lua_setfield)   \
    X(lua_setglobal) X(lua_sethook) X(lua_settop) X(lua_toboolean) X(lua_tointegerx) X(lua_tolstring)  \
    X(lua_tonumberx) X(lua_type) X(lua_typename)
QX_RUNTIME_API(liblua, LUA_FUNCTIONS, "liblua5.4.so.0", "the Lua interpreter")

// Set once every function is bound. Only luaL_newstate asks: every other forwarder is reached
// through a state, and a state exists only once the library is open.
static bool liblua_ready = false;

bool lua_library_loaded() { return liblua_ready = liblua_loaded(); }

extern "C" {

lua_State* luaL_newstate() { return liblua_ready ? liblua.luaL_newstate() : nullptr; }
void luaL_openlibs(lua_State* L) { liblua.luaL_openlibs(L); }
const char* luaL_checklstring(lua_State* L, int arg, size_t* len) { return liblua.luaL_checklstring(L, arg, len); }
int luaL_loadfilex(lua_State* L, const char* file, const char* mode) { return liblua.luaL_loadfilex(L, file, mode); }
int luaL_loadstring(lua_State* L, const char* s) { return liblua.luaL_loadstring(L, s); }
void luaL_where(lua_State* L, int level) { liblua.luaL_where(L, level); }

// The library's own luaL_error, with its varargs handed on as a va_list.
int luaL_error(lua_State* L, const char* format, ...) {
    va_list args;
    va_start(args, format);
    liblua.luaL_where(L, 1);
    liblua.lua_pushvfstring(L, format, args);
    va_end(args);
    liblua.lua_concat(L, 2);
    return liblua.lua_error(L);
}

const char* lua_pushfstring(lua_State* L, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* text = liblua.lua_pushvfstring(L, format, args);
    va_end(args);
    return text;
}

const char* lua_pushvfstring(lua_State* L, const char* format, va_list args) {
    return liblua.lua_pushvfstring(L, format, args);
}
int lua_checkstack(lua_State* L, int n) { return liblua.lua_checkstack(L, n); }
void lua_close(lua_State* L) { liblua.lua_close(L); }
void lua_concat(lua_State* L, int n) { liblua.lua_concat(L, n); }
void lua_createtable(lua_State* L, int narr, int nrec) { liblua.lua_createtable(L, narr, nrec); }
int lua_error(lua_State* L) { return liblua.lua_error(L); }
int lua_getfield(lua_State* L, int index, const char* key) { return liblua.lua_getfield(L, index, key); }
int lua_getglobal(lua_State* L, const char* name) { return liblua.lua_getglobal(L, name); }
int lua_gettop(lua_State* L) { return liblua.lua_gettop(L); }
int lua_isnumber(lua_State* L, int index) { return liblua.lua_isnumber(L, index); }
int lua_isstring(lua_State* L, int index) { return liblua.lua_isstring(L, index); }
int lua_pcallk(lua_State* L, int nargs, int nresults, int handler, lua_KContext context, lua_KFunction k) {
    return liblua.lua_pcallk(L, nargs, nresults, handler, context, k);
}
void lua_pushboolean(lua_State* L, int b) { liblua.lua_pushboolean(L, b); }
void lua_pushcclosure(lua_State* L, lua_CFunction f, int n) { liblua.lua_pushcclosure(L, f, n); }
void lua_pushinteger(lua_State* L, lua_Integer n) { liblua.lua_pushinteger(L, n); }
void lua_pushnumber(lua_State* L, lua_Number n) { liblua.lua_pushnumber(L, n); }
const char* lua_pushstring(lua_State* L, const char* s) { return liblua.lua_pushstring(L, s); }
void lua_pushvalue(lua_State* L, int index) { liblua.lua_pushvalue(L, index); }
int lua_rawgeti(lua_State* L, int index, lua_Integer n) { return liblua.lua_rawgeti(L, index, n); }
lua_Unsigned lua_rawlen(lua_State* L, int index) { return liblua.lua_rawlen(L, index); }
void lua_rawseti(lua_State* L, int index, lua_Integer n) { liblua.lua_rawseti(L, index, n); }
void lua_setfield(lua_State* L, int index, const char* key) { liblua.lua_setfield(L, index, key); }
void lua_setglobal(lua_State* L, const char* name) { liblua.lua_setglobal(L, name); }
void lua_sethook(lua_State* L, lua_Hook hook, int mask, int count) { liblua.lua_sethook(L, hook, mask, count); }
void lua_settop(lua_State* L, int index) { liblua.lua_settop(L, index); }
int lua_toboolean(lua_State* L, int index) { return liblua.lua_toboolean(L, index); }
lua_Integer lua_tointegerx(lua_State* L, int index, int* isnum) { return liblua.lua_tointegerx(L, index, isnum); }
const char* lua_tolstring(lua_State* L, int index, size_t* len) { return liblua.lua_tolstring(L, index, len); }
lua_Number lua_tonumberx(lua_State* L, int index, int* isnum) { return liblua.lua_tonumberx(L, index, isnum); }
int lua_type(lua_State* L, int index) { return liblua.lua_type(L, index); }
const char* lua_typename(lua_State* L, int type) { return liblua.lua_typename(L, type); }

}  // extern "C"
