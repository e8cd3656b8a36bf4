// Owns the Reidemeister simplification of signed Gauss code. The moves are read off the code
// alone: two passages that follow each other along a component share no crossing between them,
// so the arc joining them crosses nothing, and a kink, bigon or triangle made of such arcs is a
// region of the plane that only split parts of the diagram can lie in.
#include "invariants/diagram_moves.h"

#include "invariants/crossing_engine.h"
#include "invariants/crossings.h"
#include "model/knot_arrays.h"

namespace {

struct Place {
    int component = -1;
    int position = -1;
};

// Where each crossing's over and under passages are.
struct Places {
    std::vector<Place> over, under;
};

Places locate(const GaussDiagram& d) {
    Places p;
    p.over.assign(d.sign.size(), Place());
    p.under.assign(d.sign.size(), Place());
    for (int c = 0; c < static_cast<int>(d.components.size()); c++) {
        const std::vector<GaussPassage>& seq = d.components[c];
        for (int i = 0; i < static_cast<int>(seq.size()); i++)
            (seq[i].over ? p.over : p.under)[seq[i].crossing] = {c, i};
    }
    return p;
}

int next_position(const GaussDiagram& d, const Place& at) {
    return (at.position + 1) % static_cast<int>(d.components[at.component].size());
}

bool adjacent(const GaussDiagram& d, const Place& a, const Place& b) {
    if (a.component != b.component || a.component < 0 || d.components[a.component].size() < 2) return false;
    return next_position(d, a) == b.position || next_position(d, b) == a.position;
}

void remove_crossings(GaussDiagram* d, int a, int b) {
    for (std::vector<GaussPassage>& seq : d->components) {
        size_t kept = 0;
        for (const GaussPassage& g : seq)
            if (g.crossing != a && g.crossing != b) seq[kept++] = g;
        seq.resize(kept);
    }
    d->sign[a] = 0;
    if (b >= 0) d->sign[b] = 0;
}

// Reidemeister I: a crossing whose two passages follow each other.
bool find_kink(const GaussDiagram& d, int* crossing) {
    for (const std::vector<GaussPassage>& seq : d.components) {
        const int n = static_cast<int>(seq.size());
        if (n < 2) continue;
        for (int i = 0; i < n; i++)
            if (seq[i].crossing == seq[(i + 1) % n].crossing) {
                *crossing = seq[i].crossing;
                return true;
            }
    }
    return false;
}

// Reidemeister II: one strand over two crossings in a row, another under the same two in a row.
bool find_bigon(const GaussDiagram& d, const Places& places, int* a_out, int* b_out) {
    for (const std::vector<GaussPassage>& seq : d.components) {
        const int n = static_cast<int>(seq.size());
        if (n < 2) continue;
        for (int i = 0; i < n; i++) {
            const GaussPassage& x = seq[i];
            const GaussPassage& y = seq[(i + 1) % n];
            if (x.crossing == y.crossing || x.over != y.over || d.sign[x.crossing] != -d.sign[y.crossing]) continue;
            const std::vector<Place>& other = x.over ? places.under : places.over;
            if (adjacent(d, other[x.crossing], other[y.crossing])) {
                *a_out = x.crossing;
                *b_out = y.crossing;
                return true;
            }
        }
    }
    return false;
}

bool reduce_once(GaussDiagram* d) {
    int a = -1, b = -1;
    if (find_kink(*d, &a)) {
        remove_crossings(d, a, -1);
        return true;
    }
    if (find_bigon(*d, locate(*d), &a, &b)) {
        remove_crossings(d, a, b);
        return true;
    }
    return false;
}

bool reducible(const GaussDiagram& d) {
    int a, b;
    return find_kink(d, &a) || find_bigon(d, locate(d), &a, &b);
}

// Three arcs of a Reidemeister III triangle, each two consecutive positions of one component.
struct Triangle {
    Place arcs[3];  // the first position of each arc; the second follows it
};

// The first of two adjacent places in cyclic order.
Place arc_start(const GaussDiagram& d, const Place& a, const Place& b) { return next_position(d, a) == b.position ? a : b; }

// Triangles whose top strand passes over at both its corners: the strand under it at one corner
// passes under the third crossing (the bottom strand), the one under it at the other corner passes
// over the third crossing (the middle strand).
std::vector<Triangle> find_triangles(const GaussDiagram& d) {
    std::vector<Triangle> found;
    const Places places = locate(d);
    for (int c = 0; c < static_cast<int>(d.components.size()); c++) {
        const std::vector<GaussPassage>& seq = d.components[c];
        const int n = static_cast<int>(seq.size());
        if (n < 2) continue;
        for (int i = 0; i < n; i++) {
            const int j = (i + 1) % n;
            const int p = seq[i].crossing, q = seq[j].crossing;
            if (p == q || !seq[i].over || !seq[j].over) continue;
            for (int side = 0; side < 2; side++) {
                const int x = side ? q : p, y = side ? p : q;  // bottom strand through x, middle through y
                const Place ux = places.under[x], uy = places.under[y];
                const std::vector<GaussPassage>& bottom = d.components[ux.component];
                const int bn = static_cast<int>(bottom.size());
                if (bn < 2) continue;
                for (int step : {bn - 1, 1}) {
                    const Place near = {ux.component, (ux.position + step) % bn};
                    const GaussPassage& g = bottom[near.position];
                    if (g.over || g.crossing == p || g.crossing == q) continue;
                    const Place ro = places.over[g.crossing];
                    if (!adjacent(d, uy, ro)) continue;
                    Triangle t;
                    t.arcs[0] = {c, i};
                    t.arcs[1] = arc_start(d, ux, near);
                    t.arcs[2] = arc_start(d, uy, ro);
                    found.push_back(t);
                }
            }
        }
    }
    return found;
}

void slide(GaussDiagram* d, const Triangle& t) {
    for (const Place& a : t.arcs) {
        std::vector<GaussPassage>& seq = d->components[a.component];
        std::swap(seq[a.position], seq[next_position(*d, a)]);
    }
}

}  // namespace

