// A link diagram as signed Gauss code and its simplification by Reidemeister moves, done before
// any polynomial is computed: a random polygon's projection has ten times the crossings of the
// knot it shows, and the polynomial programs' time grows fast with the crossing count.
#pragma once
#include <cstdint>
#include <vector>

// One passage of a component through a crossing.
struct GaussPassage {
    int crossing;  // index into GaussDiagram::sign
    bool over;     // the component passes over there
};

// Components in their orientation, each a cyclic sequence of passages; every live crossing is
// passed twice, once over and once under. sign[c] is the crossing's sign by the right-hand rule
// (+1 or -1), 0 once the crossing has been removed. A component with no passage is a circle
// that crosses nothing.
struct GaussDiagram {
    std::vector<std::vector<GaussPassage>> components;
    std::vector<int> sign;
};

// The diagram of the crossings found last (find_crossings), components in knot order.
GaussDiagram gauss_diagram_of_crossings();

// Live crossings.
int gauss_crossing_count(const GaussDiagram& d);

// Simplifies by Reidemeister moves until none of I and II applies and a bounded search through
// III moves finds no position where one of them does; returns the crossings left. Every move is
// one of the plane: I removes a crossing whose passages follow each other (a kink), II removes
// two crossings of opposite sign whose over passages follow each other on one strand and under
// passages on another (a bigon), III slides a strand that passes over (or under) both others
// across the triangle they bound, swapping the order of the passages on all three. A kink or
// bigon may enclose other parts of the diagram; they cross nothing there, so they are split off
// in space and the move stays an isotopy. The search is deterministic (its own generator).
int simplify_gauss_diagram(GaussDiagram* d);

// Renumbers the live crossings 0, 1, ... in order of first passage and drops the removed ones.
void compact_gauss_diagram(GaussDiagram* d);
