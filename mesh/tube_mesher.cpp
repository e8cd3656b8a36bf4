// The tube mesher: the renderer's ring builder run with a component's own tube resolution, its
// rings emitted as quads through the mesher's callbacks. It owns no drawing state of the screen.
#include "mesh/tube_mesher.h"

#include <cmath>
#include <vector>

#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "mesh/tube_frames.h"

TubeCallbacks tube_callbacks = {};
static TubeCapCallback cap_callback = nullptr;
static TubeBandCallback band_callback = nullptr;
static void (*window_done)() = nullptr;
static bool (*window_go_on)() = nullptr;

void set_tube_callbacks(const TubeCallbacks& callbacks) { tube_callbacks = callbacks; }
void set_tube_cap_callback(TubeCapCallback callback) { cap_callback = callback; }
void set_tube_band_callback(TubeBandCallback callback) { band_callback = callback; }
void set_tube_window_done(void (*done)()) { window_done = done; }
void set_tube_window_overlap(bool (*go_on)()) { window_go_on = go_on; }

namespace {

std::vector<double> mesh_cos, mesh_sin;
std::vector<Vec3> closing_points, closing_normals;
TubeRings mesh_rings;

void corner(const Vec3& p, const Vec3& n) {
    if (tube_callbacks.normal) tube_callbacks.normal(&n.x);
    if (tube_callbacks.vertex) tube_callbacks.vertex(&p.x);
}

// Quads between ring a and ring b, corners a j, a j+1, b j+1, b j.
void emit_band(const Vec3* a, const Vec3* an, const Vec3* b, const Vec3* bn, int n) {
    if (band_callback) {
        band_callback(a, b, n);
        return;
    }
    for (int j = 0; j < n; j++) {
        int k = (j + 1) % n;
        if (tube_callbacks.begin_quads) tube_callbacks.begin_quads();
        corner(a[j], an[j]);
        corner(a[k], an[k]);
        corner(b[k], bn[k]);
        corner(b[j], bn[j]);
        if (tube_callbacks.end) tube_callbacks.end();
    }
}

// A flat cap over a ring, facing along or against the ring order.
void emit_cap(const Vec3* ring, int n, const Vec3& direction, bool reverse) {
    if (!tube_callbacks.begin_polygon) return;
    Vec3 normal = direction;
    normalize_vector(&normal, &direction);
    if (reverse) mult_vector(&normal, &normal, -1.0);
    tube_callbacks.begin_polygon();
    for (int j = 0; j < n; j++) corner(ring[reverse ? n - 1 - j : j], normal);
    if (tube_callbacks.end) tube_callbacks.end();
}

bool ask_go_on(void*) { return !window_go_on || window_go_on(); }

// The rings a window holds when the mesher works a window at a time.
constexpr int kWindowRings = 16384;

// A component meshed a window of rings at a time: what comes before its first band is emitted
// with the first window, and its first ring kept for the seam.
struct WindowedMesh {
    const ComponentRecord* c;
    int component, nseg, ncur;
    double twist;
    bool started = false;
    std::vector<Vec3> first_points, first_normals;

    void start(const TubeRings* r) {
        started = true;
        first_points.assign(r->points, r->points + nseg);
        if (!band_callback) first_normals.assign(r->normals, r->normals + nseg);
        if (tube_callbacks.component_start) tube_callbacks.component_start(component, nseg, ncur, twist);
        if (cap_callback) cap_callback(nullptr, 0, r->points, nseg);
        if (!c->closed && r->start_cap_ring >= 0)
            emit_cap(tube_ring_point(r, r->start_cap_ring, 0), nseg, r->start_cap_direction, true);
    }
    static void bands(const TubeRings* r, int from, int to, void* context) {
        WindowedMesh& w = *static_cast<WindowedMesh*>(context);
        if (!w.started) w.start(r);
        const int n = w.nseg;
        for (int k = from; k < to; k++)
            emit_band(tube_ring_point(r, k - 1, 0), &r->normals[static_cast<size_t>(k - 1) * n], tube_ring_point(r, k, 0),
                      &r->normals[static_cast<size_t>(k) * n], n);
        window_done();
    }
};

// The closing band of a closed tube: face j joins last-ring point j to first-ring point j - seam,
// the first ring's own points in that order, so the seam shares exact coordinates with the first
// ring.
void emit_closing_band(const Vec3* last, const Vec3* last_normals, const Vec3* first, const Vec3* first_normals,
                       int seam, int nseg) {
    closing_points.resize(static_cast<size_t>(nseg));
    closing_normals.resize(static_cast<size_t>(nseg));
    for (int j = 0; j < nseg; j++) {
        int from = closing_band_point(j, seam, nseg);
        closing_points[static_cast<size_t>(j)] = first[from];
        // A band writer takes no normals (the windows then make none).
        if (!band_callback) closing_normals[static_cast<size_t>(j)] = first_normals[from];
    }
    emit_band(last, last_normals, closing_points.data(), closing_normals.data(), nseg);
}

}  // namespace

