// The Alexander matrix of a knot diagram given as arc crossings (the under passages in order along
// the knot, each with the arc over it and its sign), its exact value at an integer, and the
// normalised Alexander polynomial's value there.
#pragma once
#include <gmp.h>

#include <cstdio>
#include <string>
#include <vector>

namespace alex {

struct ArcCrossing {
    int over;  // 1-based: arc k runs from under passage k-1 to under passage k
    int sign;  // +1 or -1
};

constexpr int kMaxCrossings = 1000;

// Reads "N" and then N lines "ARC SIGN"; false with a message for anything else (a count out of
// 0..kMaxCrossings, an arc out of 1..N, a sign other than +-1, missing or extra numbers).
bool read_arc_crossings(FILE* in, std::vector<ArcCrossing>* out, std::string* error);

// The (n-1) x (n-1) minor of the Fox matrix as A + t B, row by row: crossing i (arcs i in, i+1
// out, o over) gives (1 - t) at o, t at i and -1 at i+1 when positive, (1 - t) at o, -1 at i and
// t at i+1 when negative; the last row and column are dropped.
struct Pencil {
    int size = 0;
    std::vector<long> a, b;  // size * size each
};
Pencil alexander_pencil(const std::vector<ArcCrossing>& crossings);

// det(A + k B) exactly (fraction-free elimination).
void pencil_determinant(const Pencil& p, long k, mpz_t out);
// The power of t that divides det(A + t B) as a polynomial (its lowest non-zero coefficient),
// found by elimination over power series in t modulo a large prime; -1 when the determinant is 0.
int pencil_valuation(const Pencil& p);
// |Delta(k)| of the Alexander polynomial normalised to a non-zero constant term; false when the
// arithmetic does not agree with itself (it should not happen).
bool alexander_value(const std::vector<ArcCrossing>& crossings, long k, mpz_t out);

// Input for Maple or Mathematica whose run prints lines beginning "Quixoran": the normalised
// polynomial and its determinant.
void write_maple_input(const std::vector<ArcCrossing>& crossings, FILE* out);
void write_mathematica_input(const std::vector<ArcCrossing>& crossings, FILE* out);

}  // namespace alex
