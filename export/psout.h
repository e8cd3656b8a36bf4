// What the rest of the program asks of the PostScript writer.
#pragma once
#include <string>

#include "core/command.h"

// A PostScript picture of the view into the named file (the knot-number pictures); 1 when written.
int write_postscript_named(const char* name);
// psout, psoption (psop) and pspattern (pspat).
void register_postscript_commands();

// The whole output: the file name (default "psout", the extension added), the method word (a
// prefix of "broken" takes the old method), the caption of the shaded modes, the number of the
// method word and the argument count. Returns 1 when the document was written.
int write_postscript(std::string& name, const char* method, const char* caption, double number, int argc);
int psout_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
