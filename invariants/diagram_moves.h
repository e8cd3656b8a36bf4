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
// passages on another, III slides a strand that passes over both others across the triangle they
// bound, swapping the order of the passages on all three. A bigon or triangle is used only when
// its arcs bound a face of the diagram's map: arcs that merely meet at the same crossings can
// close a curve with parts of the diagram on both sides, where the move changes the knot. A face
// or kink may hold split parts of the diagram; they cross nothing there, so they are moved off in
// space and the move stays an isotopy. A code that is no diagram in the plane is left unchanged.
// The search is deterministic (its own generator). An interrupt stops it (interrupted is set) with
// the diagram of the moves made so far, which is still the same link.
int simplify_gauss_diagram(GaussDiagram* d, bool* interrupted = nullptr);

// True when the signed code is that of a diagram in the plane (V - E + F = 2 for every connected
// part of the map its crossing signs give).
bool gauss_diagram_is_planar(const GaussDiagram& d);

// Renumbers the live crossings 0, 1, ... in order of first passage and drops the removed ones.
void compact_gauss_diagram(GaussDiagram* d);
