// What the knot model asks of the layers above it: the bead deletion that keeps the knot type and
// the moves refused, the writhe and crossing points, the native knot file, the automatic colours,
// the held bead, and what follows the knot when it is centred. Installed once at start-up; until
// then every request gives the stand-in answer.
#pragma once
#include <cstdio>

#include "core/vec.h"

class Knot;

struct KnotHooks {
    // The bead deletion that keeps the knot type (1 when the bead went), and the moves the
    // collision test refused in the last step.
    int (*delete_bead_checked)(int bead, int unchecked);
    int (*rejected_moves)();
    // Quietly: the writhe of the knot, and the projection-plane point of the
    // crossing with that number (false when there is none).
    int (*writhe)();
    bool (*crossing_point)(int id, double* x, double* y);
    // The native knot file (1 on success).
    int (*read_native_knot)(FILE* file, Knot& knot);
    int (*write_native_knot)(FILE* file, Knot& knot, int format);
    // The automatic colour of a component under the current colour converter.
    void (*component_hue_colour)(int component, double* r, double* g, double* b);
    // The bead held for dragging (-1 for none), which bead renumbering carries along.
    int (*held_bead)();
    void (*set_held_bead)(int bead);
    // What follows the knot moves by minus the offset the centring takes off the beads.
    void (*shift_followers)(const Vec3& offset);
    // The lattice embedding of the current knot (1 when done, 0 when nothing was embedded).
    int (*embed_on_lattice)();
};

// Replaces the whole table (once at start-up; tests put back what they change).
void install_knot_hooks(const KnotHooks& hooks);
const KnotHooks& knot_hooks();

// Each forwards to the installed function; the stand-in answer follows the arrow.
int delete_bead_keeping_type_checked(int bead, int unchecked);  // 0: nothing deleted
int delete_bead_keeping_type(int bead);                          // (bead, 0)
int moves_refused_last_step();                                  // 0
int knot_writhe_quietly();                                        // 0
bool crossing_point_in_projection(int id, double* x, double* y);  // false, x and y unchanged
int read_knot_object_file(FILE* file, Knot& knot);                // 0
int write_knot_object_file(FILE* file, Knot& knot, int format);   // 0
void automatic_component_colour(int component, double* r, double* g, double* b);  // unchanged
int held_bead();                                                  // -1
void set_held_bead(int bead);                                     // nothing
void shift_knot_followers(const Vec3& offset);                 // nothing
int embed_knot_on_lattice();                                      // says it is missing, 0
