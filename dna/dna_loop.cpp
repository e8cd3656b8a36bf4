// Owns the DNA looping model's state and geometry: one random trial, the two loop configurations
// built as the whole current knot, the arcs that join the sphere points, pre/post and the
// Holliday-junction picture. Never allocates inside a trial: the room is reserved before a search.
#include "dna/dna_loop.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "core/geometry.h"
#include "core/meta.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/random.h"
#include "construct/bezier_points.h"
#include "dna/dna_services.h"
#include "dynamics/relax.h"
#include "invariants/measures.h"
#include "model/auto_colour.h"
#include "model/component_surgery.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"
#include "model/knot_measures.h"
#include "model/knot_memory.h"
#include "model/world.h"

// A trial overwrites this record before it is known to succeed, so after a failed trial the points
// no longer belong to the last stored pair of knots.
DnaLoopState dna_loop;
DnaLoopParameters dna_params;
DnaSearchSettings dna_search_settings;
DnaLoopHooks dna_loop_hooks;

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
// The key is in the metadata map just around a save or a load: it carries the loop type inside the
// stored knot and is then removed from the current one.
constexpr const char* kLoopTypeKey = "dna_loop_type";
constexpr int kMaxArcEvaluations = 21;

Vec3 world_point(const Vec3& p) {
    Vec3 out;
    mult_vector(&out, &p, utility_sphere_radius);
    add_vector(&out, &out, &utility_sphere_centre);
    return out;
}

double angle_between_deg(const Vec3& a, const Vec3& b) {
    double c = dot_product(&a, &b) / std::sqrt(vector_length_squared(&a) * vector_length_squared(&b));
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos gives NaN,
    // hence the clamp.
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    return std::acos(c) / kDeg;
}

// A direction in the cone of the model's opening angle about x, written in the frame (p, q, x).
Vec3 direction_in_cone_about(const Vec3& x) {
    Vec3 p, q, d, out;
    // random_direction_in_cone draws about the z axis; laying d.z along x and d.x, d.y along the
    // perpendicular pair turns that cone onto x. x must be a unit vector for the result to be one.
    perpendicular_pair(&p, &q, &x);
    random_direction_in_cone(&d, dna_params.cone * kDeg);
    out.x = d.x * p.x + d.y * q.x + d.z * x.x;
    out.y = d.x * p.y + d.y * q.y + d.z * x.y;
    out.z = d.x * p.z + d.y * q.z + d.z * x.z;
    return out;
}

double larger(double a, double b) { return a > b ? a : b; }

// Polygon length of the n-edge sample of the cubic Bezier curve with the arm length h, sampled into
// the scratch beads behind the last bead.
double sampled_length(const Vec3& a, const Vec3& da, const Vec3& b, const Vec3& db, double h, int n, Vec3* scratch) {
    Vec3 p1, p2;
    mult_vector(&p1, &da, h);
    add_vector(&p1, &p1, &a);
    mult_vector(&p2, &db, h);
    add_vector(&p2, &p2, &b);
    bezier_points(scratch, n, &a, &p1, &p2, &b);
    double total = 0;
    for (int i = 0; i < n; i++) total += vector_distance(&scratch[i], &scratch[i + 1]);
    return total;
}
}  // namespace

// The signed sum is read from the global gauss_writhe_sum right after the measure has run, before
// another measure can overwrite it. A null writhe skips it.
double dna_loop_acn(int splits, double* writhe) {
    double acn = dna_params.exclude ? split_gauss_linking(splits) : split_gauss_acn(splits);
    if (writhe) *writhe = gauss_writhe_sum;
    return acn;
}

// The shorter loop keeps nedges and the longer gets edges in proportion, so edge lengths stay
// about equal. With nedges 10 and lengths 7.2 and 14.4 the counts are 10 and 10 * 14.4 / 7.2 = 20,
// each edge near 0.72 R.
void dna_loop_edge_counts(int nedges, double length0, double length1, int* e0, int* e1) {
    *e0 = *e1 = nedges;
    if (length0 < length1) *e1 = round_to_int(nedges * length1 / length0);
    else if (length1 < length0) *e0 = round_to_int(nedges * length0 / length1);
}

