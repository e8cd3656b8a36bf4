// The force laws between beads and the force terms of the relaxation: what each term adds to
// knot.bead_forces (or, for walls, does to positions and velocities after the move).
#pragma once
#include "core/vec.h"

// Coefficients derived from the parameters; compute_force_coefficients() refreshes them at the start
// of every step, so a parameter change takes effect at the next step.
extern double kspring; // hooke * 0.05
extern double kelec;   // charge * 0.1
extern double dt;      // tinc * 0.05
extern double epow;    // (power + 1) / 2

// Below these squared lengths the spring law gives nothing and the electric laws use the floor.
constexpr double kSpringThreshold = 0.01;
constexpr double kMinimumSquaredDistance = 0.01;

void compute_force_coefficients();

// x^k by repeated squaring (the same sequence of products wherever it is used, so every caller
// gets the same bits).
inline double integer_power(double x, int k) {
    double r = 1.0;
    while (k > 0) {
        if (k & 1) r *= x;
        x *= x;
        k >>= 1;
    }
    return r;
}

// The same products with k known at compile time, as straight-line code for the vector loops.
template <int K>
inline double integer_power_of(double r, double x) {
    if constexpr (K == 0)
        return r;
    else
        return integer_power_of<K / 2>((K & 1) ? r * x : r, x * x);
}
template <int K>
inline double integer_power_of(double x) {
    return integer_power_of<K>(1.0, x);
}

// How epow is raised: kEpowWhole r2^-k, kEpowHalf r2^-k / sqrt(r2) (k = floor(epow)), else pow.
enum EpowForm { kEpowWhole, kEpowHalf, kEpowGeneral };
EpowForm epow_form(int* whole);

// 1 / r2^epow for an r2 already floored at kMinimumSquaredDistance. Integer and half-integer
// exponents (the defaults give 3) are done by multiplication and at most one square root.
double inverse_epow(double r2);

// Force on bead i from bead j (or on point p towards q): d (r2 kspring), nothing below the threshold.
void linear_spring_force(int i, int j, Vec3& out);
void mechforce_vector(const Vec3& p, const Vec3& q, Vec3& out);
// Power-law spring: d sign(e) kspring |e|^(amfpower-1), e = |d| - spring-length.
void power_spring_force(int i, int j, Vec3& out);
// Repulsion on bead i from bead j: (pos i - pos j) kelec / max(r2, 0.01)^epow.
void electric_pair_force(int i, int j, Vec3& out);
void electric_field_at_point(Vec3& out, const Vec3& p);
double electric_potential_between_points(const Vec3& p, const Vec3& q);

void reset_dynamics_parameters();

// The last pair or term force computed in a step; printed (x 100000) at verbose level 7.
extern Vec3 last_term_force;

// Force terms, in the order the step calls them.
void do_anchor_forces();
void do_mech_forces();
void do_alt_mech_forces();
void do_thermal_forces();
// The all-pairs terms poll the interrupt and the budget as they go: false when they were stopped,
// and the forces are partial.
bool electrostatic_repulsion();
bool electrostatic_repulsion_within_cutoff();
void do_gravity_forces();
void do_bend_forces();
void do_end_forces();
void do_tangent_force();
bool do_symmetrical_energy_forces();
void do_magnet_forces();
void do_velocity_dependant_forces();
// After the moves.
void fix_beads_wrt_wall();
void fix_beads_wrt_obstacles();

// The pinwheel law of segment q0-q1 under segment p0-p1: E and F on q0 and q1; with want_torque the
// result is the term's energy, else 0.
double symmetrical_energy_force(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, Vec3& E,
                                Vec3& F, int want_torque);

// Anchors: one point per bead, taken from the positions.
extern Vec3* anchor_points;
extern int anchor_capacity;
extern int anchors_set;
void init_anchors();
void set_anchors();

// Pinwheel rockets: thrust about an axis through rocket_centre along rocket_orientation.
void add_pinwheel_rocket_force(int bead);

void register_force_commands();
