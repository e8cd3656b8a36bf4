// The knot-geometry views without windows: the planar triangulation's tie and failure cases, the
// Voronoi self-test, the finite-wire field against a numerical Biot-Savart integral, the proximity
// measures and neighbour steps, the bead limit, and the ASCII grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/parameters.h"
#include "model/knot_arrays.h"
#include "scenery/ascii_view.h"
#include "scenery/delaunay.h"
#include "scenery/field_lines.h"
#include "scenery/proximity_map.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"

namespace {

std::vector<double> flat(const std::vector<std::pair<double, double>>& pts) {
    std::vector<double> xy;
    for (auto& p : pts) xy.push_back(p.first), xy.push_back(p.second);
    return xy;
}

struct TriangulationCase {
    const char* name;
    std::vector<std::pair<double, double>> points;
    bool ok;
    size_t triangles;
};

TEST(PlanarTriangulation, CountsAndRefusals) {
    const TriangulationCase cases[] = {
        {"empty", {}, false, 0},
        {"one point", {{1, 1}}, false, 0},
        {"two points", {{0, 0}, {1, 0}}, false, 0},
        {"all coincident", {{2, 2}, {2, 2}, {2, 2}}, false, 0},
        {"collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, false, 0},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true, 1},
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, 2},
        {"square and centre", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.4}}, true, 4},
        {"duplicate bead", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 1}}, true, 2},
        {"collinear with one off the line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1.5, 1}}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> xy = flat(c.points);
        PlanarTriangulation t(xy);
        EXPECT_EQ(triangulation_ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(t.triangles.size() / 3, c.triangles);
        }
    }
}

// A near-duplicate never appears in a triangle; every triangle is counter-clockwise in the orient
// convention and its circumcircle holds no other point (checked in long double).
TEST(PlanarTriangulation, RandomSetsAreDelaunayAndSkipDuplicates) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int trial = 0; trial < 5; trial++) {
        std::vector<double> xy;
        const int n = 300;
        for (int k = 0; k < n; k++) xy.push_back(u(gen)), xy.push_back(u(gen));
        xy.push_back(xy[10]), xy.push_back(xy[11]);  // point n repeats point 5
        PlanarTriangulation t(xy);
        ASSERT_TRUE(triangulation_ok);
        std::set<size_t> used;
        for (size_t c : t.triangles) used.insert(c);
        EXPECT_FALSE(used.count(n) && used.count(5)) << "both copies of a point are corners";
        EXPECT_EQ(used.size(), size_t(n));
        for (size_t k = 0; k < t.triangles.size(); k += 3) {
            const long double ax = xy[2 * t.triangles[k]], ay = xy[2 * t.triangles[k] + 1];
            const long double bx = xy[2 * t.triangles[k + 1]], by = xy[2 * t.triangles[k + 1] + 1];
            const long double cx = xy[2 * t.triangles[k + 2]], cy = xy[2 * t.triangles[k + 2] + 1];
            for (int p = 0; p < n; p++) {
                const long double dx = ax - xy[2 * p], dy = ay - xy[2 * p + 1], ex = bx - xy[2 * p],
                                  ey = by - xy[2 * p + 1], fx = cx - xy[2 * p], fy = cy - xy[2 * p + 1];
                const long double det = (dx * dx + dy * dy) * (ex * fy - fx * ey) -
                                        (ex * ex + ey * ey) * (dx * fy - fx * dy) +
                                        (fx * fx + fy * fy) * (dx * ey - ex * dy);
                // The triangles turn clockwise (orient > 0), so a point inside gives a negative det.
                ASSERT_GE(std::fabs(double(det)) < 1e-9 ? 0.0 : double(det), 0.0) << "point inside a circumcircle";
            }
        }
        // Euler: 2n - 2 - h triangles for h hull points.
        size_t hull = 0;
        size_t e = t.hull_start;
        do hull++, e = t.hull_next[e];
        while (e != t.hull_start && hull <= size_t(n));
        EXPECT_EQ(t.triangles.size() / 3, size_t(2 * n - 2) - hull);
    }
}

TEST(Voronoi, SelfTestDiagramAndBoxClipping) {
    const std::vector<VoronoiPoint> pts = {{0, 0}, {1, 0}, {0.5, 0.8}, {1.5, 0.8}, {1, 1.5}};
    const VoronoiDiagram v = compute_voronoi(pts, {0, 1, 2, 1, 2, 3, 2, 3, 4}, {0, 0, 0, 0});
    ASSERT_EQ(v.vertices.size(), 3u);
    EXPECT_NEAR(v.vertices[0].x, 0.5, 1e-12);
    EXPECT_NEAR(v.vertices[0].y, 0.24375, 1e-12);
    // Two interior edges and five hull rays, each ray ending on the automatic box
    // [-1.3, 2.8] x [-1.3, 2.8].
    ASSERT_EQ(v.edges.size(), 7u);
    int rays = 0;
    for (const VoronoiEdge& e : v.edges) {
        const bool on_box = std::fabs(e.b.x + 1.3) < 1e-9 || std::fabs(e.b.x - 2.8) < 1e-9 ||
                            std::fabs(e.b.y + 1.3) < 1e-9 || std::fabs(e.b.y - 2.8) < 1e-9;
        rays += on_box;
    }
    EXPECT_EQ(rays, 5);
    EXPECT_TRUE(compute_voronoi(pts, {}, {0, 0, 0, 0}).edges.empty());
}

