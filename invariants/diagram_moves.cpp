// Owns the Reidemeister simplification of signed Gauss code. The moves are read off the code
// alone: two passages that follow each other along a component share no crossing between them,
// so the arc joining them crosses nothing, and a kink, bigon or triangle made of such arcs is a
// region of the plane that only split parts of the diagram can lie in.
#include "invariants/diagram_moves.h"

#include <cstdio>
#include <cstdlib>

#include "core/interrupt_check.h"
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

// The first of two adjacent places in cyclic order.
Place arc_start(const GaussDiagram& d, const Place& a, const Place& b) { return next_position(d, a) == b.position ? a : b; }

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

// The diagram as a map on the sphere. Passage g (numbered along the components in order) has two
// half-edges: out(g) = 2g leaves along the arc to the next passage, in(g) = 2g + 1 arrives along
// the arc from the one before. Around a crossing whose over strand leaves at angle a, the under
// strand leaves at a + 90 degrees when the sign is +1 (the right-hand rule) and at a - 90 when it
// is -1, so counterclockwise the half-edges are out(o), out(u), in(o), in(u) for +1 and out(o),
// in(u), in(o), out(u) for -1. Faces are the orbits of "cross the arc, then turn to the next
// half-edge counterclockwise"; the code comes from a diagram in the plane exactly when every
// connected part has V - E + F = 2 (E = 2V).
struct DiagramMap {
    std::vector<int> first;         // first passage of each component
    std::vector<int> component_of;  // by passage
    std::vector<int> crossing_of;   // by passage
    std::vector<int> face_of;       // by half-edge
    std::vector<int> face_size;     // by face
    bool planar = true;
};

int passage_next(const GaussDiagram& d, const DiagramMap& m, int g) {
    const int c = m.component_of[g];
    const int n = static_cast<int>(d.components[c].size());
    return m.first[c] + (g - m.first[c] + 1) % n;
}

int passage_prev(const GaussDiagram& d, const DiagramMap& m, int g) {
    const int c = m.component_of[g];
    const int n = static_cast<int>(d.components[c].size());
    return m.first[c] + (g - m.first[c] + n - 1) % n;
}

DiagramMap diagram_map(const GaussDiagram& d) {
    DiagramMap m;
    std::vector<int> over_at(d.sign.size(), -1), under_at(d.sign.size(), -1);
    for (int c = 0; c < static_cast<int>(d.components.size()); c++) {
        m.first.push_back(static_cast<int>(m.component_of.size()));
        for (const GaussPassage& p : d.components[c]) {
            if (p.crossing < 0 || p.crossing >= static_cast<int>(d.sign.size()) || !d.sign[p.crossing] ||
                (p.over ? over_at : under_at)[p.crossing] >= 0) {
                m.planar = false;
                return m;
            }
            (p.over ? over_at : under_at)[p.crossing] = static_cast<int>(m.component_of.size());
            m.component_of.push_back(c);
            m.crossing_of.push_back(p.crossing);
        }
    }
    const int passages = static_cast<int>(m.component_of.size());
    // Counterclockwise successor of each half-edge at its crossing.
    std::vector<int> turn(static_cast<size_t>(2 * passages), -1);
    std::vector<int> part(d.sign.size());
    for (size_t x = 0; x < d.sign.size(); x++) part[x] = static_cast<int>(x);
    auto root = [&part](int x) {
        while (part[x] != x) x = part[x] = part[part[x]];
        return x;
    };
    for (int x = 0; x < static_cast<int>(d.sign.size()); x++) {
        if (!d.sign[x]) continue;
        const int o = over_at[x], u = under_at[x];
        if (o < 0 || u < 0) {
            m.planar = false;
            return m;
        }
        const int ring[4] = {2 * o, d.sign[x] > 0 ? 2 * u : 2 * u + 1, 2 * o + 1, d.sign[x] > 0 ? 2 * u + 1 : 2 * u};
        for (int k = 0; k < 4; k++) turn[ring[k]] = ring[(k + 1) % 4];
    }
    for (int g = 0; g < passages; g++) {
        const int a = root(m.crossing_of[g]), b = root(m.crossing_of[passage_next(d, m, g)]);
        if (a != b) part[a] = b;
    }
    m.face_of.assign(static_cast<size_t>(2 * passages), -1);
    std::vector<int> euler(d.sign.size(), 0);  // V - E + F of each connected part, at its root
    for (int x = 0; x < static_cast<int>(d.sign.size()); x++)
        if (d.sign[x]) euler[root(x)] -= 1;  // one crossing, two arcs
    for (int h = 0; h < 2 * passages; h++) {
        if (m.face_of[h] >= 0) continue;
        const int face = static_cast<int>(m.face_size.size());
        m.face_size.push_back(0);
        for (int e = h; m.face_of[e] < 0;) {
            m.face_of[e] = face;
            m.face_size[face]++;
            // The other end of this half-edge's arc, then the next half-edge counterclockwise.
            const int g = e / 2;
            e = turn[e % 2 == 0 ? 2 * passage_next(d, m, g) + 1 : 2 * passage_prev(d, m, g)];
        }
        euler[root(m.crossing_of[h / 2])] += 1;
    }
    for (int x = 0; x < static_cast<int>(d.sign.size()); x++)
        if (d.sign[x] && root(x) == x && euler[x] != 2) m.planar = false;
    return m;
}

