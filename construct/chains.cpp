// Owns the ring and chain constructors and the once-per-run half-twist warning.
#include "construct/chains.h"

#include <cmath>

#include "core/meta.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/auto_colour.h"
#include "model/construction_buffer.h"
#include "model/knot_arrays.h"

static bool halftwist_warning_printed = false;

// u perpendicular to the axis n, v = u x n, both of length r: bead k = c + cos t_k u + sin t_k v.
static void construct_ring(const Vec3& centre, const Vec3& axis, int M, double radius) {
    if (M < 1) return;
    Vec3 u, v;
    perpendicular_vector(&u, &axis);
    cross_product(&v, &u, &axis);
    normalize_vector(&u, &u);
    normalize_vector(&v, &v);
    mult_vector(&u, &u, radius);
    mult_vector(&v, &v, radius);
    const int s = knot.bead_count;
    double t = 0;
    for (int k = 0; k < M; k++) {
        Vec3& p = knot.bead_positions[s + k];
        p = Vec3{centre.x + std::cos(t) * u.x + std::sin(t) * v.x, centre.y + std::cos(t) * u.y + std::sin(t) * v.y,
                 centre.z + std::cos(t) * u.z + std::sin(t) * v.z};
        knot.prev_bead[s + k] = s + k - 1;
        knot.next_bead[s + k] = s + k + 1;
        if (k >= 1 && distance_squared(&p, &knot.bead_positions[s + k - 1]) == 0)
            report_message("zero length cylinder in `construct_ring'!!!");
        t += 2 * M_PI / M;
    }
    ComponentRecord& rec = knot.component_table[knot.component_count];
    rec.first_bead = s;
    rec.last_bead = s + M - 1;
    rec.closed = 1;
    rec.name[0] = '\0';
    knot.prev_bead[s] = s + M - 1;
    knot.next_bead[s + M - 1] = s;
    knot.bead_count += M;
    knot.component_count += 1;
}

// Ring i has its centre R (cos phi_i, sin phi_i, 0) and its axis cos theta_i w + sin theta_i z,
// phi stepping by 2 pi / N and theta by T pi / N + pi / 2, so neighbours stand at right angles and
// T half-twists accumulate around the necklace. An odd N needs an extra half twist to close up.
// Ring radius = d-chain times the distance 2 R sin(pi / N) between neighbouring centres.
void construct_chain(int N, int M, int mode, double halftwists, double tilt) {
    if (mode == 0) {
        N = 12;
        M = 9;
    } else if (mode == 1) {
        if (N <= 3) {
            report_formatted_int("!can't make a chain with %d components", N);
            return;
        }
        M = 9;
    } else {
        if (N < 4) {
            report_formatted_int("!can't make a chain with %d components", N);
            return;
        }
        if (M <= 3) {
            report_formatted_int("!can't make chains with %d beads in each ring", M);
            return;
        }
    }
    double theta = M_PI / 2 + (mode > 3 ? tilt * M_PI / 180 : 0.0);
    double T = halftwists;
    if (T != round_to_int(T) && !halftwist_warning_printed) {
        print_text("non-integral number of half-twists may cause weirdness!\n");
        halftwist_warning_printed = true;
    }
    if (N % 2) T += 0.5;
    const long long beads = static_cast<long long>(N) * M;
    if (beads > 0x7fffffff) {
        report_format("!too many beads (%lld) to make construction", beads);
        return;
    }
    if (!begin_construction(static_cast<int>(beads), N)) return;
    const double dtheta = T * M_PI / N + M_PI / 2, dphi = 2 * M_PI / N;
    const double R = params.D_chain, rho = R * (2 * params.d_chain) * std::sin(dphi / 2);
    double phi = 0;
    for (int i = 0; i < N; i++) {
        const Vec3 w{std::cos(phi), std::sin(phi), 0};
        const Vec3 centre{R * w.x, R * w.y, 0};
        const Vec3 axis{std::cos(theta) * w.x, std::cos(theta) * w.y, std::sin(theta)};
        construct_ring(centre, axis, M, rho);
        phi += dphi;
        theta += dtheta;
    }
    if (params.auto_colour) auto_colour_components();
    knot_changed();
    meta_clear();
}
