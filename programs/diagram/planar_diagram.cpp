// Reads DT and PD codes into the planar map of a diagram and checks that the map lies in the plane.
#include "programs/diagram/planar_diagram.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>

namespace diagram {

namespace {

std::string number_text(long v) { return std::to_string(v); }

// A set of crossings as bits, for the interlacement counts of the DT realisation.
struct BitSet {
    std::vector<uint64_t> words;
    explicit BitSet(int n) : words(static_cast<size_t>((n + 63) / 64), 0) {}
    void toggle(int i) { words[static_cast<size_t>(i) >> 6] ^= uint64_t(1) << (i & 63); }
    bool test(int i) const { return (words[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1; }
};

int common_parity(const BitSet& a, const BitSet& b) {
    int parity = 0;
    for (size_t k = 0; k < a.words.size(); k++) parity ^= __builtin_popcountll(a.words[k] & b.words[k]) & 1;
    return parity;
}

bool is_outgoing(const Crossing& c, int slot) { return slot == 2 || (slot != 0 && slot != c.over_in); }

}  // namespace

int opposite_end(const PlanarDiagram& d, int crossing, int slot, int* other_slot) {
    const Edge& e = d.edges[static_cast<size_t>(d.crossings[static_cast<size_t>(crossing)].edge[slot])];
    if (e.tail == crossing && e.tail_slot == slot) {
        *other_slot = e.head_slot;
        return e.head;
    }
    *other_slot = e.tail_slot;
    return e.tail;
}

// Realising a DT code. Walk the curve through the positions 0 .. 2n-1 (label - 1); crossing u is
// met once at an odd label and once at an even one. Its turn s(u) is +1 when the passage at the
// even label crosses the passage at the odd label from its right to its left (a quarter turn
// counter-clockwise), -1 otherwise. Two crossings interlace when exactly one visit of one lies
// strictly between the visits of the other. For a curve in the plane the loops of two interlaced
// crossings meet an even number of times, which gives, with N(u,v) the number of crossings
// interlaced with both (Rosenstiehl's condition),
//     s(u) = s(v)  exactly when  N(u,v) is odd.
// These equations fix the turns up to one flip per connected class of the interlacement graph;
// a contradiction, or a map of higher genus afterwards, means no planar curve has this code.
bool diagram_from_dt(const std::vector<long>& code, PlanarDiagram* d, std::string* error) {
    const int n = static_cast<int>(code.size());
    if (n < 1) {
        *error = "empty DT code";
        return false;
    }
    if (n > kMaxCrossings) {
        *error = "more than " + number_text(kMaxCrossings) + " crossings";
        return false;
    }
    std::vector<int> crossing_at(static_cast<size_t>(2 * n), -1);
    std::vector<int> p1(static_cast<size_t>(n)), p2(static_cast<size_t>(n));
    for (int k = 0; k < n; k++) {
        long a = code[static_cast<size_t>(k)];
        long label = std::labs(a);
        if (label % 2 != 0) {
            *error = "odd label " + number_text(a) + " in DT code";
            return false;
        }
        if (label < 2 || label > 2 * n) {
            *error = "label " + number_text(a) + " out of range 2.." + number_text(2 * n) + " in DT code";
            return false;
        }
        int even_pos = static_cast<int>(label) - 1;
        if (crossing_at[static_cast<size_t>(even_pos)] >= 0) {
            *error = "repeated label " + number_text(label) + " in DT code";
            return false;
        }
        crossing_at[static_cast<size_t>(2 * k)] = k;
        crossing_at[static_cast<size_t>(even_pos)] = k;
        p1[static_cast<size_t>(k)] = std::min(2 * k, even_pos);
        p2[static_cast<size_t>(k)] = std::max(2 * k, even_pos);
    }
    std::vector<BitSet> interlaced(static_cast<size_t>(n), BitSet(n));
    for (int u = 0; u < n; u++)
        for (int p = p1[static_cast<size_t>(u)] + 1; p < p2[static_cast<size_t>(u)]; p++)
            interlaced[static_cast<size_t>(u)].toggle(crossing_at[static_cast<size_t>(p)]);
    // turn[u]: 0 for s = +1, 1 for s = -1. Below, the turn from the first passage to the second
    // is s, flipped when the even label comes first.
    std::vector<int> turn(static_cast<size_t>(n), -1);
    // The code does not say how a class sits in the plane against the others (a composite
    // knot's factors may each be mirrored). As Regina's fromDT does in most cases, the class of
    // the first crossing turns left at its first crossing, every later class right.
    for (int root = 0; root < n; root++) {
        if (turn[static_cast<size_t>(root)] >= 0) continue;
        turn[static_cast<size_t>(root)] = root == 0 ? 0 : 1;
        std::deque<int> queue{root};
        while (!queue.empty()) {
            int u = queue.front();
            queue.pop_front();
            for (int v = 0; v < n; v++) {
                if (!interlaced[static_cast<size_t>(u)].test(v)) continue;
                int want = turn[static_cast<size_t>(u)] ^ 1 ^
                           common_parity(interlaced[static_cast<size_t>(u)], interlaced[static_cast<size_t>(v)]);
                if (turn[static_cast<size_t>(v)] < 0) {
                    turn[static_cast<size_t>(v)] = want;
                    queue.push_back(v);
                } else if (turn[static_cast<size_t>(v)] != want) {
                    *error = "DT code is not realisable in the plane";
                    return false;
                }
            }
        }
    }
    d->crossings.assign(static_cast<size_t>(n), Crossing{});
    d->edges.assign(static_cast<size_t>(2 * n), Edge{});
    const int m = 2 * n;  // edge p runs from position p to position p + 1
    for (int k = 0; k < n; k++) {
        int a = p1[static_cast<size_t>(k)], b = p2[static_cast<size_t>(k)];
        int in1 = (a + m - 1) % m, out1 = a, in2 = (b + m - 1) % m, out2 = b;
        int ring[4];
        bool left = (turn[static_cast<size_t>(k)] ^ (2 * k == b ? 1 : 0)) == 0;
        ring[0] = out1;
        ring[1] = left ? out2 : in2;
        ring[2] = in1;
        ring[3] = left ? in2 : out2;
        // Sign of the label: positive when the strand at the even label passes under.
        bool even_under = code[static_cast<size_t>(k)] > 0;
        int even_pos = 2 * k == a ? b : a;
        // Ring indices: 0 out1, 2 in1, and in2 at 3 (left turn) or 1. Edge numbers can repeat in
        // the ring (a kink), so the slots are found by index.
        int in2_index = left ? 3 : 1;
        bool under_first = even_under == (even_pos == a);
        int start = under_first ? 2 : in2_index;
        int other_in = under_first ? in2_index : 2;
        Crossing& c = d->crossings[static_cast<size_t>(k)];
        for (int j = 0; j < 4; j++) c.edge[j] = ring[(start + j) % 4];
        c.over_in = (other_in - start + 4) % 4;
    }
    return finish_diagram(d, error);
}

bool diagram_from_pd(const std::vector<long>& labels, PlanarDiagram* d, std::string* error) {
    if (labels.empty() || labels.size() % 4 != 0) {
        *error = "a PD code needs four labels for each crossing";
        return false;
    }
    const int n = static_cast<int>(labels.size() / 4);
    if (n > kMaxCrossings) {
        *error = "more than " + number_text(kMaxCrossings) + " crossings";
        return false;
    }
    std::map<long, int> edge_of_label;
    std::vector<long> label_of_edge;
    std::vector<std::vector<int>> ends;  // slots (crossing*4+slot) where each edge appears
    for (size_t i = 0; i < labels.size(); i++) {
        auto it = edge_of_label.find(labels[i]);
        int e;
        if (it == edge_of_label.end()) {
            e = static_cast<int>(label_of_edge.size());
            edge_of_label[labels[i]] = e;
            label_of_edge.push_back(labels[i]);
            ends.emplace_back();
        } else {
            e = it->second;
        }
        ends[static_cast<size_t>(e)].push_back(static_cast<int>(i));
    }
    for (size_t e = 0; e < ends.size(); e++) {
        if (ends[e].size() != 2) {
            *error = "label " + number_text(label_of_edge[e]) + " appears " + number_text(static_cast<long>(ends[e].size())) +
                     (ends[e].size() == 1 ? " time" : " times") + " in PD code (must be twice)";
            return false;
        }
    }
    d->crossings.assign(static_cast<size_t>(n), Crossing{});
    d->edges.assign(ends.size(), Edge{});
    for (int c = 0; c < n; c++)
        for (int j = 0; j < 4; j++)
            d->crossings[static_cast<size_t>(c)].edge[j] = edge_of_label[labels[static_cast<size_t>(4 * c + j)]];
    // Over-strand directions: x[c] = 1 when it enters at slot 1. An end is incoming at slot 0,
    // outgoing at slot 2, and incoming at an over slot exactly when that slot is the entry; each
    // edge has one incoming and one outgoing end. A 2-colouring, propagated from the fixed ends.
    std::vector<int> x(static_cast<size_t>(n), -1);
    auto fixed_head = [](int end) { return (end % 4) == 0 ? 1 : (end % 4) == 2 ? 0 : -1; };
    auto head_of = [&](int end) {
        int f = fixed_head(end);
        if (f >= 0) return f;
        int v = x[static_cast<size_t>(end / 4)];
        return v < 0 ? -1 : (v ^ ((end % 4) == 3 ? 1 : 0));
    };
    std::vector<std::vector<int>> edges_at(static_cast<size_t>(n));
    for (size_t e = 0; e < ends.size(); e++)
        for (int end : ends[e]) edges_at[static_cast<size_t>(end / 4)].push_back(static_cast<int>(e));
    std::deque<int> queue;
    auto settle = [&](int e) -> bool {  // false on a contradiction
        int a = ends[static_cast<size_t>(e)][0], b = ends[static_cast<size_t>(e)][1];
        int ha = head_of(a), hb = head_of(b);
        if (ha >= 0 && hb >= 0) return ha != hb;
        if (ha < 0 && hb < 0) return true;
        int unknown = ha < 0 ? a : b, known = ha < 0 ? hb : ha;
        // want head_of(unknown) == 1 - known: x ^ (slot == 3) == 1 - known
        x[static_cast<size_t>(unknown / 4)] = (1 - known) ^ ((unknown % 4) == 3 ? 1 : 0);
        queue.push_back(unknown / 4);
        return true;
    };
    auto propagate = [&]() -> bool {
        while (!queue.empty()) {
            int c = queue.front();
            queue.pop_front();
            for (int e : edges_at[static_cast<size_t>(c)])
                if (!settle(e)) return false;
        }
        return true;
    };
    bool consistent = true;
    for (size_t e = 0; e < ends.size() && consistent; e++) consistent = settle(static_cast<int>(e));
    consistent = consistent && propagate();
    for (int c = 0; c < n && consistent; c++) {
        if (x[static_cast<size_t>(c)] >= 0) continue;
        // A strand that is over at all its crossings: its direction follows the labels, which
        // count up along each component (b -> d when d follows b).
        long b = labels[static_cast<size_t>(4 * c + 1)], dl = labels[static_cast<size_t>(4 * c + 3)];
        x[static_cast<size_t>(c)] = (dl == b + 1 || b > dl + 1) ? 1 : 0;
        queue.push_back(c);
        consistent = propagate();
    }
    if (!consistent) {
        *error = "PD code is inconsistent: a strand enters or leaves a crossing twice";
        return false;
    }
    for (int c = 0; c < n; c++) d->crossings[static_cast<size_t>(c)].over_in = x[static_cast<size_t>(c)] ? 1 : 3;
    return finish_diagram(d, error);
}

bool finish_diagram(PlanarDiagram* d, std::string* error) {
    const int n = static_cast<int>(d->crossings.size());
    for (Edge& e : d->edges) e = Edge{};
    for (int c = 0; c < n; c++) {
        const Crossing& cr = d->crossings[static_cast<size_t>(c)];
        for (int j = 0; j < 4; j++) {
            Edge& e = d->edges[static_cast<size_t>(cr.edge[j])];
            if (is_outgoing(cr, j)) {
                if (e.tail >= 0) {
                    *error = "a strand leaves two crossings along one edge";
                    return false;
                }
                e.tail = c;
                e.tail_slot = j;
            } else {
                if (e.head >= 0) {
                    *error = "a strand enters two crossings along one edge";
                    return false;
                }
                e.head = c;
                e.head_slot = j;
            }
        }
    }
    for (const Edge& e : d->edges)
        if (e.tail < 0 || e.head < 0) {
            *error = "an edge of the diagram has a loose end";
            return false;
        }
    d->components.clear();
    for (size_t start = 0; start < d->edges.size(); start++) {
        if (d->edges[start].component >= 0) continue;
        int comp = static_cast<int>(d->components.size());
        d->components.emplace_back();
        int e = static_cast<int>(start);
        while (d->edges[static_cast<size_t>(e)].component < 0) {
            d->edges[static_cast<size_t>(e)].component = comp;
            d->components.back().push_back(e);
            const Edge& ed = d->edges[static_cast<size_t>(e)];
            e = d->crossings[static_cast<size_t>(ed.head)].edge[(ed.head_slot + 2) % 4];
        }
        if (e != static_cast<int>(start)) {
            *error = "the strands of the diagram do not close up";
            return false;
        }
    }
    // Connected pieces.
    std::vector<int> parent(static_cast<size_t>(n));
    for (int c = 0; c < n; c++) parent[static_cast<size_t>(c)] = c;
    auto find = [&](int c) {
        while (parent[static_cast<size_t>(c)] != c) c = parent[static_cast<size_t>(c)] = parent[static_cast<size_t>(parent[static_cast<size_t>(c)])];
        return c;
    };
    for (const Edge& e : d->edges) parent[static_cast<size_t>(find(e.tail))] = find(e.head);
    d->piece_of_crossing.assign(static_cast<size_t>(n), -1);
    std::vector<int> piece_of_root(static_cast<size_t>(n), -1);
    d->piece_count = 0;
    for (int c = 0; c < n; c++) {
        int r = find(c);
        if (piece_of_root[static_cast<size_t>(r)] < 0) piece_of_root[static_cast<size_t>(r)] = d->piece_count++;
        d->piece_of_crossing[static_cast<size_t>(c)] = piece_of_root[static_cast<size_t>(r)];
    }
    // Faces: the orbits of "go along the edge, then turn to the next slot counter-clockwise".
    d->faces.clear();
    std::vector<char> seen(static_cast<size_t>(4 * n), 0);
    for (int dart = 0; dart < 4 * n; dart++) {
        if (seen[static_cast<size_t>(dart)]) continue;
        d->faces.emplace_back();
        int cur = dart;
        while (!seen[static_cast<size_t>(cur)]) {
            seen[static_cast<size_t>(cur)] = 1;
            d->faces.back().push_back(cur);
            int other_slot;
            int other = opposite_end(*d, cur / 4, cur % 4, &other_slot);
            cur = other * 4 + (other_slot + 1) % 4;
        }
    }
    // Euler: a connected piece with V crossings has 2V edges, so it lies in the plane exactly when
    // it has V + 2 faces; every piece has genus >= 0, so the sum decides.
    if (static_cast<int>(d->faces.size()) != n + 2 * d->piece_count) {
        *error = "the code describes no diagram in the plane (not realisable)";
        return false;
    }
    return true;
}

}  // namespace diagram
