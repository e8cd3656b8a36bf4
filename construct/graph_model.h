// Graph mode's adjacency structures (the beads are the vertices of a general graph while the
// parameter HVA is set): the packed pair table, the neighbour lists, the current edge class, the
// flattening limit and the colouring flag. This module owns them; nothing else writes them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum GraphRepresentation { kAdjacencyMatrix = 1, kAdjacencyLists = 2 };

// A list entry: the neighbour in the low 12 bits, the edge class in the top 4; 0xFFFF ends a list.
constexpr uint16_t kListEnd = 0xFFFF;
constexpr int kListSlots = 10;          // nine neighbours and the end mark
constexpr int kListNeighbourLimit = 9;
constexpr int kListBeadLimit = 4096;    // 12-bit neighbour indices
constexpr double kNoHue = -1022;        // a hue below kNoHueBelow counts as none yet
constexpr double kNoHueBelow = -102.2;
constexpr int kNoFlattening = 1000000;

struct NeighbourRecord {
    uint16_t entry[kListSlots];
};

inline int list_neighbour(uint16_t entry) { return entry & 0x0FFF; }
inline int list_edge_class(uint16_t entry) { return entry >> 12; }

struct GraphModel {
    int representation = kAdjacencyMatrix;
    // The strict upper triangle for pair_beads beads, row by row: (0,1), (0,2) .. (n-2,n-1); an
    // entry 1 is an edge. Sized to the graph on demand, never to the bead capacity (a full square
    // at the default capacity would be 800 MB).
    std::vector<uint16_t> pair_table;
    int pair_beads = 0;
    std::vector<NeighbourRecord> lists;  // one record per bead, end-marked
    int edge_class = 0;                  // class of the edges add_graph_edge enters
    int flattening_limit = kNoFlattening;  // beads above this index keep z = 0 while relaxing
    bool colouring = false;              // the x velocity of each bead holds its hue
    // The last bead allocation in graph mode was made for the matrix (the tree needs it; the
    // other commands make their structure on demand).
    bool matrix_allocated = false;
};
extern GraphModel graph;

// Number of the pair (i, j), i < j, in the packed triangle of n beads.
inline size_t packed_pair_index(int i, int j, int n) {
    size_t si = static_cast<size_t>(i), sn = static_cast<size_t>(n);
    return si * sn - si * (si + 1) / 2 + static_cast<size_t>(j - i - 1);
}
inline size_t packed_pair_count(int n) { return n < 2 ? 0 : static_cast<size_t>(n) * (n - 1) / 2; }

// The bead allocation in graph mode: the structure of the current representation now exists.
void graph_beads_allocated(int capacity);
// The pair table packed for n beads and emptied (false after a report when memory is short).
bool reset_pair_table(int n);
// The pair table made to hold n beads: the packing is redone for the new n, keeping every edge
// among the first beads (false after a report when memory is short).
bool fit_pair_table(int n);
// Whether (i, j) is an edge in the pair table (any order; i == j is not).
bool pair_is_edge(int i, int j);
void set_pair_edge(int i, int j, uint16_t value);
// At least n records, the new ones without neighbours (false after a report).
bool fit_lists(int n);
// Every record of the first n without neighbours.
bool reset_lists(int n);
// Number of entries of bead b's list before its end mark.
int list_length(int b);
// Enters the edge (a, b) with the current class in a's list and, when a > b, in b's list too.
// Refuses (false, with a message) a bead index of 4096 or more and a tenth neighbour.
bool add_graph_edge(int a, int b);
