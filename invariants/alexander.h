// The Alexander polynomial and determinant (through the QX-alex converter and, for the
// polynomial, Maple or Mathematica), the METAFONT knot characters, and knot identification.
#pragma once
#include <istream>
#include <map>
#include <string>
#include <vector>

// |Delta(-1)|, printed as the det command prints it; 0 when it cannot be computed.
int determinant_at_minus_one();

// poly.txt lines: fields split at every '|' and ','; the first is the key, the rest its list (a
// later line with the same key replaces the earlier list).
void read_polynomial_lines(std::istream& in, std::map<std::string, std::vector<std::string>>* table);

void register_alexander_commands();
