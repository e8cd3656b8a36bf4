// Operations that change the number of beads while keeping the components: collapsing straight
// runs, splitting segments by inserting beads, and renumbering the beads into component order.
#pragma once
#include <cstdint>

// One mark per bead slot (bead_capacity + 5 entries), shared by these operations: for removal 1
// (remove) or 0, for splitting the number of beads to insert into the segment that starts there.
int32_t* bead_marks();

// Marks the beads whose interior angle exceeds the threshold (179.9 degrees when argc < 2, else
// angle), never the ends of an open component nor a bead of odd index, and removes them.
void collapse_edges(int argc, double angle);
// Removes the marked beads; a closed component keeps all its beads when fewer than 3 would
// remain. Every per-bead array moves with the positions. False (after a report, nothing changed)
// when an open component would fall below 2 beads.
bool compact_marked_beads();
// The split command: redux N, stuck, cylinder I [K], maxaccel [M], smaxaccel [M], a length L, or
// every segment in two. Asks the construction buffer for room before anything changes.
void split_cylinders(const char* word, int index, int count, int argc, double length);
// The motion step's form: keyword, index, bead count (flag) and argument count (value).
void split_cylinders(const char* keyword, int index, int flag, int value);
// Links k new beads, stored from index `at`, between bead b and its successor nb, interpolating
// positions, velocities and masses.
void insert_beads_in_segment(int b, int nb, int k, int at);
// Renumbers all beads into component order by following the links, carrying every per-bead array
// and the picked bead. A walk that cannot account for every bead deletes the knot; false then.
bool montonize();
// Beads from..bead_count-1 are new, with no state of their own: zero velocity and force, mass 1,
// no cluster.
void reset_new_bead_state(int from);
