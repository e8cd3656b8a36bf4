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

extern LSystem current_lsystem;
extern bool legacy_lsystem_active;
extern std::string last_production;
extern TurtleState last_turtle_state;

// N generations of the L-system; false (and an empty text) when a generation grows past the size
// limit. N < 1 gives the axiom itself.
bool lsystem_produce(const LSystem& l, int n, std::string* out);
// Draws N generations into the current knot (messages as the command prints them).
void lsystem_draw(int n);
// The walk file (lattice letters, optionally after a header line with a start location) drawn
// into the current knot; 1 when the file was read.
int load_news_walk(const char* name);

void register_lsystem_commands();
