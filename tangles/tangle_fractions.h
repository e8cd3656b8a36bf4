// Fractions of rational tangles and two-bridge knots: continued-fraction expansion of odd length,
// the matrix of convergents, inverses modulo m, the closure tests of the equation solver and the
// calculator string of a fraction. Failures record one error text and return a failure value.
#pragma once
#include <optional>
#include <string>

// Two users with their own limits and failure styles: the equation solver (29 terms, failures
// recorded in solver_error_text, the zero-as-flat flag applies) and the tangle calculator
// (39 terms, "error" printed, failures reported as messages, zeros stay zeros).
enum class FractionMode { Solver, Calculator };
constexpr int kSolverFractionTerms = 29;
constexpr int kCalculatorFractionTerms = 39;
constexpr int kFractionTermRoom = 40; // room a caller gives FractionExpand's terms

extern std::string solver_error_text; // empty: no error
extern bool zero_as_flat;

int FractionExpand(int alpha, int beta, int* terms, FractionMode mode = FractionMode::Solver);
void continued_fraction_matrix(const int* terms, int n, int* a, int* b, int* x, int* y);
int inverse_mod(int a, int m);
int check_rational_sum(int p, int q, int r, int s, int A, int B);
int check_nonrational_sum(int a, int b, int c, int d, int i, const int* terms, int n, int r, int s, int A, int B);
std::optional<std::string> rational_to_tcalc_string(int p, int q, FractionMode mode = FractionMode::Solver);
std::optional<std::string> sum_tcalc_string(int p, int q, int r, int s);
void record_solver_error(const char* text, int line, const char* file);
void report_solver_mistake(const char* text, int line, const char* file);
// Frees the text held in the slot and stores a fresh copy (null when text is null).
void set_owned_text(char** slot, const char* text);
