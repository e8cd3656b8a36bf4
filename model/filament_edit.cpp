// Edge editing of one Filament: marks and cuts, removing, rotating and raising edges, merging
// nearly collinear runs, resampling, subdividing and splitting at corners. Never touches the arrays.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/command.h"
#include "core/geometry.h"
#include "core/output.h"
#include "core/parameters.h"
#include "model/filament.h"

// Degrees per radian, as the angle tests of this module write it.
static const double kDegreesPerRadian = 57.29577951308232;

// ---- Marks and cuts ----

int Filament::markEdges(const EdgePredicate& choose, int m) {
    int marked = 0;
    for (Edge& e : edges) {
        if (choose(e)) {
            e.mark = m;
            marked++;
        }
    }
    return marked;
}

// A run of |count| edges from start (taken mod n into 0..n-1); it wraps past either end only on
// a closed chain and stops there on an open one.
void Filament::markRun(int start, int count, int m) {
    int n = numEdges();
    if (n == 0 || count == 0) return;
    long long want = count < 0 ? -static_cast<long long>(count) : count;
    if (want > n) return;
    int i = start % n;
    if (i < 0) i += n;
    int step = count > 0 ? 1 : -1;
    for (long long k = 0; k < want; k++) {
        edges[i].mark = m;
        i += step;
        if (i == n || i < 0) {
            if (!closed) break;
            i = (i == n) ? 0 : n - 1;
        }
    }
}

FragmentList Filament::cutAtMarks(int m, int& count) {
    FragmentList fragments;
    count = 0;
    for (const Edge& e : edges)
        if (e.mark == m) count++;
    if (count == 0) return fragments;

    Filament current;
    for (const Edge& e : edges) {
        if (e.mark == 0) {
            current.edges.push_back(e);
        } else if (!current.edges.empty()) {
            fragments.push_back(std::move(current));
            current = Filament();
        }
    }
    if (!current.edges.empty()) fragments.push_back(std::move(current));

    // On a closed chain the first and last fragments meet at the closing point: one fragment.
    if (closed && fragments.size() >= 2 && fragments.front().edges.front().a.id == fragments.back().edges.back().b.id) {
        Filament& first = fragments.front();
        Filament& last = fragments.back();
        if (params.verbose >= 2) print_format("splicing filaments %s and %s\n", first.name.c_str(), last.name.c_str());
        first.edges.insert(first.edges.begin(), last.edges.begin(), last.edges.end());
        fragments.pop_back();
    }

    for (Filament& f : fragments) {
        f.rebuildElements();
        int code = f.sanityCheck();
        if (code != 0) print_format("filament %s sanity %d\n", f.name.c_str(), code);
    }
    return fragments;
}

// ---- Removing and reordering ----

int Filament::removeEndEdge(int atEnd) {
    if (closed || edges.empty()) return 0;
    if (edges.size() == 1) {
        edges.clear();
        vertices.clear();
        return 1;
    }
    if (atEnd) edges.pop_back();
    else edges.erase(edges.begin());
    return 1;
}

int Filament::removeEdge(int i) {
    if (i < 0 || i >= numEdges()) return 0;
    edges.erase(edges.begin() + i);
    return 1;
}

// r = k mod n taken into 0..n-1 for every k (a plain remainder would go negative for k far
// below zero and then rotate nothing).
void Filament::rotate(int k) {
    int n = numEdges();
    if (!closed || n == 0) return;
    int r = static_cast<int>(((static_cast<long long>(k) % n) + n) % n);
    if (r == 0) return;
    std::rotate(edges.begin(), edges.end() - r, edges.end());
}

void Filament::raiseEnds(double dz) {
    if (closed || edges.size() < 2) return;
    edges.front().a.point.z += dz;
    edges.back().b.point.z += dz;
}

int Filament::removeShortEdges(double minimum) {
    EdgeList kept;
    kept.reserve(edges.size());
    for (const Edge& e : edges)
        if (e.length() > minimum) kept.push_back(e);
    if (kept.size() == edges.size()) return 0;
    edges.swap(kept);
    rebuildElements();
    return 1;
}

// ---- Reshaping ----

// Each run of edges is compared with its own first edge (not edge by edge), so a slowly turning
// chain still breaks once it has turned by more than the threshold in all. A run always takes its
// first edge: a zero-length edge (whose direction makes 90 degrees with everything) or a negative
// threshold would otherwise end the run before it began, and the walk would never move on.
int Filament::mergeEdgesByAngle(double degrees) {
    print_format("merging edges with angle less than %f\n", degrees);
    EdgeList merged;
    size_t i = 0;
    while (i < edges.size()) {
        const Edge& s = edges[i];
        Edge e;
        e.a = s.a;
        Vec3 run{0, 0, 0}, d0{0, 0, 0};
        unit_vector(&d0, subtract_vectors(&run, &s.b.point, &s.a.point));
        while (i < edges.size()) {
            const Edge& t = edges[i];
            Vec3 step{0, 0, 0}, d{0, 0, 0};
            unit_vector(&d, subtract_vectors(&step, &t.b.point, &t.a.point));
            if (&t != &s && std::acos(dot_product(&d0, &d)) * kDegreesPerRadian > degrees) break;
            e.b = t.b;
            i++;
        }
        merged.push_back(e);
    }
    size_t m = merged.size();
    if (m < 3 && (closed || m != 2)) {
        report_message("!too much merging went on!");
        return 0;
    }
    if (m < edges.size()) {
        print_format("merged from %lu to %lu edges\n", static_cast<unsigned long>(edges.size()),
                     static_cast<unsigned long>(m));
        edges.swap(merged);
        rebuildElements();
        return 1;
    }
    print_text("nothing merged\n");
    return 0;
}

