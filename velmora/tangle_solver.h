// The tangle-equation solver: tangles U with N(U + f1/g1) = N(A/B) and N(U + R) = N(Z/V).
#pragma once
#include <vector>

// Values A, B, Z, V, f1, g1, f2, g2, N, i, j and optionally the flags word; the script is left in
// solver_context.solver_output_lines, an error in solver_error_text.
bool solve_tangle_equations(const std::vector<int>& values);

// The number of distinct solutions of the Velmora-X question: in how many ways one crossing change
// turns N(A/B) into N(Z/V) (the move 1/1 -> -1/1, duplicates dropped). 0 when there is none or the
// solver refuses the fractions. Leaves the solver's records and script as solve_tangle_equations does.
int crossing_change_solutions(int A, int B, int Z, int V);
