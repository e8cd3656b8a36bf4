// Straight-line drawing of a planar diagram (Tutte's barycentric embedding of a triangulation made
// from it) and the 3-D polygon lifted from the drawing; owns no knot state of the program.
#pragma once
#include <string>
#include <vector>

#include "programs/diagram/planar_diagram.h"

namespace diagram {

struct Point3 {
    double x, y, z;
};

// One closed polygon per component of the diagram, starting at the first edge of the component.
struct Polygon {
    std::vector<std::vector<Point3>> components;
};

// `level` (at least 2) points are placed inside every edge of the diagram. False, with the reason,
// when the linear solve or the drawing fails.
bool embed_diagram(const PlanarDiagram& d, int level, Polygon* polygon, std::string* error);

}  // namespace diagram
