// The path emitter of smooth tubes: each path point becomes a ring of nsegments points around the
// path, with a frame carried forward by projection from the previous ring (render/tube_frames),
// and consecutive rings are joined by quadrilaterals sent through the draw hooks only, so the same
// faces feed the screen and every file writer. Whole components are built into cached ring arrays
// and emitted from them; the point-by-point emitter serves the open ends and other callers. Owns
// nothing of the ring storage (mesh/ring_tables).
#include "render/tubes/smooth_tubes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/interrupt_check.h"
#include "core/dates.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "render/tubes/cones.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/knot_geometry.h"
#include "render/colour/materials.h"
#include "render/tubes/radius_machine.h"
#include "mesh/tube_band_writer.h"
#include "render/tubes/tube_cache.h"
#include "mesh/tube_frames.h"
#include "mesh/tube_settings.h"
#include "render/tubes/tube_stream.h"

Vec3 face_vertices[4];
Vec3 face_normals[4];
double tube_radius = 0.9;
Vec3 tube_path_point{0, 0, 0};
int drawing_component = 0, drawing_bead = 0;
double hue_range = 360;

// Path-emitter state: one path at a time.
static PathFrame path;

// Curvature-frame state.
static struct {
    int points_left;
    int priming;
    Vec3 last, second_last;
} fancy;

void set_path_start(int flag) { path.start_pending = flag; }

bool path_has_ring() { return !path.start_pending && !path.first_segment; }

static void set_local_par_radius_cylinder() {
    if (radius_program_active) {
        tube_radius = run_radius_program(params.sradius);
        return;
    }
    tube_radius = params.vcn == 0 ? params.sradius
                                  : params.sradius * (1.0 + params.vcA * std::cos(params.vcphi + params.vcn * params.HVB));
}

void emit_face_through_hooks() {
    draw_hooks.begin_quads();
    for (int c = 0; c < 4; c++) {
        draw_hooks.normal(&face_normals[c].x);
        draw_hooks.vertex(&face_vertices[c].x);
    }
    draw_hooks.end_quads();
    params.par_Npoly++;
}

// Faces between a ring (indices shifted by offset) and the next ring: corners previous i,
// previous i + 1, next i + 1, next i.
static void emit_band(const Vec3* prev, const Vec3* prev_n, const Vec3* cur, const Vec3* cur_n, int n, int offset) {
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n, u = (i + offset) % n, w = (u + 1) % n;
        face_vertices[0] = prev[u];
        face_normals[0] = prev_n[u];
        face_vertices[1] = prev[w];
        face_normals[1] = prev_n[w];
        face_vertices[2] = cur[j];
        face_normals[2] = cur_n[j];
        face_vertices[3] = cur[i];
        face_normals[3] = cur_n[i];
        emit_face_through_hooks();
    }
}

static void emit_band(const Vec3* cur, const Vec3* cur_n, int offset) {
    emit_band(ring_prev_points, ring_prev_normals, cur, cur_n, params.nsegments, offset);
}

// A ring is nseg points: the rings of a cached tube hold no repeated point after them.
static void copy_ring(Vec3* to, Vec3* to_n, const Vec3* from, const Vec3* from_n) {
    int n = params.nsegments;
    for (int i = 0; i < n && i <= tube_limits.around; i++) {
        to[i] = from[i];
        to_n[i] = from_n[i];
    }
}

static void copy_ring_to_previous() { copy_ring(ring_prev_points, ring_prev_normals, ring_points, ring_normals); }

static void null_step(const char* what) {
    if (!params.PanicAllow) return;
    report_assertion_failure(what, __LINE__, "stuff");
    graphics_panic();
}

void drawStripLegacy(const Vec3* p) {
    if (path.start_pending) {
        path_frame_step(&path, p, 0, params.twist, params.nsegments, ring_cos, ring_sin, ring_points, ring_normals);
        return;
    }
    set_local_par_radius_cylinder();
    tube_path_point = *p;
    colour_tube_from_bead(drawing_bead);
    PathStepResult r =
        path_frame_step(&path, p, tube_radius, params.twist, params.nsegments, ring_cos, ring_sin, ring_points, ring_normals);
    if (r == PATH_POINT_DROPPED) {
        null_step("Null vector along path.");
        return;
    }
    if (r == PATH_RING) emit_band(ring_points, ring_normals, 0);
    copy_ring_to_previous();
    params.HVB += params.HVC;
}