int dna_reserve_loop_room() {
    int e0, e1;
    dna_loop_edge_counts(dna_params.nedges, dna_params.length0, dna_params.length1, &e0, &e1);
    // In 64 bits: edge counts near the int range (a huge Nedges or length ratio) must be refused
    // as too many beads, not wrap round.
    const long long n = std::max(16LL, static_cast<long long>(e0) + e1 + 2);
    // both loops, the scratch behind them, the joins of pre/post and four chords
    return reserve_for_construction(static_cast<int>(std::min<long long>(2 * n + 40, INT_MAX)), 8, 1);
}

// The arm length h of P1 = a + h da, P2 = b + h db is searched so that the n-edge sample polygon
// has the given length within 0.2 %: growth or shrinking by 1.4 until the target is bracketed,
// then bisection; at most 21 evaluations. Works on the unit sphere; beads are written at P R + c.
int bezier_arc_of_length(const Vec3* a, const Vec3* da, const Vec3* b, const Vec3* db, int n, double length) {
    // No curve is shorter than the chord between its ends, so a longer chord fails before any
    // search.
    if (n < 1 || vector_distance(a, b) > length) return 0;
    if (!reserve_for_construction(n + 1, 1, 0)) return 0;
    // The samples go behind bead_count, so a failed search leaves the knot's own beads untouched.
    Vec3* scratch = knot.bead_positions + knot.bead_count;
    const double tolerance = 0.002 * length;
    // For length 7.2 the search starts at h = 5.14 with a tolerance of 0.0144. The h = 0 entry
    // stands for the straight chord, so a first sample that is too long is bracketed at once
    // between 0 and h.
    double h = length / 1.4;
    double prev_h = 0, prev_len = vector_distance(a, b);
    double lo_h = 0, lo_len = 0, hi_h = 0, hi_len = 0;
    bool bisecting = false, accepted = false;
    for (int evaluations = 0; evaluations < kMaxArcEvaluations; evaluations++) {
        double len = sampled_length(*a, *da, *b, *db, h, n, scratch);
        if (!bisecting) {
            if ((len < length && prev_len > length) || (len > length && prev_len < length)) {
                if (h < prev_h) { lo_h = h; lo_len = len; hi_h = prev_h; hi_len = prev_len; }
                else { lo_h = prev_h; lo_len = prev_len; hi_h = h; hi_len = len; }
                // the bracket's ends are ordered by length too: the polygon grows with h here
                if (lo_len > hi_len) { std::swap(lo_h, hi_h); std::swap(lo_len, hi_len); }
                bisecting = true;
                h = 0.5 * (lo_h + hi_h);
            } else {
                // Both samples are still on the same side of the target, so h moves on by a factor
                // of 1.4, for example from 5.14 to 7.2 and then 10.08.
                prev_h = h;
                prev_len = len;
                h = len < length ? h * 1.4 : h / 1.4;
            }
            continue;
        }
        if (len < length) { lo_h = h; lo_len = len; }
        else { hi_h = h; hi_len = len; }
        // The newest sample is one end of the bracket and the target lies between the ends, so a
        // narrow bracket puts the current h within tolerance. The next midpoint must therefore be
        // taken after this test, not before.
        if (hi_len - lo_len < tolerance) {
            accepted = true;
            break;
        }
        h = 0.5 * (lo_h + hi_h);
    }
    if (!accepted) return 0;
    // Scaling the control points scales a Bezier curve by the same factor, so the h found on the
    // unit sphere holds for any radius once the arms are multiplied by R.
    Vec3 p0 = world_point(*a), p3 = world_point(*b), p1, p2;
    Vec3 arm;
    mult_vector(&arm, da, h * utility_sphere_radius);
    add_vector(&p1, &p0, &arm);
    mult_vector(&arm, db, h * utility_sphere_radius);
    add_vector(&p2, &p3, &arm);
    bezier_points(scratch, n, &p0, &p1, &p2, &p3);
    append_component(n + 1, 0);
    return 1;
}

