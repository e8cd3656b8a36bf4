// The cut command and the cut mode. Edges of a working copy of the knot are marked by region
// tests and removed together; the knot changes only when every option was read without error.
#include "construct/knot_cut.h"

#include <cmath>
#include <cstring>
#include <string>

#include "construct/holder_points.h"
#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/reset.h"
#include "invariants/crossings.h"
#include "model/auto_colour.h"
#include "model/component_surgery.h"
#include "model/knot.h"
#include "model/knot_arrays.h"
#include "model/knot_memory.h"

enum CutMode { CUT_IN, CUT_OUT, CUT_SPAN, CUT_SPIN, CUT_SPOUT };
static int cut_mode = CUT_IN;
static const char* const mode_names[] = {"in | inside", "out | outside", "span | spanning", "spin", "spout"};

static uint64_t reset_cut_mode(uint64_t value) {
    cut_mode = CUT_IN;
    return value;
}

// The working knot of the command, replaced at the start of every cut (made on first use, after
// the identity counters exist).
static Knot& working_knot() {
    static Knot k;
    return k;
}

// Whether the mode selects an edge whose ends are (in_a, in_b) with respect to the region.
static bool mode_selects(int mode, bool in_a, bool in_b) {
    switch (mode) {
    case CUT_IN: return in_a && in_b;
    case CUT_OUT: return !in_a && !in_b;
    case CUT_SPAN: return in_a != in_b;
    case CUT_SPIN: return in_a || in_b;
    default: return !in_a || !in_b;
    }
}

// Marks the edges the mode selects for a region given by its inside test; by_midpoint tests the
// edge midpoint for both ends.
template <typename Inside>
static void mark_region(Inside inside, bool by_midpoint = false) {
    const int mode = cut_mode;
    working_knot().markEdges(
        [&](Edge e) {
            if (by_midpoint) {
                Vec3 m;
                midpoint(&m, &e.a.point, &e.b.point);
                bool in = inside(m);
                return mode_selects(mode, in, in);
            }
            return mode_selects(mode, inside(e.a.point), inside(e.b.point));
        },
        1);
}

// Half-space: inside when (p - point) . normal < 0.
static void mark_plane(const Vec3& point, const Vec3& normal) {
    if (params.verbose >= 2)
        print_format("cutting at plane %0.2f,%0.2f,%0.2f with normal %0.2f,%0.2f,%0.2f\n", point.x, point.y, point.z,
                     normal.x, normal.y, normal.z);
    mark_region([point, normal](const Vec3& p) {
        Vec3 d;
        subtract_vectors(&d, &p, &point);
        return dot_product(&d, &normal) < 0;
    });
}

// Vertical cylinder about (x, y): inside when the squared x-y distance is below r².
static void mark_cylinder(double r, double x, double y) {
    const double r2 = r * r;
    mark_region([r2, x, y](const Vec3& p) {
        double dx = p.x - x, dy = p.y - y;
        return dx * dx + dy * dy < r2;
    });
}

namespace {
// The words after the command word with their values; each option takes the numbers it needs.
struct Reader {
    char (*argv)[260];
    double* doubles;
    unsigned char* types;
    int count;
    int next = 1;  // the word to read next

    bool number_at(int k) const { return k <= count && (types[k - 1] & (ARG_INT | ARG_REAL)); }
    // The next n words as numbers; false (nothing consumed) when one is missing or not a number.
    bool take(int n, double* out) {
        for (int i = 0; i < n; i++)
            if (!number_at(next + i)) return false;
        for (int i = 0; i < n; i++) out[i] = doubles[next - 1 + i];
        next += n;
        return true;
    }
    // Takes n numbers when all n are there; otherwise leaves them (an optional group).
    bool take_optional(int n, double* out) { return take(n, out); }
};
}  // namespace

static bool is_axis_word(const char* w) {
    if (!*w) return false;
    for (const char* c = w; *c; c++)
        if (!std::strchr("xyzXYZ", *c)) return false;
    return true;
}

