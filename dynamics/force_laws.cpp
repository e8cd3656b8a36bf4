// The four pair laws of the relaxation, the coefficients derived from the dynamics parameters and
// the reset of the dynamics state. Pure arithmetic on the bead positions; nothing here moves a bead.
#include <cmath>

#include "core/parameters.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"
#include "core/module_state.h"

double kspring = 0.05;
double kelec = 1.5;
double dt = 0.75;
double epow = 3.0;

// How inverse_epow raises r2: an integer k (r2^-k), a half-integer k + 1/2 (r2^-k / sqrt r2), or pow.
static int epow_kind = 0; // 0 integer, 1 half-integer, 2 general
static int epow_whole = 3;

void compute_force_coefficients() {
    kspring = params.hooke * 0.05;
    kelec = params.charge * 0.1;
    dt = params.tinc * 0.05;
    epow = (params.power + 1.0) * 0.5;
    double twice = epow * 2.0;
    if (epow >= 0 && epow <= 32 && twice == std::floor(twice)) {
        epow_whole = static_cast<int>(std::floor(epow));
        epow_kind = (epow == std::floor(epow)) ? 0 : 1;
    } else {
        epow_kind = 2;
    }
}

EpowForm epow_form(int* whole) {
    *whole = epow_whole;
    return epow_kind == 0 ? kEpowWhole : (epow_kind == 1 ? kEpowHalf : kEpowGeneral);
}

double inverse_epow(double r2) {
    switch (epow_kind) {
        case 0: return 1.0 / integer_power(r2, epow_whole);
        case 1: return 1.0 / (integer_power(r2, epow_whole) * std::sqrt(r2));
        default: return 1.0 / std::pow(r2, epow);
    }
}

// |x|^y for y >= 0 with the common integer exponents done by multiplication.
static double magnitude_power(double x, double y) {
    if (y == 0.0) return 1.0;
    if (y == 1.0) return x;
    if (y == 2.0) return x * x;
    if (y == 3.0) return x * x * x;
    return std::pow(x, y);
}

// Spring: the force grows with the cube of the length (|d|^2 times d).
void mechforce_vector(const Vec3& p, const Vec3& q, Vec3& out) {
    double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    double r2 = dx * dx + dy * dy + dz * dz;
    if (r2 < kSpringThreshold) {
        out = Vec3{0, 0, 0};
        return;
    }
    double s = r2 * kspring;
    out = Vec3{dx * s, dy * s, dz * s};
}

void linear_spring_force(int i, int j, Vec3& out) {
    mechforce_vector(knot.bead_positions[i], knot.bead_positions[j], out);
}

// A pair closer than spring-length pushes apart, a longer one pulls together.
void power_spring_force(int i, int j, Vec3& out) {
    const Vec3& p = knot.bead_positions[i];
    const Vec3& q = knot.bead_positions[j];
    double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    double e = std::sqrt(dx * dx + dy * dy + dz * dz) - params.spring_length;
    double sign = e < 0 ? -1.0 : 1.0;
    double s = sign * kspring * magnitude_power(std::fabs(e), params.amfpower - 1.0);
    out = Vec3{dx * s, dy * s, dz * s};
}

void electric_pair_force(int i, int j, Vec3& out) {
    const Vec3& p = knot.bead_positions[i];
    const Vec3& q = knot.bead_positions[j];
    double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    double r2 = dx * dx + dy * dy + dz * dz;
    if (r2 < kMinimumSquaredDistance) r2 = kMinimumSquaredDistance;
    double s = kelec * inverse_epow(r2);
    out = Vec3{dx * s, dy * s, dz * s};
}

// The field of all beads at p, each term pointing from p to its bead.
void electric_field_at_point(Vec3& out, const Vec3& p) {
    double fx = 0, fy = 0, fz = 0;
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& q = knot.bead_positions[b];
        double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        double r2 = dx * dx + dy * dy + dz * dz;
        if (r2 < kMinimumSquaredDistance) r2 = kMinimumSquaredDistance;
        double s = kelec * inverse_epow(r2);
        fx += dx * s;
        fy += dy * s;
        fz += dz * s;
    }
    out = Vec3{fx, fy, fz};
}

double electric_potential_between_points(const Vec3& p, const Vec3& q) {
    double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    double r2 = dx * dx + dy * dy + dz * dz;
    if (r2 < kMinimumSquaredDistance) r2 = kMinimumSquaredDistance;
    return kelec / std::sqrt(r2);
}

void reset_dynamics_parameters() {
    int remembered = params.verbose;
    params.verbose = 0;
    for (int& f : self_avoid_flags) f = 1;
    params.power = 5.0;
    params.charge = 15.0;
    params.tinc = 15.0;
    params.hooke = 1.0;
    set_force_type(2, 1);
    set_collision_constraint("f", 1);
    step_function = get_test_location;
    params.verbose = remembered;
    relaxation_bead_limit = 3000;
    compute_force_coefficients();
}

namespace {
// Parameters and force laws; the tests' guard puts the parameters back itself.
const bool dynamics_registered =
    register_module_state("dynamics parameters", nullptr, nullptr, RESET_STEP_15, reset_dynamics_parameters);
}  // namespace
