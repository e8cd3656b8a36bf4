// The tangle-equation solver: tangles U with N(U + f1/g1) = N(A/B) and N(U + R) = N(Z/V).
#pragma once
#include <vector>

// Values A, B, Z, V, f1, g1, f2, g2, N, i, j and optionally the flags word; the script is left in
// solver_context.solver_output_lines, an error in solver_error_text.
bool solve_tangle_equations(const std::vector<int>& values);
extern int free_i, free_j;
