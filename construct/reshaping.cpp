// Resampling and deforming. This file owns the deformation's two shapes, its stored bead count and
// its twist-fix flag.
#include "construct/reshaping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/view_requests.h"
#include "io/knot_file_services.h"
#include "io/load_save.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"

// ---- Resampling ----

// New bead i of n at s = i m / n along the old closed sequence of m beads:
// (1 - f) old[k] + f old[(k + 1) mod m] with k = floor(s), f = s - k. Velocities and forces are
// cleared; each new bead takes the mass and cluster of the old bead k it starts from.
static void resample_knot(const char* word, long long target) {
    if (knot.component_count != 1) {
        report_message("!command only works for proper knots");
        return;
    }
    save_undo_state();
    if (word && (word[0] == '-' || word[0] == '+')) {
        // strtoll saturates, and a change past the int range is refused below either way.
        long long by = word[1] ? std::strtoll(word + 1, nullptr, 10) : 1;
        by = std::clamp(by, -(1LL << 40), 1LL << 40);
        target = knot.bead_count + (word[0] == '-' ? -by : by);
    }
    if (target == knot.bead_count) {
        if (params.verbose) report_message("!knot already has that many beads");
        return;
    }
    if (target < 2 || target > knot.bead_capacity) {
        // A change is shown as typed: the total it leads to is not what the user wrote.
        if (word && (word[0] == '-' || word[0] == '+'))
            report_formatted_string("!bad value (%s) for new number of beads", word);
        else
            report_format("!bad value (%lld) for new number of beads", target);
        return;
    }
    const int n = static_cast<int>(target);
    const int m = knot.bead_count;
    std::vector<double> masses(knot.bead_masses, knot.bead_masses + m);
    motion_written();  // the velocities are the scratch array, then the old positions
    std::vector<int8_t> clusters;
    if (knot.cluster_ids) clusters.assign(knot.cluster_ids, knot.cluster_ids + m);
    for (int i = 0; i < n; i++) {
        double s = static_cast<double>(i) * m / n;
        int k = static_cast<int>(std::floor(s));
        double f = s - k;
        const Vec3& a = knot.bead_positions[k];
        const Vec3& b = knot.bead_positions[(k + 1) % m];
        knot.bead_velocities[i] = {(1 - f) * a.x + f * b.x, (1 - f) * a.y + f * b.y, (1 - f) * a.z + f * b.z};
        knot.bead_masses[i] = masses[static_cast<size_t>(k)];
        if (knot.cluster_ids) knot.cluster_ids[i] = clusters[static_cast<size_t>(k)];
    }
    std::swap(knot.bead_positions, knot.bead_velocities);
    std::fill(knot.bead_velocities, knot.bead_velocities + n, Vec3{0, 0, 0});
    std::fill(knot.bead_forces, knot.bead_forces + n, Vec3{0, 0, 0});
    make_one_component(n);
    knot_changed();
    open_or_close_components(1, "all", "", 0, 0, 0, 1);
}

void nbeads_command(const char* word, int n, double fraction) {
    static int notices = 0;
    if (notices < 4) {
        notices++;
        print_text("*** this command is obsolete, use `refine nbeads' instead as\n");
        print_text("    (it works with links)\n");
    }
    if (match_abbrev(word, "mult")) {
        resample_knot(nullptr, round_to_int(fraction * knot.bead_count));
    } else if (std::strchr(word, ':')) {
        int a, b, c, d;
        char tail;
        if (std::sscanf(word, "%d:%d:%d:%d%c", &a, &b, &c, &d, &tail) != 4) {
            report_message("!bad usage of command");
            return;
        }
        if (b < 1) {
            report_formatted_int("!bad value (%d) for B!", b);
            return;
        }
        print_format("%d %d %d %d\n", a, b, c, d);
        if (a % b == c) resample_knot(nullptr, static_cast<long long>(knot.bead_count) + d);
    } else {
        resample_knot(word, n);
    }
}

// ---- Deforming ----

