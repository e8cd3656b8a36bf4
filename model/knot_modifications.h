// Local and random changes of the current knot: adding and moving beads, the circle embedding,
// alternation, bending and inversion about the utility sphere, flexing, the crankshaft move,
// snapping and jitter.
#pragma once

// Set by "addbead newcomp": the next added bead starts a new component.
extern int start_new_component;

// The addbead command: N <= 2 takes the word newcomp; N = 3 appends a bead at (x, y, z) to the
// last component (or starts one).
void add_bead_to_last_component(const char* word, int count, double x, double y, double z);

// Copies every bead position into the saved positions.
void save_bead_positions();
// Every bead moves by v a u (v a random unit vector, u uniform in (0, 1); times the bead's mass
// entry while masses take part). With flag 0, jitter_beads_default uses a third of `close`.
void jitter_beads(double amount);
void jitter_beads_default(int flag, double amount);
// The flex command on one bead: reflects it through the midpoint of its neighbours (with the
// command's messages for a bad bead or an open end). 1 when the bead moved.
int flex_bead(int bead);
// 1 when the bead exists and is not the first or last bead of an open component.
int is_interior_bead(int bead);
// The alternation button's action: runs the alternate command without an over/under word.
void alternate_without_word();
// Flattens the knot to z = 0 and lifts the strands at every crossing of the projection so that
// they alternate over and under ("o" in the word: over; beyond the word the state flips).
void make_alternating(const char* word);

// One crankshaft move: the beads strictly between two random beads b and t of one component turn
// by a random angle in [-max_angle, max_angle] (radians) about the axis through b and t, which
// keeps every segment length. Nothing happens on components of fewer than four beads.
void mangle_knot_once(double max_angle);

void register_knot_modification_commands();
