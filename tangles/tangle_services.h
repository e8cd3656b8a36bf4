// What the rest of the program asks of the tangle calculator.
#pragma once
#include "core/vec.h"

// Loads the knot with the given Conway fraction p/q.
void load_knot_by_fraction(int p, int q);

// A place in the knot where a tangle can go: four open-component ends (NE, NW, SW, SE) and the
// frame derived from them.
struct TangleHolder {
    int beads[4];
    int reverse;   // 0 right-handed, 1 left-handed frame
    int computed;  // 1 once the frame below was computed from the beads
    double radius;
    double mass;   // 1.0 by default
    Vec3 centre, u, v, w;
};

extern TangleHolder* tangle_holders;  // 102 records from start-up on
extern int tangle_holder_capacity;    // records allocated
extern int tangle_holder_count;       // holders in use (the first ones)

// Replaces the records by n zero-filled ones when n is larger than the present size.
void allocate_tangle_holders(int n);
// Sets the count to 0, clears every record's reverse flag and raises dirty (run after every undo
// step).
void clear_tangle_holders();
// Computes the frames of the holders not yet computed (every holder when all is non-zero).
void update_tangle_holders(int all);

// The window callbacks of the tangle tools' interaction modes: the calculator's display (mode 4),
// the holder selection (mode 12), the four-view tangle analysis (mode 18) with its own zoom and
// pan, and the reaction-path tree (mode 20).
void tangle_calc_display_function();
void tholder_mouse_function(int button, int state, int x, int y);
extern double velmora_zoom, velmora_pan_x, velmora_pan_y;
void velmora_display_function();
void velmora_mouse_function(int button, int state, int x, int y);
void velmora_motion_function(int x, int y);
void velmora_passive_motion_function(int x, int y);
void reaction_path_tree_display_function();
void reaction_path_tree_reshape_function(int width, int height);
void reaction_path_tree_mouse_function(int button, int state, int x, int y);
void reaction_path_tree_motion_function(int x, int y);
void reaction_path_tree_passive_motion_function(int x, int y);