// n + 1 points L/n apart along the chain: point i at the distance i L / n from the start, the last
// the chain's end (a closed chain's start, which then stands as a vertex of its own). Each point
// is placed by its own distance, not by steps added up, so the steps stay even at any count.
void Filament::resample(double length) {
    if (!(length > 0)) return;
    double total = this->length();
    double wanted = total / length + 0.5;
    if (wanted > kMostResampledEdges) {
        report_message("!too many edges!");
        return;
    }
    int n = static_cast<int>(wanted);
    if (n < 1) {
        report_message("!too few edges!");
        return;
    }
    const double step = total / n;
    std::vector<Vec3> points;
    points.reserve(n + 1);
    size_t k = 0;
    double before = 0;  // the chain's length before edge k
    double edge = edges[0].length();
    for (int i = 0; i < n; i++) {
        const double s = i * step;
        while (k + 1 < edges.size() && s >= before + edge) {
            before += edge;
            edge = edges[++k].length();
        }
        Vec3 p;
        point_toward(&p, &edges[k].a.point, &edges[k].b.point, s - before < edge ? s - before : edge);
        points.push_back(p);
    }
    points.push_back(edges.back().b.point);
    edges = edges_from_points(points);
    rebuildElements();
}

// The n parts of e appended to out: e's own end vertices kept, new ones between them.
static void append_split_edge(EdgeList& out, const Edge& e, int n) {
    Vertex from = e.a;
    for (int i = 1; i <= n; i++) {
        if (i == n) {
            out.emplace_back(from, e.b);
            break;
        }
        Vec3 p;
        interpolate_vectors(&p, &e.a.point, &e.b.point, static_cast<double>(i) / n);
        Vertex to(p);
        out.emplace_back(from, to);
        from = to;
    }
}

void Filament::subdivideEdges(int n) {
    if (n < 2) return;
    EdgeList finer;
    finer.reserve(edges.size() * static_cast<size_t>(n));
    for (const Edge& e : edges) append_split_edge(finer, e, n);
    edges.swap(finer);
    rebuildElements();
}

EdgeList split_edge(const Edge& e, int n) {
    EdgeList parts;
    if (n < 1) return parts;
    parts.reserve(n);
    append_split_edge(parts, e, n);
    return parts;
}

EdgeList edges_from_points(const std::vector<Vec3>& points) {
    EdgeList out;
    if (points.size() < 2) return out;
    VertexList made;
    made.reserve(points.size());
    for (const Vec3& p : points) made.emplace_back(p);
    out.reserve(points.size() - 1);
    for (size_t i = 0; i + 1 < made.size(); i++) out.emplace_back(made[i], made[i + 1]);
    return out;
}

// Each edge of a closed polygon whose neighbours' lines meet (in the xy plane) is split at the
// meeting point, which is where the corner would be if the edge were cut off.
int Filament::splitEdgesAtCorners() {
    if (!closed) return 0;
    if (params.verbose >= 3) printEdges("before");
    EdgeList out;
    out.reserve(edges.size() * 2);
    bool split = false;
    for (EdgeIterator it = edges.begin(); it != edges.end(); ++it) {
        Edge p = edgeBefore(it);
        Edge q = edgeAfter(it);
        Vec3 corner;
        if (intersect_lines_2d(&corner, &q.a.point, &q.b.point, &p.a.point, &p.b.point)) {
            Vertex v(corner);
            Edge first(it->a, v);
            Edge second(v, it->b);
            if (params.verbose >= 3) print_format("Edge %u split into %u and %u\n", it->id, first.id, second.id);
            out.push_back(first);
            out.push_back(second);
            split = true;
        } else {
            if (params.verbose >= 3) print_format("Edge %u not split\n", it->id);
            out.push_back(*it);
        }
    }
    if (split) edges.swap(out);
    if (params.verbose >= 3) printEdges("after");
    return split ? 1 : 0;
}

void Filament::setUpObstacles() {
    static const char* const lines[] = {"scenery init", "scenery on", "scenery dscale 0.05"};
    for (const char* line : lines) {
        char copy[64];
        std::strcpy(copy, line);
        run_command_line(copy);
    }
}