// Room for one corner's points; grown once when ncurve exceeds it.
static std::vector<Vec3> corner_scratch;

static void emit_corner_points(const Vec3* c, const Vec3* prev, const Vec3* next, void (*emit)(const Vec3*)) {
    int n = params.ncurve;
    if (corner_scratch.size() < static_cast<size_t>(n)) corner_scratch.resize(static_cast<size_t>(n));
    bezier_corner_points(c, prev, next, n, params.bezcpp, corner_scratch.data());
    for (int i = 0; i < n; i++) emit(&corner_scratch[i]);
}

void draw_rounded_corner(const Vec3* c, const Vec3* prev, const Vec3* next) {
    emit_corner_points(c, prev, next, drawStripLegacy);
}

static int drawing_component_path_points() {
    if (drawing_component < 0 || drawing_component >= knot.component_count) return 0;
    return params.ncurve * component_bead_count(drawing_component);
}

// The closing twist of the component being drawn (see closing_twist).
static void compute_best_twist(int k) {
    closing_twist(&path, &ring_points[0], &ring_prev_points[k], drawing_component_path_points(), &params.best_twist,
                  &params.test_twist);
}

void closeup_fast_draw_curved_cylinder() {
    // A path whose points all coincided built no first ring: there is nothing to close onto, and
    // the ring buffers still hold the previous component's rings.
    if (!path_has_ring()) return;
    Vec3 first = path.first;
    drawStripLegacy(&first);
    set_local_par_radius_cylinder();
    int n = params.nsegments;
    path_closing_ring(&path, tube_radius, n, ring_cos, ring_sin, ring_points, ring_normals);
    int k = seam_offset(ring_prev_points, &ring_points[0], n, params.match, params.atw, params.twalign);
    compute_best_twist(k);
    emit_band(ring_points, ring_normals, k);
}

// ---- Whole components from cached rings ----

double texture_step_around = 0, texture_step_along = 0;

void begin_smooth_tube_component(int component) {
    const ComponentRecord& c = knot.component_table[component];
    int beads = c.last_bead - c.first_bead + 1;
    double points = static_cast<double>(params.ncurve) * beads;
    params.HVC = points > 0 ? 2 * M_PI / points : 0;
    params.HVB = 0;
    texture_step_around = params.nsegments > 0 ? c.u_repeat / params.nsegments : 0;
    texture_step_along = points > 0 ? c.v_repeat / points : 0;
    if (params.itw) params.twist = c.twist;
    set_path_start(1);
    bead_colour_tube_start();
    params.par_Npoly = 0;
    if (params.scmode == 1) use_material(0);
    else if (params.scmode == 2 || params.scmode == 4)
        set_material_colour("smoothtubes", nullptr, 3, c.red, c.green, c.blue);
}

int tube_ring_cache_enabled = 1;
long tube_ring_builds = 0;

