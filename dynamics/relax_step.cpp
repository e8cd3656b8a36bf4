// One relaxation step: sum the enabled force terms, move every bead with the step function of the
// force type under the max-dr clamp and the collision test, then the after-move fix-ups. Owns the
// step state and the commands collision, force and selfavoid. Never allocates per bead.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/command.h"
#include "core/output.h"
#include "core/parallel.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "dynamics/collision_cache.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "dynamics/relax_services.h"
#include "dynamics/rotors.h"
#include "model/knot_arrays.h"
#include "model/knot_services.h"

int relaxation_running = 0;
int force_type = 2;
int collision_mode = kCollisionFast;
int rejection_count = 0;
int& rejected_move_count = rejection_count;
StepFunction step_function = get_test_location;

// ---- Step functions. The displacement d is clamped to max-dr; a stored velocity never is.

// Beads of the current step whose displacement had no finite value; they stay where they are.
static int out_of_range_moves = 0;

static inline bool finite_point(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

static void refuse_move(int b, Vec3& out) {
    out = knot.bead_positions[b];
    out_of_range_moves++;
    if (knot.bead_velocities) knot.bead_velocities[b] = Vec3{0, 0, 0};
}

// A huge step (tinc near the largest double) overflows s v or its squared length although the
// direction is sound: then the clamp is taken along the unit direction of v. A displacement
// without a finite direction (NaN or infinite forces) is refused, as the collision test would.
static void place_after_overflow(int b, double vx, double vy, double vz, double s, Vec3& out) {
    double len = std::hypot(vx, std::hypot(vy, vz));
    if (len == 0) { // no force: an infinite step moves nothing
        out = knot.bead_positions[b];
        return;
    }
    if (!std::isfinite(len) || !(len > 0) || std::isnan(s)) {
        refuse_move(b, out);
        return;
    }
    double k = (s < 0 ? -params.max_dr : params.max_dr) / len;
    const Vec3& p = knot.bead_positions[b];
    out = Vec3{p.x + vx * k, p.y + vy * k, p.z + vz * k};
    if (!finite_point(out)) refuse_move(b, out);
}

// The displacement s v, clamped to max-dr.
static inline void place_clamped(int b, double vx, double vy, double vz, double s, Vec3& out) {
    double dx = vx * s, dy = vy * s, dz = vz * s;
    double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    double m = params.max_dr;
    if (!(len <= m || len <= 0)) {
        if (!std::isfinite(len)) {
            place_after_overflow(b, vx, vy, vz, s, out);
            return;
        }
        double k = m / len;
        dx *= k;
        dy *= k;
        dz *= k;
    }
    const Vec3& p = knot.bead_positions[b];
    out = Vec3{p.x + dx, p.y + dy, p.z + dz};
    if (!finite_point(out)) refuse_move(b, out);
}

// First order: the force is the velocity.
void get_test_location(int b, Vec3& out) {
    const Vec3& f = knot.bead_forces[b];
    place_clamped(b, f.x, f.y, f.z, dt, out);
}

void get_test_location_massive(int b, Vec3& out) {
    const Vec3& f = knot.bead_forces[b];
    double s = dt * knot.bead_masses[b];
    place_clamped(b, f.x, f.y, f.z, s, out);
}

// Second order: the force accelerates, the velocity moves.
void get_test_location_newtonian(int b, Vec3& out) {
    motion_written();
    const Vec3& f = knot.bead_forces[b];
    Vec3& v = knot.bead_velocities[b];
    v.x += f.x * dt;
    v.y += f.y * dt;
    v.z += f.z * dt;
    place_clamped(b, v.x, v.y, v.z, dt, out);
}

static void get_test_location_newtonian_massive(int b, Vec3& out) {
    motion_written();
    const Vec3& f = knot.bead_forces[b];
    Vec3& v = knot.bead_velocities[b];
    double s = dt * knot.bead_masses[b];
    v.x += f.x * s;
    v.y += f.y * s;
    v.z += f.z * s;
    place_clamped(b, v.x, v.y, v.z, dt, out);
}

void get_test_location_zdir(int b, Vec3& out) {
    const Vec3& f = knot.bead_forces[b];
    double dx = f.x * dt, dy = f.y * dt, dz = f.z * dt;
    double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (len > params.max_dr && len > 0) dz *= params.max_dr / len;
    const Vec3& p = knot.bead_positions[b];
    out = Vec3{p.x, p.y, p.z + dz};
    if (!finite_point(out)) refuse_move(b, out);
}

// A bead with a negative r-mass is a rocket: its thrust is added before it moves.
static void get_test_location_pinwheel_rockets(int b, Vec3& out) {
    double m = knot.bead_masses[b];
    if (m < -0.0001) add_pinwheel_rocket_force(b);
    const Vec3& f = knot.bead_forces[b];
    double s = dt * std::fabs(m);
    place_clamped(b, f.x, f.y, f.z, s, out);
}

// ---- Clusters: beads with a cluster id feel the other clusters only and move untested.

static void move_untested_and_clear_force(int b) {
    Vec3 p;
    step_function(b, p);
    knot.bead_positions[b] = p;
    knot.bead_forces[b] = Vec3{0, 0, 0};
}

// Opposite clusters (ids summing to 0) attract by the spring law, all others repel.
static void handle_identity_clusters_Cbead(int b) {
    int c = knot.cluster_ids[b];
    double fx = 0, fy = 0, fz = 0;
    Vec3 f;
    for (int j = 0; j < knot.bead_count; j++) {
        int cj = knot.cluster_ids[j];
        if (cj == c) continue;
        if (cj + c == 0)
            linear_spring_force(b, j, f);
        else
            electric_pair_force(b, j, f);
        fx += f.x;
        fy += f.y;
        fz += f.z;
        last_term_force = f;
    }
    motion_written();
    knot.bead_forces[b] = Vec3{fx, fy, fz};
    move_untested_and_clear_force(b);
}

static void move_cluster_beads() {
    if (knot.cluster_count <= 0 || !knot.cluster_ids) return;
    for (int b = 0; b < knot.bead_count; b++) {
        int c = knot.cluster_ids[b];
        if (c >= 1)
            handle_identity_clusters_Cbead(b);
        else if (c < 0)
            move_untested_and_clear_force(b);
    }
}

void choose_step_function() {
    switch (force_type) {
        case 1:
            if (params.velforce) do_velocity_dependant_forces();
            step_function = masses_enabled ? get_test_location_newtonian_massive : get_test_location_newtonian;
            break;
        case 2: step_function = masses_enabled ? get_test_location_massive : get_test_location; break;
        case 64: step_function = get_test_location_zdir; break;
        default: break;
    }
}

// ---- Moves.

// Per bead, the tests this step's moves cannot fail (see mark_certain_clearances); all zero when
// the step was not screened. A screened step tests the others against their listed segments only.
static std::vector<unsigned char> certain_clearances;
static bool step_screened = false;
static bool screened_step_keeps_cache = false; // some tests were left to the moves (see below)

// One side of a screened bead's test: certain, over its listed segments, or, where too many
// segments crowd it to list, over the cache the moves keep up to date.
static inline bool screened_side_clear(const Vec3& p, int b, int c, int side, unsigned char certain) {
    if (certain & (kClearanceCertainNext << side)) return true;
    if (certain & (kClearanceLeftToMoveNext << side))
        return move_keeps_clearance_cached(p, b, side == 0 ? knot.next_bead[b] : knot.prev_bead[b], c) != 0;
    return move_keeps_clearance_listed(p, b, side) != 0;
}

static inline void try_move(int b, int c, bool test_next, bool test_prev) {
    Vec3 p;
    step_function(b, p);
    if (step_screened) {
        const unsigned char certain = certain_clearances[b];
        if ((test_next && !screened_side_clear(p, b, c, 0, certain)) ||
            (test_prev && !screened_side_clear(p, b, c, 1, certain))) {
            rejection_count++;
            return;
        }
        knot.bead_positions[b] = p;
        if (screened_step_keeps_cache) collision_cache_bead_moved(b);
        return;
    }
    if (test_next && !move_keeps_clearance_cached(p, b, knot.next_bead[b], c)) {
        rejection_count++;
        return;
    }
    if (test_prev && !move_keeps_clearance_cached(p, b, knot.prev_bead[b], c)) {
        rejection_count++;
        return;
    }
    knot.bead_positions[b] = p;
    collision_cache_bead_moved(b);
}

// The step functions that move a bead at most max-dr (or leave it).
static bool step_moves_within_max_dr() {
    return step_function == get_test_location || step_function == get_test_location_massive ||
           step_function == get_test_location_newtonian || step_function == get_test_location_newtonian_massive ||
           step_function == get_test_location_zdir || step_function == get_test_location_pinwheel_rockets;
}

// Positions change in place, so each bead is tested against the already moved ones. The tests no
// move of this step can fail are found first, on all threads, and skipped; each of the others runs
// against the few segments that were near it before the step. The answers, and so the moves, are
// the same as testing every bead against every segment.
static void move_beads_with_collision_test() {
    build_collision_boxes();
    step_screened = step_moves_within_max_dr() && mark_certain_clearances(std::fabs(params.max_dr), certain_clearances);
    screened_step_keeps_cache = step_screened && screening_left_tests_to_moves();
    if (step_screened) // the screening read the positions on the other threads; the moves write them one by one
        claim_cache_lines(knot.bead_positions, sizeof(Vec3) * static_cast<unsigned long>(knot.bead_count));
    if (!step_screened || screened_step_keeps_cache) ensure_collision_grid();
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        int first = rec.first_bead, last = rec.last_bead;
        if (!rec.closed) {
            try_move(first, c, true, false);
            if (last != first) try_move(last, c, false, true);
            for (int b = first + 1; b < last; b++) try_move(b, c, true, true);
        } else {
            for (int b = first; b <= last; b++) try_move(b, c, true, true);
        }
    }
}

