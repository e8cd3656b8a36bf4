// User aliases: command words that stand for command lines.
#pragma once
#include "core/command.h"

// mode 1 (dispatch): when argv[0] is an alias, runs its expansion and returns true.
bool expand_alias_command(int mode, char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