namespace {

// One component's rings and everything they were built from. Owns the ring arrays.
struct CachedTube {
    CachedTube() = default;
    CachedTube(const CachedTube&) = delete;
    CachedTube& operator=(const CachedTube&) = delete;
    ~CachedTube() { free_tube_rings(&rings); }
    TubeRings rings;
    bool valid = false;
    TubeSettings settings{};
    int start = 0, end = 0, close = 0, first = 0, last = 0, closed = 0;
    double hvc = 0;
    uint64_t generation = 0;
    std::vector<Vec3> positions;
};
std::vector<std::unique_ptr<CachedTube>> cached_tubes;

bool same_settings(const TubeSettings& a, const TubeSettings& b) {
    return a.nseg == b.nseg && a.ncurve == b.ncurve && a.radius == b.radius && a.bezcpp == b.bezcpp &&
           a.twist == b.twist && a.vcn == b.vcn && a.vcphi == b.vcphi && a.vcA == b.vcA && a.match == b.match &&
           a.atw == b.atw && a.twalign == b.twalign;
}

// The cached tube of a component when it was built from these very beads and settings.
// Positions are compared exactly, so a knot moved without any flag raised is caught too.
const TubeRings* cached_rings(int component, int start, int end, bool close, const TubeSettings& s) {
    if (static_cast<size_t>(component) >= cached_tubes.size()) return nullptr;
    const CachedTube& t = *cached_tubes[static_cast<size_t>(component)];
    const ComponentRecord& c = knot.component_table[component];
    const Vec3* p = &knot.bead_positions[c.first_bead];
    size_t beads = static_cast<size_t>(c.last_bead - c.first_bead + 1);
    bool same = tube_ring_cache_enabled && !radius_program_active && t.valid && same_settings(t.settings, s) && t.start == start && t.end == end &&
                t.close == close && t.first == c.first_bead && t.last == c.last_bead && t.closed == c.closed &&
                t.hvc == params.HVC && t.generation == tube_geometry_generation && t.positions.size() == beads &&
                std::memcmp(t.positions.data(), p, beads * sizeof(Vec3)) == 0;
    return same ? &t.rings : nullptr;
}

// The rings of a component, rebuilt only when the beads or a tube setting changed since they were
// built.
const TubeRings* component_rings(int component, int start, int end, bool close, const TubeSettings& s) {
    if (const TubeRings* kept = cached_rings(component, start, end, close, s)) return kept;
    while (static_cast<size_t>(component) >= cached_tubes.size()) cached_tubes.push_back(std::make_unique<CachedTube>());
    CachedTube& t = *cached_tubes[static_cast<size_t>(component)];
    const ComponentRecord& c = knot.component_table[component];
    const Vec3* p = &knot.bead_positions[c.first_bead];
    size_t beads = static_cast<size_t>(c.last_bead - c.first_bead + 1);
    const unsigned stops = interrupt_count();
    build_tube_rings(component, start, end, close, &s, params.HVC, &t.rings);
    tube_ring_builds++;
    // A build stopped part-way is built again the next time.
    t.valid = interrupt_count() == stops;
    t.settings = s;
    t.start = start;
    t.end = end;
    t.close = close;
    t.first = c.first_bead;
    t.last = c.last_bead;
    t.closed = c.closed;
    t.hvc = params.HVC;
    t.generation = tube_geometry_generation;
    t.positions.assign(p, p + beads);
    return &t.rings;
}

const Vec3* ring_at(const TubeRings* r, int k) { return &r->points[static_cast<size_t>(k) * r->nseg]; }
const Vec3* normals_at(const TubeRings* r, int k) { return &r->normals[static_cast<size_t>(k) * r->nseg]; }

// The flat cap of an open end over one of the rings.
void draw_cap(const TubeRings* r, int ring, const Vec3& direction, bool reverse) {
    if (ring < 0) return;
    Vec3 normal = direction;
    normalize_vector(&normal, &direction);
    draw_tube_cap(ring_at(r, ring), r->nseg, normal, reverse);
}

}  // namespace

int tube_closing_shortcut = 1;

// A draw whose faces go nowhere, with nothing else taking the rings and no bead colours to set
// along them, leaves only what the closing gives: the measured twist and the emitter's state.
static bool measure_only_draw() {
    return tube_closing_shortcut && !tube_rings_writer && !tube_band_writer && !radius_machine_in_use() &&
           faces_go_nowhere();
}

