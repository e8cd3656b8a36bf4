// Test support for graph mode: the depth of every bead from bead 0 along the pair table.
#pragma once
#include <vector>

#include "construct/graph_model.h"
#include "model/knot_arrays.h"

// Breadth-first from bead 0; -1 for a bead it does not reach.
inline std::vector<int> graph_depths() {
    const int n = knot.bead_count;
    std::vector<int> depth(n, -1), queue{0};
    if (n == 0) return depth;
    depth[0] = 0;
    for (size_t q = 0; q < queue.size(); q++)
        for (int j = 0; j < n; j++)
            if (depth[j] < 0 && pair_is_edge(queue[q], j)) depth[j] = depth[queue[q]] + 1, queue.push_back(j);
    return depth;
}
