// The words of a lattice sub-command as the files that install late sub-commands read them, and
// the installer line that hands a row's words to such a handler.
#pragma once
#include "core/command.h"
#include "lattice/clk_command.h"

// Word k, N k and D k: the text, integer and real value of the k-th word after the command word
// (word 1 is the sub-command); argc counts the words after the command word.
struct ClkSubArgs {
    char (*argv)[kWordSize];
    int* ints;
    double* doubles;
    unsigned char* types;
    int argc;
    const char* word(int k) const { return argument_word(argv, k, argc); }
    int n(int k) const { return k <= argc ? ints[k - 1] : 0; }
    double d(int k) const { return k <= argc ? doubles[k - 1] : 0.0; }
};

#define CLK_SUBCOMMAND(name, fn)                                                                          \
    clk_install_subcommand(name, [](char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, \
                                    int argc) { return fn(ClkSubArgs{argv, ints, doubles, types, argc}); })