// Takes the same leading arguments as the Bezier arc so that a join can be of either kind; the
// directions and the count go unused because the result is one straight edge.
static int line_arc(const Vec3* a, const Vec3*, const Vec3* b, const Vec3*, int) {
    if (!reserve_for_construction(2, 1, 0)) return 0;
    knot.bead_positions[knot.bead_count] = world_point(*a);
    knot.bead_positions[knot.bead_count + 1] = world_point(*b);
    append_component(2, 0);
    return 1;
}

int make_loop(int type, int check, double r_squared) {
    DnaLoopState& s = dna_loop;
    dna_loop_edge_counts(dna_params.nedges, dna_params.length0, dna_params.length1, &s.edges0, &s.edges1);
    knot.bead_count = 0;
    knot.component_count = 0;
    dna_loop_configuration = 0;
    const bool direct = type == kLoopDirect;
    const Vec3& end0 = direct ? s.v0 : s.w0;
    const Vec3& dir0 = direct ? s.dir_v : s.dir_w;
    const Vec3& start1 = direct ? s.w0 : s.v0;
    const Vec3& dir1 = direct ? s.dir_w : s.dir_v;
    if (!bezier_arc_of_length(&s.u0, &s.dir_u, &end0, &dir0, s.edges0, dna_params.length0)) return 0;
    if (!bezier_arc_of_length(&start1, &dir1, &s.t0, &s.dir_t, s.edges1, dna_params.length1)) return 0;
    rebuild_bead_links();
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& rec = knot.component_table[c];
        for (int i = rec.first_bead + 1; i < rec.last_bead; i++)
            if (distance_squared(&knot.bead_positions[i], &utility_sphere_centre) < r_squared) return 0;
    }
    double writhe = 0;
    double acn = dna_loop_acn(dna_params.acnsplit, &writhe);
    double len0 = component_edge_stats(0, 0, nullptr, nullptr, nullptr) / utility_sphere_radius;
    double len1 = component_edge_stats(0, 1, nullptr, nullptr, nullptr) / utility_sphere_radius;
    double lo, hi;
    if (direct) {
        s.acnd = acn; s.swd = writhe; s.len0d = len0; s.len1d = len1;
        s.sep0d = vector_distance(&s.u0, &s.v0);
        s.sep1d = vector_distance(&s.w0, &s.t0);
        lo = dna_params.acnd_min; hi = dna_params.acnd_max;
    } else {
        s.acni = acn; s.swi = writhe; s.len0i = len0; s.len1i = len1;
        s.sep0i = vector_distance(&s.u0, &s.w0);
        s.sep1i = vector_distance(&s.v0, &s.t0);
        lo = dna_params.acni_min; hi = dna_params.acni_max;
    }
    // A stopped measure gives NaN, which no window holds.
    if (check && !(acn >= lo && acn <= hi)) return 0;
    if (position_is_safe() != 1) return 0;
    dna_loop_configuration = type;
    if (params.auto_colour) auto_colour_components();
    else if (dna_loop_hooks.hue_colours) dna_loop_hooks.hue_colours(0);
    return 1;
}

void dna_store_configuration(int type) {
    meta_map.set(kLoopTypeKey, type == kLoopDirect ? "1" : "2");
    save_knot_to_memory(type == kLoopDirect ? "dir" : "inv");
    meta_map.remove(kLoopTypeKey);
}