// The two shapes of a deformation: the stored one and the one it was started from. They are kept
// here rather than in the force and velocity arrays, because every constructor clears those for
// its new beads (which would wipe a stored shape); the exchanges follow the arrays' roles.
static std::vector<Vec3> velocity_role;  // the shape at t = 0 of the next frames
static std::vector<Vec3> force_role;     // the shape at t = 1 (the stored shape after a store)
static int stored_count = 0;
static int twist_fix = 0;

static void fix_twists_at(double p) {
    if (!twist_fix) return;
    params.atw = 1;
    params.twist = 0;
    fix_loaded_component_twists(0, 0);
    print_format("p = %.3f,  twist = %f\n", p, params.twist);
}

static void store_shape() {
    force_role.assign(knot.bead_positions, knot.bead_positions + knot.bead_count);
    stored_count = knot.bead_count;
    knot.bead_count = 0;
    knot.component_count = 0;
    params.nbeads = 0;
    params.ncomps = 0;
    params.dirty = 1;
}

static void set_positions_between(double t) {
    for (int b = 0; b < knot.bead_count; b++) {
        const Vec3& from = velocity_role[static_cast<size_t>(b)];
        const Vec3& to = force_role[static_cast<size_t>(b)];
        knot.bead_positions[b] = {(1 - t) * from.x + t * to.x, (1 - t) * from.y + t * to.y, (1 - t) * from.z + t * to.z};
    }
}

// Frames i = 0 .. steps at t = i / steps from the velocity-role shape (t = 0) to the force-role
// shape (t = 1); a count of 0 shows the start shape once, a negative one no frame.
static void run_frames(int steps) {
    // Counted in 64 bits (2^31 - 1 frames are allowed), and a stop ends the frames where they got to.
    for (int64_t i = 0; i <= steps && long_loop_may_go_on("deform"); i++) {
        double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
        set_positions_between(t);
        fix_twists_at(t);
        params.dirty = 1;
        draw_view_window_now();
    }
    if (steps == 0) print_text("deform: a count of 0 shows the start shape only\n");
}

static void deform_between(const char* how, int steps, int count, double fraction) {
    if (knot.bead_count != stored_count) resample_knot(nullptr, stored_count);
    // Without a stored shape of the knot's size the frames would read past it.
    if (force_role.size() != static_cast<size_t>(knot.bead_count) || knot.bead_count == 0) {
        report_message("!no stored shape with that number of beads (use deform store)");
        return;
    }
    velocity_role.assign(knot.bead_positions, knot.bead_positions + knot.bead_count);
    if (!std::strcmp(how, "interp")) {
        // F of the current shape and 1 - F of the stored one, which is t = 1 - F.
        set_positions_between(1 - fraction);
        fix_twists_at(1 - fraction);
        params.dirty = 1;
        return;
    }
    if (count < 2 && steps < 2) steps = 10;
    if (!std::strcmp(how, "rgo")) std::swap(velocity_role, force_role);
    run_frames(steps);
    std::swap(velocity_role, force_role);
}

void deform_command(const char* w1, const char* w2, int second, int third, int count, double third_real) {
    if (params.sformat != 0) {
        print_text("Changing sformat to 0.\n");
        params.sformat = 0;
    }
    if (!std::strcmp(w1, "twfix")) {
        twist_fix = second;
        print_text("Twist fixing while deforming set to ");
        print_text(twist_fix ? "on.\n" : "off.\n");
        return;
    }
    if (params.Debug)
        print_format("deform %s %s %d %d %d\nncomp = %d, nbead = %d\n", w1, w2, second, third, count,
                     knot.component_count, knot.bead_count);
    if (!std::strcmp(w1, "store")) {
        store_shape();
    } else if (!std::strcmp(w1, "to")) {
        save_undo_state();
        store_shape();
        load_knot_file(w2, "", 1);
        deform_between("rgo", third, count - 1, 0);
    } else if (!std::strcmp(w1, "by")) {
        store_shape();
        load_knot_file(w2, "", 1);
        deform_between("interp", 0, count, third_real);
    } else if (!std::strcmp(w1, "interp") || !std::strcmp(w1, "go") || !std::strcmp(w1, "rgo")) {
        deform_between(w1, second, count, third_real);
    } else {
        report_formatted_string("!unknown option `%s'", w1);
    }
}

