// Knot energies as the rest of the program asks for them: the current energy function (installed
// by the energy command) and the minimum-distance energy it starts as.
#pragma once

// Sum over non-adjacent segment pairs of |e_i| |e_j| / d_ij^2, d_ij the distance between the two
// segments.
double md_energy();
extern double (*current_energy_function)();
// The current energy function's value for the current knot.
double energy_function();
