// Constructor programs outside the system: "QX-cons-NAME" executables found on the execution search
// path, whose output is a list of command lines for the executor.
#pragma once
#include <string>
#include <vector>

// construct NAME [PARAM ...], construct -whereis NAME, construct -basename BASE.
int construct_command(char argv[][260], int argc);
// The same from words held by the caller: NAME first, then each parameter as one word of the
// program's argument vector (no quoting, no splitting, no length limit of the command line).
int construct_with_words(const std::vector<std::string>& words);

// Limits that keep a broken constructor from holding the program for ever (tests lower them):
// seconds without any output, lines read in one run, and runs asked for with "% run again".
void set_constructor_limits(double idle_seconds, long max_lines, int max_runs);
