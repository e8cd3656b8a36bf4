// What the rest of the program asks of the PostScript writer.
#pragma once
#include <string>

#include "core/command.h"

// A PostScript picture of the view into the named file (the knot-number pictures); 1 when written.
int write_postscript_named(const char* name);
// psout, psoption (psop) and pspattern (pspat).
void register_postscript_commands();