// The word is rebuilt from the stored type alone, so a fetch drops the pre, post and Holliday
// bits; a knot stored without the key gives 0. If the load fails, the word keeps its value.
int dna_fetch_configuration(int type) {
    const char* name = type == kLoopDirect ? "dir" : "inv";
    if (!load_knot_from_memory(name, 0, 1, 0)) return 0;
    std::string word = meta_map.get(kLoopTypeKey);
    dna_loop_configuration = word.empty() ? 0 : std::atoi(word.c_str());
    meta_map.remove(kLoopTypeKey);
    knot_changed();
    return 1;
}

// The points: default method puts t0 at the pole and u0 at the drawn arc angle, then draws the v0-w0
// pair at the same arc until its chord direction makes an allowed interior angle with t0-u0.
int dna_random_trial() {
    DnaLoopState& s = dna_loop;
    // The flag is cleared here and a return of 1 does not set it; that is left to the caller.
    dna_loop_solution_found = 0;
    dna_loop_configuration = 0;
    if (dna_params.method == 1) {
        set_vector(&s.t0, 0, 0, 1);
        s.arc_angle = random_between(dna_params.arc_min, dna_params.arc_max);
        const double arc = s.arc_angle * kDeg;
        set_vector(&s.u0, std::sin(arc), 0, std::cos(arc));
        Vec3 p, q, tu, wv;
        double cv = 0, cw = 0;
        bool accepted = false;
        // Draws 1 to 21 can be accepted; the 22nd just ends the loop and the trial fails.
        for (int draw = 1; draw <= 22; draw++) {
            random_unit_vector(&s.v0);
            // The larger cosine belongs to the nearer of t0 and u0, so cv and cw describe the
            // closest approach of v0 and w0 to the other pair.
            cv = larger(dot_product(&s.t0, &s.v0), dot_product(&s.u0, &s.v0));
            perpendicular_pair(&p, &q, &s.v0);
            const double phi = random_between(0, 2 * 3.14159265358979323846);
            // w0 lies at the angle arc from v0, at azimuth phi around it. Stepping from x to z by
            // pointer relies on a Vec3 holding three consecutive doubles.
            for (int k = 0; k < 3; k++) {
                double* w = &s.w0.x + k;
                *w = std::cos(arc) * (&s.v0.x)[k] + std::sin(arc) * (std::cos(phi) * (&p.x)[k] + std::sin(phi) * (&q.x)[k]);
            }
            cw = larger(dot_product(&s.t0, &s.w0), dot_product(&s.u0, &s.w0));
            subtract_vectors(&wv, &s.w0, &s.v0);
            subtract_vectors(&tu, &s.t0, &s.u0);
            normalize_vector(&wv, &wv);
            normalize_vector(&tu, &tu);
            s.interior_cosine = dot_product(&wv, &tu);
            if (draw == 22) break;
            // Cosine falls as the angle grows, so the bounds trade places: limits of 60 and 120
            // degrees give 0.5 and -0.5, and a cosine of 0.7, about 46 degrees, is drawn again.
            if (s.interior_cosine < dna_params.cos_intangle_max || s.interior_cosine > dna_params.cos_intangle_min)
                continue;
            accepted = true;
            break;
        }
        if (!accepted) return 0;
        // A cosine above cos_close means that the pairs come too near each other. With cos_close
        // 0.985, about 10 degrees, points 5 degrees apart have cosine 0.996 and fail.
        if (larger(cv, cw) > dna_params.cos_close) return 0;
        // t0 is the pole, so a cone drawn about z is already centred on it. dir_w is then built
        // from dir_t, and dir_u from dir_v, so each cone direction must be drawn before its
        // partner.
        random_direction_in_cone(&s.dir_t, dna_params.cone * kDeg);
        s.cone_angle_t = angle_between_deg(s.dir_t, s.t0);
        // fangle is the full opening of the fan: 60 gives angles from -30 to 30 degrees.
        s.fan_angle_w = random_between(-dna_params.fangle, dna_params.fangle) / 2;
        perpendicular_at_angle(&s.dir_w, &s.dir_t, &s.w0, s.fan_angle_w * kDeg);
        s.dir_v = direction_in_cone_about(s.v0);
        s.cone_angle_v = angle_between_deg(s.dir_v, s.v0);
        s.fan_angle_u = random_between(-dna_params.fangle, dna_params.fangle) / 2;
        perpendicular_at_angle(&s.dir_u, &s.dir_v, &s.u0, s.fan_angle_u * kDeg);
    } else {
        Vec3* points[4] = {&s.t0, &s.u0, &s.v0, &s.w0};
        Vec3* dirs[4] = {&s.dir_t, &s.dir_u, &s.dir_v, &s.dir_w};
        // The four points start at the top, right, bottom and left of a circle in the x-z plane.
        // Here fangle is not halved: 60 lets u0 fall anywhere from -60 to 60 degrees.
        const double base[4] = {90, 0, 270, 180};
        for (int i = 0; i < 4; i++) {
            double a = (base[i] + random_between(-dna_params.fangle, dna_params.fangle)) * kDeg;
            set_vector(points[i], std::cos(a), 0, std::sin(a));
        }
        for (int i = 0; i < 4; i++) *dirs[i] = direction_in_cone_about(*points[i]);
    }
    const double r2 = utility_sphere_radius * utility_sphere_radius;
    // The direct loops are built last, so a successful trial leaves them as the current knot. When
    // they fail, "inv" has already been replaced.
    if (!make_loop(kLoopInverse, 1, r2)) return 0;
    dna_store_configuration(kLoopInverse);
    if (!make_loop(kLoopDirect, 1, r2)) return 0;
    dna_store_configuration(kLoopDirect);
    if (dna_params.method == 1) {
        // cone is the full opening angle, so the limit is half of it plus a 2 % margin: 30.6
        // degrees for a cone of 60.
        const double limit = 1.02 * dna_params.cone / 2;
        if (angle_between_deg(s.dir_t, s.t0) > limit) {
            report_message("!dir_t chosen outside its cone!!  panicking!");
            return 0;
        }
        if (angle_between_deg(s.dir_v, s.v0) > limit) {
            report_message("!dir_v chosen outside its cone!!  panicking!");
            return 0;
        }
    }
    return 1;
}

