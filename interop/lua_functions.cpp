// The program functions a Lua script calls to run command lines, print, format, write files, add
// and read components, choose and list files; registered as globals in every machine. None of them
// raises a Lua error: a wrong call is reported through report_message and returns nothing.
#include "interop/lua_functions.h"
#include "interop/placeholders.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/strings.h"
#include "interop/lua.h"
#include "interop/lua_compat.h"
#include "model/bead_range.h"
#include "model/knot_memory.h"
#include "model/knot_objects.h"

Stopwatch lua_stopwatch;
int (*lua_scenery_adder)(const char* text, int flag) = nullptr;

static const char* const kLineSpace = " \t\r\n\f\v";

bool lua_argument_count_ok(lua_State* L, int low, int high, const char* name) {
    int n = lua_gettop(L);
    if (n >= low && n <= high) return true;
    report_format("!wrong number of arguments (%d) for %s command", n, name);
    return false;
}

LineModeSuspended::LineModeSuspended() : saved(lua_line_mode) { lua_line_mode = 0; }
// A command run meanwhile may have switched line mode on ("lua begin"): that stays, with its prompt.
LineModeSuspended::~LineModeSuspended() {
    if (saved) lua_line_mode = saved;
}

// Runs a command text: one line as it is, or each line of a text with line feeds, trimmed.
static void run_lua_command_text(const char* text) {
    if (!std::strchr(text, '\n')) {
        execute_command_line(text);
        return;
    }
    for (const std::string& part : split_string("\n", text, false))
        execute_command_line(trim_string(part, kLineSpace).c_str());
}

static void after_execute(lua_State* L) {
    lua_notice_interrupt(L);
    if (lua_stack_check) dump_lua_stack(L);
}

static int lua_executeQX_orig(lua_State* L) {
    if (!lua_argument_count_ok(L, 1, 1, "executeQX_orig")) return 0;
    std::string command = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    {
        LineModeSuspended suspended;
        run_lua_command_text(command.c_str());
    }
    after_execute(L);
    return 0;
}

// executeQX(a1, ..., an-1, command): every "ARGi" of the command becomes the text of argument i,
// the highest i first, so ARG12 is replaced before ARG1 can eat its prefix.
static int lua_executeQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 1, 1022, "executeQX")) return 0;
    int n = lua_gettop(L);
    std::string command = lua_isstring(L, n) ? lua_tostring(L, n) : "";
    for (int i = n - 1; i >= 1; i--) {
        std::string value;
        int t = lua_type(L, i);
        if (t == LUA_TSTRING || t == LUA_TNUMBER) {
            size_t len = 0;
            lua_pushvalue(L, i);  // tostring converts in place: work on a copy
            const char* s = lua_tolstring(L, -1, &len);
            value.assign(s, len);
            lua_pop(L, 1);
        } else {
            value = "INVALID" + std::to_string(i);
            report_format("argument #%d passed to executeQX() is invalid", i);
        }
        replace_all(command, "ARG" + std::to_string(i), value);
    }
    {
        LineModeSuspended suspended;
        run_lua_command_text(command.c_str());
    }
    after_execute(L);
    return 0;
}

static int lua_echoQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 1, 1, "echoQX")) return 0;
    LineModeSuspended suspended;
    std::string text = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    lua_pop(L, 1);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    for (const std::string& part : split_string("\n", text, false)) print_std_string(part + "\n");
    return 0;
}

static int lua_timeQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 0, 0, "timeQX")) return 0;
    lua_pushnumber(L, lua_stopwatch.elapsed());
    return 1;
}

// ---- sprintfQX: one number through a format the script made.

namespace {

struct NumberFormat {
    std::string before, spec, after;  // spec: flags, width and precision, without '%'
    char conversion = 0;
    bool integer = false;
};

// Exactly one conversion of [diouxXaAeEfgG] with flags, width and precision (at most three digits
// each); "%%" stands for itself anywhere. False for anything else.
bool parse_number_format(const std::string& format, NumberFormat* out) {
    int conversions = 0;
    std::string* text = &out->before;
    for (size_t i = 0; i < format.size(); i++) {
        char c = format[i];
        if (c != '%') {
            *text += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            *text += "%%";
            i++;
            continue;
        }
        if (++conversions > 1) return false;
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j])) j++;
        size_t digits = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) j++, digits++;
        if (digits > 3) return false;
        if (j < format.size() && format[j] == '.') {
            j++;
            digits = 0;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) j++, digits++;
            if (digits > 3) return false;
        }
        if (j >= format.size() || !std::strchr("diouxXaAeEfgG", format[j])) return false;
        out->spec = format.substr(i + 1, j - i - 1);
        out->conversion = format[j];
        out->integer = std::strchr("diouxX", format[j]) != nullptr;
        text = &out->after;
        i = j;
    }
    return conversions == 1;
}

}  // namespace