GaussDiagram gauss_diagram_of_crossings() {
    GaussDiagram d;
    int crossings = 0;
    for (const CrossingRecord* x = crossing_list_head(); x; x = x->next)
        if (x->id + 1 > crossings) crossings = x->id + 1;
    d.sign.assign(static_cast<size_t>(crossings), 0);
    for (const CrossingRecord* x = crossing_list_head(); x; x = x->next) d.sign[x->id] = x->sign;
    d.components.resize(static_cast<size_t>(knot.component_count));
    for (int c = 0; c < knot.component_count; c++) {
        const ComponentRecord& r = knot.component_table[c];
        for (int b = r.first_bead; b <= r.last_bead; b++)
            for (const CrossingRecord* x = segment_crossings(b); x; x = next_on_segment(x, b))
                d.components[c].push_back({x->id, is_over_on(x, b)});
    }
    return d;
}

int gauss_crossing_count(const GaussDiagram& d) {
    int n = 0;
    for (int s : d.sign) n += s != 0;
    return n;
}

int simplify_gauss_diagram(GaussDiagram* d) {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (;;) {
        while (reduce_once(d)) {
        }
        const int n = gauss_crossing_count(*d);
        if (n == 0) return 0;
        // No kink and no bigon: walk through III moves, which keep the count, until one appears
        // or the walk has gone long enough to say there is none within reach.
        bool found = false;
        for (int step = 0; step < 8 * n + 64 && !found; step++) {
            std::vector<Triangle> triangles = find_triangles(*d);
            if (triangles.empty()) break;
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            slide(d, triangles[(state >> 33) % triangles.size()]);
            found = reducible(*d);
        }
        if (!found) return n;
    }
}

void compact_gauss_diagram(GaussDiagram* d) {
    std::vector<int> number(d->sign.size(), -1);
    std::vector<int> sign;
    for (std::vector<GaussPassage>& seq : d->components)
        for (GaussPassage& g : seq) {
            if (number[g.crossing] < 0) {
                number[g.crossing] = static_cast<int>(sign.size());
                sign.push_back(d->sign[g.crossing]);
            }
            g.crossing = number[g.crossing];
        }
    d->sign = sign;
}