// What the ring draw below leaves for a closed tube, from its frames alone (the twist fix's silent
// draws, and any draw with nothing installed). False, with nothing changed, when the closing cannot
// be measured alone (an open component).
static bool draw_closing_only(int component, int start, int end, const TubeSettings& s) {
    TubeClosing c;
    // A tube built whole from these beads and settings (the last draw of a twist that the fix
    // finds right again) has the closing the frames give, bit for bit: it is taken without the
    // frame chain, unless a writer waits for the chain's frames.
    const TubeRings* r = knot.component_table[component].closed && s.nseg >= 1 && !s.radius_program &&
                                 !tube_frames_wanted()
                             ? cached_rings(component, start, end, true, s)
                             : nullptr;
    if (r) {
        c.ring_count = r->ring_count;
        c.has_closing = r->has_closing;
        c.seam = r->seam;
        c.twist_measured = r->twist_measured;
        c.best_twist = r->best_twist;
        c.test_twist = r->test_twist;
        c.final_hvb = r->final_hvb;
        if (r->has_closing) {
            c.closing_centre = r->centres[r->ring_count];
            c.last_points = ring_at(r, r->ring_count - 1);
            c.last_normals = normals_at(r, r->ring_count - 1);
            c.closing_points = ring_at(r, r->ring_count);
            c.closing_normals = normals_at(r, r->ring_count);
        }
    } else if (!measure_tube_closing(component, start, end, &s, params.HVC, &c)) {
        return false;
    }
    const int n = s.nseg, rings = c.ring_count;
    if (rings > 1) params.par_Npoly += (rings - 1) * n;
    if (c.has_closing) {
        params.par_Npoly += n;
        drawing_bead = end;
        tube_path_point = c.closing_centre;
        if (c.twist_measured) {
            params.best_twist = c.best_twist;
            params.test_twist = c.test_twist;
        }
        copy_ring(ring_prev_points, ring_prev_normals, c.last_points, c.last_normals);
        copy_ring(ring_points, ring_normals, c.closing_points, c.closing_normals);
    }
    path.start_pending = 0;
    path.first_segment = rings == 0;
    params.HVB = c.final_hvb;
    return true;
}

void draw_smooth_tube_rings(int component, int start, int end, bool close) {
    // The point-by-point emitter reports and panics at each null step; keep that path for it.
    if (params.PanicAllow) {
        const ComponentRecord& c = knot.component_table[component];
        const Vec3* p = knot.bead_positions;
        if (!c.closed) draw_end_caps_open_component(0, component);
        for (int j = start; j <= end; j++) {
            drawing_bead = j;
            draw_rounded_corner(&p[j], &p[knot.prev_bead[j]], &p[knot.next_bead[j]]);
        }
        if (close) closeup_fast_draw_curved_cylinder();
        else if (!c.closed) draw_end_caps_open_component(1, component);
        return;
    }
    TubeSettings s;
    tube_settings_from_parameters(&s, ring_cos, ring_sin);
    if (close && measure_only_draw() && draw_closing_only(component, start, end, s)) return;
    const TubeRings* r = component_rings(component, start, end, close, s);
    int n = r->nseg;
    draw_cap(r, r->start_cap_ring, r->start_cap_direction, true);
    int streamed = tube_rings_writer                                   ? tube_rings_writer(r)
                   : tube_stream_usable() && !bead_colours_present() ? tube_stream_draw(component, r)
                                                                     : -1;
    if (streamed >= 0) {
        params.par_Npoly += streamed;
        if (r->ring_count > 1) drawing_bead = r->bead[r->ring_count - 1];
        if (r->has_closing) drawing_bead = r->bead[r->ring_count];
    }
    for (int k = 1; k < r->ring_count && streamed < 0; k++) {
        drawing_bead = r->bead[k];
        tube_path_point = r->centres[k];
        colour_tube_from_bead(drawing_bead);
        if (tube_band_writer) {
            tube_band_writer(ring_at(r, k - 1), ring_at(r, k), n, 0);
            params.par_Npoly += n;
        } else
            emit_band(ring_at(r, k - 1), normals_at(r, k - 1), ring_at(r, k), normals_at(r, k), n, 0);
    }
    if (r->has_closing) {
        if (streamed < 0) {
            drawing_bead = r->bead[r->ring_count];
            tube_path_point = r->centres[r->ring_count];
            colour_tube_from_bead(drawing_bead);
            if (tube_band_writer) {
                tube_band_writer(ring_at(r, r->ring_count - 1), ring_at(r, r->ring_count), n, r->seam);
                params.par_Npoly += n;
            } else
                emit_band(ring_at(r, r->ring_count - 1), normals_at(r, r->ring_count - 1), ring_at(r, r->ring_count),
                          normals_at(r, r->ring_count), n, r->seam);
        }
        if (r->twist_measured) {
            params.best_twist = r->best_twist;
            params.test_twist = r->test_twist;
        }
    }
    draw_cap(r, r->end_cap_ring, r->end_cap_direction, false);
    // Leave the emitter as the point-by-point drawing would: the last two rings, the cap ring and
    // the running angle.
    if (r->ring_count > 0) {
        int last = r->ring_count - 1, current = last + r->has_closing;
        copy_ring(ring_prev_points, ring_prev_normals, ring_at(r, last), normals_at(r, last));
        copy_ring(ring_points, ring_normals, ring_at(r, current), normals_at(r, current));
        if (r->end_cap_ring >= 0) {
            const Vec3* cap = ring_at(r, r->end_cap_ring);
            for (int i = 0; i < n && i <= tube_limits.around; i++) ring_cap_points[i] = cap[i];
        }
    }
    path.start_pending = 0;
    path.first_segment = r->ring_count == 0;
    params.HVB = r->final_hvb;
}

