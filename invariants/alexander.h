// The Alexander polynomial and determinant (through the QX-alex converter and, for the
// polynomial, Maple or Mathematica), the METAFONT knot characters, and knot identification.
#pragma once
#include <istream>
#include <map>
#include <string>
#include <vector>

// The alexander command: word 1 maple|mathematica|use|quote|id|scratch, or a non-zero integer
// (the value of the normalised polynomial there, printed and returned), or anything else (the
// polynomial through the algebra program; 1 when it ran). type1 is word 1's argument type.
int alexander_command(const char* word1, const char* word2, const char* word3, int value1, unsigned char type1,
                      int count);
// |Delta(-1)|, printed as the det command prints it; 0 when it cannot be computed.
int determinant_at_minus_one();
bool knot_determinant_not_one();

// The mf command: one METAFONT character of the knot's plane diagram appended to FILE.mf.
void write_metafont_char(int value1, const char* word1, unsigned char type1, const char* file_word,
                         const char* mode_word, int count);
void write_stringdraw_line(int from, int via, int to);

// poly.txt lines: fields split at every '|' and ','; the first is the key, the rest its list (a
// later line with the same key replaces the earlier list).
void read_polynomial_lines(std::istream& in, std::map<std::string, std::vector<std::string>>* table);
const std::vector<std::string>* knot_polynomial_entry(const std::string& key);
void load_knot_polynomials();
// The id command: the crossing input check, then the identification scripts.
void identify_knot();

void register_alexander_commands();
