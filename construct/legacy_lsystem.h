// The legacy L-system front end: an L-system kept here and handed, with a generation count, to
// the outside constructor program "lsys", which draws it by printing command lines.
#pragma once
#include <string>

#include "core/command.h"

// Identifies this program to the lsys constructor: the second parameter of every run.
constexpr int kLegacyLsysCaller = 1733118120;

int legacy_lsys_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
// The walk file handed to the constructor; 1 when the file exists.
int legacy_lsys_load_news(const char* name);
