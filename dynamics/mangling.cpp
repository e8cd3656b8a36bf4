// The mangle command: crankshaft steps of the knot with their sphere limits, energy minimisation
// by mangling and the safe form that keeps the knot type. Owns the two limits.
#include "dynamics/mangling.h"

#include <cmath>

#include "core/interrupt_check.h"
#include "core/closed_world.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "dynamics/energy.h"
#include "dynamics/relax.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/knot_modifications.h"
#include "model/transform.h"

namespace {

struct SphereLimit {
    bool on = false;
    double radius = 0.0;
};
SphereLimit inside_limit;   // a step that takes a segment farther than the radius is undone
SphereLimit outside_limit;  // a step that brings a segment nearer than the radius is undone

void restore_saved_positions() {
    for (int i = 0; i < knot.bead_count; i++) knot.bead_positions[i] = knot.saved_bead_positions[i];
}

}  // namespace

void clear_mangle_sphere_limits() {
    inside_limit.on = false;
    outside_limit.on = false;
}

// Mangling steps kept only while the minimum-distance energy falls.
static void minimise_by_mangling(int iterations, double degrees) {
    const double angle = degrees * M_PI / 180.0;
    double energy = md_energy();
    save_bead_positions();
    for (int i = 0; i < iterations && long_loop_may_go_on("mangle"); i++) {
        if ((i + 1) % 5000 == 0) print_text("*");
        mangle_knot_once(angle);
        double trial = md_energy();
        if (trial < energy) energy = trial;
        else restore_saved_positions();
        if (std::isnan(trial)) break;  // the energy was stopped, after its message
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
    constexpr int kMaxIterations = 10000000;
    if (match_abbrev(w1, "minemd")) {
        int iterations = argc >= 2 ? ints[1] : 100;
        if (iterations > kMaxIterations) {
            report_format("!mangle runs at most %d iterations", kMaxIterations);
            return 1;
        }
        if (!closed_world_spend("mangle", iterations)) return 1;
        save_undo_state();
        double degrees = argc >= 3 ? doubles[2] : 1.0;
        minimise_by_mangling(iterations, degrees);
        return 1;
    }
    const int iterations = argc == 0 ? 1 : ints[0];
    if (iterations > kMaxIterations) {
        report_format("!mangle runs at most %d iterations", kMaxIterations);
        return 1;
    }
    if (!closed_world_spend("mangle", iterations)) return 1;
    save_undo_state();
    const double angle = (argc <= 1 ? 180.0 : doubles[1]) * M_PI / 180.0;
    const int draw = argc < 3 ? 0 : ints[2];
    const int centre = argc < 4 ? 0 : ints[3];
    const int safe = argc < 5 ? 0 : ints[4];
    const bool limited = inside_limit.on || outside_limit.on;
    int kept = 0;
    for (int i = 0; i < iterations && long_loop_may_go_on("mangle"); i++) {
        if (limited || safe) save_bead_positions();
        mangle_knot_once(angle);
        if (safe) {
            if (position_is_safe()) kept++;
            else restore_saved_positions();
        }
        if (centre >= 1 && (i + 1) % centre == 0) centre_knot();
        if (limited && crosses_limits()) restore_saved_positions();
        if (draw >= 1 && (i + 1) % draw == 0 && graphics_enabled) draw_view_window_now();
    }
    if (centre < 0) centre_knot();
    if (safe && params.verbose) print_format("%d of %d succeeded.\n", kept, iterations);
    return 1;
}

void register_mangle_commands() {
    register_command("mangle,mang", guarded_handler<mangle_command>, kOpenInClosedWorld);
    join_reset_place(RESET_STEP_9, clear_mangle_sphere_limits);
}
