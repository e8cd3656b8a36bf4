// Satellite constructions: cable, double and companion replace the knot by curves that run on the
// surface of its smooth tube. The tube is emitted once, ring by ring, into the capture hook, whose
// state (this file's only state) is rebuilt by every construction.
#include "render/objects/satellites.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/argument_bounds.h"
#include "core/command.h"
#include "model/construction_buffer.h"
#include "model/knot_memory.h"
#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parameters.h"
#include "dynamics/relax.h"
#include "model/bead_operations.h"
#include "model/knot_arrays.h"
#include "mesh/tube_rings.h"
#include "render/colour/component_style.h"
#include "render/scene/draw_hooks.h"
#include "model/draw_mode.h"
#include "render/scene/face_hooks.h"

namespace {

constexpr int kMaxClaspPoints = 20;
constexpr int kMaxLinkComponents = 40;
// The clasp runs along the tube over its first six rings and back, so it needs six segments.
constexpr int kCompanionMinimumBeads = 6;
constexpr int kSatelliteMinimumBeads = 3;

struct CaptureState {
    bool skip_mode = false;
    int skip_count = 0, skip_total = 0;
    int vertex_counter = 0;
    int capture_stride = 1;
    int nsegments = 4;
    bool capture_to_strands = true;
    bool cflip = false;
    int cindex = 0;
    int cvcount = 0, cacount = 0;
    Vec3 clasp_points[kMaxClaspPoints];
    int clasp_count = 0;
};
CaptureState capture;

void reset_capture(int nsegments, int ncurve) {
    capture = CaptureState();
    capture.nsegments = nsegments;
    capture.capture_stride = nsegments / 4;
    capture.skip_total = (ncurve - 1) * nsegments;
}

const char* kind_word(SatelliteKind kind) {
    switch (kind) {
    case SATELLITE_CABLE: return "cable";
    case SATELLITE_COMPANION: return "companion";
    default: return "double";
    }
}

}  // namespace

void companion_vertex_callback(const double p[3]) {
    CaptureState& s = capture;
    const bool trace = params.Debug == 125765;
    if (s.skip_mode && s.skip_total != 0) {
        if (trace) print_text(" s");
        if (++s.skip_count >= s.skip_total) {
            s.skip_mode = false;
            s.vertex_counter = 0;
        }
        return;
    }
    const int k = s.vertex_counter;
    if (k == s.nsegments - 1) {
        s.skip_mode = true;
        s.skip_count = 0;
    }
    s.vertex_counter = k + 1;
    if (k % s.capture_stride != 0) return;
    if (s.capture_to_strands) {
        // The strands have the bead capacity as their room; points beyond it are not kept, and
        // the construction refuses to build from them.
        if (s.cindex < knot.bead_capacity) {
            Vec3* strand = s.cflip ? knot.bead_velocities : knot.bead_forces;
            motion_written();
            set_vector(&strand[s.cindex], p[0], p[1], p[2]);
        }
        if (trace) print_text(s.cflip ? " 1" : " 0");
        if (s.cflip) {
            s.cvcount++;
            s.cindex++;
        } else {
            s.cacount++;
        }
        s.cflip = !s.cflip;
    } else {
        if (trace) print_text(" c");
        if (s.clasp_count < kMaxClaspPoints) set_vector(&s.clasp_points[s.clasp_count++], p[0], p[1], p[2]);
    }
    s.capture_to_strands = !s.capture_to_strands;
}

// d = f (p(j) - p(i)); p(i) += d; p(j) -= d: draws two beads towards each other.
static void pull(int i, int j, double f) {
    Vec3& a = knot.bead_positions[i];
    Vec3& b = knot.bead_positions[j];
    Vec3 d;
    subtract_vectors(&d, &b, &a);
    mult_vector(&d, &d, f);
    add_vector(&a, &a, &d);
    subtract_vectors(&b, &b, &d);
}

