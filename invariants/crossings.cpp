// Owns the crossing list of the current knot, the projection choice and the finder's per-bead
// scratch; runs the input checks and the search (through the shared crossing engine). No list
// outlives the command that made it: every consumer frees it.
//
// Projections (a bead p to the plane point and the depth that decides over and under):
//   z, test: (x, y), depth z;   x: the frame turned 90 degrees about y: (z, y), depth -x;
//   y: turned 90 degrees about x: (x, -z), depth y;   view: the window position, depth minus
//   the window depth (nearer is larger).
// The x and y frames are the exact quarter turns, so they need no graphics context.
#include "invariants/crossings.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/clock.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "core/module_state.h"
#include "invariants/exact_orientation.h"
#include "invariants/invariant_services.h"
#include "model/knot_arrays.h"
#include "model/segment_iterators.h"

static const char* const kXingProjectionNames[5] = {"x", "y", "z", "view", "test"};

bool crossings_need_closed = true;

namespace {

int projection_choice = kXingZ;

// Per-bead scratch: projected points (third coordinate 0) of the projections that are not the
// knot's own x and y, sized when first needed. Depths are taken from the knot where a crossing
// needs them.
std::vector<Vec3> projected;
// The points the last pair search was handed: projected.data(), or the knot's own positions for
// the z and test projections, whose plane points are the beads' x and y.
const Vec3* searched_points = nullptr;

CrossingSegments segments;
// Every search of the knot answers the interrupt: its callers take a stopped one as nothing
// measured (crossing_search_stopped).
constexpr const char* kCrossingSearchWhat = "crossing search";
CrossingSearch search = [] {
    CrossingSearch s;
    s.stop_what = kCrossingSearchWhat;
    return s;
}();
CrossingSet crossing_set;

// A projection in which strands overlap along a line or several meet in one point is no knot
// diagram. The search then looks at the knot from slightly turned views, the rotations below,
// before it falls back to nudging the projected points: a rigid turn keeps overlapping strands
// apart (a strand runs beside the other instead of crossing it at random places) and reads the
// knot correctly at any bead density. Tilt 0 is the projection itself; the axes are far from
// every coordinate plane, and the angles (2^-26 and 2^-18 radians) so small that the turned view
// differs from the chosen one only where that one was degenerate, yet far above the rounding of
// the turned coordinates.
constexpr int kTilts = 3;

struct Tilt {
    double m[9];  // rows of the rotation
};

Tilt make_tilt(double ax, double ay, double az, double angle) {
    const double l = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= l;
    ay /= l;
    az /= l;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    return Tilt{{t * ax * ax + c, t * ax * ay - s * az, t * ax * az + s * ay,  //
                 t * ax * ay + s * az, t * ay * ay + c, t * ay * az - s * ax,  //
                 t * ax * az - s * ay, t * ay * az + s * ax, t * az * az + c}};
}

const Tilt& tilt(int k) {
    static const Tilt tilts[kTilts] = {Tilt{{1, 0, 0, 0, 1, 0, 0, 0, 1}},
                                       make_tilt(1.0, 0.7548776662466927, 0.5698402909980532, 0x1p-26),
                                       make_tilt(-0.3247179572447460, 1.0, 0.4301597090019468, 0x1p-18)};
    return tilts[k];
}

inline Vec3 turned(const Vec3& p, int k) {
    if (k == 0) return p;
    const double* m = tilt(k).m;
    return Vec3{m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                m[6] * p.x + m[7] * p.y + m[8] * p.z};
}

// The plane point and depth of one position in the x, y, z or test projection.
inline void project_point(int choice, const Vec3& p, Vec3* out, double* depth) {
    switch (choice) {
        case kXingX:
            set_vector(out, p.z, p.y, 0.0);
            *depth = -p.x;
            break;
        case kXingY:
            set_vector(out, p.x, -p.z, 0.0);
            *depth = p.y;
            break;
        default:
            set_vector(out, p.x, p.y, 0.0);
            *depth = p.z;
    }
}

int projected_tilt = 0;  // the tilt of the points now in `projected`

void room_for_projected(int n) {
    if (projected.size() < static_cast<size_t>(n)) projected.resize(static_cast<size_t>(n) + 20);
}

// The points of the chosen projection in tilt k: the knot's own positions where they are the
// plane points already, else the projection into `projected`.
const Vec3* project_beads(int choice, int k = 0) {
    const int n = knot.bead_count;
    const Vec3* p = knot.bead_positions;
    projected_tilt = k;
    if (k == 0 && (choice == kXingZ || choice == kXingTest)) return searched_points = p;
    room_for_projected(n);
    Vec3* out = projected.data();
    searched_points = out;
    double depth;
    if (choice == kXingView) {
        mark_camera_matrices_stale();  // the camera may have moved since the matrices were read
        for (int b = 0; b < n; b++) {
            double world[3] = {p[b].x, p[b].y, p[b].z}, screen[3];
            project_to_window(world, screen);
            set_vector(&out[b], screen[0], screen[1], 0.0);
        }
        return out;
    }
    for (int b = 0; b < n; b++) project_point(choice, turned(p[b], k), &out[b], &depth);
    return out;
}

// The depth of bead b in the projection and tilt of the last search, computed as the
// projection computes it.
double bead_depth(int choice, int b) {
    const Vec3& p = knot.bead_positions[b];
    if (choice == kXingView) {
        double world[3] = {p.x, p.y, p.z}, screen[3];
        project_to_window(world, screen);
        return -screen[2];
    }
    Vec3 q;
    double depth;
    project_point(choice, turned(p, projected_tilt), &q, &depth);
    return depth;
}

// A fingerprint of the beads' plane coordinates, for the kept search over the knot's own
// positions (there is no copy to compare with).
uint64_t plane_fingerprint(const Vec3* p, int n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(n);
    for (int b = 0; b < n; b++) {
        uint64_t w[2];
        std::memcpy(&w[0], &p[b].x, 8);
        std::memcpy(&w[1], &p[b].y, 8);
        for (uint64_t z : w) {
            z += h + 0x9E3779B97F4A7C15ull;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            h = z ^ (z >> 31);
        }
    }
    return h;
}

// The segments of the current knot in walker order (self-loops of one-bead components left out).
void collect_segments() {
    segments.begin(knot.bead_count);
    for_each_segment([](int b, int c) {
        int e = knot.next_bead[b];
        if (e != b) segments.add(b, e, c);
    });
}

// The pair search of the last check, kept for the find that follows it in the same projection:
// one search per crossing command instead of two.
bool kept_search_valid = false;
int kept_projection = -1;
uint64_t kept_fingerprint = 0;
int kept_check_count = 0; // what the check that kept it counted

// The kept pairs still describe the knot: its beads project to the kept points (compared
// exactly, or by fingerprint where the points were the knot's own), and its segments are the
// kept ones (compared exactly). Depths are read from the knot when the records are made.
bool kept_search_fits() {
    if (!kept_search_valid || kept_projection != projection_choice || search.points != searched_points) return false;
    const int n = knot.bead_count;
    if (segments.incoming.size() != static_cast<size_t>(n)) return false;
    const Vec3* p = knot.bead_positions;
    if (searched_points == p) {
        if (projected_tilt != 0 || plane_fingerprint(p, n) != kept_fingerprint) return false;
    } else {
        if (searched_points != projected.data() || static_cast<size_t>(n) > projected.size()) return false;
        for (int b = 0; b < n; b++) {
            Vec3 q;
            double depth;
            project_point(projection_choice, turned(p[b], projected_tilt), &q, &depth);
            if (!(projected[static_cast<size_t>(b)].x == q.x && projected[static_cast<size_t>(b)].y == q.y)) return false;
        }
    }
    size_t k = 0;
    bool same = true;
    for_each_segment([&k, &same](int b, int c) {
        int e = knot.next_bead[b];
        if (e == b || !same) return;
        same = k < segments.start.size() && segments.start[k] == b && segments.end_of(k) == e && segments.component_of(k) == c;
        k++;
    });
    return same && k == segments.start.size();
}

void debug_print_records() {
    for (const CrossingRecord* r = crossing_set.head; r; r = r->next) {
        int i = r->over_segment < r->under_segment ? r->over_segment : r->under_segment;
        int j = r->over_segment < r->under_segment ? r->under_segment : r->over_segment;
        bool i_over = r->over_segment == i;
        std::printf("xing %d: cyl %d ", r->id, i);
        std::printf("%s", i_over ? "over " : "under ");
        std::printf("%d   ", j);
        std::printf("%f %f  %d\n", i_over ? r->over_parameter : r->under_parameter,
                    i_over ? r->under_parameter : r->over_parameter, r->sign);
    }
}

}  // namespace

