// Geometric measures of the current knot: boxes, centres, radii, angles, edge statistics, lengths,
// radius of gyration and diameter. Every function only reads the knot. Boxes come as
// (maximum corner, minimum corner); every output pointer may be null unless stated otherwise.
#pragma once
#include "core/vec.h"

// Box of all beads, folded from bead 0 (needs at least one bead; an empty knot leaves both corners
// untouched).
void bounding_box(Vec3* max_out, Vec3* min_out);
// Box, mean of the beads and the largest distance of a bead from that mean; zeros with no beads.
void knot_extents(Vec3* max_out, Vec3* min_out, Vec3* centre_out, double* radius_out);
// The same as one record, for a writer that finds it on another thread beside its own pass.
struct KnotExtents {
    Vec3 hi{0, 0, 0}, lo{0, 0, 0}, mean{0, 0, 0};
    double radius = 0;
};
KnotExtents knot_extents();
// knot_extents()'s mean alone, the same sum in bead order: for a reader that folds the box itself.
Vec3 knot_mean();
double knot_radius_about_centre();
double knot_radius_about_origin();
// The largest distance of a bead from centre (0 with no beads): knot_extents()'s radius about its mean.
double knot_radius_about(const Vec3& centre);
// Per component k; nothing is written when k is not a component index.
void component_bounding_box(Vec3* max_out, Vec3* min_out, int k);
Vec3* component_centre(Vec3* out, int k);
void component_extents(Vec3* max_out, Vec3* min_out, double* radius_out, int k);
// Largest and smallest distance of a bead from the z axis.
void radial_extent(double* max_out, double* min_out);
// Largest and smallest distance of the knot (its segments) from the origin.
void segment_distance_range(double* max_out, double* min_out);
// Interior angle at bead i between its two edges, in degrees (180 for a straight run).
double angle_at_bead(int i);
// Prints the angle statistics of component k (long or short form).
void component_angle_stats(int k);
// Total length of component k; prints its edge statistics when print is set.
double component_edge_stats(int print, int k, double* ratio_out, double* average_out, double* total_out);
double total_knot_length();
double component_radius_of_gyration(int k);
double first_component_rog();
double knot_diameter();

// Switches of the angle statistics, toggled by the angle command: report 180 minus the angle (the
// turning angle), and the one-line short form. Both off at start and after a reset.
extern int angle_turning_form;
extern int angle_short_form;
