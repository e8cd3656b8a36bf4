// Measures over segment pairs and over random views that the measure commands and other
// subsystems read: the Gauss integrals (average crossing number, writhe, linking), the crossing and
// bridge numbers seen from random directions, and the thickness searches with their best pair.
#pragma once
#include "core/vec.h"

// ---- Gauss integrals ----

// Every Gauss form starts both sums at 0, walks its pairs, divides gauss_writhe_sum by 2 pi in
// place and returns gauss_acn_sum / 2 pi: afterwards gauss_writhe_sum holds the writhe (or, for
// the inter-component form, the linking value).
extern double gauss_writhe_sum;

double midpoint_gauss_acn();
// splits 1 to 16; any other count reports "!Bad value for number of splits." and gives 0.
double split_gauss_acn(int splits);
double split_gauss_linking(int splits);  // pairs of different components only
double exact_acn_and_writhe();
double exact_writhe();
void exact_acn_writhe_pair(double* acn_out, double* writhe_out);
// Whether a Gauss form's result is no number: the form was stopped (its message said so) or two
// segments of the knot meet, where the integrand has no value (said here). Callers print nothing
// of the result then.
bool gauss_measure_undefined(double value);
// With two or more components, prints "%d, %d: %f\n" with the exact linking value of every pair.
void print_pairwise_gauss_linking();

// ---- Random views ----

// The mean crossing count over `views` random directions (500 when views < 1); with print, the
// summary line, and the crossing finder is left on the direction with the fewest crossings.
double average_crossings_bf(int views, int print);
// The mean bridge number over random views (0 when views < 1); the knot is put back exactly.
double average_bridge_number(int views, int show_limit, int* views_done = nullptr);
// The largest number of segments one plane normal to d cuts, over 108 parallel planes.
int max_plane_intersections(const Vec3& d);

// ---- Thickness ----

// Rewritten by every thickness search: the best separation (1e18 when no pair qualified), the
// start beads of the pair that gave it (-1, -1) and its two closest points (on the first segment,
// on the second).
struct ThicknessBest {
    double separation = 1e18;
    int first = -1, second = -1;
    Vec3 on_first{0, 0, 0}, on_second{0, 0, 0};
};
extern ThicknessBest thickness_best;

// Tests segment a (a0 to a1, start bead first) against segment b (start bead second): skipped when
// b lies wholly beyond one end of a along a's direction; otherwise their distance improves best.
// Not symmetric in a and b.
void thickness_pair_test(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, ThicknessBest* best,
                         int first, int second);
// Over all non-adjacent segment pairs, each tested in both orders.
double knot_thickness();
// knot_thickness by testing every pair the walker gives (the reference the tests and benchmarks
// compare the grid search with).
double all_pairs_knot_thickness();
// With several components: over the pairs joining the last component with the others; with one,
// knot_thickness.
double athickness_value();
double inverse_thickness();
// True, after reporting it, when every edge of component k has length 0 (its ratios would divide
// by zero).
bool component_edges_vanish(int k);
// The othickness command: the brute-force thickness of a single closed component and its ratio.
void othickness_report();
// The eqmeasure command: edge-length variation against thickness; -1 when refused.
double equilateral_measure();
// The thickness command's forms: "alt", "setcyl", "full", anything else the plain report.
void thickness_command(const char* word);