int xing_projection_index() { return projection_choice; }
int xing_projection_mask() { return 1 << projection_choice; }
const char* xing_projection_name() { return kXingProjectionNames[projection_choice]; }

void set_xing_projection_index(int index) {
    if (index >= 0 && index < 5) projection_choice = index;
}

void set_xing_projection(const char* word, int count) {
    if (!graphics_enabled) {
        report_message("only settable in graphics mode");
    } else if (count == 1) {
        int found = -1;
        for (int k = 0; k < 5; k++)
            if (std::strcmp(word, kXingProjectionNames[k]) == 0) found = k;
        if (found < 0) report_message("!unknown option, choose from:  x  y  z  view ");
        else projection_choice = found;
    }
    print_formatted_string("current xing projection is: %s\n", xing_projection_name());
}

// Sizes the per-bead scratch for n beads (room for n + 20, kept while large enough); n < 1
// frees it.
void size_crossing_arrays(int n) {
    if (n < 1) {
        kept_search_valid = false;
        std::vector<Vec3>().swap(projected);
        searched_points = nullptr;
        search.release();
        search.stop_what = kCrossingSearchWhat;
        crossing_set.release();
        segments = CrossingSegments();
        return;
    }
    // The projected points are sized by the projections that need them.
}

void reset_crossing_finder() {
    size_crossing_arrays(0);
    projection_choice = kXingZ;
}