bool tube_mesh_settings(int component, TubeMeshSettings* out) {
    if (component < 0 || component >= knot.component_count) return false;
    const ComponentRecord& c = knot.component_table[component];
    if (c.attributes & kComponentHidden) return false;
    const int beads = c.last_bead - c.first_bead + 1;
    if (beads < 2) return false;
    int nseg = c.nseg >= 3 ? c.nseg : params.nsegments;
    if (nseg < 3) nseg = 3;
    int ncur = c.ncur >= 1 ? c.ncur : params.ncurve;
    if (ncur < 1) ncur = 1;
    if (ncur % 2) ncur++;
    const double twist = params.itw ? c.twist : params.twist;

    mesh_cos.resize(static_cast<size_t>(nseg) + 1);
    mesh_sin.resize(static_cast<size_t>(nseg) + 1);
    for (int i = 0; i <= nseg; i++) {
        double a = 2 * M_PI * i / nseg;
        mesh_cos[static_cast<size_t>(i)] = std::cos(a);
        mesh_sin[static_cast<size_t>(i)] = std::sin(a);
    }
    mesh_cos[static_cast<size_t>(nseg)] = 1;
    mesh_sin[static_cast<size_t>(nseg)] = 0;
    TubeSettings& s = out->settings;
    tube_settings_from_parameters(&s, mesh_cos.data(), mesh_sin.data());
    s.nseg = nseg;
    s.ncurve = ncur;
    s.twist = twist;
    out->start = c.closed ? c.first_bead : knot.next_bead[c.first_bead];
    out->end = c.closed ? c.last_bead : knot.prev_bead[c.last_bead];
    out->hvc = 2 * M_PI / (static_cast<double>(ncur) * beads);
    return true;
}

void mesh_component(int component) {
    TubeMeshSettings m;
    if (!tube_mesh_settings(component, &m)) return;
    const ComponentRecord& c = knot.component_table[component];
    const TubeSettings& s = m.settings;
    const int nseg = s.nseg, ncur = s.ncurve, start = m.start, end = m.end;
    const double twist = s.twist, hvc = m.hvc;
    if (window_done) {
        WindowedMesh w{&c, component, nseg, ncur, twist, false, {}, {}};
        stream_tube_rings(component, start, end, c.closed != 0, &s, hvc, &mesh_rings,
                          TubeRingWindow{kWindowRings, WindowedMesh::bands, &w, window_go_on != nullptr, ask_go_on,
                                         band_callback == nullptr});
        const TubeRings* r = &mesh_rings;
        if (r->ring_count < 1) return;
        if (!w.started) w.start(r);
        if (r->has_closing) {
            int last = r->ring_count - 1;
            emit_closing_band(tube_ring_point(r, last, 0), &r->normals[static_cast<size_t>(last) * nseg],
                              w.first_points.data(), w.first_normals.data(), r->seam, nseg);
            window_done();
        }
        if (!c.closed && r->end_cap_ring >= 0)
            emit_cap(tube_ring_point(r, r->end_cap_ring, 0), nseg, r->end_cap_direction, false);
        return;
    }
    build_tube_rings(component, start, end, c.closed != 0, &s, hvc, &mesh_rings);
    const TubeRings* r = &mesh_rings;
    if (r->ring_count < 1) return;

    if (tube_callbacks.component_start) tube_callbacks.component_start(component, nseg, ncur, twist);
    if (cap_callback) cap_callback(nullptr, 0, r->points, nseg);
    if (!c.closed && r->start_cap_ring >= 0)
        emit_cap(tube_ring_point(r, r->start_cap_ring, 0), nseg, r->start_cap_direction, true);
    for (int k = 1; k < r->ring_count; k++)
        emit_band(tube_ring_point(r, k - 1, 0), &r->normals[static_cast<size_t>(k - 1) * nseg],
                  tube_ring_point(r, k, 0), &r->normals[static_cast<size_t>(k) * nseg], nseg);
    if (r->has_closing) {
        int last = r->ring_count - 1;
        emit_closing_band(tube_ring_point(r, last, 0), &r->normals[static_cast<size_t>(last) * nseg], r->points,
                          r->normals, r->seam, nseg);
    }
    if (!c.closed && r->end_cap_ring >= 0)
        emit_cap(tube_ring_point(r, r->end_cap_ring, 0), nseg, r->end_cap_direction, false);
}
