// The relaxation step, its integrators, the collision test that keeps the knot type, and the run
// loops that drive steps from commands and from the idle callback.
#pragma once
#include "core/vec.h"
#include "model/knot_flags.h"  // masses_enabled: reciprocal masses take part

// Step state.
extern int relaxation_running;  // steps run only while set
extern int force_type;          // 2 first order, 1 second order, 64 z only
extern int collision_mode;      // 1 allow, 2 none, 4 fast
extern int rejection_count;     // moves refused by the collision test in the current step
extern int& rejected_move_count; // the same counter, as the knot model names it
extern int self_avoid_flags[6]; // component c tests its own segments when flag c mod 6 is set

typedef void (*StepFunction)(int bead, Vec3& out);
extern StepFunction step_function;

constexpr int kCollisionAllow = 1;
constexpr int kCollisionNone = 2;
constexpr int kCollisionFast = 4;

void relax_knot_one_step();
// Picks the step's integrator from the force type and masses_enabled (each step does it too).
void choose_step_function();

// Each computes the bead's next position into out (clamped to max-dr) without moving it.
void get_test_location(int bead, Vec3& out);
void get_test_location_massive(int bead, Vec3& out);
void get_test_location_newtonian(int bead, Vec3& out);
void get_test_location_zdir(int bead, Vec3& out);

// 1 when the segment from p to the neighbour keeps at least `close` from every segment it must
// avoid (its own component's only when that component self-avoids), else 0.
int move_keeps_clearance(const Vec3& p, int bead, int neighbour, int component);
// 1 when no bead of the current position fails the test against its own segments.
int position_is_safe();

int set_collision_constraint(const char* word, int given);
void set_force_type(int type, int given);

// Run loops.
extern int steps_remaining;
extern int relaxation_bead_limit;

void run_relaxation_batch(int n);
void relax_knot();           // idle callback of interaction mode 1
void relax_knot_limit_fps(); // idle callback of interaction mode 13
void relax_knot_N(int n);
double rms_distance_from_spare();
void redisplay_if_dirty();
void fmax_command_body(const char* word);

// Runs that many steps of the current settings at once (the knot model's natural-size search).
void relax_steps(int count);
// Every bead at rest with no force.
void clear_velocities_and_forces();
// 1 when no two components' balls (about the mean of their beads, out to their farthest bead)
// overlap, or there are fewer than two components.
int components_separated();

void register_relax_step_commands();
void register_relax_commands();