// The pair search of the chosen projection in the first view that is a knot diagram: the
// projection itself, else the turned views (not for "view", the window's own projection, which
// stays as the user sees it), else the last one with its points nudged. Leaves the points it
// searched in `searched_points`; the segments must have been collected.
static int search_generic_view(const CrossingPairRule& rule) {
    const int tilts = projection_choice == kXingView ? 1 : kTilts;
    int n = 0;
    for (int k = 0; k < tilts; k++) {
        const Vec3* points = project_beads(projection_choice, k);
        n = find_crossing_pairs(search, points, segments, rule);
        if (search.points == points || search.stopped) break;
    }
    return n;
}

// The check counts along z in the projection (y, x) of crossings_in_direction, the mirror image of
// the z projection (x, y): the exact tests find the same pairs in both, so the full search of the z
// projection serves as the count and is kept for the find. Where neither the projection nor a
// turned view is a diagram, the two may differ and the count of the mirror image decides.
// A check that follows a check of the same knot (homfly and id check, then run the homfly command
// through their scripts, which checks again) counts with the kept search.
static int crossings_for_check() {
    Vec3 z = {0.0, 0.0, 1.0};
    if (params.Debug || (projection_choice != kXingZ && projection_choice != kXingTest)) {
        kept_search_valid = false;
        return crossings_in_direction(z);
    }
    if (kept_search_fits()) return kept_check_count;
    kept_search_valid = false;
    size_crossing_arrays(knot.bead_count);
    collect_segments();
    CrossingPairRule all;
    int n = search_generic_view(all);
    if (search.stopped) return -1;
    if (search.past_limit) return n;  // partial: nothing kept
    if (search.points != searched_points) return crossings_in_direction(z);
    kept_search_valid = true;
    kept_check_count = n;
    kept_projection = projection_choice;
    if (searched_points == knot.bead_positions) kept_fingerprint = plane_fingerprint(knot.bead_positions, knot.bead_count);
    return n;
}

