// Lattice test knots and an independent knot-type oracle: engines built from point lists, a lattice
// trefoil made from a torus-knot curve, and the knot determinant |det| of a diagram's colouring matrix.
#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "lattice/bfacf_moves.h"
#include "lattice/clk_engine.h"

namespace lattice_test {

using Chain = std::vector<IVec3>;

// An engine from chains of knot points, built as the loader builds (each chain closed by an edge
// from its last point to its first). Probabilities from clk_z, quietly.
inline ClkEngine* build_engine(const std::vector<Chain>& chains, int centre_at_origin = 1) {
    ClkEngine* e = clk_new_engine();
    IVec3 lo = chains[0][0], hi = chains[0][0];
    for (const Chain& ch : chains) {
        ClkComponent* c = clk_new_component(e);
        for (size_t k = 1; k < ch.size(); k++) clk_append_edge(e, c, ch[k - 1], ch[k]);
        clk_append_edge(e, c, ch.back(), ch.front());
        for (const IVec3& p : ch) {
            lo = IVec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = IVec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    clk_init_engine_pool(e, centre_at_origin, 108000, lo, hi);
    clk_probabilities_quiet = 1;
    clk_set_move_probabilities(e, 1, 1, 0);
    clk_probabilities_quiet = 0;
    return e;
}

inline Chain unit_square() { return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}; }

// The lattice points of a component in ring order from its first edge (edge starts).
inline Chain component_points(const ClkComponent* c) {
    Chain out;
    const ClkEdge* e = c->first;
    for (int i = 0; i < c->edge_count; i++, e = e->next) out.push_back(e->start);
    return out;
}

// A closed lattice walk through the rounded points of a (2,3) torus-knot curve: axis steps between
// consecutive rounded samples, then loop erasure (the erased loops come from rounding and are a few
// sites wide, far below the curve's strand separation).
inline Chain lattice_trefoil(double scale) {
    Chain walk;
    auto push = [&](IVec3 p) {
        if (!walk.empty()) {
            IVec3 q = walk.back();
            while (q.x != p.x) { q.x += p.x > q.x ? 1 : -1; walk.push_back(q); }
            while (q.y != p.y) { q.y += p.y > q.y ? 1 : -1; walk.push_back(q); }
            while (q.z != p.z) { q.z += p.z > q.z ? 1 : -1; walk.push_back(q); }
        } else {
            walk.push_back(p);
        }
    };
    const int samples = 2000;
    for (int k = 0; k <= samples; k++) {
        double t = 2 * M_PI * k / samples;
        double r = 2 + std::cos(3 * t);
        push(IVec3{int(std::lround(scale * r * std::cos(2 * t))), int(std::lround(scale * r * std::sin(2 * t))),
                   int(std::lround(scale * std::sin(3 * t)))});
    }
    walk.pop_back();  // the last sample repeats the first
    Chain out;
    std::map<std::tuple<int, int, int>, size_t> at;
    for (const IVec3& p : walk) {
        auto key = std::make_tuple(p.x, p.y, p.z);
        auto it = at.find(key);
        if (it != at.end()) {
            for (size_t k = it->second + 1; k < out.size(); k++) at.erase(std::make_tuple(out[k].x, out[k].y, out[k].z));
            out.resize(it->second + 1);
        } else {
            at[key] = out.size();
            out.push_back(p);
        }
    }
    return out;
}

// |det| of the knot's colouring matrix (any first minor) for the diagram seen along a generic
// direction: 1 for the unknot, 3 for the trefoil, 5 for the figure-eight.
inline long knot_determinant(const Chain& pts) {
    const int n = static_cast<int>(pts.size());
    // A fixed generic rotation: no vertex of the integer lattice projects onto another segment.
    const double a = 0.4123, b = 0.7331;
    auto rot = [&](const IVec3& p, double* x, double* y, double* h) {
        double x1 = p.x * std::cos(a) - p.y * std::sin(a), y1 = p.x * std::sin(a) + p.y * std::cos(a);
        double y2 = y1 * std::cos(b) - p.z * std::sin(b), z2 = y1 * std::sin(b) + p.z * std::cos(b);
        *x = x1;
        *y = y2;
        *h = z2;
    };
    std::vector<double> X(n), Y(n), H(n);
    for (int i = 0; i < n; i++) rot(pts[i], &X[i], &Y[i], &H[i]);
    struct Crossing { int over_seg; double over_t; int under_seg; double under_t; };
    std::vector<Crossing> xs;
    for (int i = 0; i < n; i++) {
        for (int j = i + 2; j < n; j++) {
            if (i == 0 && j == n - 1) continue;
            int i2 = (i + 1) % n, j2 = (j + 1) % n;
            double dx1 = X[i2] - X[i], dy1 = Y[i2] - Y[i], dx2 = X[j2] - X[j], dy2 = Y[j2] - Y[j];
            double den = dx1 * dy2 - dy1 * dx2;
            if (std::fabs(den) < 1e-12) continue;
            double s = ((X[j] - X[i]) * dy2 - (Y[j] - Y[i]) * dx2) / den;
            double t = ((X[j] - X[i]) * dy1 - (Y[j] - Y[i]) * dx1) / den;
            if (s <= 0 || s >= 1 || t <= 0 || t >= 1) continue;
            double hi = H[i] + s * (H[i2] - H[i]), hj = H[j] + t * (H[j2] - H[j]);
            if (hi > hj) xs.push_back({i, s, j, t});
            else xs.push_back({j, t, i, s});
        }
    }
    const int m = static_cast<int>(xs.size());
    if (m == 0) return 1;
    // Arcs run from one undercrossing to the next along the knot; position = segment + t.
    std::vector<double> under_pos;
    for (const Crossing& c : xs) under_pos.push_back(c.under_seg + c.under_t);
    std::vector<double> sorted = under_pos;
    std::sort(sorted.begin(), sorted.end());
    // Arc k runs from sorted[k - 1] to sorted[k] (arc 0 across the start).
    auto arc_at = [&](double pos) {
        int k = static_cast<int>(std::upper_bound(sorted.begin(), sorted.end(), pos) - sorted.begin());
        return k % m;
    };
    std::vector<std::vector<long double>> M(m, std::vector<long double>(m, 0));
    for (int c = 0; c < m; c++) {
        int k = static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), under_pos[c]) - sorted.begin());
        int in = k, out = (k + 1) % m;
        M[c][arc_at(xs[c].over_seg + xs[c].over_t)] += 2;
        M[c][in] -= 1;
        M[c][out] -= 1;
    }
    // Determinant of the minor without the last row and column, partial pivoting.
    int d = m - 1;
    long double det = 1;
    for (int col = 0; col < d; col++) {
        int piv = col;
        for (int r = col + 1; r < d; r++)
            if (std::fabs(static_cast<double>(M[r][col])) > std::fabs(static_cast<double>(M[piv][col]))) piv = r;
        if (std::fabs(static_cast<double>(M[piv][col])) < 1e-12) return 0;
        if (piv != col) { std::swap(M[piv], M[col]); det = -det; }
        det *= M[col][col];
        for (int r = col + 1; r < d; r++) {
            long double f = M[r][col] / M[col][col];
            for (int k = col; k < d; k++) M[r][k] -= f * M[col][k];
        }
    }
    return std::labs(std::lround(static_cast<double>(det)));
}

}  // namespace lattice_test