int passage_number(const DiagramMap& m, const Place& p) { return m.first[p.component] + p.position; }

// True when the arcs that start at the given places are the whole boundary of one face, each arc
// once: the region a move sweeps through is then a disc that only split parts can lie in.
bool arcs_bound_a_face(const GaussDiagram& d, const DiagramMap& m, const Place* arcs, int count) {
    std::vector<int> own;
    for (int k = 0; k < count; k++) {
        const int g = passage_number(m, arcs[k]);
        own.push_back(2 * g);
        own.push_back(2 * passage_next(d, m, g) + 1);
    }
    for (int side = 0; side < 2; side++) {
        const int face = m.face_of[own[side]];
        if (m.face_size[face] != count) continue;
        bool each_once = true;
        for (int k = 0; k < count; k++) each_once &= (m.face_of[own[2 * k]] == face) != (m.face_of[own[2 * k + 1]] == face);
        if (each_once) return true;
    }
    return false;
}

// Reidemeister II: one strand over two crossings in a row, another under the same two in a row,
// the two arcs bounding a face.
bool find_bigon(const GaussDiagram& d, const Places& places, int* a_out, int* b_out) {
    const DiagramMap map = diagram_map(d);
    for (int c = 0; c < static_cast<int>(d.components.size()); c++) {
        const std::vector<GaussPassage>& seq = d.components[c];
        const int n = static_cast<int>(seq.size());
        if (n < 2) continue;
        for (int i = 0; i < n; i++) {
            const GaussPassage& x = seq[i];
            const GaussPassage& y = seq[(i + 1) % n];
            if (x.crossing == y.crossing || x.over != y.over || d.sign[x.crossing] != -d.sign[y.crossing]) continue;
            const std::vector<Place>& other = x.over ? places.under : places.over;
            const Place ox = other[x.crossing], oy = other[y.crossing];
            if (!adjacent(d, ox, oy)) continue;
            const Place arcs[2] = {{c, i}, arc_start(d, ox, oy)};
            if (!arcs_bound_a_face(d, map, arcs, 2)) continue;
            *a_out = x.crossing;
            *b_out = y.crossing;
            return true;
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

// Triangles whose top strand passes over at both its corners: the strand under it at one corner
// passes under the third crossing (the bottom strand), the one under it at the other corner passes
// over the third crossing (the middle strand).
std::vector<Triangle> find_triangles(const GaussDiagram& d) {
    std::vector<Triangle> found;
    const Places places = locate(d);
    const DiagramMap map = diagram_map(d);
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
                    if (arcs_bound_a_face(d, map, t.arcs, 3)) found.push_back(t);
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

bool gauss_diagram_is_planar(const GaussDiagram& d) { return diagram_map(d).planar; }

namespace {

// Builds with the tests check every move: a move that left the plane would change the knot.
#ifdef QX_CHECK_DIAGRAM_MOVES
void check_move(const GaussDiagram& d, const char* move) {
    if (gauss_diagram_is_planar(d)) return;
    std::fprintf(stderr, "diagram moves: a %s move left a code that no diagram in the plane has\n", move);
    std::abort();
}
#else
void check_move(const GaussDiagram&, const char*) {}
#endif

}  // namespace

int simplify_gauss_diagram(GaussDiagram* d, bool* interrupted) {
    if (interrupted) *interrupted = false;
    // A code that is no diagram (a degenerate projection) has no faces to read moves off: it is
    // left as it is, for the polynomial program to refuse.
    if (!gauss_diagram_is_planar(*d)) return gauss_crossing_count(*d);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (;;) {
        while (reduce_once(d)) {
            check_move(*d, "first or second");
            if (long_loop_interrupted()) {
                if (interrupted) *interrupted = true;
                return gauss_crossing_count(*d);
            }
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
            check_move(*d, "third");
            if (long_loop_interrupted()) {
                if (interrupted) *interrupted = true;
                return n;
            }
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
