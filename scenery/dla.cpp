// Diffusion-limited aggregation of straight segments: growth from seeds (usually the knot's
// segments) by walkers that stick within a threshold, drawing while shown, and the `dla` command.
#include "scenery/dla.h"

#include <GL/gl.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"
#include "render/scene/knot_geometry.h"

// Grows a cluster of line segments by random walk. The command sets up seeds and walkers, growth
// moves the walkers step by step and turns one that comes close enough into a new segment, and
// drawing shows both. They share this one state. Segments enter here through dla_add_segment,
// which keeps the list, the packed midpoints and the radius in step, and the radius sets where a
// stuck walker restarts. Growth needs walkers, and a seed for them to stick to.
DlaState dla;

// Both vectors get their element in the same call, so index k means the same segment in each,
// which the scan in grow_dla relies on. The parent must be negative or the index of an existing
// segment; just its sign is tested.
void dla_add_segment(const Vec3& start, const Vec3& end, int parent) {
    DlaSegment s{};
    s.start = start;
    s.end = end;
    midpoint(&s.middle, &start, &end);
    s.parent = parent;
    s.generation = parent >= 0 ? dla.segments[size_t(parent)].generation + 1 : 0;
    dla.segments.push_back(s);
    dla.middles.push_back(s.middle);
    // The radius measures midpoints from the origin and here can just grow: a segment from (1,0,0)
    // to (3,0,0) raises it to at least 2.
    const double r = vector_length(&s.middle);
    if (r > dla.radius) dla.radius = r;
    params.dirty = 1;
}

namespace {

Vec3 random_direction() {
    Vec3 d;
    random_unit_vector(&d);
    // Dropping z after the draw shortens the vector, so flat directions are not unit length: (0.6,
    // 0, 0.8) becomes (0.6, 0, 0).
    if (dla.flat) d.z = 0;
    return d;
}

void respawn(Vec3& w) {
    w = random_direction();
    // The walker restarts 8% outside the cluster, at 10.8 for a radius of 10, or nearer in flat
    // mode.
    mult_vector(&w, &w, 1.08 * dla.radius);
}

void clear_segments() {
    dla.segments.clear();
    dla.middles.clear();
}

}  // namespace

// Each walker moves by a random step, then sticks to the nearest qualifying segment: the midpoint
// prefilter keeps the exact point-to-segment distance to nearby segments.
void grow_dla(int steps) {
    if (steps < 1 || dla.walkers.empty()) return;
    for (int step = 0; step < steps; step++) {
        for (Vec3& w : dla.walkers) {
            Vec3 d = random_direction();
            mult_vector(&d, &d, dla.stepsize * rand_uniform());
            add_vector(&w, &w, &d);
            double best = 1e19;
            int found = -1;
            Vec3 nearest{0, 0, 0};
            // Pointer and count are fetched anew for each walker, because a walker that sticks
            // appends to the vector and may move its storage. It also lets later walkers of the
            // same step stick to the new segment.
            const Vec3* mid = dla.middles.data();
            const size_t n = dla.middles.size();
            for (size_t k = 0; k < n; k++) {
                const double dx = mid[k].x - w.x, dy = mid[k].y - w.y, dz = mid[k].z - w.z;
                // Both sides are squared, which spares a root per segment: 0.0225 skips midpoints
                // 0.15 or more away.
                if (dx * dx + dy * dy + dz * dz >= dla.prefilter) continue;
                Vec3 on;
                const DlaSegment& s = dla.segments[k];
                const double dist = closest_point_on_segment(&on, &w, &s.start, &s.end);
                // The strict comparison keeps the lowest index when two segments are equally near.
                if (dist < dla.threshold && dist < best) {
                    best = dist;
                    nearest = on;
                    found = int(k);
                }
            }
            if (found >= 0) {
                // The segment copies the walker's position as its end, so it must be added before
                // respawn overwrites that position.
                dla_add_segment(nearest, w, -1);
                respawn(w);
            }
        }
    }
    // Clears the mark that dla_add_segment sets for each stuck walker.
    params.dirty = 0;
}

static void compact_dla() {
    for (Vec3& w : dla.walkers)
        if (vector_length(&w) > dla.radius) respawn(w);
}

// Restores the tuning values of a fresh state, but leaves the shown and cylinders choices alone.
void reset_dla(int print) {
    clear_segments();
    dla.walkers.clear();
    dla.radius = 0;
    dla.threshold = 0.1;
    dla.prefilter = 0.0225;
    dla.stepsize = 0.05;
    dla.flat = false;
    if (print) {
        print_format("DLA threshold is %f\n", dla.threshold);
        print_format("DLA stepsize is %f\n", dla.stepsize);
    }
}