// Replaces the knot by the captured strands: n points each, the second strand in the velocity
// array and the first in the force array.
static void build_satellite(SatelliteKind kind, int n) {
    const Vec3* second = knot.bead_velocities;
    const Vec3* first = knot.bead_forces;
    Vec3* p = knot.bead_positions;
    ComponentRecord record = knot.component_table[0];
    int total = 2 * n;
    if (kind == SATELLITE_COMPANION) {
        total = 2 * n + 12;
        static const int kClaspOrder[12] = {0, 2, 4, 6, 8, 10, 11, 9, 7, 5, 3, 1};
        for (int i = 0; i < n; i++) p[i] = second[i];
        for (int i = 0; i < 12; i++) p[n + i] = capture.clasp_points[kClaspOrder[i]];
        for (int i = 0; i < n; i++) p[n + 12 + i] = first[n - 1 - i];
    } else {
        for (int i = 0; i < n; i++) {
            p[i] = second[i];
            p[n + i] = first[i];
        }
    }
    knot.bead_count = total;
    knot.component_count = 1;
    knot.component_table[0] = record;
    knot.component_table[0].first_bead = 0;
    knot.component_table[0].last_bead = total - 1;
    if (kind == SATELLITE_DOUBLE) {
        // The second copy takes the first one's look, not whatever record last used its slot.
        knot.component_table[0].last_bead = n - 1;
        knot.component_table[1] = record;
        knot.component_table[1].first_bead = n;
        knot.component_table[1].last_bead = total - 1;
        knot.component_table[1].name[0] = '\0';
        knot.component_count = 2;
        rebuild_bead_links();
    } else {
        make_one_component(total);
    }
    if (kind == SATELLITE_COMPANION) {
        const int m = total / 2;
        pull(0, total - 1, 0.375);
        pull(m, m - 1, 0.375);
        pull(1, total - 2, 0.25);
        pull(m + 1, m - 2, 0.25);
        pull(2, total - 3, 0.125);
        pull(m + 2, m - 3, 0.125);
    }
    // Every bead is new: no stale masses or cluster marks, and no velocity left over from the
    // capture for a second-order step to take as real.
    reset_new_bead_state(0);
}

// Steps 5 to 10 for a knot of one component.
static void single_satellite(SatelliteKind kind) {
    const int saved_nsegments = params.nsegments, saved_ncurve = params.ncurve, saved_atw = params.atw;
    params.atw = 1;
    params.ncurve = std::max(params.ncurve, 3);
    const int s = std::max(4, (params.nsegments + 3) / 4 * 4);
    params.nsegments = s;
    params.twalign = kind == SATELLITE_COMPANION ? s / 4 : (kind == SATELLITE_DOUBLE ? 0 : s / 2);
    const double saved_twist = knot.component_table[0].twist, saved_param_twist = params.twist;
    const auto saved_itw = params.itw;
    fix_component_twists(0, 0.0);

    reset_capture(s, params.ncurve);
    if (params.verbose >= 2) print_formatted_int("number of beads is %d before\n", knot.bead_count);
    // The capture sees the smooth tube alone, through the companion drawing method.
    const int saved_mode = knot_drawing_mode;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    stash_draw_method(0);
    set_draw_method("companion");
    const unsigned stops = interrupt_count();
    emit_component_tube_rings(0, s, params.ncurve, params.sradius, params.twalign, draw_hooks.vertex);
    stash_draw_method(1);
    knot_drawing_mode = saved_mode;
    params.nsegments = saved_nsegments;
    params.ncurve = saved_ncurve;
    // A stop inside the tube's rings leaves them unfinished: the knot stays as it was.
    if (interrupt_count() != stops) {
        params.twalign = 0;
        params.atw = saved_atw;
        knot.component_table[0].twist = saved_twist;
        params.twist = saved_param_twist;
        params.itw = saved_itw;
        report_format("!%s interrupted", kind_word(kind));
        return;
    }

    save_undo_state();
    const int n = capture.cindex;
    const int total = kind == SATELLITE_COMPANION ? 2 * n + 12 : 2 * n;
    if (total > knot.bead_capacity || n < 1) {
        report_message("!Construction failed because of overly acute cylinder join (see manual).");
    } else {
        build_satellite(kind, n);
        knot_changed();
        open_or_close_components(1, "all", "", 0, 0, 0, 1);
    }
    if (params.verbose >= 2) {
        print_formatted_int("number of beads is %d after\n", knot.bead_count);
        print_format("cindex = %d, cflip = %d, v's = %d, a's = %d.\n", capture.cindex, capture.cflip ? 1 : 0,
                     capture.cvcount, capture.cacount);
    }
    if (capture.cacount != capture.cvcount) report_message("!WARNING: cvcount not equal to cacount (could be bad!).");
    params.twalign = 0;
    params.atw = saved_atw;
}

