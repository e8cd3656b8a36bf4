// Reciprocal masses: the setters the rmass command, the reset and knot_changed use.
#pragma once

// Beads first..last (clamped into the knot, swapped when reversed) get the r-mass.
void set_reciprocal_masses(int first, int last, double value);
// The part the word names ("comp", "ends", "first", "last", "inside") of components lo..hi; a
// negative bound means the last component.
void set_rmasses_by_component(const char* word, int lo, int hi, double value);
void function_bead_rmasses_with_neighbours(double (*f)(double left, double own, double right));

void register_mass_commands();