static int lua_sprintfQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 2, 2, "sprintfQX")) return 0;
    std::string value_text = lua_isstring(L, 2) ? lua_tostring(L, 2) : "";
    std::string format = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    lua_settop(L, 0);
    NumberFormat f;
    if (!parse_number_format(format, &f)) {
        report_formatted_string("!sprintfQX needs a format with one numeric conversion, not `%s'", format.c_str());
        return 0;
    }
    double value = std::strtod(value_text.c_str(), nullptr);
    char result[800];
    int written;
    if (f.integer) {
        // The integer is the value truncated toward zero; it must fit a long long.
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) {
            report_formatted_string("!sprintfQX: `%s' is no integer in range", value_text.c_str());
            return 0;
        }
        long long integer = static_cast<long long>(value);
        std::string fmt = f.before + "%" + f.spec + "ll" + f.conversion + f.after;
        if (std::strchr("di", f.conversion))
            written = std::snprintf(result, sizeof result, fmt.c_str(), integer);
        else
            written = std::snprintf(result, sizeof result, fmt.c_str(), static_cast<unsigned long long>(integer));
    } else {
        std::string fmt = f.before + "%" + f.spec + f.conversion + f.after;
        written = std::snprintf(result, sizeof result, fmt.c_str(), value);
    }
    if (written < 0 || written >= static_cast<int>(sizeof result)) {
        report_message("!sprintfQX: the result is longer than 799 characters");
        return 0;
    }
    lua_pushstring(L, result);
    return 1;
}

static int lua_fprintfQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 2, 2, "fprintfQX")) return 0;
    if (!lua_isstring(L, 1) || !lua_isstring(L, 2)) {
        report_message("!was expecting a string");
        return 0;
    }
    std::string name = lua_tostring(L, 1);
    size_t len = 0;
    const char* text = lua_tolstring(L, 2, &len);
    FILE* f = nullptr;
    if (!open_file_on_search_path(name.c_str(), "w", &f)) return 0;
    std::fwrite(text, 1, len, f);
    close_file(f);
    return 0;
}

static int lua_sceneryQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 1, 1, "sceneryQX")) return 0;
    if (lua_type(L, 1) != LUA_TSTRING) {
        report_message("!was expecting a string");
        return 0;
    }
    if (!lua_scenery_adder) {
        report_message("!scenery not available in this build");
        return 0;
    }
    std::string text = lua_tostring(L, 1);
    LineModeSuspended suspended;
    lua_scenery_adder(text.c_str(), 0);
    return 0;
}

// ---- Components.

static double number_field(lua_State* L, int table, const char* key) {
    lua_getfield(L, table, key);
    double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    return v;
}

// addComponentQX(points [, closed]): the entries of the table in index order, each with fields
// x, y and z (0 when missing), become one new component, closed unless the second argument is
// false. The knot is left as it was when a point is not finite or there are fewer than two.
static int lua_addComponentQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 1, 2, "addComponentQX")) return 0;
    bool closed = true;
    if (lua_gettop(L) == 2) {
        closed = lua_toboolean(L, 2) != 0;
        lua_pop(L, 1);
    }
    if (!lua_istable(L, 1)) {
        report_message("!was expecting a table");
        return 0;
    }
    std::vector<Vec3> points;
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 1));
    for (lua_Integer i = 1; i <= n; i++) {
        lua_rawgeti(L, 1, i);
        Vec3 p{0, 0, 0};
        if (lua_istable(L, -1)) {
            int entry = lua_gettop(L);
            p = Vec3{number_field(L, entry, "x"), number_field(L, entry, "y"), number_field(L, entry, "z")};
        }
        lua_pop(L, 1);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            report_format("!point %lld is not finite: the knot is left as it was", static_cast<long long>(i));
            return 0;
        }
        points.push_back(p);
    }
    if (points.size() < 2) {
        report_message("!a component needs at least two points");
        return 0;
    }
    save_undo_state();
    build_component(points[0], BUILD_BEGIN);
    for (const Vec3& p : points) build_component(p, BUILD_POINT);
    build_component(points[0], BUILD_FINISH | (closed ? BUILD_CLOSE : 0));
    return 0;
}

