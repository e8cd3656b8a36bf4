// The pdfout command: a PDF of the view made by a Lua script from psout's EPS.
#pragma once
#include <string>

#include "core/command.h"

// What pdfout needs of the Lua link above this layer; filled at start-up. While a slot is empty
// pdfout says that Lua is not there and runs nothing.
struct PdfScriptHooks {
    // True, after the link's own "!" message, when Lua may not run now (secure mode, a knot file).
    bool (*lua_refused)() = nullptr;
    // Sets a string global of the default machine (made when there is none); false when it can't.
    bool (*set_string_global)(const char* name, const char* value) = nullptr;
};
extern PdfScriptHooks pdf_script_hooks;

int pdfout_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
