// Knot energies of the current bead positions and the minimum distance between non-adjacent
// segments.
#pragma once

typedef double (*EnergyFunction)();

// The model the energy command prints (md_energy at start); the format of its line ("E = %f").
extern EnergyFunction energy_model;
// The current model's value for the current knot.
double energy_function();
extern char* energy_format; // null: "E = %f"

// The pair of segments (by start bead) found by the last minimum-distance search.
extern int closest_pair_first, closest_pair_second;

// Smallest distance between non-adjacent segments; records the pair. 1e18 when no pair exists.
double minimum_segment_distance();
// The same, pair and all, from a walk over every pair (the reference the search answers to).
double all_pairs_minimum_segment_distance();

// True when the text is a usable energy format: one double conversion, otherwise text and %%.
bool is_energy_format(const char* text);

double md_energy();
double MD_energy_normalized();
double MD_energy_old();
double MD_energy_hu();
double shortest_distance_pseudo_energy();
double size_pseudo_energy();
double nbeads_pseudo_energy();
double ncomps_pseudo_energy();
double symmetric_energy();
double max_min_energy();
double angle_energy();
double turn_energy();
double length_energy();
double thickness_energy();
double eek_energy();
double cubic_lattice_energy();

void register_energy_commands();
