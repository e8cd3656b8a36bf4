// Draws a planar diagram with straight lines and lifts it into a 3-D polygon of the same diagram.
//
// Every edge is cut into level + 1 pieces and every face gets a vertex joined to its corners (a
// ring of vertices when a crossing appears twice on the face, and for the outer face), so the map
// becomes a triangulation without multiple edges: 3-connected, hence by Tutte's theorem the
// barycentric positions (each free vertex the mean of its neighbours, the outer cycle fixed on a
// circle) give a plane straight-line drawing. The linear system is the graph Laplacian, solved by
// conjugate gradients. At a crossing the two strands are replaced inside a small disc by chords
// between points on their four half-edges; the chords cross once and meet nothing else.
#include "programs/diagram/embedding.h"

#include <algorithm>
#include <cmath>

namespace diagram {

namespace {

constexpr int kMostDrawnLevel = 24;

struct Graph {
    std::vector<std::vector<int>> adjacent;
    int add_vertex() {
        adjacent.emplace_back();
        return static_cast<int>(adjacent.size()) - 1;
    }
    void join(int a, int b) {
        adjacent[static_cast<size_t>(a)].push_back(b);
        adjacent[static_cast<size_t>(b)].push_back(a);
    }
};

// Solves L x = b for the free vertices, L the Laplacian with the fixed vertices moved to the right
// side; Jacobi-preconditioned conjugate gradients, both coordinates at once.
bool solve_barycentric(const Graph& g, const std::vector<char>& fixed, std::vector<double>* px,
                       std::vector<double>* py) {
    const size_t n = g.adjacent.size();
    std::vector<double> bx(n, 0), by(n, 0);
    for (size_t v = 0; v < n; v++) {
        if (fixed[v]) continue;
        for (int u : g.adjacent[v])
            if (fixed[static_cast<size_t>(u)]) {
                bx[v] += (*px)[static_cast<size_t>(u)];
                by[v] += (*py)[static_cast<size_t>(u)];
            }
    }
    auto apply = [&](const std::vector<double>& x, std::vector<double>* out) {
        for (size_t v = 0; v < n; v++) {
            if (fixed[v]) {
                (*out)[v] = 0;
                continue;
            }
            double s = static_cast<double>(g.adjacent[v].size()) * x[v];
            for (int u : g.adjacent[v])
                if (!fixed[static_cast<size_t>(u)]) s -= x[static_cast<size_t>(u)];
            (*out)[v] = s;
        }
    };
    for (int axis = 0; axis < 2; axis++) {
        std::vector<double>& x = axis == 0 ? *px : *py;
        const std::vector<double>& b = axis == 0 ? bx : by;
        std::vector<double> r(n), z(n), p(n), q(n);
        for (size_t v = 0; v < n; v++)
            if (!fixed[v]) x[v] = 0;
        apply(x, &q);
        double bnorm = 0, rz = 0;
        for (size_t v = 0; v < n; v++) {
            r[v] = fixed[v] ? 0 : b[v] - q[v];
            z[v] = fixed[v] ? 0 : r[v] / static_cast<double>(g.adjacent[v].size());
            p[v] = z[v];
            rz += r[v] * z[v];
            bnorm += b[v] * b[v];
        }
        if (bnorm == 0) continue;
        const double target = 1e-28 * bnorm;
        double rr = bnorm;
        size_t iterations = 0;
        const size_t limit = 50 * n + 1000;
        while (rr > target) {
            if (++iterations > limit) return false;
            apply(p, &q);
            double pq = 0;
            for (size_t v = 0; v < n; v++) pq += p[v] * q[v];
            if (pq <= 0) return false;
            double alpha = rz / pq, rz_next = 0;
            rr = 0;
            for (size_t v = 0; v < n; v++) {
                if (fixed[v]) continue;
                x[v] += alpha * p[v];
                r[v] -= alpha * q[v];
                z[v] = r[v] / static_cast<double>(g.adjacent[v].size());
                rz_next += r[v] * z[v];
                rr += r[v] * r[v];
            }
            double beta = rz_next / rz;
            rz = rz_next;
            for (size_t v = 0; v < n; v++) p[v] = z[v] + beta * p[v];
        }
    }
    return true;
}

double distance_to_segment(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// The polyline with `extra` more points, each on one of its pieces, the longest pieces first cut
// into equal parts (so the points run evenly along the arc).
std::vector<Point3> with_points_added(const std::vector<Point3>& arc, int extra) {
    const size_t pieces = arc.size() - 1;
    std::vector<double> length(pieces);
    for (size_t k = 0; k < pieces; k++) length[k] = std::hypot(arc[k + 1].x - arc[k].x, arc[k + 1].y - arc[k].y);
    std::vector<int> cuts(pieces, 1);  // parts of each piece
    for (int added = 0; added < extra; added++) {
        size_t best = 0;
        for (size_t k = 1; k < pieces; k++)
            if (length[k] / cuts[k] > length[best] / cuts[best]) best = k;
        cuts[best]++;
    }
    std::vector<Point3> out;
    for (size_t k = 0; k < pieces; k++)
        for (int j = 0; j < cuts[k]; j++) {
            const double t = static_cast<double>(j) / cuts[k];
            out.push_back(Point3{arc[k].x + t * (arc[k + 1].x - arc[k].x), arc[k].y + t * (arc[k + 1].y - arc[k].y), 0});
        }
    out.push_back(arc.back());
    return out;
}

}  // namespace

bool embed_diagram(const PlanarDiagram& d, int level, Polygon* polygon, std::string* error) {
    const int n = static_cast<int>(d.crossings.size());
    level = std::max(level, 2);
    // A barycentric drawing crowds its vertices exponentially towards the middle of long paths:
    // past a few dozen points an edge, neighbours of a double differ in their last bits and the
    // drawing touches itself. Higher levels draw at this one and set the further points on the
    // straight pieces of each arc, which leaves the curve, its crossings and its heights as they are.
    const int requested = level;
    level = std::min(level, kMostDrawnLevel);
    Graph g;
    std::vector<int> vertex_of_crossing(static_cast<size_t>(n));
    for (int c = 0; c < n; c++) vertex_of_crossing[static_cast<size_t>(c)] = g.add_vertex();
    // inner[e]: the points inside edge e, from its tail to its head.
    std::vector<std::vector<int>> inner(d.edges.size());
    for (size_t e = 0; e < d.edges.size(); e++) {
        int prev = vertex_of_crossing[static_cast<size_t>(d.edges[e].tail)];
        for (int k = 0; k < level; k++) {
            int v = g.add_vertex();
            inner[e].push_back(v);
            g.join(prev, v);
            prev = v;
        }
        g.join(prev, vertex_of_crossing[static_cast<size_t>(d.edges[e].head)]);
    }
    // The boundary walk of every face in the subdivided map, and whether a crossing repeats on it.
    std::vector<std::vector<int>> boundary(d.faces.size());
    std::vector<char> repeats(d.faces.size(), 0);
    std::vector<int> piece_of_face(d.faces.size());
    std::vector<int> mark(static_cast<size_t>(n), -1);
    for (size_t f = 0; f < d.faces.size(); f++) {
        piece_of_face[f] = d.piece_of_crossing[static_cast<size_t>(d.faces[f][0] / 4)];
        for (int dart : d.faces[f]) {
            int c = dart / 4, slot = dart % 4;
            if (mark[static_cast<size_t>(c)] == static_cast<int>(f)) repeats[f] = 1;
            mark[static_cast<size_t>(c)] = static_cast<int>(f);
            boundary[f].push_back(vertex_of_crossing[static_cast<size_t>(c)]);
            int e = d.crossings[static_cast<size_t>(c)].edge[slot];
            const Edge& ed = d.edges[static_cast<size_t>(e)];
            const std::vector<int>& pts = inner[static_cast<size_t>(e)];
            bool from_tail = ed.tail == c && ed.tail_slot == slot;
            if (from_tail)
                boundary[f].insert(boundary[f].end(), pts.begin(), pts.end());
            else
                boundary[f].insert(boundary[f].end(), pts.rbegin(), pts.rend());
        }
    }
    // The outer face of each piece: its largest face without a repeated crossing, else its
    // largest face, drawn through a ring.
    std::vector<int> outer(static_cast<size_t>(d.piece_count), -1);
    for (int pass = 0; pass < 2; pass++)
        for (size_t f = 0; f < d.faces.size(); f++) {
            int p = piece_of_face[f];
            if (pass == 0 && repeats[f]) continue;
            if (pass == 1 && outer[static_cast<size_t>(p)] >= 0 && !repeats[static_cast<size_t>(outer[static_cast<size_t>(p)])])
                continue;
            int& best = outer[static_cast<size_t>(p)];
            if (best < 0 || boundary[f].size() > boundary[static_cast<size_t>(best)].size()) best = static_cast<int>(f);
        }
    std::vector<std::vector<int>> fixed_cycle(static_cast<size_t>(d.piece_count));
    for (size_t f = 0; f < d.faces.size(); f++) {
        const std::vector<int>& b = boundary[f];
        const size_t len = b.size();
        bool is_outer = outer[static_cast<size_t>(piece_of_face[f])] == static_cast<int>(f);
        if (is_outer && !repeats[f]) {
            fixed_cycle[static_cast<size_t>(piece_of_face[f])] = b;
            continue;
        }
        if (!repeats[f]) {
            int centre = g.add_vertex();
            for (int v : b) g.join(centre, v);
            continue;
        }
        std::vector<int> ring(len);
        for (size_t i = 0; i < len; i++) ring[i] = g.add_vertex();
        for (size_t i = 0; i < len; i++) {
            g.join(ring[i], b[i]);
            g.join(ring[i], b[(i + 1) % len]);
            g.join(ring[i], ring[(i + 1) % len]);
        }
        if (is_outer) {
            fixed_cycle[static_cast<size_t>(piece_of_face[f])] = ring;
        } else {
            int centre = g.add_vertex();
            for (int v : ring) g.join(centre, v);
        }
    }
    const size_t nv = g.adjacent.size();
    std::vector<double> x(nv, 0), y(nv, 0);
    std::vector<char> fixed(nv, 0);
    // The faces are traced with the face on the right, so the outer cycle runs counter-clockwise.
    for (const std::vector<int>& cycle : fixed_cycle) {
        const double len = static_cast<double>(cycle.size());
        for (size_t i = 0; i < cycle.size(); i++) {
            double a = 2 * M_PI * static_cast<double>(i) / len;
            x[static_cast<size_t>(cycle[i])] = std::cos(a);
            y[static_cast<size_t>(cycle[i])] = std::sin(a);
            fixed[static_cast<size_t>(cycle[i])] = 1;
        }
    }
    if (!solve_barycentric(g, fixed, &x, &y)) {
        *error = "the linear solve for the drawing did not converge";
        return false;
    }
    // Each piece sits in its own unit disc; the pieces stand side by side along x.
    std::vector<int> piece_of_vertex(nv, -1);
    for (int c = 0; c < n; c++) piece_of_vertex[static_cast<size_t>(vertex_of_crossing[static_cast<size_t>(c)])] = d.piece_of_crossing[static_cast<size_t>(c)];
    for (size_t e = 0; e < d.edges.size(); e++)
        for (int v : inner[e]) piece_of_vertex[static_cast<size_t>(v)] = d.piece_of_crossing[static_cast<size_t>(d.edges[e].tail)];
    for (size_t v = 0; v < nv; v++)
        if (piece_of_vertex[v] > 0) x[v] += 2.5 * piece_of_vertex[v];
    // The disc at each crossing: inside the star of its vertex in the triangulation, which holds no
    // other edge; the star's outline joins its neighbours in the order of their angles.
    std::vector<double> radius(static_cast<size_t>(n));
    for (int c = 0; c < n; c++) {
        int v = vertex_of_crossing[static_cast<size_t>(c)];
        const double cx = x[static_cast<size_t>(v)], cy = y[static_cast<size_t>(v)];
        std::vector<std::pair<double, int>> around;
        for (int u : g.adjacent[static_cast<size_t>(v)])
            around.emplace_back(std::atan2(y[static_cast<size_t>(u)] - cy, x[static_cast<size_t>(u)] - cx), u);
        std::sort(around.begin(), around.end());
        double r = 1e300;
        for (size_t i = 0; i < around.size(); i++) {
            int a = around[i].second, b = around[(i + 1) % around.size()].second;
            r = std::min(r, distance_to_segment(cx, cy, x[static_cast<size_t>(a)], y[static_cast<size_t>(a)],
                                                x[static_cast<size_t>(b)], y[static_cast<size_t>(b)]));
        }
        if (!(r > 0) || !std::isfinite(r)) {
            *error = "the drawing is degenerate at a crossing";
            return false;
        }
        radius[static_cast<size_t>(c)] = 0.45 * r;
    }
    // The point on the half-edge at `slot` of crossing c, at the disc's radius.
    auto cut_point = [&](int c, int slot) {
        int e = d.crossings[static_cast<size_t>(c)].edge[slot];
        const Edge& ed = d.edges[static_cast<size_t>(e)];
        bool at_tail = ed.tail == c && ed.tail_slot == slot;
        int near = at_tail ? inner[static_cast<size_t>(e)].front() : inner[static_cast<size_t>(e)].back();
        int v = vertex_of_crossing[static_cast<size_t>(c)];
        double dx = x[static_cast<size_t>(near)] - x[static_cast<size_t>(v)], dy = y[static_cast<size_t>(near)] - y[static_cast<size_t>(v)];
        double len = std::sqrt(dx * dx + dy * dy), r = radius[static_cast<size_t>(c)];
        return Point3{x[static_cast<size_t>(v)] + r * dx / len, y[static_cast<size_t>(v)] + r * dy / len, 0};
    };
    // Heights: +h where a strand passes over, -h under, linear in arc length between.
    double total = 0;
    size_t segments = 0;
    for (size_t e = 0; e < d.edges.size(); e++)
        for (size_t k = 0; k + 1 < inner[e].size(); k++) {
            int a = inner[e][k], b = inner[e][k + 1];
            total += std::hypot(x[static_cast<size_t>(a)] - x[static_cast<size_t>(b)], y[static_cast<size_t>(a)] - y[static_cast<size_t>(b)]);
            segments++;
        }
    const double h = 0.5 * total / static_cast<double>(std::max<size_t>(segments, 1));
    polygon->components.clear();
    for (const std::vector<int>& comp : d.components) {
        std::vector<Point3> pts;
        for (int e : comp) {
            const Edge& ed = d.edges[static_cast<size_t>(e)];
            std::vector<Point3> arc;
            arc.push_back(cut_point(ed.tail, ed.tail_slot));
            for (int v : inner[static_cast<size_t>(e)]) arc.push_back(Point3{x[static_cast<size_t>(v)], y[static_cast<size_t>(v)], 0});
            arc.push_back(cut_point(ed.head, ed.head_slot));
            if (requested > level) arc = with_points_added(arc, requested - level);
            double z0 = ed.tail_slot == 2 ? -h : h, z1 = ed.head_slot == 0 ? -h : h;
            std::vector<double> along(arc.size(), 0);
            for (size_t k = 1; k < arc.size(); k++)
                along[k] = along[k - 1] + std::hypot(arc[k].x - arc[k - 1].x, arc[k].y - arc[k - 1].y);
            for (size_t k = 0; k < arc.size(); k++) {
                double t = along.back() > 0 ? along[k] / along.back() : 0;
                arc[k].z = z0 + (z1 - z0) * t;
            }
            pts.insert(pts.end(), arc.begin(), arc.end());
        }
        polygon->components.push_back(pts);
    }
    return true;
}

}  // namespace diagram
