// The ring mesher of one component (the mesh letter x of the knot draw, and exporters that install
// their own callbacks). Rings live in the shared ring buffers (mesh/ring_tables); nothing is
// allocated per point.
#include "mesh/tube_mesh_rings.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "mesh/cross_sections.h"
#include <cstring>
#include "mesh/ring_tables.h"
#include "mesh/tube_settings.h"

TubeMeshStats tube_mesh_stats;

namespace {

TubeCapCallback first_ring_callback = nullptr;
TubeMeshMarks marks;

struct MesherState {
    std::vector<Vec3> section;  // copied once per component; only x and y are read
    std::vector<int> triangles;
    // 1 / |0.1 (x, y)| of each section point: a and b are orthonormal, so this unit-normalises the
    // ring normals without a square root per point (0 for a point at the origin).
    std::vector<double> inverse_length;
    int n = 0;
    double R = 0, theta = 0, twist = 0, phase = 0, phase_step = 0;
    int ncur = 0, component = -1;
    Vec3 prev{0, 0, 0}, first{0, 0, 0}, second{0, 0, 0}, w_prev{0, 0, 0};
    bool first_point = true, first_ring = true, save_first_ring = true;
    int call_count = 0;
    int last_ncur = -1, last_n = -1;
} st;

void emit_vertex(const Vec3& v) {
    if (tube_callbacks.vertex) tube_callbacks.vertex(&v.x);
}
void emit_normal(const Vec3& v) {
    if (tube_callbacks.normal) tube_callbacks.normal(&v.x);
}
void emit_end() {
    if (tube_callbacks.end) tube_callbacks.end();
}

void swap_rings() {
    std::swap(ring_points, ring_prev_points);
    std::swap(ring_normals, ring_prev_normals);
}

void copy_ring(Vec3* to, const Vec3* from) {
    for (int i = 0; i < st.n; i++) to[i] = from[i];
}

}  // namespace

void drawTubeSetFirstRingCallback(TubeCapCallback cap) { first_ring_callback = cap; }

void set_tube_mesh_marks(const TubeMeshMarks& m) { marks = m; }

// Frame transport: the first ring takes u = unit(perpendicular(t)), w = u x t; later rings
// project the previous w, u = unit(t x w_prev), w = unit(u x t). t points back along the line.
// The twist grows with the length along the line (0.0005 rad per unit length and unit twist).
static void tube_add_point(const Vec3& p) {
    if (params.verbose > 2 && marks.point) marks.point(p, ++tube_mesh_stats.points);
    else tube_mesh_stats.points++;
    st.call_count++;
    if (st.first_point) {
        st.first_point = false;
        st.prev = p;
        st.first = p;
        st.second = p;  // until a ring is built, so a component without one closes onto itself
        st.first_ring = st.save_first_ring = true;
        st.theta = 0;
        tube_mesh_stats.min_step = 1e9;
        tube_mesh_stats.max_step = -1e9;
        return;
    }
    Vec3 t;
    subtract_vectors(&t, &st.prev, &p);
    double L = vector_length(&t);
    if (L == 0) {
        if (params.Debug) print_format("mag diff is zero!  call is %d\n", st.call_count);
        return;
    }
    mult_vector(&t, &t, 1.0 / L);
    if (params.Debug > 3) {
        if (L < tube_mesh_stats.min_step) tube_mesh_stats.min_step = L;
        if (L > tube_mesh_stats.max_step) tube_mesh_stats.max_step = L;
    }
    Vec3 u, w, raw;
    if (st.first_ring) {
        perpendicular_vector(&raw, &t);
        unit_vector(&u, &raw);
        cross_product(&w, &u, &t);
        st.second = p;
    } else {
        cross_product(&raw, &t, &st.w_prev);
        unit_vector(&u, &raw);
        cross_product(&raw, &u, &t);
        unit_vector(&w, &raw);
    }
    double c = std::cos(st.theta), s = std::sin(st.theta);
    Vec3 a{c * u.x - s * w.x, c * u.y - s * w.y, c * u.z - s * w.z};
    Vec3 b{s * u.x + c * w.x, s * u.y + c * w.y, s * u.z + c * w.z};
    double r = st.R;
    if (params.vcn != 0) {
        r = st.R * (1 + params.vcA * std::cos(params.vcphi + params.vcn * st.phase));
        std::printf("%d: %f %d %f  %f  %f\n", tube_mesh_stats.rings, st.phase, params.vcn, st.phase_step, r,
                    params.vcn * st.phase);
        std::fflush(stdout);
    }
    // A section point at distance 10 from its origin lies on the radius.
    int made = 0;
    for (int i = 0; i < st.n; i++, made++) {
        const Vec3& q = st.section[static_cast<size_t>(i)];
        Vec3 v{0.1 * (q.x * a.x + q.y * b.x), 0.1 * (q.x * a.y + q.y * b.y), 0.1 * (q.x * a.z + q.y * b.z)};
        double inv = st.inverse_length[static_cast<size_t>(i)];
        ring_normals[i] = Vec3{inv * v.x, inv * v.y, inv * v.z};
        ring_points[i] = Vec3{p.x + r * v.x, p.y + r * v.y, p.z + r * v.z};
    }
    if (made != st.n) print_format("BAD: %d %d !!!", made, st.n);
    tube_mesh_stats.rings++;
    st.theta += L * st.twist * 0.0005;
    if (st.first_ring) {
        st.first_ring = false;
    } else {
        for (int i = 0; i < st.n; i++) {
            int j = (i + 1) % st.n;
            if (tube_callbacks.begin_quads) tube_callbacks.begin_quads();
            if (tube_callbacks.normal) {  // one flat normal per face
                Vec3 e1, e2, nn, fn;
                subtract_vectors(&e1, &ring_points[i], &ring_points[j]);
                subtract_vectors(&e2, &ring_prev_points[j], &ring_points[j]);
                cross_product(&nn, &e1, &e2);
                unit_vector(&fn, &nn);
                tube_callbacks.normal(&fn.x);
            }
            emit_vertex(ring_prev_points[i]);
            emit_vertex(ring_prev_points[j]);
            emit_vertex(ring_points[j]);
            emit_vertex(ring_points[i]);
            emit_end();
        }
    }
    if (st.save_first_ring) {
        copy_ring(ring_work_points, ring_points);
        st.save_first_ring = false;
    }
    swap_rings();
    if (params.verbose > 2 && marks.triad) {
        Vec3 uw;
        cross_product(&uw, &u, &w);
        marks.triad(p, u, w, uw);
    }
    st.prev = p;
    st.w_prev = w;
    st.phase += st.phase_step;
}

