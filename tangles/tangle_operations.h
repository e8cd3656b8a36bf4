// The elementary tangles and the operations of the tangle algebra on the top of the tangle stack.
// Coordinates, creation order and link order are fixed: the link order decides which neighbour
// slot each bead uses and so the direction in which strands are later walked.
#pragma once
#include "tangles/tangle_stack.h"

// The calculator's working copies of the tangle parameters (refreshed before every calculator
// operation) and the mirror offset it sets before each mirror.
struct TangleLayout {
    double spacing = 0.6;         // s, from tgspace
    double zlow = -0.6;           // height of a lowered strand, from tgzlow
    double closure_offset = 2.0;  // h, from tg1offset
    double closure_height = 0.6;  // zc, from tgzhigh
    double mirror_offset = 0.0;   // zlow for 'Z', 0 for 'z'
};
extern TangleLayout tangle_layout;
extern int tangle_sense;   // 1 math, 2 biology (every elementary tangle mirrored)
extern int tangle_padding; // 1: a sum brings the ends of the shorter summand out to the corners

// ---- Elementary tangles ----
// Kinds: 0 zero, 1 crossing, 2 infinity, 3 flat zero, 4 flat crossing; pushed on the stack.
Tangle* make_basic_tangle(int kind);
Tangle* make_elementary_tangle(char c, int kind);
// Null (after a report) when the tangle would be too large to build.
Tangle* make_integer_tangle(int n);
void make_random_elementary_tangle();
constexpr int kMaxIntegerTangleCrossings = 100000;

// ---- Operations ----
// Leads every end that lies off its own corner out to the corner of the (grown) box, so that
// strands drawn from the ends stay outside the tangle; nothing when the ends are at the corners.
void square_tangle_ends(Tangle* t);
void twist_tangle(char c, Tangle* t);
void turn_tangle(char op);
void mirror_tangle_z(Tangle* t);
void tangle_binary_operation(char op, Tangle* upper, Tangle* lower);
void numerator_closure(Tangle* t);
void cube_tangles();
