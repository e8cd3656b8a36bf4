// Lindenmayer systems drawn as knots: the current L-system (axiom, one-character rules, turn and
// heading), its production with a size limit, and the lattice walk files read with the same turtle.
#pragma once
#include <map>
#include <string>

#include "construct/turtle.h"

struct LSystem {
    std::string axiom;
    double delta = 60;   // turn increment, degrees
    double alpha = 90;   // initial heading, degrees
    int size_limit = 1222333;
    std::map<signed char, std::string> rules;
};

// N generations of the L-system; false (and an empty text) when a generation grows past the size
// limit. N < 1 gives the axiom itself.
bool lsystem_produce(const LSystem& l, int n, std::string* out);

void register_lsystem_commands();