// The end sections: s + 1 points over the half segment at the end, then a flat cap from the
// saved ring. The start cap's order is reversed so that both caps face away from the tube.
static void drawEndCap(int which, const int* triangles, int count) {
    const ComponentRecord& c = knot.component_table[st.component];
    int s = st.ncur <= 3 ? 2 : st.ncur / 2;
    Vec3 direction;
    if (which == 1) {
        const Vec3& pl = knot.bead_positions[knot.prev_bead[c.last_bead]];
        const Vec3& last = knot.bead_positions[c.last_bead];
        Vec3 M{(pl.x + last.x) / 2, (pl.y + last.y) / 2, (pl.z + last.z) / 2};
        Vec3 d{(last.x - M.x) / s, (last.y - M.y) / s, (last.z - M.z) / s};
        direction = d;
        for (int k = 0; k <= s; k++) tube_add_point(k == s ? last : Vec3{M.x + k * d.x, M.y + k * d.y, M.z + k * d.z});
        // The newest ring is now the previous one (the rings were swapped after it was built).
        copy_ring(ring_cap_points, ring_prev_points);
        if (params.Debug > 3) print_format("End Endcap %f\n", ring_cap_points[0].z);
    } else {
        const Vec3& f = knot.bead_positions[c.first_bead];
        const Vec3& fn = knot.bead_positions[knot.next_bead[c.first_bead]];
        Vec3 M{(fn.x + f.x) / 2, (fn.y + f.y) / 2, (fn.z + f.z) / 2};
        Vec3 d{(M.x - f.x) / s, (M.y - f.y) / s, (M.z - f.z) / s};
        direction = Vec3{-d.x, -d.y, -d.z};
        for (int k = -1; k < s; k++) {
            tube_add_point(Vec3{f.x + k * d.x, f.y + k * d.y, f.z + k * d.z});
            if (k == 0) {
                copy_ring(ring_cap_points, ring_work_points);
                if (params.Debug > 3) print_format("Begin Endcap %f\n", ring_cap_points[0].z);
            }
        }
    }
    if (st.n <= 2) return;
    Vec3 normal;
    unit_vector(&normal, &direction);
    emit_normal(normal);
    if (first_ring_callback) {
        if (which == 0) first_ring_callback(count ? triangles : nullptr, count, ring_cap_points, st.n);
        return;
    }
    if (count == 0) {
        if (tube_callbacks.begin_polygon) tube_callbacks.begin_polygon();
        for (int i = 0; i < st.n; i++) emit_vertex(ring_cap_points[which == 1 ? i : st.n - 1 - i]);
        emit_end();
    } else if (tube_callbacks.begin_triangles) {
        tube_callbacks.begin_triangles();
        for (int i = 0; i < count; i++) emit_vertex(ring_cap_points[triangles[which == 1 ? i : count - 1 - i]]);
        emit_end();
    }
}

