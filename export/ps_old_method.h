// The older PostScript method: fragments as text lines of a scratch file, ordered in the program
// by their leading number, then read back into the data lines.
#pragma once
#include <cstdio>
#include <string>

// The older method's whole psout (the fragment dispatcher chooses it).
int write_old_postscript(std::string& name, const char* method, const char* caption, double number, int argc);
