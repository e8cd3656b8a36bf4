// Builds the tree of segment boxes in chain order (model/segment_box_tree.h).
#include "model/segment_box_tree.h"

#include <algorithm>

// Lists the segment beads component by component, then pours them into leaf boxes and merges those
// upwards to the root. Searches read the boxes through node_gap and map nodes back to positions in
// seq through node_span, so both must agree on this numbering.
void build_segment_box_tree(SegmentBoxTree& t) {
    const int n = knot.bead_count;
    t.seq.clear(), t.comp_of.clear(), t.comp_start.clear(), t.comp_size.clear(), t.comp_closed.clear();
    t.comp_of_bead.assign(static_cast<size_t>(n), -1);
    for (int c = 0; c < knot.component_count; c++) {
        t.comp_start.push_back(static_cast<int>(t.seq.size()));
        const int e = segment_end(c);
        for (int b = knot.component_table[c].first_bead; b <= e; b++) {
            t.seq.push_back(b);
            t.comp_of.push_back(c);
            t.comp_of_bead[static_cast<size_t>(b)] = c;
        }
        t.comp_size.push_back(static_cast<int>(t.seq.size()) - t.comp_start.back());
        t.comp_closed.push_back(knot.component_table[c].closed ? 1 : 0);
    }
    const int m = static_cast<int>(t.seq.size());
    // Rounds up: 20 segments at leaf_size 8 need 3 leaves, which the doubling below makes 4.
    const int need = (m + t.leaf_size - 1) / t.leaf_size;
    t.leaves = 1;
    while (t.leaves < need) t.leaves *= 2;
    t.box.resize(static_cast<size_t>(12 * t.leaves));
    for (int node = 0; node < 2 * t.leaves; node++) {
        double* b = &t.box[static_cast<size_t>(6 * node)];
        // An inverted box is neutral under min and max, so empty leaves never widen a parent;
        // resize alone would keep an earlier build's values.
        b[0] = b[1] = b[2] = 1e300;
        b[3] = b[4] = b[5] = -1e300;
    }
    const Vec3* p = knot.bead_positions;
    for (int k = 0; k < m; k++) {
        double* b = &t.box[static_cast<size_t>(6 * (t.leaves + k / t.leaf_size))];
        const int s = t.seq[static_cast<size_t>(k)];
        for (const Vec3* v : {&p[s], &p[knot.next_bead[s]]}) {
            const double c[3] = {v->x, v->y, v->z};
            for (int a = 0; a < 3; a++) b[a] = std::min(b[a], c[a]), b[a + 3] = std::max(b[a + 3], c[a]);
        }
    }
    // Descending order finishes both children before their parent.
    for (int node = t.leaves - 1; node >= 1; node--)
        for (int a = 0; a < 6; a++) {
            // Children are nodes 2 node and 2 node + 1: node 3 merges offsets 36 and 42.
            const size_t x = static_cast<size_t>(6 * node + a), l = static_cast<size_t>(12 * node + a), r = l + 6;
            t.box[x] = a < 3 ? std::min(t.box[l], t.box[r]) : std::max(t.box[l], t.box[r]);
        }
}