// dB = (dl x r) / |r|^3 with r from the wire element to P, by the midpoint rule on 20000 pieces.
Vec3 numerical_biot_savart(const Vec3& a, const Vec3& b, const Vec3& p) {
    const int N = 20000;
    Vec3 sum{0, 0, 0};
    const Vec3 dl{(b.x - a.x) / N, (b.y - a.y) / N, (b.z - a.z) / N};
    for (int k = 0; k < N; k++) {
        const double s = (k + 0.5) / N;
        const Vec3 r{p.x - (a.x + s * (b.x - a.x)), p.y - (a.y + s * (b.y - a.y)), p.z - (a.z + s * (b.z - a.z))};
        const double r3 = std::pow(r.x * r.x + r.y * r.y + r.z * r.z, 1.5);
        sum.x += (dl.y * r.z - dl.z * r.y) / r3;
        sum.y += (dl.z * r.x - dl.x * r.z) / r3;
        sum.z += (dl.x * r.y - dl.y * r.x) / r3;
    }
    return sum;
}

TEST(FieldLines, FiniteWireMatchesBiotSavartAndIsZeroOnTheWire) {
    const struct {
        Vec3 a, b, p;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {3, 0.2, -0.4}},
        {{-1, 2, 0.5}, {2, -1, 1.5}, {0.3, 0.1, -2}},
        {{0, 0, 0}, {0, 0, 4}, {0.01, 0, 2}},
    };
    for (const auto& c : cases) {
        const Vec3 f = segment_field(c.a, c.b, c.p), g = numerical_biot_savart(c.a, c.b, c.p);
        const double scale = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
        EXPECT_NEAR(f.x, g.x, 1e-5 * scale);
        EXPECT_NEAR(f.y, g.y, 1e-5 * scale);
        EXPECT_NEAR(f.z, g.z, 1e-5 * scale);
    }
    // At an end, inside, or on the line beyond the wire the law has no value: zero, never NaN.
    for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0.5, 0, 0}, Vec3{3, 0, 0}}) {
        const Vec3 f = segment_field({0, 0, 0}, {1, 0, 0}, p);
        EXPECT_EQ(f.x, 0.0);
        EXPECT_EQ(f.y, 0.0);
        EXPECT_EQ(f.z, 0.0);
    }
}

std::vector<Vec3> square_ring(int n, double r) {
    std::vector<Vec3> pts;
    for (int k = 0; k < n; k++) pts.push_back({r * std::cos(2 * M_PI * k / n), r * std::sin(2 * M_PI * k / n), 0.3 * k});
    return pts;
}

TEST(ProximityMap, MeasuresByMode) {
    build_test_knot({{{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0.6, 4.4, 2}, {0, 2, 0}}, true}});
    ProximityMapState& m = proximity_map;
    m.mode = 2;
    EXPECT_DOUBLE_EQ(proximity_distance(0, 2), 5.0);
    m.mode = 4;
    EXPECT_DOUBLE_EQ(proximity_distance(0, 3), 1.0 + 4.0 + 2.0);  // 0.6 rounds to 1, 4.4 to 4
    m.mode = 1;
    EXPECT_NEAR(proximity_distance(0, 1), 0.0, 1e-12);  // neighbouring segments meet at bead 1
    EXPECT_NEAR(proximity_distance(0, 2), 4.0, 1e-12);  // bead 2 is 4 above the x-axis segment
    m.mode = 8;
    // Segments into beads 1 (along x) and 2 (along y) are perpendicular: the full distance.
    EXPECT_NEAR(proximity_distance(1, 2), 4.0, 1e-12);
    m.mode = 16;
    EXPECT_EQ(proximity_distance(0, 1), 0.0);
    m.mode = 1;
}