// Marks for the planes x = xmin + 0.5, xmin + 1.5, ... below xmax the edges that cross them,
// stopping at the first plane that crosses any.
static void mark_first_crossing_plane() {
    cut_mode = CUT_SPAN;
    Vec3 max, min;
    working_knot().boundingBox(max, min);
    print_format("%f %f %f   %f %f %f\n", min.x, min.y, min.z, max.x, max.y, max.z);
    for (double x = min.x + 0.5; x < max.x; x += 1.0) {
        print_format("%.1f ", x);
        int crossed = 0;
        working_knot().markEdges(
            [x, &crossed](Edge e) {
                bool hit = (e.a.point.x > x && e.b.point.x < x) || (e.a.point.x < x && e.b.point.x > x);
                crossed += hit ? 1 : 0;
                return hit;
            },
            1);
        if (crossed > 0) break;
    }
    print_text("\n");
}

// Marks around the crossings of the projection (all, or the one at position which) and leaves
// their points for the tangle-holder selection; false when the crossings cannot be found.
static bool mark_crossings(double r, int which) {
    bool ok = false;
    std::vector<CrossingMark> crossings = crossing_list(&ok);
    if (!ok) return false;
    std::vector<HolderPoint> points;
    for (const CrossingMark& c : crossings) points.push_back({c.point.x, c.point.y, c.point.z, c.marker_angle, c.sign});
    set_tholder_point_list(points);
    int kept = cut_mode;
    cut_mode = CUT_IN;
    for (size_t i = 0; i < crossings.size(); i++)
        if (which < 0 || static_cast<int>(i) == which) mark_cylinder(r, crossings[i].point.x, crossings[i].point.y);
    cut_mode = kept;
    return true;
}

static bool bad_use() {
    report_message("!incorrect use of command");
    return false;
}

