// The minimum-distance energy and the current-energy slot.
#include "dynamics/energy.h"

#include <cmath>

#include "model/knot_arrays.h"

// Distance between segments p0-p1 and q0-q1 (clamped closest points of the two lines).
static double segment_distance(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
    Vec3 d1, d2, r;
    subtract_vectors(&d1, &p1, &p0);
    subtract_vectors(&d2, &q1, &q0);
    subtract_vectors(&r, &p0, &q0);
    double a = dot_product(&d1, &d1), e = dot_product(&d2, &d2), f = dot_product(&d2, &r);
    double s = 0, t = 0;
    if (a <= 1e-300 && e <= 1e-300) {
        s = t = 0;
    } else if (a <= 1e-300) {
        t = std::fmin(1, std::fmax(0, f / e));
    } else {
        double c = dot_product(&d1, &r);
        if (e <= 1e-300) {
            s = std::fmin(1, std::fmax(0, -c / a));
        } else {
            double b = dot_product(&d1, &d2), denom = a * e - b * b;
            s = denom > 0 ? std::fmin(1, std::fmax(0, (b * f - c * e) / denom)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::fmin(1, std::fmax(0, -c / a));
            } else if (t > 1) {
                t = 1;
                s = std::fmin(1, std::fmax(0, (b - c) / a));
            }
        }
    }
    Vec3 cp = {p0.x + s * d1.x, p0.y + s * d1.y, p0.z + s * d1.z};
    Vec3 cq = {q0.x + t * d2.x, q0.y + t * d2.y, q0.z + t * d2.z};
    return vector_distance(&cp, &cq);
}

double md_energy() {
    const Vec3* p = knot.bead_positions;
    double energy = 0;
    // Pairs of non-adjacent segments, each once: within a component of at least four beads and
    // between components.
    for (int ci = 0; ci < knot.component_count; ci++) {
        const ComponentRecord& a = knot.component_table[ci];
        int ea = a.closed ? a.last_bead : a.last_bead - 1;
        for (int i = a.first_bead; i <= ea; i++) {
            int ni = knot.next_bead[i];
            for (int cj = ci; cj < knot.component_count; cj++) {
                const ComponentRecord& b = knot.component_table[cj];
                if (cj == ci && a.last_bead - a.first_bead < 3) continue;
                int eb = b.closed ? b.last_bead : b.last_bead - 1;
                for (int j = cj == ci ? i + 1 : b.first_bead; j <= eb; j++) {
                    int nj = knot.next_bead[j];
                    if (cj == ci && (j == ni || nj == i)) continue;
                    double d = segment_distance(p[i], p[ni], p[j], p[nj]);
                    if (d > 0) energy += vector_distance(&p[i], &p[ni]) * vector_distance(&p[j], &p[nj]) / (d * d);
                }
            }
        }
    }
    return energy;
}

double (*current_energy_function)() = md_energy;

double energy_function() { return current_energy_function ? current_energy_function() : md_energy(); }
