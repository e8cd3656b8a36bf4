// Random crankshaft mangling of the current knot: the single step other modules call, the sphere
// limits, energy minimisation by mangling and the mangle command. Owns the two limits.
#include <cmath>

#include "core/command.h"
#include "model/knot_memory.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "dynamics/energy.h"
#include "dynamics/relax.h"
#include "model/knot_measures.h"
#include "model/knot_arrays.h"
#include "model/knot_modifications.h"
#include "model/transform.h"
#include "render/frame.h"

namespace {

struct SphereLimit {
    bool on = false;
    double radius = 0.0;
};
SphereLimit inside_limit;   // a step that takes a segment farther than the radius is undone
SphereLimit outside_limit;  // a step that brings a segment nearer than the radius is undone

// An integer uniform in [a, b]: the integer part of a + (b - a + 1) u.
int random_index(int a, int b) { return static_cast<int>(a + (b - a + 1) * rand_uniform()); }

void restore_saved_positions() {
    for (int i = 0; i < knot.bead_count; i++) knot.bead_positions[i] = knot.saved_bead_positions[i];
}

}  // namespace

void clear_mangle_sphere_limits() {
    inside_limit.on = false;
    outside_limit.on = false;
}

// The crankshaft move. b and t are two beads of one component that are not neighbours; the arc
// of beads strictly between them (walked from b one way round, chosen at random on a closed
// component, by increasing index on an open one) turns rigidly by phi about the line through b
// and t. Both ends lie on the axis, so every segment keeps its length and the two segments at the
// ends keep theirs too. For a bead p with d = p - p(b): x = d.e1, y = d.e2, h = d.axis,
// rho = sqrt(x^2 + y^2); p' = p(b) + e1 rho cos(phi + atan2(y, x)) + e2 rho sin(...) + axis h.
void mangle_knot_once(double max_angle) {
    if (knot.bead_count < 1) return;
    const int b = random_index(0, knot.bead_count - 1);
    const int c = component_holding_bead(b);
    const ComponentRecord& r = knot.component_table[c];
    if (r.last_bead - r.first_bead < 3) return;
    // At least one bead of four is not b or a neighbour of it, so the draws end at once unless
    // the links are corrupt; the bound keeps such links from holding the program.
    const int limit = r.last_bead - r.first_bead + 1;
    int t, attempts = 0;
    do {
        if (++attempts > 64 * limit) {
            report_formatted_int("!corrupt bead links in component %d: mangling step undone", c);
            return;
        }
        t = random_index(r.first_bead, r.last_bead);
    } while (t == b || knot.next_bead[t] == b || knot.prev_bead[t] == b);
    Vec3* p = knot.bead_positions;
    if (equal_vectors(&p[b], &p[t])) {
        report_message("!beads too close to do mangling");
        return;
    }
    Vec3 diff, axis{0, 0, 1}, perp, e1{1, 0, 0}, e2;
    subtract_vectors(&diff, &p[t], &p[b]);
    normalize_vector(&axis, &diff);
    perpendicular_vector(&perp, &axis);
    normalize_vector(&e1, &perp);
    cross_product(&e2, &e1, &axis);

    int start = b, end = t;
    const int* step = knot.next_bead;
    if (r.closed) {
        if (rand_uniform() < 0.5) step = knot.prev_bead;
    } else if (t < b) {
        start = t;
        end = b;
    }
    const double phi = -max_angle + 2 * max_angle * rand_uniform();

    // The walk must reach the end bead inside the component within its bead count; links that do
    // not are corrupt, and the step is refused before any bead has moved.
    int walked = 0;
    for (int k = step[start]; k != end; k = step[k]) {
        if (k < r.first_bead || k > r.last_bead || ++walked > limit) {
            report_formatted_int("!corrupt bead links in component %d: mangling step undone", c);
            return;
        }
    }
    const Vec3 origin = p[b];
    for (int k = step[start]; k != end; k = step[k]) {
        Vec3 d;
        subtract_vectors(&d, &p[k], &origin);
        double x = dot_product(&d, &e1), y = dot_product(&d, &e2), h = dot_product(&d, &axis);
        double rho = std::sqrt(x * x + y * y);
        double psi = phi + std::atan2(y, x);
        double u = rho * std::cos(psi), v = rho * std::sin(psi);
        for (int q = 0; q < 3; q++) p[k][q] = origin[q] + e1[q] * u + e2[q] * v + axis[q] * h;
    }
    params.locdirty = 1;
    params.dirty = 1;
}

