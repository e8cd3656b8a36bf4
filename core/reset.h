// What the reset offers the layers: modules with state of their own register a reset hook (run
// first, in no promised order) or join a place of the fixed order, which the reset itself walks
// from the top layer.
#pragma once
#include <cstdint>

typedef uint64_t (*ResetHook)(uint64_t);
// Adds the hook once (a second registration does nothing); with `verbose` 3 or more and a name,
// prints "adding %s\n".
void register_reset_hook(ResetHook hook, const char* name);
// Calls every hook once, each getting the previous one's result; the first gets value.
uint64_t run_reset_hooks(uint64_t value);
int reset_hook_count();

// The places of the reset's fixed order (the numbered steps the reset walks) at which modules
// put their own state back: a module joins the place its state belongs to when it registers (or
// registers its state there, core/module_state.h), and the reset announces each place in its turn,
// to the modules in the order they joined, then puts back the state registered there. A place
// says where in the order it stands, never whose state it resets.
enum ResetPlace {
    RESET_STEP_1,                 // 1: flags, before "keepview" can end the reset
    RESET_STEP_3,                 // 3: after the reset hooks
    RESET_STEP_4_26,              // 4, alone with "sliders", and 26, last before the user's defaults
    RESET_STEP_5,                 // 5
    RESET_STEP_6,                 // 6: after the construction settings and aliases
    RESET_STEP_7,                 // 7: before the knot may be deleted
    RESET_STEP_9,                 // 9: once messages are silenced
    RESET_STEP_11,                // 11: before the drawing mode is set
    RESET_STEP_11_AFTER_MODE,     // 11: after the drawing mode is set
    RESET_STEP_12,                // 12
    RESET_STEP_13,                // 13: after the masses of the beads
    RESET_STEP_14_GRAPHICS,       // 14, with graphics: after the material lists are built
    RESET_STEP_15,                // 15
    RESET_STEP_16,                // 16: before the 4-D projection is set
    RESET_STEP_17,                // 17
    RESET_STEP_18,                // 18: after "colour init"
    RESET_STEP_19,                // 19: every parameter to its default
    RESET_STEP_21,                // 21: after every parameter is back at its default
    RESET_STEP_22,                // 22
    RESET_STEP_23,                // 23: with the parameters' complaint settings put back
    RESET_STEP_24_GRAPHICS,       // 24, with graphics: after the perspective and the component colours
    RESET_PLACE_COUNT
};
void join_reset_place(ResetPlace place, void (*action)());
void leave_reset_place(ResetPlace place, void (*action)());
// Announces the place: runs what joined it, in the order of joining.
void announce_reset_place(ResetPlace place);

// Set once by "reset keepview": later resets leave the viewport, projection and camera alone.
extern unsigned char keep_view;
// The non-proportional scaling the reset restores (NONPROP sets it).
extern double permanent_nonprop_scaling[3];

// Ackermann's function (outer level in a loop, inner call recursive); 0 for m < 0, or n < 0 with m > 0.
int ackermann(int m, int n);
// Where y = m1 x + c1 meets y = m2 x + c2.
void intersect_lines(double* x, double* y, double m1, double c1, double m2, double c2);
// Does nothing: what a callback slot that is always called holds when it has nothing to do (the
// drawing methods' face slots, say).
void no_op();
