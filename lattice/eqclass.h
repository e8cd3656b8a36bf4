// Equivalence classes of lattice knots under corner flips: lists of canonical NEWS strings of one
// length, found by walking with the length-preserving move, kept in a directory of class files.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct EqClass {
    int id = 0;
    int knot_length = 0;               // letters in every member
    std::vector<std::string> members;  // in the order found
};

// 1 only when a new class was made for the engine's knot.
const std::vector<EqClass>& eqclass_classes();
void register_eqclass_commands();