// Step 11: each component on its own, the results combined in the knot memory.
static void link_satellite(SatelliteKind kind, int argc, double radius) {
    const int saved_silent = params.silent;
    params.silent = 1;
    save_undo_state();
    std::string kind_line = kind_word(kind);
    if (argc == 1) kind_line += format_to_string(" %f", radius);
    const int components = knot.component_count;
    const unsigned stops = interrupt_count();
    execute_command_line("save |tmplink");
    execute_command_line("keep 0");
    execute_command_line(kind_line.c_str());
    execute_command_line("save |tmpaccum");
    for (int i = 1; i < components && interrupt_count() == stops; i++) {
        execute_command_line("load |tmplink");
        execute_formatted_command("keep %d", i);
        execute_command_line(kind_line.c_str());
        execute_command_line("load comb |tmpaccum");
        execute_command_line("save |tmpaccum");
    }
    // A component stopped part-way gives the link back whole.
    execute_command_line(interrupt_count() == stops ? "load |tmpaccum" : "load |tmplink");
    params.silent = saved_silent;
}

void satellite_command(SatelliteKind kind, int argc, double radius) {
    if (knot.component_count < 1) {
        print_text("nothing loaded\n");
        return;
    }
    const double saved_sradius = params.sradius;
    if (argc >= 1) params.sradius = radius;
    // The strands are the tube's surface: a radius past the coordinates the measures can take
    // (sradius = 1e308 too) would give beads whose sums overflow.
    if (!(std::fabs(params.sradius) <= kLargestCoordinate)) {
        report_format("!the %s's tube radius passes 1e15 in size: the knot is left as it was", kind_word(kind));
        params.sradius = saved_sradius;
        return;
    }
    const int needed = kind == SATELLITE_COMPANION ? 2 * knot.bead_count + 20 : 2 * knot.bead_count;
    if (needed > knot.bead_capacity) {
        report_message("!not enough space to construct knot");
        params.sradius = saved_sradius;
        return;
    }
    if (kind == SATELLITE_DOUBLE && knot.component_capacity < 2 * knot.component_count) {
        report_message("too many components in link to double");
        params.sradius = saved_sradius;
        return;
    }
    if (knot.component_count > kMaxLinkComponents) {
        report_message("!too many components");
        params.sradius = saved_sradius;
        return;
    }
    // Checked for every component here: inside a link's construction the messages are silenced.
    const int minimum = kind == SATELLITE_COMPANION ? kCompanionMinimumBeads : kSatelliteMinimumBeads;
    for (int c = 0; c < knot.component_count; c++) {
        if (component_bead_count(c) < minimum) {
            report_format("!the %s needs components of at least %d beads", kind_word(kind), minimum);
            params.sradius = saved_sradius;
            return;
        }
    }
    if (knot.component_count >= 2) {
        link_satellite(kind, argc, radius);
        params.sradius = saved_sradius;
        return;
    }
    single_satellite(kind);
    params.sradius = saved_sradius;
}

static int cable_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    if (argc >= 1 && !usable_factor(argv[1], types[0], doubles[0])) return 1;
    FiniteResultGuard guard;
    satellite_command(SATELLITE_CABLE, argc, doubles[0]);
    guard.keep_if_sound();
    return 1;
}
static int companion_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    if (argc >= 1 && !usable_factor(argv[1], types[0], doubles[0])) return 1;
    FiniteResultGuard guard;
    satellite_command(SATELLITE_COMPANION, argc, doubles[0]);
    guard.keep_if_sound();
    return 1;
}
static int double_command(char argv[][kWordSize], int*, double* doubles, unsigned char* types, int argc) {
    if (argc >= 1 && !usable_factor(argv[1], types[0], doubles[0])) return 1;
    FiniteResultGuard guard;
    satellite_command(SATELLITE_DOUBLE, argc, doubles[0]);
    guard.keep_if_sound();
    return 1;
}

void register_satellite_commands() {
    register_command("cable", cable_command);
    register_command("companion", companion_command);
    register_command("double", double_command);
}
