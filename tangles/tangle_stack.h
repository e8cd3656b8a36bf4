// Tangle records of the calculator, their bead nodes and the one tangle stack: making and linking
// beads, walking strands, marks, moving beads in the plane, centring, popping, reordering and
// duplicating. The tangle algebra itself is in tangle_operations.h.
#pragma once
#include "core/vec.h"

// One bead node. Links are symmetric and carry no direction: a strand may be entered from either
// end. Two neighbours: inside a strand; one: the end of a strand.
struct TangleBead {
    TangleBead* a = nullptr;     // first neighbour, null when free
    TangleBead* b = nullptr;     // second neighbour, null when free
    TangleBead* next = nullptr;  // the owning tangle's bead list, in creation order
    Vec3 position{0.0, 0.0, 0.0};
    int mark = 0;                // work flag of the duplicate and copy walks (1 = still to visit)
    int placed_index = 0;        // 1-based record of the template placement it belongs to; 0 none
};

enum TangleEnd { kNW = 0, kNE = 1, kSE = 2, kSW = 3 };

// A tangle: four free ends (clockwise from the upper left), two strands joining them in pairs
// and any number of closed loops.
struct Tangle {
    TangleBead* ends[4] = {nullptr, nullptr, nullptr, nullptr};
    TangleBead* first_bead = nullptr;
    TangleBead* last_bead = nullptr;
    Vec3 box_max{0.0, 0.0, 0.0}, box_min{0.0, 0.0, 0.0}; // relative to the centre (the display)
    int framed = 0;              // box and display scale valid
    double display_scale = 0.0;  // 1 / max(box max x, box max y)
    double template_ratio = 0.0; // size relative to the holder it was placed in
    int id = 0;                  // serial number, never reused
    int free_ends = 4;           // 0 after a numerator closure
    Tangle* below = nullptr;     // next tangle down the stack
};

struct TangleStack {
    Tangle* top = nullptr;
    Tangle* bottom = nullptr;
    int count = 0;
};
// The stack owns its tangles and each tangle its beads.
extern TangleStack tangle_stack;
// Raised by a link that could not be made; nothing reads it but the tests.
extern int tangle_link_error;

Tangle* new_tangle();
TangleBead* add_tangle_bead(Tangle* t);
void link_tangle_beads(TangleBead* a, TangleBead* b);
TangleBead* other_neighbour(const TangleBead* b, const TangleBead* previous);
TangleBead* strand_start(TangleBead* b);
void translate_tangle(Tangle* t, double dx, double dy);
void map_tangle_xy(Tangle* t, double a, double b, double c, double d);
void centre_tangle(Tangle* t, Vec3* min_out, Vec3* max_out);
int pop_tangle();
void rotate_tangle_stack(char c);
void exchange_top_tangles();
void duplicate_tangle();
int mark_beads_in_tangles(Tangle* t, int n);
TangleBead* find_first_marked_bead_in_tangles(Tangle* t, int n);
int tangle_bead_count(const Tangle* t);
void print_tangle_stack();
// Sets the stack aside for its lifetime and puts it back after, with the tangles left meanwhile
// dropped: a knot built from a whole string of its own (a solution's view) neither takes up the
// tangles the user's calculations left on the stack nor changes them.
class TangleStackAside {
public:
    TangleStackAside();
    ~TangleStackAside();
    TangleStackAside(const TangleStackAside&) = delete;
    TangleStackAside& operator=(const TangleStackAside&) = delete;

private:
    TangleStack kept_;
};
