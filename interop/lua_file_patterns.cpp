// dirQX: the plain files of the working folder whose names a file pattern matches, through an
// ECMAScript expression made from the pattern.
// GCC 12 warns falsely about uninitialised members inside <regex> under the sanitizers; the
// warning is silenced for that header alone, which must come first so that its own includes do.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include <string>

#include "core/output.h"
#include "core/parameters.h"
#include "core/strings.h"
#include "interop/lua_compat.h"
#include "interop/lua_functions.h"

// A file pattern as a whole-name regular expression: "*" any run and "?" one of the name
// characters (letters, digits, underscore, minus, blank, dot), "." itself.
std::string file_pattern_to_regex(const std::string& pattern) {
    static const char* const kClass = "[A-Za-z0-9_\\-\\ \\.]";
    std::string re = pattern;
    replace_all(re, "*", std::string(kClass) + "*");
    replace_all(re, "?????", std::string(kClass) + "{5}");
    replace_all(re, "????", std::string(kClass) + "{4}");
    replace_all(re, "???", std::string(kClass) + "{3}");
    replace_all(re, "??", std::string(kClass) + "{2}");
    replace_all(re, "?", kClass);
    replace_all(re, ".", "\\.");
    return re;
}

int lua_dirQX(lua_State* L) {
    if (!lua_argument_count_ok(L, 0, 1, "dirQX")) return 0;
    bool all = lua_gettop(L) == 0;
    std::regex expression;
    if (!all) {
        std::string re = file_pattern_to_regex(lua_isstring(L, 1) ? lua_tostring(L, 1) : "");
        if (params.verbose >= 2) print_format("regex is >>%s<<\n", re.c_str());
        try {
            expression = std::regex(re, std::regex::ECMAScript);
        } catch (const std::regex_error&) {
            report_formatted_string("!bad file pattern `%s'", lua_tostring(L, 1));
            return 0;
        }
    }
    lua_settop(L, 0);
    lua_newtable(L);
    lua_Integer k = 1;
    for (const std::string& name : list_files(".")) {
        bool match = all;
        if (!all) {
            try {
                match = std::regex_match(name, expression);
            } catch (const std::regex_error&) {
                match = false;
            }
        }
        if (!match) continue;
        lua_pushstring(L, name.c_str());
        lua_rawseti(L, -2, k++);
    }
    return 1;
}

