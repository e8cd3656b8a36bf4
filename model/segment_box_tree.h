// A tree of bounding boxes over the current knot's segments in chain order, for the exact searches
// of nearby segment pairs (thickness, the minimum distance): the leaves are runs of consecutive
// segments, so the chain on either side of a segment sits in few nodes. Built from the bead
// positions once per search; the knot must not change while a search holds it.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/knot_arrays.h"
#include "model/segment_iterators.h"

struct SegmentBoxTree {
    std::vector<int> seq;           // segment beads in for_each_segment's order (the position of each)
    std::vector<int> comp_of;       // per position: component
    std::vector<int> comp_start, comp_size;
    std::vector<char> comp_closed;
    std::vector<int> comp_of_bead;  // per bead: its component, -1 where it starts no segment
    int leaves = 1, leaf_size = 8;  // a complete binary tree: node 1 the root, leaves..2 leaves-1 the leaves
    std::vector<double> box;        // per node: lo xyz, hi xyz of its segments' ends
};

// Fills the tree for the knot as it is now.
void build_segment_box_tree(SegmentBoxTree& t);

// The first and last position under a node (first >= the segment count: an empty leaf).
inline void node_span(const SegmentBoxTree& t, int node, int* first, int* last) {
    // leaves is a power of two: a node's height is the leaves' depth less its own.
    const int level = __builtin_ctz(static_cast<unsigned>(t.leaves)) - (31 - __builtin_clz(static_cast<unsigned>(node)));
    const int first_leaf = (node << level) - t.leaves;
    *first = first_leaf * t.leaf_size;
    *last = std::min(static_cast<int>(t.seq.size()) - 1, ((first_leaf + (1 << level)) * t.leaf_size) - 1);
}

// The box of segment j (bead j to its next bead).
inline void segment_box(int j, double lo[3], double hi[3]) {
    const Vec3& a = knot.bead_positions[j];
    const Vec3& b = knot.bead_positions[knot.next_bead[j]];
    lo[0] = std::min(a.x, b.x), hi[0] = std::max(a.x, b.x);
    lo[1] = std::min(a.y, b.y), hi[1] = std::max(a.y, b.y);
    lo[2] = std::min(a.z, b.z), hi[2] = std::max(a.z, b.z);
}

// The distance from the box lo..hi to the node's box (0 where they meet).
inline double node_gap(const SegmentBoxTree& t, int node, const double lo[3], const double hi[3]) {
    const double* b = &t.box[static_cast<size_t>(6 * node)];
    double g2 = 0;
    for (int a = 0; a < 3; a++) {
        const double g = std::max({0.0, b[a] - hi[a], lo[a] - b[a + 3]});
        g2 += g * g;
    }
    return std::sqrt(g2);
}

// Whether the pair walk (for_each_segment_pair) visits the pair (i, j) of segment beads, i before j.
inline bool walked_pair(int i, int j, const std::vector<int>& comp_of_bead) {
    const int c = comp_of_bead[static_cast<size_t>(i)];
    if (comp_of_bead[static_cast<size_t>(j)] != c) return true;
    const ComponentRecord& r = knot.component_table[c];
    if (r.last_bead - r.first_bead < 3) return false;
    const int e = segment_end(c);
    const int j0 = knot.next_bead[knot.next_bead[i]];
    const int e2 = knot.prev_bead[i] == e ? knot.prev_bead[e] : e;
    return j0 > i && j >= j0 && j <= e2;
}