// Each loop's configuration is stored whether or not it could be made; a loop that could not be
// made leaves the knot as it was before it (the loops are built over the current knot).
void dna_remake_loops() {
    if (!dna_loop_solution_found) {
        report_message("!No solution found.");
        return;
    }
    if (!dna_reserve_loop_room()) return;
    print_text("Remaking loops with new parameters, may change ACN.\n");
    const double r2 = utility_sphere_radius * utility_sphere_radius;
    struct Pass { int type; const char* failure; };
    static const Pass passes[] = {{kLoopInverse, "!make_loop(INVERSE) failed for some reason."},
                                  {kLoopDirect, "!make_loop(DIRECT) failed for some reason."}};
    // The save is taken afresh in each pass, so a failed direct pass returns to what the inverse
    // pass left. The zero passed as check keeps the new ACN from being held to the search range.
    for (const Pass& p : passes) {
        save_knot_to_memory(".remake");
        const bool made = make_loop(p.type, 0, r2) != 0;
        if (!made) report_message(p.failure);
        dna_store_configuration(p.type);
        if (!made) load_knot_from_memory(".remake", 0, 0, 0);
    }
    knot_changed();
}

namespace {
// Returns 1 or 0 from the fetch, or -1 when the type is neither loop type, so that callers can
// tell a missing knot from an unknown type.
int fetch_for_picture(int type, bool detailed_message) {
    if (type == kLoopInverse || type == kLoopDirect) {
        if (params.verbose)
            print_text(type == kLoopInverse ? "\n\nFetching `inv' knot...\n" : "\n\nFetching `dir' knot...\n");
        return dna_fetch_configuration(type);
    }
    if (detailed_message) report_format("!Found value of %d. Don't know what to do, panicking...", type);
    else report_message("!Don't know what to do, panicking...");
    return -1;
}
}  // namespace