bool check_knot_for_crossings(int most_crossings) {
    search.stopped = false;
    if (knot.component_count == 0) {
        report_message("!nothing loaded");
        return false;
    }
    if (knot.bead_count > params.mxbx) {
        report_format("!number of beads (%d) exceeds maximum number allowed (%d) for this operation, try setting mxbx = %d\n",
                      knot.bead_count, params.mxbx, knot.bead_count);
        return false;
    }
    for (int k = 0; k < knot.component_count; k++) {
        const ComponentRecord& r = knot.component_table[k];
        if (crossings_need_closed && !r.closed) {
            report_formatted_int("!component #%d is not closed", k);
            return false;
        }
        if (r.last_bead - r.first_bead < 2) {
            report_formatted_int("!component #%d has too few vertices", k);
            return false;
        }
    }
    if (refuse_unmeasurable_knot()) return false;
    // The search ends as soon as it is sure of more crossings than allowed (a large knot's would
    // take minutes): the refusal then cannot give the whole count, so it never does.
    search.crossing_limit = most_crossings;
    const int along_z = crossings_for_check();
    search.crossing_limit = -1;
    if (along_z < 0) return false;  // stopped, after its message
    if (along_z > most_crossings) {
        report_formatted_int("!too many crossings (more than %d)", most_crossings);
        return false;
    }
    return true;
}

int find_crossings_with(bool intercomponent_only, int* matrix, int n) {
    free_crossing_list();
    size_crossing_arrays(knot.bead_count);
    double started = elapsed_seconds();
    bool kept = !intercomponent_only && kept_search_fits();
    kept_search_valid = false;
    if (!kept) {
        if (params.Debug >= 3) std::printf("\n");
        collect_segments();
    }

    CrossingPairRule rule;
    ComponentBoxes boxes;
    if (intercomponent_only) {
        rule.intercomponent_only = true;
        compute_component_boxes(boxes);
        rule.component_lo = boxes.lo.data();
        rule.component_hi = boxes.hi.data();
    }
    if (!kept) search_generic_view(rule);
    if (search.stopped) {
        search.hits.clear();
        return -1;
    }
    const int choice = projection_choice;
    build_crossing_records(crossing_set, search, [choice](int b) { return bead_depth(choice, b); },
                           knot.bead_positions, segments, knot.bead_count);
    if (projected_tilt != 0) {
        // Found in a turned view: each crossing point is given in the chosen projection's plane,
        // where the over strand passes it.
        const Vec3* p = knot.bead_positions;
        for (CrossingRecord* r = crossing_set.head; r; r = r->next) {
            const Vec3& a = p[r->over_segment];
            const Vec3& b = p[knot.next_bead[r->over_segment]];
            const double t = r->over_parameter;
            Vec3 q;
            double depth;
            project_point(projection_choice, Vec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)},
                          &q, &depth);
            r->x = q.x;
            r->y = q.y;
        }
    }
    if (matrix) {
        for (const CrossingRecord* r = crossing_set.head; r; r = r->next) {
            int ci = component_holding_bead(r->over_segment), cj = component_holding_bead(r->under_segment);
            if (ci > cj) {
                int t = ci;
                ci = cj;
                cj = t;
            }
            if (ci >= 0 && cj < n) matrix[ci * n + cj] += r->sign;
        }
    }
    if (params.Debug >= 3) debug_print_records();
    if (params.Debug) print_format("%f s\n", elapsed_seconds() - started);
    if (params.Debug >= 3) dump_crossings();
    return static_cast<int>(crossing_set.count);
}