void drawTube(int component) {
    if (component < 0 || component >= knot.component_count) return;
    const ComponentRecord& c = knot.component_table[component];
    if (c.attributes & kComponentHidden) return;
    if (params.Debug > 3) print_text("\ndraw\n");
    if (!ring_points) set_max_par_nseg(tube_limits.around);  // the first tube of a run allocates the rings
    st.component = component;
    st.R = c.cylinder_radius != 0 ? c.cylinder_radius : params.sradius;
    std::string name(c.cross_section, strnlen(c.cross_section, sizeof c.cross_section));
    st.triangles.clear();
    if (name.empty() || !xsectGet(name, &st.section, &st.triangles)) {
        int k = c.nseg >= 2 ? c.nseg : params.nsegments;
        st.section.resize(static_cast<size_t>(k > 0 ? k : 0));
        for (int i = 0; i < k; i++)
            st.section[static_cast<size_t>(i)] = Vec3{10 * std::cos(2 * M_PI * i / k), 10 * std::sin(2 * M_PI * i / k), 0};
    }
    st.n = static_cast<int>(st.section.size());
    // The ring buffers hold max_nseg + 1 points: a larger section is cut to that many (its cap
    // triangles then only when they all still name points of the ring).
    int max_n = tube_limits.around;
    if (st.n > max_n) {
        report_format("!cross-section of component %d has %d points, only %d used", component, st.n, max_n);
        st.n = max_n;
        for (int v : st.triangles)
            if (v >= max_n) {
                st.triangles.clear();
                break;
            }
    }
    if (st.n < 1) return;
    st.inverse_length.resize(static_cast<size_t>(st.n));
    for (int i = 0; i < st.n; i++) {
        const Vec3& q = st.section[static_cast<size_t>(i)];
        double l = 0.1 * std::sqrt(q.x * q.x + q.y * q.y);
        st.inverse_length[static_cast<size_t>(i)] = l > 0 ? 1 / l : 0;
    }
    st.twist = c.twist;
    st.ncur = c.ncur < 1 ? params.ncurve : c.ncur;
    if (st.ncur < 1) st.ncur = 1;
    if (st.ncur % 2) st.ncur++;
    if (tube_callbacks.component_start) tube_callbacks.component_start(component, st.n, st.ncur, st.twist);
    int count = static_cast<int>(st.triangles.size()) / 3 * 3;
    if (params.Debug > 5 && (st.ncur != st.last_ncur || st.n != st.last_n)) {
        print_format("end cap triangle count is %d\n", count);
        print_format("ncur = %d, nseg = %d\n", st.ncur, st.n);
    }
    st.last_ncur = st.ncur;
    st.last_n = st.n;
    st.first_point = true;
    st.call_count = 0;
    tube_mesh_stats = TubeMeshStats();
    tube_mesh_stats.ncur = st.ncur;
    tube_mesh_stats.n = st.n;
    const int* tri = count ? st.triangles.data() : nullptr;
    int first = c.first_bead, last = c.last_bead;
    if (!c.closed) {
        drawEndCap(0, tri, count);
        first = knot.next_bead[c.first_bead];
        last = knot.prev_bead[c.last_bead];
    }
    st.phase_step = 2 * M_PI / (params.ncurve * static_cast<double>(c.last_bead - c.first_bead) + params.ncurve);
    st.phase = 0;
    double bz = params.bezcpp;
    if (c.closed || last >= first) {
        for (int j = first;; j = knot.next_bead[j]) {
            const Vec3& pp = knot.bead_positions[knot.prev_bead[j]];
            const Vec3& pj = knot.bead_positions[j];
            const Vec3& pn = knot.bead_positions[knot.next_bead[j]];
            Vec3 A{(pp.x + pj.x) / 2, (pp.y + pj.y) / 2, (pp.z + pj.z) / 2};
            Vec3 B{(pj.x + pn.x) / 2, (pj.y + pn.y) / 2, (pj.z + pn.z) / 2};
            Vec3 C1{bz * pj.x + (1 - bz) * A.x, bz * pj.y + (1 - bz) * A.y, bz * pj.z + (1 - bz) * A.z};
            Vec3 C2{bz * pj.x + (1 - bz) * B.x, bz * pj.y + (1 - bz) * B.y, bz * pj.z + (1 - bz) * B.z};
            double t = 0;
            for (int i = 0; i < st.ncur; i++, t += 1.0 / st.ncur) {
                double s = 1 - t;
                double k0 = s * s * s, k1 = 3 * t * s * s, k2 = 3 * t * t * s, k3 = t * t * t;
                tube_add_point(Vec3{k0 * A.x + k1 * C1.x + k2 * C2.x + k3 * B.x, k0 * A.y + k1 * C1.y + k2 * C2.y + k3 * B.y,
                                    k0 * A.z + k1 * C1.z + k2 * C2.z + k3 * B.z});
            }
            if (j == last) break;
        }
    }
    if (!c.closed) {
        drawEndCap(1, tri, count);
    } else {
        Vec3 a = st.first, b = st.second;
        tube_add_point(a);
        tube_add_point(b);
    }
    if (params.Debug > 3)
        print_format("Y magDiff in (%f, %f) for ncur = %d, nseg = %d\nend of draw %d\n", tube_mesh_stats.min_step,
                     tube_mesh_stats.max_step, st.ncur, st.n, tube_mesh_stats.points);
}
