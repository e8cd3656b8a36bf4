// The pdfout command: a PDF of the view made by the program's own script from psout's EPS.
#pragma once
#include <string>

#include "core/command.h"

// What pdfout needs of the script interpreter above this layer; filled at start-up. While a slot
// is empty pdfout says that the interpreter is not there and runs nothing.
struct PdfScriptHooks {
    // True, after the interpreter's own "!" message, when scripts may not run now (secure mode, a
    // knot file).
    bool (*scripts_refused)() = nullptr;
    // Sets a string global of the default machine (made when there is none); false when it can't.
    bool (*set_string_global)(const char* name, const char* value) = nullptr;
};
extern PdfScriptHooks pdf_script_hooks;

int pdfout_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