namespace {
// One arc that pre/post added: the sphere points (0 t, 1 u, 2 v, 3 w) it was made for and its two
// end beads' positions.
struct ArcEnds {
    int point[2];
    Vec3 end[2];
};

// The four end beads of the two loops, each matched to the sphere point it stands on: the
// closest pairs first, so that every point gets its own end even when loops were moved since.
void match_loop_ends(const Vec3* const pts[4], Vec3 loop_end[4]) {
    int ends[4];
    for (int c = 0; c < 2; c++) {
        ends[2 * c] = knot.component_table[c].first_bead;
        ends[2 * c + 1] = knot.component_table[c].last_bead;
    }
    bool point_done[4] = {}, end_done[4] = {};
    for (int matched = 0; matched < 4; matched++) {
        int best_p = -1, best_e = -1;
        double best = 0;
        for (int p = 0; p < 4; p++)
            for (int k = 0; k < 4; k++) {
                if (point_done[p] || end_done[k]) continue;
                Vec3 at = world_point(*pts[p]);
                double d2 = distance_squared(&knot.bead_positions[ends[k]], &at);
                if (best_p < 0 || d2 < best) {
                    best_p = p;
                    best_e = k;
                    best = d2;
                }
            }
        point_done[best_p] = end_done[best_e] = true;
        loop_end[best_p] = knot.bead_positions[ends[best_e]];
    }
}

bool same_position(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The end bead of an open component that stands exactly at p, other than bead `other`; -1 when
// there is none. Joins move beads between places but never change a position.
int open_end_at(const Vec3& p, int other) {
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        if (r.closed) continue;
        for (int b : {r.first_bead, r.last_bead})
            if (b != other && same_position(knot.bead_positions[b], p)) return b;
    }
    return -1;
}

// Every end of an added arc is joined to the loop end at the point it was made for. Joining by
// nearness (join all) pairs two loop ends instead whenever two sphere points lie closer together
// than a loop end and its arc, which changes how many components the recombination leaves.
void join_arcs_to_loop_ends(const Vec3 loop_end[4], const ArcEnds* arcs, int arc_count) {
    save_undo_state();
    for (int i = 0; i < arc_count; i++)
        for (int k = 0; k < 2; k++) {
            int a = open_end_at(arcs[i].end[k], -1);
            int b = a < 0 ? -1 : open_end_at(loop_end[arcs[i].point[k]], a);
            if (b >= 0) join_ends(a, b);
        }
    colour_after_join();
}
}  // namespace