TEST(ProximityMap, BeadLimitWarnsOncePerCountAndKeepsTheMatrix) {
    ProximityMapState& m = proximity_map;
    m.mode = 2;
    m.bead_limit = 1500;
    build_test_knot({{square_ring(12, 5), true}});
    compute_proximity_map();
    ASSERT_EQ(m.n, 12);
    const double kept = proximity_value(0, 6);
    m.bead_limit = 8;
    m.warned_count = -1;
    build_test_knot({{square_ring(20, 5), true}});
    std::string first, second, third;
    {
        CaptureOutput out;
        compute_proximity_map();
        first = out.take();
        compute_proximity_map();
        second = out.take();
        build_test_knot({{square_ring(21, 5), true}});
        compute_proximity_map();
        third = out.take();
    }
    EXPECT_NE(first.find("map: too many beads!"), std::string::npos);
    EXPECT_NE(first.find("only allowing 8 but you have 20, use `map nbeads NEWMAX' to increase limit"), std::string::npos);
    EXPECT_EQ(second, "");
    EXPECT_NE(third.find("you have 21"), std::string::npos);
    EXPECT_EQ(m.n, 12);
    EXPECT_EQ(proximity_value(0, 6), kept);
    m.bead_limit = 1500;
    m.pick_i = 3, m.pick_j = 4, m.marker = 1;
    compute_proximity_map();  // 21 beads: a new size moves the pick home and hides the marker
    EXPECT_EQ(m.n, 21);
    EXPECT_EQ(m.pick_i, 0);
    EXPECT_EQ(m.marker, 0);
    m.mode = 1;
}

TEST(ProximityMap, PageUpAndDownStepToTheExtremeNeighbour) {
    ProximityMapState& m = proximity_map;
    m.mode = 2;
    // Beads along a line: the value grows with |i - j|.
    std::vector<Vec3> line;
    for (int k = 0; k < 10; k++) line.push_back({double(k), 0, 0});
    build_test_knot({{line, false}});
    compute_proximity_map();
    m.pick_i = 4, m.pick_j = 4;
    step_to_extreme_neighbour(true);
    EXPECT_EQ(m.pick_i, 3);  // (3, 5) and (5, 3) tie at 2; the first in scan order wins
    EXPECT_EQ(m.pick_j, 5);
    step_to_extreme_neighbour(false);  // the diagonal cell (4, 4) holds the one zero
    EXPECT_EQ(m.pick_i, 4);
    EXPECT_EQ(m.pick_j, 4);
    step_to_extreme_neighbour(false);  // (3, 3), (4, 4), (5, 5) tie at 0: the first scanned wins
    EXPECT_EQ(m.pick_i, 3);
    EXPECT_EQ(m.pick_j, 3);
    m.mode = 1;
}

void register_ascii_once() {
    static bool done = false;
    if (!done) register_ascii_commands();
    done = true;
}

TEST(AsciiView, GridsGlyphsAndRefusals) {
    register_ascii_once();
    // A closed 4-bead diamond: each bead's neighbours differ by a diagonal or an axis direction.
    build_test_knot({{{{0, -5, 0}, {5, 0, 0}, {0, 5, 0}, {-5, 0, 0}}, true}});
    const std::string grid = run_captured("ascii");
    EXPECT_EQ(std::count(grid.begin(), grid.end(), '\n'), 22);
    EXPECT_EQ(grid.find('\n'), 50u);
    // Bead 0 at (0, -5): next - prev = (5, 0) - (-5, 0) = (10, 0): "-".
    const int col0 = int((0 + 10.22) * 50 / 20.44), row0 = int((10.22 + 5) * 22 / 20.44);
    EXPECT_EQ(grid[row0 * 51 + col0], '-');
    // Bead 1 at (5, 0): (0, 5) - (0, -5) = (0, 10): "|".
    const int col1 = int((5 + 10.22) * 50 / 20.44), row1 = int(10.22 * 22 / 20.44);
    EXPECT_EQ(grid[row1 * 51 + col1], '|');
    EXPECT_EQ(run_captured("ascii 60 70"), " *** bad values\n");
    EXPECT_EQ(run_captured("ascii 9"), " *** bad values\n");
    const std::string wide = run_captured("ascii 50");
    EXPECT_EQ(std::count(wide.begin(), wide.end(), '\n'), 22);
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true}});
    EXPECT_EQ(run_captured("ascii"), "");
}

TEST(AsciiView, NearerBeadsOnTopAndTheOffsetTurnsGlyphs) {
    register_ascii_once();
    // Two components through the same cell: the z = 1 one is drawn last, so its glyph shows.
    build_test_knot({{{{0.05, 0.05, -1}, {9, 9, -1}, {0, 9.5, -1}, {-9, -9, -1}}, true},
                     {{{0.05, 0.05, 1}, {-9, 9, 1}, {0, -9.5, 1}, {9, -9, 1}}, true}});
    const int col = int((0.05 + 10.22) * 50 / 20.44), row = int((10.22 - 0.05) * 22 / 20.44);
    std::string grid = run_captured("ascii");
    EXPECT_EQ(grid[row * 51 + col], '\\');
    ascii_angle_offset = 45;
    grid = run_captured("ascii");
    // A direction of 135 degrees less 45 is 90: "|".
    EXPECT_EQ(grid[row * 51 + col], '|');
    ascii_angle_offset = 0;
}

}  // namespace