void draw_dla() {
    if (!dla.shown) return;
    if (dla.cylinders) {
        for (const DlaSegment& s : dla.segments) draw_cylinder_segment(params.cyl_rad, &s.start, &s.end);
    } else {
        glDisable(GL_LIGHTING);
        glColor3d(0, 1, 0);
        glBegin(GL_LINES);
        for (const DlaSegment& s : dla.segments) {
            glVertex3d(s.start.x, s.start.y, s.start.z);
            glVertex3d(s.end.x, s.end.y, s.end.z);
        }
        glEnd();
    }
    // Repeated for the cylinder branch, which does not turn lighting off here, so that the walkers
    // show in plain white.
    glDisable(GL_LIGHTING);
    glColor3d(1, 1, 1);
    glBegin(GL_POINTS);
    for (const Vec3& w : dla.walkers) glVertex3d(w.x, w.y, w.z);
    glEnd();
    glEnable(GL_LIGHTING);
}

namespace {

void seed_from_knot() {
    if (knot.bead_count == 0) {
        report_message("!nothing to use for seed");
        return;
    }
    for_each_segment([](int b, int) {
        // The positions are copied into segments before the delete command below runs.
        dla_add_segment(knot.bead_positions[b], knot.bead_positions[knot.next_bead[b]], -1);
    });
    dla.shown = true;
    execute_command_line("delete all");
}

void walkers_from_knot() {
    if (knot.bead_count == 0) {
        report_message("!nothing to use for points");
        return;
    }
    dla.walkers.assign(knot.bead_positions, knot.bead_positions + knot.bead_count);
    dla.shown = true;
    execute_command_line("delete all");
}

bool is_number(unsigned char type) { return type == ARG_INT || type == ARG_REAL; }

// Returns 1 on all paths, usage errors included. Keywords are tested in order, so a word that
// matches several takes the first.
int dla_command(char argv[][kWordSize], int* ints, double* d, unsigned char* types, int argc) {
    if (argc == 0) {
        grow_dla(1000);
        return 1;
    }
    // The value arrays start with the first argument: word k's value is at k - 1.
    auto D = [d](int k) { return d[k - 1]; };
    auto T = [types](int k) { return types[k - 1]; };
    const char* w = argv[1];
    // A truth word (t, on, y ...) also reads as the integer 1; a word that begins with a letter is
    // a keyword (t is threshold), never a step count.
    if (T(1) == ARG_INT && !std::isalpha(static_cast<unsigned char>(w[0]))) {
        grow_dla(ints[0]);
        return 1;
    }
    if (match_abbrev(w, "init")) {
        reset_dla(0);
        params.dirty = 1;
    } else if (match_abbrev(w, "info")) {
        print_format("%d segment, %d point, %f radius\n", int(dla.segments.size()), int(dla.walkers.size()), dla.radius);
    } else if (match_abbrev(w, "seed")) {
        bool numbers = true;
        for (int k = 2; k <= argc; k++) numbers = numbers && is_number(T(k));
        if (argc == 2 && !std::strcmp(argv[2], "knot")) {
            seed_from_knot();
        } else if (argc == 2 && !std::strcmp(argv[2], "clear")) {
            clear_segments();
        } else if (argc == 4 && numbers) {
            const Vec3 p{D(2), D(3), D(4)};
            // A single point becomes a segment of zero length, whose midpoint is the point itself.
            dla_add_segment(p, p, -1);
        } else if (argc == 7 && numbers) {
            dla_add_segment(Vec3{D(2), D(3), D(4)}, Vec3{D(5), D(6), D(7)}, -1);
        } else {
            report_message("!invalid usage of command");
            return 1;
        }
        params.dirty = 1;
    } else if (match_abbrev(w, "points")) {
        if (argc == 2 && !std::strcmp(argv[2], "knot")) {
            walkers_from_knot();
        } else if (argc == 2 && !std::strcmp(argv[2], "clear")) {
            dla.walkers.clear();
            params.dirty = 1;
        } else {
            report_message("!invalid usage of command");
        }
    } else if (match_abbrev(w, "luxo")) {
        const char* v = argument_word(argv, 2, argc);
        if (!std::strcmp(v, "on")) dla.cylinders = true;
        else if (!std::strcmp(v, "off")) dla.cylinders = false;
        else if (!std::strcmp(v, "toggle")) dla.cylinders = !dla.cylinders;
        params.dirty = 1;
    } else if (match_abbrev(w, "compact")) {
        compact_dla();
    } else if (match_abbrev(w, "2d")) {
        // Without a second word the mode is just printed.
        if (argc >= 2) dla.flat = ints[1] != 0;
        print_text("2d mode is ");
        print_text(dla.flat ? "on\n" : "off\n");
    } else if (match_abbrev(w, "threshold")) {
        if (argc >= 2 && is_number(T(2))) {
            dla.threshold = D(2);
            // The prefilter must follow the threshold as (1.5 t) squared: 0.2 gives 0.09, which is
            // 0.3 squared.
            dla.prefilter = D(2) * D(2) * 9.0 / 4.0;
        }
        print_format("DLA threshold is %f\n", dla.threshold);
    } else if (match_abbrev(w, "stepsize")) {
        if (argc >= 2 && is_number(T(2))) dla.stepsize = D(2);
        print_format("DLA stepsize is %f\n", dla.stepsize);
    } else {
        report_format("!unknown option `%s'", w);
    }
    return 1;
}

}  // namespace

void register_dla_commands() { register_command("dla", dla_command); }