// E_X = X - 1.02 c dir_X pulls each end back inside along its loop direction; pre joins t-u and v-w
// (the two sites), post joins t-w and u-v.
void dna_make_pre_post(int code) {
    if (!dna_loop_solution_found) {
        report_message("!dna_make_pre_post(): No solution found.");
        return;
    }
    bool as_is = knot.component_count <= 2 && knot.component_count >= 2 && !knot.component_table[0].closed &&
                 !knot.component_table[1].closed;
    if (!as_is) {
        if (fetch_for_picture(dna_loop_configuration & 3, true) < 0) return;
    }
    if (knot.component_count != 2) {
        report_message("!Wrong number of components, try loading `inv' or `dir' knot.");
        return;
    }
    if (dna_loop_configuration == 0) {
        report_message("!Can't tell if this is a DIRECT or INVERSE case, panicking...");
        return;
    }
    const DnaLoopState& s = dna_loop;
    const double c = params.close;
    Vec3 e[4], d[4];
    const Vec3* pts[4] = {&s.t0, &s.u0, &s.v0, &s.w0};
    const Vec3* dirs[4] = {&s.dir_t, &s.dir_u, &s.dir_v, &s.dir_w};
    for (int i = 0; i < 4; i++) {
        Vec3 back;
        mult_vector(&back, dirs[i], 1.02 * c);
        subtract_vectors(&e[i], pts[i], &back);
        negate_vector(&d[i], dirs[i]);
    }
    if (!reserve_for_construction(12, 2, 0)) return;
    Vec3 loop_end[4];
    match_loop_ends(pts, loop_end);
    ArcEnds arcs[2];
    int arc_count = 0;
    auto join = [&](int from, int to) {
        const int before = knot.component_count;
        if (dna_params.join_type == 1)
            bezier_arc_of_length(&e[from], &d[from], &e[to], &d[to], 5, 1.3 * vector_distance(&e[from], &e[to]));
        else
            line_arc(&e[from], &d[from], &e[to], &d[to], 1);
        if (knot.component_count == before) return;
        const ComponentRecord& r = knot.component_table[knot.component_count - 1];
        arcs[arc_count++] = {{from, to}, {knot.bead_positions[r.first_bead], knot.bead_positions[r.last_bead]}};
    };
    if (code == 103) {
        join(0, 1);
        join(2, 3);
        dna_loop_configuration |= 4;
    } else {
        join(0, 3);
        join(1, 2);
        dna_loop_configuration |= 8;
    }
    rebuild_bead_links();
    join_arcs_to_loop_ends(loop_end, arcs, arc_count);
    // An arc that could not be made leaves its loop ends open: they are joined by nearness, as
    // before there were arcs to match them to.
    if (arc_count < 2) execute_command_line("join all");
}

static void dna_add_chord(const Vec3* a, const Vec3* b) {
    if (!reserve_for_construction(3, 1, 0)) return;
    Vec3 pa = world_point(*a), pb = world_point(*b), mid;
    midpoint(&mid, &pa, &pb);
    knot.bead_positions[knot.bead_count] = pa;
    knot.bead_positions[knot.bead_count + 1] = mid;
    knot.bead_positions[knot.bead_count + 2] = pb;
    append_component(3, 0);
    rebuild_bead_links();
}

void dna_make_holliday_junction() {
    params.hincr = 0;
    if (!dna_loop_solution_found) {
        report_message("!dna_make_holliday_junction(): No solution found.");
        return;
    }
    // The fetch resets the word to the bare type, so bit 16 has to be set after it.
    if (fetch_for_picture(dna_loop_configuration & 3, false) <= 0) return;
    const DnaLoopState& s = dna_loop;
    // silent stays set until the last line, so a return added in between would leave it on.
    params.silent = 1;
    dna_loop_configuration |= 16;
    execute_command_line("colour on");
    execute_formatted_command("mcyl all %f\n", params.cyl_rad);
    dna_loop.saved_cyl_rad = params.cyl_rad;
    // The order of the chords matters: the loops are components 0 and 1, so these become 2 to 5,
    // and the commands below pick them by number. t0-u0 and v0-w0 turn red, u0-v0 and t0-w0 green.
    dna_add_chord(&s.t0, &s.u0);
    dna_add_chord(&s.v0, &s.w0);
    dna_add_chord(&s.u0, &s.v0);
    dna_add_chord(&s.t0, &s.w0);
    execute_formatted_command("mcyl 2 5 %f\n", params.cyl_rad / 2);
    execute_command_line("colour 2 3 red");
    execute_command_line("colour 4 5 green");
    dna_loop.hj_look = 1;
    params.silent = 0;
}

// The hj_look test makes a repeated call do nothing, so the saved radius is not put back over one
// chosen since. The chords themselves are not removed here.
void dna_undo_holliday_look() {
    if (!dna_loop.hj_look) return;
    params.silent = 1;
    dna_loop.hj_look = 0;
    params.cyl_rad = dna_loop.saved_cyl_rad;
    execute_command_line("mcyl off");
    execute_command_line("colour off");
    params.silent = 0;
}