// ---- Curvature-frame tubes ----

void initialize_fancy_drawing(int count) {
    fancy.points_left = count;
    fancy.priming = 3;
    zero_vector(&fancy.last);
    zero_vector(&fancy.second_last);
}

// A zero vector is taken as length 1 unless panics are allowed.
static bool unit_or_panic(Vec3* v, const char* what) {
    double len = vector_length(v);
    if (len == 0) {
        if (params.PanicAllow) {
            null_step(what);
            return false;
        }
        return true;
    }
    mult_vector(v, v, 1.0 / len);
    return true;
}

static void frenet_draw_strip(const Vec3* p) {
    bool primed = fancy.priming == 0;
    if (fancy.priming >= 1) {
        fancy.priming--;
        if (fancy.priming != 1) {
            fancy.second_last = fancy.last;
            fancy.last = *p;
            return;
        }
    } else {
        if (fancy.points_left <= 0) return;
        fancy.points_left--;
    }
    Vec3 t, lt, u;
    subtract_vectors(&t, p, &fancy.last);
    subtract_vectors(&lt, &fancy.last, &fancy.second_last);
    if (!unit_or_panic(&t, "Null vector along path (tangent).")) return;
    if (vector_length(&lt) == 0 && params.PanicAllow) {
        print_labelled_vector("   last_loc ", &fancy.last);
        print_labelled_vector("   second_last_loc ", &fancy.second_last);
        print_labelled_vector("   tangent ", &t);
        print_labelled_vector("   last_tangent ", &lt);
    }
    if (!unit_or_panic(&lt, "Null vector along path (last_tangent).")) return;
    subtract_vectors(&u, &t, &lt);
    if (!unit_or_panic(&u, "Null vector along path (u).")) return;
    Vec3 b, bt;
    cross_product(&bt, &t, &u);
    b = bt;
    normalize_vector(&b, &bt);
    cross_product(&u, &b, &t);
    fancy.second_last = fancy.last;
    fancy.last = *p;
    int n = params.nsegments;
    for (int i = 0; i < n; i++) {
        Vec3 dir = {u.x * ring_cos[i] + b.x * ring_sin[i], u.y * ring_cos[i] + b.y * ring_sin[i],
                    u.z * ring_cos[i] + b.z * ring_sin[i]};
        ring_normals[i] = dir;
        normalize_vector(&ring_normals[i], &dir);
        ring_points[i] = {p->x + params.sradius * dir.x, p->y + params.sradius * dir.y, p->z + params.sradius * dir.z};
    }
    if (primed) emit_band(ring_points, ring_normals, 0);
    copy_ring_to_previous();
}

void frenet_draw_curved_cylinder(const Vec3* c, const Vec3* prev, const Vec3* next) {
    emit_corner_points(c, prev, next, frenet_draw_strip);
}

