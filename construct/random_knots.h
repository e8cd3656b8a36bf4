// Random polygons for statistical experiments: uniform random knots in a box or its inscribed
// ellipsoid, freely jointed chains and self-avoiding Gaussian walks, all drawn from the one generator.
#pragma once

// The workers behind the random command's keywords. n is the integer of the first word after the
// keyword, reals the command's real values (entry j is the j-th word after the keyword, entry 0 the
// keyword itself) and k the number of words after the keyword.
void random_uniform_knot(char kind, int n, const double* reals, int k);  // kind 'u' box, 'e' ellipsoid
void random_chain(int n, const double* reals, int k);
void random_gaussian_walk(int n, int attempts, int k, double mean, double sigma);
