// Owns the random-polygon workers (uniform box and ellipsoid knots, freely jointed chains, Gaussian
// walks) and the once-per-run hints about their look; never draws from any generator but the program's.
#include "construct/random_knots.h"

#include <cmath>

#include "core/interrupt_check.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "dynamics/relax.h"
#include "model/construction_buffer.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"

namespace {

const char kInappropriate[] = "!inappropriate use of this function, enter the command `help random'";
const char kSmoothHint[] =
    "Note: You might want to click on `beads & cyls' on the Quixoran Main control panel.\n"
    "      These kinds of knots look funny in this mode.\n";

int random_knot_hints = 0;  // printed at most once per run
int chain_hints = 0;        // printed at most three times per run

bool drawn_as_smooth_tubes() { return graphics_enabled && (knot_drawing_mode & DRAW_SMOOTH_TUBES); }

struct Box {
    double lo[3] = {-10, -10, -10};
    double hi[3] = {10, 10, 10};
};

// One term of the ellipsoid test. A box of no extent along an axis only ever draws the centre
// there, so that axis adds nothing (instead of 0/0, which no point would pass).
double ellipsoid_term(double v, double centre, double semi_axis) {
    if (semi_axis == 0) return 0;
    double t = (v - centre) / semi_axis;
    return t * t;
}

}  // namespace

// Beads independent and uniform in the box (x, y, z drawn in that order); for the ellipsoid each
// bead is drawn again until ((x-cx)/a)^2 + ((y-cy)/b)^2 + ((z-cz)/c)^2 <= 1 with the box's centre
// and half-widths, which is uniform in the inscribed ellipsoid.
void random_uniform_knot(char kind, int n, const double* reals, int k) {
    if (kind != 'u' && kind != 'e') {
        report_format("!unknown kind `%c' of random knot: use u (box) or e (ellipsoid)", kind);
        return;
    }
    Box box;
    switch (k) {
    case 0: n = params.N_torus; break;
    case 1: break;
    case 2:
        for (int a = 0; a < 3; a++) box.lo[a] = -reals[2], box.hi[a] = reals[2];
        break;
    case 3:
        for (int a = 0; a < 3; a++) box.lo[a] = reals[2], box.hi[a] = reals[3];
        break;
    case 6:
    case 7: {
        const double* v = reals + (k == 6 ? 1 : 2);
        if (k == 6) n = params.N_torus;
        for (int a = 0; a < 3; a++) box.lo[a] = v[2 * a], box.hi[a] = v[2 * a + 1];
        break;
    }
    default: report_message(kInappropriate); return;
    }
    if (n == 0) n = params.N_torus;
    if (n <= 2) {
        report_message("!too few beads");
        return;
    }
    if (!begin_construction(n, 1)) return;
    if (params.verbose)
        print_format("uniform random knot with %d beads and coords: x in (%.2f, %.2f), y in (%.2f, %.2f), z in "
                     "(%.2f, %.2f)\n",
                     n, box.lo[0], box.hi[0], box.lo[1], box.hi[1], box.lo[2], box.hi[2]);
    double centre[3], semi[3];
    for (int a = 0; a < 3; a++) centre[a] = (box.lo[a] + box.hi[a]) / 2, semi[a] = std::fabs(box.hi[a] - box.lo[a]) / 2;
    Vec3* beads = knot.bead_positions + knot.bead_count;
    for (int i = 0; i < n; i++) {
        double p[3];
        for (;;) {
            for (int a = 0; a < 3; a++) p[a] = box.lo[a] + (box.hi[a] - box.lo[a]) * rand_uniform();
            if (kind == 'u') break;
            double s = 0;
            for (int a = 0; a < 3; a++) s += ellipsoid_term(p[a], centre[a], semi[a]);
            if (s <= 1) break;
        }
        beads[i] = Vec3{p[0], p[1], p[2]};
    }
    append_component(n, 1);
    if (drawn_as_smooth_tubes() && params.verbose && random_knot_hints < 1) {
        random_knot_hints++;
        print_text(kSmoothHint);
    }
}

