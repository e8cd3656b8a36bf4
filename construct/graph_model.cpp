// Graph mode's adjacency structures: the packed pair table and the neighbour lists, grown to the
// graph on demand; edges enter only through these functions.
#include "construct/graph_model.h"

#include <algorithm>
#include <new>

#include "core/output.h"

// Holds a graph's edges in two forms: a packed triangle with one 16-bit value per unordered pair
// of beads, and a fixed-size neighbour record per bead. A reset sizes a structure and clears it,
// while a fit keeps the edges already there. pair_beads is the count the triangle is laid out for,
// so it must change together with pair_table.
GraphModel graph;

static void report_short_memory(int n) { report_format("!can't get memory for a graph of %d beads", n); }

void graph_beads_allocated(int capacity) {
    (void)capacity;  // both structures follow the graph's own size, not the capacity
    graph.matrix_allocated = graph.representation == kAdjacencyMatrix;
}

bool reset_pair_table(int n) {
    try {
        graph.pair_table.assign(packed_pair_count(n), 0);
    } catch (const std::bad_alloc&) {
        graph.pair_table.clear();
        graph.pair_beads = 0;
        report_short_memory(n);
        return false;
    }
    graph.pair_beads = n;
    return true;
}

// The new triangle is complete before the swap, so a failed allocation leaves the old edges in
// place. Shrinking drops pairs that have a bead at n or above.
bool fit_pair_table(int n) {
    if (n == graph.pair_beads && graph.pair_table.size() == packed_pair_count(n)) return true;
    std::vector<uint16_t> fresh;
    try {
        fresh.assign(packed_pair_count(n), 0);
    } catch (const std::bad_alloc&) {
        report_short_memory(n);
        return false;
    }
    int keep = std::min(n, graph.pair_beads);
    // An entry's position depends on the bead count, so pairs are read with the old count and
    // written with the new.
    for (int i = 0; i + 1 < keep; i++)
        for (int j = i + 1; j < keep; j++)
            fresh[packed_pair_index(i, j, n)] = graph.pair_table[packed_pair_index(i, j, graph.pair_beads)];
    graph.pair_table.swap(fresh);
    graph.pair_beads = n;
    return true;
}

bool pair_is_edge(int i, int j) {
    if (i == j) return false;
    if (i > j) std::swap(i, j);
    if (i < 0 || j >= graph.pair_beads) return false;
    return graph.pair_table[packed_pair_index(i, j, graph.pair_beads)] != 0;
}

void set_pair_edge(int i, int j, uint16_t value) {
    if (i == j) return;
    if (i > j) std::swap(i, j);
    if (i < 0 || j >= graph.pair_beads) return;
    graph.pair_table[packed_pair_index(i, j, graph.pair_beads)] = value;
}

static NeighbourRecord empty_record() {
    NeighbourRecord r;
    std::fill(r.entry, r.entry + kListSlots, kListEnd);
    return r;
}

bool fit_lists(int n) {
    if (static_cast<int>(graph.lists.size()) >= n) return true;
    try {
        graph.lists.resize(static_cast<size_t>(n), empty_record());
    } catch (const std::bad_alloc&) {
        report_short_memory(n);
        return false;
    }
    return true;
}

bool reset_lists(int n) {
    if (!fit_lists(n)) return false;
    // Records from n upwards keep their entries, since fit_lists never shrinks the vector.
    std::fill(graph.lists.begin(), graph.lists.begin() + n, empty_record());
    return true;
}

int list_length(int b) {
    if (b < 0 || b >= static_cast<int>(graph.lists.size())) return 0;
    const uint16_t* e = graph.lists[static_cast<size_t>(b)].entry;
    int k = 0;
    while (k < kListSlots && e[k] != kListEnd) k++;
    return k;
}

// Step 1 of the insertion: b joins a's list unless it is there already.
static bool enter_neighbour(int a, int b) {
    uint16_t* e = graph.lists[static_cast<size_t>(a)].entry;
    int k = 0;
    // The match is on the bead alone, so a repeated edge keeps its first class.
    for (; k < kListSlots && e[k] != kListEnd; k++)
        if (list_neighbour(e[k]) == b) return true;
    if (k >= kListNeighbourLimit) {
        report_format("!bead %d already has nine neighbours", a);
        return false;
    }
    // The class sits above the 12 bits of the bead: class 1 with bead 5 stores 4096 + 5 = 4101.
    e[k] = static_cast<uint16_t>((graph.edge_class << 12) | b);
    return true;
}

// With a above b both lists get the edge, otherwise only a's: add_graph_edge(6, 0) puts 0 in bead
// 6's list and 6 in bead 0's.
bool add_graph_edge(int a, int b) {
    if (a < 0 || b < 0 || a >= kListBeadLimit || b >= kListBeadLimit) {
        report_format("!bead %d is beyond the 4096 beads of the list representation", std::max(a, b));
        return false;
    }
    if (!fit_lists(std::max(a, b) + 1)) return false;
    if (!enter_neighbour(a, b)) return false;
    if (a <= b) return true;
    return enter_neighbour(b, a);
}
