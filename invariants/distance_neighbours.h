// The knots one crossing change away from a rational knot, read from the loaded one-move matrix,
// and the little-endian fraction-pair files that carry such lists between the tool's processes.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The slot of p/q in the rational knot table, -1 when it holds no such knot (any equivalent
// fraction, p/q and p/q' with q q' = 1 mod p; a negative p is read as -p/-q). Unlike
// find_rational_knot it leaves the loaded matrix alone when the knot is missing.
int rational_knot_slot(int p, int q);
// The fractions of the table's knots one crossing change from p/q, in slot order, whose crossing
// number is at most bound (no bound when bound < 1). False, with *error, when no matrix is loaded
// or p/q is not in the table.
bool distance_one_neighbours(int p, int q, int bound, std::vector<std::pair<int, int>>* out, std::string* error);
// Fraction-pair files: per pair two 32-bit signed integers, numerator then denominator, each
// written least significant byte first whatever the machine.
bool write_fraction_pair_file(const std::string& path, const std::vector<std::pair<int, int>>& pairs);
// Reads up to n pairs; returns how many complete pairs were read (fewer when the file is short).
int read_fraction_pairs(FILE* stream, int n, std::vector<std::pair<int, int>>* out);
