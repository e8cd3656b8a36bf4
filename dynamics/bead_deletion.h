// Bead deletion that keeps the knot type (a bead is removed only after it could slide to the
// midpoint of its neighbours without a collision), and the pairs command's segment-pair listings.
#pragma once
#include <vector>

// The index of the first component whose last bead is not below the bead; 0 when none.
int component_of_bead(int bead);
// 1 when the bead was deleted, else 0 (out of range, its component at most dbmin + 1 beads, the
// slide refused unless unchecked or the bead ends an open component). Stores the undo snapshot;
// does not call knot_changed.
int delete_bead_checked(int bead, int unchecked);
int delete_bead(int bead); // delete_bead_checked(bead, 0)
// Slides the bead towards the midpoint of its neighbours in steps of max-dr, testing each step;
// 1 when the whole slide keeps clear, else 0 with the bead back where it was.
int move_bead_to_base(int bead, int component);
// The delete-downto button's action: 'del downto 0' with its notes.
void gui_delete_beads();

// The distances of every non-adjacent segment pair counted in n bins of size s, and one more for
// the distances of n s and beyond.
std::vector<int> segment_distance_counts(int n, double s);
// The pairs command: list, nonadj K, dhist [N [SIZE]].
void pairs_command_body(const char* word, int k, int argc, double size);