// Mangling steps kept only while the minimum-distance energy falls.
static void minimise_by_mangling(int iterations, double degrees) {
    const double angle = degrees * M_PI / 180.0;
    double energy = md_energy();
    save_bead_positions();
    for (int i = 0; i < iterations; i++) {
        if ((i + 1) % 5000 == 0) print_text("*");
        mangle_knot_once(angle);
        double trial = md_energy();
        if (trial < energy) energy = trial;
        else restore_saved_positions();
        save_bead_positions();
    }
}

static void print_limits() {
    if (!inside_limit.on && !outside_limit.on) {
        print_text("mangling freely\n");
        return;
    }
    print_text("mangling ");
    if (inside_limit.on) print_formatted_double("inside a sphere of radius %f ", inside_limit.radius);
    if (inside_limit.on && outside_limit.on) print_text("and ");
    if (outside_limit.on) print_formatted_double("outside a sphere of radius %f ", outside_limit.radius);
    print_text("\n");
}

// True when the step just made takes the knot across an active sphere limit.
static bool crosses_limits() {
    double largest = 0, smallest = 0;
    segment_distance_range(&largest, &smallest);
    if (inside_limit.on && largest > inside_limit.radius) return true;
    return outside_limit.on && smallest < outside_limit.radius;
}

static int mangle_command(char argv[][kWordSize], int* ints, double* doubles, unsigned char*, int argc) {
    const char* w1 = argc >= 1 ? argv[1] : "";
    const bool inside = match_abbrev(w1, "inside");
    if (inside || match_abbrev(w1, "outside")) {
        SphereLimit& limit = inside ? inside_limit : outside_limit;
        limit.on = argc >= 2 && doubles[1] > 0;
        if (limit.on) limit.radius = doubles[1];
        // Setting a limit only sets it: no steps, no undo snapshot.
        print_limits();
        return 1;
    }
    if (knot.component_count < 1) {
        report_message("!nothing to mangle");
        return 1;
    }
    save_undo_state();
    if (match_abbrev(w1, "minemd")) {
        int iterations = argc >= 2 ? ints[1] : 100;
        double degrees = argc >= 3 ? doubles[2] : 1.0;
        minimise_by_mangling(iterations, degrees);
        return 1;
    }
    const int iterations = argc == 0 ? 1 : ints[0];
    const double angle = (argc <= 1 ? 180.0 : doubles[1]) * M_PI / 180.0;
    const int draw = argc < 3 ? 0 : ints[2];
    const int centre = argc < 4 ? 0 : ints[3];
    const int safe = argc < 5 ? 0 : ints[4];
    const bool limited = inside_limit.on || outside_limit.on;
    int kept = 0;
    for (int i = 0; i < iterations; i++) {
        if (limited || safe) save_bead_positions();
        mangle_knot_once(angle);
        if (safe) {
            if (position_is_safe()) kept++;
            else restore_saved_positions();
        }
        if (centre >= 1 && (i + 1) % centre == 0) centre_knot();
        if (limited && crosses_limits()) restore_saved_positions();
        if (draw >= 1 && (i + 1) % draw == 0 && graphics_enabled) draw_view_window();
    }
    if (centre < 0) centre_knot();
    if (safe && params.verbose) print_format("%d of %d succeeded.\n", kept, iterations);
    return 1;
}

void register_mangle_commands() {
    register_command("mangle,mang", mangle_command);
    set_reset_step(RESET_MANGLE_LIMITS, clear_mangle_sphere_limits);
}
