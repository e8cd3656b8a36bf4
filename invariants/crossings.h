// The crossings of a planar projection of the current knot: the projection choice, the input
// checks, the crossing list (records in finding order, threaded along every segment), the plain
// crossing counter along any direction, writhe and linking numbers, and the crossing
// information file. Other subsystems need only crossing_count and crossing_list.
#pragma once
#include <cstdio>
#include <vector>

#include "core/vec.h"
#include "invariants/crossing_engine.h"

// ---- For other subsystems ----

// The number of crossings of the current projection (no input checks); -1 when the search was
// stopped.
int crossing_count();
// Every search of the knot (the checks, the list, the counts along a direction) answers the
// interrupt and the closed world's budget: a stopped one has said so (" *** crossing search
// interrupted"), measured nothing (its caller prints no result and changes nothing) and made its
// function return -1 (the check false, the list not ok).
bool crossing_search_stopped();

// One crossing of the "z" projection: its point (x, y, 0), marker angle (radians) and sign.
struct CrossingMark {
    Vec3 point;
    double marker_angle;
    int sign;
};
// The crossings of the "z" projection in finding order, after the input checks (*ok false and
// an empty list when they fail). The chosen projection is kept.
std::vector<CrossingMark> crossing_list(bool* ok);

// The number of crossings of the knot projected along direction d (onto the plane of u and
// w = u x d, u the normalised perpendicular_vector of d); no records, no over and under. -1 when
// stopped.
int crossings_in_direction(const Vec3& d);

// ---- Projection choice ----

enum XingProjection { kXingX = 0, kXingY = 1, kXingZ = 2, kXingView = 3, kXingTest = 4 };
int xing_projection_index();
int xing_projection_mask();  // 1 << index
const char* xing_projection_name();
// The projection option of the crossing commands: one word among the names (only settable with
// graphics); always ends by printing the current choice.
void set_xing_projection(const char* word, int count);
// Sets the choice directly (saved and restored choices, tests).
void set_xing_projection_index(int index);

// ---- The crossing list ----

// The checks every crossing search makes first: something loaded, at most `mxbx` beads, every
// component closed (while required) with at least three beads, at most most_crossings crossings
// along z (333 unless the caller's own work bounds the diagram after simplifying it).
bool check_knot_for_crossings(int most_crossings = 333);
// Builds the crossing list for the current projection; returns the number of crossings, or -1
// (an empty list) when stopped.
int find_crossings();
// The same search with a pair rule and a linking matrix: with intercomponent_only, only pairs of
// segments of two different components whose bounding boxes overlap are tried; every sign is
// added into matrix[ci * n + cj] (ci <= cj, the components of the two segments) when given.
int find_crossings_with(bool intercomponent_only, int* matrix, int n);
// Frees the records (the list is empty afterwards). Every consumer calls it when done.
void free_crossing_list();

// The list of the last search (valid until free_crossing_list).
CrossingRecord* crossing_list_head();
int crossing_list_writhe();
// The crossings along the segment that starts at the bead, in order, and their number.
CrossingRecord* segment_crossings(int bead);
int segment_crossing_count(int bead);
// The whole set (for the code and file writers that walk it).
CrossingSet& current_crossing_set();

// Sizes the per-bead scratch for n beads (room for n + 20, kept while large enough); n < 1
// frees it.
void size_crossing_arrays(int n);

// Whether the checks refuse open components (on by default; the writhe lifts it for its check).
extern bool crossings_need_closed;

// ---- Writhe, linking numbers and the information file ----

// The core of writhe (print_writhe 1, writhe_only 1), lnknum (1, 0, the first two integer
// arguments as components, the words and their count) and reflect (0, 1). Returns the writhe.
int linking_numbers_and_writhe(int print_writhe, int writhe_only, int component_a, int component_b,
                               const char* word1, const char* word2, int count);
extern int last_writhe;
extern int last_linking_total;  // the unsigned total of the last linking table
extern int last_linking_signed_total;  // ... and its signed total (the linking number of two components)

// Writes the crossing information (header "%d %d\n", one line per crossing) to the stream (none
// when null), prints the lines when asked, and gives the point of the crossing with the id
// (id -1: no look-up). True only when the crossing with that id was found.
bool crossing_info(int print, int id, double* out_x, double* out_y, FILE* stream);
// The crossing command: no name, the information on the console; a name, to that file (".txt"
// added when missing).
void crossing_command(const char* name, int count);
// Debugging dump of the segment threads to standard output.
void dump_crossings();

// True when index i lies within w places of c on a cycle of n indices.
bool cyclic_index_near(int c, int i, int n, int w);

// The reset's part: frees the scratch arrays and sets the projection back to "z".
void reset_crossing_finder();
