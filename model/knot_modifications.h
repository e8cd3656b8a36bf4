// Local changes of the current knot: adding beads one by one, moving a bead, placing the beads
// on a circle.
#pragma once

// Set by "addbead newcomp": the next added bead starts a new component.
extern int start_new_component;

// The addbead command: N <= 2 takes the word newcomp; N = 3 appends a bead at (x, y, z) to the
// last component (or starts one).
void add_bead_to_last_component(const char* word, int count, double x, double y, double z);

void register_knot_modification_commands();