// A random walk of n - 1 steps of length L in directions uniform on the sphere, from the origin.
void random_chain(int n, const double* reals, int k) {
    double step = 1;
    switch (k) {
    case 0: n = params.N_torus; break;
    case 1: break;
    case 2: step = reals[2]; break;
    default: report_message(kInappropriate); return;
    }
    // The tube drawn over a segment grows with its length: a length of millions fills the disk
    // with one saved tube, and zero leaves every bead on the first.
    if (!(std::fabs(step) > 0 && std::fabs(step) <= 1000)) {
        report_message("!random chain needs a non-zero segment length of at most 1000");
        return;
    }
    if (n == 0) n = params.N_torus;
    if (n <= 2) {
        report_message("!too few beads");
        return;
    }
    if (!begin_construction(n, 1)) return;
    if (params.verbose) print_format("freely jointed chain with %d beads and segment length %.2f\n", n, step);
    Vec3* beads = knot.bead_positions + knot.bead_count;
    Vec3 p{0, 0, 0};
    for (int i = 0; i < n; i++) {
        beads[i] = p;
        Vec3 d;
        random_unit_vector(&d);
        p = Vec3{p.x + step * d.x, p.y + step * d.y, p.z + step * d.z};
    }
    append_component(n, 0);
    if (drawn_as_smooth_tubes() && chain_hints < 3) {
        chain_hints++;
        print_text(kSmoothHint);
    }
}

// Proposals p = last + l d with d uniform on the sphere and l = mean + sigma g, g standard normal
// (a negative l steps backwards); the first proposal whose new segment keeps `close` from every
// segment not sharing its beads is kept. Each try is checked against every bead before it, so a
// crowded walk with many tries answers the interrupt and the closed world's seconds: *stopped is
// then set and the bead is left out.
static int place_bead_with_clearance(int attempts, double mean, double sigma, bool* stopped) {
    const int b = knot.bead_count;
    knot.bead_count = b + 1;
    knot.component_table[0].last_bead = b;
    rebuild_component_links(0);
    Vec3* pos = knot.bead_positions;
    bool placed = false;
    for (int trial = 0; trial <= attempts && !placed; trial++) {
        if (!long_loop_may_go_on("random gaussian")) {
            *stopped = true;
            break;
        }
        Vec3 d;
        random_unit_vector(&d);
        const double l = mean + sigma * random_gaussian();
        const Vec3& q = pos[b - 1];
        pos[b] = Vec3{q.x + l * d.x, q.y + l * d.y, q.z + l * d.z};
        if (params.animal >= 2) {
            params.dirty = 1;
            draw_view_window_now();
        }
        placed = move_keeps_clearance(pos[b], b, b - 1, 0) != 0;
    }
    if (!placed) {
        if (!*stopped) report_formatted_int("!can't place bead after %d attempts", attempts);
        knot.bead_count = b;
        knot.component_table[0].last_bead = b - 1;
        rebuild_component_links(0);
        return 0;
    }
    params.dirty = 1;
    if (params.animal && graphics_enabled) draw_view_window_now();
    return 1;
}

// Built bead by bead; a bead that cannot be placed ends the walk with the beads placed so far.
void random_gaussian_walk(int n, int attempts, int k, double mean, double sigma) {
    if (k == 0) n = params.N_torus;
    if (k < 2) mean = 3;
    if (k < 3) sigma = 1;
    if (k < 4) attempts = 2000;
    if (n == 0) n = params.N_torus;
    if (n <= 2) {
        report_message("!too few beads");
        return;
    }
    if (!reserve_for_construction(n, 1, 1)) return;
    // The command has stored the undo snapshot; emptying the knot here stores none of its own.
    delete_component(0, "all", 1);
    knot.bead_positions[0] = Vec3{0, 0, 0};
    knot.bead_positions[1] = Vec3{mean, 0, 0};
    knot.bead_count = 2;
    knot.component_count = 1;
    ComponentRecord& record = knot.component_table[0];
    record.first_bead = 0;
    record.last_bead = 1;
    record.closed = 0;
    record.name[0] = '\0';
    rebuild_bead_links();
    bool stopped = false;
    for (int b = 2; b < n; b++)
        if (!place_bead_with_clearance(attempts, mean, sigma, &stopped)) break;
    knot_changed();
}
