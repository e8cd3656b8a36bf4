// The tween pair's flat point arrays and the one-pass frame between them.
#include "io/tween.h"

#include "model/knot_arrays.h"

namespace {

// The points in the order copyToGlobalKnot writes them: each edge's start, then an open chain's end.
void take_points(const Knot& k, std::vector<Vec3>& out) {
    out.clear();
    for (const Filament& f : k.filaments) {
        if (f.edges.empty()) continue;
        for (const Edge& e : f.edges) out.push_back(e.a.point);
        if (!f.closed) out.push_back(f.edges.back().b.point);
    }
}

}  // namespace

bool TweenPair::begin(Knot& movie_knot, const Knot& a, const Knot& b) {
    if (!movie_knot.compareConfiguration(a, b, 0.0)) return false;
    if (!movie_knot.copyToGlobalKnot()) return false;
    take_points(a, from);
    take_points(b, to);
    components = knot.component_count;
    return true;
}

void TweenPair::write_current(Knot& movie_knot, const Knot& a, const Knot& b, double p) {
    const int n = static_cast<int>(from.size());
    if (knot.bead_count != n || knot.component_count != components) {
        if (movie_knot.compareConfiguration(a, b, p)) movie_knot.copyToGlobalKnot();
        return;
    }
    const double q = 1.0 - p;
    Vec3* beads = knot.bead_positions;
    for (int i = 0; i < n; i++) {
        beads[i].x = q * from[i].x + p * to[i].x;
        beads[i].y = q * from[i].y + p * to[i].y;
        beads[i].z = q * from[i].z + p * to[i].z;
    }
}
