// Zoos: named collections of knots kept in memory as Knot objects, filled from the current knot,
// a directory of native files or the knot table, and written back to back as a movie file.
#pragma once
#include <string>
#include <vector>

#include "model/knot.h"

struct ZooCell {
    std::string name;            // may be empty
    Knot knot;
    std::string create_command;  // non-empty only for a cell made by zoo create
};

struct Zoo {
    std::string name;
    std::vector<ZooCell> cells;
};

void register_zoo_command();
