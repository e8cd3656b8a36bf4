// The Gauss code of a polygon's projection on the xy plane, and its comparison with the diagram
// the polygon was meant to draw.
#pragma once
#include <string>
#include <vector>

#include "programs/diagram/embedding.h"
#include "programs/diagram/planar_diagram.h"

namespace diagram {

// One passage through a crossing of the projection, in order along a component.
struct Passage {
    int crossing;  // numbered by the projection (or by the diagram)
    bool over;
    int sign;
};

// The signed Gauss code of the projection: for every component its passages in order from its
// first point. False when the projection is not generic (touching segments, equal heights).
bool projection_gauss_code(const Polygon& polygon, std::vector<std::vector<Passage>>* code, std::string* error);

// The Gauss code the diagram prescribes for a polygon that starts at the tail of every
// component's first edge.
std::vector<std::vector<Passage>> diagram_gauss_code(const PlanarDiagram& d);

// True when the two codes agree up to renumbering the crossings.
bool same_gauss_code(const std::vector<std::vector<Passage>>& a, const std::vector<std::vector<Passage>>& b,
                     std::string* error);

}  // namespace diagram
