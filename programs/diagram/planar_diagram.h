// The planar map of a knot or link diagram, read from a DT or PD code; owns the checks that the
// code names a diagram that exists in the plane (every label once or twice as it must, genus 0).
#pragma once
#include <string>
#include <vector>

namespace diagram {

constexpr int kMaxCrossings = 500;

// A crossing's four edge ends in counter-clockwise order: slot 0 the incoming under-strand, slot 2
// the outgoing under-strand, slots 1 and 3 the over-strand, which enters at `over_in` (1 or 3).
// Sign convention: with the under-strand pointing north, an over-strand going east (entering at
// slot 3) makes a positive crossing, i.e. sign = sign of (over direction x under direction).
struct Crossing {
    int edge[4];
    int over_in;
    int sign() const { return over_in == 3 ? 1 : -1; }
};

// An edge runs from its tail (an outgoing slot) to its head (an incoming slot).
struct Edge {
    int tail = -1, tail_slot = -1;
    int head = -1, head_slot = -1;
    int component = -1;
};

struct PlanarDiagram {
    std::vector<Crossing> crossings;
    std::vector<Edge> edges;
    std::vector<std::vector<int>> components;  // edges in order along each component
    // Faces as cycles of darts; a dart is crossing*4+slot, the corner before the edge at that slot.
    std::vector<std::vector<int>> faces;
    std::vector<int> piece_of_crossing;  // connected pieces of the diagram
    int piece_count = 0;
};

// The edge end at the slot's other side along the same edge.
int opposite_end(const PlanarDiagram& d, int crossing, int slot, int* other_slot);

// DT code of a knot (even labels, a sign for the crossing's over/under). The plane orientation is
// chosen so that 4 6 2 is the trefoil of writhe +3 and -4 -6 -2 its mirror, as Regina's fromDT.
bool diagram_from_dt(const std::vector<long>& code, PlanarDiagram* d, std::string* error);

// PD code: four labels per crossing, the incoming under-strand first and then counter-clockwise.
bool diagram_from_pd(const std::vector<long>& labels, PlanarDiagram* d, std::string* error);

// Follows the edges into components, traces the faces and checks the map is planar (V - E + F = 2
// for every connected piece). Used by both readers once the crossings and edges are filled in.
bool finish_diagram(PlanarDiagram* d, std::string* error);

}  // namespace diagram