static void move_beads_untested() {
    Vec3 p;
    for (int b = 0; b < knot.bead_count; b++) {
        step_function(b, p);
        knot.bead_positions[b] = p;
    }
}

static void redraw_view() {
    if (params.fredisplay)
        draw_view_window_now();
    else
        request_current_window_redisplay();
}

// False when an all-pairs term was stopped (the interrupt, the budget): the step must not move.
static bool add_force_terms() {
    if (params.anchor) do_anchor_forces();
    if (params.mechforce) do_mech_forces();
    if (params.amechforce) do_alt_mech_forces();
    if (params.thermalforce) do_thermal_forces();
    if (params.elecforce && !electrostatic_repulsion()) return false;
    if (params.aelecforce && !electrostatic_repulsion_within_cutoff()) return false;
    if (params.gravity) do_gravity_forces();
    if (params.bendforce) do_bend_forces();
    if (params.extforce && relax_services.outside_forces) relax_services.outside_forces();
    if (params.endforce) do_end_forces();
    if (params.tanforce) do_tangent_force();
    if (params.symmforce && !do_symmetrical_energy_forces()) return false;
    if (rotors_active) apply_rotor_forces();
    return true;
}

void relax_knot_one_step() {
    if (!relaxation_running || !keep_running) return;
    compute_force_coefficients();
    if (params.HVA) {
        if (relax_services.relax_vertex_graph) relax_services.relax_vertex_graph(1);
        return;
    }
    if (relax_services.step_begins) relax_services.step_begins();
    rejection_count = 0;
    out_of_range_moves = 0;
    params.locdirty = 1;
    params.dirty = 1;
    if (relax_services.step_phase) relax_services.step_phase(0);

    const int n = knot.bead_count;
    motion_written();  // every step, whatever writes its forces and velocities
    for (int b = 0; b < n; b++) knot.bead_forces[b] = Vec3{0, 0, 0};
    if (!add_force_terms()) {  // stopped before any bead moved: the knot stays as it was
        for (int b = 0; b < n; b++) knot.bead_forces[b] = Vec3{0, 0, 0};
        relaxation_running = 0;
        return;
    }
    move_cluster_beads();
    if (params.drag)
        do_magnet_forces();
    else if (relax_services.enable_magnet)
        relax_services.enable_magnet(0);
    if (relax_services.move_obstacles) relax_services.move_obstacles();
    choose_step_function();

    switch (collision_mode) {
        case kCollisionNone:
        case kCollisionFast: move_beads_with_collision_test(); break;
        case kCollisionAllow: move_beads_untested(); break;
        default: break;
    }

    if (out_of_range_moves > 0) {
        report_format("!%d beads would move to numbers out of range: they stay, and the relaxation stops",
                      out_of_range_moves);
        relaxation_running = 0;
    }
    if (params.wall) fix_beads_wrt_wall();
    if (relax_services.obstacles_reflect && relax_services.obstacles_reflect()) fix_beads_wrt_obstacles();
    if (relax_services.step_phase) relax_services.step_phase(1);
    if (params.stusplit > 0 && params.iteration % params.stusplit == 0) split_cylinders("stuck", 0, 0, 0);
    if (params.fixcofm) centre_knot_by_option("mass");
    if (params.verbose == 7)
        std::printf("%f %f %f\n", last_term_force.x * 100000, last_term_force.y * 100000,
                    last_term_force.z * 100000);
    if (graphics_enabled) {
        make_view_window_current();
        if (params.dstep < 1) {
            redraw_view();
        } else if (params.iteration % params.dstep == 0) {
            redraw_view();
        }
        // The spatial sound follows the beads every step, drawn or not.
        if (relax_services.step_shown) relax_services.step_shown();
    }
    // The count stops at the int range: iteration may have been set there.
    if (params.iteration < INT_MAX) params.iteration += 1;
    if (params.iteration >= params.ittarget) relaxation_running = 0;
    if (unattended_run && relax_services.unattended_step) relax_services.unattended_step();
    if (relax_services.step_ended) relax_services.step_ended();
}

