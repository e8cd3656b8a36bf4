// Planar Delaunay triangulation of the beads projected onto the xy-plane, the Voronoi diagram
// derived from it, their drawing (knot drawing letter D), the OBJ export and the `delaunay` command.
#pragma once
#include <cstddef>
#include <vector>

// Cleared when a triangulation fails, set when one succeeds.
extern bool triangulation_ok;

// One triangulation of the points (x, y) at coordinates[2k], coordinates[2k+1]; the object keeps a
// reference to the caller's array. Triangle t owns half-edges 3t..3t+2, half-edge h running from
// corner h to corner 3t + (h+1) mod 3; twins are kNone on the convex hull.
class PlanarTriangulation {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    explicit PlanarTriangulation(const std::vector<double>& coordinates);

    const std::vector<double>& coords;
    std::vector<std::size_t> triangles;
    std::vector<std::size_t> twins;
    std::vector<std::size_t> hull_prev, hull_next, hull_tri;
    std::size_t hull_start = 0;

private:
    double cx_ = 0, cy_ = 0;
    std::vector<double> xy_;  // the points in insertion order, during the sweep
    std::vector<std::size_t> hash_;
    std::vector<std::size_t> stack_;
    std::size_t hash_key(double x, double y) const;
    std::size_t legalise(std::size_t a);
    std::size_t add_triangle(std::size_t a, std::size_t b, std::size_t c, std::size_t ta, std::size_t tb,
                             std::size_t tc);
    void link(std::size_t x, std::size_t y);
    void triangulate();
};

struct VoronoiPoint {
    double x, y;
};
struct VoronoiEdge {
    VoronoiPoint a, b;
};
struct VoronoiDiagram {
    std::vector<VoronoiPoint> vertices;
    std::vector<VoronoiEdge> edges;
};
struct VoronoiBox {
    double xmin, ymin, xmax, ymax;
};
// The Voronoi diagram of the points from their triangles; an empty box (xmin = xmax and ymin = ymax)
// becomes the points' bounding box widened by 0.2 of its extent plus 1 on each side.
VoronoiDiagram compute_voronoi(const std::vector<VoronoiPoint>& points, const std::vector<unsigned>& triangles,
                               VoronoiBox box);

struct DelaunaySettings {
    int mode = 1;  // bit 1 the triangulation, bit 2 the Voronoi diagram
    double delaunay_width = 1.0;
    double voronoi_width = 1.0;
    double vedge_min = 0.0;
    double vedge_max = 5.0;
};

void draw_delaunay();
// Writes the triangulation of the beads as an OBJ mesh in the working folder.
void register_delaunay_commands();
