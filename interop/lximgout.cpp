// Owns lximgout, its converter path and DPI: the image job goes to the Lua script QX-lximgout
// as string globals set directly, never through a composed command line.
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/platform/platform.h"
#include "core/strings.h"
#include "interop/lua.h"
#include "interop/lua_compat.h"
#include "ui/windows/windows.h"

static std::string convert_path = "not set";
static int lximgout_dpi = 72;

namespace {

// runProgramQX(program, arg, ...): runs the program with these arguments as one vector, no
// shell, and waits; true when it exited with status 0. Refused in secure mode.
int lua_run_program(lua_State* L) {
    int n = lua_gettop(L);
    std::vector<std::string> words;
    for (int i = 1; i <= n; i++) words.push_back(luaL_checkstring(L, i));
    if (words.empty() || words[0].empty()) return luaL_error(L, "runProgramQX needs a program");
    std::string output;
    lua_pushboolean(L, run_and_capture(words, &output));
    return 1;
}

// scratchNameQX(): a fresh private file name in the scratch folder (created empty, mode 0600).
int lua_scratch_name(lua_State* L) {
    std::string name = make_temp_file_name();
    if (name.empty()) return luaL_error(L, "no scratch folder");
    lua_pushstring(L, name.c_str());
    return 1;
}

void set_string_global(lua_State* L, const char* name, const std::string& value) {
    lua_pushstring(L, value.c_str());
    lua_setglobal(L, name);
}

void run_image_job(char argv[][kWordSize], int* ints, int argc) {
    if (lua_refused_here()) return;
    LuaMachine* machine = ensure_default_lua_machine();
    if (!machine || !machine->state) return;
    std::string file = argc >= 1 ? argv[1] : "knot.png";
    if (!ends_with_nocase(file, ".png")) file += ".png";
    int tiles = argc >= 2 ? ints[1] : 5;
    int height = argc >= 3 ? ints[2] : window_table[VIEW_WINDOW].height;
    lua_State* L = machine->state;
    lua_register(L, "runProgramQX", lua_run_program);
    lua_register(L, "scratchNameQX", lua_scratch_name);
    set_string_global(L, "convertPath", convert_path);
    set_string_global(L, "luxoFilename", file);
    set_string_global(L, "luxoNumTiles", std::to_string(tiles));
    set_string_global(L, "luxoImageHeight", std::to_string(height));
    set_string_global(L, "luxoImageDPI", std::to_string(lximgout_dpi));
    run_lua_file(machine, "QX-lximgout");
}

int lximgout_command(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    const char* first = argument_word(argv, 1, argc);
    if (std::strcmp(first, "-path") == 0) {
        if (argc == 1) print_formatted_string("%s\n", convert_path.c_str());
        else if (argc == 2) convert_path = argv[2];
        else print_text("Usage:\n  lximgout -path /path/to/convert\n");
        return 1;
    }
    if (std::strcmp(first, "-dpi") == 0) {
        if (argc != 2) {
            print_text("lximgout -dpi DPI\n");
            return 1;
        }
        lximgout_dpi = ints[1];
        if (lximgout_dpi >= 30 && lximgout_dpi <= 1022) {
            print_formatted_int("lximgout DPI set to %d\n", lximgout_dpi);
        } else {
            report_formatted_int("!bad value of %d for DPI", lximgout_dpi);
            lximgout_dpi = 72;
        }
        return 1;
    }
    run_image_job(argv, ints, argc);
    return 1;
}

}  // namespace

void register_lximgout_command() { register_command("lximgout", lximgout_command); }