// ---- Setters and commands.

static const char* collision_mode_text(int mode) {
    switch (mode) {
        case 1: return "allow collisions.";
        case 2: return "no collisions.";
        case 4: return "fast no collisions.";
        default: return "unknown.";
    }
}

int set_collision_constraint(const char* word, int given) {
    if (!given || !word || !*word) {
        print_text("\nCollision constraint modes:  a(llow)\n");
        print_text("                             n(one)\n");
        print_text("                             f(ast)\n");
    } else if (match_abbrev(word, "allow")) {
        collision_mode = kCollisionAllow;
    } else if (match_abbrev(word, "none")) {
        collision_mode = kCollisionNone;
    } else if (match_abbrev(word, "fast")) {
        collision_mode = kCollisionFast;
    } else {
        report_message("!Unknown collision constraint.");
    }
    if (params.verbose) {
        print_text("Collision constraint set to: ");
        print_text(collision_mode_text(collision_mode));
        print_text("\n");
    }
    return 1;
}

void set_force_type(int type, int given) {
    if (given) force_type = type;
    if (params.verbose) print_format("Force type is %d.\n", force_type);
}

static int collision_command(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    return set_collision_constraint(argv[1], argc);
}

// A word that is not a number would set the force type to 0; it is refused instead.
static int force_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (argc >= 1 && types[0] != ARG_INT) {
        report_format("!Unknown option `%s'", argv[1]);
        return 1;
    }
    set_force_type(ints[0], argc >= 1);
    return 1;
}

static int selfavoid_command(char[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    if (argc > 6) return 1;
    for (int k = 0; k < argc; k++) self_avoid_flags[k] = ints[k];
    print_format("%d %d %d %d %d %d\n", self_avoid_flags[0], self_avoid_flags[1], self_avoid_flags[2],
                 self_avoid_flags[3], self_avoid_flags[4], self_avoid_flags[5]);
    return 1;
}

// What knot_changed() does for the relaxation: anchors are taken again from the new positions,
// and the count of refused moves starts over.
static void clear_anchors_for_new_knot() { anchors_set = 0; }
static void reset_rejected_moves() { rejection_count = 0; }

void register_relax_step_commands() {
    knot_events.changed_first.join(clear_anchors_for_new_knot);
    knot_events.changed.join(reset_rejected_moves);
    register_command("collision,coll", collision_command, kOpenInClosedWorld);
    register_command("force", force_command, kOpenInClosedWorld);
    register_command("selfavoid,self", selfavoid_command, kOpenInClosedWorld);
}
