// Knot surgery on the current knot's components: opening at a bead, joining ends, reversing,
// cyclic renumbering, reordering, reaping; per-bead state always travels with its bead.
#pragma once
#include <vector>

class Knot;

// Opens a closed component after the bead (its successor becomes the first bead) or splits an
// open one after it; count < 1 asks for an argument.
void cut_at_bead(int bead, int count);
// Joins two end beads of open components (closes one component when both are its ends).
// Stores no undo snapshot and calls no knot_changed; false after a report.
bool join_ends(int a, int b);
// The join command: selection words first/last/closest, repeating words all/fcall/lcall/clall/
// cfall, grid and test (pot joining), F<n>/L<n>/M<n> specs or bead numbers.
void join_command(const char* w1, const char* w2, int a, int b, int count);
// revbeads: component N alone, or every component (each with chance 1/2 for "random").
void reverse_components(const char* word, int component, int count);
// The shift worker: cyclic renumbering of closed components (see shift_command).
void shift_beads(int n, int type, int component, const char* word, int count, double fraction);
// shift_beads with an integer first argument and fraction 0 (the knot-file readers).
void shift_component_beads(int n, int component, const char* word, int count);
int swap_command(char argv[][260], int* ints, double* doubles, unsigned char* types, int count);
// reap WORD [N]: deletes components by class (all, open, closed, long/large, short/small, N).
void reap_components(const char* word, int first, int second, int type, int count);
void reap_open_components();

// Per-bead state across object round trips: stamp_bead_origins records each vertex's bead number
// before a Knot operation; after copyToGlobalKnot, carry_bead_state gathers velocities, forces,
// saved positions, masses and clusters from those origins.
void stamp_bead_origins(Knot& k);
// Writes the object back and carries the per-bead state with it; 0 when the write was refused.
int write_back_with_bead_state(Knot& k);

// The hue colouring of the components, used after a join without auto-colour; installed at
// start-up, without it the colours stay.
void set_surgery_hue_colour_hook(void (*hook)(int force));
// The colouring after components were joined or added: auto-colour when it is on, else the hue
// colours from hue 0 through that hook.
void colour_after_join();

