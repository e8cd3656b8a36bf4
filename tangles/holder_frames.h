// The frames of the tangle holders and the services over the holder records: compute, update,
// embed, check for overlaps, swap, and the holder of a bead.
#pragma once
#include "model/tangle_holders.h"

// 1 when the frame of h was computed from its four end beads; 0 after the messages (a bead
// outside the knot also drops every holder).
int compute_tangle_holder(TangleHolder& h);
// The frame builder installed under update_tangle_holders: every holder (all non-zero) or the
// ones not yet computed, in order, stopping at the first failure.
void update_holder_frames(int all);
// Moves the four ends of every holder to the corners of a square of radius r (the holder's own
// radius when r <= 0).
void embed_tangle_holders(double r);
void check_tangle_holders();
void swap_tangle_holders(int i, int j);
// The index of the first holder that holds the bead, or -1.
int holder_of_bead(int bead);
// True for an index of a holder in use; otherwise reports "!no tangle holder with index of %d".
bool valid_holder_index(int i);
