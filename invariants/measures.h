// Measures over segment pairs that other subsystems read: the thickness and the average crossing
// number with the writhe.
#pragma once

// Smallest normal separation over the non-adjacent segment pairs; 1e18 when there is none.
double knot_thickness();
double inverse_thickness();
// Average crossing number by the exact Gauss term over segment pairs; the writhe is left in
// gauss_writhe_sum.
double exact_acn_and_writhe();
extern double gauss_acn_sum;
extern double gauss_writhe_sum;