// Reads and applies one option at r.next; false ends the command without cutting.
static bool apply_option(Reader& r) {
    const char* w = r.argv[r.next];
    const int word_index = r.next;
    r.next++;
    double v[6] = {0, 0, 0, 0, 0, 0};
    const bool talk = params.verbose >= 2;
    if (!std::strcmp(w, "longer")) {
        if (!r.take(1, v)) return bad_use();
        if (talk) print_format("cutting edges longer than %f \n", v[0]);
        const double limit = v[0];
        working_knot().markEdges([limit](Edge e) { return e.length() > limit; }, 1);
    } else if (!std::strcmp(w, "pieces")) {
        if (!r.take(1, v)) return bad_use();
        int n = static_cast<int>(v[0]);
        if (n < 2) {
            report_formatted_int("!unreasonable value of %d for number of pieces", n);
            return false;
        }
        int stretch = knot.bead_count / n;
        if (stretch < 1) {
            report_message("!something bad happened");
            return false;
        }
        if (talk) print_format("cutting into %d pieces (%d, %d)\n", n, knot.bead_count, stretch);
        working_knot().markEdges([stretch](Edge e) { return e.a.index % stretch == 0; }, 1);
    } else if (!std::strcmp(w, "zone")) {
        if (!r.take(2, v)) return bad_use();
        working_knot().markRunInEachFilament(static_cast<int>(v[0]), static_cast<int>(v[1]), 1);
    } else if (!std::strcmp(w, "sphere") || !std::strcmp(w, "msphere")) {
        if (!r.take(1, v)) return bad_use();
        r.take_optional(3, v + 1);
        bool mids = w[0] == 'm';
        if (talk)
            print_format("cutting sphere radius %f at %f,%f,%f using %s", v[0], v[1], v[2], v[3],
                         mids ? "mids\n" : "ends\n");
        const Vec3 centre{v[1], v[2], v[3]};
        const double r2 = v[0] * v[0];
        mark_region(
            [centre, r2](const Vec3& p) {
                Vec3 d;
                subtract_vectors(&d, &p, &centre);
                return dot_product(&d, &d) < r2;
            },
            mids);
    } else if (!std::strcmp(w, "cylinder") || !std::strcmp(w, "edge")) {
        if (!r.take(1, v)) return bad_use();
        r.take_optional(2, v + 1);
        if (talk) print_format("cutting cylinder radius %f at %f,%f\n", v[0], v[1], v[2]);
        mark_cylinder(v[0], v[1], v[2]);
    } else if (!std::strcmp(w, "xings")) {
        if (!r.take(1, v)) return bad_use();
        int which = r.take_optional(1, v + 1) ? static_cast<int>(v[1]) : -1;
        if (!mark_crossings(v[0], which)) {
            if (crossing_search_stopped()) return false;  // after its message: nothing marked
            report_message("!operation failed for reasons unknown (but time will tell)");
            return false;
        }
    } else if (!std::strcmp(w, "inside") || !std::strcmp(w, "in")) {
        cut_mode = CUT_IN;
    } else if (!std::strcmp(w, "outside") || !std::strcmp(w, "out")) {
        cut_mode = CUT_OUT;
    } else if (!std::strcmp(w, "spanning") || !std::strcmp(w, "span")) {
        cut_mode = CUT_SPAN;
    } else if (!std::strcmp(w, "spin")) {
        cut_mode = CUT_SPIN;
    } else if (!std::strcmp(w, "spout")) {
        cut_mode = CUT_SPOUT;
    } else if (!std::strcmp(w, "invert")) {
        working_knot().swapMarks(0, 1);
    } else if (!std::strcmp(w, "2sap") || !std::strcmp(w, "2SAP")) {
        mark_first_crossing_plane();
    } else if (!std::strcmp(w, "mode")) {
        print_format("current cut mode is `%s'\n", mode_names[cut_mode]);
    } else if (is_axis_word(w)) {
        if (!r.take(1, v)) {
            report_formatted_string("!expecting `%s' to be followed by a number", w);
            return bad_use();
        }
        for (const char* c = w; *c; c++) {
            double sign = (*c >= 'A' && *c <= 'Z') ? -1.0 : 1.0;
            char axis = static_cast<char>(*c | 0x20);
            Vec3 point{0, 0, 0}, normal{0, 0, 0};
            if (axis == 'x') point.x = v[0], normal.x = sign;
            else if (axis == 'y') point.y = v[0], normal.y = sign;
            else point.z = v[0], normal.z = sign;
            mark_plane(point, normal);
        }
    } else if (r.types[word_index - 1] & ARG_INT) {
        int edge = static_cast<int>(r.doubles[word_index - 1]);
        if (talk) print_format("cutting at edge %d\n", edge);
        working_knot().markEdges([edge](Edge e) { return e.a.index == edge; }, 1);
    } else if (!std::strcmp(w, "plane")) {
        if (r.take(6, v)) {
            mark_plane(Vec3{v[0], v[1], v[2]}, Vec3{v[3], v[4], v[5]});
        } else if (r.take(3, v)) {
            mark_plane(Vec3{0, 0, 0}, Vec3{v[0], v[1], v[2]});
        } else {
            return bad_use();
        }
    } else if (!std::strcmp(w, "pie")) {
        if (!r.take(2, v)) return bad_use();
        if (talk) print_format("cutting pie slice at %.02f with width %.02f (degrees)\n", v[0], v[1]);
        const double centre = v[0] * M_PI / 180.0, half = v[1] * M_PI / 360.0;
        mark_region([centre, half](const Vec3& p) {
            return std::fabs(std::remainder(std::atan2(p.y, p.x) - centre, 2 * M_PI)) < half;
        });
    } else if (!std::strcmp(w, "line")) {
        if (!r.take(4, v)) return bad_use();
        Vec3 d{v[2] - v[0], v[3] - v[1], 0}, up{0, 0, 1}, normal;
        normalize_vector(&d, &d);
        cross_product(&normal, &d, &up);
        mark_plane(Vec3{v[0], v[1], 0}, normal);
    } else {
        report_formatted_string("!unknown option `%s'", w);
        return false;
    }
    return true;
}

int cut_command(char argv[][260], int*, double* doubles, unsigned char* types, int count) {
    static bool hook_registered = false;
    if (!hook_registered) {
        register_reset_hook(reset_cut_mode, "cut");
        hook_registered = true;
    }
    save_undo_state();
    working_knot() = Knot();
    working_knot().copyFromGlobalKnot();
    working_knot().numberVertices();
    stamp_bead_origins(working_knot());
    working_knot().markAllEdges(0);
    Reader r{argv, doubles, types, count};
    while (r.next <= count)
        if (!apply_option(r)) return 0;
    if (working_knot().cutByMark(1) > 0) {
        write_back_with_bead_state(working_knot());
        auto_colour_components();
        params.dirty = 1;
    }
    return 1;
}

