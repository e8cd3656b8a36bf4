// Lua's io library writes through the program's output routine: io.open in a mode that writes
// ("w", "a" or any with "+") and io.output with a file name get a stream of the routine (regular files only, written beside
// the target and renamed over it at the close, every write and the close checked), whose failures
// come back to the script in Lua's own form (nil, a message and a code). Reading is the library's.
#include "interop/lua_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "core/platform/runtime_library.h"
#include "core/safe_file.h"
#include "interop/lua_compat.h"

// The library's functions this file calls beyond those the program forwards (lua_library.cpp).
#define LUA_IO_FUNCTIONS(X)                                                                            \
    X(lua_newuserdatauv) X(luaL_setmetatable) X(luaL_checkudata) X(luaL_optlstring) X(lua_pushnil)     \
    X(lua_callk) X(lua_rotate)
QX_RUNTIME_API(lua_io_api, LUA_IO_FUNCTIONS, "liblua5.4.so.0", "the Lua interpreter")

namespace {

// The library's file handle with the name kept for the messages; liolib reads only the first part.
struct OutputHandle {
    luaL_Stream stream;
    char name[256];
};

int fail_result(lua_State* L, const char* text, const char* name, int code) {
    lua_io_api.lua_pushnil(L);
    lua_pushfstring(L, text, name);
    lua_pushinteger(L, code);
    return 3;
}

// The handle's close: the routine commits the file, or reports why not and keeps the old one.
int close_output_handle(lua_State* L) {
    auto* h = static_cast<OutputHandle*>(lua_io_api.luaL_checkudata(L, 1, LUA_FILEHANDLE));
    FILE* f = h->stream.f;
    h->stream.f = nullptr;
    // At the program's exit the routine may have committed the file already.
    if (!f || !is_output_stream(f)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    if (std::fclose(f) == 0) {
        lua_pushboolean(L, 1);
        return 1;
    }
    return fail_result(L, "error writing `%s'", h->name, EIO);
}

bool writing_mode(const char* mode) { return mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+'); }

// The modes C's fopen takes: r, w or a, then an optional +, then an optional b.
bool valid_mode(const char* mode) {
    if (!*mode || !std::strchr("rwa", *mode)) return false;
    mode++;
    if (*mode == '+') mode++;
    if (*mode == 'b') mode++;
    return *mode == '\0';
}

// Pushes a handle of the routine's for the name, or nothing; false after the routine's message.
// "r+" updates a copy of the file from its start, so the old file stays whole until the close.
bool push_output_handle(lua_State* L, const char* name, const char* mode) {
    FILE* f = open_output_path(name, mode[0] != 'w');
    if (!f) return false;
    if (mode[0] == 'r' && std::fseek(f, 0, SEEK_SET) != 0) {
        discard_output(f);
        return false;
    }
    auto* h = static_cast<OutputHandle*>(lua_io_api.lua_newuserdatauv(L, sizeof(OutputHandle), 0));
    h->stream.f = nullptr;
    h->stream.closef = nullptr;  // a closed handle until it is complete
    std::snprintf(h->name, sizeof h->name, "%s", name);
    lua_io_api.luaL_setmetatable(L, LUA_FILEHANDLE);
    h->stream.f = f;
    h->stream.closef = close_output_handle;
    return true;
}

// The library's own function (upvalue 1) with this call's arguments.
int call_original(lua_State* L) {
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_io_api.lua_rotate(L, 1, 1);
    lua_io_api.lua_callk(L, n, LUA_MULTRET, 0, nullptr);
    return lua_gettop(L);
}

int io_open(lua_State* L) {
    const char* name = luaL_checklstring(L, 1, nullptr);
    const char* mode = lua_io_api.luaL_optlstring(L, 2, "r", nullptr);
    if (!valid_mode(mode)) return luaL_error(L, "bad argument #2 to 'open' (invalid mode)");
    if (!writing_mode(mode)) return call_original(L);
    struct stat st;
    if (mode[0] == 'r' && stat(name, &st) != 0) return fail_result(L, "%s: No such file or directory", name, ENOENT);
    if (!push_output_handle(L, name, mode)) return fail_result(L, "%s: not opened for writing", name, EACCES);
    return 1;
}

int io_output(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) return call_original(L);
    const char* name = lua_tolstring(L, 1, nullptr);
    if (!push_output_handle(L, name, "w")) return luaL_error(L, "cannot open file '%s' for writing", name);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, "_IO_output");  // liolib's default output
    return 1;
}

void replace_io_function(lua_State* L, const char* name, lua_CFunction f) {
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, f, 1);
    lua_setfield(L, -2, name);
}

}  // namespace

void install_lua_output_files(lua_State* L) {
    if (!L || !lua_io_api_loaded()) return;
    lua_getglobal(L, "io");
    if (lua_type(L, -1) == LUA_TTABLE) {
        replace_io_function(L, "open", io_open);
        replace_io_function(L, "output", io_output);
    }
    lua_settop(L, -2);
}
