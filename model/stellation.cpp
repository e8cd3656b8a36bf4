// Owns the stellation of the object form's filaments; it edits objects only, never the arrays.
#include "model/stellation.h"

#include <cmath>
#include <vector>

#include "model/knot.h"

static std::vector<Vec3> filament_points(const Filament& f) {
    std::vector<Vec3> p;
    for (const Edge& e : f.edges) p.push_back(e.a.point);
    if (!f.closed && !f.edges.empty()) p.push_back(f.edges.back().b.point);
    return p;
}

// Lines a0 + s (a1 - a0) and b0 + t (b1 - b0) in the x-y plane: with d = da x db (2-D cross
// product), s = ((b0 - a0) x db) / d. They meet when |d| >= 1e-7.
static bool meet_in_plane(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, Vec3* out) {
    const double dax = a1.x - a0.x, day = a1.y - a0.y, dbx = b1.x - b0.x, dby = b1.y - b0.y;
    const double det = dax * dby - day * dbx;
    if (!(std::fabs(det) >= 1e-7)) return false;
    const double s = ((b0.x - a0.x) * dby - (b0.y - a0.y) * dbx) / det;
    *out = Vec3{a0.x + s * dax, a0.y + s * day, 0.0};
    return true;
}

// Replaces every edge whose previous and next edges lie on lines that meet in the x-y plane
// (determinant at least 1e-7 in size) by two edges through the meeting point (z = 0 there).
// True when the filament changed.
static bool stellate_filament(Filament& f) {
    const std::vector<Vec3> p = filament_points(f);
    const int n = static_cast<int>(p.size());
    const int edges = f.numEdges();
    if (edges < 1) return false;
    std::vector<Vec3> out;
    bool changed = false;
    // Edge i joins p[i] and p[(i + 1) % n]; its neighbours are edges i - 1 and i + 1.
    for (int i = 0; i < edges; i++) {
        out.push_back(p[i]);
        const bool has_prev = f.closed || i > 0, has_next = f.closed || i + 1 < edges;
        if (!has_prev || !has_next) continue;
        const int a0 = (i - 1 + n) % n, a1 = i, b0 = (i + 1) % n, b1 = (i + 2) % n;
        Vec3 m;
        if (meet_in_plane(p[a0], p[a1], p[b0], p[b1], &m)) {
            out.push_back(m);
            changed = true;
        }
    }
    if (!changed) return false;
    if (!f.closed) out.push_back(p[n - 1]);
    Filament star(out, f.closed ? 1 : 0);
    star.name = f.name;
    star.hidden = f.hidden;
    star.tag = f.tag;
    star.flags = f.flags;
    for (int k = 0; k < 3; k++) star.colour[k] = f.colour[k];
    f = star;
    return true;
}

bool stellate_knot(Knot& knot) {
    bool any = false;
    for (Filament& f : knot.filaments)
        if (stellate_filament(f)) any = true;
    return any;
}
