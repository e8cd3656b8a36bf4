// The test command's experiments that keep state between calls or write files of their own.
#pragma once
#include <vector>

#include "ui/modes/modes.h"

// keyword is one of tween, cell, data, bezier, fan, cone, diagram, icos, raw, 9.48, waste (the
// dispatcher has matched it); words[0] is the keyword, words[1] the first word after it, and n is
// the number of words after "test", the keyword included.
void run_test_experiment(const char* keyword, int n, char** words);

// A line of the diagram regression's file: two integers a and b, then the DT code (every signed
// decimal number after them; other characters separate). False for a line without the two
// integers or without a code.
bool parse_diagram_test_line(const char* line, int* a, int* b, std::vector<int>* code);