static bool integer_argument(lua_State* L, int k, int* out) {
    int isnum = 0;
    lua_Integer v = lua_tointegerx(L, k, &isnum);
    if (!isnum || v < -2147483647 || v > 2147483647) return false;
    *out = static_cast<int>(v);
    return true;
}

// getComponentQX(c [, first [, last]]): the positions of the beads first to last of component c
// (from 0), counted from 1, or from the end when negative; backwards when first lies after last.
static int lua_getComponentQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 1, 3, "getComponentQX")) return 0;
    int n = lua_gettop(L);
    int c = 0, first = 1, last = -1;
    if (!integer_argument(L, 1, &c) || (n >= 2 && !integer_argument(L, 2, &first)) ||
        (n >= 3 && !integer_argument(L, 3, &last))) {
        report_message("!was expecting integers");
        return 0;
    }
    if (!resolve_bead_range(c, first, last)) return 0;
    lua_settop(L, 0);
    lua_newtable(L);
    Vec3 p;
    lua_Integer k = 1;
    while (next_iterated_bead_position(&p)) {
        lua_createtable(L, 0, 3);
        lua_pushnumber(L, p.x);
        lua_setfield(L, -2, "x");
        lua_pushnumber(L, p.y);
        lua_setfield(L, -2, "y");
        lua_pushnumber(L, p.z);
        lua_setfield(L, -2, "z");
        lua_rawseti(L, -2, k++);
    }
    return 1;
}

static int lua_chooseQX(lua_State* L) {
    int n = lua_gettop(L);
    if (n < 1 || n > 3) {
        report_message("!expecting 1, 2 or 3 arguments");
        return 0;
    }
    for (int k = 1; k <= n; k++)
        if (!lua_isstring(L, k)) {
            report_message("!expecting 1, 2 or 3 arguments");
            return 0;
        }
    std::string list = lua_tostring(L, 1);
    std::string weights = n >= 2 ? lua_tostring(L, 2) : "";
    std::string separator = n >= 3 ? lua_tostring(L, 3) : "";
    if (separator.empty()) separator = list.find(',') != std::string::npos ? "," : " ";
    std::string choice = choose_weighted(list, weights, separator);
    lua_pushstring(L, choice.c_str());
    return 1;
}

// A table of the finger tips seen, each {x, y, z}; the hand tracker is never present, so it is empty.
static int lua_fingerTipsQX(lua_State* L) {
    lua_settop(L, 0);
    lua_newtable(L);
    double position[3];
    int count = finger_tips(0, position);
    for (int i = 0; i < count; i++) {
        finger_tips(1, position);
        lua_newtable(L);
        for (int k = 0; k < 3; k++) {
            lua_pushnumber(L, position[k]);
            lua_rawseti(L, -2, k + 1);
        }
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// The nineteen globals, in this order.
void register_lua_program_functions(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"executeQX_orig", lua_executeQX_orig}, {"executeQX", lua_executeQX},
        {"captureQX", lua_captureQX},           {"tcaptureQX", lua_tcaptureQX},
        {"lcaptureQX", lua_lcaptureQX},         {"mlcaptureQX", lua_mlcaptureQX},
        {"echoQX", lua_echoQX},                 {"paramQX", lua_paramQX},
        {"timeQX", lua_timeQX},                 {"sprintfQX", lua_sprintfQX},
        {"fprintfQX", lua_fprintfQX},           {"sceneryQX", lua_sceneryQX},
        {"addComponentQX", lua_addComponentQX}, {"getComponentQX", lua_getComponentQX},
        {"chooseQX", lua_chooseQX},             {"mouseQX", lua_mouseQX},
        {"dirQX", lua_dirQX},                   {"keyboardQX", lua_keyboardQX},
        {"fingerTipsQX", lua_fingerTipsQX},
    };
    for (const luaL_Reg& f : functions) lua_register(L, f.name, f.func);
}