int find_crossings() { return find_crossings_with(false, nullptr, 0); }

void free_crossing_list() { crossing_set.clear(static_cast<int>(crossing_set.segment_head.size())); }

CrossingRecord* crossing_list_head() { return crossing_set.head; }
int crossing_list_writhe() { return crossing_set.writhe; }
CrossingSet& current_crossing_set() { return crossing_set; }

CrossingRecord* segment_crossings(int bead) {
    if (bead < 0 || static_cast<size_t>(bead) >= crossing_set.segment_head.size()) return nullptr;
    return crossing_set.segment_list(bead);
}

int segment_crossing_count(int bead) {
    int n = 0;
    for (const CrossingRecord* r = segment_crossings(bead); r; r = next_on_segment(r, bead)) n++;
    return n;
}

int crossing_count() {
    int n = find_crossings();
    free_crossing_list();
    return n;
}

bool crossing_search_stopped() { return search.stopped; }

std::vector<CrossingMark> crossing_list(bool* ok) {
    std::vector<CrossingMark> marks;
    if (!check_knot_for_crossings()) {
        *ok = false;
        return marks;
    }
    int saved = projection_choice;
    projection_choice = kXingZ;
    const int found = find_crossings();
    projection_choice = saved;
    if (found < 0) {
        *ok = false;
        return marks;
    }
    marks.reserve(crossing_set.count);
    for (const CrossingRecord* r = crossing_set.head; r; r = r->next) {
        CrossingMark m;
        set_vector(&m.point, r->x, r->y, 0.0);
        m.marker_angle = r->marker_angle;
        m.sign = r->sign;
        marks.push_back(m);
    }
    free_crossing_list();
    *ok = true;
    return marks;
}

// The projection onto (u . p, w . p) goes to a scratch array of this module; the knot's own
// arrays are left as they are.
int crossings_in_direction(const Vec3& d) {
    Vec3 u, w;
    perpendicular_vector(&u, &d);
    normalize_vector(&u, &u);
    cross_product(&w, &u, &d);
    kept_search_valid = false;
    size_crossing_arrays(knot.bead_count);
    const Vec3* p = knot.bead_positions;
    collect_segments();
    int n = 0;
    room_for_projected(knot.bead_count);
    searched_points = projected.data();
    // In turned views where this one is no diagram (see search_generic_view).
    for (int k = 0; k < kTilts; k++) {
        projected_tilt = k;
        for (int b = 0; b < knot.bead_count; b++) {
            const Vec3 q = turned(p[b], k);
            set_vector(&projected[static_cast<size_t>(b)], dot_product(&u, &q), dot_product(&w, &q), 0.0);
        }
        if (params.Debug) {
            CrossingPairRule all;
            n = find_crossing_pairs(search, projected.data(), segments, all);
        } else {
            n = count_crossing_pairs(search, projected.data(), segments);
        }
        if (search.points == projected.data() || search.stopped) break;
    }
    if (search.stopped) {
        search.hits.clear();
        return -1;
    }
    if (params.Debug) {
        for (const CrossingHit& h : search.hits)
            std::printf("%d %d\n", segments.start[static_cast<size_t>(h.i)], segments.start[static_cast<size_t>(h.j)]);
        search.hits.clear();
    }
    return n;
}

bool cyclic_index_near(int c, int i, int n, int w) {
    int lo = c - w, hi = c + w;
    if (lo >= 0 && hi < n) return lo <= i && i <= hi;
    if (lo >= 0) return i >= lo || i <= hi % n;
    return i <= hi || i >= (lo + n) % n;
}

namespace {
int projection_before_test = 0;
const bool projection_registered = register_module_state(
    "crossing projection", [] { projection_before_test = xing_projection_index(); },
    [] { set_xing_projection_index(projection_before_test); });
}  // namespace
