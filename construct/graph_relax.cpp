// Graph mode's relaxation: a force-directed layout of the graph's beads, run in place of the knot's
// relaxation step while HVA is set. Reads the graph structures, writes positions and forces only.
#include <cmath>

#include "construct/graph.h"
#include "construct/graph_model.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "core/view_requests.h"
#include "dynamics/forces.h"
#include "model/knot_arrays.h"

// Matrix representation: every pair (i, j), i < j, is either an edge, pulled together by the
// linear spring d (r^2 kspring), or not, pushed apart by the electric repulsion kelec d / r2^epow.
// The packed triangle is walked in its own order, so pair k is entry k and no index is computed.
static void matrix_pair_forces_by_calls(int n) {
    const uint16_t* pair = graph.pair_table.data();
    Vec3* force = knot.bead_forces;
    size_t k = 0;
    for (int i = 0; i + 1 < n; i++) {
        Vec3 fi = force[i];
        for (int j = i + 1; j < n; j++, k++) {
            Vec3 v;
            if (pair[k]) linear_spring_force(i, j, v);
            else electric_pair_force(i, j, v);
            fi.x += v.x, fi.y += v.y, fi.z += v.z;
            Vec3& fj = force[j];
            fj.x -= v.x, fj.y -= v.y, fj.z -= v.z;
        }
        force[i] = fi;
    }
}

// The same sums with the two force laws written out for a whole-number epow K: the products are
// those of linear_spring_force and electric_pair_force (integer_power_of<K> multiplies as
// integer_power does), so the result is the same to the bit, without two calls per pair.
template <int K>
static void matrix_pair_forces_inline(int n) {
    const uint16_t* pair = graph.pair_table.data();
    const Vec3* pos = knot.bead_positions;
    Vec3* force = knot.bead_forces;
    const double ks = kspring, ke = kelec;
    size_t k = 0;
    for (int i = 0; i + 1 < n; i++) {
        const Vec3 p = pos[i];
        Vec3 fi = force[i];
        for (int j = i + 1; j < n; j++, k++) {
            const Vec3& q = pos[j];
            double vx, vy, vz;
            if (pair[k]) {
                double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
                double r2 = dx * dx + dy * dy + dz * dz;
                double s = r2 < kSpringThreshold ? 0.0 : r2 * ks;
                vx = r2 < kSpringThreshold ? 0.0 : dx * s;
                vy = r2 < kSpringThreshold ? 0.0 : dy * s;
                vz = r2 < kSpringThreshold ? 0.0 : dz * s;
            } else {
                double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
                double r2 = dx * dx + dy * dy + dz * dz;
                if (r2 < kMinimumSquaredDistance) r2 = kMinimumSquaredDistance;
                double s = ke * (1.0 / integer_power_of<K>(r2));
                vx = dx * s, vy = dy * s, vz = dz * s;
            }
            fi.x += vx, fi.y += vy, fi.z += vz;
            Vec3& fj = force[j];
            fj.x -= vx, fj.y -= vy, fj.z -= vz;
        }
        force[i] = fi;
    }
}

static void matrix_pair_forces(int n) {
    int whole = 0;
    if (epow_form(&whole) == kEpowWhole) {
        switch (whole) {
            case 1: return matrix_pair_forces_inline<1>(n);
            case 2: return matrix_pair_forces_inline<2>(n);
            case 3: return matrix_pair_forces_inline<3>(n);
            case 4: return matrix_pair_forces_inline<4>(n);
            default: break;
        }
    }
    matrix_pair_forces_by_calls(n);
}

// List representation: power-law springs along the edges only (weighted by spstr for classes
// other than 0), no repulsion. Each edge is taken once, from its lower bead.
static void list_spring_forces(int n) {
    Vec3* force = knot.bead_forces;
    const int records = static_cast<int>(graph.lists.size());
    for (int i = 0; i < n && i < records; i++) {
        const uint16_t* e = graph.lists[static_cast<size_t>(i)].entry;
        for (int s = 0; s < kListSlots && e[s] != kListEnd; s++) {
            int j = list_neighbour(e[s]);
            if (j <= i || j >= n) continue;
            Vec3 v;
            power_spring_force(i, j, v);
            if (list_edge_class(e[s]) != 0) v.x *= params.spstr, v.y *= params.spstr, v.z *= params.spstr;
            force[i].x += v.x, force[i].y += v.y, force[i].z += v.z;
            force[j].x -= v.x, force[j].y -= v.y, force[j].z -= v.z;
        }
    }
}

// One iteration: F_i = cent-potential p_i (+ zforce along z) + the pair forces; every bead moves by
// F dt, a step longer than max-dr cut to max-dr; beads above the flattening limit stay at z = 0.
static void graph_iteration() {
    motion_written();
    const int n = knot.bead_count;
    Vec3* pos = knot.bead_positions;
    Vec3* force = knot.bead_forces;
    const double c = params.cent_potential;
    for (int i = 0; i < n; i++) force[i] = Vec3{c * pos[i].x, c * pos[i].y, c * pos[i].z};
    if (params.zforce > 0) {
        print_text("z ");
        for (int i = 0; i < n; i++) force[i].z += params.zforce;
    }
    if (graph.representation == kAdjacencyMatrix) {
        if (fit_pair_table(n)) matrix_pair_forces(n);
    } else {
        list_spring_forces(n);
    }
    const double max_dr = params.max_dr;
    for (int i = 0; i < n; i++) {
        Vec3 step{force[i].x * dt, force[i].y * dt, force[i].z * dt};
        double len = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
        if (len > max_dr) {
            double f = max_dr / len;
            step.x *= f, step.y *= f, step.z *= f;
        }
        pos[i].x += step.x, pos[i].y += step.y, pos[i].z += step.z;
        if (i > graph.flattening_limit) pos[i].z = 0;
    }
    if (params.dstep < 1 || params.iteration % params.dstep == 0) request_window_redisplay(0);
    params.iteration += 1;
}

void relax_graph(unsigned iterations) {
    graph.colouring = false;
    compute_force_coefficients();
    for (unsigned k = 0; k < iterations && keep_running; k++) graph_iteration();
}
